// Loading a level: the fixed sequence from the unload of the previous level to
// the round's preparation, with the element and surface jobs handed to the
// frame callback.
#pragma once
#include <cstdint>

constexpr int kLevelFileNameSize = 260;

extern char LevelPakName[kLevelFileNameSize];       // "%s.PAK"
extern char LevelCfgName[kLevelFileNameSize];       // "%s.CFG" of the stem
extern char LevelMusicName[kLevelFileNameSize];     // "%sC.MUZ" in game mode 1, else "%s.MUZ"
extern char LevelAltMusicName[kLevelFileNameSize];  // "%sB.MUZ"
extern std::int32_t LevelScript;                    // member handle while the load reads the script
extern std::uint8_t LevelReady;                     // the level's surfaces are built
extern std::uint8_t SpawnRequest;                   // hand-shakes served by the frame callback
extern std::uint8_t SurfaceRebuildRequest;
extern std::uint8_t LevelObjectsSpawned;  // the restore callback rebuilds surfaces only while set
extern std::int16_t RespawnQueuedAtSpawn;
extern std::int32_t LevelOneCycleCount;

// What the load calls of the shell and of the spawning code; null members do
// nothing. The pump is the file layer's progress hook (the shell's loader
// callback), called as ("", 0, 0).
struct LevelLoadHooks {
  void (*prepare_level_switch)();
  void (*reset_clocks)();
  void (*queue_respawn)(std::int32_t element);
  std::uint8_t (*temporary_mode1)();  // levels 20 and 21 choose their music by it
};
void SetLevelLoadHooks(const LevelLoadHooks& hooks);
const LevelLoadHooks& GetLevelLoadHooks();

void MakeLevelFileNames(const char* name);
void LoadLevel(const char* name);
void UnloadLevel();

// The frame callback's share: run at the start of every frame drawn. Serves
// SpawnRequest (SpawnLevelObjects) and SurfaceRebuildRequest (RebuildLevelSurfaces).
void ServeLevelLoadRequests();
// The display's restore callback's share: every level surface again, once the
// elements exist.
void RestoreLevelSurfaces();

// Everything of the loaded level freed and every module's level state back to
// the start-up state (tests).
void ResetLevelLoad();

// Loading a level: the fixed sequence from the unload of the previous level to
// the round's preparation, with the element and surface jobs handed to the
// frame callback.
#pragma once
#include <cstdint>

constexpr int kLevelFileNameSize = 260;

// What the load calls of the shell and of the spawning code; null members do
// nothing. The pump is the file layer's progress hook (the shell's loader
// callback), called as ("", 0, 0).
struct LevelLoadHooks {
  void (*prepareLevelSwitch)();
  void (*resetClocks)();
  void (*queueRespawn)(std::int32_t element);
  std::uint8_t (*temporaryMode1)();  // levels 20 and 21 choose their music by it
};

// The module's named values: start-up state and reset in one definition.
struct LevelLoadValues {
  char LevelPakName[kLevelFileNameSize]{};       // "%s.PAK"
  char LevelCfgName[kLevelFileNameSize]{};       // "%s.CFG" of the stem
  char LevelMusicName[kLevelFileNameSize]{};     // "%sC.MUZ" in game mode 1, else "%s.MUZ"
  char LevelAltMusicName[kLevelFileNameSize]{};  // "%sB.MUZ"
  std::int32_t LevelScript = -1;                 // member handle while the load reads the script
  std::uint8_t LevelReady = 0;                   // the level's surfaces are built
  std::uint8_t SpawnRequest = 0;                 // hand-shakes served by the frame callback
  std::uint8_t SurfaceRebuildRequest = 0;
  std::uint8_t LevelObjectsSpawned = 0;  // the restore callback rebuilds surfaces only while set
  std::int16_t RespawnQueuedAtSpawn = 0;
  std::int32_t LevelOneCycleCount = 0;

  LevelLoadHooks Hooks{};
  char LevelStem[kLevelFileNameSize]{};  // the name without its folder
};
extern LevelLoadValues LevelLoad;

namespace level {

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
void RenewLevelLoad();

}  // namespace level

// The level load's names, flags and hooks, which the layer and surface builders
// read below the load itself; the load (load.cpp) fills and resets them.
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

// The load's named values: start-up state and reset in one definition.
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

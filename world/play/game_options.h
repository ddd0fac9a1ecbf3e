// The game options and network values that the world reads, and `GameOptions`,
// the 176-byte options block ("Config2"); the shell and the network layer write them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr std::size_t kGameOptionsBytes = 176;
constexpr int kScanBytes = 20;
constexpr int kBindingWords = 20;

struct GameOptionsBlock {
  std::int32_t difficulty;      // 0
  std::int32_t resolution;      // 4: 0 640 x 480, 1 800 x 600
  std::int32_t detail;          // 8: 0, 1, 2
  std::int32_t musicVolume;     // 12: 0..127
  std::int32_t soundVolume;     // 16: 0..100
  std::int32_t musicChoice;     // 20: 0 level tune, 1 the other, 2 none
  std::int32_t netConnection;   // 24: 1 local network, 0 internet
  std::int32_t netSetting;      // 28
  std::int32_t netRoundLength;  // 32: value + 1 minutes
  std::int32_t netTargets;      // 36: 0..2
  std::int32_t netSpeed;        // 40: percent
  std::int32_t netObjects;      // 44: 0..2
  std::int32_t netStartLevel;   // 48: 0..5
  std::uint8_t unused52[4];
  std::int32_t reserved56;
  std::uint8_t unused60[8];
  std::int32_t highestStage;              // 68: 1..6
  std::uint8_t scanCodes[kScanBytes];     // 72
  std::uint32_t bindings[kBindingWords];  // 92
  std::int32_t netMaxPlayers;             // 172: index + 2 players
};

// Scan-code byte indexes (offset - 72) and binding indexes ((offset - 92) / 4).
namespace option_key {
constexpr int kAimLeft = 0, kAimRight = 1, kAimUp = 2, kAimDown = 3;
constexpr int kActivate = 4, kDismiss = 5, kBoss = 6, kPause = 7;
constexpr int kFire = 11, kReload = 12, kWeapon1 = 13, kBoard = 19;
}  // namespace option_key

namespace play {

// The 100 bytes of key defaults (offsets 72 to 171) and the whole default block
// (the detail option is the caller's: it depends on the processor).
void SetDefaultKeyBindings(GameOptionsBlock& o);
void SetDefaultGameOptions(GameOptionsBlock& o, std::int32_t detail);
GameOptionsBlock DefaultGameOptions(std::int32_t detail);

// Back to the start-up state (tests).
void ResetGameOptions();

}  // namespace play

// The module's named values: start-up state and reset in one definition. The
// block holds its defaults at detail 1 until the settings are read.
struct GameOptionValues {
  std::int32_t Difficulty = 1;          // the game option 0, 1 or 2
  std::uint8_t SinglePlayer = 1;        // 1 in a single-player game, 0 in a network game
  std::uint32_t NetDensitySetting = 0;  // network game options, 0 to 2
  std::uint32_t NetBlockSetting = 0;
  std::uint32_t NetPlayerCount = 0;  // sent by the host; read as 0 to 3
  GameOptionsBlock GameOptions = play::DefaultGameOptions(1);
};
extern GameOptionValues WorldOptions;

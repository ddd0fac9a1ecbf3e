// Start values of the game options.
#include "world/play/game_options.h"

#include <cstring>

// Builds the default options block and keeps the live copy in WorldOptions. That object fills its
// block through DefaultGameOptions(1) as it is constructed. SetDefaultGameOptions sets every field
// and leaves the keys to SetDefaultKeyBindings, which can also restore them alone.
GameOptionValues WorldOptions;

namespace play {

// The layout is fixed by offset: 20 scan bytes from 72 end at 92, and 20 four-byte words from
// there end at 172.
static_assert(sizeof(GameOptionsBlock) == kGameOptionsBytes);
static_assert(offsetof(GameOptionsBlock, scanCodes) == 72);
static_assert(offsetof(GameOptionsBlock, bindings) == 92);
static_assert(offsetof(GameOptionsBlock, netMaxPlayers) == 172);

namespace {
constexpr std::uint8_t kDefaultScans[kScanBytes] = {0xCB, 0xCD, 0xC8, 0xD0, 0x1C, 0x01, 0x30, 0x19, 0x10, 0x11,
                                                    0x12, 0x01, 0x02, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0F};
constexpr std::uint32_t kDefaultBindings[kBindingWords] = {0x014BCB01, 0x014DCD01, 0x0148C801, 0x0150D001, 0,
                                                           0,          0x00303001, 0x00191901, 0x00101001, 0x00111101,
                                                           0x00121201, 1,          2,          0x00020201, 0x00030301,
                                                           0x00040401, 0x00050501, 0x00060601, 0x00070701, 0x000F0F01};
}  // namespace

void SetDefaultKeyBindings(GameOptionsBlock& o) {
  std::memcpy(o.scanCodes, kDefaultScans, sizeof kDefaultScans);
  std::memcpy(o.bindings, kDefaultBindings, sizeof kDefaultBindings);
}

void SetDefaultGameOptions(GameOptionsBlock& o, std::int32_t detail) {
  // Clears the unused and reserved fields too, so nothing of the old block survives; it must run
  // before the key defaults, which it would wipe.
  o = GameOptionsBlock{};
  o.difficulty = 1;
  o.resolution = 0;
  o.detail = detail;
  o.musicVolume = 64;
  o.soundVolume = 75;
  o.musicChoice = 0;
  o.netConnection = 1;
  o.netSetting = 0;
  o.netRoundLength = 1;
  o.netTargets = 1;
  o.netSpeed = 100;
  o.netObjects = 1;
  o.netStartLevel = 0;
  o.highestStage = 1;
  o.netMaxPlayers = 2;
  SetDefaultKeyBindings(o);
}

GameOptionsBlock DefaultGameOptions(std::int32_t detail) {
  GameOptionsBlock o{};
  SetDefaultGameOptions(o, detail);
  return o;
}

// The member initializers run again, so detail returns to 1 whatever was chosen before.
void ResetGameOptions() { WorldOptions = GameOptionValues{}; }

}  // namespace play

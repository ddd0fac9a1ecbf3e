// What play calls of the shell (heads-up panel, info panel, weapon board) and of
// the behaviour engine; start-up points these at them. Until then each is a
// no-op that answers 0 so the world runs alone.
#pragma once
#include <cstdint>

struct PlayHooks {
  // Heads-up and info panels.
  void (*setHudScore)(std::int32_t score, std::int32_t change, std::int32_t row);
  void (*updateHudPanel)(std::int32_t command);
  void (*setHudPlayerState)(std::int32_t row, std::int32_t state);  // 0 normal, 1 paused, 2 away
  void (*setHudPlayerName)(std::int32_t row, const char* text);
  void (*relayoutHud)(std::int32_t kind);
  void (*spawnScorePopup)(std::int32_t x, std::int32_t y, std::int32_t points, std::int32_t kind);
  // The weapon board: it keeps the owned mask, the clips and the clip sizes.
  std::uint32_t (*ownedWeapons)();
  void (*setOwnedWeapons)(std::uint32_t mask);
  void (*setPendingClipSize)(std::int32_t weapon, std::int32_t size);
  std::int32_t (*clipSize)(std::int32_t weapon);         // the size the board now uses
  std::int32_t (*pendingClipSize)(std::int32_t weapon);  // the size of its next reload, 0 none
  std::int32_t (*getClipCount)(std::int32_t weapon);     // 0 = the current weapon
  void (*setClipCount)(std::int32_t weapon, std::int32_t count);
  void (*weaponBoardCommand)(std::uint32_t word);
  void (*clearEmptyClick)();  // the empty-weapon click may sound again
  // The level rules.
  void (*clearLevelPhaseTimer)();
};

namespace play {

// Null members keep their no-op.
void SetPlayHooks(const PlayHooks& hooks);
const PlayHooks& GetPlayHooks();
// Every hook back to its no-op (tests).
void RenewPlayHooks();

}  // namespace play

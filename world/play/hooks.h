// What play calls of the shell (heads-up panel, info panel, weapon board) and of
// the behaviour engine; start-up points these at them. Until then each is a
// no-op that answers 0 so the world runs alone.
#pragma once
#include <cstdint>

struct PlayHooks {
  // Heads-up and info panels.
  void (*set_hud_score)(std::int32_t score, std::int32_t change, std::int32_t row);
  void (*update_hud_panel)(std::int32_t command);
  void (*set_hud_player_state)(std::int32_t row, std::int32_t state);  // 0 normal, 1 paused, 2 away
  void (*set_hud_player_name)(std::int32_t row, const char* text);
  void (*relayout_hud)(std::int32_t kind);
  void (*spawn_score_popup)(std::int32_t x, std::int32_t y, std::int32_t points, std::int32_t kind);
  // The weapon board: it keeps the owned mask, the clips and the clip sizes.
  std::uint32_t (*owned_weapons)();
  void (*set_owned_weapons)(std::uint32_t mask);
  void (*set_pending_clip_size)(std::int32_t weapon, std::int32_t size);
  std::int32_t (*clip_size)(std::int32_t weapon);          // the size the board now uses
  std::int32_t (*pending_clip_size)(std::int32_t weapon);  // the size of its next reload, 0 none
  std::int32_t (*get_clip_count)(std::int32_t weapon);     // 0 = the current weapon
  void (*set_clip_count)(std::int32_t weapon, std::int32_t count);
  void (*weapon_board_command)(std::uint32_t word);
  void (*clear_empty_click)();  // the empty-weapon click may sound again
  // The level rules.
  void (*clear_level_phase_timer)();
};

namespace play {

// Null members keep their no-op.
void SetPlayHooks(const PlayHooks& hooks);
const PlayHooks& GetPlayHooks();
// Every hook back to its no-op (tests).
void RenewPlayHooks();

}  // namespace play

// The no-op defaults of the shell and behaviour services that play calls.
#include "world/play/hooks.h"

namespace play {

namespace {

void NoScore(std::int32_t, std::int32_t, std::int32_t) {}
void NoCommand(std::int32_t) {}
void NoRowState(std::int32_t, std::int32_t) {}
void NoRowName(std::int32_t, const char*) {}
void NoPopup(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
std::uint32_t NoMask() { return 0; }
void NoSetMask(std::uint32_t) {}
void NoPair(std::int32_t, std::int32_t) {}
std::int32_t NoValue(std::int32_t) { return 0; }
void NoWord(std::uint32_t) {}
void Nothing() {}

constexpr PlayHooks kDefaults{NoScore, NoCommand, NoRowState, NoRowName, NoCommand, NoPopup, NoMask,  NoSetMask,
                              NoPair,  NoValue,   NoValue,    NoValue,   NoPair,    NoWord,  Nothing, Nothing};

PlayHooks g_hooks = kDefaults;

template <typename T>
void Take(T& into, T from, T fallback) {
  into = from ? from : fallback;
}

}  // namespace

void SetPlayHooks(const PlayHooks& hooks) {
  Take(g_hooks.set_hud_score, hooks.set_hud_score, kDefaults.set_hud_score);
  Take(g_hooks.update_hud_panel, hooks.update_hud_panel, kDefaults.update_hud_panel);
  Take(g_hooks.set_hud_player_state, hooks.set_hud_player_state, kDefaults.set_hud_player_state);
  Take(g_hooks.set_hud_player_name, hooks.set_hud_player_name, kDefaults.set_hud_player_name);
  Take(g_hooks.relayout_hud, hooks.relayout_hud, kDefaults.relayout_hud);
  Take(g_hooks.spawn_score_popup, hooks.spawn_score_popup, kDefaults.spawn_score_popup);
  Take(g_hooks.owned_weapons, hooks.owned_weapons, kDefaults.owned_weapons);
  Take(g_hooks.set_owned_weapons, hooks.set_owned_weapons, kDefaults.set_owned_weapons);
  Take(g_hooks.set_pending_clip_size, hooks.set_pending_clip_size, kDefaults.set_pending_clip_size);
  Take(g_hooks.clip_size, hooks.clip_size, kDefaults.clip_size);
  Take(g_hooks.pending_clip_size, hooks.pending_clip_size, kDefaults.pending_clip_size);
  Take(g_hooks.get_clip_count, hooks.get_clip_count, kDefaults.get_clip_count);
  Take(g_hooks.set_clip_count, hooks.set_clip_count, kDefaults.set_clip_count);
  Take(g_hooks.weapon_board_command, hooks.weapon_board_command, kDefaults.weapon_board_command);
  Take(g_hooks.clear_empty_click, hooks.clear_empty_click, kDefaults.clear_empty_click);
  Take(g_hooks.clear_level_phase_timer, hooks.clear_level_phase_timer, kDefaults.clear_level_phase_timer);
}

const PlayHooks& GetPlayHooks() { return g_hooks; }

void RenewPlayHooks() { g_hooks = kDefaults; }

}  // namespace play

// The no-op defaults of the shell and behaviour services that play calls.
#include "world/play/hooks.h"

namespace play {

namespace {

// Keeps one table of function pointers through which play reaches the shell, so callers can call a
// hook without testing it for null. The table starts as a copy of the no-ops, SetPlayHooks
// replaces it member by member, and RenewPlayHooks restores the no-ops. No lock guards the table.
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

// Filled by position, so the order must follow PlayHooks. Several neighbours share a signature,
// and swapping those would still compile.
constexpr PlayHooks kDefaults{NoScore, NoCommand, NoRowState, NoRowName, NoCommand, NoPopup, NoMask,  NoSetMask,
                              NoPair,  NoValue,   NoValue,    NoValue,   NoPair,    NoWord,  Nothing, Nothing};

PlayHooks g_hooks = kDefaults;

template <typename T>
void Take(T& into, T from, T fallback) {
  into = from ? from : fallback;
}

}  // namespace

// A null member falls back to the no-op, not to the hook installed earlier, so a partly filled
// table clears the rest. A new member of PlayHooks needs its own line here, or it stays a no-op.
void SetPlayHooks(const PlayHooks& hooks) {
  Take(g_hooks.setHudScore, hooks.setHudScore, kDefaults.setHudScore);
  Take(g_hooks.updateHudPanel, hooks.updateHudPanel, kDefaults.updateHudPanel);
  Take(g_hooks.setHudPlayerState, hooks.setHudPlayerState, kDefaults.setHudPlayerState);
  Take(g_hooks.setHudPlayerName, hooks.setHudPlayerName, kDefaults.setHudPlayerName);
  Take(g_hooks.relayoutHud, hooks.relayoutHud, kDefaults.relayoutHud);
  Take(g_hooks.spawnScorePopup, hooks.spawnScorePopup, kDefaults.spawnScorePopup);
  Take(g_hooks.ownedWeapons, hooks.ownedWeapons, kDefaults.ownedWeapons);
  Take(g_hooks.setOwnedWeapons, hooks.setOwnedWeapons, kDefaults.setOwnedWeapons);
  Take(g_hooks.setPendingClipSize, hooks.setPendingClipSize, kDefaults.setPendingClipSize);
  Take(g_hooks.clipSize, hooks.clipSize, kDefaults.clipSize);
  Take(g_hooks.pendingClipSize, hooks.pendingClipSize, kDefaults.pendingClipSize);
  Take(g_hooks.getClipCount, hooks.getClipCount, kDefaults.getClipCount);
  Take(g_hooks.setClipCount, hooks.setClipCount, kDefaults.setClipCount);
  Take(g_hooks.weaponBoardCommand, hooks.weaponBoardCommand, kDefaults.weaponBoardCommand);
  Take(g_hooks.clearEmptyClick, hooks.clearEmptyClick, kDefaults.clearEmptyClick);
  Take(g_hooks.clearLevelPhaseTimer, hooks.clearLevelPhaseTimer, kDefaults.clearLevelPhaseTimer);
}

// The reference is to the live table: a caller that keeps it sees later changes.
const PlayHooks& GetPlayHooks() { return g_hooks; }

void RenewPlayHooks() { g_hooks = kDefaults; }

}  // namespace play

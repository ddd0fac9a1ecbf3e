// The shell's, the level rules' and the network set-up's values that play
// reads and writes; they live here so the world links on its own.
#pragma once
#include <atomic>
#include <cstdint>

#include "graphics/sprite_object.h"  // the view size, ScreenWidth and ScreenHeight
#include "platform/shared_value.h"

constexpr int kLevelGoalCounterCount = 30;
// The slots of LevelGoalCounters: the LAYOUT goal of any level, then the goals of levels 5 to 7.
constexpr int kGoalLayoutPaid = 0;     // a LAYOUT set paid
constexpr int kGoalRocketStarted = 1;  // a death step started the rocket
constexpr int kGoalLevelFive1 = 2;     // 2..4: level 5's marks, set by EXTRA
constexpr int kGoalLevelFive2 = 3;
constexpr int kGoalLevelFive3 = 4;
constexpr int kGoalComboDeaths = 5;  // level 6: deaths for a combo
constexpr int kGoalBlast = 6;        // level 6: a burn blast took an element
constexpr int kGoalLevelSeven1 = 7;  // 7..10: level 7's counts, by EXTRA
constexpr int kGoalLevelSeven2 = 8;
constexpr int kGoalLevelSeven3 = 9;
constexpr int kGoalLevelSeven4 = 10;
constexpr int kPeerCount = 3;        // peers 0..2
constexpr int kPlayerSlotCount = 4;  // slot 3 is the host
constexpr int kPeerNameSize = 128;

// The tick driver's and the round screens' flags that play reads; the shell
// writes them, and its reset clears them with its own state.
struct ShellPlayFlags {
  float TickScale = 1.0f;
  std::uint8_t TickAdvanced = 0;
  std::uint8_t StatsShowing = 0;
  std::uint8_t RoundPaused = 0;
  std::int16_t AutoScrollMode = 0;
  // The tick driver's calls; the network transport paces its clock and ready
  // records by them. The level's clocks start it again.
  std::uint64_t UpdateCallCount = 0;
};

// The round's end, its block on fire and its result on the HUD: a round starts
// without them (round preparation), and the shell's reset clears them with its flags.
struct PlayRound {
  std::uint8_t RoundOver = 0;
  std::uint8_t InputBlocked = 0;
  // The HUD shows the round's result: the weapon board and the mascot's tired
  // picture stay away until the next round.
  std::uint8_t ResultHudShown = 0;
};

// GameMode values: the two single-player games; a network game plays against the clock.
enum : std::int32_t {
  kGameModeScoreChase = 0,    // a level ends once its targets are down, while the mascot's power lasts
  kGameModeAgainstClock = 1,  // the round clock counts down, toward a score goal
};

// The module's named values: start-up state and reset in one definition.
struct PlayStateValues {
  // --- The shell: clocks, view and round
  std::uint64_t LogicTick = 0;                // game ticks of 1/60 s
  SharedValue<std::uint64_t> TargetTick{0};   // advanced by the 17 ms timer
  SharedValue<std::int32_t> RoundSeconds{0};  // the round clock, also run by the timer
  std::int32_t GameMode = kGameModeScoreChase;
  std::int32_t CurrentLevel = -1;  // 12 the menu background, -1 none
  std::int32_t CurrentWeapon = 1;  // 1 pistol .. 6 flamer
  std::uint8_t MenuOverlay = 0;
  std::uint8_t PlayPaused = 0;
  std::uint8_t PrePlayOverlay = 0;     // the round has not begun behind a board or intro
  std::int32_t ScrollLockTicks = 0;    // while above 0 the camera does not step
  std::int32_t NetSpeedPercent = 100;  // flight speed of a network game, 100 by default
  ShellPlayFlags ShellFlags{};
  PlayRound Round{};
  std::uint32_t RawLeftButton = 0;  // the window procedure's left button, 1 while down

  // --- The level rules
  std::uint32_t LevelGoalCounters[kLevelGoalCounterCount]{};
  std::int32_t Level10Phase = 0;  // 0 before the phase change, 2 and 3 the walk, 4 the boss
  std::int32_t Level11Phase = 0;

  // --- The network game
  std::int32_t LocalPlayerId = -1;  // -1 on the host and in a single-player game
  std::uint8_t IsNetHost = 0;
  std::uint8_t IsNetClient = 0;
  std::uint8_t WaitingForPeers = 0;
  // The last load's start wait ended in the round notice: play does not begin.
  std::uint8_t LoadAborted = 0;
  std::uint8_t PeerPresent[kPeerCount]{};
  std::uint8_t PeerReady[kPeerCount]{};
  std::uint8_t AllPeersReady = 0;
  char PeerNames[kPlayerSlotCount][kPeerNameSize]{};  // slot 3 the host
  std::int32_t PlayerHudRow[kPlayerSlotCount]{};
  std::uint32_t PlayerPaused[kPlayerSlotCount]{};
  std::int32_t HostScore = 0;
  std::int32_t PeerScores[kPeerCount]{};
  std::int32_t BestNetScore = 0;
  char BestNetScoreName[kPeerNameSize]{};
};
extern PlayStateValues PlayState;
// The tables that the shell and the network read, under their own names.
inline std::uint8_t (&PeerPresent)[kPeerCount] = PlayState.PeerPresent;
inline std::uint8_t (&PeerReady)[kPeerCount] = PlayState.PeerReady;
inline char (&PeerNames)[kPlayerSlotCount][kPeerNameSize] = PlayState.PeerNames;
inline std::int32_t (&PlayerHudRow)[kPlayerSlotCount] = PlayState.PlayerHudRow;
inline std::uint32_t (&PlayerPaused)[kPlayerSlotCount] = PlayState.PlayerPaused;
inline std::int32_t (&PeerScores)[kPeerCount] = PlayState.PeerScores;

namespace play {

void RenewShellPlayFlags();
// -1 (the host) is slot 3; any other id is returned unchanged.
std::int32_t GetPlayerSlot(std::int32_t playerId);
// Whether a network game runs (host or client).
bool InNetGame();

// Back to the start-up values (tests).
void RenewPlayState();

// What the shell writes here, each by what it means, so that git grep of an
// operation finds every writer; reads stay direct.
inline void SelectWeapon(std::int32_t weapon) { PlayState.CurrentWeapon = weapon; }
inline void SetGameMode(std::int32_t mode) { PlayState.GameMode = mode; }
// -1 none, 12 the menu background.
inline void SetCurrentLevel(std::int32_t level) { PlayState.CurrentLevel = level; }
// The round is unpaused, the camera left to the player: as a round begins, and
// on the way back to the menu.
inline void ReleaseRoundPause() {
  PlayState.ShellFlags.RoundPaused = 0;
  PlayState.ShellFlags.AutoScrollMode = 0;
}
inline void StartRound() { ReleaseRoundPause(); }
// The round waits behind a board or the level's intro while the camera scrolls by itself.
inline void HoldRoundBehindBoards() {
  PlayState.ShellFlags.RoundPaused = 1;
  PlayState.ShellFlags.AutoScrollMode = 1;
}
inline void StopAutoScroll() { PlayState.ShellFlags.AutoScrollMode = 0; }
// The HUD shows the round's result: play takes no more input.
inline void ShowRoundResult() {
  PlayState.Round.InputBlocked = 1;
  PlayState.Round.ResultHudShown = 1;
}
inline void EndRound() { PlayState.Round.RoundOver = 1; }
// The round's goal is reached on a phased level: the walk to the bosses begins and
// play waits behind it. `phase` is the level's value of LevelTraitRow::phase.
inline void StartPhaseWalk(std::int32_t PlayStateValues::*phase) {
  PlayState.*phase = 2;
  PlayState.MenuOverlay = 1;
}

// The menu overlay: while it is up, play and the timer's clocks stand still.
inline void ShowMenuOverlay() { PlayState.MenuOverlay = 1; }
inline void HideMenuOverlay() { PlayState.MenuOverlay = 0; }
// Back to a value saved before (the boss screen).
inline void RestoreMenuOverlay(std::uint8_t saved) { PlayState.MenuOverlay = saved; }
inline void SetStatsShowing(bool showing) { PlayState.ShellFlags.StatsShowing = showing ? 1 : 0; }

// The clocks: the game tick, the timer's target tick and the tick driver's calls.
inline void AdvanceLogicTick() { ++PlayState.LogicTick; }
// The level's clocks start again from 0.
inline void RestartPlayClocks() {
  PlayState.LogicTick = 0;
  PlayState.TargetTick = 0;
  PlayState.ShellFlags.UpdateCallCount = 0;
}
inline void CountUpdateCall() { ++PlayState.ShellFlags.UpdateCallCount; }
// The round-over screens cycle by the calls counted since the last turn.
inline void RestartUpdateCallCount() { PlayState.ShellFlags.UpdateCallCount = 0; }
// This call's passes: 1 steps the world a full tick, 0 holds it.
inline void SetTickScale(float scale) { PlayState.ShellFlags.TickScale = scale; }
// Whether this pass stepped the game tick (the menu's background always steps).
inline void SetTickAdvanced(bool advanced) { PlayState.ShellFlags.TickAdvanced = advanced ? 1 : 0; }
// The timer thread: a 17 ms tick of play.
inline void AdvanceTargetTick() { PlayState.TargetTick.fetch_add(1); }

// The round clock in seconds: set by the level flow, stepped by the timer thread.
inline void SetRoundSeconds(std::int32_t seconds) { PlayState.RoundSeconds = seconds; }
inline void CountRoundSecondUp() { PlayState.RoundSeconds.fetch_add(1); }
// Counts down and stops at -1; safe against the main thread's writes.
void CountRoundSecondDown();

// The window procedure's left button.
inline void SetLeftButtonDown(bool down) { PlayState.RawLeftButton = down ? 1 : 0; }

// A level load: a start wait that ends in the round notice marks it aborted.
inline void ClearLoadAborted() { PlayState.LoadAborted = 0; }

// The network game's roles; -1 is the host's own player id.
inline void EnterNetGame(bool host) {
  PlayState.IsNetHost = host ? 1 : 0;
  PlayState.IsNetClient = host ? 0 : 1;
}
inline void LeaveNetGame() {
  PlayState.IsNetClient = 0;
  PlayState.IsNetHost = 0;
}
inline void SetLocalPlayerId(std::int32_t id) { PlayState.LocalPlayerId = id; }
// The flight speed host and clients agree on.
inline void SetNetSpeedPercent(std::int32_t percent) { PlayState.NetSpeedPercent = percent; }
// The start reached the peers: the wait for them ends and play begins.
inline void EndPeerWait() {
  PlayState.WaitingForPeers = 0;
  PlayState.MenuOverlay = 0;
}

// The peer tables.
inline void SetPeerPresent(std::int32_t peer, bool present) { PeerPresent[peer] = present ? 1 : 0; }
inline void ClearPeerPresence() {
  for (auto& a : PeerPresent) a = 0;
}
// The network round is left: no peer is there, none is ready.
inline void ForgetPeers() {
  for (int i = 0; i < kPeerCount; ++i) PeerPresent[i] = PeerReady[i] = 0;
}
inline void SetAllPeersReady(bool ready) { PlayState.AllPeersReady = ready ? 1 : 0; }
// A departed or silent peer's pause no longer holds the game.
inline void UnpausePlayer(std::int32_t slot) { PlayerPaused[slot] = 0; }
// Bounded: peer names arrive from the network.
void SetPeerName(std::int32_t slot, const char* name);
inline void SetPlayerHudRow(std::int32_t slot, std::int32_t row) { PlayerHudRow[slot] = row; }

// The network round's scores: none yet as a game starts.
inline void ClearNetScores() {
  PlayState.HostScore = -1;
  for (std::int32_t& score : PeerScores) score = -1;
  PlayState.BestNetScore = -1;
}
// Slot 3 is the host's score; a slot out of range is left alone.
void SetPlayerScore(std::int32_t slot, std::int32_t score);
void RecordBestNetScore(std::int32_t score, const char* name);

}  // namespace play

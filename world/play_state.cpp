// Start values of the values play shares with the shell, the level rules and the network set-up.
#include "world/play_state.h"

#include <cstring>

// Holds the clocks, view, level goals and network roster that play shares, and puts them back
// together on request. Several names are references into ShellFlags or WaitingForPeers, so a write
// through one name is seen through the other. ResetPlayState repeats the start values by hand, so
// a new global needs its value both at its definition and there.
std::uint64_t LogicTick = 0;
std::atomic<std::uint64_t> TargetTick{0};
std::atomic<std::int32_t> RoundSeconds{0};
std::int32_t GameMode = 0;
std::int32_t CurrentLevel = -1;
std::int32_t CurrentWeapon = 1;
std::uint8_t MenuOverlay = 0;
std::uint8_t PlayPaused = 0;
std::uint8_t PrePlayOverlay = 0;
std::int32_t ScrollLockTicks = 0;
std::int32_t NetSpeedPercent = 100;

ShellPlayFlags ShellFlags;
// Assigns over the existing object, so the references below stay bound and read the defaults
// again, TickScale 1.0 included.
void ResetShellPlayFlags() { ShellFlags = ShellPlayFlags{}; }
float& TickScale = ShellFlags.TickScale;
std::uint8_t& TickAdvanced = ShellFlags.TickAdvanced;
std::uint8_t& StatsShowing = ShellFlags.StatsShowing;
std::uint8_t& InputBlocked = ShellFlags.InputBlocked;
std::uint8_t& RoundOver = ShellFlags.RoundOver;
std::uint8_t& RoundPaused = ShellFlags.RoundPaused;
std::int16_t& AutoScrollMode = ShellFlags.AutoScrollMode;
std::uint32_t RawLeftButton = 0;

std::uint32_t LevelGoalCounters[kLevelGoalCounterCount] = {};
std::int32_t Level10Phase = 0;
std::int32_t Level11Phase = 0;

std::int32_t LocalPlayerId = -1;
std::uint8_t IsNetHost = 0;
std::uint8_t IsNetClient = 0;
std::uint8_t WaitingForPeers = 0;
std::uint8_t& StartWaiting = WaitingForPeers;
std::uint8_t PeerPresent[kPeerCount] = {};
std::uint8_t PeerReady[kPeerCount] = {};
std::uint8_t AllPeersReady = 0;
char PeerNames[kPlayerSlotCount][kPeerNameSize] = {};
std::int32_t PlayerHudRow[kPlayerSlotCount] = {};
std::uint32_t PlayerPaused[kPlayerSlotCount] = {};
std::int32_t HostScore = 0;
std::int32_t PeerScores[kPeerCount] = {};
std::int32_t BestNetScore = 0;
char BestNetScoreName[kPeerNameSize] = {};

// The result indexes the arrays of kPlayerSlotCount entries: -1 gives 3, and 0..2 stay as they
// are. The id is not range-checked here, so callers that index with the result must pass -1 or
// 0..2.
std::int32_t GetPlayerSlot(std::int32_t playerId) { return playerId == -1 ? 3 : playerId; }

bool InNetGame() { return IsNetHost || IsNetClient; }

// StartWaiting needs no line of its own, being the same byte as WaitingForPeers. The two atomics
// are stored one after the other, so the reset as a whole is not one atomic step.
void ResetPlayState() {
  LogicTick = 0;
  TargetTick = 0;
  RoundSeconds = 0;
  GameMode = 0;
  CurrentLevel = -1;
  CurrentWeapon = 1;
  MenuOverlay = 0;
  PlayPaused = 0;
  PrePlayOverlay = 0;
  ScrollLockTicks = 0;
  NetSpeedPercent = 100;
  ResetShellPlayFlags();
  RawLeftButton = 0;
  std::memset(LevelGoalCounters, 0, sizeof LevelGoalCounters);
  Level10Phase = 0;
  Level11Phase = 0;
  LocalPlayerId = -1;
  IsNetHost = 0;
  IsNetClient = 0;
  WaitingForPeers = 0;
  std::memset(PeerPresent, 0, sizeof PeerPresent);
  std::memset(PeerReady, 0, sizeof PeerReady);
  AllPeersReady = 0;
  std::memset(PeerNames, 0, sizeof PeerNames);
  std::memset(PlayerHudRow, 0, sizeof PlayerHudRow);
  std::memset(PlayerPaused, 0, sizeof PlayerPaused);
  HostScore = 0;
  std::memset(PeerScores, 0, sizeof PeerScores);
  BestNetScore = 0;
  std::memset(BestNetScoreName, 0, sizeof BestNetScoreName);
}

// The shell's, the level rules' and the network set-up's values that play
// reads and writes; they live here so the world links on its own.
#pragma once
#include <atomic>
#include <cstdint>

// --- The shell: clocks, view and round -------------------------------------

extern std::uint64_t LogicTick;                 // game ticks of 1/60 s
extern std::atomic<std::uint64_t> TargetTick;   // advanced by the 17 ms timer
extern std::atomic<std::int32_t> RoundSeconds;  // the round clock, also run by the timer
extern std::int32_t ScreenWidth;                // 640 or 800
extern std::int32_t ScreenHeight;               // 480 or 600
extern std::int32_t GameMode;                   // 0 or 1 (mode 1: the round clock counts down)
extern std::int32_t CurrentLevel;               // 12 the menu background, -1 none
extern std::int32_t CurrentWeapon;              // 1 pistol .. 6 flamer
extern std::uint8_t MenuOverlay;
extern std::uint8_t PlayPaused;
extern std::uint8_t PrePlayOverlay;   // the round has not begun behind a board or intro
extern std::int32_t ScrollLockTicks;  // while above 0 the camera does not step
extern std::int32_t NetSpeedPercent;  // flight speed of a network game, 100 by default

// The tick driver's and the round screens' flags that play reads; the shell
// writes them, and its reset clears them with its own state.
struct ShellPlayFlags {
  float TickScale = 1.0f;
  std::uint8_t TickAdvanced = 0;
  std::uint8_t StatsShowing = 0;
  std::uint8_t InputBlocked = 0;
  std::uint8_t RoundOver = 0;
  std::uint8_t RoundPaused = 0;
  std::int16_t AutoScrollMode = 0;
};
extern ShellPlayFlags ShellFlags;
void ResetShellPlayFlags();
extern float& TickScale;
extern std::uint8_t& TickAdvanced;
extern std::uint8_t& StatsShowing;
extern std::uint8_t& InputBlocked;
extern std::uint8_t& RoundOver;
extern std::uint8_t& RoundPaused;
extern std::int16_t& AutoScrollMode;
// The window procedure's left button, 1 while down; its reset clears it.
extern std::uint32_t RawLeftButton;

// --- The level rules ----------------------------------------------------------

constexpr int kLevelGoalCounterCount = 30;
extern std::uint32_t LevelGoalCounters[kLevelGoalCounterCount];
extern std::int32_t Level10Phase;  // 0 before the phase change, 2 and 3 the walk, 4 the boss
extern std::int32_t Level11Phase;

// --- The network game ------------------------------------------------------

constexpr int kPeerCount = 3;        // peers 0..2
constexpr int kPlayerSlotCount = 4;  // slot 3 is the host
constexpr int kPeerNameSize = 128;

extern std::int32_t LocalPlayerId;  // -1 on the host and in a single-player game
extern std::uint8_t IsNetHost;
extern std::uint8_t IsNetClient;
extern std::uint8_t WaitingForPeers;
// The loader's start wait under the transport's name: one wait, one flag.
extern std::uint8_t& StartWaiting;
extern std::uint8_t PeerPresent[kPeerCount];
extern std::uint8_t PeerReady[kPeerCount];
extern std::uint8_t AllPeersReady;
extern char PeerNames[kPlayerSlotCount][kPeerNameSize];  // slot 3 the host
extern std::int32_t PlayerHudRow[kPlayerSlotCount];
extern std::uint32_t PlayerPaused[kPlayerSlotCount];
extern std::int32_t HostScore;
extern std::int32_t PeerScores[kPeerCount];
extern std::int32_t BestNetScore;
extern char BestNetScoreName[kPeerNameSize];

// -1 (the host) is slot 3; any other id is returned unchanged.
std::int32_t GetPlayerSlot(std::int32_t playerId);
// Whether a network game runs (host or client).
bool InNetGame();

// Back to the start-up values (tests).
void ResetPlayState();

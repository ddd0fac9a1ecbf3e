// The rules that belong to a level rather than to one element: ambient sounds, the second phase of levels 10 and 11,
// level 21's keep-alive, the extra-goal counters and flags, the hen-house traps, and the values they share.
#pragma once
#include <cstdint>

constexpr int kTrapRequestSlots = 60;
constexpr int kWalkerTables = 6;  // two walkers use them; room for six keeps a bad SANTA inside
constexpr int kSineTableSize = 360;
constexpr std::uint64_t kFirstAmbientTick = 300;  // the round clocks' start: the first ambient sound
constexpr std::uint64_t kFirstRiserTick = 120;    // and the first stage riser
constexpr int kLevelStageCount = 24;

// The campaign stage a level number counts as (0 for levels outside the campaign).
extern const std::uint16_t LevelStageTable[kLevelStageCount];

// The level rules' own values, one group with one reset (start-up and tests); the round start and the clocks reset
// their shares of it (PrepareLevelRules, ResetLevelRuleClocks).
struct LevelRulesState {
  // Walkers: per walker and CH slot, looked into this busy slot, and how often in a row.
  std::uint8_t WalkerMark[kWalkerTables][8] = {};
  std::int32_t WalkerVisits[kWalkerTables][8] = {};
  // Hen-house trap requests of houses 1-3 and 4-6, one cursor for both.
  std::uint8_t TrapRingA[kTrapRequestSlots] = {};
  std::uint8_t TrapRingB[kTrapRequestSlots] = {};
  std::int32_t TrapRingCursor = 0;
  // Ambient sounds.
  std::uint64_t NextAmbientTick = kFirstAmbientTick;
  std::int32_t AmbientPick = 0;
  // The second phase of levels 10 and 11.
  std::int32_t PhaseWaitTicks = 0;
  std::int32_t ExtraTargets = 0;
  // EXTRA's thousand bonus: the last portion chosen.
  std::int32_t ThousandBonus = 0;
  // The mascot's screen elements.
  std::int32_t FrankFallTicks = -50;
  std::int32_t FrankGoneTicks = 0;
  std::uint8_t MenuFrankPose = 0;
  std::int32_t WobblePhase = 0;
  // Level 20's stage.
  std::uint64_t RiserTick = kFirstRiserTick;
  std::uint8_t LevelEndStarted = 0;
  std::uint8_t CameraHomeRequest = 0;
  // Keyboard scrolling (the weapon board clears it while open).
  std::uint8_t KeyAimAllowed = 1;
  // A boss throw aims past the view on the side opposite the boss: below 0 the boss stands left, above 0 right.
  std::int32_t BossSide = 0;
  // The network game's generator for draws that decide shared state; seeded alike on every peer each round.
  std::uint32_t SharedRandState = 1;
};
extern LevelRulesState LevelRules;

extern std::uint8_t (&WalkerMark)[kWalkerTables][8];
extern std::int32_t (&WalkerVisits)[kWalkerTables][8];
extern std::uint8_t (&TrapRingA)[kTrapRequestSlots];
extern std::uint8_t (&TrapRingB)[kTrapRequestSlots];
extern std::int32_t& TrapRingCursor;
extern std::uint64_t& NextAmbientTick;
extern std::int32_t& PhaseWaitTicks;
extern std::int32_t& ExtraTargets;
extern std::int32_t& ThousandBonus;
extern std::int32_t& FrankFallTicks;
extern std::int32_t& FrankGoneTicks;
extern std::uint8_t& MenuFrankPose;
extern std::uint64_t& RiserTick;
extern std::uint8_t& LevelEndStarted;
extern std::uint8_t& CameraHomeRequest;
extern std::uint8_t& KeyAimAllowed;
extern std::int32_t& BossSide;

// sin(i degrees) x 10, truncated.
extern const std::int32_t (&SineTable)[kSineTableSize];

// Start-up and tests: every value above back to its first value.
void ResetLevelRules();
// The round start (PrepareLevelRound): the CH slots, walkers, traps, quake, registrations and round flags cleared,
// the goal counters by the level's carry-over rule, the shared generator seeded from the level number.
void PrepareLevelRules();
// With the round clocks (ResetClocks): the next ambient sound after 300 ticks, the next stage riser after 120.
void ResetLevelRuleClocks();

// rand() % n for the draws that decide shared state: the runtime's generator in a single-player game, the shared
// generator in a network game. n below 1 counts as 1.
int SharedRand(int n);

// Once per UpdateFrame call in state 2: a random [BKG_RND_SFX] sound every 2 to 4 seconds.
void PlayAmbientSound();
void StartLevelPhase2();
// Once per pass: the scripted pans of levels 10 and 11 and the wait before their second phase.
void UpdateScriptedLevelSequence();
void ParkMovingElements();
// Level 21: brings one listed element back when too few are in play.
void KeepListedAlive();
void CountLevelKill(std::int32_t slot);
void UpdateKillGoalFlags();
void UpdateLevelGoalFlags();
bool MatchOrAny(std::int32_t value, std::int32_t wanted);

// Hen-house traps of level 20 (houses 1..6).
bool ResetHenHouseTrap(int house);
bool ResetHenHouseTraps(int a, int b, int c);
// A request into ring A (side 0) or B (side 1) at the cursor or the nearest earlier free position; false when the
// ring is full (the request is dropped).
bool PostTrapRequest(int side);
// Every pass of state 2 in level 20: the request after the cursor on each side, left first; the cursor moves on.
void ServeHenHouseTraps();

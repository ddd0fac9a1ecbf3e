// The rules that belong to a level rather than to one element: ambient sounds, the second phase of levels 10 and 11,
// level 21's keep-alive, the extra-goal counters and flags, the hen-house traps, and the values they share.
#pragma once
#include <array>
#include <cstdint>

#include "world/play/state.h"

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
  // The one scenery layer of the main-menu scene while FRANK poses.
  std::int32_t MenuSceneLayer = 3;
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

// sin(i degrees) x 10, truncated.
extern const std::array<std::int32_t, kSineTableSize> SineTable;

namespace level {

// Start-up and tests: every value above back to its first value.
void RenewLevelRules();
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

}  // namespace level

// --- Level traits -------------------------------------------------------------------

constexpr int kLevelTraitCount = 22;  // level numbers 0..21

// A boss gauge of a phased level: where it stands in the world and its meter's size.
struct BossGauge {
  std::int16_t x, y;
  std::int16_t meterWidth, meterStep;
};

// What sets one level apart from the others: every rule that belongs to a level number is read from its row here.
struct LevelTraitRow {
  // The menu's living background: no start wait, half-step scrolling that leaves the mascot alone, thinner snow.
  bool menuBackground = false;

  // Play in scripted phases, counted by this value of the play state (0 before the change, 2 and 3 the walk to the
  // bosses, 4 the bosses); null on levels without phases.
  std::int32_t PlayStateValues::*phase = nullptr;
  bool phaseWalksRight = false;           // the walk pans right; the first phase shows two thirds of the world
  bool phaseClimbs = false;               // the walk climbs; the first phase stays below 4500
  std::int32_t phaseExtraTargets = 0;     // added to KRGB_UP for the second phase's targets
  const BossGauge* bossGauges = nullptr;  // the gauges of phase 4
  std::int32_t bossGaugeCount = 0;
  bool bossGaugesScrollY = false;        // else they keep their screen height
  bool bossesRingMetal = false;          // the phase's bosses answer a shot jump with the metal shot sounds
  bool killersFlyThroughPhases = false;  // killers of the first phase keep coming in the second
  bool killersWaitOutPhases = false;     // killers stay away while a phase runs
  bool postsGuardTheEgg = false;         // posts shot down in pairs fell the protectors round the egg JAJO

  // Campaign goals.
  bool startsKillGoals = false;          // the kill counters and the first two goal flags start here
  bool startsCampaignGoals = false;      // the goal counters and goal flags 2-5 start here
  bool shotSequencesCountKills = false;  // IF_SHOOT_SEQ counts the kill toward the goal (single player)
  bool fourPropHitsFellCzop = false;     // the fourth fallen STAY prop brings CZOP down
  bool runningCiezCountsGoal = false;    // RUN on CIEZ marks kill counter 16
  bool comboDeathsCountGoal = false;     // DED_FOR_COMBO counts goal counter 5
  bool blastsCountGoal = false;          // an element brought down by a blast marks goal counter 6
  bool adamPointsByDifficulty = false;   // the actor ADAM's recipe points are set by difficulty, not scaled
  // The goal flag a level's own counters earn, and the test of them: the kill counters, then the goal counters.
  std::int32_t killGoalFlag = -1;
  bool (*killGoalMet)(const std::int32_t* killCounters) = nullptr;
  std::int32_t levelGoalFlag = -1;
  bool (*levelGoalMet)(const std::uint32_t* goalCounters) = nullptr;

  // Carriers: where a cargo starts, from the carrier's position.
  float cargoOffsetX = 250.0f;
  float cargoOffsetY = 0.0f;
  bool cargoHangsAtSpriteEdge = false;  // a placed cargo hangs 20 pixels inside the carrier's right edge

  // Elements and their motions.
  bool recedingFlyersSink = false;        // a flyer travelling away also sinks
  bool eggOpensField = false;             // the egg JAJO on layer 3 opens JAJOFIELD
  bool markerWobbles = false;             // the marker MK0 sways once its recipe passes step 4
  bool stage = false;                     // the stage: risers, curtain, the conveyor TASMA and the hen-house traps
  bool stageSlowsMotion = false;          // header shifts move a third, falls half
  bool parcelsLandWithSound = false;      // a falling parcel past y 570 at frame 6 lands with the parcel sound
  bool shotJumpsLaunchSpecials = false;   // a shot jump past 1000 launches a special element
  bool explosivesBurn = false;            // explosive objects burn their surroundings instead of blasting them
  bool stepPointsForEveryPlayer = false;  // step points pop up for every element, in every game
  bool noHoleMarks = false;               // shots leave no marks on the scenery
  bool noRandomPickups = false;           // pick-ups never come as the random bonus
  bool keepsListedAlive = false;          // listed elements come back while too few are in play
  std::int32_t frontSpawnRise = 0;        // elements entering from the front start this much higher

  // Sound and weather.
  bool musicFollowsTemporaryMode = false;  // the C music plays unless a temporary mode 1 holds
  std::int32_t snowLevel = 10;
  std::int32_t snowShiftX = 0;  // added to a flake's x when it falls in again
};

namespace level {

// The row of a level; levels outside 0..21 have the plain row.
const LevelTraitRow& LevelTraitsOf(std::int32_t level);
// The row of CurrentLevel.
const LevelTraitRow& LevelTraits();
// The phase counter of a phased level; 0 on the others.
std::int32_t LevelPhase();

}  // namespace level

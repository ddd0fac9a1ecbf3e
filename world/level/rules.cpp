// The level rules: ambient sounds, the level-10/11 second phase, level 21's keep-alive, the goal counters, the traps.
#include "world/level/rules.h"

#include <cmath>
#include <cstdio>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

// Keeps the values the level rules share in LevelRules and looks up what a level does in its trait
// row. At the round start PrepareLevelRules resets that group and seeds the shared generator; the
// per-pass functions then move the phases of levels 10 and 11 on, revive listed elements, turn
// counters into goal flags and work off trap requests. Requests wait in two rings: PostTrapRequest
// marks a slot, ServeHenHouseTraps advances the cursor and tries the houses. Draws that decide
// shared state go through SharedRand, so network peers must make the same calls in the same order.
LevelRulesState LevelRules;
// Indexed by level number: level 10 counts as stage 6, level 20 as stage 2, and levels 12 to 19 as
// 0.
const std::uint16_t LevelStageTable[kLevelStageCount] = {1, 1, 2, 3, 4, 1, 3, 2, 4, 5, 6, 5,
                                                         0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 0};

namespace {

// A level with no idle listed element would draw for ever.
constexpr int kKeepAliveDraws = 64;

// Null for an empty slot as well as for a bad one, so callers need one test. The slot is checked
// against both the count and the table size, so a count larger than the table cannot lead past its
// end.
Element* Live(std::int32_t slot) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return nullptr;
  Element& e = ElementTable[slot];
  return e.ActorDefIndex < 0 ? nullptr : &e;
}
Element* Named(const char* name) { return Live(spawning::FindElementByName(name)); }

// Null while MainLayer names no loaded layer; callers then do without the scroll position.
const Layer* Main() {
  return Layers.MainLayer >= 0 && Layers.MainLayer < Layers.LayerCount && Layers.MainLayer < kLayerCount
             ? &LayerTable[Layers.MainLayer]
             : nullptr;
}

// Takes the array by reference so that its length is deduced; a pointer would not compile here.
template <typename T, std::size_t N>
void Clear(T (&a)[N]) {
  for (auto& v : a) v = T{};
}

}  // namespace

// The cast drops the fraction toward zero: 45 degrees gives 7.07 and so 7, 225 degrees gives -7,
// and 0 to 5 degrees all give 0.
const std::array<std::int32_t, kSineTableSize> SineTable = [] {
  std::array<std::int32_t, kSineTableSize> v{};
  for (int i = 0; i < kSineTableSize; ++i)
    v[i] = static_cast<std::int32_t>(std::sin(i * 3.14159265358979 / 180.0) * 10.0);
  return v;
}();

namespace level {

void RenewLevelRules() { LevelRules = LevelRulesState{}; }

void PrepareLevelRules() {
  const std::uint8_t keyAim = LevelRules.KeyAimAllowed;
  const std::uint64_t ambient = LevelRules.NextAmbientTick, riser = LevelRules.RiserTick;
  // The whole group is replaced, so a field added to LevelRulesState is cleared at each round
  // start unless it is saved above and put back below.
  LevelRules = LevelRulesState{};
  // Kept: the weapon board's choice and the clocks' share (ResetClocks owns them).
  LevelRules.KeyAimAllowed = keyAim;
  LevelRules.NextAmbientTick = ambient;
  LevelRules.RiserTick = riser;
  LevelRules.MenuSceneLayer = LevelTraits().menuBackground ? Layers.MainLayer + 1 : 3;
  // The seed depends on the level number alone, so peers on the same level start alike: level 10
  // gives 79191. A negative level counts as 0 and gives 1.
  LevelRules.SharedRandState =
      static_cast<std::uint32_t>(PlayState.CurrentLevel < 0 ? 0 : PlayState.CurrentLevel) * 7919u + 1u;
  BehaviourValues.Round.QuakeActive = 0;
  BehaviourValues.QuakeTicks = 0;
  BehaviourValues.EggPoolReady = BehaviourValues.SpecialPoolReady = BehaviourValues.SnowRegistered =
      BehaviourValues.SmokeRegistered = BehaviourValues.InterfaceRegistered = 0;
  BehaviourValues.IntroPlaying = BehaviourValues.BonusOver = BehaviourValues.BossDead = 0;
  BehaviourValues.MustKillDeaths = 0;
  BehaviourValues.ThirdGaugeShown = 0;
  Clear(BehaviourValues.ChBusy);
  Clear(BehaviourValues.ChBusy2);
  Clear(BehaviourValues.ChReserved);
  Clear(BehaviourValues.ChGift);
  BehaviourValues.SightTilt = 90;
  // 0 to 9 from the runtime's generator; this draw leaves SharedRandState untouched.
  BehaviourValues.StarTrailTurn = os::Rand() % 10;
  // The goals of the campaign build up from level 5 on; level 1's from its own start.
  if (LevelTraits().startsKillGoals) {
    // Level 1 alone has this trait, so the kill counters and both flags carry over into level 2.
    Clear(BehaviourValues.LevelKillCounters);
    GoalFlags[kGoalFlagLevelOne] = GoalFlags[kGoalFlagLevelTwo] = 0;
  }
  if (LevelTraits().startsCampaignGoals) {
    Clear(PlayState.LevelGoalCounters);
    // Relies on the flag numbers from kGoalFlagLevelFive to kGoalFlagLayout being consecutive.
    // Levels 6 and 7 lack the trait and so keep what level 5 began.
    for (int i = kGoalFlagLevelFive; i <= kGoalFlagLayout; ++i) GoalFlags[i] = 0;
  }
}

// Both values are absolute ticks, so they fit only a tick count that starts again at the same
// moment.
void ResetLevelRuleClocks() {
  LevelRules.NextAmbientTick = kFirstAmbientTick;
  LevelRules.RiserTick = kFirstRiserTick;
}

// The result lies in 0..n-1. The network branch yields 15 bits, so there an n above 32768 cannot
// reach its upper values.
int SharedRand(int n) {
  if (n < 1) n = 1;
  if (WorldOptions.SinglePlayer) return os::Rand() % n;
  std::uint32_t& s = LevelRules.SharedRandState;
  // The unsigned product wraps at 32 bits by design. From state 1 the new state is 2745024;
  // shifted right by 16 that is 41, so SharedRand(8) returns 1. One extra call on a single peer
  // shifts all its later draws.
  s = s * 214013u + 2531011u;
  return static_cast<int>((s >> 16) & 0x7FFF) % n;
}

// --- Ambient sounds ---------------------------------------------------------------

void PlayAmbientSound() {
  // Clamped to the table size, so the pick below stays inside BackgroundSfx.
  const int count =
      ComboDefTables.BackgroundSfxCount < kBackgroundSfxCount ? ComboDefTables.BackgroundSfxCount : kBackgroundSfxCount;
  // The tick must be past the mark, not on it: with the first mark at 300, the earliest sound
  // comes at tick 301.
  if (count < 1 || PlayState.LogicTick <= LevelRules.NextAmbientTick) return;
  // Counted from the current tick, not from the old mark, so sounds missed while this was not
  // called do not pile up.
  LevelRules.NextAmbientTick = PlayState.LogicTick + 120 + static_cast<std::uint64_t>(os::Rand() % 120);
  LevelRules.AmbientPick = os::Rand() % count;
  const BackgroundSfxRecord& r = ComboDefTables.BackgroundSfx[LevelRules.AmbientPick];
  const Layer* m = Main();
  // The source shifts by a tenth of the main layer's scroll, so it pans slowly as the view moves:
  // PosX 400 with ScrollX 1500 gives 250. Without a main layer the position is used as it stands.
  const int x = r.PosX - static_cast<int>(m ? m->ScrollX / 10.0f : 0.0f);
  std::int32_t volume = 0, pan = 0;
  ComputePanVolume(r.Volume, x, r.Width, &volume, &pan);
  behaviour::Hooks().playVoice(r.SoundId, volume, pan, 0);
}

// --- The second phase of levels 10 and 11 ---------------------------------------------

void StartLevelPhase2() {
  // Brings the elements marked ObjUp into the active layer, then switches the spawn parameters to
  // their second set.
  for (int i = 0; i < Elements.ElementCount && i < kElementCount; ++i) {
    Element& e = ElementTable[i];
    if (e.ActorDefIndex < 0 || !e.ObjUp) continue;
    // Objects of energy kind 3 are left out even when they are marked ObjUp. The index is checked
    // first because an element need not have an object.
    if (e.ObjectIndex >= 0 && e.ObjectIndex < kLevelObjectDefCount &&
        LevelObjects.LevelObjectDefs[e.ObjectIndex].EnergyKind == 3)
      continue;
    // Or-ed in, so an element keeps the layers it is already on.
    e.LayerBits |= BehaviourValues.ActiveLayerMask;
  }
  LevelObjects.Params.EggLimit = LevelObjects.Params.EggLimitUp;
  LevelObjects.Params.EggSpeed = LevelObjects.Params.EggSpeedUp;
  LevelObjects.Params.EggMinTime = LevelObjects.Params.EggMinTimeUp;
  LevelObjects.Params.WaitStart = LevelObjects.Params.WaitStartUp;
  // With KrgbUp at 12, level 10 gets 20 extra targets and level 11 gets 18.
  if (LevelTraits().phase) LevelRules.ExtraTargets = LevelObjects.Params.KrgbUp + LevelTraits().phaseExtraTargets;
  BehaviourValues.MustKillDeaths = 0;
  // Comes last, so the schedule is made with the second-phase parameters already in place.
  play::ScheduleSpawnTimes();
}

namespace {

// Takes the phase by reference, so the write below lands in the play state's own counter.
void PhaseWait(std::int32_t& phase) {
  // The first 60 calls just count and the 61st makes the change. The count is not reset here;
  // PrepareLevelRules zeroes it for the next round.
  if (++LevelRules.PhaseWaitTicks <= 60) return;
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSetUp;
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCountUp;
  // Phase 4 also ends the wait: the caller comes here in phase 3 only, so the change happens once.
  phase = 4;
  StartLevelPhase2();
  PlayState.MenuOverlay = 0;
}

}  // namespace

void UpdateScriptedLevelSequence() {
  const LevelTraitRow& level = LevelTraits();
  if (!level.phase) return;
  // A reference through the member pointer in the trait row, so the same code drives Level10Phase
  // and Level11Phase.
  std::int32_t& phase = PlayState.*level.phase;
  if (level.phaseWalksRight) {
    if (phase == 2) {
      drawing::ScrollCameraRight();
      // Repeated on every pass of the walk, so elements that start moving during it are parked
      // too.
      ParkMovingElements();
    } else if (phase == 3) {
      PhaseWait(phase);
    }
  } else if (level.phaseClimbs) {
    if (phase == 2) {
      drawing::ScrollCameraUp();
      // At a width of 640 the climb also steers sideways until ScrollX is exactly 800, from
      // whichever side it starts.
      if (SpriteObjectSettings.ScreenWidth == 640) {
        if (const Layer* m = Main()) {
          if (m->ScrollX < 800.0f)
            drawing::ScrollCameraRight();
          else if (m->ScrollX > 800.0f)
            drawing::ScrollCameraLeft();
        }
      }
    } else if (phase == 3) {
      PhaseWait(phase);
    }
  }
}

// Moves elements far above the world instead of freeing them; their slots stay taken.
void ParkMovingElements() {
  for (int i = 0; i < Elements.ElementCount && i < kElementCount; ++i) {
    Element& e = ElementTable[i];
    if (e.ActorDefIndex < 0) continue;
    const bool cartridge = e.ObjectIndex >= 0 && e.ObjectIndex < kLevelObjectDefCount &&
                           LevelObjects.LevelObjectDefs[e.ObjectIndex].Cartridge >= 0;
    // Actions 1 to 8 count as moving. Objects with a cartridge are parked whatever their action.
    if ((e.Action >= 1 && e.Action <= 8) || cartridge) e.Y = -10000.0f;
  }
}

// --- Level 21 -------------------------------------------------------------------------

void KeepListedAlive() {
  // Counts the listed elements on the active layer and, when they are fewer than ChickenOnCh[0],
  // brings back at most one per call.
  int inPlay = 0;
  for (int k = 0; k < 8; ++k)
    if (const Element* e = Live(Elements.ChNrElements[k]); e && (e->LayerBits & BehaviourValues.ActiveLayerMask))
      ++inPlay;
  if (inPlay >= LevelObjects.Params.ChickenOnCh[0]) return;
  // The draws are random, so an idle element can be missed: with one idle among eight, all 64
  // draws miss about once in 5000 calls. The next call tries again.
  for (int draw = 0; draw < kKeepAliveDraws; ++draw) {
    Element* e = Live(Elements.ChNrElements[SharedRand(8)]);
    // Being off the active layer is not enough; an element that is still on another layer is
    // passed over.
    if (!e || e->LayerBits != 0) continue;
    // Position and recipe go back to their start before the layer bits are set, so the element
    // enters play from the beginning of its motion.
    e->X = e->StartX;
    e->Y = e->StartY;
    e->InsRecipe = 0;
    e->InsFrame = 0;
    e->FlyFrame = 0;
    e->LayerBits = BehaviourValues.ActiveLayerMask;
    return;
  }
}

// --- Goals ------------------------------------------------------------------------------

void CountLevelKill(std::int32_t slot) {
  // A negative slot is no element; stopping here keeps it from matching a negative entry in the
  // prop lists.
  if (slot < 0) return;
  if (PlayState.CurrentLevel == 1) {
    for (int i = 0; i < kKillLevelOneCount; ++i)
      if (RoundPrep.LevelOneProps[i] == slot) {
        // The prop's place in the list picks its counter: entry 2 raises counter
        // kKillLevelOneFirst + 2. The first match ends the search, so a kill counts once.
        ++BehaviourValues.LevelKillCounters[kKillLevelOneFirst + i];
        return;
      }
  } else if (PlayState.CurrentLevel == 2) {
    for (int i = 0; i < kKillLevelTwoCount; ++i)
      if (RoundPrep.LevelTwoProps[i] == slot) {
        ++BehaviourValues.LevelKillCounters[kKillLevelTwoFirst + i];
        return;
      }
  }
}

void UpdateKillGoalFlags() {
  const LevelTraitRow& level = LevelTraits();
  // The flag is raised here and not lowered again. The rows that carry a test also name a flag, so
  // the default of -1 is not used as an index.
  if (level.killGoalMet && level.killGoalMet(BehaviourValues.LevelKillCounters)) GoalFlags[level.killGoalFlag] = 1;
}

void UpdateLevelGoalFlags() {
  const LevelTraitRow& level = LevelTraits();
  const std::uint32_t* c = PlayState.LevelGoalCounters;
  if (level.levelGoalMet && level.levelGoalMet(c)) GoalFlags[level.levelGoalFlag] = 1;
  // Not tied to a trait row: this flag can be earned on any level once both counters are above
  // zero.
  if (c[kGoalLayoutPaid] > 0 && c[kGoalRocketStarted] > 0) GoalFlags[kGoalFlagLayout] = 1;
}

// The wildcard works on the wanted side only: (5, -1) matches, (-1, 5) does not.
bool MatchOrAny(std::int32_t value, std::int32_t wanted) { return wanted == -1 || wanted == value; }

// --- Hen-house traps ------------------------------------------------------------------------

namespace {

// Indexed by house - 1, like the egg names below: houses 1 to 3 are on the left, 4 to 6 on the
// right.
const char* const kTrapNames[6] = {"TR_L1", "TR_L2", "TR_L3", "TR_R1", "TR_R2", "TR_R3"};
const char* const kEggNames[6][3] = {{"EGG_HHA", "EGG_HHB", "EGG_HHC"},    {"EGG_HH2A", "EGG_HH2B", "EGG_HH2C"},
                                     {"EGG_HH3A", "EGG_HH3B", "EGG_HH3C"}, {"EGG_HH4A", "EGG_HH4B", "EGG_HH4C"},
                                     {"EGG_HH5A", "EGG_HH5B", "EGG_HH5C"}, {"EGG_HH6A", "EGG_HH6B", "EGG_HH6C"}};

std::uint8_t* Ring(int side) { return side == 0 ? LevelRules.TrapRingA : LevelRules.TrapRingB; }

// Serves the request in slot p, if there is one. When no trap can be reset, the request is queued
// again rather than lost.
void ServeSide(int side, int p) {
  std::uint8_t* ring = Ring(side);
  if (!ring[p]) return;
  // The three orders of a side begin with different houses, so each house has the same chance of
  // being tried first.
  static const int kOrders[2][3][3] = {{{1, 2, 3}, {2, 3, 1}, {3, 2, 1}}, {{4, 5, 6}, {5, 6, 4}, {6, 4, 5}}};
  const int* order = kOrders[side][SharedRand(3)];
  const bool reset = ResetHenHouseTraps(order[0], order[1], order[2]);
  ring[p] = 0;
  if (reset) return;
  // Slot p was just cleared, so the search always ends.
  for (int j = 0; j < kTrapRequestSlots; ++j) {
    // TrapRingCursor still holds the old position, one before p, so the search starts just behind
    // p: with the cursor at 58, p is 59 and the first slot tried is 0. If that slot is free, the
    // retry comes on the next pass.
    const int q = (LevelRules.TrapRingCursor + 2 + j) % kTrapRequestSlots;
    if (!ring[q]) {
      ring[q] = 1;
      return;
    }
  }
}

}  // namespace

// A trap is reset when its Power is not zero and at least one of its house's three eggs exists
// with FlyFrame 0. False covers a bad house number, a missing trap and a trap with nothing to
// reset.
bool ResetHenHouseTrap(int house) {
  if (house < 1 || house > 6) return false;
  Element* trap = Named(kTrapNames[house - 1]);
  if (!trap) return false;
  for (const char* name : kEggNames[house - 1]) {
    const Element* egg = Named(name);
    if (egg && egg->FlyFrame == 0 && trap->Power != 0) {
      trap->FlyFrame = 0;
      trap->InsFrame = 0;
      trap->Power = 0;
      return true;
    }
  }
  return false;
}

// The || stops at the first success, so one call resets at most one trap and the argument order
// sets the priority.
bool ResetHenHouseTraps(int a, int b, int c) {
  return ResetHenHouseTrap(a) || ResetHenHouseTrap(b) || ResetHenHouseTrap(c);
}

bool PostTrapRequest(int side) {
  std::uint8_t* ring = Ring(side == 0 ? 0 : 1);
  for (int back = 0; back < kTrapRequestSlots; ++back) {
    // In C++ the remainder of a negative number is negative, so the size is added and the
    // remainder taken again: cursor 0 and back 1 give -1, then 59. The slot at the cursor is the
    // last to be reached, 60 passes on; one slot earlier is served after 59.
    const int q = ((LevelRules.TrapRingCursor - back) % kTrapRequestSlots + kTrapRequestSlots) % kTrapRequestSlots;
    if (!ring[q]) {
      ring[q] = 1;
      return true;
    }
  }
  return false;
}

void ServeHenHouseTraps() {
  // Brings a cursor from outside the ring back to 0 before it is used as an index.
  if (LevelRules.TrapRingCursor < 0 || LevelRules.TrapRingCursor >= kTrapRequestSlots) LevelRules.TrapRingCursor = 0;
  const int p = (LevelRules.TrapRingCursor + 1) % kTrapRequestSlots;
  ServeSide(0, p);
  ServeSide(1, p);
  // Moved only after both sides are served, because ServeSide works out its retry slot from the
  // old cursor.
  LevelRules.TrapRingCursor = p;
}

// --- Level traits -------------------------------------------------------------------

namespace {

// The bossGaugeCount in the level's trait row must match the number of entries here, 5 for this
// table and 3 for the next.
constexpr BossGauge kWalkBossGauges[] = {
    {1755, 400, 100, 2}, {2060, 444, 100, 2}, {1995, 262, 160, 4}, {2315, 400, 100, 2}, {1920, 40, 60, 2}};
constexpr BossGauge kClimbBossGauges[] = {{105, 170, 100, 2}, {605, 170, 100, 2}, {322, 100, 160, 4}};

// PALKA1..3 once each, WINO and FLOWER twice each, and the standing prop's fall.
bool LevelOneKills(const std::int32_t* c) {
  const std::int32_t* t = c + kKillLevelOneFirst;
  return t[0] > 0 && t[1] > 0 && t[2] > 0 && c[kKillLevelOneProp] > 0 && t[3] > 1 && t[4] > 1;
}
// BANKA1..7 and SZPIC once each, HUSTAWKA_CH ten times, the EXTRA mark and the RUN on CIEZ.
bool LevelTwoKills(const std::int32_t* c) {
  bool all = c[kKillLevelTwoSwing] > 9 && c[kKillLevelTwoExtra] > 0 && c[kKillLevelTwoCiez] > 0;
  // Relies on the counters from kKillLevelTwoFirst up to, but not including, kKillLevelTwoSwing
  // being consecutive.
  for (int i = kKillLevelTwoFirst; i < kKillLevelTwoSwing; ++i) all = all && c[i] > 0;
  return all;
}
bool LevelFiveGoals(const std::uint32_t* c) {
  return c[kGoalLevelFive1] > 0 && c[kGoalLevelFive2] > 0 && c[kGoalLevelFive3] > 0;
}
// The comparisons are strict: three combo deaths and one blast are needed.
bool LevelSixGoals(const std::uint32_t* c) { return c[kGoalComboDeaths] > 2 && c[kGoalBlast] > 0; }
// The first three counters need 3 each, the fourth needs 5.
bool LevelSevenGoals(const std::uint32_t* c) {
  return c[kGoalLevelSeven1] > 2 && c[kGoalLevelSeven2] > 2 && c[kGoalLevelSeven3] > 2 && c[kGoalLevelSeven4] > 4;
}

const LevelTraitRow kPlainLevel{};

// A row's position is its level number, so inserting or dropping one shifts all the later levels.
// Fields left out keep the defaults of LevelTraitRow, and the named ones must follow its
// declaration order. Rows missing at the end would silently become plain levels.
const LevelTraitRow kLevelTraits[kLevelTraitCount] = {
    /* 0 */ {},
    /* 1 */
    {.startsKillGoals = true,
     .shotSequencesCountKills = true,
     .fourPropHitsFellCzop = true,
     .killGoalFlag = kGoalFlagLevelOne,
     .killGoalMet = LevelOneKills},
    /* 2 */ {.runningCiezCountsGoal = true, .killGoalFlag = kGoalFlagLevelTwo, .killGoalMet = LevelTwoKills},
    /* 3 */ {},
    /* 4 */ {},
    /* 5 */
    {.startsCampaignGoals = true,
     .adamPointsByDifficulty = true,
     .levelGoalFlag = kGoalFlagLevelFive,
     .levelGoalMet = LevelFiveGoals,
     .cargoOffsetY = 23.0f,
     .snowLevel = 60,
     .snowShiftX = -200},
    /* 6 */
    {.comboDeathsCountGoal = true,
     .blastsCountGoal = true,
     .levelGoalFlag = kGoalFlagLevelSix,
     .levelGoalMet = LevelSixGoals,
     .cargoOffsetY = 23.0f,
     .explosivesBurn = true},
    /* 7 */ {.levelGoalFlag = kGoalFlagLevelSeven, .levelGoalMet = LevelSevenGoals},
    /* 8 */ {},
    /* 9 */ {.cargoOffsetY = 10.0f},
    /* 10 */
    {.phase = &PlayStateValues::Level10Phase,
     .phaseWalksRight = true,
     .phaseExtraTargets = 8,
     .bossGauges = kWalkBossGauges,
     .bossGaugeCount = 5,
     .bossGaugesScrollY = true,
     .bossesRingMetal = true,
     .killersFlyThroughPhases = true,
     .postsGuardTheEgg = true,
     .eggOpensField = true,
     .markerWobbles = true},
    /* 11 */
    {.phase = &PlayStateValues::Level11Phase,
     .phaseClimbs = true,
     .phaseExtraTargets = 6,
     .bossGauges = kClimbBossGauges,
     .bossGaugeCount = 3,
     .bossesRingMetal = true,
     .killersWaitOutPhases = true},
    /* 12 */ {.menuBackground = true},
    /* 13 */ {},
    /* 14 */ {},
    /* 15 */ {},
    /* 16 */ {},
    /* 17 */ {},
    /* 18 */ {},
    /* 19 */ {},
    /* 20 */
    {.cargoOffsetX = 290.0f,
     .cargoOffsetY = -6.0f,
     .stage = true,
     .stageSlowsMotion = true,
     .parcelsLandWithSound = true,
     .noHoleMarks = true,
     .musicFollowsTemporaryMode = true},
    /* 21 */
    {.cargoOffsetX = 290.0f,
     .cargoOffsetY = 6.0f,
     .cargoHangsAtSpriteEdge = true,
     .recedingFlyersSink = true,
     .shotJumpsLaunchSpecials = true,
     .stepPointsForEveryPlayer = true,
     .noHoleMarks = true,
     .noRandomPickups = true,
     .keepsListedAlive = true,
     .frontSpawnRise = 400,
     .musicFollowsTemporaryMode = true},
};
// Stops the build when the number of levels changes and the trait count does not.
static_assert(kLevelTraitCount == kLevelCount);

}  // namespace

// Returns a reference to a constant row, the plain one for a level out of range, so callers need
// no null test.
const LevelTraitRow& LevelTraitsOf(std::int32_t level) {
  return level >= 0 && level < kLevelTraitCount ? kLevelTraits[level] : kPlainLevel;
}

// Looks up CurrentLevel on each call; a row kept across a level change would be the old level's.
const LevelTraitRow& LevelTraits() { return LevelTraitsOf(PlayState.CurrentLevel); }

// 0 is also the first phase of a phased level, so it does not show whether the level has phases.
std::int32_t LevelPhase() {
  const LevelTraitRow& level = LevelTraits();
  return level.phase ? PlayState.*level.phase : 0;
}

}  // namespace level

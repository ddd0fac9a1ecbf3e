// Level rules: ambient sounds, goal tables, the keep-alive of level 21, the second phase, the traps, the camera
// routines and the round start's carry-over.
#include "world/level/rules.h"

#include "behaviour_world.h"
#include "platform/input.h"
#include "world/drawing/camera.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"

namespace {

class LevelRulesTest : public BehaviourWorld {
 protected:
  void SetUp() override {
    BehaviourWorld::SetUp();
    ResetLayers();
    ResetRoundPrep();
    ResetComboDefs();
    ResetCamera();
    actor_ = AddActor("THING");
    AddIns(actor_, {{1}});
  }
  void TearDown() override {
    ResetLayers();
    ResetInput();
    BehaviourWorld::TearDown();
  }
  int Named(const char* name, float x = 0.0f, float y = 0.0f) {
    const int e = AddElement(actor_, kActionByShootOne, x, y);
    std::snprintf(ElementTable[e].Name, kElementNameSize, "%s", name);
    return e;
  }
  void MainLayerAt(float x, float y) {
    LayerCount = 1;
    MainLayer = 0;
    Layer& l = LayerTable[0];
    l.DivX = l.DivY = 16;
    l.WorldWidth = 64000;
    l.WorldHeight = 24000;
    l.ScrollX = x * 10.0f;
    l.ScrollY = y * 10.0f;
  }
  int actor_ = -1;
};

TEST_F(LevelRulesTest, AmbientSoundsComeEveryTwoToFourSecondsOnlyWithRecords) {
  LogicTick = 301;
  PlayAmbientSound();
  EXPECT_EQ(NextAmbientTick, 300u) << "no [BKG_RND_SFX]: nothing changes";
  EXPECT_TRUE(Calls.voices.empty());
  BackgroundSfxCount = 1;
  BackgroundSfx[0] = {42, 100, 320, 100};
  PlayAmbientSound();
  ASSERT_EQ(Calls.voices.size(), 1u);
  EXPECT_EQ(Calls.voices[0].voice, 42);
  EXPECT_GE(NextAmbientTick, 301u + 120u);
  EXPECT_LT(NextAmbientTick, 301u + 240u);
  LogicTick = NextAmbientTick;
  PlayAmbientSound();
  EXPECT_EQ(Calls.voices.size(), 1u) << "only once the tick has passed";
}

TEST_F(LevelRulesTest, KillGoalsOfLevelsOneAndTwo) {
  struct Row {
    int level;
    std::vector<int> counts;  // counters 0..16
    int flag;
    bool reached;
  };
  const std::vector<Row> rows = {
      {1, {1, 1, 1, 2, 2, 1}, 0, true},
      {1, {1, 1, 1, 1, 2, 1}, 0, false},  // WINO once
      {1, {1, 1, 1, 2, 2, 0}, 0, false},  // the standing prop never fell
      {2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 10, 1, 1}, 1, true},
      {2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 9, 1, 1}, 1, false},   // nine swings
      {2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 10, 1, 0}, 1, false},  // no RUN on CIEZ
  };
  for (const Row& r : rows) {
    for (auto& c : LevelKillCounters) c = 0;
    for (std::size_t i = 0; i < r.counts.size(); ++i) LevelKillCounters[i] = r.counts[i];
    GoalFlags[0] = GoalFlags[1] = 0;
    CurrentLevel = r.level;
    UpdateKillGoalFlags();
    EXPECT_EQ(GoalFlags[r.flag] != 0, r.reached) << "level " << r.level << " row " << (&r - rows.data());
  }
}

TEST_F(LevelRulesTest, CountedKillsGoToTheirCountersAndWiewCountsForNothing) {
  CurrentLevel = 2;
  for (int i = 0; i < 11; ++i) LevelTwoProps[i] = 100 + i;
  CountLevelKill(100);  // BANKA1
  CountLevelKill(108);  // HUSTAWKA_CH
  CountLevelKill(109);  // WIEW
  CountLevelKill(-1);
  EXPECT_EQ(LevelKillCounters[6], 1);
  EXPECT_EQ(LevelKillCounters[14], 1);
  EXPECT_EQ(LevelKillCounters[15], 0);
  CurrentLevel = 1;
  LevelOneProps[3] = 7;
  CountLevelKill(7);
  EXPECT_EQ(LevelKillCounters[3], 1);
}

TEST_F(LevelRulesTest, LevelGoalsOfTheCampaign) {
  struct Row {
    int level;
    std::vector<std::uint32_t> counters;
    int flag;
    bool reached;
  };
  const std::vector<Row> rows = {
      {5, {0, 0, 1, 1, 1}, 2, true},
      {5, {0, 0, 1, 0, 1}, 2, false},
      {6, {0, 0, 0, 0, 0, 3, 1}, 3, true},
      {6, {0, 0, 0, 0, 0, 2, 1}, 3, false},
      {7, {0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 5}, 4, true},
      {7, {0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 4}, 4, false},
      {9, {1, 1}, 5, true},
      {9, {1, 0}, 5, false},
  };
  for (const Row& r : rows) {
    for (auto& c : LevelGoalCounters) c = 0;
    for (std::size_t i = 0; i < r.counters.size(); ++i) LevelGoalCounters[i] = r.counters[i];
    for (auto& f : GoalFlags) f = 0;
    CurrentLevel = r.level;
    UpdateLevelGoalFlags();
    EXPECT_EQ(GoalFlags[r.flag] != 0, r.reached) << "row " << (&r - rows.data());
  }
}

TEST_F(LevelRulesTest, MatchOrAny) {
  EXPECT_TRUE(MatchOrAny(3, -1));
  EXPECT_TRUE(MatchOrAny(3, 3));
  EXPECT_FALSE(MatchOrAny(3, 5));
}

TEST_F(LevelRulesTest, KeepListedAliveBringsExactlyOneBack) {
  CurrentLevel = 21;
  ActiveLayerMask = 8;
  for (int k = 0; k < 8; ++k) {
    const int e = AddElement(actor_, kActionByShootOne, 900.0f, 900.0f);
    ElementTable[e].StartX = 100.0f + k;
    ElementTable[e].StartY = 50.0f;
    ElementTable[e].LayerBits = k < 3 ? 8u : 0u;
    ElementTable[e].FlyFrame = 5;
    ChNrElements[k] = static_cast<std::int16_t>(e);
  }
  KeepListedAlive();
  int inPlay = 0, moved = 0;
  for (int k = 0; k < 8; ++k) {
    const Element& e = ElementTable[ChNrElements[k]];
    inPlay += (e.LayerBits & 8u) != 0;
    if (k >= 3 && e.LayerBits == 8u) {
      ++moved;
      EXPECT_EQ(e.X, 100.0f + k);
      EXPECT_EQ(e.Y, 50.0f);
      EXPECT_EQ(e.FlyFrame, 0);
    }
  }
  EXPECT_EQ(inPlay, 4);
  EXPECT_EQ(moved, 1);
  KeepListedAlive();
  EXPECT_EQ(ChNrElements[0] >= 0, true);
  int after = 0;
  for (int k = 0; k < 8; ++k) after += (ElementTable[ChNrElements[k]].LayerBits & 8u) != 0;
  EXPECT_EQ(after, 4) << "four in play: the minimum holds";
}

TEST_F(LevelRulesTest, KeepListedAliveEndsWithoutAnIdleOneOrWithMissingEntries) {
  CurrentLevel = 21;
  ActiveLayerMask = 8;
  for (int k = 0; k < 8; ++k) ChNrElements[k] = -1;
  const int busy = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  ElementTable[busy].LayerBits = 2;  // not of the phase, not idle
  ChNrElements[2] = static_cast<std::int16_t>(busy);
  KeepListedAlive();
  EXPECT_EQ(ElementTable[busy].LayerBits, 2u);
}

TEST_F(LevelRulesTest, SecondPhaseOfLevelTenAfterTheWait) {
  CurrentLevel = 10;
  MainLayerAt(1000.0f, 100.0f);
  const int up = Named("UP");
  ElementTable[up].ObjUp = 1;
  const int boss = Named("BOSS");
  ElementTable[boss].ObjUp = 1;
  LevelObjectDefs[ElementTable[boss].ObjectIndex].EnergyKind = 3;
  const int flyer = AddElement(actor_, kActionFly, 10.0f, 10.0f);
  ActiveLayerMask = 8;
  KrgbUpValue = 5;
  LevelEggLimitUp = 7;
  Level10Phase = 2;
  MenuOverlay = 1;
  UpdateScriptedLevelSequence();
  EXPECT_EQ(ElementTable[flyer].Y, -10000.0f) << "the pan parks the flyers";
  Level10Phase = 3;
  for (int i = 0; i < 60; ++i) UpdateScriptedLevelSequence();
  EXPECT_EQ(Level10Phase, 3);
  UpdateScriptedLevelSequence();
  EXPECT_EQ(Level10Phase, 4);
  EXPECT_EQ(MenuOverlay, 0);
  EXPECT_EQ(ExtraTargets, 13);
  EXPECT_EQ(LevelEggLimit, 7);
  EXPECT_EQ(CurrentTakeSet, TakeSetUp);
  EXPECT_EQ(ElementTable[up].LayerBits & 8u, 8u);
  EXPECT_EQ(ElementTable[boss].LayerBits & 8u, 0u) << "ENERGY 3 stays out";
}

TEST_F(LevelRulesTest, TrapResetNeedsALoadedTrapAndAnIdleEgg) {
  const int trap = Named("TR_L2");
  const int a = Named("EGG_HH2A"), b = Named("EGG_HH2B"), c = Named("EGG_HH2C");
  ElementTable[trap].Power = 0;
  EXPECT_FALSE(ResetHenHouseTrap(2)) << "not loaded";
  ElementTable[trap].Power = 20;
  ElementTable[trap].FlyFrame = 3;
  for (int egg : {a, b, c}) ElementTable[egg].FlyFrame = 1;
  EXPECT_FALSE(ResetHenHouseTrap(2)) << "every egg busy";
  ElementTable[c].FlyFrame = 0;
  EXPECT_TRUE(ResetHenHouseTrap(2));
  EXPECT_EQ(ElementTable[trap].Power, 0);
  EXPECT_EQ(ElementTable[trap].FlyFrame, 0);
  EXPECT_FALSE(ResetHenHouseTrap(7));
  EXPECT_FALSE(ResetHenHouseTrap(1)) << "a house the level lacks";
}

TEST_F(LevelRulesTest, RequestsAreServedARingLaterAndRetriedWhenNothingReset) {
  TrapRingCursor = 10;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(PostTrapRequest(0));
  EXPECT_TRUE(TrapRingA[10] && TrapRingA[9] && TrapRingA[8]);
  EXPECT_FALSE(TrapRingA[11]);
  // Nothing to reset: served on the 60th pass counting the posting one, and put further on.
  for (int pass = 1; pass < 60; ++pass) ServeHenHouseTraps();
  EXPECT_EQ(TrapRingCursor, 9);
  EXPECT_TRUE(TrapRingA[10]);
  ServeHenHouseTraps();
  EXPECT_EQ(TrapRingCursor, 10);
  EXPECT_TRUE(TrapRingA[12]) << "re-posted at cursor + 2";
  // A full ring drops the request.
  for (auto& f : TrapRingB) f = 1;
  EXPECT_FALSE(PostTrapRequest(1));
}

TEST_F(LevelRulesTest, BothSidesAreServedInOnePass) {
  const int left = Named("TR_L1"), right = Named("TR_R1");
  Named("EGG_HHA");
  Named("EGG_HH4A");
  for (int t : {left, right}) ElementTable[t].Power = 20;
  for (const char* n : {"TR_L2", "TR_L3", "TR_R2", "TR_R3"}) Named(n);
  TrapRingCursor = 0;
  TrapRingA[1] = TrapRingB[1] = 1;
  ServeHenHouseTraps();
  EXPECT_EQ(ElementTable[left].Power, 0);
  EXPECT_EQ(ElementTable[right].Power, 0);
  EXPECT_FALSE(TrapRingA[1] || TrapRingB[1]);
}

TEST_F(LevelRulesTest, RoundStartCarriesTheCampaignGoalsAndClearsTheSlots) {
  LevelGoalCounters[7] = 4;
  GoalFlags[4] = 1;
  LevelKillCounters[3] = 2;
  ChBusy[2] = ChReserved[3] = 1;
  WalkerMark[1][4] = 1;
  TrapRingA[5] = 1;
  QuakeActive = 1;
  FrankFallTicks = 99;
  KeyAimAllowed = 0;
  CurrentLevel = 7;
  PrepareLevelRules();
  EXPECT_EQ(LevelGoalCounters[7], 4u);
  EXPECT_EQ(GoalFlags[4], 1);
  EXPECT_EQ(LevelKillCounters[3], 2);
  EXPECT_EQ(ChBusy[2] + ChReserved[3] + WalkerMark[1][4] + TrapRingA[5] + QuakeActive, 0);
  EXPECT_EQ(FrankFallTicks, -50);
  EXPECT_EQ(KeyAimAllowed, 0) << "the weapon board's choice stays";
  CurrentLevel = 5;
  PrepareLevelRules();
  EXPECT_EQ(LevelGoalCounters[7], 0u);
  EXPECT_EQ(GoalFlags[4], 0);
  EXPECT_EQ(LevelKillCounters[3], 2);
  CurrentLevel = 1;
  PrepareLevelRules();
  EXPECT_EQ(LevelKillCounters[3], 0);
}

TEST_F(LevelRulesTest, SharedDrawsAreTheSameOnEveryPeerOfARound) {
  SinglePlayer = 0;
  CurrentLevel = 10;
  PrepareLevelRules();
  std::vector<int> first;
  for (int i = 0; i < 8; ++i) first.push_back(SharedRand(100));
  os::Rand();  // the runtime generator differs between peers; the shared one does not care
  PrepareLevelRules();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(SharedRand(100), first[i]);
  EXPECT_EQ(SharedRand(0), 0);
}

// --- The camera routines -------------------------------------------------------------------

TEST_F(LevelRulesTest, CameraFollowStepsTowardTheHomeOffset) {
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  CurrentLevel = 20;
  MainLayerAt(225.0f, 125.0f);
  CameraX = 1000;
  UpdateCameraFollow();
  EXPECT_EQ(CameraX, 984) << "one left step";
  EXPECT_FLOAT_EQ(LayerTable[0].ScrollY, 1250.0f) << "no vertical step";
}

TEST_F(LevelRulesTest, KeysAndTheCursorNearAnEdgeScroll) {
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  CurrentLevel = 3;
  SetDefaultKeyBindings(GameOptions);
  struct Row {
    int mouseX;
    bool leftHeld;
    bool allowed;
    int leftSteps;
  };
  const Row rows[] = {{20, false, true, 2}, {45, false, true, 1},  {10, true, true, 2},
                      {200, true, true, 1}, {200, false, true, 0}, {10, false, false, 0}};
  const std::uint8_t leftKey = static_cast<std::uint8_t>((GameOptions.bindings[option_key::kAimLeft] >> 8) & 0xFF);
  for (const Row& r : rows) {
    MainLayerAt(1000.0f, 500.0f);
    CameraX = 5000;
    ResetInput();
    InputLayer.MouseX = r.mouseX;
    InputLayer.MouseY = 240;
    KeyAimAllowed = r.allowed ? 1 : 0;
    if (r.leftHeld) KeyState[leftKey] = 0x80;
    MoveCrosshairByKeys();
    EXPECT_EQ(CameraX, 5000 - 16 * r.leftSteps) << "x " << r.mouseX << " held " << r.leftHeld;
  }
}

TEST_F(LevelRulesTest, ShakeStepsDoubleInItsMiddle) {
  CurrentLevel = 3;
  MainLayerAt(1000.0f, 500.0f);
  CameraX = 5000;
  QuakeActive = 1;
  QuakeTicks = 60;
  LogicTick = 0;
  UpdateCameraShake();
  EXPECT_EQ(CameraX, 5016) << "a = 20: one right step";
  int ticks = 1;
  for (; QuakeActive && ticks < 100; ++ticks) {
    LogicTick = static_cast<std::uint64_t>(ticks);
    const int before = CameraX;
    const int quake = QuakeTicks;
    UpdateCameraShake();
    if (ticks % 12 == 0) { EXPECT_EQ(CameraX - before, quake >= 21 && quake <= 59 ? 32 : 16) << quake; }
  }
  EXPECT_EQ(ticks, 61);
}

TEST_F(LevelRulesTest, ALevelOutsideTheTableHasThePlainRow) {
  for (const std::int32_t level : {-1, kLevelTraitCount, 1000}) {
    const LevelTraitRow& row = LevelTraitsOf(level);
    EXPECT_EQ(row.phase, nullptr) << level;
    EXPECT_FALSE(row.menuBackground) << level;
    EXPECT_EQ(row.bossGaugeCount, 0) << level;
    EXPECT_EQ(row.snowLevel, 10) << level;
  }
  CurrentLevel = -1;
  Level10Phase = 4;
  EXPECT_EQ(LevelPhase(), 0);
}

TEST_F(LevelRulesTest, ThePhasedLevelsCountTheirOwnPhase) {
  Level10Phase = 3;
  Level11Phase = 2;
  CurrentLevel = 10;
  EXPECT_EQ(LevelPhase(), 3);
  CurrentLevel = 11;
  EXPECT_EQ(LevelPhase(), 2);
  CurrentLevel = 9;
  EXPECT_EQ(LevelPhase(), 0);
  // Every gauge a phased level shows has a meter sprite to draw.
  for (std::int32_t level = 0; level < kLevelTraitCount; ++level)
    EXPECT_LE(LevelTraitsOf(level).bossGaugeCount, kMeterSpriteCount) << level;
}

}  // namespace

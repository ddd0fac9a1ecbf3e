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

// Each test writes the global records directly, calls one rule and reads the same records back.
// Those records outlive a test, so SetUp renews the layers, round preparation, combo tables and
// camera on top of what the base class prepares. Every element a test adds hangs on the one shared
// actor.
class LevelRulesTest : public BehaviourWorld {
 protected:
  void SetUp() override {
    BehaviourWorld::SetUp();
    level::RenewLayers();
    play::RenewRoundPrep();
    level::RenewComboDefs();
    drawing::RenewCamera();
    actor_ = AddActor("THING");
    AddIns(actor_, {{1}});
  }
  // MainLayerAt changes the layer table and the key test changes the input, so both are renewed
  // here before the base class tears down; otherwise a later test could start with a held key or a
  // scrolled layer.
  void TearDown() override {
    level::RenewLayers();
    RenewInput();
    BehaviourWorld::TearDown();
  }
  // Returns the new element's index in ElementTable. The trap tests rely on the name alone to tie
  // an element to its house and side, and snprintf cuts a name that does not fit kElementNameSize.
  int Named(const char* name, float x = 0.0f, float y = 0.0f) {
    const int e = AddElement(actor_, kActionByShootOne, x, y);
    std::snprintf(ElementTable[e].Name, kElementNameSize, "%s", name);
    return e;
  }
  // Makes layer 0 both the sole layer and the main one. Scroll is stored at ten times the position
  // passed in, so y = 125 gives ScrollY 1250. Camera.CameraX is not touched: a test that checks it
  // sets it separately.
  void MainLayerAt(float x, float y) {
    Layers.LayerCount = 1;
    Layers.MainLayer = 0;
    Layer& l = LayerTable[0];
    l.DivX = l.DivY = 16;
    l.WorldWidth = 64000;
    l.WorldHeight = 24000;
    l.ScrollX = x * 10.0f;
    l.ScrollY = y * 10.0f;
  }
  // Stays -1 until SetUp adds the actor, so Named may be called only from a test body.
  int actor_ = -1;
};

TEST_F(LevelRulesTest, AmbientSoundsComeEveryTwoToFourSecondsOnlyWithRecords) {
  // One past the expected NextAmbientTick of 300, so a sound is already due and the missing
  // records alone keep the first call silent.
  PlayState.LogicTick = 301;
  level::PlayAmbientSound();
  EXPECT_EQ(LevelRules.NextAmbientTick, 300u) << "no [BKG_RND_SFX]: nothing changes";
  EXPECT_TRUE(Calls.voices.empty());
  ComboDefTables.BackgroundSfxCount = 1;
  ComboDefTables.BackgroundSfx[0] = {42, 100, 320, 100};
  level::PlayAmbientSound();
  ASSERT_EQ(Calls.voices.size(), 1u);
  EXPECT_EQ(Calls.voices[0].voice, 42);
  EXPECT_GE(LevelRules.NextAmbientTick, 301u + 120u);
  EXPECT_LT(LevelRules.NextAmbientTick, 301u + 240u);
  // The comparison is strict: 301 against 300 played a sound above, while a tick equal to
  // NextAmbientTick must not.
  PlayState.LogicTick = LevelRules.NextAmbientTick;
  level::PlayAmbientSound();
  EXPECT_EQ(Calls.voices.size(), 1u) << "only once the tick has passed";
}

TEST_F(LevelRulesTest, KillGoalsOfLevelsOneAndTwo) {
  struct Row {
    int level;
    std::vector<int> counts;  // counters 0..16
    int flag;
    bool reached;
  };
  // Each failing row differs from its level's passing row in a single counter. For level 1, index
  // 3 drops from 2 to 1, or index 5 from 1 to 0; for level 2, index 14 drops from 10 to 9, or
  // index 16 from 1 to 0. A failure therefore points at one condition of the goal.
  const std::vector<Row> rows = {
      {1, {1, 1, 1, 2, 2, 1}, kGoalFlagLevelOne, true},
      {1, {1, 1, 1, 1, 2, 1}, kGoalFlagLevelOne, false},  // WINO once
      {1, {1, 1, 1, 2, 2, 0}, kGoalFlagLevelOne, false},  // the standing prop never fell
      {2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 10, 1, 1}, kGoalFlagLevelTwo, true},
      {2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 9, 1, 1}, kGoalFlagLevelTwo, false},   // nine swings
      {2, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 10, 1, 0}, kGoalFlagLevelTwo, false},  // no RUN on CIEZ
  };
  for (const Row& r : rows) {
    // The rows are shorter than the counter array, so everything is zeroed first; otherwise a
    // short row would inherit the counts of the row before it.
    for (auto& c : BehaviourValues.LevelKillCounters) c = 0;
    for (std::size_t i = 0; i < r.counts.size(); ++i) BehaviourValues.LevelKillCounters[i] = r.counts[i];
    GoalFlags[kGoalFlagLevelOne] = GoalFlags[kGoalFlagLevelTwo] = 0;
    PlayState.CurrentLevel = r.level;
    level::UpdateKillGoalFlags();
    // The row number is the distance of r from the start of the vector, which works only because
    // the loop takes r by reference.
    EXPECT_EQ(GoalFlags[r.flag] != 0, r.reached) << "level " << r.level << " row " << (&r - rows.data());
  }
}

TEST_F(LevelRulesTest, CountedKillsGoToTheirCountersAndWiewCountsForNothing) {
  PlayState.CurrentLevel = 2;
  // Props get element indices 100 to 110, so the index passed to CountLevelKill minus 100 is the
  // slot: 108 is slot 8 and 109 is slot 9. The -1 matches no slot and must pass without adding a
  // count.
  for (int i = 0; i < 11; ++i) RoundPrep.LevelTwoProps[i] = 100 + i;
  level::CountLevelKill(100);  // BANKA1
  level::CountLevelKill(108);  // HUSTAWKA_CH
  level::CountLevelKill(109);  // WIEW
  level::CountLevelKill(-1);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoFirst], 1);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoSwing], 1);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoExtra], 0);
  PlayState.CurrentLevel = 1;
  RoundPrep.LevelOneProps[3] = 7;
  level::CountLevelKill(7);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneFirst + 3], 1);
}

TEST_F(LevelRulesTest, LevelGoalsOfTheCampaign) {
  struct Row {
    int level;
    std::vector<std::uint32_t> counters;
    int flag;
    bool reached;
  };
  // Again each failing row is one short in one counter: level 5 lacks index 3, level 6 has 2
  // instead of 3 at index 5, level 7 has 4 instead of 5 at index 10, and level 9 lacks index 1.
  const std::vector<Row> rows = {
      {5, {0, 0, 1, 1, 1}, kGoalFlagLevelFive, true},
      {5, {0, 0, 1, 0, 1}, kGoalFlagLevelFive, false},
      {6, {0, 0, 0, 0, 0, 3, 1}, kGoalFlagLevelSix, true},
      {6, {0, 0, 0, 0, 0, 2, 1}, kGoalFlagLevelSix, false},
      {7, {0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 5}, kGoalFlagLevelSeven, true},
      {7, {0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 4}, kGoalFlagLevelSeven, false},
      {9, {1, 1}, kGoalFlagLayout, true},
      {9, {1, 0}, kGoalFlagLayout, false},
  };
  for (const Row& r : rows) {
    for (auto& c : PlayState.LevelGoalCounters) c = 0;
    for (std::size_t i = 0; i < r.counters.size(); ++i) PlayState.LevelGoalCounters[i] = r.counters[i];
    // All flags are cleared per row, since a goal reached by the previous row would otherwise
    // still read as reached.
    for (auto& f : GoalFlags) f = 0;
    PlayState.CurrentLevel = r.level;
    level::UpdateLevelGoalFlags();
    EXPECT_EQ(GoalFlags[r.flag] != 0, r.reached) << "row " << (&r - rows.data());
  }
}

TEST_F(LevelRulesTest, MatchOrAny) {
  // The wildcard is -1 in the second argument; any other value there has to equal the first.
  EXPECT_TRUE(level::MatchOrAny(3, -1));
  EXPECT_TRUE(level::MatchOrAny(3, 3));
  EXPECT_FALSE(level::MatchOrAny(3, 5));
}

TEST_F(LevelRulesTest, KeepListedAliveBringsExactlyOneBack) {
  PlayState.CurrentLevel = 21;
  BehaviourValues.ActiveLayerMask = 8;
  // Entries 0 to 2 carry the active layer bit and entries 3 to 7 are idle with no bits at all. All
  // of them stand at 900, away from their start positions, and have a running FlyFrame, so a
  // revived one shows that position and frame were both restored.
  for (int k = 0; k < 8; ++k) {
    const int e = AddElement(actor_, kActionByShootOne, 900.0f, 900.0f);
    ElementTable[e].StartX = 100.0f + k;
    ElementTable[e].StartY = 50.0f;
    ElementTable[e].LayerBits = k < 3 ? 8u : 0u;
    ElementTable[e].FlyFrame = 5;
    Elements.ChNrElements[k] = static_cast<std::int16_t>(e);
  }
  level::KeepListedAlive();
  int inPlay = 0, moved = 0;
  for (int k = 0; k < 8; ++k) {
    const Element& e = ElementTable[Elements.ChNrElements[k]];
    inPlay += (e.LayerBits & 8u) != 0;
    // Only entries that began idle can count as moved. Three in play plus one revived gives the
    // four expected below, so a call that woke two would fail both totals.
    if (k >= 3 && e.LayerBits == 8u) {
      ++moved;
      EXPECT_EQ(e.X, 100.0f + k);
      EXPECT_EQ(e.Y, 50.0f);
      EXPECT_EQ(e.FlyFrame, 0);
    }
  }
  EXPECT_EQ(inPlay, 4);
  EXPECT_EQ(moved, 1);
  level::KeepListedAlive();
  EXPECT_EQ(Elements.ChNrElements[0] >= 0, true);
  int after = 0;
  for (int k = 0; k < 8; ++k) after += (ElementTable[Elements.ChNrElements[k]].LayerBits & 8u) != 0;
  EXPECT_EQ(after, 4) << "four in play: the minimum holds";
}

TEST_F(LevelRulesTest, KeepListedAliveEndsWithoutAnIdleOneOrWithMissingEntries) {
  PlayState.CurrentLevel = 21;
  BehaviourValues.ActiveLayerMask = 8;
  // With seven entries at -1 and the eighth holding a busy element, there is nobody to revive.
  // That the call returns at all is part of the check: a search that waits for an idle entry would
  // hang here.
  for (int k = 0; k < 8; ++k) Elements.ChNrElements[k] = -1;
  const int busy = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  ElementTable[busy].LayerBits = 2;  // not of the phase, not idle
  Elements.ChNrElements[2] = static_cast<std::int16_t>(busy);
  level::KeepListedAlive();
  EXPECT_EQ(ElementTable[busy].LayerBits, 2u);
}

TEST_F(LevelRulesTest, SecondPhaseOfLevelTenAfterTheWait) {
  PlayState.CurrentLevel = 10;
  MainLayerAt(1000.0f, 100.0f);
  const int up = Named("UP");
  ElementTable[up].ObjUp = 1;
  // Set up like UP, with ObjUp at 1, so that EnergyKind 3 on its object definition is what keeps
  // it off the active layer.
  const int boss = Named("BOSS");
  ElementTable[boss].ObjUp = 1;
  LevelObjects.LevelObjectDefs[ElementTable[boss].ObjectIndex].EnergyKind = 3;
  const int flyer = AddElement(actor_, kActionFly, 10.0f, 10.0f);
  BehaviourValues.ActiveLayerMask = 8;
  LevelObjects.Params.KrgbUp = 5;
  // Differs from the ordinary limit so the switch is visible: entering phase 4 must copy this 7
  // into EggLimit.
  LevelObjects.Params.EggLimitUp = 7;
  PlayState.Level10Phase = 2;
  PlayState.MenuOverlay = 1;
  level::UpdateScriptedLevelSequence();
  EXPECT_EQ(ElementTable[flyer].Y, -10000.0f) << "the pan parks the flyers";
  PlayState.Level10Phase = 3;
  // Sixty calls in phase 3 leave the phase alone and the sixty-first moves it to 4. The layer
  // bits, limits and take list are checked only after that call.
  for (int i = 0; i < 60; ++i) level::UpdateScriptedLevelSequence();
  EXPECT_EQ(PlayState.Level10Phase, 3);
  level::UpdateScriptedLevelSequence();
  EXPECT_EQ(PlayState.Level10Phase, 4);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
  EXPECT_EQ(LevelRules.ExtraTargets, 13);
  EXPECT_EQ(LevelObjects.Params.EggLimit, 7);
  EXPECT_EQ(LevelObjects.CurrentTakeSet, LevelObjects.TakeSetUp);
  EXPECT_EQ(ElementTable[up].LayerBits & 8u, 8u);
  EXPECT_EQ(ElementTable[boss].LayerBits & 8u, 0u) << "ENERGY 3 stays out";
}

TEST_F(LevelRulesTest, TrapResetNeedsALoadedTrapAndAnIdleEgg) {
  const int trap = Named("TR_L2");
  const int a = Named("EGG_HH2A"), b = Named("EGG_HH2B"), c = Named("EGG_HH2C");
  ElementTable[trap].Power = 0;
  EXPECT_FALSE(level::ResetHenHouseTrap(2)) << "not loaded";
  // A Power above zero counts as loaded. FlyFrame is made nonzero as well, so the successful reset
  // must visibly clear both.
  ElementTable[trap].Power = 20;
  ElementTable[trap].FlyFrame = 3;
  for (int egg : {a, b, c}) ElementTable[egg].FlyFrame = 1;
  EXPECT_FALSE(level::ResetHenHouseTrap(2)) << "every egg busy";
  // One idle egg out of three is enough; FlyFrame 0 is what makes it idle.
  ElementTable[c].FlyFrame = 0;
  EXPECT_TRUE(level::ResetHenHouseTrap(2));
  EXPECT_EQ(ElementTable[trap].Power, 0);
  EXPECT_EQ(ElementTable[trap].FlyFrame, 0);
  EXPECT_FALSE(level::ResetHenHouseTrap(7));
  EXPECT_FALSE(level::ResetHenHouseTrap(1)) << "a house the level lacks";
}

TEST_F(LevelRulesTest, RequestsAreServedARingLaterAndRetriedWhenNothingReset) {
  LevelRules.TrapRingCursor = 10;
  // A request takes the slot at the cursor or, if that is taken, the next free one below it, so
  // three posts fill 10, 9 and 8. Argument 0 posts to TrapRingA and argument 1 to TrapRingB.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(level::PostTrapRequest(0));
  EXPECT_TRUE(LevelRules.TrapRingA[10] && LevelRules.TrapRingA[9] && LevelRules.TrapRingA[8]);
  EXPECT_FALSE(LevelRules.TrapRingA[11]);
  // Nothing to reset: served on the 60th pass counting the posting one, and put further on.
  for (int pass = 1; pass < 60; ++pass) level::ServeHenHouseTraps();
  // Each pass moves the cursor on by one and wraps, so 59 passes bring it from 10 round to 9, and
  // the request in slot 10 is still waiting for the next pass.
  EXPECT_EQ(LevelRules.TrapRingCursor, 9);
  EXPECT_TRUE(LevelRules.TrapRingA[10]);
  level::ServeHenHouseTraps();
  EXPECT_EQ(LevelRules.TrapRingCursor, 10);
  EXPECT_TRUE(LevelRules.TrapRingA[12]) << "re-posted at cursor + 2";
  // A full ring drops the request.
  for (auto& f : LevelRules.TrapRingB) f = 1;
  EXPECT_FALSE(level::PostTrapRequest(1));
}

TEST_F(LevelRulesTest, BothSidesAreServedInOnePass) {
  const int left = Named("TR_L1"), right = Named("TR_R1");
  Named("EGG_HHA");
  Named("EGG_HH4A");
  for (int t : {left, right}) ElementTable[t].Power = 20;
  for (const char* n : {"TR_L2", "TR_L3", "TR_R2", "TR_R3"}) Named(n);
  // A pass advances the cursor before it reads the rings, so from 0 the requests in slot 1 fall
  // due in the very next call.
  LevelRules.TrapRingCursor = 0;
  LevelRules.TrapRingA[1] = LevelRules.TrapRingB[1] = 1;
  level::ServeHenHouseTraps();
  EXPECT_EQ(ElementTable[left].Power, 0);
  EXPECT_EQ(ElementTable[right].Power, 0);
  // A request whose trap was reset is used up, unlike one that found nothing to reset and is
  // posted again.
  EXPECT_FALSE(LevelRules.TrapRingA[1] || LevelRules.TrapRingB[1]);
}

TEST_F(LevelRulesTest, RoundStartCarriesTheCampaignGoalsAndClearsTheSlots) {
  PlayState.LevelGoalCounters[kGoalLevelSeven1] = 4;
  GoalFlags[kGoalFlagLevelSeven] = 1;
  BehaviourValues.LevelKillCounters[kKillLevelOneFirst + 3] = 2;
  BehaviourValues.ChBusy[2] = BehaviourValues.ChReserved[3] = 1;
  LevelRules.WalkerMark[1][4] = 1;
  LevelRules.TrapRingA[5] = 1;
  BehaviourValues.Round.QuakeActive = 1;
  LevelRules.FrankFallTicks = 99;
  LevelRules.KeyAimAllowed = 0;
  // The three calls differ only in the level. Level 7 keeps goals and kill counts, level 5 clears
  // the goal counter and flag but keeps the kill count, and level 1 clears the kill count too.
  PlayState.CurrentLevel = 7;
  level::PrepareLevelRules();
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven1], 4u);
  EXPECT_EQ(GoalFlags[kGoalFlagLevelSeven], 1);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneFirst + 3], 2);
  EXPECT_EQ(BehaviourValues.ChBusy[2] + BehaviourValues.ChReserved[3] + LevelRules.WalkerMark[1][4] +
                LevelRules.TrapRingA[5] + BehaviourValues.Round.QuakeActive,
            0);
  EXPECT_EQ(LevelRules.FrankFallTicks, -50);
  EXPECT_EQ(LevelRules.KeyAimAllowed, 0) << "the weapon board's choice stays";
  PlayState.CurrentLevel = 5;
  level::PrepareLevelRules();
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven1], 0u);
  EXPECT_EQ(GoalFlags[kGoalFlagLevelSeven], 0);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneFirst + 3], 2);
  PlayState.CurrentLevel = 1;
  level::PrepareLevelRules();
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneFirst + 3], 0);
}

TEST_F(LevelRulesTest, SharedDrawsAreTheSameOnEveryPeerOfARound) {
  WorldOptions.SinglePlayer = 0;
  PlayState.CurrentLevel = 10;
  level::PrepareLevelRules();
  std::vector<int> first;
  for (int i = 0; i < 8; ++i) first.push_back(level::SharedRand(100));
  os::Rand();  // the runtime generator differs between peers; the shared one does not care
  // Preparing the round again has to restart the shared sequence from its beginning, so the same
  // eight draws come out in the same order.
  level::PrepareLevelRules();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(level::SharedRand(100), first[i]);
  // A range of zero gives 0 and must not end in a division by zero.
  EXPECT_EQ(level::SharedRand(0), 0);
}

// --- The camera routines -------------------------------------------------------------------

TEST_F(LevelRulesTest, CameraFollowStepsTowardTheHomeOffset) {
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  PlayState.CurrentLevel = 20;
  MainLayerAt(225.0f, 125.0f);
  // A left step takes 16 off CameraX, so 1000 becomes 984.
  Camera.CameraX = 1000;
  drawing::UpdateCameraFollow();
  EXPECT_EQ(Camera.CameraX, 984) << "one left step";
  EXPECT_FLOAT_EQ(LayerTable[0].ScrollY, 1250.0f) << "no vertical step";
}

TEST_F(LevelRulesTest, KeysAndTheCursorNearAnEdgeScroll) {
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  PlayState.CurrentLevel = 3;
  play::SetDefaultKeyBindings(WorldOptions.GameOptions);
  struct Row {
    int mouseX;
    bool leftHeld;
    bool allowed;
    int leftSteps;
  };
  // A cursor at 20 gives two steps and one at 45 gives one. The held key alone gives one, but
  // together with the cursor at 10 the total stays at two. With KeyAimAllowed off, even the cursor
  // at the edge does nothing.
  const Row rows[] = {{20, false, true, 2}, {45, false, true, 1},  {10, true, true, 2},
                      {200, true, true, 1}, {200, false, true, 0}, {10, false, false, 0}};
  // The second byte of the binding is the index into KeyState. The default bindings must already
  // be set when it is read.
  const std::uint8_t leftKey =
      static_cast<std::uint8_t>((WorldOptions.GameOptions.bindings[option_key::kAimLeft] >> 8) & 0xFF);
  for (const Row& r : rows) {
    // Layer, camera and input are set afresh for each row so steps do not add up; two steps from
    // 5000 give 4968.
    MainLayerAt(1000.0f, 500.0f);
    Camera.CameraX = 5000;
    RenewInput();
    InputLayer.MouseX = r.mouseX;
    // Half the screen height, which keeps the cursor away from the top and bottom edges.
    InputLayer.MouseY = 240;
    LevelRules.KeyAimAllowed = r.allowed ? 1 : 0;
    if (r.leftHeld) KeyState[leftKey] = 0x80;
    drawing::MoveCrosshairByKeys();
    EXPECT_EQ(Camera.CameraX, 5000 - 16 * r.leftSteps) << "x " << r.mouseX << " held " << r.leftHeld;
  }
}

TEST_F(LevelRulesTest, ShakeStepsDoubleInItsMiddle) {
  PlayState.CurrentLevel = 3;
  MainLayerAt(1000.0f, 500.0f);
  Camera.CameraX = 5000;
  BehaviourValues.Round.QuakeActive = 1;
  BehaviourValues.QuakeTicks = 60;
  PlayState.LogicTick = 0;
  drawing::UpdateCameraShake();
  EXPECT_EQ(Camera.CameraX, 5016) << "a = 20: one right step";
  int ticks = 1;
  // The first call was made above, so ending with ticks at 61 means 61 calls in all. The bound of
  // 100 stops the loop if the quake never ends.
  for (; BehaviourValues.Round.QuakeActive && ticks < 100; ++ticks) {
    PlayState.LogicTick = static_cast<std::uint64_t>(ticks);
    const int before = Camera.CameraX;
    const int quake = BehaviourValues.QuakeTicks;
    drawing::UpdateCameraShake();
    // The camera is checked on every twelfth tick. QuakeTicks is read before the call and falls by
    // one each time, so tick 12 sees 48 and moves 32, while tick 48 sees 12 and moves 16.
    if (ticks % 12 == 0) { EXPECT_EQ(Camera.CameraX - before, quake >= 21 && quake <= 59 ? 32 : 16) << quake; }
  }
  EXPECT_EQ(ticks, 61);
}

TEST_F(LevelRulesTest, ALevelOutsideTheTableHasThePlainRow) {
  // One value below the table, the first one past its end and one far beyond it.
  for (const std::int32_t level : {-1, kLevelTraitCount, 1000}) {
    const LevelTraitRow& row = level::LevelTraitsOf(level);
    EXPECT_EQ(row.phase, nullptr) << level;
    EXPECT_FALSE(row.menuBackground) << level;
    EXPECT_EQ(row.bossGaugeCount, 0) << level;
    EXPECT_EQ(row.snowLevel, 10) << level;
  }
  PlayState.CurrentLevel = -1;
  // Level 10's counter is left nonzero to show that a level outside the table does not pick it up.
  PlayState.Level10Phase = 4;
  EXPECT_EQ(level::LevelPhase(), 0);
}

TEST_F(LevelRulesTest, ThePhasedLevelsCountTheirOwnPhase) {
  // The two counters hold different values, so a mix-up would show, and both stay nonzero when
  // level 9 must still report 0.
  PlayState.Level10Phase = 3;
  PlayState.Level11Phase = 2;
  PlayState.CurrentLevel = 10;
  EXPECT_EQ(level::LevelPhase(), 3);
  PlayState.CurrentLevel = 11;
  EXPECT_EQ(level::LevelPhase(), 2);
  PlayState.CurrentLevel = 9;
  EXPECT_EQ(level::LevelPhase(), 0);
  // Every gauge a phased level shows has a meter sprite to draw.
  for (std::int32_t level = 0; level < kLevelTraitCount; ++level)
    EXPECT_LE(level::LevelTraitsOf(level).bossGaugeCount, kMeterSpriteCount) << level;
}

}  // namespace

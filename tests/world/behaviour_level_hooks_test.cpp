// The shootable step's level rules: the mascot's screen elements, the menu scene's pose and intro skip, level 21's
// launches and level 20's stage.
#include "behaviour_world.h"
#include "world/behaviour/screen_hooks.h"
#include "world/behaviour/step.h"
#include "world/level/layers.h"
#include "world/level/rules.h"
#include "world/play/mascot.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"

namespace {

// Counters for the two hooks replaced in SetUp. The lambdas capture nothing, so they count in
// variables outside the fixture, which SetUp clears for every test.
int HudFinishes = 0, RoundOverOverlays = 0;

// Fixture for the level rules. Tests update single elements directly when they need to count
// calls, and use Tick when a whole pass matters.
class LevelHooks : public BehaviourWorld {
 protected:
  void SetUp() override {
    BehaviourWorld::SetUp();
    play::RenewMascot();
    play::RenewRoundPrep();
    level::RenewLayers();
    Combos.Round.WaveCleared = 0;
    HudFinishes = RoundOverOverlays = 0;
    // Taken after the base set-up and changed in two places, so the other hooks keep recording
    // into Calls.
    BehaviourHooks h = behaviour::Hooks();
    h.finishRoundHud = [](int mode) { HudFinishes += mode == 1; };
    h.openRoundOverOverlay = [] { ++RoundOverOverlays; };
    behaviour::SetBehaviourHooks(h);
    SpriteObjectSettings.ScreenWidth = 640;
    // The height matters to the fall tests: an element counts as gone once it is past 480 + 1240 =
    // 1720.
    SpriteObjectSettings.ScreenHeight = 480;
    // Score chase, because the against-the-clock mode hides the screen elements that these tests
    // look at.
    PlayState.GameMode = kGameModeScoreChase;
    actor_ = AddActor("HUD");
    // One recipe with two steps, slot 7 and then slot 8, so the placed slot tells which step was
    // shown.
    AddIns(actor_, {{7}, {8}});
  }
  // The mascot and the mouse button are global, so they are put back here and a test that changed
  // them does not affect the next.
  void TearDown() override {
    play::RenewMascot();
    PlayState.RawLeftButton = 0;
    BehaviourWorld::TearDown();
  }
  // Power is the identity of a screen element here, not its strength: the value passed in decides
  // which rule applies. Layer bit 16 marks the element as one of them.
  int Screen(int power) {
    const int e = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
    ElementTable[e].Power = static_cast<std::int16_t>(power);
    ElementTable[e].LayerBits = 16;
    return e;
  }
  int actor_ = -1;
};

TEST_F(LevelHooks, FrankFallsOutOfThePictureAndTheRoundEnds) {
  const int frank = Screen(kFrankActorPower);
  // The first update registers the element as Frank. The collapse is set after it, so the calls
  // counted below start from zero.
  behaviour::UpdateElement(frank);
  ASSERT_EQ(Mascot.Round.FrankActor, frank);
  Mascot.Round.FrankState = kFrankCollapse;
  LevelRules.FrankFallTicks = 200;  // 408 + 200 x 200 / 20 = 2408, past 480 + 1240
  // Ten calls past the limit each finish the HUD, and the eleventh ends the round and opens the
  // overlay once.
  for (int call = 1; call <= 10; ++call) {
    behaviour::UpdateScreenElement(frank);
    EXPECT_EQ(HudFinishes, call);
  }
  EXPECT_EQ(PlayState.Round.RoundOver, 0);
  behaviour::UpdateScreenElement(frank);
  EXPECT_EQ(PlayState.Round.RoundOver, 1);
  EXPECT_EQ(RoundOverOverlays, 1);
  EXPECT_EQ(ElementTable[frank].X, 290.0f);
}

TEST_F(LevelHooks, ThePictureFallingWithFrankHalvesTheTicks) {
  const int frank = Screen(kFrankActorPower);
  const int picture = Screen(852);
  Mascot.Round.FrankActor = frank;
  Mascot.Round.FrankState = kFrankCollapse;
  LevelRules.FrankFallTicks = 200;
  // Picture and Frank count on the same counter, so two calls a tick reach ten after five ticks
  // instead of ten.
  for (int tick = 0; tick < 5; ++tick) {
    behaviour::UpdateScreenElement(picture);
    behaviour::UpdateScreenElement(frank);
  }
  EXPECT_EQ(HudFinishes, 10);
  EXPECT_EQ(ElementTable[picture].InsFrame, 1);
  behaviour::UpdateScreenElement(frank);
  EXPECT_EQ(PlayState.Round.RoundOver, 1);
}

TEST_F(LevelHooks, FrankStaysWhileHeIsInThePicture) {
  const int frank = Screen(kFrankActorPower);
  Mascot.Round.FrankState = kFrankCollapse;
  LevelRules.FrankFallTicks = 100;  // 408 + 500
  behaviour::UpdateScreenElement(frank);
  // 408 + 100 x 100 / 20 = 908 is still above the limit of 1720, so nothing is counted.
  EXPECT_EQ(ElementTable[frank].Y, 908.0f);
  EXPECT_EQ(HudFinishes, 0);
  LevelRules.FrankFallTicks = 2000000;  // squared past the 32-bit range
  behaviour::UpdateScreenElement(frank);
  // A square that wrapped round could turn negative and put him back in the picture; the result
  // must stay far below it.
  EXPECT_GT(ElementTable[frank].Y, 1720.0f);
}

TEST_F(LevelHooks, GameModeOneHidesEveryScreenElementAndRegistersNothing) {
  PlayState.GameMode = kGameModeAgainstClock;
  for (int power : {851, 852, 853, 854}) {
    const int e = Screen(power);
    behaviour::UpdateElement(e);
    // Hidden means moved far beneath the screen, not removed. The registrations checked after the
    // loop must still be -1.
    EXPECT_EQ(ElementTable[e].Y, 10002.0f) << power;
  }
  EXPECT_EQ(Mascot.Round.FrankActor, -1);
  EXPECT_EQ(Mascot.Round.FrankMeterActor, -1);
}

TEST_F(LevelHooks, ANewScreenFrameShowsFromTheNextCall) {
  const int tired = Screen(851);
  Mascot.Round.FrankState = kFrankCollapse;
  behaviour::UpdateElement(tired);
  EXPECT_EQ(ElementTable[tired].InsFrame, 1);
  ASSERT_FALSE(Calls.placedSlots.empty());
  // The slot is placed before the new step is chosen, so the first call shows 7 although InsFrame
  // is already 1.
  EXPECT_EQ(Calls.placedSlots.back(), 7);
  behaviour::UpdateElement(tired);
  EXPECT_EQ(Calls.placedSlots.back(), 8);
}

TEST_F(LevelHooks, TheMenuSceneTracksFranksPoseAndTheIntroSkipStartsOneGame) {
  PlayState.CurrentLevel = 12;
  // With the fixture's own recipe the actor now has recipes 0 to 2, the range of the FlyFrame
  // values used below. FlyFrame 2 gives pose 1 and FlyFrame 1 gives pose 0.
  AddIns(actor_, {{1}});
  AddIns(actor_, {{2}});
  const int frank = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  std::snprintf(ElementTable[frank].Name, kElementNameSize, "FRANK");
  ElementTable[frank].FlyFrame = 2;
  ElementTable[frank].Power = 20;
  // A second shootable keeps the pass going after Frank, so the test can tell whether one press
  // starts a game for each element. IntroPlaying must be cleared by the first.
  const int other = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  ElementTable[other].Power = 20;
  Tick();
  EXPECT_EQ(LevelRules.MenuFrankPose, 1);
  ElementTable[frank].FlyFrame = 1;
  Tick();
  EXPECT_EQ(LevelRules.MenuFrankPose, 0);
  BehaviourValues.IntroPlaying = 1;
  Tick();
  EXPECT_EQ(Calls.newGames, 0);
  PlayState.RawLeftButton = 1;
  Tick();
  EXPECT_EQ(Calls.newGames, 1) << "once, whatever follows in the pass";
  EXPECT_EQ(BehaviourValues.IntroPlaying, 0);
}

TEST_F(LevelHooks, LevelTwentyOneShotJumpsLaunchASpecial) {
  PlayState.CurrentLevel = 21;
  const int e = AddElement(actor_, kActionByShootOne, 100.0f, 100.0f);
  // Recipe 0 gets the jump entry, and the single hit received brings it into play on the next
  // tick.
  ActorDefTable[actor_].insShootJump[0] = {1, 1001};
  ElementTable[e].HitsReceived = 1;
  Tick();
  ASSERT_EQ(Calls.specials.size(), 1u);
  EXPECT_EQ(Calls.specials[0][3], 30);
  EXPECT_EQ(Calls.specials[0][4], 1);
}

// --- Level 20 ----------------------------------------------------------------------------------

TEST_F(LevelHooks, ThrownElementsMoveAndFallByTheirHenClass) {
  struct Row {
    int hen;
    int firstStep, secondStep;
  };
  // Hen classes 2 to 7 have their own step widths. Anything else, including 0, 9 and the negative
  // value, takes the default of 5 and 3.
  const Row steps[] = {{2, 3, 2}, {3, 4, 3}, {4, 4, 3}, {5, 6, 4}, {6, 6, 4},
                       {7, 8, 6}, {0, 5, 3}, {9, 5, 3}, {-1, 5, 3}};
  for (const Row& r : steps) {
    EXPECT_EQ(behaviour::ThrownStepX(r.hen, true), r.firstStep) << r.hen;
    EXPECT_EQ(behaviour::ThrownStepX(r.hen, false), r.secondStep) << r.hen;
  }
  struct Fall {
    int hen, x, fallDy, after;
  };
  // Gravity adds one, or more when a test on a multiple holds. For classes 2 to 4 the element's x
  // decides, for class 5 the new fall value: 3 becomes 4, but 4 becomes 5 and then 6. Class 1
  // stops at 5.
  const Fall falls[] = {
      {2, 210, 10, 11},                // 210 / 3 = 70, a multiple of 7
      {2, 213, 10, 10},                // 71
      {3, 104, 10, 10},                // 26 is even
      {4, 108, 10, 11},                // 27 is odd
      {5, 0, 3, 4},     {5, 0, 4, 6},  // 5 is a multiple of 5: one more
      {6, 0, 9, 11},    {7, 0, 4, 6},  // 5, then 6
      {7, 0, 5, 9},                    // 6 is a multiple of 6: 7, then 8 a multiple of 8: 9
      {7, 0, 10, 12},   {1, 0, 4, 5},
  };
  for (const Fall& f : falls)
    EXPECT_EQ(behaviour::ThrownGravity(f.hen, f.x, f.fallDy), f.after) << f.hen << " " << f.x << " " << f.fallDy;
}

TEST_F(LevelHooks, AThrownElementSwitchesAndIsReArmedBelowTheStage) {
  PlayState.CurrentLevel = 20;
  const int e = AddElement(actor_, kActionByShootOne, 733.0f, 300.0f);
  // The hen class is read from the level object behind the element, not from the element itself.
  // Class 2 moves 3 pixels on the first step, so 733 becomes 736.
  LevelObjects.LevelObjectDefs[ElementTable[e].ObjectIndex].Hen = 2;
  ElementTable[e].LayerBits = 128;
  ElementTable[e].FlyFrame = 4;
  ElementTable[e].FallSpeedY = 25;
  behaviour::UpdateLevelTwentyStage(e);
  EXPECT_EQ(ElementTable[e].X, 736.0f);
  EXPECT_EQ(ElementTable[e].Y, 302.0f);
  EXPECT_EQ(ElementTable[e].FlyFrame, 6);
  ElementTable[e].FlyFrame = 7;
  // Below the stage the element is made ready for another throw: back to frame 0 and full power.
  ElementTable[e].Y = 681.0f;
  ElementTable[e].Power = 0;
  behaviour::UpdateLevelTwentyStage(e);
  EXPECT_EQ(ElementTable[e].FlyFrame, 0);
  EXPECT_EQ(ElementTable[e].Power, 20);
}

TEST_F(LevelHooks, RisersComeOnlyWhileTasmaIsIdle) {
  PlayState.CurrentLevel = 20;
  const int riser = AddElement(actor_, kActionByShootOne, 0.0f, 700.0f);
  ElementTable[riser].LayerBits = 64;
  PlayState.LogicTick = 1000;
  LevelRules.RiserTick = 120;
  // A hundred tries, so that a riser held back by chance is not mistaken for one held back by the
  // rule. The calls bypass Tick, so LogicTick stays at 1000.
  for (int i = 0; i < 100; ++i) behaviour::UpdateLevelTwentyStage(riser);
  EXPECT_EQ(ElementTable[riser].Y, 700.0f) << "no TASMA";
  const int tasma = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  // The belt is found through this index, and its FlyFrame 0 means idle.
  RoundPrep.LevelTwentyBelt = tasma;
  ElementTable[tasma].FlyFrame = 2;
  for (int i = 0; i < 100; ++i) behaviour::UpdateLevelTwentyStage(riser);
  EXPECT_EQ(ElementTable[riser].Y, 700.0f) << "TASMA busy";
  ElementTable[tasma].FlyFrame = 0;
  // Stops as soon as the riser has come up. Its x can differ from run to run, so a range from 505
  // to 515 is accepted.
  for (int i = 0; i < 200 && ElementTable[riser].Y >= 600.0f; ++i) behaviour::UpdateLevelTwentyStage(riser);
  EXPECT_LT(ElementTable[riser].Y, 600.0f);
  EXPECT_GE(ElementTable[riser].X, 505.0f);
  EXPECT_LE(ElementTable[riser].X, 515.0f);
  // The next riser is due 120 ticks after the current tick: 1000 + 120.
  EXPECT_EQ(LevelRules.RiserTick, 1120u);
}

TEST_F(LevelHooks, ARiserAtTheClosedCurtainCostsThreeTimesItsValueOnce) {
  PlayState.CurrentLevel = 20;
  const int riser = AddElement(actor_, kActionByShootOne, 510.0f, 199.0f);
  ElementTable[riser].LayerBits = 64;
  ElementTable[riser].Power = 20;
  // The value at stake: three times 100 is 300, and 10000 - 300 gives the 9700 checked below.
  ElementTable[riser].InitialPower = -100;
  ElementTable[riser].Destroyable = 1;
  const int curtain = AddElement(actor_, kActionByShootOne, 300.0f, 100.0f);
  std::snprintf(ElementTable[curtain].Name, kElementNameSize, "CURTAIN");
  behaviour::UpdateLevelTwentyStage(riser);
  // The first update does two things: it starts the curtain and moves the riser up by one step.
  EXPECT_EQ(ElementTable[curtain].FlyFrame, 1) << "started";
  EXPECT_FLOAT_EQ(ElementTable[riser].Y, 199.0f - 2.0025f);
  ElementTable[curtain].FlyFrame = 2;
  // Thirty calls although one payment is expected: the riser must not pay again while the curtain
  // stays at frame 2. At about 2 pixels a call it would also have climbed past 140, so the 158
  // checked below shows that it has stopped.
  for (int i = 0; i < 30; ++i) behaviour::UpdateLevelTwentyStage(riser);
  // The pop-up stands 20 pixels above the point paid at.
  ASSERT_EQ(Calls.popups.size(), 1u);
  EXPECT_EQ(Calls.popups[0], (std::vector<int>{9700, 360, 145}));
  EXPECT_EQ(Points.Score, 9700);
  EXPECT_EQ(ElementTable[riser].Sort, -5000);
  EXPECT_EQ(ElementTable[riser].Y, 158.0f);
  // The next curtain frame takes the held riser out of view, down to 1700.
  ElementTable[curtain].FlyFrame = 3;
  behaviour::UpdateLevelTwentyStage(riser);
  EXPECT_EQ(ElementTable[riser].Y, 1700.0f);
}

}  // namespace

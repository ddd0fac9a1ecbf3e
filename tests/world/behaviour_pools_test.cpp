// Special elements: the cross-hair tilt, registrations, eggs that stick, break or vanish, special pools, SYNCHRO_TO.
#include "behaviour_world.h"
#include "world/behaviour/step.h"
#include "world/play/mascot.h"
#include "world/scoring/points.h"

namespace {

// Steps eggs, snow, smoke, the sight and other special elements through whole ticks, then checks
// the element's own fields, the shared BehaviourValues and the voices, popups and sprite slots
// recorded in Calls. Most egg tests launch one with Egg() after setting the mode and damage
// values, because the tick reads those when the egg arrives. Tests that loop over cases call SetUp
// again for each case, so that no voice, popup or damage carries over.
class Specials : public BehaviourWorld {
 protected:
  int actor_ = -1;
  // Makes an egg already in flight. depth10 is the depth in tenths and goes to AltState, while
  // DepthSpeed takes 10 off it: an egg made with 60 is at Depth 5 when it sticks. The kind goes to
  // FrameHeight and selects the picture set.
  int Egg(float x, float y, int depth10, int kind = 0) {
    actor_ = AddActor("EGG");
    std::vector<int> frames(100);
    // FLY frame i has slot 200 + i, so an expected slot reads as 200 plus an offset.
    for (int i = 0; i < 100; ++i) frames[i] = 200 + i;
    SetFly(actor_, frames);
    AddIns(actor_, std::vector<InsStep>(17));
    AddIns(actor_, std::vector<InsStep>(3));
    const int e = AddElement(actor_, kActionEgg, x, y);
    ElementTable[e].Ballistic = 1;
    ElementTable[e].Power = 20;
    ElementTable[e].AltState = static_cast<std::int16_t>(depth10);
    ElementTable[e].DepthSpeed = -10;
    ElementTable[e].FrameHeight = static_cast<std::int16_t>(kind);
    // Five different voice numbers let a test tell from the recorded call which entry was played.
    SharedResources.EggVoices[0] = 1;
    SharedResources.EggVoices[1] = 2;
    SharedResources.EggVoices[2] = 3;
    SharedResources.EggVoices[3] = 4;
    SharedResources.EggVoices[4] = 5;
    return e;
  }
};

TEST_F(Specials, TiltRelaxesFrom120ToUprightInTenTicks) {
  const int a = AddActor("SIGHT");
  AddElement(a, kActionSight, 0.0f, 0.0f);
  BehaviourValues.SightTilt = 120;
  // Equal positions mean that the mouse has not moved, so only the relaxing acts: 120 less 3 in
  // each of ten ticks is 90.
  InputLayer.MouseX = BehaviourValues.SightLastMouseX = 300;
  std::vector<int> tilts;
  for (int i = 0; i < 10; ++i) {
    Tick();
    tilts.push_back(BehaviourValues.SightTilt);
  }
  EXPECT_EQ(tilts, (std::vector<int>{117, 114, 111, 108, 105, 102, 99, 96, 93, 90}));
  // Ten pixels to the right bring a net change of +6 in one tick, from 90 to 96.
  InputLayer.MouseX = 310;
  Tick();
  EXPECT_EQ(BehaviourValues.SightTilt, 96);
}

TEST_F(Specials, TheFirstSnowAndSmokeElementsRegister) {
  const int a = AddActor("FX");
  SetFly(a, {7});
  const int b = AddActor("FX2");
  SetFly(b, {9});
  const int snow1 = AddElement(a, kActionSnow, 0.0f, 0.0f);
  AddElement(b, kActionSnow, 0.0f, 0.0f);
  const int smoke1 = AddElement(a, kActionBurnSmoke, 0.0f, 0.0f);
  AddElement(b, kActionBurnSmoke, 0.0f, 0.0f);
  // The two actors have different frames, 7 and 9. Reading 7 after two ticks shows that neither
  // the second element nor a later tick replaces the first registration.
  RunTicks(2);
  EXPECT_EQ(BehaviourValues.SnowSprite, ElementTable[snow1].SpriteObjectSlot);
  EXPECT_EQ(BehaviourValues.SnowFrame, 7);
  EXPECT_EQ(BehaviourValues.SmokeSprite, ElementTable[smoke1].SpriteObjectSlot);
  EXPECT_EQ(BehaviourValues.SmokeFrame, 7);
  // The registration outlives the smoke element's own display, which is off by now.
  EXPECT_EQ(ElementTable[smoke1].Active, 0);
}

TEST_F(Specials, AnEggOnScreenSticksAndOneOffScreenVanishes) {
  for (bool onScreen : {true, false}) {
    SetUp();
    AddFrank();
    PlayState.GameMode = kGameModeScoreChase;
    BehaviourValues.EggDamageOn = 1;
    BehaviourValues.FrankPower = 100;
    // All entries are equal, so the loss is 10 whichever one the egg uses: 100 - 10 = 90.
    for (std::int16_t& v : LevelObjects.Params.EggPower) v = 10;
    const int e = onScreen ? Egg(3000.0f, 2000.0f, 60) : Egg(-90000.0f, 2000.0f, 60);
    RunTicks(3);
    if (onScreen) {
      // Loops tells how the flight ended: 1 for an egg that stuck, 2 for one shot on the way.
      EXPECT_EQ(ElementTable[e].Loops, 1);
      EXPECT_EQ(ElementTable[e].Depth, 5);
      EXPECT_EQ(Calls.voices.size(), 1u);
      EXPECT_EQ(BehaviourValues.FrankPower, 90);
      // The mascot walks toward it or takes one of the hit poses.
      EXPECT_TRUE(Mascot.Round.FrankState == 1 || Mascot.Round.FrankState == 2 || Mascot.Round.FrankState == 5 ||
                  Mascot.Round.FrankState == 9 || Mascot.Round.FrankState == 10)
          << Mascot.Round.FrankState;
    } else {
      // An egg that arrives out of view ends its flight with no voice, no damage and no reaction
      // of the mascot.
      EXPECT_EQ(ElementTable[e].Ballistic, 0);
      EXPECT_TRUE(Calls.voices.empty());
      EXPECT_EQ(BehaviourValues.FrankPower, 100);
      EXPECT_EQ(Mascot.Round.FrankState, -1);
    }
  }
}

// The same hit is charged to one account only. Mode 0 takes 10 from FrankPower and shows no popup;
// mode 1 leaves it at 100, shows -25 and brings the score from 1000 to 975.
TEST_F(Specials, ModeOneCostsPointsAndModeZeroPower) {
  for (int mode : {0, 1}) {
    SetUp();
    PlayState.GameMode = mode;
    BehaviourValues.EggDamageOn = 1;
    BehaviourValues.FrankPower = 100;
    for (std::int16_t& v : LevelObjects.Params.EggPower) v = 10;
    for (std::int16_t& v : LevelObjects.Params.EggPoints) v = 25;
    Points.Score = 1000;
    Egg(3000.0f, 2000.0f, 60);
    RunTicks(3);
    EXPECT_EQ(BehaviourValues.FrankPower, mode ? 100 : 90) << mode;
    EXPECT_EQ(Calls.popups.size(), mode ? 1u : 0u) << mode;
    if (mode) { EXPECT_EQ(Calls.popups[0][0], -25); }
    EXPECT_EQ(Points.Score, mode ? 975 : 1000) << mode;
  }
}

TEST_F(Specials, AnEggShotInFlightBreaksWithoutDamage) {
  AddFrank();
  PlayState.GameMode = kGameModeScoreChase;
  BehaviourValues.EggDamageOn = 1;
  BehaviourValues.FrankPower = 100;
  const int e = Egg(3000.0f, 2000.0f, 500);
  Tick();
  // Power 0 is how a shot reaches an element. At a starting depth of 500 the egg is still far from
  // arriving, so the break comes from the shot.
  ElementTable[e].Power = 0;
  Tick();
  EXPECT_EQ(ElementTable[e].Loops, 2);
  ASSERT_EQ(Calls.voices.size(), 1u);
  // Either of the last two egg voices is accepted for a break.
  EXPECT_TRUE(Calls.voices[0].voice == 4 || Calls.voices[0].voice == 5);
  RunTicks(5);
  EXPECT_EQ(ElementTable[e].Ballistic, 0);
  // The slot is free again with its Power back at 20, ready for another launch.
  EXPECT_EQ(ElementTable[e].Power, 20);
  EXPECT_EQ(BehaviourValues.FrankPower, 100);
  EXPECT_EQ(Mascot.Round.FrankState, -1) << "the mascot takes no hit";
}

TEST_F(Specials, FlightPicturesLieBySetAndSizeAmongTheSpriteSlots) {
  // The rotation frame's slot (200 for frame 0), 64 slots a set on, 4 a size class.
  const struct {
    int depth10, kind, slot;
  } cases[] = {
      {900, 0, 200 + 4 * 15},        // far: the smallest class
      {100, 0, 200 + 4 * 1},         // near: size 88, class 1
      {900, 8, 200 + 128 + 4 * 15},  // the third set, past the actor's 100 FLY frames
      {500, 5, 200 + 64 + 4 * 9},    // size 40, class 9: the second set, every network egg
  };
  for (const auto& c : cases) {
    SetUp();
    const int e = Egg(3000.0f, 2000.0f, c.depth10, c.kind);
    // Depth is set to agree with AltState, a tenth of it, before the first tick.
    ElementTable[e].Depth = static_cast<std::int16_t>(c.depth10 / 10);
    Tick();
    ASSERT_FALSE(Calls.placedSlots.empty()) << c.depth10 << " " << c.kind;
    // The slot is calculated, not looked up in the actor's frame list: kind 8 far away gives 200 +
    // 128 + 60 = 388, while the list ends at 299.
    EXPECT_EQ(Calls.placedSlots.front(), c.slot) << c.depth10 << " " << c.kind;
    EXPECT_EQ(ElementTable[e].Active, 1);
  }
}

TEST_F(Specials, SpecialElementsFallUntilTheirFramesEnd) {
  const int a = AddActor("SPECIAL");
  SetFly(a, {1, 2, 3});
  const int e = AddElement(a, kActionSpecial, 0.0f, 0.0f);
  ElementTable[e].Ballistic = 1;
  RunTicks(2);
  // The fall is 100 a tick, so two ticks from 0 give 200. With three frames the element is still
  // alive here and is gone after the fourth tick.
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 200.0f);
  EXPECT_EQ(BehaviourValues.SpecialPoolStart, e);
  RunTicks(2);
  EXPECT_EQ(ElementTable[e].Ballistic, 0);
  EXPECT_EQ(ElementTable[e].Active, 0);
}

TEST_F(Specials, SynchroToShowsTheTargetsStepWithinItsOwnRecipe) {
  const int a = AddActor("SYNC");
  AddIns(a, {{5}, {6}, {7}});
  const int target = AddElement(a, kActionBomb, 0.0f, 0.0f);
  const int e = AddElement(a, kActionSynchroTo, 0.0f, 0.0f);
  LevelObjects.LevelObjectDefs[e].SynchroElement = target;
  ElementTable[target].InsFrame = 1;
  Tick();
  ASSERT_FALSE(Calls.placedSlots.empty());
  EXPECT_EQ(Calls.placedSlots.back(), 6);
  // Step 40 is past the follower's three steps, so it holds its last one, slot 7, and does not
  // read beyond the recipe.
  ElementTable[target].InsFrame = 40;
  Tick();
  EXPECT_EQ(Calls.placedSlots.back(), 7);
}

}  // namespace

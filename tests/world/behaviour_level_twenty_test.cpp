// Level 20 through the real element step: trap requests posted by recipes and served by the ring, a riser brought up
// to the curtain, a thrown arc that falls and is armed again, and the stage's thirds.
#include <cstdio>
#include <set>

#include "behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/extra.h"
#include "world/level/rules.h"
#include "world/play/round_prep.h"
#include "world/scoring/points.h"

namespace {

class LevelTwenty : public BehaviourWorld {
 protected:
  void SetUp() override {
    BehaviourWorld::SetUp();
    PlayState.CurrentLevel = 20;
    Calls.yMax = 5000;  // nothing leaves the view by the projection here
  }
  void TearDown() override {
    play::RenewRoundPrep();
    BehaviourWorld::TearDown();
  }
  // An element named for the level's rules, of an actor with `recipes` two-step recipes.
  int Named(const char* name, int recipes, float x = 300.0f, float y = 300.0f) {
    const int a = AddActor(name);
    for (int r = 0; r < recipes; ++r) AddIns(a, {{1}, {2}}, kInsCycle);
    const int e = AddElement(a, kActionByShootOne, x, y);
    std::snprintf(ElementTable[e].Name, kElementNameSize, "%s", name);
    return e;
  }
  // The round tick's share: the element pass, then the trap ring served once.
  void Pass() {
    Tick();
    level::ServeHenHouseTraps();
  }
};

// A recipe's EXTRA 11 and 12 post a request on either side; the ring comes round to it sixty passes later and
// springs back the loaded trap of a house with an idle egg, on both sides in one pass.
TEST_F(LevelTwenty, TrapRequestsPostedByARecipeAreServedARingLater) {
  const int left = Named("TR_L1", 4), right = Named("TR_R2", 4);
  Named("EGG_HHA", 1);
  Named("EGG_HH5B", 1);
  for (int trap : {left, right}) {
    ElementTable[trap].Power = 20;  // loaded, and it waits: its recipes do not run
    ElementTable[trap].FlyFrame = 3;
  }
  const int a = AddActor("POSTER");
  AddIns(a, {{1, kCmdExtra, kExtraTrapLeft}, {1, kCmdExtra, kExtraTrapRight}, {1}});
  const int poster = AddElement(a, kActionByShootOne, 0.0f, 0.0f);
  LevelRules.TrapRingCursor = 30;
  Pass();
  Pass();
  ElementTable[poster].Power = 20;  // posted once on each side: it stops there
  EXPECT_EQ(LevelRules.TrapRingA[30] + LevelRules.TrapRingA[31] + LevelRules.TrapRingB[31] + LevelRules.TrapRingB[32],
            2)
      << "each request is marked where the ring stood when its step ran";
  int passes = 2;
  while (ElementTable[left].Power != 0 && passes < 200) {
    Pass();
    ++passes;
  }
  EXPECT_EQ(passes, 60);
  EXPECT_EQ(ElementTable[left].FlyFrame, 0);
  EXPECT_EQ(ElementTable[left].InsFrame, 0);
  for (int i = 0; i < 3 && ElementTable[right].Power != 0; ++i) Pass();
  EXPECT_EQ(ElementTable[right].Power, 0) << "the right side is served on its own mark";
  EXPECT_EQ(ElementTable[right].FlyFrame, 0);
  for (int i = 0; i < kTrapRequestSlots; ++i) EXPECT_FALSE(LevelRules.TrapRingA[i] || LevelRules.TrapRingB[i]) << i;
}

// A riser waiting below the stage comes up while the belt is idle, climbs to the curtain's line and starts the
// curtain; left there while the curtain closes, it costs three times its value once, and goes down with it.
TEST_F(LevelTwenty, ARiserClimbsToTheCurtainAndCostsItsValueWhenLeftThere) {
  const int belt = Named("TASMA", 2);
  RoundPrep.LevelTwentyBelt = belt;
  ElementTable[belt].Power = 20;
  const int curtain = Named("CURTAIN", 4, 400.0f, 100.0f);
  ElementTable[curtain].Power = 20;  // its frames are the test's to set
  const int riser = Named("RISER", 6, 0.0f, 700.0f);
  ElementTable[riser].LayerBits = 64 | 8;  // FLAG 8: it steps while armed
  ElementTable[riser].Power = 20;
  ElementTable[riser].InitialPower = 40;
  PlayState.LogicTick = 200;
  LevelRules.RiserTick = 120;
  Points.Score = 1000;
  for (int i = 0; i < 400 && ElementTable[riser].Y >= 600.0f; ++i) Pass();
  ASSERT_LT(ElementTable[riser].Y, 600.0f);
  EXPECT_GE(ElementTable[riser].X, 505.0f);
  EXPECT_LE(ElementTable[riser].X, 515.0f);
  EXPECT_EQ(ElementTable[curtain].FlyFrame, 0) << "not yet at the line";
  for (int i = 0; i < 400 && ElementTable[curtain].FlyFrame == 0; ++i) Pass();
  EXPECT_EQ(ElementTable[curtain].FlyFrame, 1) << "the riser at the line starts the curtain";
  EXPECT_LT(ElementTable[riser].Y, 200.0f);
  EXPECT_GE(ElementTable[riser].Y, 158.0f);
  EXPECT_EQ(ElementTable[riser].Destroyable, 1);
  ElementTable[curtain].FlyFrame = 2;
  for (int i = 0; i < 30; ++i) Pass();
  // The marked value costs three times the POWER.
  ASSERT_EQ(Calls.popups.size(), 1u);
  EXPECT_EQ(Calls.popups[0][0], -3 * 40);
  EXPECT_EQ(Points.Score, 1000 - 3 * 40);
  EXPECT_EQ(ElementTable[riser].Sort, -5000);
  EXPECT_EQ(ElementTable[riser].Destroyable, 0);
  ElementTable[curtain].FlyFrame = 3;
  Pass();
  EXPECT_EQ(ElementTable[riser].Y, 1700.0f);
  EXPECT_EQ(ElementTable[riser].Destroyable, 1);
}

// A right-thrown element flies its first recipe three pixels a step (HEN 2), turns to its falling pair past the
// middle of the stage, lands below it and is armed again at its first recipe.
TEST_F(LevelTwenty, AThrownElementArcsFallsAndIsArmedAgain) {
  const int a = AddActor("THROWN");
  for (int r = 0; r < 8; ++r) AddIns(a, {{1}, {2}}, r >= 6 ? kInsFallDown : kInsCycle);
  const int e = AddElement(a, kActionByShootOne, 700.0f, 300.0f);
  Element& t = ElementTable[e];
  LevelObjects.LevelObjectDefs[t.ObjectIndex].Hen = 2;
  t.LayerBits = 128 | 8;
  t.FlyFrame = 4;
  t.Power = 0;
  std::set<float> steps;
  while (t.FlyFrame == 4 && PlayState.LogicTick < 100) {
    const float x = t.X;
    Pass();
    steps.insert(t.X - x);
  }
  EXPECT_EQ(steps, (std::set<float>{3.0f}));
  EXPECT_EQ(t.FlyFrame, 6) << "past 734";
  EXPECT_GT(t.X, 734.0f);
  EXPECT_LE(t.X, 737.0f);
  const float x = t.X;
  for (int i = 0; i < 600 && t.FlyFrame == 6; ++i) Pass();
  EXPECT_EQ(t.FlyFrame, 7);
  EXPECT_GT(t.Y, 570.0f);
  EXPECT_EQ(t.X, x) << "the falling pair drops straight";
  for (int i = 0; i < 600 && t.FlyFrame == 7; ++i) Pass();
  EXPECT_GT(t.Y, 680.0f);
  EXPECT_EQ(t.FlyFrame, 0);
  EXPECT_EQ(t.Power, 20);
  EXPECT_EQ(t.HitsReceived, 0);
}

// On the stage a header shift moves a third of its value and a plain fall half its speed; elsewhere the whole.
TEST_F(LevelTwenty, ShiftsAreAThirdAndFallsHalfOnTheStage) {
  const int a = AddActor("SHIFTER");
  const int r = AddIns(a, {{1}, {2}}, kInsCycle);
  ActorDefTable[a].insShiftX[r] = 9;
  const int f = AddActor("FALLER");
  AddIns(f, {{1}, {2}}, kInsFallDown);
  const struct {
    int level;
    float dx, dy;
  } cases[] = {{20, 3.0f, 5.0f}, {5, 9.0f, 10.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    PlayState.CurrentLevel = c.level;
    Elements.ElementCount = 0;
    const int s = AddElement(a, kActionByShootOne, 100.0f, 100.0f);
    const int d = AddElement(f, kActionByShootOne, 100.0f, 100.0f);
    ElementTable[d].FallSpeedY = 10;
    Tick();
    EXPECT_FLOAT_EQ(ElementTable[s].X - 100.0f, c.dx);
    EXPECT_FLOAT_EQ(ElementTable[d].Y - 100.0f, c.dy);
  }
}

}  // namespace

// Falling and dying: motion by death kind around its threshold, frame events, the end test, respawns and angels.
#include "behaviour_world.h"
#include "world/behaviour/step.h"

namespace {

// Puts a flying BIRD into a chosen death recipe with Dying and then runs ticks. What the death
// code asks of the world, such as credits, parking, spawning and voices, is recorded in Calls,
// whose yMax and takeCredits the tests set to steer the ending.
class Falling : public BehaviourWorld {
 protected:
  // Kept outside Dying so that a test can change the actor's death tables afterwards. Each Dying
  // call replaces it.
  int actor_ = -1;
  int Dying(std::vector<DedStep> steps, int kind, int threshold = 0, int fallKind = 0) {
    actor_ = AddActor("BIRD");
    SetFly(actor_, {1});
    AddDed(actor_, std::move(steps), kind, threshold, fallKind);
    const int e = AddElement(actor_, kActionFly, 0.0f, 0.0f, 0);
    ElementTable[e].Speed = 4;
    ApplyAction(e, kActionFallDown, 0);
    return e;
  }
};

TEST_F(Falling, MotionByKindBeforeAndAfterTheThreshold) {
  // Depth 0, Gravity 15, Fall 6, speed 4 (FallDx starts at 4 and steps toward 0 every 5 ticks), 6 ticks a step.
  struct Row {
    const char* what;
    int kind, threshold, fallKind, ticks;
    float x, y;
  };
  // Fall 6 at depth 0 gives 6 * 100 / 40 = 15 a tick, so 45 after 3 ticks and 30 after 2. Plain
  // gravity adds up -6 - 6 - 4 = -16, while x gains 3 * 4 = 12.
  const Row rows[] = {
      // Gravity: y adds FallDy, then FallDy = FallDy10 / 10 and FallDy10 += 15: -6, -6, -4, -3, -1, 0, 1, ...
      {"plain gravity, 3 ticks", kDedNormal, 0, 0, 3, 12.0f, -16.0f},
      {"plain constant", kDedNormal, 0, kDedFallConst, 3, 0.0f, 3.0f * 6.0f * 100.0f / 40.0f},
      {"plain none", kDedNormal, 0, kDedFallPlane, 3, 0.0f, 0.0f},
      {"CONST sinks", kDedConst, 0, kDedFallPlane, 2, 0.0f, 30.0f},
      {"STAY hangs", kDedStay, 0, 0, 3, 0.0f, 0.0f},
      {"GLASS hangs until past n", kDedGlass, 1, 0, 6, 0.0f, 0.0f},
      {"GLASS slides past n", kDedGlass, 0, 0, 8, 0.0f, 4.0f},
      {"NORMAL0 drifts before n", kDedNormal0, 5, 0, 3, 12.0f, 0.0f},
      {"CONST0 waits for n", kDedConst0, 5, kDedFallPlane, 3, 0.0f, 0.0f},
      {"GLIDER glides on", kDedGlider, 5, kDedFallPlane, 3, 12.0f, 0.0f},
      {"PLANE flies on", kDedPlane, 5, kDedFallPlane, 3, 12.0f, 0.0f},
      {"PLANE dives past n", kDedPlane, 0, kDedFallPlane, 8, 32.0f, 2.0f},
  };
  for (const auto& r : rows) {
    SetUp();
    // Four steps last longer than the 8 ticks of the longest row, so no death ends while its
    // motion is measured.
    const int e = Dying(std::vector<DedStep>(4), r.kind, r.threshold, r.fallKind);
    ElementTable[e].FallSpeedX = 4;
    // Steps change when LogicTick is a multiple of 6. Starting at 1 puts the first change on the
    // sixth tick, so the 8 tick rows show only the beginning of the motion past n.
    PlayState.LogicTick = 1;
    RunTicks(r.ticks);
    EXPECT_FLOAT_EQ(ElementTable[e].X, r.x) << r.what;
    EXPECT_FLOAT_EQ(ElementTable[e].Y, r.y) << r.what;
  }
}

TEST_F(Falling, StayShowsTheLastStepOnceThenDropsAndParks) {
  const int e = Dying(std::vector<DedStep>(2), kDedStay);
  Calls.yMax = 400;
  // The first tick shows step 0 at LogicTick 0 and the seventh shows step 1 at 6. DeathFrame is
  // then 2, the number of steps, and the body still hangs at 0.
  PlayState.LogicTick = 0;
  RunTicks(7);  // steps 0 and 1 shown, the last at the step of tick 6
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 0.0f);
  EXPECT_EQ(ElementTable[e].DeathFrame, 2);
  Tick();
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 50000.0f);
  // The drop to 50000 is far past yMax 400, but the body is parked only at the next step,
  // LogicTick 12, which these six ticks include.
  RunTicks(6);
  EXPECT_EQ(Calls.parked, std::vector<int>{e});
}

TEST_F(Falling, EndTestRespawnsWithACreditElseParks) {
  for (int credit : {0, 1}) {
    SetUp();
    Calls.takeCredits = credit;
    Calls.yMax = 10;
    const int e = Dying(std::vector<DedStep>(3), kDedNormal, 0, kDedFallConst);
    // The body must pass yMax + 100 = 110. At the step of LogicTick 6 it has fallen 7 * 15 = 105
    // at most, so the end is found at the next step, 12, and that takes 13 ticks.
    RunTicks(13);  // 15 a tick: past 110 by the step of tick 12
    EXPECT_EQ(Calls.takeCalls, 1) << "one credit asked per death";
    if (credit)
      EXPECT_EQ(Calls.spawned, std::vector<int>{e});
    else
      EXPECT_EQ(Calls.parked, std::vector<int>{e});
  }
}

// Dying cannot make this case, as the actor must fly in front. Y 5000 is past the end at once, so
// one tick settles it: a respawn, with no credit asked for.
TEST_F(Falling, AFrontGlassDeathAlwaysRespawnsWithoutACredit) {
  actor_ = AddActor("BIRD");
  SetFly(actor_, {1}, kFlyFront);
  AddDed(actor_, std::vector<DedStep>(3), kDedGlass, 0);
  const int e = AddElement(actor_, kActionFly, 0.0f, 0.0f, 6);
  ApplyAction(e, kActionFallDown, 0);
  ElementTable[e].Y = 5000.0f;
  Calls.yMax = 10;
  Tick();
  EXPECT_EQ(Calls.takeCalls, 0);
  EXPECT_EQ(Calls.spawned, std::vector<int>{e});
}

// A credit is asked for here too, but the end comes as a queued kActionNothing for the element.
TEST_F(Falling, PeriodicObjectsGoToNothingByEvent) {
  const int e = Dying(std::vector<DedStep>(3), kDedNormal, 0, kDedFallConst);
  ElementTable[e].Periodic = 1;
  Calls.yMax = -1000;  // below the view at once
  Tick();
  ASSERT_EQ(QueuedActions().size(), 1u);
  EXPECT_EQ(QueuedActions()[0][1], kActionNothing);
  EXPECT_EQ(QueuedActions()[0][2], -12345);
  EXPECT_EQ(Calls.takeCalls, 1);
}

TEST_F(Falling, JumpOnTheLastStepRepeatsThreeSteps) {
  std::vector<DedStep> steps(5);
  // Command 18 jumps by its argument, and the step then advances as usual: 4 - 3 + 1 = 2, so steps
  // 2, 3 and 4 show again.
  steps[4] = {0, 18, -3};
  const int e = Dying(steps, kDedStay);
  ActorDefTable[actor_].dedKind[0] = kDedNormal;
  ElementTable[e].DeathFrame = 4;
  PlayState.LogicTick = 0;
  Tick();
  EXPECT_EQ(ElementTable[e].DeathFrame, 2);
  ElementTable[e].DeathFrame = 1;
  // 1 - 9 would be -8; it is held at 0 and the advance makes it 1.
  ActorDefTable[actor_].dedArg1[0][1] = -9;
  ActorDefTable[actor_].dedCommand[0][1] = 18;
  // The command runs only when a step is due, hence a multiple of 6.
  PlayState.LogicTick = 6;
  Tick();
  EXPECT_EQ(ElementTable[e].DeathFrame, 1) << "a jump never goes below step 0";
}

// Command 25 writes the kind into the actor definition, not into the element. A second bird of the
// same actor therefore dies the new way although it never ran the event itself.
TEST_F(Falling, KindEventsChangeLaterDeathsOfTheActor) {
  std::vector<DedStep> steps(3);
  steps[0] = {0, 25};
  const int e = Dying(steps, kDedNormal);
  PlayState.LogicTick = 0;
  Tick();
  EXPECT_EQ(ActorDefTable[actor_].dedKind[0], kDedUnfeather);
  const int other = AddElement(actor_, kActionFly, 0.0f, 0.0f);
  ApplyAction(other, kActionFallDown, 0);
  EXPECT_EQ(ActorDefTable[ElementTable[other].ActorDefIndex].dedKind[ElementTable[other].DeathRecipe], kDedUnfeather);
  (void)e;
}

TEST_F(Falling, RunAtStartsTheNumberedElement) {
  struct Row {
    float scale;
    int arg2;
    const char* name;
    int dx, dy;
  };
  // The offset is packed as dx * 256 + dy. The negative one is -259: division by 256 gives dx -1,
  // and the low byte gives 253, not -3. The name ends in 50 times the scale, so 0.5 finds ROCKET25
  // and 1.0 ROCKET50.
  const Row rows[] = {{0.5f, 2 * 256 + 3, "ROCKET25", 2, 3}, {1.0f, -(1 * 256 + 3), "ROCKET50", -1, 253}};
  for (const auto& r : rows) {
    SetUp();
    std::strcpy(ActorDefs.RunTargetNames[0], "ROCKET");
    std::vector<DedStep> steps(3);
    steps[0] = {0, 14, 0, r.arg2};
    const int e = Dying(steps, kDedStay);
    ElementTable[e].SetScale = r.scale;
    ElementTable[e].X = 100.0f;
    ElementTable[e].Y = 100.0f;
    // Must follow Dying, which creates the actor that the target uses.
    const int t = AddElement(actor_, kActionNothing, 0.0f, 0.0f);
    std::strcpy(ElementTable[t].Name, r.name);
    PlayState.LogicTick = 0;
    behaviour::UpdateElement(e);
    bool moved = false;
    for (int i = 0; i < GameEvents.ApplyQueue.count; ++i) {
      const GameEvent& ev = GameEvents.ApplyQueue.events[i];
      if (ev.type == kEventNewPosition && ev.a == t) {
        moved = true;
        EXPECT_EQ(ev.b, 100 + r.dx) << r.name;
        EXPECT_EQ(ev.c, 100 + (r.arg2 & 0xFF)) << r.name;
      }
    }
    EXPECT_TRUE(moved) << r.name;
    EXPECT_EQ(BehaviourValues.RocketLaunched, 1);
  }
}

TEST_F(Falling, RunAtWithATargetOutsideTheTableDoesNothing) {
  std::vector<DedStep> steps(3);
  // 75 is no valid index into RunTargetNames, so it must be refused before a name is read, and no
  // event is queued.
  steps[0] = {0, 14, 75, 0};
  Dying(steps, kDedStay);
  PlayState.LogicTick = 0;
  Tick();
  EXPECT_EQ(GameEvents.ApplyQueue.count, 0);
}

TEST_F(Falling, AngelSinksRisesCriesAndRespawnsOnce) {
  // Both entries hold the same voice, so whichever is picked, the cry is 40.
  BehaviourValues.FallSfx = {40, 40};
  actor_ = AddActor("BIRD");
  SetFly(actor_, {1});
  AddDed(actor_, std::vector<DedStep>(2), kDedNormal);
  // The angel recipe is the second one added; the first is the bird's ordinary death.
  AddDed(actor_, std::vector<DedStep>(3), kDedAngel);
  const int e = AddElement(actor_, kActionFly, 0.0f, 0.0f);
  ApplyAction(e, kActionAngel, 0);
  Calls.takeCredits = 1;
  std::vector<float> ys;
  // y grows downward, so sinking is positive and rising negative. The 200 ticks run on past the
  // respawn to show that cry, credit and spawn happen once.
  for (int t = 0; t < 200; ++t) {
    Tick();
    ys.push_back(ElementTable[e].Y);
  }
  EXPECT_GT(ys[2], 0.0f) << "it sinks first";
  EXPECT_LT(ys.back(), -1700.0f) << "then rises";
  int cries = 0;
  for (const auto& v : Calls.voices) cries += v.voice == 40;
  EXPECT_EQ(cries, 1);
  EXPECT_EQ(Calls.spawned, std::vector<int>{e});
  EXPECT_EQ(Calls.takeCalls, 1);
}

// With a single recipe there is no second one to pick, so the first is used and its slot 7 is
// drawn.
TEST_F(Falling, AnAngelWithoutASecondRecipeShowsTheFirst) {
  actor_ = AddActor("BIRD");
  SetFly(actor_, {1});
  AddDed(actor_, {{7}}, kDedAngel);
  const int e = AddElement(actor_, kActionFly, 0.0f, 0.0f);
  ApplyAction(e, kActionAngel, 0);
  RunTicks(4);
  EXPECT_EQ(Calls.placedSlots.back(), 7);
}

// Only recipe 0 exists. Index 9 must stop the update before the death tables are read, so the bird
// neither moves nor is drawn.
TEST_F(Falling, ARecipeIndexOutOfRangeDoesNothing) {
  const int e = Dying(std::vector<DedStep>(2), kDedNormal);
  ElementTable[e].DeathRecipe = 9;
  RunTicks(10);
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 0.0f);
  EXPECT_TRUE(Calls.placedSlots.empty());
}

}  // namespace

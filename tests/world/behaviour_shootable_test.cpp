// The shootable step: tempo periods, shot jumps, MOVETO, the run gate, sounds, points, explosives, and a level soak.
#include "behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/step.h"
#include "world/scoring/points.h"

namespace {

// Drives shootable elements through the shared test world: a builder makes an actor with recipes,
// a test edits the recipe arrays or the element, and Tick runs one pass. On these elements
// FlyFrame holds the recipe index and InsFrame the step inside it, so the jump checks read those
// two. Side effects are read from Calls, Points and the event queue. Fields are set after the
// builders have run, since a builder overwrites the whole entry.
class Shootable : public BehaviourWorld {
 protected:
  int actor_ = -1;
  // Leaves the new actor's index in actor_ so that tests can edit its recipes afterwards. Power is
  // set to 0 because a shootable with Power left, such as 20, waits and its recipe stands still.
  int Element0(int recipes = 4, int steps = 3, int rate = 100) {
    actor_ = AddActor("TARGET");
    for (int i = 0; i < recipes; ++i) AddIns(actor_, std::vector<InsStep>(steps), kInsCycle, rate);
    const int e = AddElement(actor_, kActionByShootOne, 100.0f, 100.0f);
    ElementTable[e].Power = 0;
    return e;
  }
  // Ticks 0..n-1 on which the step advanced.
  std::vector<int> StepTicks(int e, int n) {
    std::vector<int> out;
    for (int t = 0; t < n; ++t) {
      // An advance is seen as a changed InsFrame, so the recipe needs at least two steps: a single
      // one would come back to itself and look like standing still.
      const int before = ElementTable[e].InsFrame;
      Tick();
      if (ElementTable[e].InsFrame != before) out.push_back(t);
    }
    return out;
  }
};

TEST_F(Shootable, StepPeriodByTempoAndFramePeriod) {
  // The ticks fit a period of tempo * rate / 100 in whole numbers, with the 1000 in rate 1100 left
  // out: 5 * 50 / 100 gives 2, and 5 * 200 / 100 gives 10, so one step within ten ticks. A period
  // of 0, from tempo 0 or from 1 * 50 / 100, steps on each tick.
  struct Row {
    int rate, tempo;
    std::vector<int> ticks;
  };
  // TEMPO 100 -> rate 100; 200 -> 50; 1100 -> 1100 (100 + 1000); 50 -> 200.
  const Row rows[] = {
      {100, 5, {0, 5}},
      {1100, 5, {0, 5}},
      {50, 5, {0, 2, 4, 6, 8}},
      {200, 5, {0}},
      {100, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {50, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& r : rows) {
    // Called by hand because the framework runs SetUp once per test, and each row needs an empty
    // world with LogicTick at 0.
    SetUp();
    const int e = Element0(1, 50, r.rate);
    ElementTable[e].Tempo = static_cast<std::int16_t>(r.tempo);
    EXPECT_EQ(StepTicks(e, 10), r.ticks) << r.rate << " " << r.tempo;
  }
}

TEST_F(Shootable, ShotJumpTargets) {
  struct Row {
    int target, anim, frame;
  };
  // From recipe 3 step 1: 1 jumps to 4 at step 0; 1002 two ahead at step 0; -1003 three back keeping the step.
  const Row rows[] = {{1, 4, 1}, {1002, 5, 1}, {-1003, 0, 2}, {9, 3, 2}};
  // Recipe 3 plus 9 is past the six recipes, so the last row stays in recipe 3 and only its step
  // goes on, from 1 to 2.
  for (const auto& r : rows) {
    SetUp();
    const int e = Element0(6, 4);
    // The pair is the hit count that sets off the jump and the jump's target; HitsReceived is
    // given the same 2 below.
    ActorDefTable[actor_].insShootJump[3] = {2, static_cast<std::int16_t>(r.target)};
    ElementTable[e].FlyFrame = 3;
    ElementTable[e].InsFrame = 1;
    ElementTable[e].HitsReceived = 2;
    Tick();
    EXPECT_EQ(ElementTable[e].FlyFrame, r.anim) << r.target;
    EXPECT_EQ(ElementTable[e].InsFrame, r.frame) << r.target;  // the interpreter's advance follows
    EXPECT_EQ(ElementTable[e].FallSpeedY, 0) << r.target;
  }
  SetUp();
  const int e = Element0(2, 4);
  ElementTable[e].HitsReceived = 31999;  // no SHOOT_JMP: the count 32000 is never reached
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 0);
}

// A -1 in insMoveToC selects the falling move, and insMoveToD leads to the recipe entered once Y
// is past 450. MoveStepY starts at 0, so the element has to gain its downward speed itself to
// cover the 10 units from 440.
TEST_F(Shootable, BallisticMoveToJumpsOncePast450) {
  const int e = Element0(3, 4);
  ActorDefTable[actor_].insMoveToC[0] = -1;
  ActorDefTable[actor_].insMoveToD[0] = 2;
  BehaviourValues.MoveStepX = 5.0f;
  BehaviourValues.MoveStepY = 0.0f;
  ElementTable[e].Y = 440.0f;
  int ticks = 0;
  // The cap of 100 ticks ends the loop if the jump does not come, so a failure shows in the checks
  // and not as a hang.
  while (ElementTable[e].FlyFrame == 0 && ticks < 100) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ElementTable[e].FlyFrame, 2);
  EXPECT_GT(ElementTable[e].Y, 450.0f);
}

TEST_F(Shootable, MoveToArrivesWithoutDividingByZero) {
  const int e = Element0(3, 4);
  // The target is the very point where Element0 puts the element, so the distance is 0 from the
  // first tick. A direction divided by that distance would give coordinates that are not numbers,
  // and the position checks would fail on them.
  ActorDefTable[actor_].insMoveToA[0] = 100;
  ActorDefTable[actor_].insMoveToB[0] = 100;
  ActorDefTable[actor_].insMoveToC[0] = -5;  // a negative speed with the target reached
  ActorDefTable[actor_].insMoveToD[0] = 1;
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 1);
  EXPECT_FLOAT_EQ(ElementTable[e].X, 100.0f);
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 100.0f);
}

// Power 20 makes the element wait. Five ticks shift X by 3 each, from 100 to 115, and the gauge
// shows 5 of 10 as 50, while the step stays 0 and its 50 points are not paid.
TEST_F(Shootable, AWaitingElementMovesAndGaugesButItsRecipeStands) {
  const int e = Element0(2, 4);
  ActorDefTable[actor_].insShiftX[0] = 3;
  ElementTable[e].Power = 20;
  ElementTable[e].Energy = 5;
  ElementTable[e].InitialEnergy = 10;
  LevelObjects.LevelObjectDefs[e].EnergyKind = 2;
  ActorDefTable[actor_].insPoints[0][0] = 50;
  // This is 8000, still under the 32000 hits that AddActor sets for a jump, so no shot jump
  // interferes.
  ElementTable[e].HitsReceived = 40000 % 32000;
  RunTicks(5);
  EXPECT_FLOAT_EQ(ElementTable[e].X, 115.0f);
  EXPECT_EQ(BehaviourValues.EnergyGauge[1], 50);
  EXPECT_EQ(ElementTable[e].InsFrame, 0);
  EXPECT_TRUE(Calls.popups.empty());
  EXPECT_EQ(Points.Score, 0);
  ElementTable[e].LayerBits = 8;  // FLAG 8 runs it whatever its Power
  Tick();
  EXPECT_EQ(ElementTable[e].InsFrame, 1);
}

TEST_F(Shootable, StepPointsOnlyForTheLocalPlayerAndNeverInANetworkGameOutsideLevel21) {
  struct Row {
    int single, level, paid;
  };
  // With single at 0 level 5 pays nothing, while level 21 pays in both modes. The checks multiply
  // by paid, so the unpaid row expects no popup and a score of 0.
  const Row rows[] = {{1, 5, 1}, {0, 5, 0}, {0, 21, 1}, {1, 21, 1}};
  for (const auto& r : rows) {
    SetUp();
    WorldOptions.SinglePlayer = static_cast<std::uint8_t>(r.single);
    PlayState.CurrentLevel = r.level;
    const int e = Element0(1, 3);
    ActorDefTable[actor_].insPoints[0][0] = 50;
    Tick();
    EXPECT_EQ(Calls.popups.size(), static_cast<std::size_t>(r.paid)) << r.single << " " << r.level;
    EXPECT_EQ(Points.Score, 50 * r.paid) << r.single << " " << r.level;
    (void)e;
  }
}

TEST_F(Shootable, HitSoundInTheFirstRecipeDeathSoundLater) {
  // The loop value is the recipe index: recipe 0 takes its voice from the hit list, recipe 1 from
  // the other. Each list has one entry, so the pick is fixed at 31 or 32.
  for (int anim : {0, 1}) {
    SetUp();
    const int e = Element0(2, 4);
    ActorDef& a = ActorDefTable[actor_];
    a.sounds[kSoundListHit].count = 1;
    a.sounds[kSoundListHit].ids[0] = 31;
    a.sounds[kSoundListDed].count = 1;
    a.sounds[kSoundListDed].ids[0] = 32;
    ElementTable[e].FlyFrame = static_cast<std::int16_t>(anim);
    ElementTable[e].InsFrame = 1;
    Tick();
    // Ends the test on a wrong count, because the next check indexes voices[0].
    ASSERT_EQ(Calls.voices.size(), 1u);
    EXPECT_EQ(Calls.voices[0].voice, anim == 0 ? 31 : 32);
  }
}

// A flyer beside an explosive is brought down on each of its steps, for three
// times its POWER; on level 6 it burns instead.
TEST_F(Shootable, KillOneBlastsOnEveryStep) {
  const int e = Element0(1, 5);
  LevelObjects.LevelObjectDefs[e].Kill = 1;
  const int flyer = AddElement(AddActor("FLYER"), kActionNothing, 0.0f, 0.0f);
  ElementTable[flyer].CreatedFlying = 1;
  ElementTable[flyer].Destroyable = 1;
  // ACTION NOTHING sends the flyer's own position to 10000 in the pass, so its picture at 130, 120
  // is what stands beside the explosive at 100, 100.
  GiveSpriteObject(flyer, 130, 120);
  const auto downed = [&](int action) {
    for (const auto& a : QueuedActions())
      if (a[0] == flyer && a[1] == action) return true;
    return false;
  };
  for (int t = 0; t < 4; ++t) {
    // Power is refilled and the queue emptied before each tick, so the pending fall is not applied
    // and the flyer can be hit afresh. The score grows by 3 * 10 each time: 30, 60, 90, 120.
    ElementTable[flyer].Power = 10;
    GameEvents.ApplyQueue.count = 0;
    Tick();
    EXPECT_EQ(ElementTable[flyer].Power, 0) << t;
    EXPECT_TRUE(downed(kActionFallDown)) << t;
    EXPECT_EQ(Points.Score, 30 * (t + 1)) << t;
  }
  EXPECT_EQ(Calls.popups.size(), 4u);
  PlayState.CurrentLevel = 6;
  ElementTable[flyer].Power = 10;
  GameEvents.ApplyQueue.count = 0;
  Tick();
  EXPECT_EQ(ElementTable[flyer].Power, 0);
  EXPECT_TRUE(downed(kActionBurned));
  EXPECT_FALSE(downed(kActionFallDown));
  // Five blasts have gone off but the counter reads 1, so the four before level 6 did not count.
  // The score still gets its fifth 30.
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalBlast], 1u);
  EXPECT_EQ(Points.Score, 150);
}

TEST_F(Shootable, FallDownUpTurnsIntoRandomFallForTheWholeActor) {
  const int e = Element0(1, 4);
  ActorDef& a = ActorDefTable[actor_];
  a.insFlags[0] = kInsFallDownUp;
  a.fallDownUp = -9;
  Tick();
  // The flag is rewritten in the actor definition, which its elements share, so the upward start
  // is used up for later elements too.
  EXPECT_EQ(a.insFlags[0], kInsFallDownRnd);
  // The speed starts at fallDownUp and one tick of falling adds 1, giving -8.
  EXPECT_EQ(ElementTable[e].FallSpeedY, -9 + 1);
  const int other = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  ElementTable[other].Power = 0;
  ElementTable[other].FallSpeedY = 2;
  Tick();
  EXPECT_FLOAT_EQ(ElementTable[other].Y, 2.0f);  // FALL_DOWN RND, not UP again
}

TEST_F(Shootable, TheHandOverReceivesTheEntryRecipe) {
  // Recipe 0 jumps on a shot to 2; the interpreter still runs recipe 0's command at the step reached.
  const int e = Element0(3, 4);
  ActorDef& a = ActorDefTable[actor_];
  a.insShootJump[0] = {1, 2};
  // The test gives the command to recipe 0 alone, so a FallSpeedY of 7 shows that the interpreter
  // got the recipe held before the jump, although FlyFrame already reads 2.
  a.insCommand[0][0] = kCmdSetDy;
  a.insArg1[0][0] = 7;
  ElementTable[e].HitsReceived = 1;
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 2);
  EXPECT_EQ(ElementTable[e].FallSpeedY, 7);
}

TEST_F(Shootable, ALevelRunsHundredsOfTicksAndIsShotAt) {
  // Flyers, props and shootable elements of one fixture level, shot at by events; every element must end in a
  // state its behaviour allows.
  const int bird = AddActor("BIRD");
  SetFly(bird, {1, 2, 3, 4});
  AddIns(bird, {{1}, {-2}, {3}}, kInsThrEgg);
  AddIns(bird, {{1}, {2, kCmdSeq, 5}}, 0);  // a bad SEQ jump
  AddTurn(bird, {1, -2, 3});
  AddAvoid(bird, {1, 2, 3, 4, 5});
  AddDed(bird, {{1}, {2}, {3, 18, -2}}, kDedNormal);
  AddDed(bird, {{1}, {2}}, kDedAngel);
  AddDed(bird, {{1}, {2, 25}, {3}}, kDedGlass, 1);
  const int prop = AddActor("PROP");
  SetFly(prop, {5, 6});
  const int target = AddActor("TARGET");
  AddIns(target, {{1}, {2, kCmdIfShootSeq, 1, 1}}, kInsCycle);
  AddIns(target, {{1, kCmdSeqChooseRnd, 0}, {2}}, 0);
  // A jump of -9 leads to no recipe of this actor; it must not carry the indexes checked at the
  // end out of range.
  AddIns(target, {{1}, {2, kCmdJmp, -9}}, kInsFallDown);
  ActorDefs.ChooseList[0].count = 2;
  ActorDefs.ChooseList[0].choices[0] = 1;
  ActorDefs.ChooseList[0].choices[1] = -1;
  std::vector<int> birds, props, targets;
  for (int i = 0; i < 6; ++i) {
    const int e = AddElement(bird, kActionFly, 100.0f * i, 50.0f * i, 20 + 10 * i);
    ElementTable[e].Speed = static_cast<std::int16_t>(i % 2 ? 3 : -3);
    ElementTable[e].Tempo = 3;
    birds.push_back(e);
  }
  for (int i = 0; i < 3; ++i) {
    props.push_back(AddElement(prop, i ? kActionStayCycle : kActionStay, 50.0f, 300.0f));
    ElementTable[props.back()].Power = 20;
    ElementTable[props.back()].Tempo = 4;
  }
  // Joins two props, so that Power 0 on the first is passed on to the second during the pass.
  ElementTable[props[1]].JoinedStartObject = static_cast<std::int16_t>(props[2]);
  for (int i = 0; i < 4; ++i) {
    targets.push_back(AddElement(target, kActionByShootOne, 300.0f, 200.0f));
    ElementTable[targets.back()].Power = 0;
  }
  // The recording consumeTakeCount grants three credits over the whole run and then refuses.
  Calls.takeCredits = 3;
  for (int t = 0; t < 400; ++t) {
    if (t % 7 == 0) {
      // The same t / 7 picks bird and kind, and both lists have six entries, so bird 0 gets
      // FALL_DOWN each time and bird 5 gets INSERTION. Bird 5's parameter is then 2, a recipe its
      // actor lacks, having only 0 and 1.
      const int b = birds[(t / 7) % birds.size()];
      const int kinds[] = {kActionFallDown, kActionBurned,     kActionAngel,
                           kActionAvoid,    kActionEscapeBack, kActionInsertion};
      (void)play::QueueApplyEvent(kEventAction, b, kinds[(t / 7) % 6], (t / 7) % 3);
    }
    if (t % 11 == 0) ElementTable[props[(t / 11) % props.size()]].Power = 0;
    if (t % 5 == 0) ++ElementTable[targets[(t / 5) % targets.size()]].HitsReceived;
    if (t % 9 == 0) ElementTable[targets[(t / 9) % targets.size()]].Power = 0;
    Tick();
  }
  for (int e : birds) {
    // BURNED and ESCAPE_BACK are queued above but absent from this list, so a bird must have moved
    // on from them by the end.
    const int a = ElementTable[e].Action;
    EXPECT_TRUE(a == kActionNothing || a == kActionFly || a == kActionInsertion || a == kActionAvoid ||
                a == kActionTurnBack || a == kActionFallDown || a == kActionAngel)
        << e << " " << a;
  }
  for (int e : targets) {
    EXPECT_GE(ElementTable[e].FlyFrame, 0);
    EXPECT_LT(ElementTable[e].FlyFrame, ActorDefTable[target].insCount);
    EXPECT_GE(ElementTable[e].InsFrame, 0);
    EXPECT_LT(ElementTable[e].InsFrame, ActorDefTable[target].insLength[ElementTable[e].FlyFrame]);
    const int p = ElementTable[e].Power;
    EXPECT_TRUE(p == 0 || p == 20 || p == -1) << p;
  }
  for (int e : props) {
    // 20 is the start value, 0 a prop just brought down, and -1 one that has reacted to that.
    const int p = ElementTable[e].Power;
    EXPECT_TRUE(p == 0 || p == 20 || p == -1) << p;
  }
}

}  // namespace

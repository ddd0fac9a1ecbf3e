// EXTRA n: chimneys, the walker's wait, pipes, hen houses, the thousand bonus, the mother hen and the goal counters.
#include "behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/extra.h"
#include "world/behaviour/recipes.h"
#include "world/level/rules.h"
#include "world/play/round_prep.h"
#include "world/scoring/points.h"

namespace {

// Calls RunExtraCommand directly, without waiting for a recipe to reach the command. The commands
// find chimneys, pipes and eggs by element name, so a test first creates them with Named and then
// reads their FlyFrame to see which recipe was started.
class Extra : public BehaviourWorld {
 protected:
  void SetUp() override {
    BehaviourWorld::SetUp();
    play::RenewRoundPrep();
    scoring::RenewPoints();
    actor_ = AddActor("HEN");
    // Six steps in each recipe leave room to start at step 4 and see a command jump back to step
    // 1.
    for (int r = 0; r < 6; ++r) AddIns(actor_, {{1}, {2}, {3}, {4}, {5}, {6}});
    // Makes the elements count as walker 0, so WalkerCh[0] holds the slot that the chimney and
    // wait commands work on.
    ActorDefTable[actor_].santa = 0;
  }
  void TearDown() override {
    scoring::RenewPoints();
    BehaviourWorld::TearDown();
  }
  // All named elements share one actor and stand at 0, 0; the name alone sets them apart. A name
  // longer than the field is cut, not written past its end.
  int Named(const char* name) {
    const int e = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
    std::snprintf(ElementTable[e].Name, kElementNameSize, "%s", name);
    return e;
  }
  int actor_ = -1;
};

// FlyFrame and InsFrame start away from 0 so that a reset would show up as well as a jump. The
// numbers include gaps as well as 0 and a negative one.
TEST_F(Extra, UndefinedNumbersChangeNothing) {
  const int e = Named("E");
  ElementTable[e].FlyFrame = 1;
  ElementTable[e].InsFrame = 2;
  for (int n : {2, 24, 40, 0, -3, 32}) {
    behaviour::RunExtraCommand(e, n);
    const Element& after = ElementTable[e];
    EXPECT_EQ(after.FlyFrame, 1) << n;
    EXPECT_EQ(after.InsFrame, 2) << n;
    EXPECT_EQ(after.Depth, 50) << n;
    EXPECT_EQ(after.Sort, 0) << n;
  }
  EXPECT_TRUE(Calls.popups.empty());
  EXPECT_EQ(Points.Score, 0);
  for (auto c : PlayState.LevelGoalCounters) EXPECT_EQ(c, 0u);
}

// Each pipe serves six hens: 1 to 6 use pipe 1, 7 to 12 pipe 2, and so on up to 24. Pipes 1 and 3
// count the recipe up, 2 and 4 count it down: hen 9 gives 13 - 9 = 4, hen 7 gives 6 and hen 24
// gives 25 - 24 = 1.
TEST_F(Extra, EggsGoIntoTheFirstFreePartOfTheirPipe) {
  const int e = Named("E");
  const int a = Named("PIPE2A"), b = Named("PIPE2B"), c = Named("PIPE2C");
  // A part with a FlyFrame other than 0 is taken, so the egg passes over A and goes into B.
  ElementTable[a].FlyFrame = 3;
  LevelObjects.LevelObjectDefs[ElementTable[e].ObjectIndex].Hen = 9;
  behaviour::RunExtraCommand(e, kExtraEggIntoPipe);
  EXPECT_EQ(ElementTable[b].FlyFrame, 4);
  EXPECT_EQ(ElementTable[c].FlyFrame, 0);
  // Hens outside 1 to 24 have no pipe, and the egg goes nowhere.
  for (int hen : {0, -1, 25}) {
    LevelObjects.LevelObjectDefs[ElementTable[e].ObjectIndex].Hen = static_cast<std::int16_t>(hen);
    behaviour::RunExtraCommand(e, kExtraEggIntoPipe);
  }
  EXPECT_EQ(ElementTable[c].FlyFrame, 0);
  struct Row {
    int hen, pipe, recipe;
  };
  for (const Row r : {Row{1, 1, 1}, Row{6, 1, 6}, Row{7, 2, 6}, Row{13, 3, 1}, Row{24, 4, 1}}) {
    char name[8];
    std::snprintf(name, sizeof name, "PIPE%dA", r.pipe);
    int p = spawning::FindElementByName(name);
    if (p < 0) p = Named(name);
    // Frees part A again, since the row before may have filled the same pipe.
    ElementTable[p].FlyFrame = 0;
    LevelObjects.LevelObjectDefs[ElementTable[e].ObjectIndex].Hen = static_cast<std::int16_t>(r.hen);
    behaviour::RunExtraCommand(e, kExtraEggIntoPipe);
    EXPECT_EQ(ElementTable[p].FlyFrame, r.recipe) << r.hen;
  }
}

TEST_F(Extra, TheThousandBonusPaysPortionsUntilAWholeThousand) {
  SpriteObjectSettings.ScreenWidth = 640;
  const int e = Named("E");
  Named("NAK1");
  struct Row {
    int score;
    int payments;
    int endScore;
  };
  // 2340 lacks 660, paid in eight portions that cannot all be equal. 5000 is whole already and
  // still earns a full new thousand. 997 lacks only 3 but gets 5, so the end can lie just above
  // the thousand.
  const Row rows[] = {{4995, 1, 5000}, {2340, 8, 3000}, {5000, 10, 6000}, {997, 1, 1002}};
  for (const Row& r : rows) {
    Points.Score = r.score;
    int payments = 0;
    // The limit of 50 ends the test should the bonus keep repeating; the longest row needs 10.
    for (int guard = 0; guard < 50; ++guard) {
      // The command asks for a repeat by setting the step back to 1, so a step still at 4 means
      // that this payment was the last. It is counted too, as the break comes after the increment.
      ElementTable[e].InsFrame = 4;
      behaviour::RunExtraCommand(e, kExtraThousandAtNest);
      ++payments;
      if (ElementTable[e].InsFrame == 4) break;  // no repeat
      EXPECT_EQ(ElementTable[e].InsFrame, 1);
    }
    EXPECT_EQ(payments, r.payments) << r.score;
    EXPECT_EQ(Points.Score, r.endScore) << r.score;
  }
  // Locked points never move the score: one payment, no repeat.
  Points.Score = 2340;
  // A repeat waits for the score to reach a whole thousand. With the score held at 2340 that would
  // not happen, so the command must not ask for one.
  BehaviourValues.Round.PointsLocked = 1;
  ElementTable[e].InsFrame = 4;
  behaviour::RunExtraCommand(e, kExtraThousandAtNest);
  EXPECT_EQ(ElementTable[e].InsFrame, 4);
}

// Slot 0 is the only one given an element. From 100 the next thousand is 900 away, so the portion
// is a full 100.
TEST_F(Extra, TheThousandBonusAtASlotEndsWhenNoSlotLiesInTheBand) {
  const int e = Named("E");
  const int c = Named("CH0");
  Elements.ChIdxElements[0] = static_cast<std::int16_t>(c);
  Points.Score = 100;
  behaviour::RunExtraCommand(e, kExtraThousandAtSlot);  // the slot element is off screen: the draws end, it pays there
  ASSERT_EQ(Calls.popups.size(), 1u);
  EXPECT_EQ(Calls.popups[0][0], 100);
  EXPECT_EQ(Points.Score, 200);
}

// Slot numbers start at 0 and chimney names at 1, so slot 2 belongs to KOMIN3. While the slot is
// busy the step goes back to 1, which repeats the wait; once it is free the walker starts recipe 1
// from step 0 with its hits cleared.
TEST_F(Extra, TheWalkerWaitsWhileItsSlotIsBusy) {
  const int e = Named("E");
  const int komin = Named("KOMIN3");
  BehaviourValues.WalkerCh[0] = 2;
  BehaviourValues.ChBusy[2] = 1;
  ElementTable[e].InsFrame = 4;
  PlayState.LogicTick = 71;
  behaviour::RunExtraCommand(e, kExtraWaitForSlot);
  EXPECT_EQ(ElementTable[e].InsFrame, 1);
  EXPECT_EQ(ElementTable[komin].FlyFrame, 3);
  BehaviourValues.ChBusy[2] = 0;
  ElementTable[e].ShootsCount = 0;
  ElementTable[e].HitsReceived = 4;
  behaviour::RunExtraCommand(e, kExtraWaitForSlot);
  EXPECT_EQ(ElementTable[e].FlyFrame, 1);
  EXPECT_EQ(ElementTable[e].InsFrame, 0);
  EXPECT_EQ(ElementTable[e].HitsReceived, 0) << "whatever CountShots says";
  // -1 must be caught before it is used as an index into the slot tables.
  BehaviourValues.WalkerCh[0] = -1;
  behaviour::RunExtraCommand(e, kExtraWaitForSlot);  // no slot: nothing
  EXPECT_EQ(ElementTable[e].FlyFrame, 1);
}

// The first call uses up ChGift[3], so the second one pays nothing and there is a single popup of
// 50.
TEST_F(Extra, ChimneysPayTheGiftOnce) {
  const int e = Named("E");
  const int komin = Named("KOMIN4");
  ElementTable[komin].ChIdx = 3;
  BehaviourValues.WalkerCh[0] = 3;
  BehaviourValues.ChGift[3] = 1;
  LevelObjects.Params.SantaPoints[0] = 50;
  LevelObjects.Params.SantaPoints[2] = -200;
  behaviour::RunExtraCommand(e, kExtraChimneyOne);
  behaviour::RunExtraCommand(e, kExtraChimneyOne);
  EXPECT_EQ(ElementTable[komin].FlyFrame, 1);
  ASSERT_EQ(Calls.popups.size(), 1u);
  EXPECT_EQ(Calls.popups[0][0], 50);
  EXPECT_EQ(Points.Score, 50);
  // SantaPoints[2] is negative, so the score is raised first to show the whole loss: 1000 - 200.
  Points.Score = 1000;
  behaviour::RunExtraCommand(e, kExtraSantaPoints);
  ASSERT_EQ(Calls.popups.size(), 2u);
  EXPECT_EQ(Calls.popups.back()[0], -200);
  EXPECT_EQ(Points.Score, 800);
  // Leaving gives the reservation back, which opens the slot to the next walker.
  BehaviourValues.ChReserved[3] = 1;
  behaviour::RunExtraCommand(e, kExtraLeaveSlot);
  EXPECT_EQ(BehaviourValues.ChReserved[3], 0);
  EXPECT_EQ(ElementTable[e].Sort, -900);
}

TEST_F(Extra, TrapRequestsAndEggsOfTheHenHouses) {
  const int e = Named("E");
  // Requests fill the ring downward from the cursor: 20, then 19, then 18. Left and right have
  // rings of their own, so the first right request gets 20 although the left ring has it in use.
  LevelRules.TrapRingCursor = 20;
  for (int i = 0; i < 3; ++i) behaviour::RunExtraCommand(e, kExtraTrapLeft);
  EXPECT_TRUE(LevelRules.TrapRingA[20] && LevelRules.TrapRingA[19] && LevelRules.TrapRingA[18]);
  behaviour::RunExtraCommand(e, kExtraTrapRight);
  EXPECT_TRUE(LevelRules.TrapRingB[20]);
  const int a = Named("EGG_HH3A"), b = Named("EGG_HH3B"), c = Named("EGG_HH3C");
  for (int i = 0; i < 3; ++i) behaviour::RunExtraCommand(e, kExtraHenHouse3);
  // One egg a call makes 1 + 1 + 1 over the three parts. Only the sum is checked, which leaves the
  // order of filling open.
  EXPECT_EQ(ElementTable[a].FlyFrame + ElementTable[b].FlyFrame + ElementTable[c].FlyFrame, 3);
}

TEST_F(Extra, TheMotherHenDecides) {
  const int e = Named("E");
  const int mama = Named("MAMA");
  RoundPrep.LevelTenMother = mama;
  ElementTable[mama].InitialEnergy = 200;
  struct Row {
    int energy;
    int p1, p2, p4;
    int loopsLeft;
    bool attacks;
  };
  // Energy is compared as a percentage of InitialEnergy: 100 of 200 is 50, 30 of 200 is 15. P2 is
  // the divisor of the random draw, so 1 makes the draw 0 each time and the outcome certain; a P2
  // of 0 would divide by zero, hence it counts as 1.
  const Row rows[] = {
      {100, 60, 1, 20, 1, true},   // 50 below P1 and rand() % 1 is 0
      {100, 40, 1, 20, 1, false},  // 50 not below P1, not below P4
      {30, 0, 1, 20, 1, true},     // 15 below P4
      {200, 0, 1, 20, 0, true},    // LoopsLeft 0
      {100, 60, 0, 20, 1, true},   // P2 0 counts as 1
  };
  // r must stay a reference into rows, because the messages below get the row number from its
  // address.
  for (const Row& r : rows) {
    ElementTable[mama].Energy = static_cast<std::int16_t>(r.energy);
    ElementTable[mama].FlyFrame = 0;
    LevelObjects.Params.MamaPar[0] = r.p1;
    LevelObjects.Params.MamaPar[1] = r.p2;
    LevelObjects.Params.MamaPar[3] = r.p4;
    ElementTable[e].FlyFrame = 1;
    ElementTable[e].InsFrame = 3;
    // Ballistic is the field that holds the loops left for this command.
    ElementTable[e].Ballistic = static_cast<std::int16_t>(r.loopsLeft);
    behaviour::RunExtraCommand(e, kExtraMotherDecides);
    EXPECT_EQ(ElementTable[e].FlyFrame, r.attacks ? 3 : 2) << (&r - rows);
    EXPECT_EQ(ElementTable[mama].FlyFrame, r.attacks ? 14 : 0) << (&r - rows);
    EXPECT_EQ(ElementTable[e].InsFrame, 0);
  }
  // Healing adds 30 in the normal case and 5 when the energy is below 20 %. 190 + 30 would be 220
  // and is held at 200; 20 of 200 is 10 %, so it gets 5 and ends at 25.
  LevelObjects.Params.MamaPar[2] = 30;
  LevelObjects.Params.MamaPar[3] = 20;
  LevelObjects.Params.MamaPar[4] = 5;
  ElementTable[mama].Energy = 190;
  behaviour::RunExtraCommand(e, kExtraMotherHeals);
  EXPECT_EQ(ElementTable[mama].Energy, 200) << "held at the start energy";
  ElementTable[mama].Energy = 20;  // 10 %: below P4
  behaviour::RunExtraCommand(e, kExtraMotherHeals);
  EXPECT_EQ(ElementTable[mama].Energy, 25);
  ElementTable[mama].InitialEnergy = 0;
  behaviour::RunExtraCommand(e, kExtraMotherDecides);  // no energy to compare with: nothing, no division
  behaviour::RunExtraCommand(e, kExtraMotherHeals);
  EXPECT_EQ(ElementTable[mama].Energy, 25);
}

// Numbers 3 and 4 of level seven run two and three times, so a mix-up between their counters would
// show. The three of level five are checked by their sum only, and the level two mark goes into
// the kill counters.
TEST_F(Extra, GoalCounters) {
  const int e = Named("E");
  for (int n :
       {kExtraLevelFive1, kExtraLevelFive2, kExtraLevelFive3, kExtraLevelSeven3, kExtraLevelSeven3, kExtraLevelSeven1,
        kExtraLevelSeven2, kExtraLevelSeven4, kExtraLevelSeven4, kExtraLevelSeven4, kExtraLevelTwoMark})
    behaviour::RunExtraCommand(e, n);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelFive1] + PlayState.LevelGoalCounters[kGoalLevelFive2] +
                PlayState.LevelGoalCounters[kGoalLevelFive3],
            3u);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven3], 2u);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven1], 1u);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven2], 1u);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven4], 3u);
  EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoExtra], 1);
}

// Here the command comes from a recipe through Tick: it runs in the tick that shows step 0, and
// the element moves on to step 1 in that same tick.
TEST_F(Extra, ARecipeStepRunsExtraAndAdvances) {
  const int a = AddActor("STEPPER");
  AddIns(a, {{1, kCmdExtra, kExtraLevelSeven1}, {2}});
  const int e = AddElement(a, kActionByShootOne, 0.0f, 0.0f);
  Tick();
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven1], 1u);
  EXPECT_EQ(ElementTable[e].InsFrame, 1);
}

}  // namespace

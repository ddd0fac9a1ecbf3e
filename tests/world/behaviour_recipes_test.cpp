// The recipe interpreter: each command's effect on a one-element world, the end rules and the guards.
#include "behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/recipes.h"
#include "world/behaviour/step.h"
#include "world/level/combo_def.h"
#include "world/level/rules.h"
#include "world/scoring/points.h"

#include <cstring>
#include <vector>

namespace {

// Runs one recipe command at a time on a small world and checks where the runner stands after the
// tick. A test builds an actor's recipes with Steps and With, puts a Runner on the step that holds
// the command, and calls Tick, which carries out the command and then moves on by one step.
// Expected step numbers therefore include that move. Power tells the state: 0 runs, 20 waits and
// -1 has finished. Tables of cases call SetUp for each row, so that nothing is left from the row
// before.
class Recipes : public BehaviourWorld {
 protected:
  // A running shootable element of a new actor at recipe `anim`, step `frame`.
  int Runner(int actor, int anim = 0, int frame = 0) {
    const int slot = AddElement(actor, kActionByShootOne, 100.0f, 100.0f);
    ElementTable[slot].FlyFrame = static_cast<std::int16_t>(anim);
    ElementTable[slot].InsFrame = static_cast<std::int16_t>(frame);
    ElementTable[slot].Power = 0;
    return slot;
  }
  static std::vector<InsStep> Steps(int n) { return std::vector<InsStep>(n); }
  // Gives n plain steps with the one at index `at` replaced. The index is not checked, so it must
  // be below n.
  static std::vector<InsStep> With(int n, int at, InsStep s) {
    auto v = Steps(n);
    v[at] = s;
    return v;
  }
};

// The recipe, step and Power expected after a single tick.
struct Outcome {
  int anim, frame, power;
};

TEST_F(Recipes, SeqAndEndRulesFromTheEdgeList) {
  struct Row {
    const char* what;
    std::vector<std::vector<InsStep>> recipes;
    // One flag word for each recipe, in the same order; the loop below indexes both lists
    // together.
    std::vector<std::uint16_t> flags;
    int anim, frame;
    Outcome out;
  };
  // SEQ counts from the recipe it stands in, so 1 means the next one.
  const InsStep seq1{0, kCmdSeq, 1};
  // The usual move to the next step comes after the jump. JMP -3 at step 4 lands on 1 and ends on
  // 2, while JMP -20 at step 2 is held at the start. SEQ from the only step of recipe 0 goes to
  // recipe 1, and then the end rule of the one-step recipe it left carries it on to recipe 2,
  // waiting. A SEQ to recipe 7 or to 1 - 2 = -1 is ignored and the runner just steps on.
  const Row rows[] = {
      {"SEQ at the last step of a two-step recipe shows step 1 of r+n next",
       {With(2, 1, seq1), Steps(3)},
       {0, 0},
       0,
       1,
       {1, 1, 0}},
      {"SEQ in a one-step flagless recipe meets r's end rule too",
       {With(1, 0, seq1), Steps(2), Steps(2)},
       {0, 0, 0},
       0,
       0,
       {2, 0, 20}},
      {"the last step of a flagless recipe goes on to r+1", {Steps(2), Steps(2)}, {0, 0}, 0, 1, {1, 0, 20}},
      {"CYCLE loops", {Steps(3), Steps(1)}, {kInsCycle, 0}, 0, 2, {0, 0, 0}},
      {"JMP in CYCLE restarts", {With(4, 1, {0, kCmdJmp, 5}), Steps(1)}, {kInsCycle, 0}, 0, 1, {0, 0, 0}},
      {"JMP in a flagless recipe ends it", {With(4, 1, {0, kCmdJmp, 1}), Steps(1)}, {0, 0}, 0, 1, {1, 0, 20}},
      {"JMP -3 in FALL_DOWN at step 4 goes on with step 2",
       {With(5, 4, {0, kCmdJmp, -3}), Steps(1)},
       {kInsFallDown, 0},
       0,
       4,
       {0, 2, 0}},
      {"FALL_DOWN holds its last step", {Steps(2), Steps(1)}, {kInsFallDown, 0}, 0, 1, {0, 1, 0}},
      {"SEQ to a recipe that does not exist stays", {With(3, 0, {0, kCmdSeq, 7}), Steps(1)}, {0, 0}, 0, 0, {0, 1, 0}},
      {"SEQ below recipe 0 stays", {Steps(1), With(3, 0, {0, kCmdSeq, -2})}, {0, 0}, 1, 0, {1, 1, 0}},
      {"END_OF_INTRO leaves Frame", {With(3, 1, {0, kCmdEndOfIntro}), Steps(1)}, {0, 0}, 0, 1, {0, 1, 0}},
      {"JMP far back starts the recipe over",
       {With(4, 2, {0, kCmdJmp, -20}), Steps(1)},
       {kInsFallDown, 0},
       0,
       2,
       {0, 0, 0}},
      {"RESET goes to recipe 0 waiting", {Steps(1), With(3, 0, {0, kCmdReset})}, {0, 0}, 1, 0, {0, 1, 20}},
  };
  for (const auto& r : rows) {
    SetUp();
    const int actor = AddActor("A");
    for (std::size_t i = 0; i < r.recipes.size(); ++i) AddIns(actor, r.recipes[i], r.flags[i]);
    // The runner is added once all recipes exist, since the end rules depend on how many recipes
    // follow.
    const int e = Runner(actor, r.anim, r.frame);
    Tick();
    EXPECT_EQ(ElementTable[e].FlyFrame, r.out.anim) << r.what;
    EXPECT_EQ(ElementTable[e].InsFrame, r.out.frame) << r.what;
    EXPECT_EQ(ElementTable[e].Power, r.out.power) << r.what;
  }
}

TEST_F(Recipes, LastRecipeStaysOrLoopsAndTriggersTheEndLink) {
  for (int once : {1, 0}) {
    SetUp();
    const int actor = AddActor("A");
    AddIns(actor, Steps(1));
    AddIns(actor, Steps(2));
    // Recipe 1, step 1 is the last step of the last recipe, so this tick meets the end of the
    // whole list.
    const int e = Runner(actor, 1, 1);
    const int link = AddElement(actor, kActionBomb, 0, 0);
    ElementTable[link].Power = 20;
    ElementTable[e].JoinedEndObject = static_cast<std::int16_t>(link);
    ElementTable[e].RecipesOnce = static_cast<std::uint8_t>(once);
    ElementTable[e].HideAfterUse = 1;
    Tick();
    // The end link is set off in both cases, whether the element stops or starts over.
    EXPECT_EQ(ElementTable[link].Power, 0) << once;
    if (once) {
      // With RecipesOnce the element finishes in place, keeping its last recipe and step, and
      // HideAfterUse moves it out of view. Without it, it returns to recipe 0 and waits with Power
      // 20.
      EXPECT_EQ(ElementTable[e].Power, -1);
      EXPECT_EQ(ElementTable[e].FlyFrame, 1);
      EXPECT_EQ(ElementTable[e].InsFrame, 1);
      EXPECT_EQ(ElementTable[e].X, -10000.0f);
    } else {
      EXPECT_EQ(ElementTable[e].Power, 20);
      EXPECT_EQ(ElementTable[e].FlyFrame, 0);
      EXPECT_EQ(ElementTable[e].InsFrame, 0);
    }
  }
}

TEST_F(Recipes, IfShootSeqSyncKeepsTheStepNumber) {
  const int actor = AddActor("A");
  // The arguments are the hits needed and the recipes to go forward. One hit is enough here, so
  // step 4 of recipe 0 becomes step 4 of recipe 1, and the usual move makes it 5.
  AddIns(actor, With(6, 4, {0, kCmdIfShootSeqSync, 1, 1}));
  AddIns(actor, Steps(8));
  const int e = Runner(actor, 0, 4);
  ElementTable[e].HitsReceived = 1;
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 1);
  EXPECT_EQ(ElementTable[e].InsFrame, 5);
  // The hits are used up by the jump, so they cannot meet a later condition again.
  EXPECT_EQ(ElementTable[e].HitsReceived, 0);
}

TEST_F(Recipes, IfShootSeqWaitsForItsCount) {
  const int actor = AddActor("A");
  // Two hits are needed. With one, the command is passed over and the runner stays in recipe 0.
  AddIns(actor, With(4, 0, {0, kCmdIfShootSeq, 2, 1}));
  AddIns(actor, Steps(4));
  const int e = Runner(actor);
  ElementTable[e].HitsReceived = 1;
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 0);
  // The first tick has moved past the command, so the step is put back for it to be tried again.
  ElementTable[e].InsFrame = 0;
  ElementTable[e].HitsReceived = 2;
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 1);
  // Unlike the SYNC form, this jump starts the new recipe at step 0, and the usual move brings it
  // to 1.
  EXPECT_EQ(ElementTable[e].InsFrame, 1);
}

TEST_F(Recipes, RunCommandsActOnNamedElementsOnly) {
  const int actor = AddActor("A");
  std::strcpy(ActorDefs.RunTargetNames[0], "T");
  std::strcpy(ActorDefs.RunTargetNames[1], "MISSING");
  struct Row {
    int command, arg1, arg2, targetPower, targetAnim;
    int power, anim, frame, fallDy;
  };
  // RUN starts a waiting target and keeps its recipe and step. RUN_REC instead puts it at the
  // start of the given recipe, still waiting, and leaves a running or finished target alone.
  // RUN_REC_IFL does so only if the target stands at recipe 0. Name 1 matches no element and name
  // 99 is outside the name list, so both change nothing. A fall speed of -5 shows that a target
  // was reached.
  const Row rows[] = {
      {kCmdRun, 0, 0, 20, 3, 0, 3, 9, -5},       {kCmdRunRec, 0, 2, 20, 3, 20, 2, 0, -5},
      {kCmdRunRec, 0, 2, 0, 3, 0, 3, 9, 0},      {kCmdRunRec, 0, 2, -1, 3, -1, 3, 9, 0},
      {kCmdRunRecIfl, 0, 2, 20, 3, 20, 3, 9, 0}, {kCmdRunRecIfl, 0, 2, 20, 0, 20, 2, 0, -5},
      {kCmdRun, 1, 0, 20, 3, 20, 3, 9, 0},       {kCmdRun, 99, 0, 20, 3, 20, 3, 9, 0},
  };
  for (const auto& r : rows) {
    SetUp();
    std::strcpy(ActorDefs.RunTargetNames[0], "T");
    std::strcpy(ActorDefs.RunTargetNames[1], "MISSING");
    const int a = AddActor("A");
    AddIns(a, With(3, 0, {0, r.command, r.arg1, r.arg2}));
    const int e = Runner(a);
    // This element has no action of its own to run, so changes in it come from the command.
    const int t = AddElement(a, kActionNothing, 0, 0);
    std::strcpy(ElementTable[t].Name, "T");
    ElementTable[t].Power = static_cast<std::int16_t>(r.targetPower);
    ElementTable[t].FlyFrame = static_cast<std::int16_t>(r.targetAnim);
    // Step 9 is a marker: it stays 9 unless the command restarts the recipe.
    ElementTable[t].InsFrame = 9;
    Tick();
    EXPECT_EQ(ElementTable[t].Power, r.power) << r.command << " " << r.targetPower;
    EXPECT_EQ(ElementTable[t].FlyFrame, r.anim) << r.command;
    EXPECT_EQ(ElementTable[t].InsFrame, r.frame) << r.command;
    EXPECT_EQ(ElementTable[t].FallSpeedY, r.fallDy) << r.command;
    // The runner goes on whether or not a target was found.
    EXPECT_EQ(ElementTable[e].InsFrame, 1);
  }
  (void)actor;
}

TEST_F(Recipes, RunRecAtStaysInsideTheTable) {
  const int a = AddActor("A");
  std::strcpy(ActorDefs.RunTargetNames[0], "T");
  AddIns(a, With(3, 0, {0, kCmdRunRecAt, 0, 4}));
  const int e = Runner(a);
  const int t = AddElement(a, kActionNothing, 0, 0);
  std::strcpy(ElementTable[t].Name, "T");
  ElementTable[t].FlyFrame = 4;  // already running k: the walk would pass the last slot
  ElementTable[t].Power = 20;
  Tick();
  // No element was added, and the runner still went on to its next step.
  EXPECT_EQ(Elements.ElementCount, 2);
  EXPECT_EQ(ElementTable[e].InsFrame, 1);
}

TEST_F(Recipes, NetworkGamesFixTheRandomChoices) {
  const int a = AddActor("A");
  ActorDefs.ChooseList[0].count = 3;
  ActorDefs.ChooseList[0].choices[0] = 1;
  ActorDefs.ChooseList[0].choices[1] = 2;
  ActorDefs.ChooseList[0].choices[2] = 3;
  AddIns(a, With(2, 0, {0, kCmdSeqChooseRnd, 0}));
  for (int i = 0; i < 3; ++i) AddIns(a, Steps(2));
  const int e = Runner(a);
  // Outside single player the choice follows the list's shared cursor in place of the random
  // generator, so the order is predictable.
  WorldOptions.SinglePlayer = 0;
  std::vector<int> picks;
  for (int i = 0; i < 5; ++i) {
    // Each pick moves the runner to another recipe, so it is put back on the choosing step and set
    // running before the next tick.
    ElementTable[e].FlyFrame = 0;
    ElementTable[e].InsFrame = 0;
    ElementTable[e].Power = 0;
    Tick();
    picks.push_back(ElementTable[e].FlyFrame);
  }
  EXPECT_EQ(picks, (std::vector<int>{1, 2, 3, 1, 2}));
  // The cursor wraps at the list's count: five picks from three entries leave it at 5 % 3 = 2.
  EXPECT_EQ(ActorDefs.ChooseList[0].cursor, 2);

  ElementTable[e].FlyFrame = 0;
  ElementTable[e].InsFrame = 0;
  ElementTable[e].Power = 0;
  // The step is changed in place to SEQ_RND with the arguments 2 and 3. In a network game the
  // first argument is taken, so the runner goes to recipe 2.
  ActorDefTable[a].insCommand[0][0] = kCmdSeqRnd;
  ActorDefTable[a].insArg1[0][0] = 2;
  ActorDefTable[a].insArg2[0][0] = 3;
  Tick();
  EXPECT_EQ(ElementTable[e].FlyFrame, 2);
}

TEST_F(Recipes, ChoiceListsOfOneOrNoneAreSafe) {
  struct Row {
    int command, count, energy, expectAnim;
  };
  // An empty list leaves the runner in recipe 0, and a list of one gives its only entry, 2, even
  // for the DED form, which otherwise keeps the last entry apart. With three entries and no energy
  // the DED form takes the last, 3.
  const Row rows[] = {
      {kCmdSeqChooseRnd, 0, 1, 0},    {kCmdSeqChooseRnd, 1, 1, 2},    {kCmdSeqChooseRndDed, 1, 1, 2},
      {kCmdSeqChooseRndDed, 0, 1, 0}, {kCmdSeqChooseRndDed, 3, 0, 3}, {kCmdSeqChooseRndTimer1, 1, 5, 2},
  };
  for (const auto& r : rows) {
    SetUp();
    const int a = AddActor("A");
    ActorDefs.ChooseList[4].count = static_cast<std::int16_t>(r.count);
    ActorDefs.ChooseList[4].choices[0] = 2;
    ActorDefs.ChooseList[4].choices[1] = 1;
    ActorDefs.ChooseList[4].choices[2] = 3;
    AddIns(a, With(3, 0, {0, r.command, 4}));
    for (int i = 0; i < 3; ++i) AddIns(a, Steps(3));
    const int e = Runner(a);
    ElementTable[e].Energy = static_cast<std::int16_t>(r.energy);
    // The same number feeds both the energy and the timer, so one column serves the commands that
    // look at either.
    Timer.RecipeTimer1 = r.energy;
    Tick();
    EXPECT_EQ(ElementTable[e].FlyFrame, r.expectAnim) << r.command << " count " << r.count;
  }
}

TEST_F(Recipes, DedChoiceTakesTheLastOnlyWhenOutOfEnergy) {
  const int a = AddActor("A");
  ActorDefs.ChooseList[0].count = 3;
  ActorDefs.ChooseList[0].choices[0] = 1;
  ActorDefs.ChooseList[0].choices[1] = 2;
  ActorDefs.ChooseList[0].choices[2] = 3;
  AddIns(a, With(3, 0, {0, kCmdSeqChooseRndDed, 0}));
  for (int i = 0; i < 3; ++i) AddIns(a, Steps(3));
  const int e = Runner(a);
  // Energy alternates between 0 and 1. The 20 passes with energy left give a random pick many
  // chances to hit the reserved last entry, 3, which it must not.
  for (int i = 0; i < 40; ++i) {
    ElementTable[e].FlyFrame = 0;
    ElementTable[e].InsFrame = 0;
    ElementTable[e].Power = 0;
    ElementTable[e].Energy = static_cast<std::int16_t>(i % 2);
    Tick();
    if (i % 2 == 0)
      EXPECT_EQ(ElementTable[e].FlyFrame, 3);
    else
      EXPECT_NE(ElementTable[e].FlyFrame, 3);
  }
}

TEST_F(Recipes, ClassicOverDrainsTheClockInFivePayments) {
  PlayState.GameMode = kGameModeAgainstClock;
  WorldOptions.Difficulty = 1;
  PlayState.RoundSeconds = 23;
  const int a = AddActor("A");
  AddIns(a, With(6, 5, {0, kCmdClassicOver}));
  const int e = Runner(a, 0, 5);
  for (int i = 0; i < 40; ++i) {
    // Power is set back to 0 on each pass so that the runner keeps stepping, and 40 passes leave
    // ample time for all the payments.
    ElementTable[e].Power = 0;
    Tick();
  }
  ASSERT_EQ(Calls.popups.size(), 5u);
  // The 23 seconds go as 10 + 10 + 1 + 1 + 1 at 20 points a second, giving two payments of 200 and
  // three of 20, together 460.
  const int expected[] = {200, 200, 20, 20, 20};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Calls.popups[i][0], expected[i]);
  EXPECT_EQ(Points.Score, 460);
  EXPECT_EQ(PlayState.RoundSeconds, 0);
  // The flag is up once the clock is empty.
  EXPECT_EQ(BehaviourValues.ClassicOver, 1);
  // The difficulty is put back so that it does not reach later tests.
  WorldOptions.Difficulty = 0;
}

TEST_F(Recipes, DedForComboPaysForEarlierMembersOnly) {
  const int a = AddActor("A");
  AddIns(a, With(3, 0, {0, kCmdDedForCombo}));
  const int first = Runner(a);
  const int last = Runner(a);
  ElementTable[first].InitialPower = 50;
  ElementTable[last].InitialPower = 70;
  ComboDefTables.ComboCount = 1;
  ComboDefTables.ComboDefs[0] = ComboDef{};
  // Membership is recorded both ways: the combination lists its elements, and each element holds
  // the combination's index.
  ComboDefTables.ComboDefs[0].MemberCount = 2;
  ComboDefTables.ComboDefs[0].Members[0] = static_cast<std::int16_t>(first);
  ComboDefTables.ComboDefs[0].Members[1] = static_cast<std::int16_t>(last);
  ElementTable[first].ComboIndex = ElementTable[last].ComboIndex = 0;
  ElementTable[last].Power = 20;  // the last one waits
  Tick();
  // The first member is paid its own InitialPower, 50, at once and leaves Pending alone.
  ASSERT_EQ(Calls.popups.size(), 1u);
  EXPECT_EQ(Calls.popups[0][0], 50);
  EXPECT_EQ(Points.Score, 50);
  EXPECT_EQ(ComboDefTables.ComboDefs[0].Pending, 0);
  // The two change places, so that only the last member runs the command now.
  ElementTable[last].Power = 0;
  ElementTable[first].Power = 20;
  Tick();
  // The last member gets no payment of its own: its 70 never appears, and Pending is set for the
  // combination instead.
  EXPECT_EQ(Calls.popups.size(), 1u);
  EXPECT_EQ(Points.Score, 50);
  EXPECT_EQ(ComboDefTables.ComboDefs[0].Pending, 1);
}

// Each row lacks what its command needs, such as a slot, a walker, a combination or a valid name.
// The runner must still step on and leave the tables compared below unchanged.
TEST_F(Recipes, GuardedTargetsDoNothing) {
  struct Row {
    const char* what;
    InsStep step;
    int chNr;
    int santa;
  };
  const Row rows[] = {
      {"DEDFORCOMBO without a combo pays its own", {0, kCmdDedForCombo}, -1, -1},
      {"CHBUSY without a CH slot", {0, kCmdChBusy}, 9, -1},
      {"CHFREE without a CH slot", {0, kCmdChFree}, -1, -1},
      {"CHBUSY2 without a walker", {0, kCmdChBusy2}, 0, -1},
      {"MULTI_RUN_REC past the table", {0, kCmdMultiRunRec, 50}, -1, -1},
      {"SETDIST without the layer", {0, kCmdSetDist, 40}, -1, -1},
      {"IF_SHOOT_SEQ_SYNC_RUN with a bad name", {0, kCmdIfShootSeqSyncRun, 0, 0, 77}, -1, -1},
  };
  for (const auto& r : rows) {
    SetUp();
    const int a = AddActor("A");
    // A santa of -1 gives the actor no walker, which CHBUSY2 needs even when the element's slot
    // number is a usable 0.
    ActorDefTable[a].santa = static_cast<std::int16_t>(r.santa);
    AddIns(a, With(3, 0, r.step));
    const int e = Runner(a);
    ElementTable[e].ChNr = static_cast<std::int16_t>(r.chNr);
    // What an unguarded command would write: the slot tables, the walkers'
    // marks, the combinations, the runner's depth and every other element.
    // Byte copies, so that padding compares equal too.
    const BehaviourStateValues before = BehaviourValues;
    const LevelRulesState rulesBefore = LevelRules;
    // These copies are taken after the setup and just before the tick, so a difference can only
    // come from the tick itself.
    std::vector<unsigned char> others(sizeof ElementTable), combos(sizeof ComboDefTables.ComboDefs);
    std::memcpy(others.data(), ElementTable, others.size());
    std::memcpy(combos.data(), ComboDefTables.ComboDefs, combos.size());
    const std::int16_t depth = ElementTable[e].Depth;
    Tick();
    EXPECT_EQ(ElementTable[e].InsFrame, 1) << r.what;
    EXPECT_EQ(ElementTable[e].Depth, depth) << r.what;
    EXPECT_EQ(std::memcmp(before.ChBusy, BehaviourValues.ChBusy, sizeof BehaviourValues.ChBusy), 0) << r.what;
    EXPECT_EQ(std::memcmp(before.ChBusy2, BehaviourValues.ChBusy2, sizeof BehaviourValues.ChBusy2), 0) << r.what;
    EXPECT_EQ(std::memcmp(before.ChReserved, BehaviourValues.ChReserved, sizeof BehaviourValues.ChReserved), 0)
        << r.what;
    EXPECT_EQ(std::memcmp(before.ChGift, BehaviourValues.ChGift, sizeof BehaviourValues.ChGift), 0) << r.what;
    EXPECT_EQ(std::memcmp(rulesBefore.WalkerMark, LevelRules.WalkerMark, sizeof LevelRules.WalkerMark), 0) << r.what;
    EXPECT_EQ(std::memcmp(combos.data(), ComboDefTables.ComboDefs, sizeof ComboDefTables.ComboDefs), 0) << r.what;
    for (int i = 0; i < kElementCount; ++i) {
      // The runner itself is left out, because its step number has to change; its depth is
      // compared separately.
      if (i == e) continue;
      EXPECT_EQ(std::memcmp(others.data() + i * sizeof(Element), &ElementTable[i], sizeof(Element)), 0)
          << r.what << " " << i;
    }
  }
}

TEST_F(Recipes, PositionDepthAndFlipCommands) {
  struct Row {
    InsStep step;
    float x, y;
    int depth, sort, flip;
  };
  // The runner starts at 100, 100 with depth 50. SHIFT and DIST add to what is there, giving 110,
  // 96 and 45, while SETPOS and SETSORT replace it. HIDE only moves X to 50000, so the element
  // stays in the table.
  const Row rows[] = {
      {{0, kCmdShift, 10, -4}, 110.0f, 96.0f, 50, 0, 0}, {{0, kCmdFlipShift, 10, 0}, 110.0f, 100.0f, 50, 0, 1},
      {{0, kCmdSetPos, 7, 8}, 7.0f, 8.0f, 50, 0, 0},     {{0, kCmdDist, -5}, 100.0f, 100.0f, 45, 0, 0},
      {{0, kCmdSetSort, 12}, 100.0f, 100.0f, 50, 12, 0}, {{0, kCmdHide}, 50000.0f, 100.0f, 50, 0, 0},
      {{0, kCmdFlip}, 100.0f, 100.0f, 50, 0, 1},
  };
  for (const auto& r : rows) {
    SetUp();
    const int a = AddActor("A");
    AddIns(a, With(3, 0, r.step));
    const int e = Runner(a);
    Tick();
    EXPECT_EQ(ElementTable[e].X, r.x) << r.step.command;
    EXPECT_EQ(ElementTable[e].Y, r.y) << r.step.command;
    EXPECT_EQ(ElementTable[e].Depth, r.depth) << r.step.command;
    EXPECT_EQ(ElementTable[e].Sort, r.sort) << r.step.command;
    EXPECT_EQ(ElementTable[e].Flip, r.flip) << r.step.command;
  }
}

TEST_F(Recipes, RoundFlagsAndTimers) {
  struct Row {
    int command, arg1;
    // Points into the global BehaviourValues, which stays at one address, so the pointer remains
    // valid when SetUp runs again.
    std::uint8_t* flag;
  };
  const Row rows[] = {
      {kCmdBonusOver, 0, &BehaviourValues.BonusOver},    {kCmdBossDead, 0, &BehaviourValues.BossDead},
      {kCmdArcadeOver, 0, &BehaviourValues.ArcadeOver},  {kCmdEarthquake, 0, &BehaviourValues.Round.QuakeActive},
      {kCmdPlayIntro, 0, &BehaviourValues.IntroPlaying},
  };
  for (const auto& r : rows) {
    // A fresh world for each row, so a flag raised by one command cannot pass for the effect of
    // the next.
    SetUp();
    PlayState.GameMode = kGameModeScoreChase;
    const int a = AddActor("A");
    AddIns(a, With(3, 0, {0, r.command, r.arg1}));
    Runner(a);
    Tick();
    EXPECT_EQ(*r.flag, 1) << r.command;
  }
  SetUp();
  const int a = AddActor("A");
  AddIns(a, With(3, 0, {0, kCmdStartTimer1, 77}));
  Runner(a);
  Tick();
  EXPECT_EQ(Timer.RecipeTimer1, 77);
}

TEST_F(Recipes, IsDeadCountsAndSchedules) {
  LevelObjects.Params.KillerStart2 = 3;
  const int a = AddActor("A");
  AddIns(a, With(3, 0, {0, kCmdIsDead}));
  const int e = Runner(a);
  // The mark is cleared once the death is counted, so the same element cannot be counted twice.
  ElementTable[e].MustBeKill = 1;
  ElementTable[e].TakeOnlyIndex = 2;
  PlayState.LogicTick = 100;
  Tick();
  EXPECT_EQ(ElementTable[e].MustBeKill, 0);
  EXPECT_EQ(BehaviourValues.MustKillDeaths, 1);
  // Both times are counted from the current tick, 100: the chain comes 600 ticks later, at 700,
  // and the killer 360 later, at 460, for a KillerStart2 of 3.
  EXPECT_EQ(BehaviourValues.ChainTick, 700u);
  EXPECT_EQ(BehaviourValues.KillerTick, 100u + 360u);
  EXPECT_EQ(Calls.respawnedFromPool, std::vector<int>{e});
  // The level parameter is put back so that later tests do not schedule by it.
  LevelObjects.Params.KillerStart2 = 0;
}

}  // namespace

// Combinations paid in their window, layout sets and the wave test.
#include "world/scoring/combos.h"

#include "world/play_fixture.h"

namespace {

// These tests check when a combination, a layout set or a whole wave counts as done, and that each
// is paid at most once. A combination goes from open to Pending when its last member is down, and
// to Closed when it is paid or lost to a peer. Layout sets collect marks from hits until leader
// and cells are complete, and a later check pays them. The tests write element, layout and option
// tables directly, run one scoring call and read the score and marks, so the order of calls within
// a test matters.
struct CombosTest : PlayField {
  void MakeCombo(std::initializer_list<std::int32_t> members, std::uint16_t points) {
    ComboDef& c = ComboDefTables.ComboDefs[ComboDefTables.ComboCount++];
    // Clears the whole record first, so Pending, Closed and MemberCount start at zero before the
    // members are appended.
    c = ComboDef{};
    for (std::int32_t m : members) c.Members[c.MemberCount++] = static_cast<std::int16_t>(m);
    c.Points = points;
    c.PosX = 200;
    c.PosY = 100;
  }
};

// The bounds in the name fit a wait of 20 ticks and then the next multiple of 30 past it. A shot
// at 65 is due at 85 and paid at 90; one at 69 would also be paid at 90, after 21 ticks, and one
// at 70 at 120, after 50.
TEST_F(CombosTest, PaidBetween21And50TicksAfterTheShot) {
  const std::int32_t a = AddElement(), b = AddElement();
  MakeCombo({a, b}, 150);
  ElementTable[a].Power = 0;
  // b keeps its power, yet counts as down while FlyFrame points at a recipe carrying this flag.
  ActorDefTable[0].insFlags[2] = 64;  // b is in an ANGEL recipe
  ElementTable[b].FlyFrame = 2;
  PlayState.LogicTick = 65;  // shot down here
  scoring::CheckCombos();
  EXPECT_TRUE(ComboDefTables.ComboDefs[0].Pending);
  for (PlayState.LogicTick = 66; PlayState.LogicTick <= 200 && Points.Score == 0; ++PlayState.LogicTick)
    scoring::RunComboChecks(false);
  // The loop raises the tick once more after the paying call, hence the - 1.
  EXPECT_EQ(PlayState.LogicTick - 1, 90u) << "the first 30-tick step past the due tick";
  EXPECT_EQ(Points.Score, 150);
  EXPECT_TRUE(ComboDefTables.ComboDefs[0].Closed);
  EXPECT_FALSE(ComboDefTables.ComboDefs[0].Pending);
  scoring::RunComboChecks(false);
  // 120 is the next 30-tick step, where a combination still open to payment would be paid again.
  PlayState.LogicTick = 120;
  scoring::RunComboChecks(false);
  EXPECT_EQ(Points.Score, 150) << "paid once";
}

TEST_F(CombosTest, OneMemberStandingKeepsItOpen) {
  const std::int32_t a = AddElement(), b = AddElement();
  MakeCombo({a, b}, 100);
  ElementTable[a].Power = 0;
  scoring::CheckCombos();
  EXPECT_FALSE(ComboDefTables.ComboDefs[0].Pending);
  // This mark alone takes b out of the combination, without its power reaching 0.
  ElementTable[b].DeadForCombo = 1;
  scoring::CheckCombos();
  EXPECT_TRUE(ComboDefTables.ComboDefs[0].Pending);
}

TEST_F(CombosTest, APeersCombinationClosesWithoutPay) {
  const std::int32_t a = AddElement(), b = AddElement();
  MakeCombo({a, b}, 100);
  WorldOptions.SinglePlayer = 0;
  PlayState.IsNetClient = 1;
  PlayState.LocalPlayerId = 0;
  ElementTable[a].Power = ElementTable[b].Power = 0;
  ElementTable[a].ShotDownTick = 10;
  ElementTable[a].LastShooter = 0;
  // Tick 12 is later than 10, so player 2 finished the combination although the local player shot
  // the first member.
  ElementTable[b].ShotDownTick = 12;
  ElementTable[b].LastShooter = 2;  // the last shot was a peer's
  scoring::CheckCombos();
  EXPECT_TRUE(ComboDefTables.ComboDefs[0].Closed);
  EXPECT_FALSE(ComboDefTables.ComboDefs[0].Pending);
  // Far past any waiting time, so a score of 0 cannot be due to calling too early.
  PlayState.LogicTick = 1000;
  scoring::PayCombos();
  EXPECT_EQ(Points.Score, 0);
}

TEST_F(CombosTest, LayoutSets) {
  LevelObjects.LayoutCount = 2;
  for (LayoutDef* l : {&LevelObjects.LayoutDefs[0], &LevelObjects.LayoutDefs[1]}) {
    l->CellCount = 3;
    for (int k = 0; k < 3; ++k) l->CellDone[k] = 1;
    l->LastHitX = 320;
    l->LastHitY = 200;
  }
  // Both sets have all their cells; they differ only in the leader's mark, so that mark decides
  // the payment.
  LevelObjects.LayoutDefs[0].RefDone = 0;  // never pays
  LevelObjects.LayoutDefs[1].RefDone = 1;
  WorldOptions.Difficulty = 2;
  scoring::CheckLayoutSets();
  EXPECT_EQ(Points.Score, 300);
  EXPECT_EQ(LevelObjects.LayoutDefs[1].GridValue, 300);
  EXPECT_TRUE(LevelObjects.LayoutDefs[1].GridDone);
  EXPECT_FALSE(LevelObjects.LayoutDefs[0].GridDone);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLayoutPaid], 1u);
  ASSERT_FALSE(TestBoard.popups.empty());
  EXPECT_EQ(TestBoard.popups.back().x, 320);
  // GridDone now keeps the complete set from paying a second time.
  scoring::CheckLayoutSets();
  EXPECT_EQ(Points.Score, 300);
}

// The leader gives the set's own mark, each copy its cell, at the sprite's
// place; a hit once the set is complete is not paid.
TEST_F(CombosTest, LayoutHitsMarkTheirCells) {
  const std::int32_t leader = AddElement(300, 200), first = AddElement(340, 200), second = AddElement(380, 210),
                     loose = AddElement();
  LevelObjects.LayoutCount = 1;
  LevelObjects.LayoutDefs[0] = LayoutDef{};
  LevelObjects.LayoutDefs[0].CellCount = 2;
  // LayoutMaster and LayoutCopy count from 1, so 1 means LayoutDefs[0] and 0 means no layout;
  // LayoutCell counts from 0.
  LevelObjects.LevelObjectDefs[leader].LayoutMaster = 1;
  for (const std::int32_t copy : {first, second}) {
    LevelObjects.LevelObjectDefs[copy].LayoutCopy = 1;
    LevelObjects.LevelObjectDefs[copy].LayoutCell = copy == first ? 0 : 1;
  }
  EXPECT_TRUE(scoring::MarkLayoutHit(loose)) << "no layout: paid as ever";
  EXPECT_FALSE(LevelObjects.LayoutDefs[0].RefDone);
  EXPECT_TRUE(scoring::MarkLayoutHit(second));
  EXPECT_EQ(LevelObjects.LayoutDefs[0].CellDone[1], 1);
  EXPECT_EQ(LevelObjects.LayoutDefs[0].CellDone[0], 0);
  EXPECT_EQ(LevelObjects.LayoutDefs[0].LastHitX, 380);
  EXPECT_EQ(LevelObjects.LayoutDefs[0].LastHitY, 210);
  EXPECT_TRUE(scoring::MarkLayoutHit(leader));
  EXPECT_EQ(LevelObjects.LayoutDefs[0].RefDone, 1);
  EXPECT_TRUE(scoring::MarkLayoutHit(first)) << "the last hit of an unfinished set";
  EXPECT_EQ(LevelObjects.LayoutDefs[0].CellDone[0], 1);
  EXPECT_FALSE(scoring::MarkLayoutHit(first)) << "the set is complete";
  scoring::CheckLayoutSets();
  EXPECT_TRUE(LevelObjects.LayoutDefs[0].GridDone);
  // 340 is the place of the first copy, whose hit completed the set, so the pop-up follows the
  // last mark and not the leader.
  EXPECT_EQ(TestBoard.popups.back().x, 340);
  EXPECT_FALSE(scoring::MarkLayoutHit(second));
}

TEST_F(CombosTest, WaveCleared) {
  const std::int32_t target = AddElement();
  ElementTable[target].MustBeKill = 1;
  // The count stays at 3 throughout, yet the wave clears once the target is inactive: the result
  // follows the element table, not this number.
  Points.Round.TargetsLeft = 3;
  scoring::CheckWaveCleared();
  EXPECT_EQ(Combos.Round.WaveCleared, 0);
  ElementTable[target].Active = 0;
  scoring::CheckWaveCleared();
  EXPECT_EQ(Combos.Round.WaveCleared, 1);
  // The mark falls back from 1 to 0, as each check decides it anew.
  BehaviourValues.FrankPower = 0;  // mode 0: the round is lost, not won
  scoring::CheckWaveCleared();
  EXPECT_EQ(Combos.Round.WaveCleared, 0);
  BehaviourValues.FrankPower = 50;
  ElementTable[target].Active = 1;
  // The forced mark clears the wave although the target is active again; with Level11Phase at 4
  // the round is over as well.
  Combos.ForceWaveCleared = 1;
  PlayState.Level11Phase = 4;
  scoring::CheckWaveCleared();
  EXPECT_EQ(Combos.Round.WaveCleared, 1);
  EXPECT_EQ(PlayState.Round.RoundOver, 1);
}

// The recipes' arcade end mark (ARCADE_OVER) ends the wave with targets still standing; the mascot out of
// power still loses the round.
TEST_F(CombosTest, TheArcadeEndMarkClearsTheWave) {
  const std::int32_t target = AddElement();
  ElementTable[target].MustBeKill = 1;
  Points.Round.TargetsLeft = 3;
  BehaviourValues.ArcadeOver = 1;
  scoring::CheckWaveCleared();
  EXPECT_EQ(Combos.Round.WaveCleared, 1);
  // ArcadeOver is still set, so this shows that lost power outranks it.
  BehaviourValues.FrankPower = 0;
  scoring::CheckWaveCleared();
  EXPECT_EQ(Combos.Round.WaveCleared, 0);
}

}  // namespace

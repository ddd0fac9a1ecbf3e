// Combinations paid in their window, layout sets and the wave test.
#include "world/scoring/combos.h"

#include "world/play_fixture.h"

namespace {

struct CombosTest : PlayField {
  void MakeCombo(std::initializer_list<std::int32_t> members, std::uint16_t points) {
    ComboDef& c = ComboDefs[ComboCount++];
    c = ComboDef{};
    for (std::int32_t m : members) c.Members[c.MemberCount++] = static_cast<std::int16_t>(m);
    c.Points = points;
    c.PosX = 200;
    c.PosY = 100;
  }
};

TEST_F(CombosTest, PaidBetween21And50TicksAfterTheShot) {
  const std::int32_t a = AddElement(), b = AddElement();
  MakeCombo({a, b}, 150);
  ElementTable[a].Power = 0;
  ActorDefTable[0].insFlags[2] = 64;  // b is in an ANGEL recipe
  ElementTable[b].FlyFrame = 2;
  LogicTick = 65;  // shot down here
  CheckCombos();
  EXPECT_TRUE(ComboDefs[0].Pending);
  for (LogicTick = 66; LogicTick <= 200 && Score == 0; ++LogicTick) RunComboChecks(false);
  EXPECT_EQ(LogicTick - 1, 90u) << "the first 30-tick step past the due tick";
  EXPECT_EQ(Score, 150);
  EXPECT_TRUE(ComboDefs[0].Closed);
  EXPECT_FALSE(ComboDefs[0].Pending);
  RunComboChecks(false);
  LogicTick = 120;
  RunComboChecks(false);
  EXPECT_EQ(Score, 150) << "paid once";
}

TEST_F(CombosTest, OneMemberStandingKeepsItOpen) {
  const std::int32_t a = AddElement(), b = AddElement();
  MakeCombo({a, b}, 100);
  ElementTable[a].Power = 0;
  CheckCombos();
  EXPECT_FALSE(ComboDefs[0].Pending);
  ElementTable[b].DeadForCombo = 1;
  CheckCombos();
  EXPECT_TRUE(ComboDefs[0].Pending);
}

TEST_F(CombosTest, APeersCombinationClosesWithoutPay) {
  const std::int32_t a = AddElement(), b = AddElement();
  MakeCombo({a, b}, 100);
  SinglePlayer = 0;
  IsNetClient = 1;
  LocalPlayerId = 0;
  ElementTable[a].Power = ElementTable[b].Power = 0;
  ElementTable[a].ShotDownTick = 10;
  ElementTable[a].LastShooter = 0;
  ElementTable[b].ShotDownTick = 12;
  ElementTable[b].LastShooter = 2;  // the last shot was a peer's
  CheckCombos();
  EXPECT_TRUE(ComboDefs[0].Closed);
  EXPECT_FALSE(ComboDefs[0].Pending);
  LogicTick = 1000;
  PayCombos();
  EXPECT_EQ(Score, 0);
}

TEST_F(CombosTest, LayoutSets) {
  LayoutCount = 2;
  for (LayoutDef* l : {&LayoutDefs[0], &LayoutDefs[1]}) {
    l->CellCount = 3;
    for (int k = 0; k < 3; ++k) l->CellDone[k] = 1;
    l->LastHitX = 320;
    l->LastHitY = 200;
  }
  LayoutDefs[0].RefDone = 0;  // never pays
  LayoutDefs[1].RefDone = 1;
  Difficulty = 2;
  CheckLayoutSets();
  EXPECT_EQ(Score, 300);
  EXPECT_EQ(LayoutDefs[1].GridValue, 300);
  EXPECT_TRUE(LayoutDefs[1].GridDone);
  EXPECT_FALSE(LayoutDefs[0].GridDone);
  EXPECT_EQ(LevelGoalCounters[0], 1u);
  ASSERT_FALSE(TestBoard.popups.empty());
  EXPECT_EQ(TestBoard.popups.back().x, 320);
  CheckLayoutSets();
  EXPECT_EQ(Score, 300);
}

// The leader gives the set's own mark, each copy its cell, at the sprite's
// place; a hit once the set is complete is not paid.
TEST_F(CombosTest, LayoutHitsMarkTheirCells) {
  const std::int32_t leader = AddElement(300, 200), first = AddElement(340, 200), second = AddElement(380, 210),
                     loose = AddElement();
  LayoutCount = 1;
  LayoutDefs[0] = LayoutDef{};
  LayoutDefs[0].CellCount = 2;
  LevelObjectDefs[leader].LayoutMaster = 1;
  for (const std::int32_t copy : {first, second}) {
    LevelObjectDefs[copy].LayoutCopy = 1;
    LevelObjectDefs[copy].LayoutCell = copy == first ? 0 : 1;
  }
  EXPECT_TRUE(MarkLayoutHit(loose)) << "no layout: paid as ever";
  EXPECT_FALSE(LayoutDefs[0].RefDone);
  EXPECT_TRUE(MarkLayoutHit(second));
  EXPECT_EQ(LayoutDefs[0].CellDone[1], 1);
  EXPECT_EQ(LayoutDefs[0].CellDone[0], 0);
  EXPECT_EQ(LayoutDefs[0].LastHitX, 380);
  EXPECT_EQ(LayoutDefs[0].LastHitY, 210);
  EXPECT_TRUE(MarkLayoutHit(leader));
  EXPECT_EQ(LayoutDefs[0].RefDone, 1);
  EXPECT_TRUE(MarkLayoutHit(first)) << "the last hit of an unfinished set";
  EXPECT_EQ(LayoutDefs[0].CellDone[0], 1);
  EXPECT_FALSE(MarkLayoutHit(first)) << "the set is complete";
  CheckLayoutSets();
  EXPECT_TRUE(LayoutDefs[0].GridDone);
  EXPECT_EQ(TestBoard.popups.back().x, 340);
  EXPECT_FALSE(MarkLayoutHit(second));
}

TEST_F(CombosTest, WaveCleared) {
  const std::int32_t target = AddElement();
  ElementTable[target].MustBeKill = 1;
  TargetsLeft = 3;
  CheckWaveCleared();
  EXPECT_EQ(WaveCleared, 0);
  ElementTable[target].Active = 0;
  CheckWaveCleared();
  EXPECT_EQ(WaveCleared, 1);
  FrankPower = 0;  // mode 0: the round is lost, not won
  CheckWaveCleared();
  EXPECT_EQ(WaveCleared, 0);
  FrankPower = 50;
  ElementTable[target].Active = 1;
  ForceWaveCleared = 1;
  Level11Phase = 4;
  CheckWaveCleared();
  EXPECT_EQ(WaveCleared, 1);
  EXPECT_EQ(RoundOver, 1);
}

}  // namespace

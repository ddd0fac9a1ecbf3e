// Weapons: clips, switching, upgrades, useless pick-ups, the blast and the burn.
#include "world/shooting/weapons.h"

#include "world/play_fixture.h"

namespace {

using WeaponsTest = PlayField;

// The tests put weapons, board and elements into a known state, call one shooting function and
// read back the counters, events or board commands it leaves. Board commands gather in TestBoard
// in the order they were sent, so a test clears them before it checks a second call. Switches also
// depend on LogicTick, which has to move on between two of them.
TEST_F(WeaponsTest, ClipsStopAtEightGiven) {
  // Eight limits what is given, not what is held: 7 becomes 8, but a count already at 9 is not cut
  // back.
  const struct { std::int32_t before, after; } rows[] = {{0, 1}, {7, 8}, {8, 8}, {9, 9}};
  for (const auto& r : rows) {
    TestBoard.clips[2] = r.before;
    shooting::AddWeaponClip(2);
    EXPECT_EQ(TestBoard.clips[2], r.after) << r.before;
  }
}

// The request at tick 110 comes 10 ticks after the first and is dropped, not kept for later. At
// 130 exactly 30 have passed, which is enough.
TEST_F(WeaponsTest, OneSwitchIn30Ticks) {
  PlayState.LogicTick = 100;
  shooting::RequestWeaponSwitch(2);
  PlayState.LogicTick = 110;
  shooting::RequestWeaponSwitch(3);
  ASSERT_EQ(TestBoard.commands.size(), 1u);
  EXPECT_EQ(TestBoard.commands[0], kBoardSwitch | 2u);
  EXPECT_EQ(TestBoard.emptyClicksCleared, 1);
  PlayState.LogicTick = 130;
  shooting::RequestWeaponSwitch(3);
  EXPECT_EQ(TestBoard.commands.size(), 2u);
}

// Levels 1 and 2 stand for -6 and -4 here. Asking for level 1 after level 2 would lower the value,
// so -4 stays.
TEST_F(WeaponsTest, SplashUpgradesNeverLower) {
  shooting::UpgradeWeaponSplash(4, 1);
  EXPECT_EQ(WeaponSplash[4], -6);
  EXPECT_EQ(WeaponSplashHalf[4], -3);
  EXPECT_TRUE(shooting::HasSplashUpgrade(4, 1));
  shooting::UpgradeWeaponSplash(4, 1);
  EXPECT_EQ(WeaponSplash[4], -6);
  shooting::UpgradeWeaponSplash(4, 2);
  shooting::UpgradeWeaponSplash(4, 1);
  EXPECT_EQ(WeaponSplash[4], -4);
  shooting::UpgradeWeaponSplash(9, 1);  // no such weapon
  shooting::UpgradeWeaponSplash(2, 3);  // no such level
  EXPECT_EQ(WeaponSplash[2], 30);
}

TEST_F(WeaponsTest, SecondClipUpgradeOnlyAddsAClip) {
  PlayState.CurrentWeapon = 2;
  shooting::UpgradeWeaponClip(2, 1);
  EXPECT_EQ(TestBoard.size[2], 8);
  EXPECT_EQ(TestBoard.clips[2], 1);
  EXPECT_TRUE(shooting::HasClipUpgrade(2, 1));
  // Clearing the owned mark lets the same upgrade run again. The size is already 8, so only the
  // clip count changes, from 1 to 2, and the mark stays clear.
  Weapons.ClipUpgradeOwned[2][1] = 0;
  shooting::UpgradeWeaponClip(2, 1);
  EXPECT_EQ(TestBoard.clips[2], 2);
  EXPECT_FALSE(shooting::HasClipUpgrade(2, 1)) << "the board already had that size";
  EXPECT_TRUE(TestBoard.commands.empty()) << "no switch off another weapon than the pistol";
}

// The argument is a single bit, not a weapon number. Bit 8 is weapon number 4 and joins the
// pistol's bit 1 to give 9, while 6 has two bits set and is refused.
TEST_F(WeaponsTest, GivingAWeapon) {
  shooting::GiveWeapon(8);  // the minigun, new
  EXPECT_EQ(TestBoard.owned, 9u);
  EXPECT_EQ(TestBoard.clips[4], 1);
  const std::vector<std::uint32_t> announce = {0, 0, kBoardReload | 4u, kBoardSwitch | 4u};
  EXPECT_EQ(TestBoard.commands, announce);

  TestBoard.commands.clear();
  // The tick moves well past the 30 tick limit, which would otherwise swallow the second switch.
  PlayState.LogicTick = 1000;
  shooting::GiveWeapon(8);  // owned already, with a clip: only the switch
  const std::vector<std::uint32_t> only = {kBoardSwitch | 4u};
  EXPECT_EQ(TestBoard.commands, only);
  EXPECT_EQ(TestBoard.clips[4], 1);

  TestBoard.commands.clear();
  shooting::GiveWeapon(6);  // not one weapon's bit
  EXPECT_TRUE(TestBoard.commands.empty());
}

TEST_F(WeaponsTest, UselessCartridges) {
  const std::int32_t carrier = AddElement(), pickup = AddElement();
  // The pick-up is found through the carrier's CarrierIndex, so the cartridge is set on the
  // carried element and the question is asked of the carrier.
  ElementTable[carrier].CarrierIndex = static_cast<std::int16_t>(pickup);
  TestBoard.owned = 1 | 2;  // pistol and shotgun
  Weapons.ClipUpgradeOwned[1][1] = 1;
  const struct {
    std::int32_t cartridge;
    bool useless;
  } rows[] = {{2, false},  {3, true},  {10, false}, {13, true},  {16, true}, {17, false}, {12, false},
              {30, false}, {32, true}, {60, true},  {61, false}, {7, false}, {-1, false}};
  for (const auto& r : rows) {
    LevelObjects.LevelObjectDefs[pickup].Cartridge = static_cast<std::int16_t>(r.cartridge);
    EXPECT_EQ(shooting::IsCartridgeUseless(carrier), r.useless) << r.cartridge;
  }
  LevelObjects.LevelObjectDefs[pickup].Cartridge = 3;
  EXPECT_FALSE(shooting::IsCartridgeUseless(pickup)) << "carries nothing";
  WorldOptions.SinglePlayer = 0;
  EXPECT_FALSE(shooting::IsCartridgeUseless(carrier)) << "never in a network game";
}

TEST_F(WeaponsTest, ZeroSplashFromTheConfigurationIsRefused) {
  // One zero refuses the whole row: the 30 and 50 beside it are not taken either, and the entry
  // stays 40.
  EXPECT_FALSE(shooting::SetSplashUpgradeValues(2, 30, 0, 50));
  EXPECT_EQ(SplashUpgradeTable[2][1], 40);
  EXPECT_TRUE(shooting::SetSplashUpgradeValues(2, 20, 25, 35));
  EXPECT_EQ(SplashUpgradeTable[2][2], 35);
  EXPECT_FALSE(shooting::SetClipUpgradeSizes(7, 1, 2));
}

// The three plain elements bring 180 points and a popup each. The egg is not paid at once but
// enters the chain list with the value 3.
TEST_F(WeaponsTest, BlastPaysTheFiringPlayerOnly) {
  for (std::int32_t x : {100, 150, 200}) AddElement(x, 100);
  const std::int32_t edge = AddElement(300, 100);  // on the rectangle's edge: outside
  const std::int32_t egg = AddElement(120, 120);
  ElementTable[egg].CreatedFlying = 2;
  ElementTable[egg].Action = kActionEgg;
  shooting::BlastElementsInRect(0, 0, 300, 200, 3, PlayState.LocalPlayerId);
  EXPECT_EQ(Points.Score, 180);
  EXPECT_EQ(TestBoard.popups.size(), 3u);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 3);
  EXPECT_EQ(ElementTable[0].Power, 0);
  EXPECT_EQ(ElementTable[edge].Power, 20);
  ASSERT_EQ(Points.Round.ChainList.count, 1);
  EXPECT_EQ(Points.Round.ChainList.slots[0], egg);
  EXPECT_EQ(Points.Round.ChainList.values[0], 3);

  // The first blast took their power, so it is restored before the second one can bring them down
  // again.
  for (int i = 0; i < 3; ++i) ElementTable[i].Power = 20;
  Points.Score = 0;
  GameEvents.LocalEventQueue.count = 0;
  shooting::BlastElementsInRect(0, 0, 300, 200, 3, 2);  // another player fired
  EXPECT_EQ(Points.Score, 0);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 3) << "still brought down";
}

// Both elements inside are queued as burned, but only one kill is counted; the carried one is left
// out.
TEST_F(WeaponsTest, BurnQueuesBurnedAndCountsKills) {
  const std::int32_t a = AddElement(50, 50), carried = AddElement(60, 60);
  AddElement(500, 50);  // outside
  LevelObjects.LevelObjectDefs[carried].Carried = 1;
  PlayState.CurrentLevel = 6;
  shooting::BurnElementsInRect(0, 0, 100, 100, 1);
  ASSERT_EQ(GameEvents.LocalEventQueue.count, 2);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].a, a);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].b, kActionBurned);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].c, 3 * 256);
  EXPECT_EQ(Points.Score, 40);
  EXPECT_EQ(Points.Round.KillCount, 1);
  EXPECT_EQ(PlayState.LevelGoalCounters[kGoalBlast], 1u);
}

}  // namespace

// Points: marks, multiplier, the cheer meter, shot-down events, cartridges and the chain price.
#include "world/scoring/points.h"

#include "world/play_fixture.h"

namespace {

using PointsTest = PlayField;

// A value is rounded down to a multiple of 5, multiplied, and feeds the meter at ten times the
// result: 7 becomes 5, giving score 105 and meter 50. Above 10000 the part past the ten-thousands
// is a deduction: 10050 takes 50 and moves the meter by -500. At multiplier 3 it would take 150
// from 100, so the score stops at 0 while the meter still falls by 1500.
TEST_F(PointsTest, AddPointsMarksMultiplierAndCheerOnly) {
  const struct {
    std::int32_t value;
    std::int32_t multiplier;  // 0: inactive
    std::uint8_t frozen;
    std::int32_t score, cheer;
    std::size_t popups;
  } rows[] = {
      // 9901..9904 round down to 9900 and are added; from 9905 a value only cheers.
      {0, 0, 0, 100, 0, 0},          {102, 0, 0, 100, 0, 0},        {50, 0, 1, 100, 0, 0},
      {10050, 0, 0, 50, -500, 1},    {10050, 3, 0, 0, -1500, 1},    {20050, 0, 0, 50, -500, 1},
      {7, 0, 0, 105, 50, 1},         {9900, 0, 0, 10000, 99000, 1}, {9905, 0, 0, 100, 99050, 0},
      {10000, 0, 0, 100, 100000, 0}, {3300, 3, 0, 10000, 99000, 1}, {3305, 3, 0, 100, 99150, 0},
  };
  for (const auto& r : rows) {
    // The expected meter values belong to single rows and are not running totals, so each row
    // needs a fresh start.
    scoring::RenewPoints();
    TestBoard.popups.clear();
    Points.Score = 100;
    Points.CheerThreshold = 1 << 30;  // the meter is watched here, not the cheer
    BehaviourValues.Round.MultiplierActive = r.multiplier != 0;
    // Zero in the table means no multiplier, so the stored factor becomes 1 and the flag above
    // stays off.
    Points.Round.ScoreMultiplier = r.multiplier ? r.multiplier : 1;
    BehaviourValues.Round.PointsLocked = r.frozen;
    scoring::AddPoints(r.value, 40, 60);
    EXPECT_EQ(Points.Score, r.score) << r.value << " x" << r.multiplier;
    EXPECT_EQ(Timer.CheerMeter.load(), r.cheer) << r.value << " x" << r.multiplier;
    EXPECT_EQ(TestBoard.popups.size(), r.popups) << r.value;
  }
  // The last row leaves no pop-up behind, so the one checked below can only come from this call.
  scoring::AddPoints(20, 40, 60);
  ASSERT_FALSE(TestBoard.popups.empty());
  EXPECT_EQ(TestBoard.popups.back().y, 40) << "the pop-up rises 20 pixels above the event";
}

// The host allows every client what the rules paid here, at the most a payment
// can add under any multiplier; a locked score is paid nothing and allows nothing.
TEST_F(PointsTest, RulePaymentsCountAtTheMostTheyCanAddAnywhere) {
  // The count assumes a multiplier of 3 although none is active: 7 rounds to 5 and counts 15, 400
  // counts 1200. 5000 would reach 15000 and is held at 9900. An explicit allowance replaces the
  // computed one, so 5 with 999 counts 999.
  const struct {
    std::int32_t value;
    std::uint8_t locked;
    std::int64_t allowed;  // -1: as the payment
    std::int64_t counted;
  } rows[] = {
      {0, 0, -1, 0},       {102, 0, -1, 0},     {10050, 0, -1, 0}, {7, 0, -1, 15},   {400, 0, -1, 1200},
      {3300, 0, -1, 9900}, {5000, 0, -1, 9900}, {400, 1, -1, 0},   {5, 0, 999, 999},
  };
  for (const auto& r : rows) {
    scoring::RenewPoints();
    BehaviourValues.Round.PointsLocked = r.locked;
    scoring::AddRulePoints(r.value, 40, 60, r.allowed);
    EXPECT_EQ(Points.RulePaid, r.counted) << r.value;
  }
  EXPECT_EQ(scoring::MostPaid(3305), kCheerOnly - 1) << "cheer-only at 3, but paid at 2";
}

// Five points are worth 50 on the meter. The first payment leaves it below the threshold and the
// mascot's state at -1; the second brings it to 100, which sets off the cheer and empties the
// meter. Either of two cheer states is accepted.
TEST_F(PointsTest, TheMeterAtItsThresholdMakesTheMascotCheer) {
  AddMascot();
  scoring::AddPoints(5, 0, 0);
  EXPECT_EQ(Timer.CheerMeter.load(), 50);
  EXPECT_EQ(Mascot.Round.FrankState, -1);
  scoring::AddPoints(5, 0, 0);
  EXPECT_EQ(Timer.CheerMeter.load(), 0);
  EXPECT_TRUE(Mascot.Round.FrankState == 7 || Mascot.Round.FrankState == 8) << Mascot.Round.FrankState;
}

// All three elements queue an event, but only the plain flyer raises KillCount; the carried and
// the periodic one do not. A slot without an element queues nothing.
TEST_F(PointsTest, ShotDownEventAndKillCount) {
  const std::int32_t flyer = AddElement(), carried = AddElement(), periodic = AddElement();
  ElementTable[carried].CreatedFlying = 2;
  LevelObjects.LevelObjectDefs[carried].Carried = 1;
  LevelObjects.LevelObjectDefs[periodic].Period = 3;
  for (std::int32_t s : {flyer, carried, periodic}) scoring::QueueShotDown(s);
  scoring::QueueShotDown(700);  // nothing there
  ASSERT_EQ(GameEvents.LocalEventQueue.count, 3);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].b, kActionFallDown);
  // The field packs two numbers: the recipe index in the low byte and the player slot times 256
  // above it. Recipe 0 with slot 3 gives 768.
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].c, 3 * 256) << "no death recipe, the host's slot";
  EXPECT_EQ(Points.Round.KillCount, 1);

  // The death recipe is the first whose kind meets the flyer's mask.
  ActorDefTable[0].dedCount = 2;
  // Kind 1 misses the flyer's mask and kind 4 meets it, so index 1 is chosen and the packed value
  // becomes 769.
  ActorDefTable[0].dedKind[0] = 1;
  ActorDefTable[0].dedKind[1] = 4;
  scoring::QueueShotDown(flyer);
  // Index 3, because the three events queued earlier are still in the queue.
  EXPECT_EQ(GameEvents.LocalEventQueue.events[3].c, 1 + 3 * 256);
}

TEST_F(PointsTest, CartridgesGoToTheLocalPlayerOnly) {
  const std::int32_t e = AddElement();
  LevelObjects.LevelObjectDefs[e].Cartridge = 3;
  // The state change is queued for a peer's pick-up too, but the local clips and weapon board stay
  // untouched.
  scoring::CollectCartridge(e, 0);  // a peer's pick-up
  ASSERT_EQ(GameEvents.LocalEventQueue.count, 1);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].type, kEventChangeState);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].b, kStateShotDown);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[0].c, kNoValue);
  EXPECT_EQ(TestBoard.clips[3], 0);
  EXPECT_TRUE(TestBoard.commands.empty());

  scoring::CollectCartridge(e, 3);  // the local player (the host's slot)
  EXPECT_EQ(TestBoard.clips[3], 1);
  ASSERT_EQ(TestBoard.commands.size(), 1u);
  EXPECT_EQ(TestBoard.commands[0], kBoardSwitch | 3u) << "on the pistol: switch to it";

  // Round time in mode 1 only; a client never queues the stop event.
  LevelObjects.LevelObjectDefs[e].Cartridge = 8;
  PlayState.RoundSeconds = 10;
  scoring::CollectCartridge(e, 3);
  EXPECT_EQ(PlayState.RoundSeconds.load(), 10);
  PlayState.GameMode = kGameModeAgainstClock;
  WorldOptions.SinglePlayer = 0;
  PlayState.IsNetClient = 1;
  // The client's own id has to match the player passed below, or the pick-up would count as a
  // peer's.
  PlayState.LocalPlayerId = 1;
  // Drops the events of the earlier pick-ups, so the zero checked at the end speaks for this call
  // alone.
  GameEvents.LocalEventQueue.count = 0;
  scoring::CollectCartridge(e, 1);
  EXPECT_EQ(PlayState.RoundSeconds.load(), 40);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
}

// The owned weapons are a bit mask that starts at 1: cartridge 60 adds 2 and gives 3, cartridge 64
// adds 32 and gives 33. The rows for 12 and -1 expect the starting values, so an unknown cartridge
// must change nothing.
TEST_F(PointsTest, CartridgeTable) {
  const struct {
    std::int32_t cartridge;
    std::uint32_t owned;
    std::int32_t splash4, pendingPistol;
  } rows[] = {
      {60, 3, -8, 5},                    // shotgun given
      {64, 33, -8, 5},                   // flamer given
      {34, 1, -6, 5},                    // minigun splash level 1
      {35, 1, -4, 5},  {16, 1, -8, 10},  // pistol clip level 1
      {12, 1, -8, 5},                    // no such upgrade
      {-1, 1, -8, 5},
  };
  for (const auto& r : rows) {
    shooting::RenewWeapons();
    // Upgrades write to the board and the weapon tables, so both are renewed for every row;
    // otherwise a later row would see the gains of an earlier one.
    InstallFakeBoard();
    spawning::FreeAllElements();
    const std::int32_t e = AddElement();
    LevelObjects.LevelObjectDefs[e].Cartridge = static_cast<std::int16_t>(r.cartridge);
    scoring::CollectCartridge(e, 3);
    EXPECT_EQ(TestBoard.owned, r.owned) << r.cartridge;
    EXPECT_EQ(WeaponSplash[4], r.splash4) << r.cartridge;
    EXPECT_EQ(TestBoard.size[1], r.pendingPistol) << r.cartridge;
  }
}

// The price is 10000 plus ten for each step counted from one, held between 10 and 100: step 8
// gives 10090, steps 9 and 12 both give 10100, and -3 is treated as step 0. Being above 10000, it
// is a deduction, and the running total falls by the same amount.
TEST_F(PointsTest, ChainPriceAndSteps) {
  const struct { std::int32_t step, value; } rows[] = {{0, 10010}, {8, 10090}, {9, 10100}, {12, 10100}, {-3, 10010}};
  for (const auto& r : rows) {
    BehaviourValues.Round.ChainStep = r.step;
    Points.Round.ChainPointsTotal = 0;
    EXPECT_EQ(scoring::TakeChainStepPoints(), r.value) << r.step;
    EXPECT_EQ(Points.Round.ChainPointsTotal, -(r.value - 10000));
  }

  const std::int32_t target = AddElement(), extra = AddElement(), flyer = AddElement();
  ElementTable[target].MustBeKill = 1;
  // The extra flyer's TAKE entry has no kill left to count: the chain leaves it be.
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSet;
  // The count is reached through a pointer, so it has to be aimed at TakeCount before the value
  // set below can be seen.
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCount;
  LevelObjects.TakeCount = 2;
  LevelObjects.TakeSet[0].Remaining = 0;
  LevelObjects.TakeSet[1].Remaining = 1;
  ElementTable[extra].TakeIndex = 0;
  ElementTable[flyer].TakeIndex = 1;
  Points.Score = 500;
  // The price loop left the step at -3; the kill below should start from step 0.
  BehaviourValues.Round.ChainStep = 0;
  EXPECT_TRUE(scoring::MarkChainTarget());
  EXPECT_EQ(Points.Round.ChainList.count, 1);
  EXPECT_EQ(Points.Round.ChainList.slots[0], target);
  EXPECT_TRUE(ElementTable[target].ChainMarked);
  EXPECT_TRUE(scoring::KillChainTarget());
  // Step 0 costs 10010, so 10 points come off: 500 becomes 490, and the step moves on to 1.
  EXPECT_EQ(Points.Score, 490);
  EXPECT_EQ(BehaviourValues.Round.ChainStep, 1);
  EXPECT_EQ(ElementTable[flyer].Power, 0);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 1);
  EXPECT_FALSE(scoring::KillChainTarget()) << "its power is spent";
  EXPECT_GT(ElementTable[extra].Power, 0);
}

}  // namespace

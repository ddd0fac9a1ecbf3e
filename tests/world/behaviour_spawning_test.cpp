// The spawning services of the behaviours: parking, TAKE credits, the egg pool's limit and throws, special launches.
#include "behaviour_world.h"
#include "world/behaviour/step.h"
#include "world/drawing/camera.h"
#include "world/level/rules.h"
#include "world/spawning/spawning.h"

namespace {

// Calls the real spawning services directly, while the passes run by Tick still use the recording
// hooks of the test world. A pool is a run of neighbouring slots that share one actor and one
// ACTION. A pass has to run before an egg is thrown, because the first stepped egg registers the
// pool. The tests then read from the slots which element was launched and with what values.
class Spawning : public BehaviourWorld {
 protected:
  // AddElement hands out slots in order, so the rest of the pool follows the returned slot as
  // first + 1, first + 2. With n at 0 the result is -1.
  int Pool(int action, int n) {
    const int a = AddActor("POOL");
    SetFly(a, {1, 2});
    int first = -1;
    for (int i = 0; i < n; ++i) {
      const int e = AddElement(a, action, 0.0f, 0.0f);
      if (first < 0) first = e;
    }
    return first;
  }
};

TEST_F(Spawning, ParkAndTakeCredits) {
  const int a = AddActor("A");
  const int e = AddElement(a, kActionFly, 5.0f, 6.0f);
  spawning::ParkElement(e);
  EXPECT_EQ(ElementTable[e].Action, kActionNothing);
  EXPECT_EQ(ElementTable[e].X, 10000.0f);
  EXPECT_EQ(ElementTable[e].Y, 0.0f);
  spawning::ParkElement(500);  // past ElementCount: nothing

  LevelObjects.TakeSet[0] = TakeEntry{};
  LevelObjects.TakeSet[0].Remaining = 3;
  LevelObjects.TakeSet[0].Count = 1;
  LevelObjects.TakeCount = 1;
  LevelObjects.CurrentTakeSet = LevelObjects.TakeSet;
  LevelObjects.CurrentTakeCount = &LevelObjects.TakeCount;
  ElementTable[e].TakeIndex = 0;
  PlayState.GameMode = kGameModeScoreChase;
  EXPECT_TRUE(spawning::ConsumeTakeCount(e));
  EXPECT_FALSE(spawning::ConsumeTakeCount(e));
  // Two calls bring Remaining from 3 to 1 and the second is already refused, so the grants stop
  // before Remaining gets to 0.
  EXPECT_EQ(LevelObjects.TakeSet[0].Remaining, 1);
  ElementTable[e].TakeIndex = 7;  // no such entry
  EXPECT_FALSE(spawning::ConsumeTakeCount(e));
  // In this mode the same missing entry 7 is granted, so the take set does not decide.
  PlayState.GameMode = kGameModeAgainstClock;
  EXPECT_TRUE(spawning::ConsumeTakeCount(e));
}

TEST_F(Spawning, EggsObeyTheLimitUnlessForced) {
  const int first = Pool(kActionEgg, 3);
  LevelObjects.Params.EggLimit = 2;
  LevelObjects.Params.EggSpeed = 10;
  LevelObjects.Params.EggMinTime = 1.0f;
  EXPECT_FALSE(spawning::EggLimitReached());
  Tick();  // the first egg registers the pool
  ASSERT_EQ(BehaviourValues.EggPoolStart, first);
  spawning::ThrowEgg(100, 100, 50, 0, 0, 5, false);
  spawning::ThrowEgg(100, 100, 50, 0, 0, 5, false);
  EXPECT_TRUE(spawning::EggLimitReached());
  spawning::ThrowEgg(100, 100, 50, 0, 0, 5, false);
  EXPECT_EQ(ElementTable[first + 2].Ballistic, 0);
  // The refused throw left slot first + 2 idle; the forced one goes past the limit of 2 and takes
  // it.
  spawning::ThrowEgg(100, 100, 50, 0, 0, 5, true);
  EXPECT_EQ(ElementTable[first + 2].Ballistic, 1);
  // A launched egg holds tenths: x 100 becomes 1000, and depth 50 becomes an AltState of 500.
  EXPECT_EQ(ElementTable[first].X, 1000.0f);
  EXPECT_LT(ElementTable[first].DepthSpeed, 0);
  EXPECT_EQ(ElementTable[first].AltState, 500);
}

TEST_F(Spawning, ABossAtOneSideAimsAcrossTheViewAndABossEggFliesAtItsOwnSpeed) {
  const int first = Pool(kActionEgg, 3);
  LevelObjects.Params.EggLimit = 5;
  LevelObjects.Params.BossEggSpeed = 25;
  Tick();
  Camera.CameraX = 1000;
  Camera.CameraY = 0;
  struct Row {
    int side;
    bool bossEgg;
    int depthSpeed;
    int aimX;  // 0: the random spread
  };
  const Row rows[] = {{-1, true, -25, 1800}, {1, true, -25, 200}, {1, false, -30, 200}, {0, false, -30, 0}};
  for (const Row& r : rows) {
    // Idles the pool again so that each row's egg lands in the first slot, the one read below.
    for (int i = 0; i < 3; ++i) ElementTable[first + i].Ballistic = 0;
    LevelRules.BossSide = r.side;
    BehaviourValues.BossThrowing = r.bossEgg ? 1 : 0;
    spawning::ThrowEgg(100, 0, 60, 0, 0, 5, !r.bossEgg);
    const Element& egg = ElementTable[first];
    EXPECT_EQ(egg.DepthSpeed, r.depthSpeed) << r.side;
    // The flight time in ticks: -180 / -50 and -180 / -60 both give 3 in whole numbers. Aims 800
    // to either side of CameraX 1000 then give (1800 - 100) * 10 / 3 = 5666 and (200 - 100) * 10 /
    // 3 = 333.
    const int n = (-3 * 60) / (2 * r.depthSpeed);
    if (r.aimX != 0) { EXPECT_EQ(egg.FallSpeedX, (r.aimX - 100) * 10 / n) << r.side; }
  }
  LevelRules.BossSide = 0;
  BehaviourValues.BossThrowing = 0;
}

TEST_F(Spawning, AThrowFromTheGlassDoesNotDivideByZero) {
  Pool(kActionEgg, 1);
  LevelObjects.Params.EggLimit = 5;
  LevelObjects.Params.EggSpeed = 100;
  Tick();
  // At depth 0 the flight time, worked out as in the boss test, is 0, and it is the divisor of the
  // sideways speed.
  spawning::ThrowEgg(0, 0, 0, 0, 0, 5, true);
  EXPECT_EQ(ElementTable[BehaviourValues.EggPoolStart].Ballistic, 1);
}

TEST_F(Spawning, SpecialsMatchByPowerElseTakeTheFirstIdleAndAlwaysGetAPosition) {
  const int first = Pool(kActionSpecial, 3);
  ElementTable[first + 1].Power = 30;
  Tick();
  spawning::LaunchSpecialElement(7, 8, 40, 30, 1);
  EXPECT_EQ(ElementTable[first + 1].Ballistic, 1);
  // The matched element gets depth 40 less the last argument, 1; the fallback launch below keeps
  // the full 40.
  EXPECT_EQ(ElementTable[first + 1].Depth, 39);
  EXPECT_EQ(ElementTable[first + 1].X, 70.0f);
  spawning::LaunchSpecialElement(9, 9, 40, 30, 1);  // no idle 30 left: the first idle one
  EXPECT_EQ(ElementTable[first].Ballistic, 1);
  EXPECT_EQ(ElementTable[first].Depth, 40);
  EXPECT_EQ(ElementTable[first].Y, 90.0f);
}

}  // namespace

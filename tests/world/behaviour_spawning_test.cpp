// The spawning services of the behaviours: parking, TAKE credits, the egg pool's limit and throws, special launches.
#include "behaviour_world.h"
#include "world/behaviour/step.h"
#include "world/drawing/camera.h"
#include "world/level/rules.h"
#include "world/spawning/spawning.h"

namespace {

class Spawning : public BehaviourWorld {
 protected:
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
  ParkElement(e);
  EXPECT_EQ(ElementTable[e].Action, kActionNothing);
  EXPECT_EQ(ElementTable[e].X, 10000.0f);
  EXPECT_EQ(ElementTable[e].Y, 0.0f);
  ParkElement(500);  // past ElementCount: nothing

  TakeSet[0] = TakeEntry{};
  TakeSet[0].Remaining = 3;
  TakeSet[0].Count = 1;
  TakeCount = 1;
  CurrentTakeSet = TakeSet;
  CurrentTakeCount = &TakeCount;
  ElementTable[e].TakeIndex = 0;
  GameMode = 0;
  EXPECT_TRUE(ConsumeTakeCount(e));
  EXPECT_FALSE(ConsumeTakeCount(e));
  EXPECT_EQ(TakeSet[0].Remaining, 1);
  ElementTable[e].TakeIndex = 7;  // no such entry
  EXPECT_FALSE(ConsumeTakeCount(e));
  GameMode = 1;
  EXPECT_TRUE(ConsumeTakeCount(e));
}

TEST_F(Spawning, EggsObeyTheLimitUnlessForced) {
  const int first = Pool(kActionEgg, 3);
  LevelEggLimit = 2;
  LevelEggSpeed = 10;
  LevelEggMinTime = 1.0f;
  EXPECT_FALSE(EggLimitReached());
  Tick();  // the first egg registers the pool
  ASSERT_EQ(EggPoolStart, first);
  ThrowEgg(100, 100, 50, 0, 0, 5, false);
  ThrowEgg(100, 100, 50, 0, 0, 5, false);
  EXPECT_TRUE(EggLimitReached());
  ThrowEgg(100, 100, 50, 0, 0, 5, false);
  EXPECT_EQ(ElementTable[first + 2].Ballistic, 0);
  ThrowEgg(100, 100, 50, 0, 0, 5, true);
  EXPECT_EQ(ElementTable[first + 2].Ballistic, 1);
  EXPECT_EQ(ElementTable[first].X, 1000.0f);
  EXPECT_LT(ElementTable[first].DepthSpeed, 0);
  EXPECT_EQ(ElementTable[first].AltState, 500);
}

TEST_F(Spawning, ABossAtOneSideAimsAcrossTheViewAndABossEggFliesAtItsOwnSpeed) {
  const int first = Pool(kActionEgg, 3);
  LevelEggLimit = 5;
  LevelBossEggSpeed = 25;
  Tick();
  CameraX = 1000;
  CameraY = 0;
  struct Row {
    int side;
    bool bossEgg;
    int depthSpeed;
    int aimX;  // 0: the random spread
  };
  const Row rows[] = {{-1, true, -25, 1800}, {1, true, -25, 200}, {1, false, -30, 200}, {0, false, -30, 0}};
  for (const Row& r : rows) {
    for (int i = 0; i < 3; ++i) ElementTable[first + i].Ballistic = 0;
    BossSide = r.side;
    BossThrowing = r.bossEgg ? 1 : 0;
    ThrowEgg(100, 0, 60, 0, 0, 5, !r.bossEgg);
    const Element& egg = ElementTable[first];
    EXPECT_EQ(egg.DepthSpeed, r.depthSpeed) << r.side;
    const int n = (-3 * 60) / (2 * r.depthSpeed);
    if (r.aimX != 0) { EXPECT_EQ(egg.FallSpeedX, (r.aimX - 100) * 10 / n) << r.side; }
  }
  BossSide = 0;
  BossThrowing = 0;
}

TEST_F(Spawning, AThrowFromTheGlassDoesNotDivideByZero) {
  Pool(kActionEgg, 1);
  LevelEggLimit = 5;
  LevelEggSpeed = 100;
  Tick();
  ThrowEgg(0, 0, 0, 0, 0, 5, true);
  EXPECT_EQ(ElementTable[EggPoolStart].Ballistic, 1);
}

TEST_F(Spawning, SpecialsMatchByPowerElseTakeTheFirstIdleAndAlwaysGetAPosition) {
  const int first = Pool(kActionSpecial, 3);
  ElementTable[first + 1].Power = 30;
  Tick();
  LaunchSpecialElement(7, 8, 40, 30, 1);
  EXPECT_EQ(ElementTable[first + 1].Ballistic, 1);
  EXPECT_EQ(ElementTable[first + 1].Depth, 39);
  EXPECT_EQ(ElementTable[first + 1].X, 70.0f);
  LaunchSpecialElement(9, 9, 40, 30, 1);  // no idle 30 left: the first idle one
  EXPECT_EQ(ElementTable[first].Ballistic, 1);
  EXPECT_EQ(ElementTable[first].Depth, 40);
  EXPECT_EQ(ElementTable[first].Y, 90.0f);
}

}  // namespace

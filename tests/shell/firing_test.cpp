// Firing by the weapons' patterns on the real weapon board, and the shot walk
// through a target layer, with the hit tests scripted.
#include "shell/firing.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "shell/game_state.h"
#include "shell/ui/weapon_board.h"
#include "world/game_event.h"
#include "world/layers.h"
#include "world/play_state.h"
#include "world/points.h"
#include "world/weapons.h"

namespace {

int g_elementTests = 0;
std::int32_t g_pixelHit = 0;
std::int32_t CountElementTests(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*,
                               float*, std::int32_t*) {
  ++g_elementTests;
  return -1;
}
std::int32_t PixelHit(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return g_pixelHit; }

class FiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShotState();
    ResetWeaponBoardState();
    ResetWeaponBoard(640, 480, nullptr);
    ResetPoints();
    ResetLayers();
    ResetGameEvents();
    ResetShellState();
    MenuOverlay = 0;
    LogicTick = 1000;
    g_elementTests = 0;
    g_pixelHit = 0;
    ShotTestHooks t{};
    t.hitTestElements = CountElementTests;
    t.hitSceneryPixel = PixelHit;
    SetShotTestHooks(t);
  }
  void TearDown() override {
    ResetShotState();
    ResetWeaponBoardState();
    ResetPoints();
    ResetLayers();
    ResetGameEvents();
    ResetShellState();
  }
  static void Arm(std::int32_t weapon) {
    SetOwnedWeapons(0x3F);
    SetClipCount(weapon, 2);
    ReloadWeapon(weapon);
    SelectWeapon(weapon);
    CurrentWeapon = weapon;
  }
  // One press, then the button held for `passes` - 1 more passes.
  static void PressAndHold(int passes) {
    for (int i = 0; i < passes; ++i) {
      FireHeld = 1;
      FireHeldLast = i > 0;
      RunShotStep();
      ++LogicTick;
    }
  }
};

TEST_F(FiringTest, EachWeaponSpendsAndTestsByItsPattern) {
  const struct {
    std::int32_t weapon;
    int passes;
    int shots, tests;
    std::int32_t roundsSpent;
  } rows[] = {
      {1, 12, 1, 1, 1},   // a press of the pistol: one round, one test
      {2, 12, 1, 11, 1},  // the shotgun: one round, then ten pellets
      {5, 12, 1, 11, 1},  // the laser: ten further beams
      {6, 40, 1, 31, 1},  // the flamer: thirty further flames
  };
  for (const auto& r : rows) {
    SetUp();
    Arm(r.weapon);
    const std::int32_t before = GetRoundsLeft(0);
    ASSERT_GT(before, 0) << r.weapon;
    PressAndHold(r.passes);
    EXPECT_EQ(Shot.ShotCount, r.shots) << r.weapon;
    EXPECT_EQ(g_elementTests, r.tests) << r.weapon;
    EXPECT_EQ(before - GetRoundsLeft(0), r.roundsSpent) << r.weapon;
  }
}

TEST_F(FiringTest, AnEmptyClipOnlyClicks) {
  Arm(1);
  while (GetRoundsLeft(0) > 0) FireRound();
  PressAndHold(1);
  EXPECT_EQ(Shot.ShotCount, 0);
  EXPECT_EQ(g_elementTests, 0);
}

TEST_F(FiringTest, ATargetLayerHitScoresThirtyAndStartsItsFall) {
  Arm(1);
  LayerCount = 1;
  LayerTable[0].CollisionKind = 1;
  LayerTable[0].ShotState = 0;
  LayerTable[0].Depth = 50;
  g_pixelHit = 1;
  Score = 0;
  PressAndHold(1);
  EXPECT_EQ(Score, 30);
  EXPECT_EQ(Shot.HitCount, 1);
  ASSERT_EQ(LocalEventQueue.count, 1);
  const GameEvent& ev = LocalEventQueue.events[0];
  EXPECT_EQ(ev.type, kEventChangeState);
  EXPECT_EQ(ev.a, 0);
  EXPECT_EQ(ev.b, kStateHitLayer);
  EXPECT_EQ(ev.c, -50);
}

}  // namespace

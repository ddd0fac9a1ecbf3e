// The round tick's rules: the mode-1 goal, the respawn gate latch, the falling
// target layer, the target counter, the pause key and the multiplier cap.
#include "shell/round_tick.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/ui/hud_panel.h"
#include "world/behaviour/state.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/round_prep.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

namespace {

class RoundTickTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    shell::ResetRoundState();
    shell::RenewShellState();
    scoring::RenewPoints();
    behaviour::ResetBehaviourState();
    ui::RenewHudPanel();
  }
};

TEST_F(RoundTickTest, ModeOneGoal) {
  const struct {
    std::int32_t level, score;
    bool bonus, reached;
  } rows[] = {{7, 199999, false, false},    {7, 200000, false, true},     {5, 100000, false, true},
              {10, 599999, false, false},   {12, 99999999, false, false}, {20, 99999999, false, false},
              {21, 99999999, false, false}, {21, 0, true, true},          {7, 0, true, true}};
  for (const auto& r : rows)
    EXPECT_EQ(shell::RoundGoalReached(r.level, r.score, 100000, r.bonus), r.reached) << r.level << " " << r.score;
}

TEST_F(RoundTickTest, PeriodOfZeroNeverMatches) {
  EXPECT_TRUE(shell::IsTickMultiple(300, 300));
  EXPECT_FALSE(shell::IsTickMultiple(301, 300));
  EXPECT_FALSE(shell::IsTickMultiple(0, 0));
  EXPECT_FALSE(shell::IsTickMultiple(60, -60));
}

TEST_F(RoundTickTest, RespawnGate) {
  RespawnGateInput in{1, 10, 5, 50, 0, 10, 100, true, false};
  Round.SpawnGateTick = 1000;
  // Mode 1: 5 out against a threshold of 5 opens the gate for 3,600 ticks.
  EXPECT_FALSE(shell::StepRespawnGate(in));
  EXPECT_EQ(Round.SpawnThreshold, 5);
  EXPECT_EQ(Round.FlyersOut, 5);
  EXPECT_EQ(Round.SpawnOpen, 1);
  EXPECT_EQ(Round.SpawnGateTick, 3700u);
  // The latch holds while the queue waits, though more are out now.
  in.queueCount = 1;
  in.logicTick = 600;  // GOTIME 10: every 600 ticks
  EXPECT_TRUE(shell::StepRespawnGate(in));
  EXPECT_EQ(Round.SpawnOpen, 1);
  // An empty queue closes it.
  in.queueCount = 0;
  in.logicTick = 601;
  EXPECT_FALSE(shell::StepRespawnGate(in));
  EXPECT_EQ(Round.SpawnOpen, 0);
  // Mode 0: flyers capped by the targets left; below 6 flyers a 600-tick wait.
  shell::ResetRoundState();
  RespawnGateInput m0{0, 4, 2, 50, 3, 0, 100, false, false};
  EXPECT_FALSE(shell::StepRespawnGate(m0));  // not the authority
  EXPECT_EQ(Points.Round.TargetsLeft, 1);
  EXPECT_EQ(Round.FlyersOut, 1);
  EXPECT_EQ(Round.SpawnThreshold, 2);
  EXPECT_EQ(Round.SpawnOpen, 1);
  EXPECT_EQ(Round.SpawnGateTick, 700u);
  // Already open with fewer than 15 flyers: 600 again; 15 or more: 1,800.
  m0.flyerCount = 14;
  m0.openTakeSum = 3;
  EXPECT_FALSE(shell::StepRespawnGate(m0));
  EXPECT_EQ(Round.SpawnGateTick, 700u);
  m0.flyerCount = 20;
  EXPECT_FALSE(shell::StepRespawnGate(m0));
  EXPECT_EQ(Round.SpawnGateTick, 1900u);
  // A closed gate opens once its tick has passed; a GOTIME of 0 never divides.
  shell::ResetRoundState();
  RespawnGateInput late{0, 20, 10, 10, 100, 0, 50, true, false};
  Round.SpawnGateTick = 40;
  EXPECT_TRUE(shell::StepRespawnGate(late));
  EXPECT_EQ(Round.SpawnOpen, 1);
}

TEST_F(RoundTickTest, TargetLayerFalls) {
  Layer l{};
  l.ShotState = 1;
  l.HitValue = kLayerFallStart;
  l.Push = 30;
  shell::FallTargetLayer(l, true, 1.0f);
  EXPECT_FLOAT_EQ(l.ScrollY, 50.0f);
  EXPECT_EQ(l.HitValue, -45);
  EXPECT_FLOAT_EQ(l.ScrollX, 30.0f);
  shell::FallTargetLayer(l, false, 1.0f);
  EXPECT_EQ(l.HitValue, -45);
  EXPECT_FLOAT_EQ(l.ScrollY, 95.0f);
  int passes = 0;
  while (l.ShotState == 1 && passes < 1000) {
    shell::FallTargetLayer(l, true, 1.0f);
    ++passes;
  }
  EXPECT_EQ(l.ShotState, 2);
  EXPECT_LT(l.ScrollY, kLayerGoneY);
  Layer intact{};
  shell::FallTargetLayer(intact, true, 1.0f);
  EXPECT_FLOAT_EQ(intact.ScrollY, 0.0f);
}

TEST_F(RoundTickTest, TargetCounterNeverNegative) {
  EXPECT_EQ(shell::ComputeTargetCounter(10, 2, 1), 8);
  EXPECT_EQ(shell::ComputeTargetCounter(3, 0, 0), 0);
  EXPECT_EQ(shell::ComputeTargetCounter(1, 0, 5), 0);
}

TEST_F(RoundTickTest, PauseKeyInANetworkGame) {
  EXPECT_TRUE(shell::PauseKeyAllowed(false, false, true, 0));
  EXPECT_FALSE(shell::PauseKeyAllowed(false, false, false, 3));
  EXPECT_TRUE(shell::PauseKeyAllowed(false, false, false, 4));
  EXPECT_FALSE(shell::PauseKeyAllowed(true, false, true, 100));
  Round.WeaponBoardOpen = 1;
  EXPECT_FALSE(shell::PauseKeyAllowed(false, false, true, 100));
}

TEST_F(RoundTickTest, MultiplierCapsAtThree) {
  std::uint64_t tick = 30;
  for (int i = 0; i < 5; ++i) {
    ui::ClearHudFlash();
    HudPanelModule.Hud.MeterLevel = 9;
    shell::StepMultiplier(tick);
    EXPECT_EQ(BehaviourValues.Round.MultiplierActive, 1);
    EXPECT_EQ(Round.MultiplierEndTick, tick + kMultiplierTicks);
    EXPECT_EQ(HudPanelModule.Hud.draining, 0);
    tick += kMultiplierTicks + 1;
    shell::StepMultiplier(tick);
    EXPECT_EQ(BehaviourValues.Round.MultiplierActive, 0);
    EXPECT_EQ(HudPanelModule.Hud.draining, 1);  // its end runs the full meter down
  }
  EXPECT_EQ(Points.Round.ScoreMultiplier, kMultiplierCap);
}

TEST_F(RoundTickTest, SkyAndCloudsDriftByTheirPeriodsInTheLevelsDirection) {
  const struct {
    bool right, clouds;
    std::uint64_t tick;
    std::int32_t sky, cloud;  // the offsets after the step
  } rows[] = {
      {true, true, 4, 701, -110},   // the sky wraps past 900 by twice its width
      {true, false, 4, 701, -111},  // the menu moves no clouds
      {true, true, 3, 900, -110},   // not the sky's tick
      {false, true, 4, 899, 900},   // left: the cloud wraps to 900 below -10 - width
  };
  for (const auto& r : rows) {
    level::RenewLayers();
    Layers.LayerCount = 3;
    LayerTable[0].Sky = 1;
    LayerTable[0].CloudSkyValue = 2;
    LayerTable[0].OffsetX = 900;
    LayerTable[0].PictureWidth = 100;
    LayerTable[1].Cloud = 1;
    LayerTable[1].CloudSkyValue = 1;
    LayerTable[1].OffsetX = -111;
    LayerTable[1].PictureWidth = 100;
    LayerTable[2].OffsetX = 5;  // neither: it stays
    LayerTable[2].CloudSkyValue = 1;
    RoundPrep.LayerDriftRight = r.right;
    PlayState.LogicTick = r.tick;
    shell::DriftSkyLayers(r.clouds);
    EXPECT_EQ(LayerTable[0].OffsetX, r.sky) << r.tick << r.right << r.clouds;
    EXPECT_EQ(LayerTable[1].OffsetX, r.cloud) << r.tick << r.right << r.clouds;
    EXPECT_EQ(LayerTable[2].OffsetX, 5);
  }
  level::RenewLayers();
  RoundPrep.LayerDriftRight = 0;
}

// Slots 0..4 the posts, 5..9 their protectors, 10 the egg, 11 its field, 12 the marker.
TEST_F(RoundTickTest, LevelTenPostsKnockOutTheirProtectorsThenOpenTheEgg) {
  for (Element& e : ElementTable) e = Element{};
  Elements.ElementCount = 13;
  for (int i = 0; i < 5; ++i) {
    LevelTenPoles[i] = i;
    LevelTenPoleTops[i] = 5 + i;
    ElementTable[5 + i].Power = 10;
  }
  RoundPrep.LevelTenEgg = 10;
  RoundPrep.LevelTenMarker = 12;
  std::snprintf(ElementTable[11].Name, sizeof ElementTable[11].Name, "JAJOFIELD");
  ElementTable[10].LayerBits = 6;
  ElementTable[12].Energy = 5;
  ElementTable[12].InitialEnergy = 100;  // its gauge at 5 %
  LevelObjects.Params.MamaPar[0] = 10;
  // Posts 1 and 2 down: protector 2 only.
  ElementTable[0].FlyFrame = ElementTable[1].FlyFrame = 1;
  shell::LevelTenPosts();
  EXPECT_EQ(ElementTable[12].FlyFrame, 1);  // the marker's gauge fell below MAMAPAR
  const std::int16_t afterTwo[5] = {10, 0, 10, 10, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ElementTable[5 + i].Power, afterTwo[i]) << i;
  EXPECT_EQ(ElementTable[11].FlyFrame, 0);
  // Every post down: all five protectors, then the egg's field opens once.
  for (int i = 0; i < 5; ++i) ElementTable[i].FlyFrame = 1;
  shell::LevelTenPosts();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ElementTable[5 + i].Power, 0) << i;
  EXPECT_EQ(ElementTable[11].FlyFrame, 4);
  EXPECT_EQ(ElementTable[10].Destroyable, 1);
  EXPECT_EQ(ElementTable[10].LayerBits, 0u);
  EXPECT_EQ(ElementTable[9].Ballistic, 1);
  // A level without one of the names skips the rule.
  ElementTable[11].FlyFrame = 0;
  ElementTable[9].Ballistic = 0;
  LevelTenPoleTops[2] = -1;
  shell::LevelTenPosts();
  EXPECT_EQ(ElementTable[11].FlyFrame, 0);
  for (Element& e : ElementTable) e = Element{};
  Elements.ElementCount = 0;
  play::RenewRoundPrep();
  level::ResetLevelParameters();
}

}  // namespace

// Start-up's hook tables: every entry that has a real function points at it.
#include "shell/game_hooks.h"

#include <gtest/gtest.h>

#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "world/behaviour_hooks.h"
#include "world/level_load.h"
#include "world/mascot.h"
#include "world/play_state.h"
#include "world/points.h"
#include "world/snow.h"
#include "world/sparkle.h"

namespace {

class GameHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBehaviourHooks();
    SetLevelLoadHooks(LevelLoadHooks{});
    ResetPoints();
    ResetMascot();
    ResetRoundState();
    InstallGameHooks();
  }
  void TearDown() override {
    ResetBehaviourHooks();
    SetLevelLoadHooks(LevelLoadHooks{});
    ResetCampaignState();
    ResetPoints();
    ResetMascot();
  }
};

TEST_F(GameHooks, TheLevelLoaderCallsTheShell) {
  const LevelLoadHooks& h = GetLevelLoadHooks();
  EXPECT_EQ(h.prepare_level_switch, &PrepareLevelSwitch);
  EXPECT_EQ(h.reset_clocks, &ResetClocks);
  EXPECT_NE(h.queue_respawn, nullptr);
}

TEST_F(GameHooks, TheBehavioursReachThePlayCore) {
  Score = 0;
  Hooks().addPoints(150, 320, 240);
  EXPECT_EQ(Score, 150);
}

TEST_F(GameHooks, TheBehavioursReachTheParticlesAndTheStarTrails) {
  ResetSnow();
  ClearParticles();
  Hooks().addParticle(100, 200, 40, 1, 3, -4);
  const Particle& p = Particles[0];
  EXPECT_EQ(p.life, 9);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(p.vx, 3);
  Hooks().resetStarTrail(2, 50, 60);
  EXPECT_EQ(StarTrails[2].posX, 50);
  EXPECT_EQ(StarTrails[2].posY, 60);
  // A slot out of range ends its animation at once instead of looping on.
  EXPECT_TRUE(Hooks().stepFrameAnim(-1));
  ResetSnow();
}

TEST_F(GameHooks, RoundValuesStartEveryLevelAfresh) {
  ScoreMultiplier = 3;
  TargetsLeft = 2;
  FrankState = 4;
  Round.TargetEndCalls = 9;
  ResetRoundValues();
  EXPECT_EQ(ScoreMultiplier, 1);
  EXPECT_EQ(TargetsLeft, 110);
  EXPECT_EQ(FrankState, -1);
  EXPECT_EQ(Round.TargetEndCalls, 0);
}

}  // namespace

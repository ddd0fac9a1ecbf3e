// The world's named values: a fresh record holds what the module's reset gives,
// and the reset brings back what a test left behind.
#include <gtest/gtest.h>

#include <memory>

#include "world/actor_def.h"
#include "world/behaviour_state.h"
#include "world/round_prep.h"
#include "world/scene_draw.h"
#include "world/shared_resources.h"
#include "world/shots.h"
#include "world/snow.h"

namespace {

// The start-up values once came from a reset run at static initialisation;
// the records hold them themselves now.
TEST(WorldReset, FreshRecordsHoldTheValuesTheResetsGave) {
  const auto snow = std::make_unique<SnowValues>();
  EXPECT_EQ(snow->SnowFalling, 1);
  EXPECT_EQ(snow->SnowShiftX, 10);
  EXPECT_EQ(snow->SnowFactorX, 10);
  for (const Particle& p : snow->Particles) EXPECT_EQ(p.life, -1) << "a particle starts free";
  const auto shots = std::make_unique<ShotValues>();
  EXPECT_EQ(shots->AimAssistStep, 4);
  EXPECT_EQ(shots->AimTarget, -1);
  EXPECT_EQ(shots->AimLastTarget, -1);
  const auto scene = std::make_unique<SceneDrawValues>();
  EXPECT_EQ(scene->DetailLayerShadows, 1);
  EXPECT_EQ(scene->BossGaugeWatched, -1);
  const auto behaviour = std::make_unique<BehaviourStateValues>();
  EXPECT_EQ(behaviour->ActiveLayerMask, 8u);
  EXPECT_EQ(behaviour->SightTilt, 90);
  const auto prep = std::make_unique<RoundPrepValues>();
  EXPECT_EQ(prep->ShotSfxFirst, -1);
  EXPECT_EQ(prep->LevelTwoProps[10], -1);
  EXPECT_EQ(prep->SnowLevelValue, 10);
}

TEST(WorldReset, EachResetBringsBackItsWholeRecord) {
  ChooseListCount = 3;
  RunTargetCount = 2;
  ScaleFactor = 2.0f;
  ActiveLayerMask = 0;
  ChBusy[2] = 1;
  Particles[4].life = 5;
  SnowFalling = 0;
  AimTarget = 7;
  BossGaugeWatched = 2;
  LevelTenEgg = 4;
  RicochetVoices[1] = 9;
  BonusVoice = 3;

  ResetActorDefs();
  ResetBehaviourState();
  ResetSnow();
  ResetShots();
  ResetSceneDraw();
  ResetRoundPrep();
  ResetSharedResources();

  EXPECT_EQ(ChooseListCount, 0);
  EXPECT_EQ(RunTargetCount, 0);
  EXPECT_EQ(ScaleFactor, 1.0f);
  EXPECT_EQ(ActiveLayerMask, 8u);
  EXPECT_EQ(ChBusy[2], 0);
  EXPECT_EQ(Particles[4].life, -1);
  EXPECT_EQ(SnowFalling, 1);
  EXPECT_EQ(AimTarget, -1);
  EXPECT_EQ(BossGaugeWatched, -1);
  EXPECT_EQ(LevelTenEgg, -1);
  EXPECT_EQ(RicochetVoices[1], 0);
  EXPECT_EQ(BonusVoice, 0);
}

}  // namespace

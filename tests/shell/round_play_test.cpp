// The demo's LEVEL05 through the real level load, then round passes with a
// scripted shot: the hit's points arrive, the shot and hit counts move.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/input.h"
#include "platform/pak.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/round_tick.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/display_fixture.h"
#include "world/level/load.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_game::FirstFlyer;
using demo_game::HitFirstFlyer;

class RoundPlay : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
};

bool LoadLevelFive() {
  try {
    level::LoadLevel("LEVEL05");
  } catch (const demo_game::Fatal& f) {
    ADD_FAILURE() << f.text;
    return false;
  }
  return Elements.ElementCount > 0;
}

// 400 round passes with a press every 20 and a reload between; whether a flyer was seen.
bool PlayRound() {
  Shell.GameState = kStateRound;
  PlayState.MenuOverlay = 0;
  ShotTestHooks tests{};
  tests.hitTestElements = HitFirstFlyer;
  shell::SetShotTestHooks(tests);
  InputLayer.MouseX = 320;
  InputLayer.MouseY = 240;
  bool sawFlyer = false;
  for (int pass = 0; pass < 400; ++pass) {
    ++PlayState.LogicTick;
    PlayState.ShellFlags.TickAdvanced = 1;
    Shell.FireHeld = pass % 20 == 0 ? 1 : 0;
    Shell.ReloadHeld = pass % 20 == 10 ? 1 : 0;
    sawFlyer |= FirstFlyer() >= 0;
    shell::RunRoundTick();
    shell::FinishRoundCall();
  }
  return sawFlyer;
}

TEST_F(RoundPlay, AScriptedShotOnLevelFiveCountsPoints) {
  PlayState.CurrentLevel = 5;
  Points.Score = 0;
  ASSERT_TRUE(LoadLevelFive());
  ASSERT_TRUE(PlayRound());
  EXPECT_GT(Shot.Round.ShotCount, 0);
  EXPECT_GT(Shot.Round.HitCount, 0);
  EXPECT_GT(Points.Score, 0);
}

// The statistics of the second round count only its own shots and hits.
TEST_F(RoundPlay, EachRoundCountsItsOwnShotsAndHits) {
  PlayState.CurrentLevel = 5;
  ASSERT_TRUE(LoadLevelFive());
  ASSERT_TRUE(PlayRound());
  const std::int32_t firstShots = Shot.Round.ShotCount;
  ASSERT_GT(firstShots, 0);
  ASSERT_GT(Shot.Round.HitCount, 0);
  ASSERT_TRUE(LoadLevelFive());
  EXPECT_EQ(Shot.Round.ShotCount, 0);
  EXPECT_EQ(Shot.Round.HitCount, 0);
  ASSERT_TRUE(PlayRound());
  EXPECT_GT(Shot.Round.ShotCount, 0);
  EXPECT_LE(Shot.Round.ShotCount, firstShots) << "the first round's shots were counted again";
  EXPECT_GT(Shot.Round.HitCount, 0);
}

}  // namespace

#endif

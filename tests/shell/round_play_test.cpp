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
#include "world/actor_def.h"
#include "world/behaviour_hooks.h"
#include "world/display_fixture.h"
#include "world/element.h"
#include "world/game_options.h"
#include "world/level_load.h"
#include "world/play_state.h"
#include "world/points.h"
#include "world/script.h"
#include "world/shared_resources.h"
#include "world/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

// The element the scripted shot hits: the first flyer of the level (the demo's
// flyers carry their points as their actor's POWER, paid by the killing shot).
std::int32_t FirstFlyer() {
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    const Element& e = ElementTable[i];
    if (e.Action == 1 && e.ActorDefIndex >= 0 && ActorDefTable[e.ActorDefIndex].flyCount > 0) return i;
  }
  return -1;
}
std::int32_t HitFirstFlyer(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* cx, std::int32_t* cy,
                           float* strength, std::int32_t* side) {
  *cx = *cy = 0;
  *strength = 1.0f;
  *side = 0;
  return FirstFlyer();
}

class RoundPlay : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(ServeLevelLoadRequests, false);
  }
};

TEST_F(RoundPlay, AScriptedShotOnLevelFiveCountsPoints) {
  CurrentLevel = 5;
  try {
    LoadLevel("LEVEL05");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  ASSERT_GT(ElementCount, 0);
  GameState = kStateRound;
  MenuOverlay = 0;
  Score = 0;
  ShotTestHooks tests{};
  tests.hitTestElements = HitFirstFlyer;
  SetShotTestHooks(tests);
  MouseX = 320;
  MouseY = 240;
  bool sawFlyer = false;
  for (int pass = 0; pass < 400; ++pass) {
    ++LogicTick;
    TickAdvanced = 1;
    FireHeld = pass % 20 == 0 ? 1 : 0;
    ReloadHeld = pass % 20 == 10 ? 1 : 0;
    sawFlyer |= FirstFlyer() >= 0;
    RunRoundTick();
    FinishRoundCall();
  }
  ASSERT_TRUE(sawFlyer);
  EXPECT_GT(Shot.ShotCount, 0);
  EXPECT_GT(Shot.HitCount, 0);
  EXPECT_GT(Score, 0);
}

}  // namespace

#endif

// Round rules through the game as it runs: the demo levels loaded for real,
// the hooks as start-up installs them, the driver's own ticks and frames.
#include <gtest/gtest.h>

#include "platform/pak.h"
#include "shell/demo_game_fixture.h"
#include "shell/frame_driver.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/timer_tick.h"
#include "world/play_state.h"

#ifdef TRX_DEMO_DIR

namespace {

class RoundRules : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(RenderFrame, true);
    LoadHudSprites();
  }
};

// A host whose peers never report ready gives its start wait up after the
// waiting notice: the load leaves the game in the round notice it opened.
TEST_F(RoundRules, AStartWaitThatGivesUpKeepsTheGameInTheRoundNotice) {
  try {
    SinglePlayer = 0;
    IsNetHost = 1;
    CurrentLevel = 5;
    BuildLevelStem();
    ASSERT_TRUE(RunLevelFadeAction(kFadeReloadLevelAndPlay));
    EXPECT_EQ(GameState, kStateNotice);
    EXPECT_EQ(LoadAborted, 1);
    EXPECT_EQ(LevelLoading, 1) << "the next level load clears it";
    EXPECT_EQ(WaitingForPeers, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The pacer through the real level flow on the null backend, with the hooks as
// start-up wires them: every load (the menu level after the logo, a new game of
// level 5, the next level) plays the loading animation to its end and leaves the
// pacer in its timer mode, and the main loop then presents one frame a tick.
#include <gtest/gtest.h>

#include "graphics/frame_pacer.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "shell/frame_driver.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/main_loop_fixture.h"
#include "shell/startup.h"
#include "shell/ui/loading_screen.h"
#include "shell/window_proc.h"
#include "world/play/round_prep.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_game::kSecond;

class LevelPace : public demo_game::MainLoopTest {
 protected:
  // After a load: the animation ran to its end, the pacer is back in its timer
  // mode and a counted run of the loop presents each of its ticks.
  static void ExpectNormalPace(const char* load) {
    SCOPED_TRACE(load);
    EXPECT_EQ(Shell.LevelLoading, 0);
    EXPECT_EQ(RoundPrep.LoadingAnimationDone, 1) << "the closing animation was cut short";
    EXPECT_FALSE(Loading.caption.flags & text_item::kActive);
    EXPECT_EQ(FramePacer.FixedRateMode, 0u);
    // The round's start asks for the refresh to be measured again: that pass first.
    ASSERT_TRUE(RunUntil([] { return FramePacer.RemeasureRefresh == 0; }, 2));
    const std::uint64_t settled = PlayState.ShellFlags.UpdateCallCount + 10;
    while (PlayState.ShellFlags.UpdateCallCount < settled) shell::RunMainLoopPass();
    const std::uint64_t ticks = PlayState.ShellFlags.UpdateCallCount;
    const int presents = os::null::PresentedFrameCount();
    const std::uint64_t start = os::null::FakeTimeNs();
    while (PlayState.ShellFlags.UpdateCallCount < ticks + 120) shell::RunMainLoopPass();
    EXPECT_EQ(os::null::PresentedFrameCount() - presents, 120);
    // Two seconds' worth, give or take the scripted blank's polls.
    EXPECT_NEAR(double(os::null::FakeTimeNs() - start) / kSecond, 2.0, 0.2);
    EXPECT_EQ(FramePacer.FixedRateMode, 0u);
  }
};

TEST_F(LevelPace, EveryLoadOfTheLevelFlowEndsInTheTimerModeAtOnePresentATick) {
  try {
    // The logo is over: the driver hands over to the main menu's level.
    Shell.GameState = kStateLogo;
    Shell.LogoDone = 1;
    ASSERT_TRUE(RunUntil(
        [] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel && !Shell.LevelLoading; },
        60));
    ExpectNormalPace("menu level");

    const std::uint64_t beforeGame = PlayState.ShellFlags.UpdateCallCount;
    shell::NewGame();
    ASSERT_TRUE(RunUntil(
        [] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5 && !Shell.LevelLoading; }, 60));
    // The fade, the load and the loading screen's closing took ticks of their own.
    EXPECT_GT(PlayState.ShellFlags.UpdateCallCount - beforeGame, 100u);
    ExpectNormalPace("new game of level 5");

    shell::AdvanceLevel();
    ASSERT_TRUE(RunUntil(
        [] {
          return PlayState.CurrentLevel == 7 && !Shell.LevelLoading && Shell.GameState != kStateLoading &&
                 Shell.GameState != kStateFadeOut;
        },
        60));
    ExpectNormalPace("next level");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

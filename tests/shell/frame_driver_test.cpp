// The tick driver on a hand-set timer: catch-up passes, frozen passes, the menu
// overlay and the statistics override; the control mapping; the drift wraps.
#include "shell/frame_driver.h"

#include <gtest/gtest.h>

#include "graphics/frame_pacer.h"
#include "os/window.h"
#include "shell/controls.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "shell/ui/loading_screen.h"
#include "shell/window_proc.h"
#include "world/drawing/snow.h"
#include "world/level/layers.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"

namespace {

// Checks how one UpdateFrame call turns the distance between TargetTick and LogicTick into game
// passes, and how menus, loading and network play change that. PassesWithLead pins LogicTick at
// 1000, sets the target around it and returns how far StepCounter moved, so a test can see both
// how many passes ran and whether the tick itself advanced. Other tests call single steps such as
// MapControls, UpdateSnowPhase and the drift functions directly. All of this lives in shared
// globals, so the fixture renews the shell, timer, play and input state around each test.
class FrameDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    shell::RenewShellState();
    play::RenewTimerShared();
    play::RenewPlayState();
    shell::RenewInputState();
    Shell.GameState = kStateMainMenu;
    MenuCommands.InMainMenu = 1;
  }
  // One call with the timer `lead` ticks ahead of (or behind) the game.
  static std::uint64_t PassesWithLead(std::int64_t lead) {
    // Every call rewinds the tick to 1000, so advances do not add up across calls: after a single
    // pass a test reads 1001 if the tick moved and 1000 if it was held.
    PlayState.LogicTick = 1000;
    // The sum is made signed and cast afterwards, so a negative lead works: -50 gives a target of
    // 950.
    PlayState.TargetTick = static_cast<std::uint64_t>(1000 + lead);
    const std::uint64_t before = Shell.Clocks.StepCounter;
    shell::UpdateFrame();
    return Shell.Clocks.StepCounter - before;
  }
};

TEST_F(FrameDriverTest, CatchUpPasses) {
  // The rows fit one pass up to a lead of 20 and lead / 10 passes, rounded down, above it: 21 and
  // 29 give 2, 30 gives 3, 95 gives 9. A timer 50 ticks behind the game still makes one pass.
  const struct {
    std::int64_t lead;
    std::uint64_t passes;
  } rows[] = {{0, 1}, {20, 1}, {21, 2}, {29, 2}, {30, 3}, {95, 9}, {-50, 1}};
  for (const auto& r : rows) {
    // A held pass affects what the next call may do, so each row starts from renewed state.
    Reset();
    EXPECT_EQ(PassesWithLead(r.lead), r.passes) << r.lead;
  }
}

TEST_F(FrameDriverTest, AFrozenPassNeverTwiceInARow) {
  MenuCommands.InMainMenu = 0;  // the main menu's living background advances on every pass
  // Ten ticks ahead of the timer is still tolerated; eleven, tried next, is the first lead that
  // holds the tick.
  PassesWithLead(-10);
  EXPECT_EQ(PlayState.ShellFlags.TickScale, 1.0f);
  EXPECT_EQ(PlayState.LogicTick, 1001u);
  Shell.Clocks.LastPassTick = 1000;  // the tick the game stands at
  PassesWithLead(-11);
  EXPECT_EQ(PlayState.ShellFlags.TickScale, 0.0f);
  EXPECT_EQ(PlayState.LogicTick, 1000u);  // the frozen pass still ran
  EXPECT_EQ(PlayState.ShellFlags.TickAdvanced, 0);
  PassesWithLead(-40);  // still far ahead, but the last call held
  EXPECT_EQ(PlayState.ShellFlags.TickScale, 1.0f);
  EXPECT_EQ(PlayState.LogicTick, 1001u);
  // The call before this one moved, so holding is allowed again: while the game stays far ahead,
  // held and moving passes alternate.
  PassesWithLead(-40);
  EXPECT_EQ(PlayState.ShellFlags.TickScale, 0.0f);
}

TEST_F(FrameDriverTest, UnderAMenuTheTickStandsUnlessTheStatisticsShow) {
  PlayState.MenuOverlay = 1;
  // Without the menu, a lead of 50 would take 50 / 10 = 5 passes.
  EXPECT_EQ(PassesWithLead(50), 1u);  // no catch-up under a menu
  EXPECT_EQ(PlayState.LogicTick, 1000u);
  // StepCounter counts the pass even though the tick stood still.
  EXPECT_EQ(Shell.Clocks.StepCounter, 1u);
  PlayState.ShellFlags.StatsShowing = 1;
  PassesWithLead(0);
  EXPECT_EQ(PlayState.LogicTick, 1001u);
}

TEST_F(FrameDriverTest, TheMenuLevelLivesUnderTheMainMenuItsSkyDriftingButNotItsClouds) {
  level::RenewLayers();
  Layers.LayerCount = 2;
  LayerTable[0].Sky = 1;
  LayerTable[1].Cloud = 1;
  for (Layer& l : LayerTable) l.CloudSkyValue = 1, l.PictureWidth = 700;
  RoundPrep.LayerDriftRight = 1;
  PlayState.CurrentLevel = kMenuLevel;
  PlayState.MenuOverlay = 1;  // set by the hand-over from the logo
  Timer.SceneFadeInCountdown = 0;
  PassesWithLead(0);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
  EXPECT_EQ(PlayState.LogicTick, 1000u) << "the overlay still held this pass's tick";
  EXPECT_EQ(PlayState.ShellFlags.TickAdvanced, 1);
  // The sky moves one step right; the cloud layer has the same drift value and width, yet stays at
  // 0.
  EXPECT_EQ(LayerTable[0].OffsetX, 1);
  EXPECT_EQ(LayerTable[1].OffsetX, 0);
  Timer.SceneFadeInCountdown = 5;  // the fade-in holds the sky
  PassesWithLead(0);
  EXPECT_EQ(LayerTable[0].OffsetX, 1);
  Timer.SceneFadeInCountdown = 0;
  // The fixture's Reset calls no layer renewal, so the drift direction and the layers are put back
  // here.
  RoundPrep.LayerDriftRight = 0;
  level::RenewLayers();
}

TEST_F(FrameDriverTest, ControlMapping) {
  // The raw values differ, 1 for left and 2 for right, and MapControls hands them on unchanged
  // instead of reducing them to 0 or 1.
  const struct {
    std::int32_t state;
    std::uint32_t left, right;
    std::uint32_t fire, reload;
  } rows[] = {
      {kStateRound, 1, 0, 1, 0},    {kStateRound, 0, 2, 0, 2},   {kStateRound, 1, 2, 1, 2},
      {kStateMainMenu, 1, 2, 1, 2}, {kStateOverlay, 0, 2, 0, 2},
  };
  for (const auto& r : rows) {
    Shell.GameState = r.state;
    PlayState.RawLeftButton = r.left;
    Input.RawRightButton = r.right;
    shell::MapControls();
    EXPECT_EQ(Shell.FireHeld, r.fire) << r.state;
    EXPECT_EQ(Shell.ReloadHeld, r.reload) << r.state;
  }
  // With left down and right up the two bindings below give different answers: 2 reads the right
  // button, 0, and 1 reads the left one, 1.
  PlayState.RawLeftButton = 1;
  Input.RawRightButton = 0;
  // Swapped bindings: fire on the right button, reload on the left one.
  EXPECT_EQ(shell::ControlState(2, true), 0u);
  EXPECT_EQ(shell::ControlState(1, false), 1u);
}

TEST_F(FrameDriverTest, DriftWraps) {
  // For a width of 300 both kinds wrap at 900 going right and at -310 going left. The sky takes
  // its step and shifts by two widths: 900 + 1 - 600 = 301, and -310 - 1 + 600 = 289. A cloud
  // instead restarts at the opposite side, at -300 or at 900, without a step.
  const struct {
    bool cloud, right;
    std::int32_t offset, width, after;
  } rows[] = {
      {false, true, 900, 300, 301},    {false, true, 899, 300, 900},   {false, false, -310, 300, 289},
      {false, false, -309, 300, -310}, {true, true, 900, 300, -300},   {true, true, 0, 300, 1},
      {true, false, -310, 300, 900},   {true, false, -309, 300, -310},
  };
  for (const auto& r : rows) {
    const std::int32_t got =
        r.cloud ? shell::DriftCloud(r.offset, r.width, r.right) : shell::DriftSky(r.offset, r.width, r.right);
    EXPECT_EQ(got, r.after) << r.cloud << " " << r.right << " " << r.offset;
  }
}

TEST_F(FrameDriverTest, TheLoadingStateTicksTheLoadingScreenAndExchangesWhileTheStartWaits) {
  ui::RenewLoadingScreen();
  play::RenewGameEvents();
  Shell.GameState = kStateLoading;
  Shell.UpdateGuard = 1;  // the load runs inside the outer call
  shell::UpdateFrame();
  EXPECT_EQ(Loading.tickCounter, 1);
  EXPECT_EQ(Shell.UpdateGuard, 0);
  EXPECT_EQ(Shell.Clocks.StepCounter, 0u) << "no pass while loading";
  // A network game waiting for its start: the local events go out once.
  WorldOptions.SinglePlayer = 0;
  PlayState.WaitingForPeers = 1;
  (void)play::QueueEvent(kEventAction, 5, 0, 0);
  // The queued event has to move from the local queue to the apply queue although no pass runs in
  // this state.
  shell::UpdateFrame();
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
  EXPECT_EQ(GameEvents.ApplyQueue.count, 1);
  EXPECT_EQ(Loading.tickCounter, 2);
  // Reset does not touch the world options, so single-player mode is restored by hand.
  WorldOptions.SinglePlayer = 1;
  play::RenewGameEvents();
  ui::RenewLoadingScreen();
}

TEST_F(FrameDriverTest, SnowFallsOnlyInsideTheWindowsOfItsPeriod) {
  RoundPrep.LevelEventTime1 = 100;
  RoundPrep.LevelEventTime2 = 200;
  RoundPrep.LevelEventTime3 = 500;
  RoundPrep.LevelEventTime4 = 600;
  RoundPrep.LevelEventEnd = 1500;
  // LevelEventEnd is the period, and both windows exclude their ends: 100 and 200 are dry, 101 and
  // 199 are not. Later ticks are reduced first, so 1601 counts as 101 and 1500 * 7 + 501 as 501.
  const struct {
    std::uint64_t tick;
    std::uint8_t falling;
  } rows[] = {{100, 0}, {101, 1}, {199, 1}, {200, 0}, {499, 0}, {550, 1}, {600, 0}, {1601, 1}, {1500 * 7 + 501, 1},
              {1500, 0}};
  for (const auto& r : rows) {
    PlayState.LogicTick = r.tick;
    shell::UpdateSnowPhase();
    EXPECT_EQ(Snow.SnowFalling, r.falling) << r.tick;
    EXPECT_EQ(static_cast<std::uint64_t>(Shell.SnowPhase), r.tick % 1500) << r.tick;
  }
  // Before any level is prepared there is no period: the snow is left alone.
  RoundPrep.LevelEventEnd = 0;
  // Starting from 1 makes a cleared flag visible. The period is also the divisor of the remainder,
  // so zero has to be caught before dividing.
  Snow.SnowFalling = 1;
  shell::UpdateSnowPhase();
  EXPECT_EQ(Snow.SnowFalling, 1);
  RoundPrep.LevelEventTime1 = RoundPrep.LevelEventTime2 = RoundPrep.LevelEventTime3 = RoundPrep.LevelEventTime4 = 0;
}

TEST_F(FrameDriverTest, TheNetworkFrameRateIsSetOnceUntilForgotten) {
  RenewFramePacer();
  WorldOptions.SinglePlayer = 0;
  Shell.Clocks.StepCounter = 10;
  shell::SetNetFrameRateOnce();
  EXPECT_EQ(Shell.NetFrameRateSet, 0) << "only after the 10th pass";
  Shell.Clocks.StepCounter = 11;
  shell::SetNetFrameRateOnce();
  EXPECT_EQ(Shell.NetFrameRateSet, 1);
  // A display change forgets it, so the next round tick sets it again.
  os::Message m;
  m.kind = os::MessageKind::DisplayChange;
  shell::MainWindowProc(m);
  EXPECT_EQ(Shell.NetFrameRateSet, 0);
  // The test leaves the step counter at 11, past the threshold, so it is the single-player option
  // that holds the rate back here.
  WorldOptions.SinglePlayer = 1;
  shell::SetNetFrameRateOnce();
  EXPECT_EQ(Shell.NetFrameRateSet, 0) << "a single-player game keeps its pacer";
  RenewFramePacer();
}

TEST_F(FrameDriverTest, ADisplaySwitchWaitsForTheLoad) {
  // The request has to survive the call: if the flag were cleared during the load, it could no
  // longer ask for the switch afterwards.
  Shell.DisplayResetPending = 1;
  Shell.LevelLoading = 1;
  Shell.GameState = kStateLoading;
  shell::UpdateFrame();
  EXPECT_EQ(Shell.DisplayResetPending, 1);
}

}  // namespace

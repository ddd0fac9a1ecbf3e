// The level flow's decisions: campaign order and positions, stems, the level
// and fade actions with a recording loader, network choices and load progress.
#include "shell/level_flow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/frame_pacer.h"
#include "net/event_transport.h"

#include "platform/pak.h"
#include "shell/firing.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/menu_commands.h"
#include "shell/menu_paths.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/loading_screen.h"
#include "sound/game_sound.h"
#include "support/io_fixture.h"
#include "world/behaviour/state.h"
#include "world/level/load.h"
#include "world/play/game_event.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/points.h"

namespace {

// Tests the level flow with a recording loader in place of the real one: RecordLoad notes the stem
// it is given and the shell state at that moment. Actions such as NewGame and AdvanceLevel start a
// fade and store what is to follow it; the load comes when that stored action is run, which
// FinishFade does here. The state is global and spread over many modules, so Reset renews it
// before and after each test. Other tests check plain decisions on their own: level order, file
// stems, network choices, load progress and tuning limits.
std::vector<std::string> g_loads;
// Both values are taken during the load, because the flow changes them again before the action
// returns and a later check would miss them.
std::uint8_t g_loadingSeen = 0;
std::int32_t g_stateSeen = -1;
// Stays set until Reset, so each load after it aborts too, not just the next one.
std::uint8_t g_abortNext = 0;

void RecordLoad(const char* stem) {
  g_loads.emplace_back(stem);
  g_loadingSeen = Shell.LevelLoading;
  g_stateSeen = Shell.GameState;
  if (g_abortNext) {
    // Plays the part of a failed load: it raises the abort flag and moves the shell to the notice
    // state, which the flow must then leave alone.
    PlayState.LoadAborted = 1;
    Shell.GameState = kStateNotice;
  }
}

class LevelFlowTest : public testio::IoTest {
 protected:
  // A new game reads the tuning file again: one without LEVELPOINTS.
  void SetUp() override {
    IoTest::SetUp();
    Reset();
    WritePak("global.pak", {{"GAME.CFG", "FRANKPOWER = 100\nEOF\n"}});
    Paks.GlobalPak = OpenPak("global.pak", kPakStreamFlags);
    ASSERT_GE(Paks.GlobalPak, 0);
  }
  void TearDown() override {
    Reset();
    RenewPaks();
    IoTest::TearDown();
  }
  // Static and free of file work, so the network table can also call it between its rows.
  static void Reset() {
    shell::RenewCampaignState();
    shell::RenewShellState();
    play::RenewTimerShared();
    play::RenewPlayState();
    shell::RenewTuning();
    shell::RenewMenuCommands();
    behaviour::ResetBehaviourState();
    ResetGameSound();
    ui::RenewLoadingScreen();
    ui::RenewHudPanel();
    play::RenewGameEvents();
    net::RenewEventTransport();
    // RecordLoad sets no music name, so one is put in here; the attract test expects the level's
    // own tune to be asked for by this name.
    std::snprintf(LevelLoad.LevelMusicName, sizeof LevelLoad.LevelMusicName, "%s", "level05.MUZ");
    SetGameSoundHooks({nullptr, nullptr, shell::LevelTuneName, shell::LevelAltTuneName});
    g_loads.clear();
    g_loadingSeen = 0;
    g_stateSeen = -1;
    g_abortNext = 0;
    // Installed after the renewals, so that none of them can take the hook away again.
    shell::SetLevelLoadHook(RecordLoad);
  }
  // Runs the fade that a level action started, as UpdateFrame does once it is drawn.
  static void FinishFade() {
    // Checks first that a fade was really started; otherwise a stale FadeAction could be run and
    // pass for a new one.
    ASSERT_EQ(Shell.GameState, kStateFadeOut);
    ASSERT_TRUE(shell::RunLevelFadeAction(Shell.FadeAction));
  }
};

TEST_F(LevelFlowTest, CampaignOrderAndPositions) {
  // The campaign runs 5, 7, 6, 8, 9, 10, and 10 is followed by itself. Levels outside that chain
  // are also their own successor. Position 0 is the answer for levels without a place, negative
  // ones included, while some levels outside the chain share a position with a campaign level: 11
  // and 9 both give 5.
  const struct {
    std::int32_t level, next, position;
  } rows[] = {{5, 7, 1},   {7, 6, 2}, {6, 8, 3}, {8, 9, 4},   {9, 10, 5},  {10, 10, 6}, {11, 11, 5}, {20, 20, 2},
              {21, 21, 2}, {0, 0, 1}, {4, 4, 4}, {12, 12, 0}, {19, 19, 0}, {-1, -1, 0}, {22, 22, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(shell::NextCampaignLevel(r.level), r.next) << r.level;
    EXPECT_EQ(shell::CampaignPosition(r.level), r.position) << r.level;
  }
}

TEST_F(LevelFlowTest, AdvanceWalksTheCampaignAndReloadsTheLast) {
  GameTuning.FrankFullPower = 140;  // as a tuning file would set it
  PlayState.CurrentLevel = 5;
  // The walk starts from level 5, so the first load is level07. The sixth advance starts from
  // level 10 and loads it again.
  const char* stems[] = {"level07", "level06", "level08", "level09", "level10", "level10"};
  for (const char* stem : stems) {
    // Lowered before each advance, so the 140 found at the end can only come from the tuning value
    // set above.
    BehaviourValues.FrankPower = 3;
    shell::AdvanceLevel();
    FinishFade();
    EXPECT_EQ(g_loads.back(), stem);
    // The round waits behind the level's intro.
    EXPECT_EQ(Shell.GameState, kStateRound);
    EXPECT_EQ(PlayState.ShellFlags.RoundPaused, 1);
    EXPECT_EQ(Shell.LevelLoading, 0);
  }
  EXPECT_EQ(PlayState.CurrentLevel, 10);
  EXPECT_EQ(Campaign.CampaignDone, 1);
  EXPECT_EQ(BehaviourValues.FrankPower, 140);
  // Levels outside the campaign chain stay current, yet the advance still stores a load followed
  // by the intro.
  for (std::int32_t level : {11, 20, 21}) {
    PlayState.CurrentLevel = level;
    shell::AdvanceLevel();
    EXPECT_EQ(PlayState.CurrentLevel, level);
    EXPECT_EQ(Shell.FadeAction, kFadeLoadLevelThenIntro);
  }
}

TEST_F(LevelFlowTest, StemBuilders) {
  // The two builders write to the same LevelStem but differ in case. BuildLevelStem gives lower
  // case in each row; LevelFileName gives upper case for 1, 5, 10, 20 and 21 and lower case for 0,
  // 11 and 12. That is why the loads recorded by other tests are compared with exact case.
  const struct {
    std::int32_t level;
    const char* built;
    const char* file;
  } rows[] = {{5, "level05", "LEVEL05"},  {10, "level10", "LEVEL10"}, {21, "level21", "LEVEL21"},
              {1, "level01", "LEVEL01"},  {20, "level20", "LEVEL20"}, {11, "level11", "level11"},
              {12, "level12", "level12"}, {0, "level00", "level00"}};
  for (const auto& r : rows) {
    PlayState.CurrentLevel = r.level;
    shell::BuildLevelStem();
    EXPECT_STREQ(Campaign.LevelStem, r.built);
    shell::LevelFileName(r.level);
    EXPECT_STREQ(Campaign.LevelStem, r.file) << r.level;
  }
}

TEST_F(LevelFlowTest, MenuLevelLoadsOnlyWhenNotCurrent) {
  PlayState.CurrentLevel = 7;
  PlayState.MenuOverlay = 1;
  shell::EnterMenuLevel();
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "level12");
  EXPECT_EQ(g_loadingSeen, 1);
  EXPECT_EQ(g_stateSeen, kStateLoading);
  EXPECT_EQ(PlayState.CurrentLevel, 12);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
  EXPECT_EQ(MenuCommands.InMainMenu, 1);
  // State and countdown are moved off their expected values first, so the checks below prove that
  // the second entry sets them even though level 12 is current and nothing is loaded.
  Shell.GameState = kStateRound;
  Timer.SceneFadeInCountdown = 0;
  shell::EnterMenuLevel();
  EXPECT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(Shell.GameState, kStateMainMenu);
  EXPECT_EQ(Timer.SceneFadeInCountdown.load(), kSceneFadeInFrames);
  EXPECT_EQ(Shell.LevelActionRunning, 0);
}

TEST_F(LevelFlowTest, NewGameLoadsUpperCaseLevel5AndPlays) {
  // The goal factor and the 600 seconds are values that a network game writes, as the
  // NetworkChoices table shows; NewGame has to put the usual ones back.
  GameTuning.ScoreGoalFactor = 1000000;
  Timer.LevelSeconds[5] = 600;
  PlayState.MenuOverlay = 1;
  Points.Score = 4321;  // the last game's
  PlayState.GameMode = kGameModeScoreChase;
  shell::NewGame();
  // The score is cleared by NewGame itself, before the fade has run and before any load.
  EXPECT_EQ(Points.Score, 0);
  EXPECT_EQ(Shell.FadeAction, kFadeReloadLevelAndPlay);
  FinishFade();
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "LEVEL05");
  EXPECT_EQ(PlayState.CurrentLevel, 5);
  EXPECT_EQ(Shell.GameState, kStateRound);
  EXPECT_EQ(Shell.LevelLoading, 0);
  EXPECT_EQ(Campaign.RoundEndPending, 1);
  EXPECT_EQ(Shot.ReloadRequest, 1);
  EXPECT_EQ(PlayState.CurrentWeapon, 1);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
  EXPECT_EQ(BehaviourValues.EggDamageOn, 1);
  EXPECT_EQ(HudPanelModule.Hud.mode, kHudModeCounter);  // score chase counts the targets left
  // The load ran behind the loading screen, with its tune asked for.
  EXPECT_EQ(Loading.cellCount, 33);
  // The tune may be asked for in either of two slots, so a match in one is enough.
  EXPECT_TRUE(GameMusic.MusicWanted5 == "LOADING.MUZ" || GameMusic.MusicWanted6 == "LOADING.MUZ");
  // A network game before must not leave its goal or round length behind.
  EXPECT_EQ(GameTuning.ScoreGoalFactor, 100000);
  // A freshly made TimerShared supplies the default round length, so no number has to be repeated
  // here.
  EXPECT_EQ(Timer.LevelSeconds[5], TimerShared{}.LevelSeconds[5]);
}

TEST_F(LevelFlowTest, AbortedLoadKeepsTheNotice) {
  g_abortNext = 1;
  // LevelAction takes no level number, so the stem to load is set beforehand.
  shell::LevelFileName(5);
  shell::LevelAction(kLevelActionReloadAndPlay);
  FinishFade();
  EXPECT_EQ(Shell.GameState, kStateNotice);
  // After an abort the flow stops short of its closing steps: LevelLoading stays 1 and
  // RoundEndPending stays 0, where a finished load in the NewGame test leaves 0 and 1.
  EXPECT_EQ(Shell.LevelLoading, 1);
  EXPECT_EQ(Campaign.RoundEndPending, 0);
}

TEST_F(LevelFlowTest, NetworkChoices) {
  // The choices are indexes, not levels or seconds. Level index 3 gives level 8 (3 + 5) and time
  // index 4 gives 300 seconds ((4 + 1) * 60). Indexes 0 to 5 and 0 to 9 are accepted; 6 and 10 are
  // the first refused above them, -1 the first below.
  const struct {
    std::int32_t level, time;
    bool ok;
    std::int32_t current, seconds;
    const char* stem;
    const char* text;
  } rows[] = {{3, 4, true, 8, 300, "level08", "5:00"},
              {0, 0, true, 5, 60, "level05", "1:00"},
              {5, 9, true, 10, 600, "level10", "10:00"},
              {9, 0, false, 0, 0, "", ""},
              {6, 0, false, 0, 0, "", ""},
              {-1, 0, false, 0, 0, "", ""},
              {0, 10, false, 0, 0, "", ""},
              {0, -1, false, 0, 0, "", ""}};
  for (const auto& r : rows) {
    Reset();
    // Level 12 is a marker: no accepted row leads to it, so finding it afterwards shows that a
    // refused choice changed nothing.
    PlayState.CurrentLevel = 12;
    EXPECT_EQ(shell::NewCustomGame(r.level, r.time), r.ok) << r.level << " " << r.time;
    if (!r.ok) {
      EXPECT_EQ(PlayState.CurrentLevel, 12);
      EXPECT_NE(Shell.GameState, kStateFadeOut);
      continue;
    }
    EXPECT_EQ(PlayState.CurrentLevel, r.current);
    EXPECT_STREQ(Campaign.LevelStem, r.stem);
    EXPECT_EQ(Timer.LevelSeconds[r.current], r.seconds);
    EXPECT_EQ(PlayState.RoundSeconds.load(), r.seconds);
    EXPECT_STREQ(Campaign.RoundTimeText, r.text);
    // Ten times the 100000 that a new single game sets.
    EXPECT_EQ(GameTuning.ScoreGoalFactor, 1000000);
    EXPECT_EQ(Shell.FadeAction, kFadeReloadLevelAndPlay);
  }
}

TEST_F(LevelFlowTest, NetworkGameForgetsTheLastGamesEventsScoresAndLostLink) {
  (void)play::QueueEvent(1, 2, 3, 4);
  (void)play::QueueApplyEvent(1, 2, 3, 4);
  ASSERT_TRUE(net::QueuePeerEvent(0, 1, 2, 3, 4));
  Transport.ConnectionLost = 1;
  Transport.RoundOverOpened = 1;
  PlayState.HostScore = 500;
  PeerScores[1] = 700;
  PlayState.BestNetScore = 700;
  ASSERT_TRUE(shell::NewCustomGame(0, 0));
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
  EXPECT_EQ(GameEvents.ApplyQueue.count, 0);
  EXPECT_EQ(Transport.PeerEventQueues[0].count, 0);
  EXPECT_EQ(Transport.ConnectionLost, 0);
  EXPECT_EQ(Transport.RoundOverOpened, 0);
  // Network scores go back to -1, not to 0 as the score of a new single game does.
  EXPECT_EQ(PlayState.HostScore, -1);
  for (std::int32_t score : PeerScores) EXPECT_EQ(score, -1);
  EXPECT_EQ(PlayState.BestNetScore, -1);
}

TEST_F(LevelFlowTest, LoadingScreenStatusEndsTheWaitAndAimsItsShot) {
  shell::BeginLoading();
  EXPECT_EQ(FramePacer.FixedRateMode, 1u);
  // The shot takes its place from the runner at the moment of the callback, so 123 must turn up in
  // LoadingShotX.
  Loading.runner.x = 123;
  shell::LoaderStatusCallback(2);
  EXPECT_EQ(Campaign.LoadingShotPending, 1);
  EXPECT_EQ(Campaign.LoadingShotX, 123);
  shell::PlayPendingLoadingShot();  // no shotgun voice loaded: only the request goes
  EXPECT_EQ(Campaign.LoadingShotPending, 0);
  // Cleared so the next two calls can be told apart: status 1 leaves it at 0, and status 0 sets it
  // and switches the fixed rate off again.
  RoundPrep.LoadingAnimationDone = 0;
  shell::LoaderStatusCallback(1);
  EXPECT_EQ(RoundPrep.LoadingAnimationDone, 0);
  shell::LoaderStatusCallback(0);
  EXPECT_EQ(RoundPrep.LoadingAnimationDone, 1);
  EXPECT_EQ(FramePacer.FixedRateMode, 0u);
}

TEST_F(LevelFlowTest, LoadingPercentStaysAtMost100) {
  Campaign.ShowLoadPercent = 1;
  PlayState.CurrentLevel = 12;  // 50 items expected
  // 80 of 50 items would be 160 percent. The percentage is held at 100 while ItemsLoaded goes on
  // counting to 80.
  for (int i = 0; i < 80; ++i) shell::LoadingProgressStep("x");
  EXPECT_EQ(Campaign.LoadPercent, 100);
  EXPECT_EQ(Campaign.ItemsLoaded, 80);
  // The count has to start from 0 for the next load, or the 46 steps below would be added to these
  // 80.
  shell::PrepareLevelSwitch();
  EXPECT_EQ(Campaign.ItemsLoaded, 0);
  Campaign.ShowLoadPercent = 0;  // the start-up load counts against the first total
  // 46 steps making 50 percent puts the first total at about 92 items.
  for (int i = 0; i < 46; ++i) shell::LoadingProgressStep("x");
  EXPECT_EQ(Campaign.LoadPercent, 50);
  // A level number below the valid ones must still give a percentage within the limit; its exact
  // value is left open.
  PlayState.CurrentLevel = -1;
  Campaign.ShowLoadPercent = 1;
  shell::LoadingProgressStep("x");
  EXPECT_LE(Campaign.LoadPercent, 100);
}

TEST_F(LevelFlowTest, ChComboNeverZero) {
  // A threshold of 0 or -4 gives the same 60 as a threshold of 10, and periods of 0 and 2 give 1,
  // the lowest value allowed here.
  const struct {
    std::int32_t period, threshold, chcombo;
  } rows[] = {{300, 10, 60}, {300, 0, 60}, {300, -4, 60}, {0, 10, 1}, {2, 10, 1}};
  for (const auto& r : rows) {
    GameTuning.KillPeriod = r.period;
    GameTuning.KillThreshold = r.threshold;
    shell::ResetUpgrades();
    EXPECT_EQ(GameTuning.ChCombo.load(), r.chcombo) << r.period << "/" << r.threshold;
  }
}

TEST_F(LevelFlowTest, AttractPlayLoadsLowerCaseLevel5) {
  // Both flags are raised first, so the zeros checked below show that starting the attract level
  // clears them.
  MenuCommands.AttractPending = 1;
  MenuCommands.MenuOpen = 1;
  ASSERT_TRUE(shell::RunLevelFadeAction(kFadeStartAttractLevel));
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(g_loads[0], "level05");
  EXPECT_EQ(MenuCommands.AttractPending, 0);
  EXPECT_EQ(MenuCommands.MenuOpen, 0);
  EXPECT_EQ(Shell.GameState, kStateRound);
  EXPECT_EQ(PlayState.ShellFlags.RoundPaused, 1);
  // The level's own tune follows the loading tune.
  EXPECT_TRUE(GameMusic.MusicWanted5 == LevelLoad.LevelMusicName || GameMusic.MusicWanted6 == LevelLoad.LevelMusicName);
  // False means that the action is not one this function runs.
  EXPECT_FALSE(shell::RunLevelFadeAction(kFadeExitSlideshow));
  EXPECT_FALSE(shell::RunLevelFadeAction(0));
}

TEST_F(LevelFlowTest, ReturnToMainMenuOpensTheMenuOverTheMenuLevel) {
  PlayState.CurrentLevel = 8;
  // Not zero, so that a deadline taken from the counter before the clocks restart would not match
  // the check below.
  Shell.Clocks.StepCounter = 100;
  ASSERT_TRUE(shell::RunLevelFadeAction(kFadeReturnToMainMenu));
  EXPECT_EQ(g_loads.back(), "level12");
  EXPECT_EQ(Shell.GameState, kStateMainMenu);
  // Here the overlay ends up set, while EnterMenuLevel on its own clears it.
  EXPECT_EQ(PlayState.MenuOverlay, 1);
  EXPECT_EQ(MenuCommands.MenuOpen, 1);
  EXPECT_EQ(MenuCommands.InMainMenu, 1);
  EXPECT_EQ(MenuCommands.IdleDeadline, Shell.Clocks.StepCounter + kIdleSteps);  // the menu level's clocks start again
  EXPECT_EQ(MenuCommands.MenuInput, 8);
}

// A round prepared without start-up (the benchmarks, the tools) rebuilds its
// menus from this name: empty, it ended them with an open-file error.
TEST_F(LevelFlowTest, TheMenuFileIsNamedBeforeStartUpRuns) {
  // A freshly made StartupValues has only its initial values, so the name must be there without
  // any start-up call.
  EXPECT_STREQ(StartupValues{}.MenuFileName, kMenuFileName);
}

}  // namespace

// The overlay flow over stand-in panels: the statistics' cut, boards from the menu
// and from the round-over display, the display's own cycle, a mode-1 game with a
// record, a network round; the front end's glue: the boss screen, the jingles, the
// weapon choice; the exit film's volume law and states.
#include "shell/ui/overlays.h"

#include <climits>
#include <cstring>

#include "net/event_transport.h"
#include "os/dialogs.h"
#include "screen_fixture.h"
#include "shell/firing.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/network_setup.h"
#include "shell/settings.h"
#include "shell/ui/display_mode.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/stats_panel.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "sound/game_sound.h"
#include "world/behaviour/hooks.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/scoring/points.h"

namespace {

class OverlaysTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shell::RenewSettingsState();
    Open();
  }
  void TearDown() override {
    shell::RenewSettingsState();
    ScreenTest::TearDown();
  }
  // One logic step as the tick driver runs it: the board logic, then the front end.
  static void Step() {
    ++Shell.Clocks.StepCounter;
    ++PlayState.ShellFlags.UpdateCallCount;
    ++PlayState.LogicTick;
    ui::UpdateHighScoreView();
    if (!PlayState.MenuOverlay) ui::UpdateFrontEndFrame();
    if (Shell.GameState == kStateRound && PlayState.ShellFlags.RoundPaused && !PlayState.ShellFlags.StatsShowing)
      ui::StepStatsPanel();
  }
  // Steps until `done`, with the messages' deadlines passing by themselves.
  template <typename F>
  static bool StepUntil(F done, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
};

TEST_F(OverlaysTest, TheStatisticsCannotBeCutInTheirFirst100Ticks) {
  PlayState.CurrentLevel = 7;
  PlayState.LogicTick = 1000;
  ui::OpenStatistics();
  EXPECT_EQ(Shell.GameState, kStateOverlay);
  EXPECT_EQ(PlayState.ShellFlags.StatsShowing, 1);
  EXPECT_EQ(Overlay.OverlayScreen, kOverlayStats);
  PlayState.RawLeftButton = 1;
  PlayState.LogicTick = 1099;
  ui::UpdateStatisticsScreen();
  EXPECT_EQ(Overlay.StatsDeadline, 2000u);
  PlayState.LogicTick = 1100;
  ui::UpdateStatisticsScreen();
  EXPECT_EQ(Overlay.StatsDeadline, 1180u);
  EXPECT_EQ(Overlay.StatsHideSent, 1);
  PlayState.RawLeftButton = 0;
  ASSERT_TRUE(StepUntil([] { return Overlay.StatsResult == kPanelHidden; }, 10));  // the panel has hidden
  ui::UpdateStatisticsScreen();
  EXPECT_EQ(PlayState.ShellFlags.StatsShowing, 0);
  EXPECT_EQ(Shell.GameState, kStateRound);
}

TEST_F(OverlaysTest, Level5sStatisticsLeadIntoTheBonusLevelAndBack) {
  PlayState.CurrentLevel = 5;
  PlayState.GameMode = kGameModeScoreChase;
  ui::OpenStatistics();
  PlayState.LogicTick += kStatsTicks + 1;
  ui::UpdateStatisticsScreen();
  EXPECT_EQ(PlayState.CurrentLevel, 21);
  EXPECT_EQ(PlayState.GameMode, 1);
  EXPECT_STREQ(Campaign.LevelStem, "LEVEL21");
  EXPECT_EQ(Shell.LevelLoading, 1);
  Shell.LevelLoading = 0;
  Points.Score = ui::LowestHighScore();  // not above it: no record
  ui::OpenStatistics();
  PlayState.LogicTick += kStatsTicks + 1;
  ui::UpdateStatisticsScreen();
  EXPECT_EQ(PlayState.GameMode, 0);
  EXPECT_EQ(MenuCommands.HighScoreBoardOpen, 1);  // no record: straight to the board
}

TEST_F(OverlaysTest, ABoardFromTheMenuReturnsThereOneFromTheDisplayFadesToTheMenu) {
  const struct {
    std::uint8_t roundPaused;
    std::int32_t state;
    std::uint32_t exit;
  } rows[] = {{0, kStateMainMenu, kBoardExitMenu}, {1, kStateFadeOut, kBoardExitFade}};
  for (const auto& r : rows) {
    ui::RenewOverlays();
    Shell.GameState = kStateMainMenu;
    PlayState.ShellFlags.RoundPaused = r.roundPaused;
    ui::OpenHighScoreOverlay(0);
    ui::UpdateHighScoreView();  // shown, rows asked for
    ui::UpdateHighScoreView();  // rows revealed
    EXPECT_EQ(Overlay.BoardResult, kPanelRevealed);
    PlayState.RawLeftButton = 1;
    ui::UpdateHighScoreView();
    PlayState.RawLeftButton = 0;
    EXPECT_EQ(Overlay.BoardExit, r.exit);
    ui::UpdateHighScoreView();
    EXPECT_EQ(MenuCommands.HighScoreBoardOpen, 0);
    EXPECT_EQ(Shell.GameState, r.state) << int(r.roundPaused);
    if (r.state == kStateFadeOut) { EXPECT_EQ(Shell.FadeAction, kFadeReturnToMainMenu); }
  }
}

TEST_F(OverlaysTest, LeftAloneTheDisplayReturnsToTheMenuAfterTwoBoards) {
  PlayState.GameMode = kGameModeScoreChase;
  ui::ResumePlay(1);
  int boards = 0;
  std::uint8_t open = 0;
  const bool ended = StepUntil([&] {
    if (MenuCommands.HighScoreBoardOpen && !open) ++boards;
    open = MenuCommands.HighScoreBoardOpen;
    return Shell.GameState == kStateFadeOut;
  });
  ASSERT_TRUE(ended);
  EXPECT_EQ(boards, 2);
  EXPECT_EQ(Shell.FadeAction, kFadeReturnToMainMenu);
}

TEST_F(OverlaysTest, AModeOneGameWithARecordRunsRoundOverInfoNameEntryBoard) {
  PlayState.GameMode = kGameModeAgainstClock;
  PlayState.CurrentLevel = 7;
  Shell.GameState = kStateRound;
  Points.Score = 99999999;
  std::snprintf(Settings.HighScoreName, sizeof Settings.HighScoreName, "ACE");
  PlayState.RoundSeconds = -1;
  ui::UpdateRoundClock();
  ui::UpdateRoundClock();
  EXPECT_EQ(PlayState.Round.RoundOver, 1);
  std::vector<std::uint32_t> screens{Overlay.OverlayScreen};
  StepUntil([&] {
    if (Overlay.OverlayScreen != screens.back()) screens.push_back(Overlay.OverlayScreen);
    return MenuCommands.HighScoreBoardOpen != 0;
  });
  EXPECT_EQ(screens, (std::vector<std::uint32_t>{kOverlayRoundOver, kOverlayInfo, kOverlayNameEntry, kOverlayBoard}));
  std::uint8_t table[kHighScoreTableBytes];
  std::memcpy(table, shell::LocalHighScoreTable(1), sizeof table);
  shell::UnscrambleHighScoreTable(table);
  EXPECT_EQ(shell::ReadHighScoreEntry(table, 0).score, 99999999);
  EXPECT_STREQ(shell::ReadHighScoreEntry(table, 0).name, "ACE");
  EXPECT_EQ(PlayState.ShellFlags.RoundPaused, 1);
}

TEST_F(OverlaysTest, TheNameEntryDialogNamesTheRecord) {
  const struct {
    bool refuse;
    const char* typed;
    std::vector<std::int32_t> keys;
    const char* stored;
  } rows[] = {
      {false, "ZED", {os::kDialogKeyEnter}, "ZED"},
      {false, "ZED", {os::kDialogKeyEscape}, "ACE"},
      {false, "", {os::kDialogKeyEnter, os::kDialogKeyEscape}, "ACE"},  // the empty OK kept it open
      {true, nullptr, {}, "ACE"},                                       // no dialog: the stored name at once
  };
  for (const auto& r : rows) {
    ResetAll();
    shell::RenewSettingsState();
    netui::RenewNetDialogs();
    ui::InstallFrontEndPanels();
    // Only the name entry's links: the panels stay stand-ins.
    OverlayHooks links{};
    links.openNameEntryDialog = ui::GetOverlayHooks().openNameEntryDialog;
    links.pollNameEntryDialog = ui::GetOverlayHooks().pollNameEntryDialog;
    ResetAll();
    play::RenewPlayHooks();
    behaviour::RenewBehaviourHooks();
    ui::SetWidgetSpriteDraw(nullptr);
    ui::SetOverlayHooks(links);
    NetDialogs.RefuseOpen = r.refuse;
    PlayState.GameMode = kGameModeAgainstClock;
    PlayState.CurrentLevel = 7;
    Points.Score = 99999999;
    std::snprintf(Settings.HighScoreName, sizeof Settings.HighScoreName, "ACE");
    ui::OpenNameEntryOverlay();
    if (!r.refuse) {
      ASSERT_TRUE(netui::DialogSlotOpen(kSlotNameEntry));
      EXPECT_STREQ(netui::DialogControlText(kSlotNameEntry, kIdNameEntryEdit), "ACE");
      Step();
      EXPECT_EQ(Overlay.NameEntryShown, 1);  // waits for the dialog
      netui::DialogSetText(kSlotNameEntry, kIdNameEntryEdit, r.typed);
      for (const std::int32_t key : r.keys) netui::DialogKey(kSlotNameEntry, key);
    }
    Step();
    EXPECT_EQ(Overlay.NameEntryShown, 0) << r.stored;
    EXPECT_STREQ(Settings.HighScoreName, r.stored);
    std::uint8_t table[kHighScoreTableBytes];
    std::memcpy(table, shell::LocalHighScoreTable(1), sizeof table);
    shell::UnscrambleHighScoreTable(table);
    EXPECT_EQ(shell::ReadHighScoreEntry(table, 0).score, 99999999);
    EXPECT_STREQ(shell::ReadHighScoreEntry(table, 0).name, r.stored);
  }
  netui::RenewNetDialogs();
}

// The board's label column shows each row's value: the campaign stage of the level
// the game ended in, which a mode-1 game of level 5 leaves at the defaults' 1.
TEST_F(OverlaysTest, ARecordKeepsTheStageOfTheLevelTheGameEndedIn) {
  const struct {
    std::int32_t level;
    std::uint32_t stage;
  } rows[] = {{5, 1}, {21, 2}, {9, 5}, {10, 6}, {kLevelStageCount, 0}};
  for (const auto& r : rows) {
    shell::RenewSettingsState();
    shell::ResetSettings();   // the first run's tables: every value 1
    ui::SetOverlayHooks({});  // no dialog: the stored name at once
    PlayState.GameMode = kGameModeAgainstClock;
    PlayState.CurrentLevel = r.level;
    Points.Score = 99999999;
    std::snprintf(Settings.HighScoreName, sizeof Settings.HighScoreName, "ACE");
    ui::OpenNameEntryOverlay();
    Step();
    shell::FillBoardFromList2();
    EXPECT_EQ(ScoreBoard.rows[0].value, r.stage) << r.level;
    EXPECT_EQ(ScoreBoard.rows[0].score, 99999999u) << r.level;
    EXPECT_EQ(ScoreBoard.rows[1].value, 1u) << "a default row";
  }
}

// The first run marks its top default as sent; ten records later that entry is the
// one the tenth record replaces, and the new best must still be sent.
TEST_F(OverlaysTest, ANewRecordIsNeverMarkedSent) {
  shell::ResetSettings();
  ui::SetOverlayHooks({});  // no dialog: the stored name at once
  PlayState.GameMode = kGameModeScoreChase;
  PlayState.CurrentLevel = 21;
  std::snprintf(Settings.HighScoreName, sizeof Settings.HighScoreName, "ACE");
  for (int n = 1; n <= kHighScoreEntries; ++n) {
    Points.Score = 3000 + 100 * n;
    ui::OpenNameEntryOverlay();
    Step();
    ASSERT_EQ(Overlay.NameEntryShown, 0);
  }
  std::uint8_t table[kHighScoreTableBytes];
  std::memcpy(table, shell::LocalHighScoreTable(0), sizeof table);
  shell::UnscrambleHighScoreTable(table);
  for (int i = 0; i < kHighScoreEntries; ++i) {
    EXPECT_EQ(shell::ReadHighScoreEntry(table, i).score, 3000 + 100 * (kHighScoreEntries - i)) << i;
    EXPECT_EQ(shell::ReadHighScoreEntry(table, i).submitted, 0) << i;
  }
}

TEST_F(OverlaysTest, ANetworkRoundShowsTheResultThenLeaves) {
  PlayState.GameMode = kGameModeAgainstClock;
  WorldOptions.SinglePlayer = 0;
  PlayState.IsNetHost = 1;
  Points.Score = 700;
  PeerScores[0] = 900;
  std::memset(PeerNames[0], 'Z', sizeof PeerNames[0]);  // a peer's name without an end
  Shell.GameState = kStateRound;
  PlayState.RoundSeconds = -1;
  ui::UpdateRoundClock();
  ui::UpdateRoundClock();
  ASSERT_TRUE(StepUntil([] { return Overlay.NetResultShown != 0; }));
  EXPECT_EQ(std::strlen(Overlay.WinnerName), kWinnerNameSize - 1);
  EXPECT_EQ(PlayState.BestNetScore, 900);
  ASSERT_TRUE(StepUntil([] { return Shell.GameState == kStateFadeOut; }));
  EXPECT_EQ(Shell.FadeAction, kFadeEnterMenuLevelWithMusic);
  EXPECT_EQ(Screens.NetCloseRunning, 1);
  DrawFrame();  // no session layer: the close is done at once
  EXPECT_EQ(WorldOptions.SinglePlayer, 1);
  EXPECT_EQ(PlayState.IsNetHost, 0);
}

// Every copy names the same winner, the host included: a client finds the host's
// name in slot 3, its own in the settings.
TEST_F(OverlaysTest, TheNetworkResultNamesTheBestScoreOnEveryCopy) {
  const struct {
    std::int32_t localId;  // -1 the host
    std::int32_t own, peer0, peer1, host;
    const char* winner;
  } rows[] = {
      {0, 100, 0, 300, 900, "HOSTY"},  // a client, the host best
      {1, 100, 50, 0, 900, "HOSTY"},   // another client, the host best
      {-1, 900, 100, 300, 0, "ME"},    // the host, itself best
      {0, 900, 0, 300, 100, "ME"},     // a client, itself best
      {0, 100, 0, 300, 200, "BEA"},    // a client, another peer best
      {-1, 300, 300, 300, 0, "ANN"},   // equal scores: the first slot
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.winner);
    PlayState.LocalPlayerId = r.localId;
    PlayState.IsNetHost = r.localId == -1;
    PlayState.IsNetClient = r.localId != -1;
    std::snprintf(Settings.PlayerName, sizeof Settings.PlayerName, "ME");
    std::snprintf(PeerNames[0], sizeof PeerNames[0], "ANN");
    std::snprintf(PeerNames[1], sizeof PeerNames[1], "BEA");
    std::snprintf(PeerNames[kPlayerSlotCount - 1], sizeof PeerNames[0], "HOSTY");
    PeerScores[0] = r.peer0;
    PeerScores[1] = r.peer1;
    PeerScores[2] = 0;
    PlayState.HostScore = r.host;
    Points.Score = r.own;
    ui::OpenNetResultOverlay();
    EXPECT_STREQ(Overlay.WinnerName, r.winner);
    EXPECT_STREQ(PlayState.BestNetScoreName, r.winner);
  }
}

TEST_F(OverlaysTest, TheRoundClockText) {
  const struct {
    std::int32_t seconds;
    const char* text;
  } rows[] = {{0, "0:00"}, {9, "0:09"}, {10, "0:10"}, {61, "1:01"}, {600, "10:00"}};
  for (const auto& r : rows) {
    char t[16];
    ui::FormatClockText(r.seconds, t, sizeof t);
    EXPECT_STREQ(t, r.text);
  }
  // The statistics' time field is narrower than the longest clock.
  char field[kStatsTimeSize];
  ui::FormatClockText(INT32_MAX, field, sizeof field);
  EXPECT_EQ(std::strlen(field), kStatsTimeSize - 1);
}

TEST_F(OverlaysTest, TheBossKeyRoundTripRestoresStateAndOverlay) {
  const struct {
    std::int32_t state;
    std::uint8_t overlay;
  } rows[] = {{kStateRound, 0}, {kStateMainMenu, 1}};
  for (const auto& r : rows) {
    Shell.GameState = r.state;
    PlayState.MenuOverlay = r.overlay;
    ui::EnterBossScreen();
    EXPECT_EQ(Shell.GameState, kStateBoss);
    EXPECT_EQ(PlayState.MenuOverlay, 1);
    ui::LeaveBossScreen();
    EXPECT_EQ(Shell.GameState, r.state);
    EXPECT_EQ(PlayState.MenuOverlay, r.overlay);
  }
}

// A host in a network round: the boss key pauses the local player for the others,
// the boss screen keeps applying events (a peer's pause arrives meanwhile), and
// leaving unpauses only a player the boss key paused.
TEST_F(OverlaysTest, TheBossScreenPausesForTheNetworkAndKeepsApplyingEvents) {
  for (const bool pausedBefore : {false, true}) {
    SCOPED_TRACE(pausedBefore);
    play::RenewGameEvents();
    net::RenewEventTransport();
    WorldOptions.SinglePlayer = 0;
    PlayState.IsNetHost = 1;
    PlayState.LocalPlayerId = -1;
    PlayerPaused[0] = 0;
    PlayerPaused[3] = pausedBefore;
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = pausedBefore;
    ui::EnterBossScreen();
    ui::QueueBossPause(true);
    ASSERT_EQ(GameEvents.LocalEventQueue.count, 1);
    EXPECT_EQ(GameEvents.LocalEventQueue.events[0].type, iChangePauseState);
    EXPECT_EQ(GameEvents.LocalEventQueue.events[0].a, 3);
    EXPECT_EQ(GameEvents.LocalEventQueue.events[0].b, 1);
    ASSERT_TRUE(play::QueueRemoteEvent(0, iChangePauseState, 0, 1, 0));
    DrawFrame();
    EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
    EXPECT_EQ(GameEvents.RemoteEventQueue.count, 0);
    EXPECT_EQ(PlayerPaused[0], 1u);
    DrawFrame();  // the local events sent last frame are applied in this one
    EXPECT_EQ(PlayerPaused[3], 1u);
    ui::LeaveBossScreen();
    ui::QueueBossPause(false);
    EXPECT_EQ(Shell.GameState, kStateRound);
    ASSERT_EQ(GameEvents.LocalEventQueue.count, pausedBefore ? 0 : 1);
    if (!pausedBefore) { EXPECT_EQ(GameEvents.LocalEventQueue.events[0].b, 0); }
  }
  play::RenewGameEvents();
  net::RenewEventTransport();
}

// A lost session during a round opens the round notice, which clears the mark; leaving
// the round resets the start handshake and closes the session in steps from 0.
TEST_F(OverlaysTest, ALostConnectionEndsTheRoundThroughTheNotice) {
  net::RenewEventTransport();
  WorldOptions.SinglePlayer = 0;
  PlayState.IsNetClient = 1;
  Shell.GameState = kStateRound;
  Transport.ConnectionLost = 1;
  ui::OpenRoundNotice();
  EXPECT_EQ(Transport.ConnectionLost, 0);
  EXPECT_EQ(Shell.GameState, kStateNotice);
  Transport.SettingsReceived = Transport.ReadyPending = 1;
  Transport.StartPending = 0;
  NetSetup.NetSetupCloseStep = 2;
  ui::LeaveNetworkRound();
  EXPECT_EQ(Shell.GameState, kStateFadeOut);
  EXPECT_EQ(Transport.SettingsReceived, 0);
  EXPECT_EQ(Transport.ReadyPending, 0);
  EXPECT_EQ(Transport.StartPending, 1);
  EXPECT_EQ(NetSetup.NetSetupCloseStep, 0);
  // The session layer's close of a session never created ends on the third step.
  ScreenHooks links = ui::GetScreenHooks();
  links.netCloseStep = ui::CloseGameSessionStep;
  ui::SetScreenHooks(links);
  int frames = 0;
  while (Screens.NetCloseRunning && frames < 10) {
    DrawFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(WorldOptions.SinglePlayer, 1);
  EXPECT_EQ(PlayState.IsNetClient, 0);
  net::RenewEventTransport();
}

TEST_F(OverlaysTest, EachJinglePlaysOncePerGameAndNotWhileALoadPasses) {
  SoundSettings.MusicVolume = 100;
  ui::PlayHighScoreFirstJingle();
  const MusicDuck& duck = GameMusic.CurrentMusicChannel == 5 ? GameMusic.MusicDuck5 : GameMusic.MusicDuck6;
  EXPECT_EQ(duck.active, 1);
  EXPECT_EQ(duck.level, 20);
  EXPECT_EQ(duck.ticks, 600);
  GameMusic.MusicDuck5 = GameMusic.MusicDuck6 = MusicDuck{};
  ui::PlayHighScoreFirstJingle();
  EXPECT_EQ(GameMusic.MusicDuck5.active + GameMusic.MusicDuck6.active, 0);
  ui::ResetHighScoreJingles();
  Shell.GameState = kStateLoadPassing;
  ui::PlayHighScoreEntryJingle();
  EXPECT_EQ(FrontEnd.EntryJinglePlayed, 1);
  EXPECT_EQ(GameMusic.MusicDuck5.active + GameMusic.MusicDuck6.active, 0);
}

bool OwnedSet(std::int32_t w) { return w == 2 || w == 4 || w == 5; }
bool LoadedSet(std::int32_t w) { return w == 2 || w == 4; }
bool Nothing(std::int32_t) { return false; }

TEST_F(OverlaysTest, TheNextUsableWeapon) {
  const struct {
    std::int32_t current;
    bool (*owned)(std::int32_t);
    bool (*loaded)(std::int32_t);
    std::int32_t next;
  } rows[] = {
      {2, OwnedSet, LoadedSet, 4}, {1, OwnedSet, LoadedSet, 2}, {4, OwnedSet, LoadedSet, 2},
      {3, OwnedSet, Nothing, 1},   {2, Nothing, LoadedSet, 1},
  };
  for (const auto& r : rows) EXPECT_EQ(ui::NextUsableWeapon(r.current, r.owned, r.loaded), r.next) << r.current;
}

TEST_F(OverlaysTest, StoppingAWeaponsLoopClearsItsMarkForAnyNumber) {
  for (const std::int32_t weapon : {3, 4, 0, 99}) {
    Shot.WeaponLoopPlaying = 1;
    ui::StopWeaponLoopSound(weapon);
    EXPECT_EQ(Shot.WeaponLoopPlaying, 0) << weapon;
  }
}

TEST_F(OverlaysTest, ASwitchLaysEverythingOutForTheNewSizeAtTheRootPage) {
  WritePak("language.pak", {{"MENU.CFG",
                             "[Menu_00]\nTitle = \"Main\"\nCaption_0 = \"Play\"\nFlag_0 = 4\n"
                             "[Menu_01]\nTitle = \"Other\"\nCaption_0 = \"Back\"\nFlag_0 = 400\n"}});
  Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
  std::snprintf(Startup.MenuFileName, sizeof Startup.MenuFileName, "MENU.CFG");
  MenuCommands.InMainMenu = 1;
  ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", WidgetEnv.FontSetA, "Menu_01");
  ui::SetOwnedWeapons(1);
  ui::SwitchTo800x600();
  EXPECT_EQ(SpriteObjectSettings.ScreenWidth, 800);
  EXPECT_EQ(DisplayManager.DisplayWidth, 800);
  EXPECT_EQ(Shell.DisplayResetRunning, 0);
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_00");
  EXPECT_EQ(MenuModule.Menu.screenWidth, 800);
  EXPECT_EQ(HudPanelModule.Hud.screenWidth, 800);
  EXPECT_EQ(Info.screenWidth, 800);
  EXPECT_EQ(NetDialogs.DialogManager.width, 800);
  EXPECT_EQ(NetDialogs.DialogManager.height, 600);
  EXPECT_EQ(ui::GetOwnedWeapons(), kAllWeaponsMask);
  ui::SwitchTo640x480();
  EXPECT_EQ(HudPanelModule.Hud.screenWidth, 640);
  EXPECT_EQ(NetDialogs.DialogManager.height, 480);
  EXPECT_EQ(DisplayManager.ViewOriginX, shell::ViewOriginFor(640));
}

TEST_F(OverlaysTest, TheFilmVolumeLaw) {
  const struct {
    std::int32_t level, hundredths;
  } rows[] = {{127, 0}, {200, 0}, {100, -382}, {75, -842}, {64, -1096}, {1, -7750}, {0, -10000}, {-3, -10000}};
  for (const auto& r : rows) EXPECT_EQ(ui::MovieVolumeFor(r.level), r.hundredths) << r.level;
}

TEST_F(OverlaysTest, AFilmThatWillNotOpenIsFinishedAndStopAlwaysFinishes) {
  EXPECT_EQ(ui::PlayMovie("nothing.dat", 100), -1);
  EXPECT_EQ(ui::GetMovieState(), kMovieFinished);
  for (const std::uint32_t state : {kMovieIdle, kMoviePaused, kMovieRunning, kMovieFinished}) {
    Movie.MovieState = state;
    ui::StopMovie();
    EXPECT_EQ(ui::GetMovieState(), kMovieFinished);
  }
  Movie.MovieState = kMovieRunning;
  ui::OnMovieActivate(0);  // no film: nothing to pause
  EXPECT_EQ(ui::GetMovieState(), kMovieRunning);
}

// While the film runs or is paused the display presents only the film's own
// pictures, each once; before and after the film every present goes out.
TEST_F(OverlaysTest, TheDisplayShowsOnlyTheFilmsPicturesWhileItPlays) {
  static int presented;
  presented = 0;
  const DisplayCallback savedCallback = DisplayManager.FrameCallback;
  int (*const savedHook)() = DisplayManager.MovieStateHook;
  DisplayManager.FrameCallback = [] { ++presented; };
  DisplayManager.MovieStateHook = ui::MovieStateForDisplay;
  const struct {
    std::uint32_t state;
    bool pictureDrawn;
    int presents;  // of two in a row
  } rows[] = {
      {kMovieIdle, false, 2},   {kMovieRunning, false, 0}, {kMovieRunning, true, 1},
      {kMoviePaused, false, 0}, {kMoviePaused, true, 1},   {kMovieFinished, false, 2},
  };
  for (const auto& r : rows) {
    Movie.MovieState = r.state;
    Movie.PictureDrawn = r.pictureDrawn ? 1 : 0;
    presented = 0;
    (void)PresentFrame(0);
    (void)PresentFrame(0);  // the same picture is not shown twice
    EXPECT_EQ(presented, r.presents) << r.state;
  }
  Movie = MovieRecord{};
  DisplayManager.FrameCallback = savedCallback;
  DisplayManager.MovieStateHook = savedHook;
}

}  // namespace

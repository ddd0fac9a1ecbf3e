// The overlay screens and the statistics flow: openers, the per-step branches that
// end them, the round clock and the round-over display's cycle.
#include "shell/ui/overlay_screens.h"

#include <cstdio>
#include <cstring>

#include "graphics/frame_pacer.h"
#include "graphics/localised_text.h"
#include "os/rand.h"
#include "os/text.h"
#include "platform/input.h"
#include "platform/trace.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/network_setup.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/credits.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/screen_state.h"
#include "shell/ui/widget_env.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "world/behaviour/state.h"
#include "world/level/rules.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"

OverlayState Overlay;

namespace ui {

namespace {

// Until a panel is installed, a stand-in answers at once: a show has finished at
// the next update, a hide likewise, so the flow never waits on a missing panel.
struct StandIn {
  std::int32_t answer = 0;
  // Hands the answer over once; later calls get 0 until a new command sets one.
  std::int32_t Take() {
    const std::int32_t a = answer;
    answer = 0;
    return a;
  }
};
struct StandIns {
  StandIn info, stats, board;
  std::int32_t infoKind = 0;
};
struct State {
  OverlayHooks links{};
  StandIns stand{};
};
State g;
// These references stay valid when RenewOverlays assigns a fresh State to g, because the object
// itself remains in place.
OverlayHooks& g_links = g.links;
StandIns& g_stand = g.stand;

std::int32_t InfoCommand(std::uint32_t command) {
  if (const auto fn = GetScreenHooks().updateInfoPanel) return fn(command);
  if (command & kPanelShow) g_stand.infoKind = static_cast<std::int32_t>(command >> 9 & 7);
  if (command & kPanelHide) g_stand.info.answer = g_stand.infoKind;
  return command == kPanelUpdate ? g_stand.info.Take() : 0;
}

std::int32_t StatsCommand(std::uint32_t command) {
  if (g_links.updateStatsPanel) return g_links.updateStatsPanel(command);
  if (command & kPanelHide) g_stand.stats.answer = kPanelHidden;
  return command == kPanelUpdate ? g_stand.stats.Take() : 0;
}

std::int32_t BoardCommand(std::uint32_t command) {
  if (g_links.updateHighScoreBoard) return g_links.updateHighScoreBoard(command);
  if (command & kPanelHide) g_stand.board.answer = kPanelHidden;
  if (command == kBoardReveal) g_stand.board.answer = kPanelRevealed;
  return command == kPanelUpdate ? g_stand.board.Take() : 0;
}

bool LeftHeld() { return PlayState.RawLeftButton != 0; }
bool DismissHeld() { return KeyDown(kScanEscape) != 0; }
bool DismissPressed() { return KeyPressed(kScanEscape) != 0; }

// An index outside the table gives an empty text, so callers may add offsets without checking
// them.
const char* Text(int n) { return n >= 0 && n < kLocalisedTextCount ? LocalisedText[n] : ""; }

bool BonusLevel(std::int32_t level) { return level == 20 || level == 21; }

// The shared opening of the round-over, information and network-result messages.
void OpenMessage(std::int32_t kind, std::uint8_t& shown, std::int32_t& result) {
  StopAllSounds();
  // Runs before the capture so that what it draws is part of the frozen backdrop.
  if (g_links.drawHudPanelOnce) g_links.drawHudPanelOnce();
  CaptureViewToBackground();
  InfoCommand(MessageShowCommand(kind));
  shown = 1;
  // A result left from an earlier showing would otherwise end this message at the next step.
  result = 0;
  Overlay.MessageHideSent = 0;
  Shell.GameState = kStateOverlay;
  Overlay.MessageDeadline = Shell.Clocks.StepCounter + kOverlayTimeoutSteps;
}

// The round-over, information and network-result messages share this flag. It keeps a held button
// from sending the hide again at each step; OpenMessage clears it.
void HideMessageOnce() {
  if (Overlay.MessageHideSent) return;
  Overlay.MessageHideSent = 1;
  InfoCommand(kPanelHide);
}

// The first call decides: a later one cannot change StopCycle while the hide is under way. With
// stopCycle the intro ends in the main menu, without it the next board follows.
void HideIntro(bool stopCycle) {
  if (Overlay.IntroHideSent) return;
  Overlay.IntroHideSent = 1;
  Overlay.StopCycle = stopCycle ? 1 : 0;
  InfoCommand(kPanelHide);
}

// List 0 pairs the first table with board variant 0; any other value pairs the second table with
// variant 1.
void OpenBoardOfList(std::uint8_t list) {
  if (list == 0) {
    shell::FillBoardFromList1();
    OpenHighScoreOverlay(0);
  } else {
    shell::FillBoardFromList2();
    OpenHighScoreOverlay(1);
  }
}

void FadeToMainMenu() {
  Shell.GameState = kStateFadeOut;
  Shell.FadeAction = kFadeReturnToMainMenu;
  Shell.FadeStep = 0;
}

void NameEntryBranch() {
  if (!Overlay.NameEntryShown) return;
  char name[kHighScoreNameBytes] = "";
  // Stays 1 when no dialog is installed, so the stored name is accepted at once. From an installed
  // dialog, 0 means that entry is still going on.
  std::int32_t answer = 1;
  if (g_links.pollNameEntryDialog)
    answer = g_links.pollNameEntryDialog(name, sizeof name);
  else
    os::CopyText(name, sizeof name, Settings.HighScoreName);
  if (answer == 0) return;
  Overlay.NameEntryShown = 0;
  shell::RememberHighScoreName(name);
  // The table gets "..." for an empty name, while RememberHighScoreName above receives the name as
  // typed.
  const char* stored = name[0] ? name : "...";
  // A level outside the table is recorded with stage 0 instead of reading past its ends.
  const std::uint16_t stage = PlayState.CurrentLevel >= 0 && PlayState.CurrentLevel < kLevelStageCount
                                  ? LevelStageTable[PlayState.CurrentLevel]
                                  : std::uint16_t{0};
  shell::InsertHighScore(9, stored, stage, Points.Score, shell::LocalHighScoreTable(PlayState.GameMode));
  // Saved only after both the remembered name and the new entry are in place.
  shell::SaveSettings();
  ResumePlay(1);
  PlayLevelMusic(1);
}

// A button, the deadline or the dismiss key only asks for the hide; the branch goes on once the
// panel answers with this message's kind. A network game continues to its result, a score above
// the lowest entry to the information message and then name entry, and any other score straight to
// the level intro.
void RoundOverBranch() {
  if (!Overlay.RoundOverShown) return;
  if (LeftHeld() || Shell.Clocks.StepCounter > Overlay.MessageDeadline || DismissPressed()) HideMessageOnce();
  if (Overlay.RoundOverResult != kMessageRoundOver) return;
  Overlay.RoundOverShown = 0;
  Overlay.RoundOverResult = 0;
  if (play::InNetGame())
    OpenNetResultOverlay();
  else if (Points.Score > LowestHighScore()) {
    if (!Overlay.InfoShown) OpenInfoOverlay();
  } else {
    ResumePlay(0);
  }
}

void InfoBranch() {
  if (!Overlay.InfoShown) return;
  if (LeftHeld() || Shell.Clocks.StepCounter > Overlay.MessageDeadline || DismissHeld()) HideMessageOnce();
  if (Overlay.InfoResult != kMessageInfo) return;
  Overlay.InfoShown = 0;
  Overlay.InfoResult = 0;
  // An information message opened during play returns to the round, skipping the round-over and
  // name entry steps.
  if (Overlay.ReturnToPlay) {
    play::HideMenuOverlay();
    Overlay.OverlayScreen = 0;
    Shell.GameState = kStateRound;
    // Called after the state has changed, so the timer view is brought in line with the new state.
    shell::SyncTimerView();
  } else if (Overlay.RoundOverNext == 0) {
    OpenNameEntryOverlay();
  } else {
    OpenRoundOverOverlay();
  }
}

void NetResultBranch() {
  if (!Overlay.NetResultShown) return;
  if (LeftHeld() || Shell.Clocks.StepCounter > Overlay.MessageDeadline || DismissHeld()) HideMessageOnce();
  if (Overlay.NetResultResult != kMessageNetResult) return;
  Overlay.NetResultShown = 0;
  Overlay.NetResultResult = 0;
  LeaveNetworkRound();
}

// Ends the intro in one of two ways. A player's dismissal or CampaignDone leads to the main menu;
// a hide from StepStatsPanel leads to the next board.
void LevelIntroBranch() {
  if (!Overlay.LevelIntroShown) return;
  if (Campaign.CampaignDone) {
    // Taken down here so that one request ends one cycle.
    Campaign.CampaignDone = 0;
    play::StopAutoScroll();
    HideIntro(true);
  } else if (LeftHeld() || DismissHeld()) {
    HideIntro(true);
  }
  if (Overlay.LevelIntroResult != kMessageIntro) return;
  Overlay.LevelIntroShown = 0;
  Overlay.LevelIntroResult = 0;
  if (Overlay.StopCycle) {
    FadeToMainMenu();
    return;
  }
  // The two lists take turns: 0 opens the first and stores 1 for next time, 1 opens the second and
  // stores 0.
  const std::uint8_t list = Overlay.NextBoardList;
  Overlay.NextBoardList = list ? 0 : 1;
  OpenBoardOfList(list);
}

void CreditsBranch() {
  if (!Overlay.CreditsShown) return;
  const std::uint16_t input = (LeftHeld() || DismissHeld()) ? kCreditsLeave : 0;
  const std::uint32_t r = UpdateCredits(CreditsModule.Credits, input);
  // Zero means the credits are still running; any other value closes them and opens the main menu
  // again.
  if (r == 0) return;
  Overlay.CreditsResult = static_cast<std::int32_t>(r);
  ResetOverlayScreen();
  OpenMenu(MenuModule.Menu, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, Startup.MenuFileName,
           WidgetEnv.FontSetA, "Menu_00");
  FramePacer.RemeasureRefresh = 1;
}

}  // namespace

void RenewOverlays() {
  Overlay = OverlayState{};
  // Clears the installed hooks too, so SetOverlayHooks has to be called again afterwards.
  g = State{};
}

void SetOverlayHooks(const OverlayHooks& links) { g_links = links; }
const OverlayHooks& GetOverlayHooks() { return g_links; }

void FormatClockText(std::int32_t seconds, char* out, std::size_t cap) {
  // Seconds below 10 get a leading zero: 65 gives "1:05", 75 gives "1:15" and 600 gives "10:00".
  const std::int32_t minutes = seconds / 60, rest = seconds % 60;
  std::snprintf(out, cap, rest < 10 ? "%d:0%d" : "%d:%d", minutes, rest);
}

std::int32_t LowestHighScore() {
  return PlayState.GameMode == kGameModeAgainstClock ? shell::GetLowestHighScore1() : shell::GetLowestHighScore0();
}
std::int32_t TopHighScore() {
  return PlayState.GameMode == kGameModeAgainstClock ? shell::GetTopHighScore1() : shell::GetTopHighScore0();
}

// Fetches the panel's answer once per step and hands it to every message that is shown. Each
// branch compares it with its own kind, so an answer meant for another message does not end it.
void StepInfoPanel() {
  const std::int32_t r = InfoCommand(kPanelUpdate);
  if (r == 0) return;
  // Each message keeps the last answer while it is shown.
  if (Overlay.RoundOverShown) Overlay.RoundOverResult = r;
  if (Overlay.InfoShown) Overlay.InfoResult = r;
  if (Overlay.NetResultShown) Overlay.NetResultResult = r;
  if (Overlay.LevelIntroShown) Overlay.LevelIntroResult = r;
}

void OpenStatistics() {
  StopAllSounds();
  if (g_links.updateGoalFlags) g_links.updateGoalFlags();
  CaptureViewToBackground();
  Shell.GameState = kStateOverlay;
  if (SoundSettings.MusicChoice == 0) RequestMusic("STATS.PCM");
  const bool bonus = BonusLevel(PlayState.CurrentLevel);
  // Bonus levels report the time elapsed; the others report the round clock.
  FormatClockText(bonus ? Timer.ElapsedSeconds.load() : PlayState.RoundSeconds.load(), Overlay.StatsTimeText,
                  sizeof Overlay.StatsTimeText);
  StatsPanelArgs args{};
  // The first five texts are consecutive entries starting at kTextStatsTitle, so their order in
  // the text table matters.
  for (int i = 0; i < 5; ++i) args.texts[i] = Text(kTextStatsTitle + i);
  args.texts[5] = Text((PlayState.GameMode == kGameModeScoreChase || bonus) ? kTextStatsTime : kTextStatsTimeLeft);
  args.shots = g_links.shotCount ? g_links.shotCount() : 0;
  args.hits = g_links.hitCount ? g_links.hitCount() : 0;
  args.score = Points.Score;
  // Against the clock, chain points are shown as 0 except on bonus levels.
  args.chainPoints = (PlayState.GameMode == kGameModeAgainstClock && !bonus) ? 0 : Points.Round.ChainPointsTotal;
  args.timeText = Overlay.StatsTimeText;
  if (g_links.initStatsPanel) g_links.initStatsPanel(args);
  play::SetStatsShowing(true);
  BehaviourValues.FrankPower = GameTuning.FrankFullPower;
  Overlay.StatsHideSent = 0;
  Overlay.StatsResult = 0;
  // Drops an answer left from an earlier hide, which would close the new panel at its first
  // update.
  g_stand.stats = StandIn{};
  Overlay.OverlayScreen = kOverlayStats;
  Overlay.StatsOpenTick = PlayState.LogicTick;
  Overlay.StatsDeadline = PlayState.LogicTick + kStatsTicks;
  shell::SyncTimerView();
}

void HideStatsPanel() {
  if (Overlay.StatsHideSent) return;
  Overlay.StatsHideSent = 1;
  StatsCommand(kPanelHide);
}

// When the panel reports that it is hidden, the result is kept for UpdateStatisticsScreen, which
// ends the screen on it.
void PollStatsPanel() {
  if (StatsCommand(kPanelUpdate) != kPanelHidden) return;
  Overlay.StatsResult = kPanelHidden;
  LoadBackground();
}

void UpdateStatisticsScreen() {
  OverlayState& o = Overlay;
  // A dismissal counts only after the minimum showing time, and it shortens the deadline instead
  // of closing at once, which leaves kStatsHideTicks for the panel to leave. A deadline that is
  // already that near is not moved, so holding the button cannot keep pushing it back.
  if ((LeftHeld() || DismissPressed()) && o.StatsDeadline > PlayState.LogicTick + kStatsHideTicks &&
      PlayState.LogicTick >= o.StatsOpenTick + kStatsMinShownTicks)
    o.StatsDeadline = PlayState.LogicTick + kStatsHideTicks;
  // Also true in the same call in which a dismissal has shortened the deadline, so the hide goes
  // out without delay.
  if (PlayState.LogicTick + kStatsHideTicks >= o.StatsDeadline) HideStatsPanel();
  const ScreenHooks& sc = GetScreenHooks();
  if (sc.drawStatsPanel) sc.drawStatsPanel();
  // The deadline alone is enough to end the screen, so a panel that never reports hidden cannot
  // hold up the game.
  if (!(PlayState.LogicTick > o.StatsDeadline || o.StatsResult == kPanelHidden)) return;
  Shell.GameState = kStateRound;
  // The panel's last frame is in the view: the backdrop that stays frozen behind the
  // messages to come is the scene alone.
  if (sc.drawGameScene) sc.drawGameScene();
  CaptureViewToBackground();
  play::SetStatsShowing(false);
  // Level 5 is followed by bonus level 21, which is played against the clock. BonusModeSwitched
  // records whether the mode had to be changed for it.
  if (PlayState.CurrentLevel == 5) {
    o.BonusModeSwitched = PlayState.GameMode == kGameModeScoreChase;
    if (o.BonusModeSwitched) play::SetGameMode(kGameModeAgainstClock);
    play::SetCurrentLevel(21);
    shell::LevelFileName(21);
    Shell.LevelLoading = 1;
  } else if (PlayState.CurrentLevel == 21) {
    // The mode is put back before the score is compared, because LowestHighScore picks its table
    // by the mode.
    if (o.BonusModeSwitched) play::SetGameMode(kGameModeScoreChase);
    o.BonusModeSwitched = 0;
    if (Points.Score > LowestHighScore()) {
      if (!o.InfoShown) OpenInfoOverlay();
      Combos.Round.WaveCleared = 0;
      Mascot.FrankExhausted = 1;
    } else {
      ResumePlay(1);
    }
  }
  shell::SyncTimerView();
}

void OpenRoundOverOverlay() {
  if (g_links.markRoundEndedForNet) g_links.markRoundEndedForNet();
  OpenMessage(kMessageRoundOver, Overlay.RoundOverShown, Overlay.RoundOverResult);
  Overlay.OverlayScreen = kOverlayRoundOver;
}

void OpenInfoOverlay() {
  OpenMessage(kMessageInfo, Overlay.InfoShown, Overlay.InfoResult);
  Overlay.OverlayScreen = kOverlayInfo;
}

void OpenInfoOverlayForElement() {
  OpenInfoOverlay();
  Overlay.ReturnToPlay = 1;
}

void BuildNetResultLine() {
  const std::int32_t own = play::GetPlayerSlot(PlayState.LocalPlayerId);
  // The own score is stored before the comparison, so that the local slot takes part with its
  // final value.
  play::SetPlayerScore(own, Points.Score);
  std::int32_t best = -1;
  std::int32_t bestScore = 0;
  for (std::int32_t slot = 0; slot < kPlayerSlotCount; ++slot) {
    const std::int32_t s = slot < kPeerCount ? PeerScores[slot] : PlayState.HostScore;
    // The strict comparison gives a tie to the lower slot: 500, 900, 900, 100 picks slot 1.
    // Testing best < 0 makes slot 0 the first candidate even when no score is above 0.
    if (best < 0 || s > bestScore) {
      best = slot;
      bestScore = s;
    }
  }
  // Peer names arrive from the network: copied bounded, never trusted to end.
  const char* name = "";
  char peer[kPeerNameSize];
  if (best == own) {
    name = Settings.PlayerName;
  } else if (best < kPlayerSlotCount) {  // the host's name stands in slot 3
    std::memcpy(peer, PeerNames[best], sizeof peer);
    peer[sizeof peer - 1] = 0;
    name = peer;
  }
  play::RecordBestNetScore(bestScore, name);
  // The name may point into a local buffer, so it is copied before the function returns.
  os::CopyText(Overlay.WinnerName, sizeof Overlay.WinnerName, name);
  // Every copy's line is the same when the copies kept together.
  DebugTrace("network result: slots 0-3 %d %d %d %d, best %d", PeerScores[0], PeerScores[1], PeerScores[2],
             PlayState.HostScore, bestScore);
}

void OpenNetResultOverlay() {
  // Must come first: it fills WinnerName, which the hook below receives.
  BuildNetResultLine();
  if (g_links.setInfoTextsWithWinner) g_links.setInfoTextsWithWinner(Overlay.WinnerName);
  OpenMessage(kMessageNetResult, Overlay.NetResultShown, Overlay.NetResultResult);
}

void OpenNameEntryOverlay() {
  // Static, so the buffer still exists while the dialog is open after this returns.
  static char dialogText[kStoredNameBytes];
  os::CopyText(dialogText, sizeof dialogText, Settings.HighScoreName);
  if (g_links.openNameEntryDialog) g_links.openNameEntryDialog(Text(kTextNameEntryTitle), dialogText, kNameEntryLimit);
  if (SoundSettings.MusicChoice == 0) RequestMusic("ENTRY.PCM");
  Overlay.NameEntryShown = 1;
  Overlay.OverlayScreen = kOverlayNameEntry;
}

void OpenHighScoreOverlay(std::int32_t variant) {
  const bool firstTitle = variant == 0 || variant == 2;
  if (g_links.initHighScoreBoard)
    g_links.initHighScoreBoard(Text(firstTitle ? kTextHighScoresTitle : kTextAgainstClockTitle),
                               Text(kTextBoardLevelLabel));
  g_stand.board.answer = kPanelShown;
  MenuCommands.HighScoreBoardOpen = 1;
  Overlay.BoardResult = 0;
  Overlay.BoardHideSent = 0;
  // The default way out is the level intro; UpdateHighScoreView changes it when the player
  // dismisses the board.
  Overlay.BoardExit = kBoardExitIntro;
  Overlay.OverlayScreen = kOverlayBoard;
}

void HideHighScoreBoard() {
  if (Overlay.BoardHideSent) return;
  Overlay.BoardHideSent = 1;
  // One of two hide commands is picked at random; the flag above makes sure it is drawn once per
  // showing.
  BoardCommand(os::Rand() % 2 == 0 ? kPanelHide : kBoardSecondHide);
}

void OpenLevelIntroOverlay() {
  InfoCommand(MessageShowCommand(kMessageIntro));
  Overlay.LevelIntroShown = 1;
  Overlay.LevelIntroResult = 0;
  Overlay.IntroHideSent = 0;
  Overlay.OverlayScreen = kOverlayIntro;
  Overlay.StopCycle = 0;
}

void OpenCreditsOverlay() {
  OpenCredits(CreditsModule.Credits, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight,
              kCreditsFileName, WidgetEnv.FontSetA, "Credit_00");
  Overlay.CreditsShown = 1;
  Overlay.CreditsResult = 0;
  CreditsModule.CreditsPageShown = 0;
  Overlay.OverlayScreen = kOverlayCredits;
}

void ResetOverlayScreen() {
  Overlay.CreditsShown = 0;
  Overlay.OverlayScreen = kOverlayNone;
}

// Puts the game back into the round state with a board or the intro in front. Zero starts with the
// level intro; anything else opens the board that belongs to the current mode and sets
// NextBoardList so that the other list follows after the intro.
void ResumePlay(std::int32_t board) {
  play::HideMenuOverlay();
  shell::ResetClocks();
  play::HoldRoundBehindBoards();
  Shell.GameState = kStateRound;
  NetSetup.ReturnToLobby = 0;
  if (board == 0) {
    OpenLevelIntroOverlay();
  } else if (PlayState.GameMode == kGameModeAgainstClock) {
    Overlay.NextBoardList = 0;
    OpenBoardOfList(1);
  } else {
    Overlay.NextBoardList = 1;
    OpenBoardOfList(0);
  }
  FramePacer.RemeasureRefresh = 1;
  shell::SyncTimerView();
}

void UpdateHighScoreView() {
  if (!MenuCommands.HighScoreBoardOpen) return;
  OverlayState& o = Overlay;
  const std::int32_t r = BoardCommand(kPanelUpdate);
  // Keeps the last real answer, since an update may return 0 while the board stays on screen.
  if (r != 0) o.BoardResult = r;
  if (r == kPanelShown) BoardCommand(kBoardReveal);
  if (o.BoardResult == kPanelHidden) {
    MenuCommands.HighScoreBoardOpen = 0;
    o.BoardResult = 0;
    switch (o.BoardExit) {
      case kBoardExitIntro:
        // A pending level change is carried out here, after the board has gone and before the
        // intro opens.
        if (o.AdvancePending) {
          o.AdvancePending = 0;
          shell::AdvanceLevel();
        }
        OpenLevelIntroOverlay();
        break;
      case kBoardExitFade:
        FadeToMainMenu();
        o.BoardExit = kBoardExitIntro;
        break;
      case kBoardExitMenu: UpdateMenu(MenuModule.Menu, menu_input::kRebuild); break;
      default: break;
    }
    return;
  }
  if (!(LeftHeld() || DismissPressed() || Campaign.CampaignDone)) return;
  // A board that has not yet reported itself shown cannot be dismissed.
  if (o.BoardResult != kPanelShown && o.BoardResult != kPanelRevealed) return;
  Campaign.CampaignDone = 0;
  play::StopAutoScroll();
  // Without a paused round the board is taken to have come from the menu, so it exits to the menu
  // instead of fading.
  const bool fromMenu = !PlayState.ShellFlags.RoundPaused;
  HideHighScoreBoard();
  o.BoardExit = fromMenu ? kBoardExitMenu : kBoardExitFade;
  if (fromMenu) PlayLevelMusic(1);
}

void UpdateRoundClock() {
  OverlayState& o = Overlay;
  // Read once, so that all the tests below work on the same value.
  const std::int32_t seconds = PlayState.RoundSeconds.load();
  if (seconds >= 0 && !BehaviourValues.ClassicOver) {
    // The alarm starts at 10 seconds or fewer, and only while the clock runs and no alarm is
    // playing.
    if (PlayState.GameMode == kGameModeAgainstClock && seconds < 11 && Timer.ClockRunning && !GameMusic.AlarmPlaying)
      StartAlarmLoop();
    // The clock text is formatted and sent only when the second changes.
    if (seconds != o.ClockShownSeconds) {
      o.ClockShownSeconds = seconds;
      char text[kClockTextSize];
      FormatClockText(seconds, text, sizeof text);
      if (g_links.setHudTime) g_links.setHudTime(text);
    }
    o.ClockEndPending = 0;
    return;
  }
  // The first call after the end only finishes the HUD; the round itself ends on a later call.
  if (!o.ClockEndPending) {
    if (g_links.finishRoundHud) g_links.finishRoundHud(1);
    o.ClockEndPending = 1;
    return;
  }
  if (GameMusic.AlarmPlaying) StopAlarmLoop();
  if (BonusLevel(PlayState.CurrentLevel)) {
    // The level's own flag, which the next level's set-up clears.
    if (!LevelRules.LevelEndStarted) {
      LevelRules.LevelEndStarted = 1;
      if (g_links.startLevelEnding) g_links.startLevelEnding(PlayState.CurrentLevel);
    }
    return;
  }
  play::EndRound();
  // Set to 1 only when ClassicOver is set and the score does not beat the lowest entry. InfoBranch
  // reads it to choose between name entry and the round-over message.
  o.RoundOverNext = (BehaviourValues.ClassicOver && Points.Score <= LowestHighScore()) ? 1 : 0;
  if (!o.RoundOverShown) OpenRoundOverOverlay();
}

// Moves the cycle behind a finished round. Once more than kRoundOverCycleCalls updates have been
// counted, it restarts the count and hides whichever of intro and board is up.
void StepStatsPanel() {
  if (PlayState.ShellFlags.UpdateCallCount <= kRoundOverCycleCalls) return;
  play::RestartUpdateCallCount();
  if (!Overlay.LevelIntroShown) {
    HideHighScoreBoard();
    ++Overlay.BoardHideCount;
    // Every second board hide raises CampaignDone. UpdateHighScoreView or LevelIntroBranch,
    // whichever meets it first, clears it and ends the cycle.
    if (Overlay.BoardHideCount % 2 == 0) Campaign.CampaignDone = 1;
  } else {
    HideIntro(false);
  }
}

// The panel's answer is collected before the branches that read it. A branch may open a message
// that a later branch already sees in the same call; OpenMessage has zeroed its result, so it
// cannot finish before the next answer arrives.
void UpdateOverlayBranches() {
  // In a round the front end's first step has updated the panel already.
  if (Shell.GameState != kStateRound || Overlay.LevelIntroShown) StepInfoPanel();
  NameEntryBranch();
  RoundOverBranch();
  InfoBranch();
  NetResultBranch();
  LevelIntroBranch();
  CreditsBranch();
}

}  // namespace ui

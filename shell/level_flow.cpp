// The level and campaign flow: level actions, fade actions, new games and round starts.
#include "shell/level_flow.h"

#include <cstdio>
#include <cstring>

#include "graphics/frame_pacer.h"
#include "shell/firing.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/menu_commands.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/widget_env.h"
#include "world/behaviour_state.h"
#include "world/play_hooks.h"
#include "world/play_state.h"
#include "world/shared_resources.h"
#include "world/weapons.h"

CampaignState Campaign;

char (&LevelStem)[kLevelStemSize] = Campaign.LevelStem;
std::int32_t& LevelToLoad = Campaign.LevelToLoad;
std::uint8_t& LoadAborted = Campaign.LoadAborted;
std::uint8_t& CampaignDone = Campaign.CampaignDone;
std::int32_t& ItemsLoaded = Campaign.ItemsLoaded;
std::int32_t& LoadPercent = Campaign.LoadPercent;
std::uint8_t& RoundEndPending = Campaign.RoundEndPending;
std::uint8_t& ReloadRequest = Campaign.ReloadRequest;

const std::int32_t LoadTotals[kLoadTotalCount] = {90,   6200, 5500, 4390, 6000, 4600, 7440, 7770, 7500, 5680, 7180,
                                                  5000, 50,   1000, 1000, 1000, 1000, 1000, 1000, 1000, 1200, 3050};

namespace {

LevelLoadHook g_loadHook = nullptr;

void SetStem(const char* stem) { std::snprintf(LevelStem, sizeof LevelStem, "%s", stem); }

// The loader runs with LevelLoading set so its progress hook pumps the window.
void LoadStem() {
  PrepareLevelSwitch();
  if (g_loadHook) g_loadHook(LevelStem);
}

void StartLevelMusic() {
  // Not on main yet: the level music of the sound side.
}

void OpenMainMenuPage() { OpenMenuPage("Menu_00"); }

}  // namespace

void OpenMenuPage(const char* page) { OpenMenu(Menu, ScreenWidth, ScreenHeight, kMenuFileName, FontSetA, page); }

void ResetCampaignState() {
  Campaign = CampaignState{};
  g_loadHook = nullptr;
}

void SetLevelLoadHook(LevelLoadHook hook) { g_loadHook = hook; }

std::int32_t CampaignPosition(std::int32_t level) {
  static constexpr std::int32_t kPositions[kLoadTotalCount] = {1, 1, 2, 3, 4, 1, 3, 2, 4, 5, 6,
                                                               5, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2};
  if (level < 0 || level >= kLoadTotalCount) return 0;
  return kPositions[level];
}

std::int32_t NextCampaignLevel(std::int32_t level) {
  switch (level) {
    case 5: return 7;
    case 7: return 6;
    case 6: return 8;
    case 8: return 9;
    case 9: return 10;
    default: return level;
  }
}

void BuildLevelStem() {
  std::snprintf(LevelStem, sizeof LevelStem, CurrentLevel < 10 ? "level0%d" : "level%d", CurrentLevel);
}

void LevelFileName(std::int32_t level) {
  if ((level >= 1 && level <= 10) || level == 20 || level == 21)
    std::snprintf(LevelStem, sizeof LevelStem, "LEVEL%02d", level);
}

void LevelAction(std::int32_t code) {
  Campaign.LastLevelCode = code;
  LevelActionRunning = 1;
  switch (code) {
    case 1:
      if (CurrentLevel == 10) {
        CampaignDone = 1;
        FrankPower = GameTuning.FrankFullPower;
      } else {
        CurrentLevel = NextCampaignLevel(CurrentLevel);
      }
      StartFade(kFadeLoadLevelThenIntro);
      break;
    case 2:
      InMainMenu = 1;
      MenuOverlay = 0;
      if (CurrentLevel != kMenuLevel) {
        SetStem("level12");
        CurrentLevel = kMenuLevel;
        // Not on main yet: the background picture.
        LevelLoading = 1;
        GameState = kStateLoading;
        BeginLoading();
        LoadStem();
        LevelLoading = 0;
      }
      GameState = kStateMainMenu;
      Campaign.MenuLevelEntered = 1;
      ResetClocks();
      SceneFadeInCountdown = kSceneFadeInFrames;
      break;
    case 3: StartFade(kFadeReloadLevelAndPlay); break;
    case 4:
      CurrentLevel = LevelToLoad;
      BuildLevelStem();
      GameState = kStateLoading;
      LevelLoading = 1;
      BeginLoading();
      LoadStem();
      LevelLoading = 0;
      break;
    case 5:
      GameState = kStateLoading;
      LevelLoading = 1;
      BeginLoading();
      LoadStem();
      LevelLoading = 0;
      BeginPlay();
      break;
    default: break;
  }
  LevelActionRunning = 0;
  SyncTimerView();
}

void AdvanceLevel() { LevelAction(1); }

void RestartLevelIfLoading() {
  if (LevelLoading) LevelAction(3);
}

void EnterMenuLevel() { LevelAction(2); }

void LoadLevelNumber(std::int32_t level) {
  LevelToLoad = level;
  LevelAction(4);
}

void SetStartingAmmo() {
  Campaign.PendingClip[0] = 5;
  Campaign.PendingClip[1] = 10;
  Campaign.PendingClip[2] = 20;
}

void ResetUpgrades() {
  // Not on main yet: the weapon rows' upgrade marks and the walkers' CH slots.
  FrankPower = GameTuning.FrankFullPower;
  CarrySeconds = 0;
  // A threshold of 0 would divide by zero, and a period of 0 would stop the timer's decay.
  const std::int32_t threshold = GameTuning.KillThreshold > 0 ? GameTuning.KillThreshold : Tuning{}.KillThreshold;
  const std::int64_t period = 2LL * GameTuning.KillPeriod / threshold;
  ChCombo = period < 1 ? 1 : (period > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(period));
}

namespace {

// The steps NewGame and NewCustomGame share, up to the background picture.
void PrepareNewGame() {
  RemeasureRefresh = 1;
  // Not on main yet: forgetting the network frame rate.
  SetStartingAmmo();
  ResetUpgrades();
  // Not on main yet: the weapon board laid out for the screen.
  // A network game's round length and score goal must not outlive it.
  const TimerShared defaults;
  for (int level = 0; level < kLevelCount; ++level) LevelSeconds[level] = defaults.LevelSeconds[level];
  ScoreGoalFactor = Tuning{}.ScoreGoalFactor;
  ReadGameConfig();
  ClassicOver = 0;
  ArcadeOver = 0;
  EggDamageOn = 1;
  ClockRunning = 1;
  // Not on main yet: the jingle marks, the menu's pending input, Score and the
  // HUD score, and the background picture.
}

}  // namespace

void NewGame() {
  PrepareNewGame();
  // The pistol starts with nine clips.
  GetPlayHooks().set_clip_count(1, 9);
  CurrentLevel = 5;
  LevelFileName(5);
  LevelAction(3);
}

void NewGameFromMenu() { NewGame(); }

bool NewCustomGame(std::int32_t levelChoice, std::int32_t timeChoice) {
  // The choices come from the host: out of range they would index past the tables.
  if (levelChoice < 0 || levelChoice >= kNetLevelChoices || timeChoice < 0 || timeChoice >= kNetTimeChoices)
    return false;
  // Not on main yet: the network scores, ConnectionLost and the round-over mark.
  PrepareNewGame();
  CurrentLevel = 5 + levelChoice;
  BuildLevelStem();
  const std::int32_t seconds = (timeChoice + 1) * 60;
  LevelSeconds[CurrentLevel] = seconds;
  RoundSeconds = seconds;
  const std::int32_t minutes = seconds / 60, rest = seconds % 60;
  std::snprintf(Campaign.RoundTimeText, sizeof Campaign.RoundTimeText, rest < 10 ? "%d:0%d" : "%d:%d", minutes, rest);
  LevelAction(3);
  ScoreGoalFactor = 1000000;
  return true;
}

void StartGame() {
  if (Campaign.GameStarted) return;
  Campaign.GameStarted = 1;
  // Not on main yet: the background picture, ResetGameState and WidgetSprite.
  // The weapon board with OnWeaponSelected is made at start-up, once the archives are open.
  BeginLoading();
  LevelLoading = 1;
  GameState = kStateLoading;
  LoadSharedResources();
  Campaign.ShowLoadPercent = 1;
  CurrentLevel = kMenuLevel;
  SetStem("level12");
  LevelLoading = 1;
  LoadStem();
  LevelLoading = 0;
  // Not on main yet: the snow, the InfoPanel and HUD texts, and the menu pages.
  OpenMainMenuPage();
  RemeasureRefresh = 1;
  SyncTimerView();
}

void BeginPlay() {
  GameState = kStateRound;
  ResetClocks();
  RoundPaused = 0;
  AutoScrollMode = 0;
  HighScoreBoardOpen = 0;
  InitRoundClock();
  if (!InNetGame()) MenuOverlay = 0;
  MenuOpen = 0;
  // Not on main yet: the HUD layout. The jingles read the high-score lists as they stand.
  RoundEndPending = 1;
  ResetClocks();
  RequestWeaponSwitch(1);
  Shot.WeaponLoopPlaying = 0;
  SightReady = 0;
  CurrentWeapon = 1;
  ReloadRequest = 1;
  RemeasureRefresh = 1;
  SceneFadeInCountdown = kSceneFadeInFrames;
  SyncTimerView();
}

void BeginLoading() {
  Campaign.LoaderScreenReset = 0;
  FixedRateMode = 1;
  // Not on main yet: the music volumes and "LOADING.PCM", the background
  // picture and the loading screen's layout.
}

void LoaderStatusCallback(std::int32_t code) {
  if (code == 0) {
    Campaign.LoaderScreenReset = 1;
    FixedRateMode = 0;
  } else if (code == 2) {
    Campaign.LoadingShotPending = 1;
    // Not on main yet: the loading animation's x.
  }
}

void LoadingProgressStep(const char*) {
  const std::int32_t level = Campaign.ShowLoadPercent ? CurrentLevel : 0;
  const std::int32_t total = level >= 0 && level < kLoadTotalCount ? LoadTotals[level] : LoadTotals[0];
  const std::int64_t percent = static_cast<std::int64_t>(ItemsLoaded) * 100 / total;
  LoadPercent = percent > 100 ? 100 : static_cast<std::int32_t>(percent);
  ++ItemsLoaded;
}

void PrepareLevelSwitch() {
  // Not on main yet: the boss gauges of level 11 and the loader's counters.
  Campaign.PreviousLevel = CurrentLevel;
  SightReady = 0;
  InterfaceRegistered = 0;
  ItemsLoaded = 0;
  LoadPercent = 0;
}

void ReturnToMainMenu() {
  RoundPaused = 0;
  AutoScrollMode = 0;
  // Not on main yet: StopAllSounds.
  EnterMenuLevel();
  MenuOpen = 1;
  IdleDeadline = StepCounter + kIdleSteps;
  MenuOverlay = 1;
  InMainMenu = 1;
  StartLevelMusic();
  OpenMainMenuPage();
  MenuInput = 8;
}

void ReopenMainMenu() {
  EnterMenuLevel();
  StartLevelMusic();
  MenuOpen = 1;
  IdleDeadline = StepCounter + kIdleSteps;
  MenuOverlay = 1;
  InMainMenu = 1;
  OpenMainMenuPage();
  RemeasureRefresh = 1;
  MenuInput = 8;
}

void EnterMenuLevelWithMusic() {
  EnterMenuLevel();
  StartLevelMusic();
}

void LoadLevelThenIntro() {
  BuildLevelStem();
  LevelLoading = 1;
  GameState = kStateLoading;
  BeginLoading();
  LoadStem();
  StartLevelMusic();
  LevelLoading = 0;
  GameState = kStateLoadPassing;
  // Not on main yet: ResumePlay(0), which starts the round behind the level's intro.
}

void ReloadLevelAndPlay() {
  GameState = kStateLoading;
  LevelLoading = 1;
  LoadAborted = 0;
  BeginLoading();
  LoadStem();
  // A network start wait that ended in the round notice keeps that state.
  if (LoadAborted) return;
  LevelLoading = 0;
  GameState = kStateRound;
  BeginPlay();
}

void StartAttractLevel() {
  AttractPending = 0;
  MenuOpen = 0;
  LoadLevelNumber(5);
  StartLevelMusic();
  // Not on main yet: ResumePlay(0).
}

bool RunLevelFadeAction(std::int32_t action) {
  switch (action) {
    case kFadeReturnToMainMenu: ReturnToMainMenu(); return true;
    case kFadeReopenMainMenu: ReopenMainMenu(); return true;
    case kFadeEnterMenuLevelWithMusic: EnterMenuLevelWithMusic(); return true;
    case kFadeLoadLevelThenIntro: LoadLevelThenIntro(); return true;
    case kFadeReloadLevelAndPlay: ReloadLevelAndPlay(); return true;
    case kFadeStartAttractLevel: StartAttractLevel(); return true;
    default: return false;
  }
}

// The level and campaign flow: level actions, fade actions, new games and round starts.
#include "shell/level_flow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <mutex>

#include "graphics/frame_pacer.h"
#include "graphics/localised_text.h"
#include "graphics/sprite_object.h"
#include "net/event_transport.h"
#include "os/text.h"
#include "platform/input.h"
#include "shell/firing.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/menu_commands.h"
#include "shell/menu_paths.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/display_mode.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/loading_screen.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "shell/weapon_glue.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/behaviour/state.h"
#include "world/drawing/snow.h"
#include "world/level/load.h"
#include "world/level/rules.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

// Carries the game from one level to the next, and between the menu, loading and play. A request
// reaches LevelAction, which either does the work at once or only starts a fade; when the fade
// ends, RunLevelFadeAction picks the function that finishes the job. Each load path expects the
// current level and the stem in Campaign to agree, calls BeginLoading for the loading screen and
// then runs the installed hook through LoadStem. Shell.LevelLoading is raised around the hook, and
// Shell.GameState tells the rest of the shell which phase is running.
CampaignState Campaign;

// Indexed by level number: the item count that stands for 100 percent, so level 5 expects 4600
// items. Entry 0 also serves loads made before ShowLoadPercent is set and levels outside the
// table. LoadTotal feeds a division, so an entry must not be zero.
const std::int32_t LoadTotals[kLoadTotalCount] = {90,   6200, 5500, 4390, 6000, 4600, 7440, 7770, 7500, 5680, 7180,
                                                  5000, 50,   1000, 1000, 1000, 1000, 1000, 1000, 1000, 1200, 3050};

namespace shell {

namespace {

void SetStem(const char* stem) { os::CopyText(Campaign.LevelStem, sizeof Campaign.LevelStem, stem); }

// The loader runs with LevelLoading set so its progress hook pumps the window.
void LoadStem() {
  // The counters must be zeroed before the hook runs, because LoadingProgressStep counts up from
  // whatever they hold. Without a hook this reset still happens, but nothing is loaded.
  PrepareLevelSwitch();
  if (Campaign.loadHook) Campaign.loadHook(Campaign.LevelStem);
}

constexpr int kMusicChannelA = 5, kMusicChannelB = 6;
constexpr int kShotgun = 2;

void StartLevelMusic() { PlayLevelMusic(1); }

void OpenMainMenuPage() { OpenMenuPage("Menu_00"); }

}  // namespace

void OpenMenuPage(const char* page) {
  ui::OpenMenu(MenuModule.Menu, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, kMenuFileName,
               WidgetEnv.FontSetA, page);
}

// The load hook and GameStarted go back to their start values as well, so a hook installed earlier
// is lost and has to be set again before the next load.
void RenewCampaignState() { Campaign = CampaignState{}; }

void SetLevelLoadHook(LevelLoadHook hook) { Campaign.loadHook = hook; }

// The level's place in the campaign, which is not its number: the order is 5, 7, 6, 8, 9, 10, so
// level 7 gives 2 and level 6 gives 3. Levels outside the table give 0, as do 12 to 19.
std::int32_t CampaignPosition(std::int32_t level) {
  static constexpr std::int32_t kPositions[kLoadTotalCount] = {1, 1, 2, 3, 4, 1, 3, 2, 4, 5, 6,
                                                               5, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2};
  if (level < 0 || level >= kLoadTotalCount) return 0;
  return kPositions[level];
}

// Follows the same order as CampaignPosition. A level without a successor is returned unchanged;
// LevelAction handles level 10 itself before it would ask here.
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

// Pads to two digits: level 5 becomes "level05" and level 12 becomes "level12". It reads
// PlayState.CurrentLevel, so the level must be set first.
void BuildLevelStem() {
  std::snprintf(Campaign.LevelStem, sizeof Campaign.LevelStem, PlayState.CurrentLevel < 10 ? "level0%d" : "level%d",
                PlayState.CurrentLevel);
}

// For a number outside the listed ones the stem keeps its previous text, so a caller can't rely on
// it having changed.
void LevelFileName(std::int32_t level) {
  if ((level >= 1 && level <= 10) || level == 20 || level == 21)
    std::snprintf(Campaign.LevelStem, sizeof Campaign.LevelStem, "LEVEL%02d", level);
}

// Advance and reload only start a fade, so they return before any level is loaded; the other known
// codes load inside this call. LevelActionRunning stays up throughout, which keeps a frame drawn
// during the load from showing a half-changed level. An unknown code is still recorded in
// LastLevelCode.
void LevelAction(std::int32_t code) {
  Campaign.LastLevelCode = code;
  Shell.LevelActionRunning = 1;
  switch (code) {
    case kLevelActionAdvance:
      // Level 10 ends the chain: the number stays as it is and CampaignDone records the finish.
      if (PlayState.CurrentLevel == 10) {
        Campaign.CampaignDone = 1;
        BehaviourValues.FrankPower = GameTuning.FrankFullPower;
      } else {
        play::SetCurrentLevel(NextCampaignLevel(PlayState.CurrentLevel));
      }
      StartFade(kFadeLoadLevelThenIntro);
      break;
    case kLevelActionEnterMenu:
      MenuCommands.InMainMenu = 1;
      play::HideMenuOverlay();
      // When the menu level is already current the load is skipped, and only the state, the clocks
      // and the fade-in start again.
      if (PlayState.CurrentLevel != kMenuLevel) {
        SetStem("level12");
        play::SetCurrentLevel(kMenuLevel);
        ui::LoadBackground();
        Shell.LevelLoading = 1;
        Shell.GameState = kStateLoading;
        BeginLoading();
        LoadStem();
        Shell.LevelLoading = 0;
      }
      Shell.GameState = kStateMainMenu;
      Campaign.MenuLevelEntered = 1;
      ResetClocks();
      Timer.SceneFadeInCountdown = kSceneFadeInFrames;
      break;
    case kLevelActionReloadAndPlay: StartFade(kFadeReloadLevelAndPlay); break;
    case kLevelActionLoadNumber:
      // This action ends without BeginPlay and sets no state after loading, so the caller decides
      // what follows, as StartAttractLevel does with ResumePlay.
      play::SetCurrentLevel(Campaign.LevelToLoad);
      BuildLevelStem();
      Shell.GameState = kStateLoading;
      Shell.LevelLoading = 1;
      BeginLoading();
      LoadStem();
      Shell.LevelLoading = 0;
      break;
    case kLevelActionLoadAndPlay:
      // Loads whatever stem Campaign already holds; the caller must have set it.
      Shell.GameState = kStateLoading;
      Shell.LevelLoading = 1;
      BeginLoading();
      LoadStem();
      Shell.LevelLoading = 0;
      BeginPlay();
      break;
    default: break;
  }
  Shell.LevelActionRunning = 0;
  SyncTimerView();
}

void AdvanceLevel() { LevelAction(kLevelActionAdvance); }

// Does nothing unless a load is running. The restart is a fade, so the reload itself comes later,
// through ReloadLevelAndPlay.
void RestartLevelIfLoading() {
  if (Shell.LevelLoading) LevelAction(kLevelActionReloadAndPlay);
}

void EnterMenuLevel() { LevelAction(kLevelActionEnterMenu); }

// LevelAction takes only a code, so the level number travels in Campaign.LevelToLoad and must be
// stored first.
void LoadLevelNumber(std::int32_t level) {
  Campaign.LevelToLoad = level;
  LevelAction(kLevelActionLoadNumber);
}

void SetStartingAmmo() {
  Campaign.PendingClip[0] = 5;
  Campaign.PendingClip[1] = 10;
  Campaign.PendingClip[2] = 20;
}

void ResetUpgrades() {
  shooting::ResetWeaponUpgrades();
  WalkerLastCh[0] = WalkerLastCh[1] = -1;
  // The front end's two end-of-round marks this also clears are named nowhere;
  // nothing here stands for them.
  BehaviourValues.FrankPower = GameTuning.FrankFullPower;
  Timer.CarrySeconds = 0;
  // A threshold of 0 would divide by zero, and a period of 0 would stop the timer's decay.
  const std::int32_t threshold = GameTuning.KillThreshold > 0 ? GameTuning.KillThreshold : Tuning{}.KillThreshold;
  // 2LL makes the arithmetic 64-bit, so doubling a large KillPeriod can't overflow before the
  // clamp. A KillPeriod of 300 with a threshold of 20 gives 30; a KillPeriod of 5 gives 0, which
  // the next line raises to 1.
  const std::int64_t period = 2LL * GameTuning.KillPeriod / threshold;
  GameTuning.ChCombo = period < 1 ? 1 : (period > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(period));
}

namespace {

// The steps NewGame and NewCustomGame share, up to the background picture.
void PrepareNewGame() {
  // The defaults go in before ReadGameConfig, so a value the configuration sets is not overwritten
  // by them. Callers must set their own round length and score goal after this function, or they
  // are lost.
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
  SetStartingAmmo();
  ResetUpgrades();
  ui::InitWeaponBoardForScreen();
  // A network game's round length and score goal must not outlive it.
  const TimerShared defaults;
  for (int level = 0; level < kLevelCount; ++level) Timer.LevelSeconds[level] = defaults.LevelSeconds[level];
  GameTuning.ScoreGoalFactor = Tuning{}.ScoreGoalFactor;
  ReadGameConfig();
  BehaviourValues.ClassicOver = 0;
  BehaviourValues.ArcadeOver = 0;
  BehaviourValues.EggDamageOn = 1;
  Timer.ClockRunning = 1;
  ui::ResetHighScoreJingles();
  // The menu receives the pending input before it is cleared, so the same input is not handed over
  // again once the new game runs.
  ui::UpdateMenu(MenuModule.Menu, MenuCommands.MenuInput);
  MenuCommands.MenuInput = 0;
  Points.Score = 0;
  ui::SetHudScore(0, 0, 0);
  ui::LoadBackground();
}

// The apply, local, remote and peer queues of the last game must not reach this one.
void EmptyEventQueues() {
  GameEvents.ApplyQueue.count = 0;
  GameEvents.LocalEventQueue.count = 0;
  {
    // The lock is held only while the remote queue's count is cleared; the braces release it
    // before the peer queues are emptied.
    std::lock_guard<std::mutex> lock(RemoteEventLock);
    GameEvents.RemoteEventQueue.count = 0;
  }
  for (auto& q : Transport.PeerEventQueues) q.count = 0;
}

}  // namespace

void NewGame() {
  PrepareNewGame();
  // The pistol starts with nine clips.
  play::GetPlayHooks().setClipCount(1, 9);
  // Level and stem must both be in place before the action: it only starts a fade, and
  // ReloadLevelAndPlay later loads the stem as it finds it.
  play::SetCurrentLevel(5);
  LevelFileName(5);
  LevelAction(kLevelActionReloadAndPlay);
}

void NewGameFromMenu() { NewGame(); }

// Sets up a network round from two zero-based choices. Level choice 0 means level 5, and time
// choice 2 means (2 + 1) * 60 = 180 seconds, shown as "3:00". A bad choice returns false before
// anything has been changed.
bool NewCustomGame(std::int32_t levelChoice, std::int32_t timeChoice) {
  // The choices come from the host: out of range they would index past the tables.
  if (levelChoice < 0 || levelChoice >= kNetLevelChoices || timeChoice < 0 || timeChoice >= kNetTimeChoices)
    return false;
  EmptyEventQueues();
  play::ClearNetScores();
  Transport.ConnectionLost = 0;
  Transport.RoundOverOpened = 0;
  Overlay.RoundOverShown = 0;
  PrepareNewGame();
  play::SetCurrentLevel(5 + levelChoice);
  BuildLevelStem();
  const std::int32_t seconds = (timeChoice + 1) * 60;
  // Has to follow PrepareNewGame, which puts every level's seconds back to the defaults.
  Timer.LevelSeconds[PlayState.CurrentLevel] = seconds;
  play::SetRoundSeconds(seconds);
  const std::int32_t minutes = seconds / 60, rest = seconds % 60;
  std::snprintf(Campaign.RoundTimeText, sizeof Campaign.RoundTimeText, rest < 10 ? "%d:0%d" : "%d:%d", minutes, rest);
  LevelAction(kLevelActionReloadAndPlay);
  // LevelAction has only started the fade here, so the factor is in place before the level loads.
  // The next PrepareNewGame puts the default back.
  GameTuning.ScoreGoalFactor = 1000000;
  return true;
}

// Runs once: GameStarted turns later calls away until the campaign state is renewed. It loads the
// shared resources, then the menu level, and opens the main menu on top.
void StartGame() {
  if (Campaign.GameStarted) return;
  Campaign.GameStarted = 1;
  ui::LoadBackground();
  ui::ResetWeaponBoard(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, OnWeaponSelected);
  ui::ResetWeaponBoardMask();
  ResetGameState();
  // The widget sprite makes its object and buffer at its first draw.
  BeginLoading();
  Shell.LevelLoading = 1;
  Shell.GameState = kStateLoading;
  LoadSharedResources();
  // Set only after the shared resources, so their progress is measured against entry 0 of
  // LoadTotals (90 items) and the menu level's against its own entry.
  Campaign.ShowLoadPercent = 1;
  play::SetCurrentLevel(kMenuLevel);
  SetStem("level12");
  Shell.LevelLoading = 1;
  LoadStem();
  Shell.LevelLoading = 0;
  drawing::InitSnow();
  ui::RebuildHudAndMenus();  // the InfoPanel's texts and the HUD at "0:00"
  OpenMainMenuPage();
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
  for (std::int32_t page = 1; page <= 4; ++page) ui::PushSettingsToMenuPage(page);
  ui::ClampMenuOption();
  ui::PushSettingsToMenuPage(5);
  // Every element's sprite decodes its frame again.
  for (std::int32_t i = 0; i < std::clamp(Elements.ElementCount, 0, kElementCount); ++i) {
    // The slot is checked for range and for a live object, since an element need not have a sprite
    // object. Clearing lastFrame makes the sprite forget the frame it last decoded.
    const std::int32_t slot = ElementTable[i].SpriteObjectSlot;
    if (slot >= 0 && slot < kSpriteObjectCount && SpriteObjectTable[slot]) SpriteObjectTable[slot]->lastFrame = nullptr;
  }
  PresetStartWeapons();
  SyncTimerView();
}

// Turns a loaded level into a running round, so the load must be finished before it is called. It
// resets the clocks, starts the world's round, then sets the HUD, the first weapon and the
// fade-in.
void BeginPlay() {
  Shell.GameState = kStateRound;
  ResetClocks();
  play::StartRound();
  MenuCommands.HighScoreBoardOpen = 0;
  InitRoundClock();
  // A network round keeps its menu overlay state here; only a local round hides it.
  if (!play::InNetGame()) play::HideMenuOverlay();
  MenuCommands.MenuOpen = 0;
  ui::SetHudMode(PlayState.GameMode == kGameModeScoreChase ? kHudModeCounter : kHudModeClock);
  // The jingles read the high-score lists as they stand.
  Campaign.RoundEndPending = 1;
  ResetClocks();
  shooting::RequestWeaponSwitch(1);
  Shot.WeaponLoopPlaying = 0;
  BehaviourValues.SightReady = 0;
  play::SelectWeapon(1);
  Shot.ReloadRequest = 1;
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
  Timer.SceneFadeInCountdown = kSceneFadeInFrames;
  SyncTimerView();
}

// Must come before LoadStem. It switches the pacer to fixed-rate mode, and that lasts until the
// loading screen reports code 0 to LoaderStatusCallback.
void BeginLoading() {
  Campaign.LoaderScreenReset = 0;
  FramePacer.FixedRateMode = 1;
  GameMusic.MusicLevel5 = GameMusic.MusicLevel6 = 0;
  ui::LoadBackground();
  GameMusic.MusicWanted5.clear();
  GameMusic.MusicWanted6.clear();
  // Both music channels are stopped before the loading tune is requested, so the stop can't
  // silence the new tune. The tune is requested only when MusicChoice is 0.
  StopSound(kMusicChannelA);
  StopSound(kMusicChannelB);
  if (SoundSettings.MusicChoice == 0) RequestMusic("LOADING.PCM", 0);
  ui::InitLoadingScreen(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA,
                        LocalisedText[kTextLoadingCaption], LoaderStatusCallback);
}

// Called by the loading screen. Code 0 ends the animation and lets round preparation go on; code 2
// only notes a shot and the runner's position, which PlayPendingLoadingShot turns into sound
// later. Other codes are ignored, and a second shot before then replaces the first.
void LoaderStatusCallback(std::int32_t code) {
  if (code == 0) {
    Campaign.LoaderScreenReset = 1;
    FramePacer.FixedRateMode = 0;
    // The round preparation waits for this before it lets play begin.
    RoundPrep.LoadingAnimationDone = 1;
  } else if (code == 2) {
    Campaign.LoadingShotPending = 1;
    Campaign.LoadingShotX = Loading.runner.x;
  }
}

void PlayPendingLoadingShot() {
  if (!Campaign.LoadingShotPending) return;
  // Cleared before the voice is checked, so a shot without a voice is dropped and not tried again
  // on each call.
  Campaign.LoadingShotPending = 0;
  const std::int32_t voice = WeaponSoundSet[kShotgun].shot;
  if (voice <= 0) return;
  std::int32_t volume = 0, pan = 0;
  ComputePanVolume(100, Campaign.LoadingShotX + 150, 300, &volume, &pan);
  (void)PlayVoice(voice, volume, pan, 0);
}

const char* LevelTuneName() { return LevelLoad.LevelMusicName; }
const char* LevelAltTuneName() { return LevelLoad.LevelAltMusicName; }

// Sets the values a game starts from. Detail choices 0, 1 and 2 become graphics levels 0, 4 and 6,
// and a choice outside that range is treated as 1.
void ResetGameState() {
  static constexpr std::int32_t kDetailLevels[3] = {0, 4, 6};
  SetGraphicsDetail(kDetailLevels[WorldOptions.GameOptions.detail >= 0 && WorldOptions.GameOptions.detail <= 2
                                      ? WorldOptions.GameOptions.detail
                                      : 1]);
  GameEvents.ApplyQueue.count = 0;
  InputLayer.MouseX = 200;
  InputLayer.MouseY = 300;
  // The sprite objects, slot tables and layers are empty before the first level;
  // UnloadLevel clears them between levels.
  for (std::int32_t w = 1; w <= kWeaponCount; ++w) WeaponSplash[w] = SplashUpgradeTable[w][0];
  // Needs the splash values from the loop above. The halving is integer division, so 15 gives 7.
  for (std::int32_t w = 0; w < kWeaponRows; ++w) WeaponSplashHalf[w] = WeaponSplash[w] / 2;
  Points.CheerThreshold = 1000;
  Timer.CheerMeter = 0;
  // Integer division again: 1000 / 300 gives a decay of 3. The threshold must be set first.
  Timer.CheerDecay = Points.CheerThreshold / 300;
}

// Starts the ending by setting the SO_END element to animation 1 from its first instruction. A
// level without that element still gets LevelEndStarted, and level 20 also asks for the camera's
// return.
void StartLevelEnding(std::int32_t level) {
  LevelRules.LevelEndStarted = 1;
  // The curtain's ending recipe closes the round (its BONUS_OVER).
  const std::int32_t slot = spawning::FindElementByName("SO_END");
  if (slot >= 0 && slot < std::clamp(Elements.ElementCount, 0, kElementCount)) {
    ElementTable[slot].FlyFrame = 1;  // its Anim
    ElementTable[slot].InsFrame = 0;
  }
  if (level == 20) LevelRules.CameraHomeRequest = 1;
}

void PresetStartWeapons() {
  for (std::int32_t w = 1; w <= kWeaponCount; ++w) play::GetPlayHooks().setClipCount(w, w == 1 ? 9 : 0);
}

namespace {
// The items this load is expected to read.
std::int32_t LoadTotal() {
  const std::int32_t level = Campaign.ShowLoadPercent ? PlayState.CurrentLevel : 0;
  return level >= 0 && level < kLoadTotalCount ? LoadTotals[level] : LoadTotals[0];
}
}  // namespace

// The percentage is worked out before the item is counted, so the first item shows 0. With a total
// of 4600, 2300 items already counted give 50. More items than expected hold the display at 100.
void LoadingProgressStep(const char*) {
  const std::int64_t percent = static_cast<std::int64_t>(Campaign.ItemsLoaded) * 100 / LoadTotal();
  Campaign.LoadPercent = percent > 100 ? 100 : static_cast<std::int32_t>(percent);
  ++Campaign.ItemsLoaded;
}

void FinishLoadingProgress() {
  Campaign.ItemsLoaded = LoadTotal();
  Campaign.LoadPercent = 100;
}

// LoadStem calls this before each load, so readiness flags and progress counts from the last level
// don't carry into the next.
void PrepareLevelSwitch() {
  // The boss gauges, the respawn queue and the loader's counters go with UnloadLevel.
  Campaign.PreviousLevel = PlayState.CurrentLevel;
  BehaviourValues.SightReady = 0;
  BehaviourValues.InterfaceRegistered = 0;
  Campaign.ItemsLoaded = 0;
  Campaign.LoadPercent = 0;
  // An element's message returned to its own level's round only.
  Overlay.ReturnToPlay = 0;
}

// The order matters. EnterMenuLevel hides the overlay and resets the clocks, so the overlay is
// shown and the idle deadline computed only afterwards; a deadline taken earlier would be based on
// the old step count.
void ReturnToMainMenu() {
  play::ReleaseRoundPause();
  ui::StopAllSounds();
  EnterMenuLevel();
  MenuCommands.MenuOpen = 1;
  MenuCommands.IdleDeadline = Shell.Clocks.StepCounter + kIdleSteps;
  play::ShowMenuOverlay();
  MenuCommands.InMainMenu = 1;
  StartLevelMusic();
  OpenMainMenuPage();
  MenuCommands.MenuInput = 8;
}

// Like ReturnToMainMenu, with the same need to enter the level first, but it neither releases a
// round pause nor stops all sounds, and it has the frame pacer measure the refresh rate again.
void ReopenMainMenu() {
  EnterMenuLevel();
  StartLevelMusic();
  MenuCommands.MenuOpen = 1;
  MenuCommands.IdleDeadline = Shell.Clocks.StepCounter + kIdleSteps;
  play::ShowMenuOverlay();
  MenuCommands.InMainMenu = 1;
  OpenMainMenuPage();
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
  MenuCommands.MenuInput = 8;
}

void EnterMenuLevelWithMusic() {
  EnterMenuLevel();
  StartLevelMusic();
}

// The second half of an advance: LevelAction chose the level before the fade, and the stem is
// built from it here. BeginPlay is not called; ResumePlay takes over once the state is
// kStateLoadPassing.
void LoadLevelThenIntro() {
  BuildLevelStem();
  Shell.LevelLoading = 1;
  Shell.GameState = kStateLoading;
  BeginLoading();
  LoadStem();
  StartLevelMusic();
  Shell.LevelLoading = 0;
  Shell.GameState = kStateLoadPassing;
  // The round starts behind the level's intro.
  ui::ResumePlay(0);
}

void ReloadLevelAndPlay() {
  Shell.GameState = kStateLoading;
  Shell.LevelLoading = 1;
  // An abort left from an earlier load must be cleared before this one starts, or the check after
  // LoadStem would give up on a good load.
  play::ClearLoadAborted();
  BeginLoading();
  LoadStem();
  // A network start wait that ended in the round notice keeps that state.
  if (PlayState.LoadAborted) return;
  Shell.LevelLoading = 0;
  Shell.GameState = kStateRound;
  BeginPlay();
}

// Loads level 5 at once, without a further fade, and hands over to ResumePlay in place of
// BeginPlay.
void StartAttractLevel() {
  MenuCommands.AttractPending = 0;
  MenuCommands.MenuOpen = 0;
  LoadLevelNumber(5);
  StartLevelMusic();
  ui::ResumePlay(0);
}

// Returns false for an action that is not a level change, such as kFadeExitSlideshow, so the
// caller can tell that nothing was run.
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

}  // namespace shell

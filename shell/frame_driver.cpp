// The per-tick driver and the frame drawing dispatch.
#include "shell/frame_driver.h"

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "net/event_transport.h"
#include "platform/input.h"
#include "shell/controls.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/display_mode.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/loading_screen.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlays.h"
#include "shell/ui/screenshot.h"
#include "shell/ui/state_screens.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "world/behaviour/step.h"
#include "world/drawing/camera.h"
#include "world/drawing/snow.h"
#include "world/level/load.h"
#include "world/level/rules.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/shooting/shots.h"

namespace shell {

namespace {

std::uint8_t BossKeyScan() { return WorldOptions.GameOptions.scanCodes[option_key::kBoss]; }

void RunFadeAction() {
  if (RunLevelFadeAction(Shell.FadeAction)) return;
  if (Shell.FadeAction == kFadeExitSlideshow) {
    ui::StopAllSounds();
    Screens.QuitAfterSlideshow = 1;
    ui::StartExitSlideshow();
  }
}

void HandOverFromLogo() {
  if (!Shell.LogoDone || Shell.LogoHandedOver) return;
  if (++Shell.LogoHandOverCalls <= 10) return;
  LoadHudSprites();
  // The board made at start-up found no HUD sprites yet: it takes its pictures now.
  ui::InitWeaponBoardForScreen();
  // The loading screen draws from here on; BeginLoading lays it out per load.
  Shell.GameState = kStateLoading;
  Shell.LogoHandedOver = 1;
  StartGame();
  EnterMenuLevel();
  MenuCommands.MenuOpen = 1;
  MenuCommands.IdleDeadline = Shell.Clocks.StepCounter + kIdleSteps;
  play::ShowMenuOverlay();
  MenuCommands.InMainMenu = 1;
  OpenMenuPage("Menu_00");
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
  MenuCommands.MenuInput = 8;
}

void BossKey() {
  const std::uint8_t scan = BossKeyScan();
  if (scan == 0 || !KeyPressed(scan)) return;
  if (PlayState.ShellFlags.UpdateCallCount <= Shell.Clocks.MenuKeyRepeatTicks) return;
  if (Shell.GameState != kStateMainMenu && Shell.GameState != kStateRound && Shell.GameState != kStateBoss) return;
  Shell.Clocks.MenuKeyRepeatTicks = PlayState.ShellFlags.UpdateCallCount + 60;
  if (Shell.GameState == kStateBoss)
    ui::LeaveBossScreen();
  else
    ui::EnterBossScreen();
  ui::QueueBossPause(Shell.GameState == kStateBoss);
  ui::LoadBackground();
}

void RunPass() {
  MapNewPresses();
  if ((!PlayState.MenuOverlay && !Shell.HoldThisCall) || PlayState.ShellFlags.StatsShowing) play::AdvanceLogicTick();
  play::SetTickAdvanced(PlayState.LogicTick != Shell.Clocks.LastPassTick);
  Shell.Clocks.LastPassTick = PlayState.LogicTick;
  if (PlayState.Round.InputBlocked) Shell.FireHeld = Shell.ReloadHeld = 0;
  if (Shell.GameState == kStateLoading) play::HideMenuOverlay();
  if (Shell.GameState == kStateFilm && (KeyPressed(kScanEscape) || PlayState.RawLeftButton)) ui::StopMovie();
  if (Shell.GameState != kStateBoss && Shell.GameState != kStateSlideshow) {
    DispatchMenuCommand();
    ui::UpdateHighScoreView();
  }
  ++Shell.Clocks.StepCounter;
  // The main menu's living background: its elements move and its sky drifts.
  if (MenuCommands.InMainMenu && Shell.GameState == kStateMainMenu) {
    play::SetTickAdvanced(true);
    if (PlayState.CurrentLevel == kMenuLevel) play::HideMenuOverlay();
    behaviour::UpdateAllElements();
    if (Timer.SceneFadeInCountdown <= 0) DriftSkyLayers(false);
  }
  BossKey();
  UpdateSnowPhase();
  if (Shell.GameState == kStateRound) {
    RunRoundTick();
  } else {
    if (!PlayState.MenuOverlay) ui::UpdateFrontEndFrame();
    Shell.FireHeldLast = Shell.FireHeld != 0;
  }
  --Shell.PassesLeft;
  if (Transport.ConnectionLost) ui::OpenRoundNotice();
  PollInput();
  MapControls();
}

// The call counters, the network status check they time, and the music fades.
void CountUpdateCall() {
  play::CountUpdateCall();
  ++Shell.NetCallCounter;
  if (!WorldOptions.SinglePlayer && Shell.NetCallCounter % 100 == 0) Shell.StatusCheckDue = 1;
  if (SoundSettings.MusicVolume > 0 && Shell.GameState != kStateBoss) {
    UpdateMusicFade5();
    UpdateMusicFade6();
  }
}

// A switch waits for the load to end: a nested call must not change the
// display under the loader. True when the switch ran (the call ends there).
bool RunPendingDisplaySwitch() {
  if (!Shell.DisplayResetPending || Shell.LevelLoading) return false;
  Shell.DisplayResetRunning = 1;
  // The frozen scene under an overlay survives the switch.
  if (Shell.GameState == kStateOverlay) ui::SaveScreenSnapshot();
  ToggleDisplayMode(0, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight);
  Shell.DisplayResetPending = 0;
  Shell.DisplayResetRunning = 0;
  Shell.UpdateGuard = 0;
  FramePacer.RemeasureRefresh = 1;
  ForgetNetFrameRate();
  return true;
}

// A finished fade runs its action; true when the action reloaded the level
// and started play (the call ends there).
bool RunFinishedFade() {
  if (Shell.GameState != kStateFadeOut || Shell.FadeStep < kFadeSteps) return false;
  const std::int32_t action = Shell.FadeAction;
  RunFadeAction();
  return action == kFadeReloadLevelAndPlay;
}

void RunLoadingCall() {
  ui::TickLoadingScreen(0);
  Shell.UpdateGuard = 0;
  PollInput();
  // The start wait: the boss screen's exchange, which also empties the local
  // queue, so no event goes out twice.
  if (!WorldOptions.SinglePlayer && PlayState.WaitingForPeers) ui::ExchangeBossScreenEvents();
}

// The sounds pause while a menu overlay is up.
void FollowMenuOverlay() {
  const std::uint8_t overlay = PlayState.MenuOverlay;
  if (overlay == Shell.PrevMenuOverlay) return;
  if (overlay)
    PauseAllSounds();
  else
    ResumeAllSounds();
  Shell.PrevMenuOverlay = overlay;
}

// Keyboard aiming and the automatic pans.
void AimAndPan() {
  if (!MenuCommands.MenuOpen && PlayState.ShellFlags.AutoScrollMode == 0 && Shell.GameState != kStateMainMenu &&
      Shell.GameState != kStateLoading && Shell.GameState != kStateOverlay &&
      !(level::LevelTraits().phaseClimbs && level::LevelPhase() == 2) && !PlayState.MenuOverlay)
    drawing::MoveCrosshairByKeys();
  if ((PlayState.ShellFlags.AutoScrollMode == 1 || PlayState.ShellFlags.AutoScrollMode == 2) &&
      (PlayState.ShellFlags.RoundPaused || PlayState.CurrentLevel == kMenuLevel)) {
    if (level::LevelTraits().phaseClimbs)
      PlayState.ShellFlags.AutoScrollMode == 1 ? drawing::ScrollCameraUp() : drawing::ScrollCameraDown();
    else
      PlayState.ShellFlags.AutoScrollMode == 1 ? drawing::ScrollCameraLeft() : drawing::ScrollCameraRight();
  }
}

}  // namespace

void UpdateSnowPhase() {
  // No level prepared yet: no period to count in.
  if (RoundPrep.LevelEventEnd <= 0) return;
  const std::int32_t p =
      static_cast<std::int32_t>(PlayState.LogicTick % static_cast<std::uint64_t>(RoundPrep.LevelEventEnd));
  Shell.SnowPhase = p;
  const bool first = RoundPrep.LevelEventTime1 < p && p < RoundPrep.LevelEventTime2;
  const bool second = RoundPrep.LevelEventTime3 < p && p < RoundPrep.LevelEventTime4;
  Snow.SnowFalling = first || second ? 1 : 0;
}

void PaceUpdateCall() {
  play::SetTickScale(1.0f);
  Shell.HoldThisCall = 0;
  const std::uint64_t target = PlayState.TargetTick.load();
  if (target > PlayState.LogicTick + 20 && !PlayState.MenuOverlay) {
    Shell.CatchUpMode = 1;
    const std::uint64_t passes = (target - PlayState.LogicTick) / 10;
    Shell.PassCount = passes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(passes);
  } else {
    Shell.CatchUpMode = 0;
    Shell.PassCount = 1;
    if (PlayState.LogicTick > target + 10 && !Shell.HeldLastCall) {
      Shell.HoldThisCall = 1;
      play::SetTickScale(0.0f);
    }
    Shell.HeldLastCall = Shell.HoldThisCall;
  }
  Shell.PassesLeft = Shell.PassCount;
}

void UpdateFrame() {
  SyncTimerView();
  CountUpdateCall();
  if (RunPendingDisplaySwitch()) return;
  if (RunFinishedFade()) return;
  if (Shell.GameState == kStateLoading) {
    RunLoadingCall();
    return;
  }
  if (Shell.UpdateGuard) return;
  Shell.UpdateGuard = 1;
  HandOverFromLogo();
  TrackCursorInClient();
  Camera.ScrollSpeed = 1;
  if (Shell.DisplayResetRunning) {
    Shell.UpdateGuard = 0;
    return;
  }
  FollowMenuOverlay();
  AimAndPan();
  // The scripted level sequences.
  level::UpdateScriptedLevelSequence();
  PaceUpdateCall();
  do { RunPass(); } while (Shell.CatchUpMode && Shell.PassesLeft > 0);
  if (Shell.GameState == kStateRound) FinishRoundCall();
  Shell.UpdateGuard = 0;
  SyncTimerView();
}

void RenderFrame() {
  // The frame drawn last has just been presented.
  shooting::FramePresented();
  if (KeyPressed(kScanF12)) ui::TakeScreenshot();
  level::ServeLevelLoadRequests();
  if (Shell.GameState == kStateLoading) {
    ui::DrawLoadingState();
    return;
  }
  if (Shell.DisplayResetRunning) return;
  if (LockDrawTarget() != 0) {
    // The picture screens keep their own clock even without a frame.
    if (Shell.GameState == kStateLogo || Shell.GameState == kStateSlideshow) play::AdvanceLogicTick();
    return;
  }
  if (Shell.LevelActionRunning) return;
  ui::DrawStateScreen();
  if (Shell.GameState == kStateRound) shooting::KeepDrawnHitView();
}

}  // namespace shell

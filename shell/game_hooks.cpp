// The hook tables of the world pointed at the shell's and the play modules' functions.
#include "shell/game_hooks.h"

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "net/event_transport.h"
#include "platform/input.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/network_glue.h"
#include "shell/netui/network_setup.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "shell/ui/display_mode.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/loading_screen.h"
#include "shell/ui/overlays.h"
#include "shell/ui/panel_links.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/widget_env.h"
#include "shell/weapon_glue.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/drawing/sparkle.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/level/surfaces.h"
#include "world/play/access.h"
#include "world/play/hooks.h"
#include "world/play/round_prep.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

GameHooksValues GameHooks;

namespace shell {

void RenewGameHooks() { GameHooks = GameHooksValues{}; }

namespace {

void QueueRespawnHook(std::int32_t slot) { spawning::QueueRespawn(slot); }

void InitBarMeterHook(std::int32_t meter, std::int32_t width, std::int32_t height, Image16* image,
                      std::int32_t percent) {
  if (meter >= 0 && meter < kMeterSpriteCount)
    ui::InitBarMeter(GameHooks.BossBarMeters[meter], width, height, image, kMeterImageBytes, percent);
}
void BarPercentHook(std::int32_t meter, std::int32_t percent) {
  if (meter >= 0 && meter < kMeterSpriteCount) ui::SetBarPercent(GameHooks.BossBarMeters[meter], percent);
}

void InfoPanelHook(std::uint32_t word) { ui::UpdateInfoPanel(word); }
// The transport's side of a new start wait: a client reports ready at once, and
// the status count starts from nothing.
void BeginStartWait() {
  if (PlayState.IsNetClient) Transport.ReadyPending = 1;
  Shell.StatusCheckDue = 0;
  Transport.NetClock = 0;
  for (std::uint8_t& a : Transport.StatusAwaited) a = 0;
  for (std::int32_t& m : Transport.StatusMisses) m = 0;
}
// The menu level back after a network game: the main menu, and the set-up's
// search over it (the set-up leaves it be when the game did not come from it).
void MenuLevelPrepared() {
  if (!NetSetup.ReturnToLobby) return;
  OpenMenuPage("Menu_00");
  MenuCommands.MenuOpen = 1;
  netui::ReturnToNetworkSetup();
}
std::uint8_t DetailHook() { return WeaponGlue.DetailElementShadows; }
const std::uint8_t* HudSpriteSource(int number, std::size_t* len) { return HudSprite(number, len); }
// A real shot or a pellet may leave a hole mark and starts without a hit flash.
void MarkShotFired() {
  Shots.DecalPending = 1;
  Shots.FlashThisShot = 0;
}
void MenuDetail(std::int32_t level) { SetGraphicsDetail(level); }
void MenuPauseState(std::int32_t flag) { net::QueuePauseState(PlayState.LocalPlayerId, flag, 0); }
std::uint8_t TemporaryMode1() { return Overlay.BonusModeSwitched; }
void ClearEmptyClick() { Shot.EmptyClicked = 0; }
void ClearLevelPhaseTimer() { LevelRules.PhaseWaitTicks = 0; }

// The main menu while FRANK poses: the one scenery layer level set-up chose, FRANK
// in the lower left corner, and the snow when it falls. The draw target is locked
// on entry and on return, as for the whole scene.
void DrawReducedMenuScene() {
  const bool software = SpriteObjectSettings.SoftwareSpriteMode != 0;
  if (!software) (void)UnlockDrawTarget();
  const std::int32_t layer = LevelRules.MenuSceneLayer;
  if (layer >= 0 && layer < drawing::LayerLimit()) {
    if (software) (void)UnlockDrawTarget();
    drawing::DrawSceneryLayer(layer, false);
    if (software) (void)LockDrawTarget();
  }
  const std::int32_t frank = spawning::FindElementByName("FRANK");
  SpriteObject* o = frank >= 0 && frank < drawing::ElementLimit() ? play::SpriteOf(ElementTable[frank]) : nullptr;
  if (o && o->frame) {
    // Placed in view pixels for this frame; the next update places it in the world again.
    const std::uint8_t parallax = o->parallax;
    o->parallax = 0;
    (void)o->PlaceSpriteObject(o->ownHotspotX, SpriteObjectSettings.ScreenHeight - 410 + o->ownHotspotY, o->depth,
                               o->frame, o->frameLen, -1, false);
    o->DrawSpriteObject();
    o->parallax = parallax;
  }
  if (BehaviourValues.SnowRegistered)
    for (int s = 0; s < kSnowLayerCount; ++s) drawing::DrawSnowLayer(s);
  if (!software) (void)LockDrawTarget();
}

// In pixels: a point of the play layer moves on screen by its offset, kept in
// tenths, over 10, and the score pop-ups follow it.
float PlayLayerScroll() {
  return Layers.MainLayer >= 0 && Layers.MainLayer < kLayerCount ? LayerTable[Layers.MainLayer].ScrollX / 10.0f : 0.0f;
}

std::uint64_t MenuStepCounter() { return Shell.Clocks.StepCounter; }
std::int32_t MenuGameState() { return Shell.GameState; }
std::int32_t MenuGameMode() { return PlayState.GameMode; }
void MenuSetGameMode(std::int32_t mode) { play::SetGameMode(mode); }
bool MenuLevelLoading() { return Shell.LevelLoading != 0; }
bool MenuIntroPlaying() { return BehaviourValues.IntroPlaying != 0; }
bool MenuFullScreen() { return (DisplayManager.DisplayFlags & kDisplayFullScreen) != 0; }
std::int32_t MenuScreenWidth() { return SpriteObjectSettings.ScreenWidth; }

}  // namespace

void InstallMenuCommandHooks() {
  MenuCommandHooks m{};
  m.stepCounter = MenuStepCounter;
  m.gameState = MenuGameState;
  m.startFade = StartFade;
  m.gameMode = MenuGameMode;
  m.setGameMode = MenuSetGameMode;
  m.levelLoading = MenuLevelLoading;
  m.introPlaying = MenuIntroPlaying;
  m.fullScreen = MenuFullScreen;
  m.screenWidth = MenuScreenWidth;
  m.newGameFromMenu = NewGameFromMenu;
  m.openNameEntryDialog = [](const char* caption, char* text, std::int32_t limit) {
    netui::OpenNameEntryDialog(caption, text, limit);
  };
  m.loadNetGameOptions = netui::LoadNetGameOptions;
  m.queuePauseState = MenuPauseState;
  m.creditsShown = [] { return Overlay.CreditsShown != 0; };
  m.leaveNetworkRound = ui::LeaveNetworkRound;
  m.stopAllSounds = ui::StopAllSounds;
  m.switchTo800x600 = ui::SwitchTo800x600;
  m.switchTo640x480 = ui::SwitchTo640x480;
  m.setMusicChannelVolume = ui::SetMusicChannelVolume;
  m.setShadows = [](bool on) { SpriteObjectSettings.ShadowsEnabled = on ? 1 : 0; };
  m.openHighScoreOverlay = ui::OpenHighScoreOverlay;
  m.openCreditsOverlay = ui::OpenCreditsOverlay;
  m.setGraphicsDetail = MenuDetail;
  m.netSetupState = netui::GetNetSetupState;
  m.setNetSetupState = netui::SetNetSetupState;
  m.setReturnToLobby = netui::SetReturnToLobby;
  m.resetSessionClose = netui::ResetSetupCloseStep;
  m.resetSubmission = netui::RenewHighScoreSubmission;
  SetMenuCommandHooks(m);
}

void LoadLevelStem(const char* stem) { level::LoadLevel(stem); }

void ResetShellRound() {
  ResetRoundState();
  Shot.Round = {};
  shooting::RequestWeaponSwitch(1);
}

void InstallGameHooks() {
  LevelLoadHooks load{};
  load.prepareLevelSwitch = PrepareLevelSwitch;
  load.resetClocks = ResetClocks;
  load.queueRespawn = QueueRespawnHook;
  load.temporaryMode1 = TemporaryMode1;
  level::SetLevelLoadHooks(load);
  SetLevelLoadHook(LoadLevelStem);
  level::SetLoadingProgressStepHook(LoadingProgressStep);

  RoundPrepHooks prep{};
  prep.resetShellRound = ResetShellRound;
  prep.graphicsDetail = DetailHook;
  prep.finishLoading = ui::FinishLoading;
  prep.finishLoadProgress = FinishLoadingProgress;
  prep.updateInfoPanel = InfoPanelHook;
  prep.openRoundNotice = ui::OpenRoundNotice;
  prep.keyPressed = KeyPressed;
  prep.rebuildHudAndMenus = ui::RebuildHudAndMenus;
  prep.initBarMeter = InitBarMeterHook;
  prep.setInfoPanelTexts = ui::SetLevelInfoPanelTexts;
  prep.checkStatusReplies = CheckDueStatusReplies;
  prep.sendStatusRequests = SendDueStatusRequests;
  prep.beginStartWait = BeginStartWait;
  prep.peerSlotGone = net::PeerSlotGone;
  prep.updateCalls = [] { return PlayState.ShellFlags.UpdateCallCount; };
  prep.menuLevelPrepared = MenuLevelPrepared;
  play::SetRoundPrepHooks(prep);
  drawing::SetBarPercentHook(BarPercentHook);

  ui::SetHudSpriteSource(HudSpriteSource);
  ui::SetHudSpriteLoader(LoadHudSprite);

  BehaviourHooks b{};
  b.newGame = NewGame;
  // The sprite, sound, spawning, projection and EXTRA entries keep their real
  // defaults; the panels fill theirs below.
  behaviour::SetBehaviourHooks(b);

  ShotTestHooks shots{};
  shots.hitTestElements = shooting::HitTestElements;
  shots.fireAtScenery = shooting::FireAtScenery;
  shots.hitSceneryPixel = shooting::HitSceneryPixel;
  shots.markShotFired = MarkShotFired;
  SetShotTestHooks(shots);

  ScreenHooks screens = ui::GetScreenHooks();
  screens.drawGameScene = drawing::DrawGameScene;
  screens.drawReducedScene = DrawReducedMenuScene;
  screens.menuFrankPose = [] { return LevelRules.MenuFrankPose != 0; };
  screens.playLayerScroll = PlayLayerScroll;
  // The pointer stays visible behind the name entry dialog.
  screens.nameEntryWantsCursor = [] { return Overlay.NameEntryShown != 0; };
  ui::SetScreenHooks(screens);

  PlayHooks play = play::GetPlayHooks();
  play.clearEmptyClick = ClearEmptyClick;
  play.clearLevelPhaseTimer = ClearLevelPhaseTimer;
  play::SetPlayHooks(play);

  InstallMenuCommandHooks();
  netui::InstallNetworkSetupHooks();
  // The panels fill their own members of the play and behaviour tables.
  ui::InstallPanelLinks();
  OverlayHooks overlays = ui::GetOverlayHooks();
  overlays.startLevelEnding = StartLevelEnding;
  overlays.shotCount = [] { return Shot.Round.ShotCount; };
  overlays.hitCount = [] { return Shot.Round.HitCount; };
  overlays.markRoundEndedForNet = [] { Transport.RoundOverOpened = 1; };
  // Both only set flags, so the ones already set stay.
  overlays.updateGoalFlags = [] {
    level::UpdateKillGoalFlags();
    level::UpdateLevelGoalFlags();
  };
  ui::SetOverlayHooks(overlays);
}

}  // namespace shell

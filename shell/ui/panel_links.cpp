// The panels' operations handed to the hook tables that call them.
#include "shell/ui/panel_links.h"

#include "shell/ui/high_score_board.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/loading_screen.h"
#include "shell/ui/overlay_screens.h"
#include "shell/ui/screen_state.h"
#include "shell/ui/stats_panel.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "shell/ui/widget_sprite.h"
#include "world/behaviour/hooks.h"
#include "world/play/hooks.h"
#include "world/play/state.h"

namespace ui {

namespace {
// The info texts of StartGame; winner replaces the name.
void SetInfoTexts(const char* winner) {
  // Screen size and font set are read at the call, not at installation, so the layout follows the
  // display mode of that moment.
  SetInfoPanelTexts(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA,
                    LevelInfoTexts(winner).data());
}

// Works on a copy of the installed table and stores it back, which keeps entries that were set
// before. The lambdas have no captures, so they convert to the plain function pointers the table
// holds.
void FillPlay() {
  PlayHooks h = play::GetPlayHooks();
  h.setHudScore = SetHudScore;
  h.updateHudPanel = [](std::int32_t c) { UpdateHudPanel(c); };
  h.setHudPlayerState = SetHudPlayerState;
  h.setHudPlayerName = SetHudPlayerName;
  // The number is reduced to a yes or no: 1 and 2 ask for the same layout, 0 for the other.
  h.relayoutHud = [](std::int32_t kind) { RelayoutHud(kind != 0); };
  h.spawnScorePopup = SpawnScorePopup;
  h.ownedWeapons = GetOwnedWeapons;
  h.setOwnedWeapons = SetOwnedWeapons;
  h.setPendingClipSize = SetPendingClipSize;
  h.clipSize = GetClipSize;
  h.pendingClipSize = GetPendingClipSize;
  h.getClipCount = GetClipCount;
  h.setClipCount = SetClipCount;
  h.weaponBoardCommand = [](std::uint32_t word) { WeaponBoardCommand(word); };
  play::SetPlayHooks(h);
}

void FillBehaviour() {
  BehaviourHooks h = behaviour::Hooks();
  h.finishRoundHud = [](int mode) { FinishRoundHud(mode != 0); };
  h.triggerHudFlash = TriggerHudFlash;
  h.setInfoPanelTexts = [] {
    SetInfoPanelTexts(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA,
                      AllClearInfoTexts().data());
  };
  // Reads the flag at each call, so the behaviour engine sees the current state and not that of
  // start-up.
  h.roundOverShown = [] { return Overlay.RoundOverShown != 0; };
  h.openRoundOverOverlay = OpenRoundOverOverlay;
  // CLASSIC_OVER's message in a score game goes back to the round.
  h.openInfoOverlay = OpenInfoOverlayForElement;
  behaviour::SetBehaviourHooks(h);
}

// Scene, cursor and network entries of this table are not touched, so they keep what was installed
// before.
void FillScreens() {
  ScreenHooks s = GetScreenHooks();
  s.updateInfoPanel = UpdateInfoPanel;
  s.drawInfoPanel = [](std::int32_t shift) { DrawInfoPanel(shift, 0); };
  s.drawStatsPanel = [] { DrawStatsPanel(); };
  s.drawHudPanel = [] { DrawHudPanel(); };
  s.drawWeaponBoard = [] { DrawWeaponBoard(); };
  s.drawHighScoreBoard = [] { DrawHighScoreBoard(); };
  // The loading screen counts as active once it has cells; with none, DrawLoadingState neither
  // sends it a percentage nor draws it.
  s.loadingScreenActive = [] { return Loading.cellCount > 0; };
  s.setLoadingPercent = SetLoadingPercent;
  s.drawLoadingScreen = [] { DrawLoadingScreen(); };
  SetScreenHooks(s);
}

void FillOverlays() {
  OverlayHooks o = GetOverlayHooks();
  o.initStatsPanel = [](const StatsPanelArgs& a) {
    // The first of the six texts is the title, the other five label the rows. Their order here is
    // the order of the rows.
    const char* labels[kStatsRows] = {a.texts[1], a.texts[2], a.texts[3], a.texts[4], a.texts[5]};
    InitStatsPanel(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA, a.texts[0],
                   labels, a.shots, a.hits, a.score, a.chainPoints, a.timeText);
  };
  o.updateStatsPanel = UpdateStatsPanel;
  o.initHighScoreBoard = [](const char* title, const char* label) {
    InitHighScoreBoard(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA, title,
                       label);
  };
  o.updateHighScoreBoard = UpdateHighScoreBoard;
  // The panel takes the seconds along with the text, read from the round's clock at the moment of
  // the call.
  o.setHudTime = [](const char* text) { SetHudTime(text, PlayState.RoundSeconds.load()); };
  o.finishRoundHud = [](std::int32_t how) { FinishRoundHud(how != 0); };
  o.drawHudPanelOnce = [] { DrawHudPanel(); };
  // The command words are small positive values, the largest being 0x4000 plus low bits, so the
  // change to a signed type keeps them.
  o.updateHudPanel = [](std::uint32_t c) { UpdateHudPanel(static_cast<std::int32_t>(c)); };
  o.setInfoTextsWithWinner = SetInfoTexts;
  SetOverlayHooks(o);
}
}  // namespace

// Each of the four functions reads and rewrites a different table, so their order is free. A
// module that installs its own entries later must start from the stored table, as these do, or it
// would wipe out the panels' entries.
void InstallPanelLinks() {
  SetWidgetSpriteDraw(DrawWidgetSprite);
  FillPlay();
  FillBehaviour();
  FillScreens();
  FillOverlays();
}

}  // namespace ui

// The front end's step and the panels' links it installs.
#include "shell/ui/overlays.h"

#include "shell/game_state.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/network_setup.h"
#include "shell/timer_tick.h"
#include "shell/ui/cursor_sprites.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/panel_links.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/weapon_board.h"
#include "world/play/state.h"

namespace ui {

// Fills the front end's hook tables and then runs its logic, one step per call. Installation lets
// the panel links go in first, then reads each shared table back, changes a few entries and stores
// it, so both groups of entries stay in place. The step handles the HUD, messages and statistics
// of a round before the overlay branches, and the network set-up comes last.
void InstallFrontEndPanels() {
  InstallPanelLinks();
  OverlayHooks o = GetOverlayHooks();
  // A dialog that cannot be made answers at once with the name it was given.
  o.openNameEntryDialog = [](const char* caption, char* text, std::int32_t limit) {
    netui::OpenNameEntryDialog(caption, text, limit);
  };
  o.pollNameEntryDialog = netui::PollNameEntryDialog;
  SetOverlayHooks(o);
  ScreenHooks screens = GetScreenHooks();
  screens.netCloseStep = CloseGameSessionStep;
  screens.drawCursorSprites = DrawMenuCursorSprites;
  screens.drawCrossHair = DrawRoundCrossHair;
  SetScreenHooks(screens);
  // Built from an empty table, unlike the two above, so an entry not set here becomes null.
  FrontEndHooks fe{};
  fe.updateNetworkSetup = netui::UpdateNetworkSetup;
  fe.weaponLoaded = [](std::int32_t w) { return GetRoundsLeft(w) > 0 || GetClipCount(w) > 0; };
  fe.requestHudFlash = TriggerHudFlash;
  SetFrontEndHooks(fe);
}

void UpdateFrontEndFrame() {
  const OverlayHooks& ov = GetOverlayHooks();
  if (Shell.GameState == kStateRound) {
    if (ov.updateHudPanel) ov.updateHudPanel(kPanelUpdate);
    if (!Overlay.LevelIntroShown) StepInfoPanel();
    if (PlayState.ShellFlags.StatsShowing) PollStatsPanel();
  } else if (Shell.GameState == kStateOverlay && PlayState.ShellFlags.StatsShowing) {
    // In the overlay state only the statistics are polled here, without the HUD or message step.
    PollStatsPanel();
  }
  UpdateOverlayBranches();
  const FrontEndHooks& fe = GetFrontEndHooks();
  // The set-up waits until the scene's fade-in countdown has reached zero.
  if (Timer.SceneFadeInCountdown == 0 && fe.updateNetworkSetup) fe.updateNetworkSetup();
}

}  // namespace ui

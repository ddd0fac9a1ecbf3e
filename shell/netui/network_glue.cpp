// The network set-up's links into the shell: the menu, the game's start, the
// settings store and the round notice; and the session step's screens.
#include "shell/netui/network_glue.h"

#include "platform/input.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/session_screens.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/overlays.h"
#include "shell/ui/state_screens.h"
#include "shell/window_proc.h"

namespace netui {

namespace {

// Small adapters fit the hook signatures of the set-up and the transport to the shell: some read
// its globals, others drive its menu, loader and info panel. InstallNetworkSetupHooks gathers them
// in one NetSetupHooks table together with shell functions that already fit, hands it to
// SetNetSetupHooks and then installs the session screens. The set-up's state machine calls the
// shell back through that table, so the table has to be in place before the machine runs.
std::uint64_t SetupStepCounter() { return Shell.Clocks.StepCounter; }
void SetupIdleDeadline(std::uint64_t step) { MenuCommands.IdleDeadline = step; }
bool SetupEscape() { return KeyDown(kScanEscape) != 0; }

void SetupReopenMainMenu() {
  shell::OpenMenuPage("Menu_00");
  MenuCommands.MenuOpen = 1;
}

void SetupNewGame(std::int32_t levelChoice, std::int32_t timeChoice) {
  Shell.LevelLoading = 1;
  shell::NewCustomGame(levelChoice, timeChoice);
}

std::int32_t TransportGameState() { return Shell.GameState; }
void TransportPumpFrames(std::int32_t frames) {
  // One frame is one call of the loader's progress callback; a count of zero or below pumps
  // nothing.
  for (std::int32_t i = 0; i < frames; ++i) shell::LoaderProgressCallback("", 0, 0);
}
void TransportInfoPanel(std::int32_t word) { ui::UpdateInfoPanel(static_cast<std::uint32_t>(word)); }
bool TransportRoundOverOpen() { return Overlay.RoundOverShown != 0; }

void SetupShowMenuPageAgain() {
  MenuCommands.MenuInput = 8;
  ui::UpdateMenu(MenuModule.Menu, 8);
}

void SetupPassPendingMenuInput() {
  // Key and pointer bits go to the menu as one word. Only MenuInput is cleared afterwards;
  // PointerInput keeps its bits.
  ui::UpdateMenu(MenuModule.Menu, static_cast<std::uint16_t>(MenuCommands.MenuInput | MenuCommands.PointerInput));
  MenuCommands.MenuInput = 0;
}

}  // namespace

void InstallNetworkSetupHooks() {
  // Value-initialised, so a hook not assigned below stays null, which the set-up tests for.
  NetSetupHooks h{};
  h.escapePressed = SetupEscape;
  h.stepCounter = SetupStepCounter;
  h.setIdleDeadline = SetupIdleDeadline;
  h.reopenMainMenu = SetupReopenMainMenu;
  h.newCustomGame = SetupNewGame;
  h.saveSettings = shell::SaveSettings;
  h.transport.openRoundNotice = ui::OpenRoundNotice;
  h.transport.gameState = TransportGameState;
  h.transport.pumpFrames = TransportPumpFrames;
  h.transport.updateInfoPanel = TransportInfoPanel;
  h.transport.roundOverOpen = TransportRoundOverOpen;
  h.pollNameEntry = [](char* text, std::int32_t size) {
    // A negative size would turn into a huge unsigned one, so it becomes 0.
    return PollNameEntryDialog(text, size > 0 ? static_cast<std::size_t>(size) : 0);
  };
  h.loadNetGameOptions = LoadNetGameOptions;
  h.storeNetGameOptions = StoreNetGameOptions;
  h.showMenuPageAgain = SetupShowMenuPageAgain;
  h.passPendingMenuInput = SetupPassPendingMenuInput;
  SetNetSetupHooks(h);
  InstallNetSessionScreens();
}

}  // namespace netui

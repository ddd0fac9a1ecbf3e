// The display-size switch and the relayout of everything sized to the screen.
#include "shell/ui/display_mode.h"

#include <algorithm>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/network_setup.h"
#include "shell/startup.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace ui {

namespace {

// Changes the screen size at run time and lays out again what depends on it. SwitchDisplaySize
// stores the new size in SpriteObjectSettings, toggles the display mode, and then rebuilds the
// background, HUD, menus and weapon board. The layout functions take no size of their own but read
// the stored one, so it has to be set before they run. RebuildHudAndMenus and the two small board
// and panel functions can also be called alone, for the size already in force.
std::int32_t HudRows() {
  // With PeerCount 3 a network game gets 1 + 3 = 4 rows; outside one there is a single row.
  if (!play::InNetGame()) return 1;
  // Every client's row and the host's: a client knows them from the settings only.
  return std::clamp(1 + GameSetup.PeerCount, 1, 1 + kPeerCount);
}

}  // namespace

void SwitchDisplaySize(std::int32_t width, std::int32_t height) {
  // Raised before the size fields change and held until the mode toggle is over, so the flag
  // covers the time when the stored size and the display disagree.
  Shell.DisplayResetRunning = 1;
  SpriteObjectSettings.ScreenWidth = width;
  SpriteObjectSettings.ScreenHeight = height;
  DisplayManager.ViewOriginX = shell::ViewOriginFor(width);
  DisplayManager.ViewOriginY = shell::ViewOriginFor(height);
  netui::InitDialogManager(width, height);
  ToggleDisplayMode(1, width, height);
  Shell.DisplayResetRunning = 0;
  (void)CreateBackgroundSurface();
  LoadBackground();
  RebuildHudAndMenus();
  // RebuildHudAndMenus may have opened "iMenu_00" or no menu at all; this later call makes every
  // switch end in "Menu_00".
  OpenMenu(MenuModule.Menu, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, Startup.MenuFileName,
           WidgetEnv.FontSetA, "Menu_00");
  InitWeaponBoardForScreen();
  Shell.DisplayResetRunning = 0;
}

void SwitchTo800x600() { SwitchDisplaySize(800, 600); }
void SwitchTo640x480() { SwitchDisplaySize(640, 480); }

void RebuildHudAndMenus() {
  SetInfoPanelTexts(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA,
                    LevelInfoTexts().data());
  InitHudPanel(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA,
               WidgetEnv.FontSetL, WidgetEnv.FontSetL, HudRows(), "0:00", LevelObjects.Params.KwtMenu1[0],
               LevelObjects.Params.KwtMenu1[1], LevelObjects.Params.KwtMenu2[0], LevelObjects.Params.KwtMenu2[1]);
  // Outside the main menu "iMenu_00" is opened, inside it "Menu_00". The exception is the menu
  // level without SinglePlayer, where no menu is opened here.
  if (!MenuCommands.InMainMenu)
    OpenMenu(MenuModule.Menu, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, Startup.MenuFileName,
             WidgetEnv.FontSetA, "iMenu_00");
  else if (!(!WorldOptions.SinglePlayer && PlayState.CurrentLevel == kMenuLevel))
    OpenMenu(MenuModule.Menu, SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, Startup.MenuFileName,
             WidgetEnv.FontSetA, "Menu_00");
  FramePacer.RemeasureRefresh = 1;
  shell::ForgetNetFrameRate();
}

void SetLevelInfoPanelTexts() {
  SetInfoPanelTexts(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, WidgetEnv.FontSetA,
                    LevelInfoTexts().data());
  ClearScorePopups();
}

void InitWeaponBoardForScreen() {
  // The board's own onSelected is handed back in, so the reset keeps the selection callback.
  ResetWeaponBoard(SpriteObjectSettings.ScreenWidth, SpriteObjectSettings.ScreenHeight, Board.onSelected);
  ResetWeaponBoardMask();
}

// 63 has its six lowest bits set; a narrower set of owned weapons is replaced and must be set
// again afterwards.
void ResetWeaponBoardMask() { SetOwnedWeapons(kAllWeaponsMask); }

}  // namespace ui

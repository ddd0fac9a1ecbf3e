// One call that puts the whole game back to its start-up state between tests:
// the threads stop first, then the network, the shell and the world let go of
// what they hold, and the engine reset ends it (the fake system last).
#pragma once
#include "graphics/localised_text.h"
#include "shell/firing.h"
#include "shell/game_config.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/hiscore_client.h"
#include "shell/netui/internet_chat.h"
#include "shell/netui/lobby.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/server_forms.h"
#include "shell/round_tick.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/credits.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/loading_screen.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlays.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/stats_panel.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "shell/ui/widget_sprite.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "support/net_reset.h"

inline void RenewGameForTests() {
  RenewTasks();
  // The network: sessions closed before the tables that point into them.
  netui::RenewNetworkSetup();
  netui::RenewLobby();
  netui::RenewServerForms();
  netui::RenewNetDialogs();
  netui::RenewInternetChat();
  netui::RenewHiscoreClient();
  RenewNetState();
  // The shell: the film and the screens first, then the game's own records.
  ui::RenewExitFilm();
  ui::RenewCredits();
  ui::RenewOverlays();
  ui::RenewFrontEnd();
  ui::RenewBackgrounds();
  ui::RenewStateScreens();
  ui::RenewLoadingScreen();
  ui::RenewHudPanel();
  ui::RenewInfoPanel();
  ui::RenewHighScoreBoard();
  ui::RenewStatsPanel();
  ui::RenewOptionPages();
  ui::RenewWidgetSprite();
  ui::RenewMenuSystem();
  ui::RenewWeaponBoardState();
  ui::RenewWidgetEnv();
  RenewLocalisedText();
  shell::ResetRoundState();
  shell::RenewMenuCommands();
  shell::RenewCampaignState();
  shell::RenewShotState();
  shell::RenewInputState();
  shell::RenewSettingsState();
  shell::RenewTuning();
  shell::RenewShellState();
  shell::RenewStartupValues();
  shell::RenewGameHooks();
  shell::RenewWeaponGlue();
  // The world: the loaded level freed first, then the tables it read.
  RenewWorldState();
  RenewEngineForTests();
}

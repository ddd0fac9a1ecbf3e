// The menu dispatcher over the links start-up installs: leaving a round, the music
// level, the display switch, the detail's shadows and the credits' idle hold.
#include <gtest/gtest.h>

#include "graphics/sprite_object.h"
#include "net/event_transport.h"
#include "screen_fixture.h"
#include "shell/game_hooks.h"
#include "shell/menu_fixture.h"
#include "shell/menu_paths.h"
#include "shell/ui/display_mode.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/widget_env.h"
#include "sound/game_sound.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace {

// Each test starts on page Menu_00 of a menu read from a pak written for that test, with the
// start-up hooks installed, so an event goes through the same links as in the game. What a test
// changes outside the menu has to be put back in TearDown, because those globals outlive the test.
class MenuLinks : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Open();
    ui::RenewMenuSystem();
    ResetGameSound();
    net::RenewEventTransport();
    WritePak("language.pak", {{"MENU.CFG", menus::kMenuCfg}});
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", WidgetEnv.FontSetA, "Menu_00"), 0);
    shell::InstallMenuCommandHooks();
    MenuCommands.MenuOpen = 1;
  }
  void TearDown() override {
    ui::CloseMenuFile(MenuModule.Menu);
    ui::RenewMenuSystem();
    // Empty hooks take the links out again, so a later test that sends a menu event doesn't reach
    // the real effects by accident.
    shell::SetMenuCommandHooks(MenuCommandHooks{});
    ResetGameSound();
    net::RenewEventTransport();
    SpriteObjectSettings.ShadowsEnabled = 1;
    WorldOptions.SinglePlayer = 1;
    ScreenTest::TearDown();
  }
};

TEST_F(MenuLinks, LeavingARoundAndTheMusicLevelReachTheirEffects) {
  // The leave rows send the path with kMenuAnnounce added, the music rows the bare path. In the
  // music rows kStateRound and -1 are the values set before the event, so they mean "unchanged".
  const struct {
    const char* what;
    std::uint8_t inMain, single;
    std::uint32_t event;
    std::uint32_t value;  // the music item's percent
    std::int32_t levelBefore;
    std::int32_t state, fadeAction;
    std::uint8_t alarm, netClose;
    std::int32_t levelAfter;
  } rows[] = {
      {"leave a single-player round", 0, 1, kMenuAnnounce + kPathInGameLeave, 0, 100, kStateFadeOut, 2, 0, 0, 100},
      {"leave a network round", 0, 0, kMenuAnnounce + kPathInGameLeave, 0, 100, kStateFadeOut,
       kFadeEnterMenuLevelWithMusic, 0, 1, 100},
      {"main menu music level", 1, 1, kPathOptionsMusic, 50, 100, kStateRound, -1, 1, 0, 64},
      {"in-game music level", 0, 1, kPathInGameMusic, 50, 100, kStateRound, -1, 1, 0, 64},
      {"a starting channel keeps its 0", 1, 1, kPathOptionsMusic, 50, 0, kStateRound, -1, 1, 0, 0},
      {"silence keeps the channel playing", 0, 1, kPathInGameMusic, 0, 100, kStateRound, -1, 1, 0, 1},
  };
  for (const auto& r : rows) {
    // Each row starts from the same round: the alarm at 1, so that clearing it shows, and channel
    // 5 current, so that MusicLevel5 is the level under test.
    MenuCommands.InMainMenu = r.inMain;
    WorldOptions.SinglePlayer = r.single;
    Shell.GameState = kStateRound;
    Shell.FadeAction = -1;
    GameMusic.AlarmPlaying = 1;
    Screens.NetCloseRunning = 0;
    GameMusic.CurrentMusicChannel = 5;
    GameMusic.MusicLevel5 = r.levelBefore;
    // The percent goes into both music items, page 3 item 3 and page 5 item 0, so either music
    // event finds it. 50 percent gives level 64, 0 percent gives 1, and a level of 0 stays 0.
    ui::SetItemValue(MenuModule.Menu, 3, 3, r.value, 0);
    ui::SetItemValue(MenuModule.Menu, 5, 0, r.value, 0);
    shell::ActOnMenuEvent(r.event);
    EXPECT_EQ(Shell.GameState, r.state) << r.what;
    EXPECT_EQ(Shell.FadeAction, r.fadeAction) << r.what;
    EXPECT_EQ(GameMusic.AlarmPlaying, r.alarm) << r.what;
    EXPECT_EQ(Screens.NetCloseRunning, r.netClose) << r.what;
    EXPECT_EQ(GameMusic.MusicLevel5, r.levelAfter) << r.what;
  }
}

TEST_F(MenuLinks, ApplyAtTheOtherWidthSwitchesTheDisplay) {
  MenuCommands.InMainMenu = 1;
  // Value 1 of this item stands for 800 wide and 0 for 640. Applying both makes the second apply a
  // real change too and leaves the display at 640 by 480.
  ui::SetItemValue(MenuModule.Menu, 3, 1, 1, 0);
  shell::ActOnMenuEvent(kMenuAnnounce + kPathOptionsApply);
  EXPECT_EQ(SpriteObjectSettings.ScreenWidth, 800);
  EXPECT_EQ(DisplayManager.DisplayWidth, 800);
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_00");
  ui::SetItemValue(MenuModule.Menu, 3, 1, 0, 0);
  shell::ActOnMenuEvent(kMenuAnnounce + kPathOptionsApply);
  EXPECT_EQ(SpriteObjectSettings.ScreenWidth, 640);
  EXPECT_EQ(DisplayManager.DisplayHeight, 480);
}

TEST_F(MenuLinks, TheDetailSetsTheShadowsAndTheCreditsHoldTheIdleTimer) {
  MenuCommands.InMainMenu = 1;
  // Starting with 0 turns the shadows off, so 2 has to turn them on again; 1 then shows that they
  // follow nonzero, not one particular level.
  for (std::int32_t detail : {0, 2, 1}) {
    WorldOptions.GameOptions.detail = detail;
    shell::DispatchMenuCommand();
    EXPECT_EQ(SpriteObjectSettings.ShadowsEnabled, detail != 0 ? 1 : 0) << detail;
  }
  Shell.Clocks.StepCounter = 500;
  // 7 can't be mistaken for a renewed deadline, which would be 500 + kIdleSteps. It stays while no
  // credits are shown, and the dispatch with CreditsShown set replaces it.
  MenuCommands.IdleDeadline = 7;
  shell::DispatchMenuCommand();
  EXPECT_EQ(MenuCommands.IdleDeadline, 7u);
  Overlay.CreditsShown = 1;
  shell::DispatchMenuCommand();
  EXPECT_EQ(MenuCommands.IdleDeadline, 500 + kIdleSteps);
}

}  // namespace

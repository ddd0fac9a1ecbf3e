// The dispatcher: keys to menu input, codes to effects, the idle timer and attract play.
#include "shell/menu_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/settings_store.h"
#include "platform/input.h"
#include "shell/menu_fixture.h"
#include "shell/menu_paths.h"
#include "shell/settings.h"
#include "shell/ui/option_pages.h"
#include "shell/widget_fixture.h"
#include "support/io_fixture.h"

namespace {
using menus::Settle;

// These tests run the menu dispatcher against a fake game and check which effects come out. The
// fixture installs hooks that read and write one Fake object, packs the fixture MENU.CFG into a
// pak and opens the root page. A test then either presses keys and dispatches, sets a pending menu
// event and dispatches, or hands a code straight to ActOnMenuEvent. Results are read from the
// fake's fades and counters, from the menu's item values and from the global settings. Time is the
// fake's step counter, which moves when a test or Run advances it.
struct Fake {
  std::uint64_t step = 0;
  std::int32_t gameState = 0, gameMode = 0, width = 640;
  bool fullScreen = false;
  std::vector<std::int32_t> fades;
  int to800 = 0, to640 = 0;
};
// The hooks are lambdas without captures, so the object they share has to be at file scope.
Fake fake;

class DispatchTest : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    fake = Fake{};
    ui::RenewWidgetEnv();
    ui::RenewMenuSystem();
    shell::RenewMenuCommands();
    RenewInput();
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    // Keeps whatever the tests store under the current directory; the teardown takes the path away
    // again.
    os::SetSettingsStorePath((std::filesystem::current_path() / "store").c_str());
    MenuCommandHooks l{};
    l.stepCounter = [] { return fake.step; };
    l.gameState = [] { return fake.gameState; };
    l.startFade = [](std::int32_t a) { fake.fades.push_back(a); };
    l.gameMode = [] { return fake.gameMode; };
    l.setGameMode = [](std::int32_t m) { fake.gameMode = m; };
    l.fullScreen = [] { return fake.fullScreen; };
    l.screenWidth = [] { return fake.width; };
    l.switchTo800x600 = [] { ++fake.to800; };
    l.switchTo640x480 = [] { ++fake.to640; };
    shell::SetMenuCommandHooks(l);
    WritePak("language.pak", {{"MENU.CFG", menus::kMenuCfg}});
    // The pak must be written before it can be opened, and OpenMenu below needs it open to find
    // MENU.CFG.
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), "Menu_00"), 0);
    Settle(MenuModule.Menu);
    // No start-up code runs here, so the flags that say a menu is open, and that it is the main
    // one, are set by hand.
    MenuCommands.MenuOpen = 1;
    MenuCommands.InMainMenu = 1;
  }
  void TearDown() override {
    ui::CloseMenuFile(MenuModule.Menu);
    ui::RenewMenuSystem();
    shell::RenewMenuCommands();
    RenewInput();
    os::SetSettingsStorePath(nullptr);
    testio::IoTest::TearDown();
  }
  static void Press(std::initializer_list<std::uint8_t> keys) {
    // Sets both the held state and the edge, so the dispatcher sees a key that has just gone down.
    for (auto k : keys) KeyState[k] = 0x80, InputLayer.KeyEdge[k] = 2;
  }
  // Clears all 256 keys after a dispatch, so that one press is not taken again by the next.
  static void ReleaseAll() {
    for (int k = 0; k < 256; ++k) KeyState[k] = 0, InputLayer.KeyEdge[k] = 0;
  }
  // Dispatches until the menu rests.
  static void Run(int n = 400) {
    // The limit keeps a menu that fails to settle from hanging the test; the step moves on with
    // each dispatch, as the game's counter would.
    for (int i = 0; i < n; ++i) {
      shell::DispatchMenuCommand();
      ++fake.step;
      if (MenuModule.Menu.state == 0 && ui::MenuAtRest(MenuModule.Menu)) break;
    }
  }
  widgets::FontSetFixture fonts_;
};

TEST_F(DispatchTest, KeyPrecedence) {
  Press({0xD0, 0xC8});  // down and up: up wins, and item 0 stays
  shell::DispatchMenuCommand();
  ReleaseAll();
  EXPECT_EQ(MenuModule.Menu.currentItem, 0);
  Press({0xD0, 0x01});  // escape overrides down: no back item on the root, nothing moves
  shell::DispatchMenuCommand();
  ReleaseAll();
  EXPECT_EQ(MenuModule.Menu.currentItem, 0);
  Press({0xD0});
  shell::DispatchMenuCommand();
  ReleaseAll();
  EXPECT_EQ(MenuModule.Menu.currentItem, 1);
  Press({0x1C});  // options
  shell::DispatchMenuCommand();
  ReleaseAll();
  Run();
  Run();
  ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_02");
  EXPECT_EQ(MenuModule.Menu.valuePage, 3);
  Press({0xCB, 0xCD});  // left and right on difficulty: right steps up
  shell::DispatchMenuCommand();
  ReleaseAll();
  // Item 0 of value page 3 is the difficulty, whose choices count from 0, so 2 is HARD. Had left
  // won, the value would have gone down.
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 3, 0), 2u);
}

TEST_F(DispatchTest, QuitStoresTheWindowedFlagAndFades) {
  for (bool full : {false, true}) {
    fake.fullScreen = full;
    fake.fades.clear();
    // The quit below clears this flag, so the second pass has to set it again.
    MenuCommands.InMainMenu = 1;
    // With no key down, the dispatcher acts on the event left here: the announce bit plus the path
    // of the chosen item.
    MenuCommands.MenuEvent = kMenuAnnounce + kPathQuit;
    shell::DispatchMenuCommand();
    // The stored flag is the opposite of the hook's answer: full screen stores 0, a window stores
    // 1.
    EXPECT_EQ(Settings.SettingsStore.inWindow, full ? 0u : 1u);
    ASSERT_EQ(fake.fades.size(), 1u);
    EXPECT_EQ(fake.fades[0], 8);
    EXPECT_EQ(MenuCommands.InMainMenu, 0);
  }
}

TEST_F(DispatchTest, ApplySwitchesOnlyWhenTheChoiceDiffers) {
  struct Case {
    std::int32_t width;
    std::uint32_t choice;
    // Choice 0 is 640 x 480 and choice 1 is 800 x 600. At width 640, choice 1 calls the 800 switch
    // once, while choice 0 matches the current mode and calls neither.
    int to800, to640;
  } cases[] = {{640, 1, 1, 0}, {800, 1, 0, 0}, {800, 0, 0, 1}, {640, 0, 0, 0}};
  for (const auto& c : cases) {
    fake.width = c.width;
    fake.to800 = fake.to640 = 0;
    ui::SetItemValue(MenuModule.Menu, 3, 1, c.choice, 0);
    shell::ActOnMenuEvent(kMenuAnnounce + kPathOptionsApply);
    EXPECT_EQ(fake.to800, c.to800);
    EXPECT_EQ(fake.to640, c.to640);
  }
}

TEST_F(DispatchTest, IdleTimerFiresOnlyOnTheRootAndAttractRoundsAlternate) {
  fake.step = 100;
  // A deadline equal to the current step already counts as reached.
  MenuCommands.IdleDeadline = 100;
  shell::DispatchMenuCommand();
  EXPECT_EQ(MenuCommands.AttractPending, 1);
  // The first dispatch only marked the attract round as pending; the fade starts once the delay
  // has passed, here by one step.
  fake.step = 100 + kAttractDelay + 1;
  shell::DispatchMenuCommand();
  ASSERT_EQ(fake.fades.size(), 1u);
  EXPECT_EQ(fake.fades[0], 6);
  EXPECT_EQ(fake.gameMode, 1);
  fake.gameState = 9;  // the fade runs: nothing more
  shell::DispatchMenuCommand();
  EXPECT_EQ(fake.fades.size(), 1u);
  MenuCommands.AttractPending = 0;  // the attract level started
  fake.gameState = 0;
  MenuCommands.IdleDeadline = fake.step;
  shell::DispatchMenuCommand();
  fake.step += kAttractDelay + 1;
  shell::DispatchMenuCommand();
  // The first attract round set mode 1, so the second goes back to 0.
  EXPECT_EQ(fake.gameMode, 0);

  // On a sub-page the deadline passes without effect.
  shell::RenewMenuCommands();
  MenuCommands.MenuOpen = 1;
  MenuCommands.AttractPending = 0;
  // The last event names an item below the new game page, which tells the dispatcher that the root
  // is not showing.
  MenuCommands.MenuEvent = kPathNewGameScoreChase;
  MenuCommands.IdleDeadline = fake.step;
  shell::DispatchMenuCommand();
  EXPECT_EQ(MenuCommands.AttractPending, 0);
}

TEST_F(DispatchTest, NothingHappensWhileTheMenuTakesNoInput) {
  // The key stays down through both checks, so it is the block that holds the selection at item 0,
  // not a lack of input.
  Press({0xD0});
  MenuCommands.HighScoreBoardOpen = 1;
  shell::DispatchMenuCommand();
  EXPECT_EQ(MenuModule.Menu.currentItem, 0);
  // Lifts the first block, so that the fade-in countdown alone has to hold the input back.
  MenuCommands.HighScoreBoardOpen = 0;
  Timer.SceneFadeInCountdown = 5;
  shell::DispatchMenuCommand();
  EXPECT_EQ(MenuModule.Menu.currentItem, 0);
  ReleaseAll();
}

TEST_F(DispatchTest, TheMusicLevelOfTheOptionsPageReachesBothPages) {
  ui::SetItemValue(MenuModule.Menu, 3, 3, 99, 0);
  shell::ActOnMenuEvent(kPathOptionsMusic);
  // The page value of 99 is scaled to 127 for the game option, while the in-game page below
  // receives the unscaled 99.
  EXPECT_EQ(WorldOptions.GameOptions.musicVolume, 127);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 5, 0), 99u);
}

// Entering the options pages prints nothing: the terminal stays quiet unless
// something is wrong.
TEST_F(DispatchTest, TheValuePagesAreEnteredQuietly) {
  testing::internal::CaptureStderr();
  for (std::uint32_t path : {kPathMouseBack, kPathOptionsNetwork, kPathOptionsKeyboard, kPathKeysMouse})
    shell::ActOnMenuEvent(kMenuAnnounce + path);
  // The second group of paths belongs to the in-game menu, so the main menu flag goes off first.
  MenuCommands.InMainMenu = 0;
  for (std::uint32_t path : {kPathInGameMouseBack, kPathInGameKeyboard, kPathInGameKeysMouse})
    shell::ActOnMenuEvent(kMenuAnnounce + path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(MenuModule.Menu.valuePage, 2);
}

}  // namespace

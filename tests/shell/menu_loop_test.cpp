// The main menu run by the real main loop on the null backend, with keys and clicks
// fed as window events: the options page after the keyboard page, clicks that come
// and go between two reads of the button, the pointer leaving the window, a
// high-score submission with no server set, and the scene while FRANK poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/localised_text.h"
#include "graphics/sprite_object.h"
#include "graphics/text_ids.h"
#include "os/dialogs.h"
#include "os/null/null_window.h"
#include "os/window.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "shell/game_state.h"
#include "shell/main_loop_fixture.h"
#include "shell/menu_commands.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlays.h"
#include "shell/ui/widget_env.h"
#include "shell/window_proc.h"
#include "world/level/layers.h"
#include "world/level/rules.h"
#include "world/play/access.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

// The keyboard's usages of the keys the menus read.
constexpr std::int32_t kUsageEnter = 40, kUsageEscape = 41, kUsageLeft = 80, kUsageDown = 81;

class MenuLoop : public demo_game::MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    Shell.GameState = kStateLogo;
    Shell.LogoDone = 1;
    ui::InstallFrontEndPanels();  // as start-up: the network set-up steps with the front end
    // The keyboard as start-up opens it.
    (void)InitInput(nullptr, nullptr);
    (void)InitKeyboard();
    OnActivateInput(1);
    // The menu's fonts as start-up loads them, so that its items have a size to click.
    for (int i = 0; i < kFontCount; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "A%d.FNT", i + 1);
      const int n = LoadPakFile(Paks.LanguagePak, name, Startup.LanguageFonts[i], 0, false, kLanguageFontSize);
      Startup.LanguageFontBytes[i] = n > 0 ? n : 0;
      WidgetEnv.FontSetA[i] = {n > 0 ? Startup.LanguageFonts[i] : nullptr, static_cast<std::size_t>(n > 0 ? n : 0)};
    }
  }
  void TearDown() override {
    os::ClearMessages();
    RenewInput();
    ui::RenewWidgetEnv();
    shell::RenewStartupValues();
    MainLoopTest::TearDown();
  }

  static bool MenuSettled() { return MenuModule.Menu.state == 0 && ui::MenuAtRest(MenuModule.Menu); }
  static void Settle() { ASSERT_TRUE(RunUntil(MenuSettled, 10)) << "the menu never came to rest"; }
  static void Passes(int n) {
    for (int i = 0; i < n; ++i) shell::RunMainLoopPass();
  }
  static void InMainMenu() {
    ASSERT_TRUE(RunUntil(
        [] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel && !Shell.LevelLoading; },
        60));
    Settle();
  }
  static void Key(std::int32_t usage) {
    os::InputEvent e;
    e.kind = os::InputEventKind::Key;
    e.scancode = usage;
    e.down = true;
    os::FeedInputEvent(e);
    Passes(20);
    e.down = false;
    os::FeedInputEvent(e);
    Passes(20);
    Settle();
  }
  static void Keys(std::int32_t usage, int times) {
    for (int i = 0; i < times; ++i) Key(usage);
  }
  static void Move(std::int32_t x, std::int32_t y) {
    os::InputEvent e;
    e.kind = os::InputEventKind::MouseMotion;
    e.x = x;
    e.y = y;
    os::FeedInputEvent(e);
    Passes(40);
  }
  static os::InputEvent Button(bool down) {
    os::InputEvent e;
    e.kind = os::InputEventKind::MouseButton;
    e.button = 1;
    e.down = down;
    return e;
  }
  // The texts the open page shows beside its items.
  static std::vector<std::string> ShownValues() {
    std::vector<std::string> v;
    for (int i = 0; i < MenuModule.Menu.itemCount; ++i) v.emplace_back(MenuModule.Menu.valueTexts[i]);
    return v;
  }
};

TEST_F(MenuLoop, TheOptionsPageShowsItsOwnValuesAfterTheKeyboardPage) {
  try {
    InMainMenu();
    Keys(kUsageDown, 1);
    Key(kUsageEnter);  // OPTIONS
    ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_02");
    const std::vector<std::string> options = ShownValues();
    ASSERT_EQ(options.size(), 9u);
    EXPECT_EQ(options[4], "75%");
    const struct {
      const char* way;
      std::vector<std::int32_t> keys;
    } ways[] = {
        {"BACK", {kUsageDown, kUsageDown, kUsageDown, kUsageDown, kUsageDown, kUsageDown, kUsageDown, kUsageEnter}},
        {"Escape", {kUsageEscape}}};
    for (const auto& w : ways) {
      SCOPED_TRACE(w.way);
      Keys(kUsageDown, 7);
      Key(kUsageEnter);  // KEYBOARD
      ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_82");
      for (const std::int32_t k : w.keys) Key(k);
      ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_02");
      EXPECT_EQ(ShownValues(), options);
    }
    // SOUND turned down and APPLY store the new level and nothing else.
    GameOptionsBlock want = WorldOptions.GameOptions;
    Keys(kUsageDown, 4);
    Key(kUsageLeft);
    Keys(kUsageDown, 4);
    Key(kUsageEnter);  // APPLY
    ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_00");
    GameOptionsBlock stored{};
    ui::UnpackGameOptions(Settings.SettingsStore.config2, stored);
    EXPECT_LT(stored.soundVolume, 75);
    want.soundVolume = stored.soundVolume;
    std::uint8_t a[kGameOptionsBytes], b[kGameOptionsBytes];
    ui::PackGameOptions(want, a);
    ui::PackGameOptions(stored, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(stored.soundVolume, want.soundVolume);
    EXPECT_EQ(stored.bindings[option_key::kBoss], want.bindings[option_key::kBoss]);
    EXPECT_EQ(stored.scanCodes[option_key::kBoss], want.scanCodes[option_key::kBoss]);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A press and its release that reach the window in one batch, before any pass
// read the button, still choose the item under the pointer.
TEST_F(MenuLoop, AClickWhoseReleaseCameInTheSameBatchChoosesTheItem) {
  try {
    InMainMenu();
    int y = 0;
    while (y < 480 && !ui::MenuCursorOnItem(MenuModule.Menu, 1, 320, y)) ++y;
    ASSERT_LT(y, 480) << "OPTIONS is not under x 320";
    Move(320, y + 2);
    ASSERT_EQ(MenuModule.Menu.currentItem, 1);
    os::FeedInputEvent(Button(true));
    os::FeedInputEvent(Button(false));
    Passes(40);
    Settle();
    EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_02");
    EXPECT_EQ(InputLayer.MouseButtons & 1u, 0u) << "the release came after the read";
    EXPECT_EQ(PlayState.RawLeftButton, 0u);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The window's leave event takes the menu's cursor away, although the last motion
// the window reported lies inside it; coming back brings it again.
TEST_F(MenuLoop, TheCursorGoesWhenThePointerLeavesTheWindow) {
  try {
    InMainMenu();
    Move(320, 2);
    EXPECT_EQ(Input.CursorInClientArea, 1);
    EXPECT_FALSE(os::null::WindowState().cursorVisible);
    os::InputEvent e;
    e.kind = os::InputEventKind::PointerLeft;
    os::FeedInputEvent(e);
    Passes(40);
    EXPECT_EQ(Input.CursorInClientArea, 0);
    EXPECT_TRUE(os::null::WindowState().cursorVisible) << "the desktop's pointer is shown outside";
    e.kind = os::InputEventKind::PointerEntered;
    os::FeedInputEvent(e);
    Move(320, 2);
    EXPECT_EQ(Input.CursorInClientArea, 1);
    EXPECT_FALSE(os::null::WindowState().cursorVisible);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// SUBMIT with no server set says so, after the form when there is a score to send,
// where a connection without an address would have opened the game finder.
TEST_F(MenuLoop, SubmittingWithoutAServerSaysThatNoneIsSet) {
  try {
    LoadStringTable(Paks.LanguagePak, window_);
    InMainMenu();
    for (const bool unsent : {false, true}) {
      SCOPED_TRACE(unsent ? "a score to send" : "nothing to send");
      shell::ResetSettings();  // the first run's tables: both best entries count as sent
      if (unsent) shell::InsertHighScore(9, "ACE", 1, 9000, shell::LocalHighScoreTable(0));
      Settings.ServerAddress[0] = 0;
      Keys(kUsageDown, 2);
      Key(kUsageEnter);  // HIGH SCORES
      ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_03");
      Keys(kUsageDown, 4);
      Key(kUsageEnter);  // SUBMIT
      bool finder = false, form = false;
      for (int i = 0; i < 600 && !netui::DialogSlotOpen(kSlotMessage); ++i) {
        shell::RunMainLoopPass();
        finder = finder || netui::DialogSlotOpen(kSlotSearchHost);
        if (netui::DialogSlotOpen(kSlotHighScore)) {
          form = true;
          netui::DialogKey(kSlotHighScore, os::kDialogKeyEnter);
        }
      }
      EXPECT_FALSE(finder);
      EXPECT_EQ(form, unsent);
      ASSERT_TRUE(netui::DialogSlotOpen(kSlotMessage));
      EXPECT_STREQ(ServerForms.NetMessageDialogModel.text, LocalisedText[kTextNoScoreServer]);
      netui::DialogKey(kSlotMessage, os::kDialogKeyEnter);
      ASSERT_TRUE(RunUntil([] { return NetSetup.NetSetupState == 0 && MenuSettled(); }, 10)) << "the menu comes back";
      Key(kUsageEscape);
      ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_00");
    }
    EXPECT_STREQ(LocalisedText[kTextNoScoreServer], "No high score server is set");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  netui::RenewNetDialogs();
  RenewLocalisedText();
  shell::RenewSettingsState();
}

// The frames of the menu level with the view filled first by a colour no scene
// has, so that what a frame leaves undrawn shows.
constexpr std::uint16_t kUndrawn = 0x0821;
struct PoseWatch {
  bool pose = false;                    // FRANK plays his pose animation
  std::uint16_t corner = 0;             // the view's pixel at (4, 4) after the frame
  std::int32_t frankX = 0, frankY = 0;  // where FRANK's sprite was drawn
};
PoseWatch g_pose;

// The view's pixels, locked for the call when they are not.
template <typename F>
void WithView(F f) {
  const bool locked = DisplayManager.DrawTargetPixels != nullptr;
  if (!locked && LockDrawTarget() != 0) return;
  f(DisplayManager.DrawTargetPixels + std::size_t(DisplayManager.ViewOriginY) * DisplayManager.DrawTargetPitch +
    DisplayManager.ViewOriginX);
  if (!locked) (void)UnlockDrawTarget();
}

void PoseFrame() {
  WithView([](std::uint16_t* view) {
    for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
      std::fill_n(view + std::size_t(y) * DisplayManager.DrawTargetPitch, SpriteObjectSettings.ScreenWidth, kUndrawn);
  });
  // As FRANK's call leaves the flag while his pose animation plays (the demo's
  // FRANK has no pose of his own).
  LevelRules.MenuFrankPose = g_pose.pose ? 1 : 0;
  shell::RenderFrame();
  const std::int32_t frank = spawning::FindElementByName("FRANK");
  if (const SpriteObject* o = frank >= 0 ? play::SpriteOf(ElementTable[frank]) : nullptr) {
    g_pose.frankX = o->screenX;
    g_pose.frankY = o->screenY;
  }
  g_pose.corner = 0;
  WithView([](std::uint16_t* view) { g_pose.corner = view[4 * std::size_t(DisplayManager.DrawTargetPitch) + 4]; });
}

// While FRANK poses the menu shows only the scenery layer level set-up chose (the
// one in front of the play layer), FRANK in the lower left corner and the snow: the
// sky behind the corner stays undrawn.
TEST_F(MenuLoop, WhileFrankPosesTheMenuShowsTheReducedScene) {
  try {
    InMainMenu();
    Move(320, 300);
    EXPECT_EQ(LevelRules.MenuSceneLayer, Layers.MainLayer + 1);
    g_pose = PoseWatch{};
    const std::int32_t frank = spawning::FindElementByName("FRANK");
    ASSERT_GE(frank, 0);
    DisplayManager.FrameCallback = PoseFrame;
    Passes(20);
    EXPECT_NE(g_pose.corner, kUndrawn) << "the whole scene covers the corner";
    g_pose.pose = true;
    Passes(20);
    EXPECT_EQ(g_pose.corner, kUndrawn) << "a layer behind the chosen one was drawn";
    EXPECT_EQ(g_pose.frankX, 0);
    EXPECT_EQ(g_pose.frankY, SpriteObjectSettings.ScreenHeight - 410);
    g_pose.pose = false;
    Passes(20);
    EXPECT_NE(g_pose.corner, kUndrawn);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  DisplayManager.FrameCallback = shell::RenderFrame;
  g_pose = PoseWatch{};
}

}  // namespace

#endif

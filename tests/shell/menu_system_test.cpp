// MenuSystem: the fixture tree walked to every command, navigation, values, key capture and bad pages.
#include "shell/ui/menu_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/localised_text.h"
#include "shell/menu_fixture.h"
#include "shell/menu_paths.h"
#include "shell/widget_fixture.h"
#include "support/io_fixture.h"
#include "world/level/script.h"

namespace {
using namespace menu_input;

// The key-message word the window procedure keeps for a set-1 scan code (0x80
// marks an extended key).
std::uint32_t KeyWordFromScan(std::uint8_t scan) {
  // Bit 0 is set, the whole scan code sits in bits 8 to 15, its low seven bits in 16 to 22, and
  // bit 24 marks an extended key. 0x1E gives 0x001E1E01; 0xC8 gives 0x0148C801.
  return 1u | static_cast<std::uint32_t>(scan) << 8 | static_cast<std::uint32_t>(scan & 0x7F) << 16 |
         ((scan & 0x80) ? 1u << 24 : 0u);
}
using menus::Choose;
using menus::Select;
using menus::Settle;

// Runs the menu system on the fixture's MENU.CFG without the rest of the game. Menu and input are
// renewed on both sides of a test, since pointer position, values and path live in globals.
class MenuTest : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ui::RenewWidgetEnv();
    ui::RenewMenuSystem();
    RenewInput();
    WritePak("language.pak", {{"MENU.CFG", menus::kMenuCfg}});
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
  }
  void TearDown() override {
    ui::CloseMenuFile(MenuModule.Menu);
    ui::RenewMenuSystem();
    RenewInput();
    testio::IoTest::TearDown();
  }
  // Returns with the menu at rest, so a test's first update acts on a settled page and not on one
  // still moving in.
  void Open(const char* page) {
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), page), 0);
    Settle(MenuModule.Menu);
  }
  // A member and not a local of Open, so the fonts handed to OpenMenu are still there when
  // TearDown closes the menu.
  widgets::FontSetFixture fonts_;
};

TEST_F(MenuTest, FixtureStaysUnderTheLineLimit) {
  // The strict comparison leaves room for a last line without a line end, which this count misses.
  EXPECT_LT(std::count(menus::kMenuCfg, menus::kMenuCfg + std::strlen(menus::kMenuCfg), '\n'), kConfigMaxLines);
}

TEST_F(MenuTest, WalkingTheTreeReachesEveryCommand) {
  // The items are chosen one page after another from the root: {1, 7, 6, 9} takes item 1 of
  // Menu_00, then item 7 of the page it opens, and so on. The code is the one the last choice
  // announces.
  struct Case {
    const char* root;
    std::initializer_list<int> items;
    std::uint32_t code;
  } cases[] = {
      {"Menu_00", {0, 0}, kPathNewGameScoreChase},
      {"Menu_00", {0, 1}, kPathNewGameAgainstClock},
      {"Menu_00", {0, 2}, kPathNewGameNetwork},
      {"Menu_00", {1}, kPathOptions},
      {"Menu_00", {1, 6}, kPathOptionsNetwork},
      {"Menu_00", {1, 7}, kPathOptionsKeyboard},
      {"Menu_00", {1, 7, 6}, kPathKeysMouse},
      {"Menu_00", {1, 6, 7}, kPathNetworkBack},
      {"Menu_00", {1, 7, 6, 9}, kPathMouseBack},
      {"Menu_00", {1, 8}, kPathOptionsApply},
      {"Menu_00", {2, 0}, kPathScoresLocalChase},
      {"Menu_00", {2, 1}, kPathScoresLocalClock},
      {"Menu_00", {2, 2}, kPathScoresServerChase},
      {"Menu_00", {2, 3}, kPathScoresServerClock},
      {"Menu_00", {2, 4}, kPathScoresSubmit},
      {"Menu_00", {3}, kPathCredits},
      {"Menu_00", {4}, kPathQuit},
      {"iMenu_00", {0}, kPathInGameResume},
      {"iMenu_00", {2}, kPathInGameLeave},
      {"iMenu_00", {1}, kPathInGameOptions},
      {"iMenu_00", {1, 4}, kPathInGameKeyboard},
      {"iMenu_00", {1, 5}, kPathInGameSave},
      {"iMenu_00", {1, 4, 6}, kPathInGameKeysMouse},
      {"iMenu_00", {1, 4, 6, 9}, kPathInGameMouseBack},
  };
  for (const auto& c : cases) {
    // A fresh menu for each case, so no depth or path from the case before gets into the next
    // code.
    ui::RenewMenuSystem();
    Open(c.root);
    EXPECT_EQ(Choose(MenuModule.Menu, c.items), kMenuAnnounce + c.code) << c.root << " " << std::hex << c.code;
  }
}

TEST_F(MenuTest, LinkAnnouncesOnceThenOpensThePage) {
  Open("Menu_00");
  ui::UpdateMenu(MenuModule.Menu, kActivate);
  const auto codes = Settle(MenuModule.Menu);
  ASSERT_EQ(codes.size(), 1u);
  // The low nibble is the chosen item plus one: item 0 announces 1 on top of kMenuAnnounce.
  EXPECT_EQ(codes[0], 0x10000001u);
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_01");
  EXPECT_EQ(MenuModule.Menu.depth, 1);
  // An idle update returns the path without the announce bit, one nibble per level and the current
  // item in the lowest: 1 for the item that led here, 1 for item 0 of this page.
  EXPECT_EQ(ui::UpdateMenu(MenuModule.Menu, 0), 0x11u);
}

TEST_F(MenuTest, BackWithALinkGoesTwoPagesAndSelectsTheFirstItem) {
  Open("Menu_00");
  // The walk goes three pages down, and item 9 of the last one leads back past the keyboard page
  // straight to the options, so the depth falls from 3 to 1. The path 0x21 below is then item 1 of
  // the root and item 0 here.
  Choose(MenuModule.Menu, {1, 7, 6, 9});
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_02");
  EXPECT_EQ(MenuModule.Menu.depth, 1);
  EXPECT_EQ(MenuModule.Menu.currentItem, 0);
  EXPECT_EQ(ui::UpdateMenu(MenuModule.Menu, 0), 0x21u);
  Choose(MenuModule.Menu, {8});
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_00");
  // Item 0, not item 1 through which the options page was entered.
  EXPECT_EQ(MenuModule.Menu.currentItem, 0);
}

TEST_F(MenuTest, UpAndDownSkipDisabledItemsAndStopAtTheEnds) {
  Open("Dis_00");
  EXPECT_EQ(MenuModule.Menu.currentItem, 2);  // a 0x1 first item starts on the first enabled one
  int calls = 0;
  // The callback is a lambda without captures, so it can reach the local count only through a
  // static pointer, which is set before the callback is installed.
  static int* counter;
  counter = &calls;
  ui::SetMenuCallback(MenuModule.Menu, [](std::int32_t) { ++*counter; });
  ui::UpdateMenu(MenuModule.Menu, kDown);
  EXPECT_EQ(MenuModule.Menu.currentItem, 3);
  EXPECT_EQ(calls, 1);
  ui::UpdateMenu(MenuModule.Menu, kDown);  // onto the disabled last item, without a callback or highlight
  EXPECT_EQ(MenuModule.Menu.currentItem, 4);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(MenuModule.Menu.captions[4].flags & 0x8011C000);
  Select(MenuModule.Menu, 2);
  // The page began on item 2 as its first enabled one, so nothing enabled lies above it. The
  // selection still moves one up instead of staying.
  ui::UpdateMenu(MenuModule.Menu, kUp);  // stops on item 1, not highlighted
  EXPECT_EQ(MenuModule.Menu.currentItem, 1);
  EXPECT_FALSE(MenuModule.Menu.captions[1].flags & 0x8011C000);
}

TEST_F(MenuTest, NumericItemsStopAtTheirBoundsAndShowTheSuffix) {
  ui::SetItemValue(MenuModule.Menu, 3, 3, 100, 0);
  ui::SetItemValue(MenuModule.Menu, 3, 4, 0, 0);
  MenuModule.Menu.valuePage = 3;
  Open("Menu_00");
  // valuePage picks the row of pageValues that the items read. It has to be 3 when Choose opens
  // Menu_02, so it is set after Open as well.
  MenuModule.Menu.valuePage = 3;
  Choose(MenuModule.Menu, {1});
  ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_02");
  EXPECT_EQ(MenuModule.Menu.pageValues[3][3].limit, 100u);
  EXPECT_STREQ(MenuModule.Menu.valueTexts[3], "100%");
  // The drawn text carries two characters in front of the visible ones; valueTexts holds the plain
  // text.
  EXPECT_STREQ(MenuModule.Menu.values[3].sourceText + 2, "100%");
  Select(MenuModule.Menu, 3);
  // At the limit a step up changes nothing, and the step down to 99 shows that steps are of one
  // and that the value didn't wrap. Item 4 checks the same at 0.
  ui::UpdateMenu(MenuModule.Menu, kStepUp);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 3, 3), 100u);
  ui::UpdateMenu(MenuModule.Menu, kStepDown);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 3, 3), 99u);
  EXPECT_STREQ(MenuModule.Menu.values[3].sourceText + 2, "99%");
  Select(MenuModule.Menu, 4);
  ui::UpdateMenu(MenuModule.Menu, kStepDown);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 3, 4), 0u);
  Select(MenuModule.Menu, 0);
  // Three steps where two are enough from the first option to the last: the third must stay on 2
  // and not go round to 0.
  ui::UpdateMenu(MenuModule.Menu, kStepUp);
  ui::UpdateMenu(MenuModule.Menu, kStepUp);
  ui::UpdateMenu(MenuModule.Menu, kStepUp);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 3, 0), 2u);  // three options: 0..2
}

// A capture takes several updates: kCapture sets the state bit, the next update arms it by setting
// the value's limit to 0 and showing "...", and later ones read LastKeyMessage until a key is
// accepted or Escape ends it.
class KeyCaptureTest : public MenuTest {
 protected:
  void OpenKeyboard() {
    ui::SetItemValue(MenuModule.Menu, 1, 0, KeyWordFromScan(0xC8), 0);  // up
    ui::SetItemValue(MenuModule.Menu, 1, 1, KeyWordFromScan(0xD0), 0);  // down
    Open("Menu_00");
    Choose(MenuModule.Menu, {1, 7});
    // The values page is switched once the keyboard page is open, and only the rebuild makes the
    // shown texts from page 1's key words.
    ui::SetMenuValuesPage(MenuModule.Menu, 1);
    ui::UpdateMenu(MenuModule.Menu, kRebuild);
    Settle(MenuModule.Menu);
    ASSERT_STREQ(MenuModule.Menu.pageName, "Menu_82");
  }
  // Starts a capture on item i and arms it.
  void Arm(int i) {
    Select(MenuModule.Menu, i);
    ui::UpdateMenu(MenuModule.Menu, kCapture);
    EXPECT_TRUE(MenuModule.Menu.state & kCapture);
    ui::UpdateMenu(MenuModule.Menu, 0);
    EXPECT_EQ(MenuModule.Menu.pageValues[1][i].limit, 0u);
  }
};

TEST_F(KeyCaptureTest, EscapeRestoresTheBindingsText) {
  OpenKeyboard();
  char before[text_item::kTextSize];
  // Copied before Arm, which overwrites the text with "...".
  std::strcpy(before, MenuModule.Menu.values[0].sourceText);
  Arm(0);
  EXPECT_STREQ(MenuModule.Menu.values[0].sourceText + 2, "...");
  MenuModule.LastKeyMessage = kEscapeKeyWord;
  ui::UpdateMenu(MenuModule.Menu, 0);
  EXPECT_EQ(MenuModule.Menu.state, 0u);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 1, 0), KeyWordFromScan(0xC8));
  EXPECT_STREQ(MenuModule.Menu.values[0].sourceText, before);
  EXPECT_EQ(MenuModule.Menu.pageValues[1][0].limit, kMenuKeyLimit);
}

TEST_F(KeyCaptureTest, AKeyBoundElsewhereIsRefusedAndANewOneTaken) {
  OpenKeyboard();
  Arm(0);
  // This key belongs to item 1, so the capture stays open with the old binding kept, and the next
  // key can be offered without arming again.
  MenuModule.LastKeyMessage = KeyWordFromScan(0xD0);  // down's key
  ui::UpdateMenu(MenuModule.Menu, 0);
  EXPECT_TRUE(MenuModule.Menu.state & kCapture);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 1, 0), KeyWordFromScan(0xC8));
  MenuModule.LastKeyMessage = KeyWordFromScan(0x1E);  // A
  ui::UpdateMenu(MenuModule.Menu, 0);
  EXPECT_EQ(MenuModule.Menu.state, 0u);
  EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 1, 0), 0x001E1E01u);
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, the digits 110 would become part of \xFE.
  EXPECT_STREQ(MenuModule.Menu.values[0].sourceText + 2,
               "\xFE"
               "110");
}

TEST_F(KeyCaptureTest, ArrowsOnABindingOnlyStartACapture) {
  OpenKeyboard();
  // On a numeric item these steps would change the value by one; a key word changed that way would
  // name another key, so the word is checked after each.
  for (std::uint16_t step : {kStepUp, kStepDown}) {
    Select(MenuModule.Menu, 1);
    ui::UpdateMenu(MenuModule.Menu, step);
    EXPECT_TRUE(MenuModule.Menu.state & kCapture);
    EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, 1, 1), KeyWordFromScan(0xD0));
    // The step has only started the capture; this idle update arms it before Escape is offered, as
    // Arm does.
    ui::UpdateMenu(MenuModule.Menu, 0);
    MenuModule.LastKeyMessage = kEscapeKeyWord;
    ui::UpdateMenu(MenuModule.Menu, 0);
    EXPECT_EQ(MenuModule.Menu.state, 0u);
  }
}

TEST_F(MenuTest, AClickBesideEveryItemReturnsDepthAndItem) {
  Open("Menu_00");
  Choose(MenuModule.Menu, {0});
  InputLayer.MouseX = 5;
  InputLayer.MouseY = 5;
  Select(MenuModule.Menu, 1);
  // The result is depth times 16 plus the item, 0x11 for depth 1 and item 1. The path would be
  // 0x12 here, since its nibbles count items from one.
  EXPECT_EQ(ui::UpdateMenu(MenuModule.Menu, kActivate | kMouse), 1u * 16 + 1);
  EXPECT_EQ(MenuModule.Menu.state, 0u);
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_01");
}

TEST_F(MenuTest, AClickOnAnItemSelectsAndActivatesIt) {
  Open("Menu_00");
  const TextItem& quit = MenuModule.Menu.captions[4];
  InputLayer.MouseX = quit.x + quit.width / 2;
  InputLayer.MouseY = quit.y + quit.height / 2;
  // An update without input lets the pointer select the item under it; the click that follows
  // activates it. Item 4 gives the code's last nibble 5.
  ui::UpdateMenu(MenuModule.Menu, 0);
  EXPECT_EQ(MenuModule.Menu.currentItem, 4);
  ui::UpdateMenu(MenuModule.Menu, kActivate | kMouse);
  const auto codes = Settle(MenuModule.Menu);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], 0x10000005u);
}

TEST_F(MenuTest, EscapeWithoutABackItemDoesNothing) {
  Open("Menu_00");
  ui::UpdateMenu(MenuModule.Menu, kBackItem);
  EXPECT_TRUE(Settle(MenuModule.Menu).empty());
  EXPECT_STREQ(MenuModule.Menu.pageName, "Menu_00");
  EXPECT_EQ(MenuModule.Menu.itemCount, 5);
}

TEST_F(MenuTest, BadPagesStayInBounds) {
  Open("Cyc_00");
  // The overlong caption is cut to leave room for its terminating zero.
  EXPECT_EQ(std::strlen(MenuModule.Menu.items[0].caption), kMenuTextSize - 1);
  EXPECT_EQ(MenuModule.Menu.items[1].flags, 0x10Bu);  // the first value of a list only
  std::int32_t count = 0;
  ui::GetOptionText(MenuModule.Menu, 1, 0, &count);
  EXPECT_EQ(count, kMenuMaxOptions - 1);
  // More choices than the depth allows, on a page whose first item keeps leading on. The path must
  // keep its top nibble clear, because kMenuAnnounce is added there.
  for (int i = 0; i < 12; ++i) Choose(MenuModule.Menu, {0});
  EXPECT_LE(MenuModule.Menu.depth, kMenuMaxDepth);
  EXPECT_EQ(MenuModule.Menu.path >> 28, 0u);
  EXPECT_EQ(MenuModule.Menu.itemCount, 2);
}

// The path keeps a nibble for each of six pages below the root: the sixth opens,
// a seventh does not.
TEST_F(MenuTest, PagesOpenSixDeepBelowTheRoot) {
  Open("Cyc_00");
  // One round more than the limit, so the last choice has to leave depth and path as they were.
  for (int d = 1; d <= kMenuMaxDepth + 1; ++d) {
    Choose(MenuModule.Menu, {0});
    const int want = std::min(d, kMenuMaxDepth);
    EXPECT_EQ(MenuModule.Menu.depth, want) << d;
    // Item 0 is chosen each time, so each nibble is 1: one per page below the root and one for the
    // current item. Depth 1 shifts by 24 and leaves 0x11; depth 6 shifts by 4 and leaves seven
    // nibbles.
    EXPECT_EQ(ui::UpdateMenu(MenuModule.Menu, 0), 0x11111111u >> (4 * (7 - want))) << d;
  }
}

TEST_F(MenuTest, UnknownPageIsEmpty) {
  Open("Nowhere");
  EXPECT_EQ(MenuModule.Menu.itemCount, 0);
  // Moves and a choice at once on a page with no item to land on; the call only has to return.
  ui::UpdateMenu(MenuModule.Menu, kDown | kUp | kActivate);
}

// A menu file that yields no page at all is a content error naming the file; one
// with pages but not the one asked for still opens an empty page.
TEST_F(MenuTest, AMenuFileWithoutPagesIsAContentError) {
  struct Thrown {
    std::string text, caption;
    int code;
  };
  // The hook throws, so a fatal error unwinds out of OpenMenu into the loop below and brings its
  // caption and code along to be checked.
  level::SetFatalErrorHook([](const char* text, const char* caption, int code) { throw Thrown{text, caption, code}; });
  const struct {
    const char* what;
    std::string cfg;
    bool error;
  } cases[] = {
      {"blank", "", true},
      {"spaces and line ends", "  \n\n\t\n", true},
      {"garbage", std::string("\x01\x02 zz\xff = = \n;;; 12\n\x7f\x80\x81", 20), true},
      {"keys without a section", "Title = \"Main\"\nCaption_0 = \"Play\"\n", true},
      {"a page, not the one asked for", "[Other]\nTitle = \"Other\"\nCaption_0 = \"Go\"\nFlag_0 = 0x0\n", false},
  };
  for (const auto& c : cases) {
    // SetUp or the row before has left a language.pak open, so it is closed before the file is
    // written anew.
    CloseAllPaks();
    WritePak("language.pak", {{"MENU.CFG", c.cfg}});
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    bool thrown = false;
    try {
      ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), "Menu_00");
    } catch (const Thrown& t) {
      thrown = true;
      EXPECT_EQ(t.caption, "MENU.CFG") << c.what;
      EXPECT_EQ(t.code, kNoMenuPageCode) << c.what;
    }
    EXPECT_EQ(thrown, c.error) << c.what;
  }
  // The hook is global: left in place, a fatal error in a later test would throw a type that
  // nothing there catches.
  level::SetFatalErrorHook(nullptr);
}

}  // namespace

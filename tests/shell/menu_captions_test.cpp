// The game's own MENU.CFG read through the menu system: every page's captions
// read as plain text, a two-column item's value stands in its right column, and
// every sub-page can be left; the notice under the menu draws in capitals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/glyph_font.h"
#include "platform/pak.h"
#include "shell/menu_fixture.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/state_screens.h"
#include "shell/widget_fixture.h"
#include "support/io_fixture.h"

#ifdef TRX_DEMO_DIR

namespace {

class GameMenuFile : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ui::RenewWidgetEnv();
    ui::RenewMenuSystem();
    std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / "language.pak", dir_ / "language.pak");
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
  }
  void TearDown() override {
    ui::CloseMenuFile(MenuModule.Menu);
    ui::RenewMenuSystem();
    testio::IoTest::TearDown();
  }
  widgets::FontSetFixture fonts_;
};

// A caption is laid out with no arguments: a conversion in it would show as
// itself ("DIFFICULTY %S"), since the value is an item of its own.
TEST_F(GameMenuFile, EveryCaptionIsPlainTextAndValuesStandApart) {
  std::vector<std::string> pending{"Menu_00", "iMenu_00"}, seen;
  while (!pending.empty()) {
    const std::string page = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), page) != seen.end()) continue;
    seen.push_back(page);
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), page.c_str()), 0);
    menus::Settle(MenuModule.Menu);
    ASSERT_GT(MenuModule.Menu.itemCount, 0) << page;
    for (int i = 0; i < MenuModule.Menu.itemCount; ++i) {
      const MenuItemRecord& r = MenuModule.Menu.items[i];
      const TextItem& caption = MenuModule.Menu.captions[i];
      EXPECT_EQ(std::strchr(caption.sourceText, '%'), nullptr) << page << " item " << i << ": " << caption.sourceText;
      if ((r.flags & menu_flag::kTwoColumns) && (r.flags & menu_flag::kValueShown)) {
        // A binding's text waits for the settings pushed before the page opens.
        if (!(r.flags & menu_flag::kKeyBinding)) {
          EXPECT_STRNE(MenuModule.Menu.valueTexts[i], "") << page << " item " << i;
        }
        EXPECT_GT(MenuModule.Menu.values[i].x, caption.x + caption.width) << page << " item " << i;
      }
      if ((r.flags & menu_flag::kActivatable) && r.link[0] && !std::strchr(r.link, '|')) pending.emplace_back(r.link);
    }
  }
  EXPECT_GE(seen.size(), 8u) << "the walk reaches the option and key pages";
}

// Escape picks a page's back item; a page without one keeps the player on it.
TEST_F(GameMenuFile, EverySubPageHasABackItemThatLeavesIt) {
  struct Page {
    std::string name, parent;
  };
  std::vector<Page> pending{{"Menu_00", ""}, {"iMenu_00", ""}};
  std::vector<std::string> seen;
  while (!pending.empty()) {
    const Page page = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), page.name) != seen.end()) continue;
    seen.push_back(page.name);
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), page.name.c_str()), 0);
    menus::Settle(MenuModule.Menu);
    int backs = 0;
    for (int i = 0; i < MenuModule.Menu.itemCount; ++i) {
      const MenuItemRecord& r = MenuModule.Menu.items[i];
      backs += (r.flags & menu_flag::kBack) != 0;
      if ((r.flags & menu_flag::kActivatable) && !(r.flags & menu_flag::kBack) && r.link[0] &&
          !std::strchr(r.link, '|'))
        pending.push_back({r.link, page.name});
    }
    if (page.parent.empty()) continue;
    EXPECT_EQ(backs, 1) << page.name;
  }
  EXPECT_GE(seen.size(), 10u) << "the walk reaches the option and key pages of both menus";

  // Escape on the keyboard page, reached from the options, goes back up.
  for (const char* root : {"Menu_00", "iMenu_00"}) {
    SCOPED_TRACE(root);
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), root), 0);
    menus::Settle(MenuModule.Menu);
    menus::Choose(MenuModule.Menu, {1, std::string(root) == "Menu_00" ? 7 : 4});
    EXPECT_STREQ(MenuModule.Menu.pageName, std::string(root) == "Menu_00" ? "Menu_82" : "iMenu_52");
    ui::UpdateMenu(MenuModule.Menu, menu_input::kBackItem);
    menus::Settle(MenuModule.Menu);
    EXPECT_STREQ(MenuModule.Menu.pageName, std::string(root) == "Menu_00" ? "Menu_02" : "iMenu_02");
  }
}

// The network page offers as many players as a network game seats: the host and three.
TEST_F(GameMenuFile, TheNetworkPageOffersTwoToFourPlayers) {
  ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", fonts_.set(), "Menu_72"), 0);
  menus::Settle(MenuModule.Menu);
  int players = -1;
  for (int i = 0; i < MenuModule.Menu.itemCount; ++i)
    if (std::strcmp(MenuModule.Menu.items[i].caption, "PLAYERS") == 0) players = i;
  ASSERT_GE(players, 0);
  std::vector<std::string> offered;
  std::int32_t separators = 0;
  ui::GetOptionText(MenuModule.Menu, players, 0, &separators);
  for (int k = 0; k <= separators; ++k) offered.emplace_back(ui::GetOptionText(MenuModule.Menu, players, k, nullptr));
  EXPECT_EQ(offered, (std::vector<std::string>{"2", "3", "4"}));
}

// The glyph set keeps a small "x" for "640 x 480", so a lower-case letter in the notice shows as itself.
TEST_F(GameMenuFile, TheMenuNoticeDrawsInCapitals) {
  std::vector<std::uint8_t> font(200000);
  const int n = LoadPakFile(Paks.LanguagePak, "A3.FNT", font.data(), 0, false, static_cast<std::uint32_t>(font.size()));
  ASSERT_GT(n, 0);
  std::string upper = kMenuNoticeText;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  constexpr int kW = 640, kH = 40;
  std::vector<std::uint16_t> drawn(kW * kH), capitals(kW * kH);
  DrawItemText(0xFFFF, 0xFFFF, font.data(), static_cast<std::size_t>(n), 8, 10, TextTarget{drawn.data(), kW, kW, kH},
               kMenuNoticeText);
  DrawItemText(0xFFFF, 0xFFFF, font.data(), static_cast<std::size_t>(n), 8, 10, TextTarget{capitals.data(), kW, kW, kH},
               upper.c_str());
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0xFFFF), 0);
  EXPECT_TRUE(drawn == capitals) << kMenuNoticeText;
}

}  // namespace

#endif

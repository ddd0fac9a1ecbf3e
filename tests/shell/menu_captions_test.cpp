// The game's own MENU.CFG read through the menu system: every page's captions
// read as plain text, and a two-column item's value stands in its right column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pak.h"
#include "shell/menu_fixture.h"
#include "shell/ui/menu_system.h"
#include "shell/widget_fixture.h"
#include "support/io_fixture.h"

#ifdef TRX_DEMO_DIR

namespace {

class GameMenuFile : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ResetWidgetEnv();
    ResetMenuSystem();
    std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / "language.pak", dir_ / "language.pak");
    LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(LanguagePak, 0);
  }
  void TearDown() override {
    CloseMenuFile(Menu);
    ResetMenuSystem();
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
    ASSERT_EQ(OpenMenu(Menu, 640, 480, "MENU.CFG", fonts_.set(), page.c_str()), 0);
    menus::Settle(Menu);
    ASSERT_GT(Menu.itemCount, 0) << page;
    for (int i = 0; i < Menu.itemCount; ++i) {
      const MenuItemRecord& r = Menu.items[i];
      const TextItem& caption = Menu.captions[i];
      EXPECT_EQ(std::strchr(caption.sourceText, '%'), nullptr) << page << " item " << i << ": " << caption.sourceText;
      if ((r.flags & menu_flag::kTwoColumns) && (r.flags & menu_flag::kValueShown)) {
        // A binding's text waits for the settings pushed before the page opens.
        if (!(r.flags & menu_flag::kKeyBinding)) { EXPECT_STRNE(Menu.valueTexts[i], "") << page << " item " << i; }
        EXPECT_GT(Menu.values[i].x, caption.x + caption.width) << page << " item " << i;
      }
      if ((r.flags & menu_flag::kActivatable) && r.link[0] && !std::strchr(r.link, '|')) pending.emplace_back(r.link);
    }
  }
  EXPECT_GE(seen.size(), 8u) << "the walk reaches the option and key pages";
}

}  // namespace

#endif

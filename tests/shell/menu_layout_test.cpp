// The key-binding pages of the game's own MENU.CFG laid out by the menu system
// with the demo fonts: each value, a key name rendered with the system font or a
// button text in glyphs, rests on its caption's line at the caption's height and
// ends at the right column's edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "platform/pak.h"
#include "shell/menu_fixture.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/widget_env.h"
#include "support/io_fixture.h"
#include "world/play/game_options.h"

#ifdef TRX_DEMO_DIR

namespace {

class KeyPages : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ui::RenewWidgetEnv();
    ui::RenewMenuSystem();
    RenewLocalisedText();
    std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / "language.pak", dir_ / "language.pak");
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    LoadStringTable(Paks.LanguagePak);
    for (int i = 0; i < kFontSetSize; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "A%d.FNT", i + 1);
      fonts_[i].resize(200000);
      const int n =
          LoadPakFile(Paks.LanguagePak, name, fonts_[i].data(), 0, false, static_cast<std::uint32_t>(fonts_[i].size()));
      ASSERT_GT(n, 0) << name;
      set_[i] = {fonts_[i].data(), static_cast<std::size_t>(n)};
    }
    // As start-up does once the fonts are in.
    FitLanguageFontsToMenuFont(set_[3]);
    WorldOptions.GameOptions = play::DefaultGameOptions(1);
  }
  void TearDown() override {
    ui::CloseMenuFile(MenuModule.Menu);
    ui::RenewMenuSystem();
    FreeGdiText();
    RenewLocalisedText();
    ui::RenewWidgetEnv();
    testio::IoTest::TearDown();
  }
  std::vector<std::uint8_t> fonts_[kFontSetSize];
  GlyphFontRef set_[kFontSetSize] = {};
};

TEST_F(KeyPages, EveryValueRestsOnItsCaptionsLineInsideItsColumn) {
  struct Page {
    const char* name;
    int valuePage;
  };
  for (const Page page : {Page{"Menu_82", 1}, Page{"Menu_782", 2}, Page{"iMenu_52", 1}, Page{"iMenu_752", 2}}) {
    SCOPED_TRACE(page.name);
    // As the dispatcher does: the page's values first, then the page read again.
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, 640, 480, "MENU.CFG", set_, page.name), 0);
    menus::Settle(MenuModule.Menu);
    ui::PushSettingsToMenuPage(page.valuePage);
    ui::SetMenuValuesPage(MenuModule.Menu, page.valuePage);
    ui::UpdateMenu(MenuModule.Menu, menu_input::kRebuild);
    menus::Settle(MenuModule.Menu);
    int values = 0;
    for (int i = 0; i < MenuModule.Menu.itemCount; ++i) {
      const MenuItemRecord& r = MenuModule.Menu.items[i];
      if (!(r.flags & menu_flag::kKeyBinding)) continue;
      ++values;
      const TextItem& c = MenuModule.Menu.captions[i];
      const TextItem& v = MenuModule.Menu.values[i];
      SCOPED_TRACE(r.caption);
      EXPECT_EQ(v.x + v.width, 320 + 290) << "the value ends at the right column's edge";
      EXPECT_GT(v.x, c.x + c.width) << "the value stands right of its caption";
      EXPECT_GE(v.y, c.y - 2);
      EXPECT_LE(v.y + v.height, c.y + c.height + 2) << "the value stays on its caption's line";
      EXPECT_GE(v.height, c.height - 4) << "and is about as tall";
    }
    EXPECT_GE(values, 6);
  }
}

}  // namespace

#endif

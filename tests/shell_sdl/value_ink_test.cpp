// Values rendered with the real system font, drawn beside captions in the demo
// set's glyph font: on the key-binding pages and on the high-score board, the
// value's letters stand on the caption's line, as tall as the caption's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "os/rand.h"
#include "platform/pak.h"
#include "shell/menu_fixture.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/widget_env.h"
#include "world/play/game_options.h"
#include "world/shared_resources.h"

#ifdef TRX_DEMO_DIR

namespace {

// The menu and the board are laid out for this size and the canvas has it too, so an item's rows
// can be compared without scaling.
constexpr int kW = 640, kH = 480;

// The lit rows of a drawing.
struct Ink {
  // Both rows are inclusive, and -1 means that nothing was lit.
  int top = -1, bottom = -1;
  // Rows 10 to 19 give 10. An empty drawing gives 1, so top must be checked before a height means
  // anything.
  int height() const { return bottom - top + 1; }
};

class SystemFontValues : public ::testing::Test {
 protected:
  void SetUp() override {
    RenewPaks();
    ui::RenewWidgetEnv();
    ui::RenewMenuSystem();
    RenewLocalisedText();
    ui::RenewHighScoreBoard();
    Paks.LanguagePak = OpenPak((std::string(TRX_DEMO_DIR) + "/language.pak").c_str(), kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    LoadStringTable(Paks.LanguagePak);
    LoadIdPictures();
    for (int i = 0; i < kFontSetSize; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "A%d.FNT", i + 1);
      // A generous buffer whose size is passed as the limit. The count that comes back, not the
      // buffer's size, is the font's length below.
      fonts_[i].resize(200000);
      const int n =
          LoadPakFile(Paks.LanguagePak, name, fonts_[i].data(), 0, false, static_cast<std::uint32_t>(fonts_[i].size()));
      ASSERT_GT(n, 0) << name;
      // Built on the buffer's address, so fonts_ must not be resized from here on. Index 3, used
      // just below, is A4.FNT.
      set_[i] = {fonts_[i].data(), static_cast<std::size_t>(n)};
    }
    // As start-up does once the fonts are in.
    FitLanguageFontsToMenuFont(set_[3]);
    WorldOptions.GameOptions = play::DefaultGameOptions(1);
  }
  void TearDown() override {
    // The canvas dies with the fixture, so the global draw target must not go on pointing at it.
    DisplayManager.DrawTargetPixels = nullptr;
    ui::CloseMenuFile(MenuModule.Menu);
    ui::RenewMenuSystem();
    ui::RenewHighScoreBoard();
    FreeGdiText();
    RenewSharedResources();
    RenewLocalisedText();
    ui::RenewWidgetEnv();
    RenewPaks();
  }
  // One item drawn alone on a cleared canvas.
  Ink DrawnInk(const TextItem& item) {
    // Cleared for each item, or the ink of the one before would be counted. The target is set
    // again on each call, since assign may move the storage.
    canvas_.assign(std::size_t(kW) * kH, 0);
    DisplayManager.DrawTargetPixels = canvas_.data();
    DisplayManager.DrawTargetPitch = DisplayManager.DrawTargetLockWidth = kW;
    DisplayManager.DrawTargetLockHeight = kH;
    DisplayManager.ViewOriginX = DisplayManager.ViewOriginY = 0;
    ui::DrawTextItem(item);
    Ink ink;
    // Any non-zero pixel lights its row. The first lit row fixes top and each later one moves
    // bottom, so blank rows inside a letter do not split the ink.
    for (int y = 0; y < kH; ++y)
      if (std::any_of(canvas_.begin() + y * kW, canvas_.begin() + (y + 1) * kW, [](std::uint16_t p) { return p; })) {
        if (ink.top < 0) ink.top = y;
        ink.bottom = y;
      }
    return ink;
  }
  // A failed ASSERT leaves only this function, so the caller goes on to its next item.
  static void ExpectOnLine(const Ink& value, const Ink& caption) {
    ASSERT_GE(caption.top, 0);
    ASSERT_GE(value.top, 0) << "the value is drawn";
    SCOPED_TRACE("caption ink rows " + std::to_string(caption.top) + "-" + std::to_string(caption.bottom) + ", value " +
                 std::to_string(value.top) + "-" + std::to_string(value.bottom));
    EXPECT_NEAR(value.top, caption.top, 2);
    EXPECT_NEAR(value.bottom, caption.bottom, 2);
    // Not implied by the two checks above: against a caption on rows 100-115, a value on 98-117
    // passes both but is 20 rows high instead of 16.
    EXPECT_NEAR(value.height(), caption.height(), 2);
  }
  std::vector<std::uint8_t> fonts_[kFontSetSize];
  GlyphFontRef set_[kFontSetSize] = {};
  std::vector<std::uint16_t> canvas_;
};

TEST_F(SystemFontValues, KeyNamesStandOnTheirCaptionsInkAtItsHeight) {
  int rendered = 0;
  for (const char* page : {"Menu_82", "Menu_782"}) {
    SCOPED_TRACE(page);
    const int valuePage = std::string(page) == "Menu_82" ? 1 : 2;
    // As the dispatcher does: the page's values first, then the page read again.
    ASSERT_EQ(ui::OpenMenu(MenuModule.Menu, kW, kH, "MENU.CFG", set_, page), 0);
    menus::Settle(MenuModule.Menu);
    ui::PushSettingsToMenuPage(valuePage);
    ui::SetMenuValuesPage(MenuModule.Menu, valuePage);
    // The values were set after the page was opened, so it is rebuilt and left to settle again
    // before anything is measured.
    ui::UpdateMenu(MenuModule.Menu, menu_input::kRebuild);
    menus::Settle(MenuModule.Menu);
    for (int i = 0; i < MenuModule.Menu.itemCount; ++i) {
      if (!(MenuModule.Menu.items[i].flags & menu_flag::kKeyBinding)) continue;
      SCOPED_TRACE(MenuModule.Menu.items[i].caption);
      if (MenuModule.Menu.values[i].pictureMode) ++rendered;
      const Ink value = DrawnInk(MenuModule.Menu.values[i]);
      ExpectOnLine(value, DrawnInk(MenuModule.Menu.captions[i]));
      // The last item has no line below it. The next caption counts whether or not it is a key
      // binding itself.
      if (i + 1 < MenuModule.Menu.itemCount) {
        EXPECT_LT(value.bottom, DrawnInk(MenuModule.Menu.captions[i + 1]).top) << "clear of the next line";
      }
    }
  }
  // Keeps the loop from passing idly: with no key bindings found, or none in picture mode, the ink
  // checks alone would not notice.
  EXPECT_GE(rendered, 7) << "the key names and TAB are rendered with the system font";
}

TEST_F(SystemFontValues, BoardNamesAndLabelsStandOnTheRanksInkAtItsHeight) {
  // Scores fall from 3000 by 300 a row, and the third argument runs 6, 5, 4, 3, 2, 1 and starts
  // over.
  for (int r = 0; r < kBoardRows; ++r) ui::SetHighScoreRow(r, "MARGOLETTA", 6 - r % 6, 3000 - 300 * r);
  os::SeedRand(1);
  ui::InitHighScoreBoard(kW, kH, set_, LocalisedText[kTextHighScoresTitle], nullptr);
  int answer = ui::UpdateHighScoreBoard(0);
  // Runs the board until it gives a non-zero answer, so the rows are measured after its updates.
  // The cap ends the loop if no answer comes.
  for (int i = 0; i < 3000 && answer == 0; ++i) answer = ui::UpdateHighScoreBoard(0);
  for (int r = 0; r < kBoardRows; ++r) {
    SCOPED_TRACE(r);
    const HighScoreRow& row = ScoreBoard.rows[r];
    ASSERT_EQ(row.nameItem.pictureMode, 1);
    // Drawn once, then used as the caption for both the name and the label, which ties those two
    // to each other as well.
    const Ink rank = DrawnInk(row.rankItem);
    ExpectOnLine(DrawnInk(row.nameItem), rank);
    ExpectOnLine(DrawnInk(row.labelItem), rank);
    if (r + 1 < kBoardRows) { EXPECT_LT(DrawnInk(row.nameItem).bottom, DrawnInk(ScoreBoard.rows[r + 1].rankItem).top); }
  }
}

}  // namespace

#endif

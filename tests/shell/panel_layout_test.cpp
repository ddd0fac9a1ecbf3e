// The statistics panel and the high-score board as the game fills them, drawn
// with the demo set's fonts and pictures and the system fonts fitted to the menu
// line: once they rest, every value stands on its label's line inside its column,
// and a name rendered with the system font is no taller than the rank beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "os/rand.h"
#include "platform/pak.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/panel_command.h"
#include "shell/ui/stats_panel.h"
#include "shell/ui/widget_env.h"
#include "support/io_fixture.h"
#include "world/shared_resources.h"

#ifdef TRX_DEMO_DIR

namespace {

constexpr int kW = 640, kH = 480;

// Both tests work on global panel and text state, so it is renewed before and after each one. A
// fatal failure in SetUp skips the test body, but TearDown still runs.
class DemoPanels : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ui::RenewWidgetEnv();
    RenewLocalisedText();
    ui::RenewStatsPanel();
    ui::RenewHighScoreBoard();
    std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / "language.pak", dir_ / "language.pak");
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    LoadStringTable(Paks.LanguagePak);
    LoadIdPictures();
    for (int i = 0; i < kFontSetSize; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "A%d.FNT", i + 1);
      // 200000 bytes is the limit handed to the loader, while the reference made below covers just
      // the n bytes it reports.
      fonts_[i].resize(200000);
      const int n =
          LoadPakFile(Paks.LanguagePak, name, fonts_[i].data(), 0, false, static_cast<std::uint32_t>(fonts_[i].size()));
      ASSERT_GT(n, 0) << name;
      set_[i] = {fonts_[i].data(), static_cast<std::size_t>(n)};
    }
    // Has to follow the loop: index 3 is A4.FNT, as the file names count from 1, and its reference
    // is empty until then.
    FitLanguageFontsToMenuFont(set_[3]);
  }
  void TearDown() override {
    ui::RenewStatsPanel();
    ui::RenewHighScoreBoard();
    FreeGdiText();
    RenewSharedResources();
    RenewLocalisedText();
    ui::RenewWidgetEnv();
    testio::IoTest::TearDown();
  }
  // Passes word to the first update and 0 to at most 3000 more, stopping at the first non-zero
  // answer. A result of 0 means none came, so a panel that never settles cannot hang the test.
  template <typename F>
  static int RunUntilAnswer(F update, std::uint32_t word) {
    int r = update(word);
    for (int i = 0; i < 3000 && r == 0; ++i) r = update(0);
    return r;
  }
  std::vector<std::uint8_t> fonts_[kFontSetSize];
  // These references point into the buffers of fonts_, so those vectors must not be resized once
  // the references are made.
  GlyphFontRef set_[kFontSetSize] = {};
};

TEST_F(DemoPanels, TheSettledStatisticsStandInTwoColumns) {
  // The labels the round's end passes: the identity pictures 91 to 95.
  const char* labels[kStatsRows] = {LocalisedText[kTextStatsShots], LocalisedText[kTextStatsHits],
                                    LocalisedText[kTextStatsAccuracy], LocalisedText[kTextStatsScore],
                                    LocalisedText[kTextStatsTimeLeft]};
  ui::InitStatsPanel(kW, kH, set_, LocalisedText[kTextStatsTitle], labels, 1234, 987, 45670, 1250, "1:05");
  ASSERT_EQ(RunUntilAnswer(ui::UpdateStatsPanel, 0), kPanelShowDone);
  for (int k = 0; k < kStatsRows; ++k) {
    SCOPED_TRACE(k);
    const TextItem& label = Stats.rows[k].labelItem;
    const TextItem& value = Stats.rows[k].valueItem;
    ASSERT_GT(label.width, 0);
    // A block of 530 pixels centred in 640 puts the labels' left edge at 55 and the values' right
    // edge at 585. A value's own left edge depends on its text, so its far end is compared.
    EXPECT_EQ(label.x, (kW - 530) / 2);
    EXPECT_EQ(value.x + value.width, (kW + 530) / 2);
    EXPECT_GT(value.x, label.x + label.width) << "the value is clear of its label";
    EXPECT_EQ(value.y, label.y);
  }
}

TEST_F(DemoPanels, ABoardsNamesAndLabelsRestOnTheRanksLines) {
  for (int r = 0; r < kBoardRows; ++r) ui::SetHighScoreRow(r, "MARGOLETTA", 6 - r % 6, 3000 - 300 * r);
  os::SeedRand(1);
  ui::InitHighScoreBoard(kW, kH, set_, LocalisedText[kTextHighScoresTitle], nullptr);
  RunUntilAnswer(ui::UpdateHighScoreBoard, 0);
  for (int r = 0; r < kBoardRows; ++r) {
    SCOPED_TRACE(r);
    const HighScoreRow& row = ScoreBoard.rows[r];
    for (const TextItem* item : {&row.nameItem, &row.labelItem}) {
      ASSERT_EQ(item->pictureMode, 1);
      EXPECT_GT(item->height, 0);
      // Two pixels of slack on either side: for a rank at y 100 with height 20, the item must lie
      // between 98 and 122.
      EXPECT_GE(item->y, row.rankItem.y - 2);
      EXPECT_LE(item->y + item->height, row.rankItem.y + row.rankItem.height + 2) << "on the rank's line";
    }
    EXPECT_GT(row.nameItem.x, row.rankItem.x + row.rankItem.width);
    EXPECT_GT(row.labelItem.x, row.nameItem.x);
    EXPECT_LT(row.labelItem.x + row.labelItem.width, row.scoreItem.x);
  }
}

}  // namespace

#endif

// The rows of the other players in a network round, drawn with the demo set's
// fonts and the system font the names are rendered with: every row, its name
// and its score, stands whole inside the view and ends at the row's right edge,
// whatever the name and however large the score; a departed player's row says
// so for a while, then goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "platform/pak.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/widget_env.h"
#include "support/io_fixture.h"
#include "world/shared_resources.h"

#ifdef TRX_DEMO_DIR

namespace {

constexpr int kMaxW = 800, kMaxH = 600;

class DemoHudRows : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ui::RenewWidgetEnv();
    RenewLocalisedText();
    ui::RenewHudPanel();
    for (const char* pak : {"language.pak", "global.pak"})
      std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / pak, dir_ / pak);
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    Paks.GlobalPak = OpenPak("global.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    ASSERT_GE(Paks.GlobalPak, 0);
    LoadStringTable(Paks.LanguagePak);
    LoadIdPictures();
    Load(Paks.LanguagePak, "A%d.FNT", a_, setA_);
    Load(Paks.GlobalPak, "L%d.FNT", l_, setL_);
    FitLanguageFontsToMenuFont(setA_[3]);
    canvas_.assign(std::size_t(kMaxW) * kMaxH, 0);
    DisplayManager.DrawTargetPixels = canvas_.data();
    DisplayManager.DrawTargetPitch = kMaxW;
    DisplayManager.ViewOriginX = DisplayManager.ViewOriginY = 0;
  }
  // The view of one screen size: lit pixels past its edge are the view's cut.
  void View(int w, int h) {
    w_ = w, h_ = h;
    DisplayManager.DrawTargetLockWidth = w;
    DisplayManager.DrawTargetLockHeight = h;
    std::fill(canvas_.begin(), canvas_.end(), 0);
  }
  void TearDown() override {
    DisplayManager.DrawTargetPixels = nullptr;
    ui::RenewHudPanel();
    FreeGdiText();
    RenewSharedResources();
    RenewLocalisedText();
    ui::RenewWidgetEnv();
    testio::IoTest::TearDown();
  }
  static void Load(std::int32_t pak, const char* pattern, std::vector<std::uint8_t> (&bytes)[kFontSetSize],
                   GlyphFontRef (&set)[kFontSetSize]) {
    for (int i = 0; i < kFontSetSize; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, pattern, i + 1);
      bytes[i].resize(200000);
      const int n = LoadPakFile(pak, name, bytes[i].data(), 0, false, static_cast<std::uint32_t>(bytes[i].size()));
      ASSERT_GT(n, 0) << name;
      set[i] = {bytes[i].data(), static_cast<std::size_t>(n)};
    }
  }
  // Lit columns of the canvas in the box [x0, x1) x [y0, y1): how many, and the rightmost.
  void Columns(int x0, int y0, int x1, int y1, int* count, int* right) const {
    *count = 0, *right = -1;
    for (int x = std::max(x0, 0); x < std::min(x1, kMaxW); ++x)
      for (int y = std::max(y0, 0); y < std::min(y1, kMaxH); ++y)
        if (canvas_[std::size_t(y) * kMaxW + x]) {
          ++*count;
          *right = x;
          break;
        }
  }
  // A network round's panel at 640 x 480 with the rows of two other players.
  void TwoOtherRows(const char* first, int firstScore, const char* second, int secondScore) {
    View(640, 480);
    ui::InitHudPanel(640, 480, setA_, setL_, setL_, 3, "0:00", 100, 50, 1000, 10);
    ui::SetHudPlayerName(1, first);
    ui::SetHudPlayerName(2, second);
    ui::SetHudScore(firstScore, 0, 1);
    ui::SetHudScore(secondScore, 0, 2);
  }
  std::vector<std::uint8_t> a_[kFontSetSize], l_[kFontSetSize];
  GlyphFontRef setA_[kFontSetSize] = {}, setL_[kFontSetSize] = {};
  std::vector<std::uint16_t> canvas_;
  int w_ = 640, h_ = 480;
};

TEST_F(DemoHudRows, EveryRowStandsWholeInsideTheViewAtItsRightEdge) {
  struct Case {
    int width, height, rows;
    const char* name;
    int score;
  } cases[] = {
      {640, 480, 2, "kim", 0},
      {640, 480, 2, "Host", 45},
      {640, 480, 3, "Margoletta", 123450},
      {640, 480, 4, "WWWWWWWWWWWW", 9999990},
      {800, 600, 4, "Margoletta", 123450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.rows) + " rows at " + std::to_string(c.width));
    ui::RenewHudPanel();
    View(c.width, c.height);
    const int kW = c.width;
    ui::InitHudPanel(c.width, c.height, setA_, setL_, setL_, c.rows, "0:00", 100, 50, 1000, 10);
    for (int r = 1; r < c.rows; ++r) {
      ui::SetHudPlayerName(r, c.name);
      ui::SetHudScore(c.score, 0, r);
    }
    for (int i = 0; i < 60; ++i) ui::UpdateHudPanel(0);
    ui::DrawHudPanel();
    for (int r = 1; r < c.rows; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const TextItem& name = HudPanelModule.Hud.nameTexts[r];
      const TextItem& score = HudPanelModule.Hud.scoreTexts[r];
      std::size_t len = 0;
      const std::uint8_t* pic = ui::FindIdPicture(ui::HudNameSlot(r), &len);
      ASSERT_TRUE(pic && len >= 2);
      const int full = pic[0] | pic[1] << 8;
      ASSERT_GT(full, 0) << "no name was rendered";
      EXPECT_EQ(name.width, full) << "the name is cut";
      EXPECT_GE(std::min(name.pictureVisibleWidth, name.pictureMaxWidth), full) << "the name is cut";
      EXPECT_GE(name.x, 0);
      EXPECT_EQ(name.x + name.width, kW - 11) << "the name ends at the row's edge";
      EXPECT_GE(score.x, 0);
      EXPECT_EQ(score.x + score.width, kW - 11) << "the score ends at the row's edge";
      // What the canvas shows of the name: all of its columns, none past the view's edge.
      int lit = 0, right = -1;
      Columns(0, name.y, kMaxW, name.y + name.height, &lit, &right);
      EXPECT_GE(lit, full * 2 / 3) << "the name is drawn cut";
      EXPECT_LE(right, kW - 9);
      Columns(0, score.y, kMaxW, score.y + score.height, &lit, &right);
      EXPECT_GT(lit, 0) << "no score drawn";
      EXPECT_LE(right, kW - 9);
    }
  }
}

// A player who left: the row says so, greyed and inside the view, for a few
// seconds without its score, and is then drawn no more; the others stay.
TEST_F(DemoHudRows, ADepartedPlayersRowSaysSoThenGoes) {
  TwoOtherRows("kim", 120, "Margoletta", 340);
  for (int i = 0; i < 10; ++i) ui::UpdateHudPanel(0);
  std::size_t len = 0;
  const std::uint8_t* pic = ui::FindIdPicture(ui::HudNameSlot(1), &len);
  ASSERT_TRUE(pic && len >= 2);
  const int nameOnly = pic[0] | pic[1] << 8;

  ui::SetHudPlayerState(1, 2);
  ui::SetHudPlayerName(1, "kim");  // a late score record names the row again
  ui::UpdateHudPanel(0);
  const TextItem& name = HudPanelModule.Hud.nameTexts[1];
  const TextItem& score = HudPanelModule.Hud.scoreTexts[1];
  EXPECT_GT(name.width, nameOnly) << "the row shows no notice";
  EXPECT_EQ(name.x + name.width, 640 - 11);
  EXPECT_GE(name.x, 0);
  std::fill(canvas_.begin(), canvas_.end(), 0);
  ui::DrawHudPanel();
  int lit = 0, right = -1;
  Columns(0, name.y, kMaxW, name.y + name.height, &lit, &right);
  EXPECT_GE(lit, name.width * 2 / 3) << "the notice is not drawn";
  EXPECT_LE(right, 640 - 9);
  // Below the notice, where the score stood, nothing.
  Columns(0, name.y + name.height, kMaxW, score.y + score.height, &lit, &right);
  EXPECT_EQ(lit, 0) << "the departed player's score is still drawn";

  for (int i = 0; i < kHudLeftNoticeUpdates; ++i) ui::UpdateHudPanel(0);
  std::fill(canvas_.begin(), canvas_.end(), 0);
  ui::DrawHudPanel();
  Columns(320, 40, kMaxW, HudPanelModule.Hud.nameTexts[2].y, &lit, &right);
  EXPECT_EQ(lit, 0) << "the departed player's row is still drawn";
  Columns(0, HudPanelModule.Hud.nameTexts[2].y, kMaxW,
          HudPanelModule.Hud.scoreTexts[2].y + HudPanelModule.Hud.scoreTexts[2].height, &lit, &right);
  EXPECT_GT(lit, 0) << "the other player's row went too";
}

TEST_F(DemoHudRows, ADepartedPlayersRowShowsNoScoreAmongTheFinalScores) {
  TwoOtherRows("Evil", 133997, "kim", 340);
  ui::UpdateHudPanel(0);
  ui::SetHudPlayerState(1, 2);
  ui::UpdateHudPanel(0);
  ui::RelayoutHud(true);  // the round is over: the final scores
  const TextItem& name = HudPanelModule.Hud.nameTexts[1];
  const TextItem& score = HudPanelModule.Hud.scoreTexts[1];
  const TextItem& other = HudPanelModule.Hud.nameTexts[2];
  std::fill(canvas_.begin(), canvas_.end(), 0);
  ui::DrawHudPanel();
  int lit = 0, right = -1;
  Columns(0, name.y, kMaxW, name.y + name.height, &lit, &right);
  EXPECT_GT(lit, 0) << "the row does not say that the player went out";
  Columns(0, name.y + name.height, kMaxW, score.y + score.height, &lit, &right);
  EXPECT_EQ(lit, 0) << "the departed player's score is among the final scores";

  for (int i = 0; i < kHudLeftNoticeUpdates; ++i) ui::UpdateHudPanel(0);
  std::fill(canvas_.begin(), canvas_.end(), 0);
  ui::DrawHudPanel();
  Columns(320, 40, kMaxW, other.y, &lit, &right);
  EXPECT_EQ(lit, 0) << "the departed player's row is still among the final scores";
  Columns(0, other.y, kMaxW, HudPanelModule.Hud.scoreTexts[2].y + HudPanelModule.Hud.scoreTexts[2].height, &lit,
          &right);
  EXPECT_GT(lit, 0) << "the other player's final score went too";
}

}  // namespace

#endif

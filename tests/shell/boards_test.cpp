// The statistics panel and the high-score board: values, show, reveal in order, hide and lost words.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/localised_text.h"
#include "panel_fixture.h"
#include "shell/settings.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/stats_panel.h"
#include "world/shared_resources.h"

namespace {
using namespace panels;

// Runs an update function until it answers or the limit; the answer.
template <typename F>
int RunUntilAnswer(F update, std::uint32_t word, int limit = 3000) {
  // The word goes in on the first call and 0 on the later ones, so a request is made once and then
  // simply run on. If the limit runs out the result is 0, which fails a comparison with a done
  // code instead of hanging the test.
  int r = update(word);
  for (int i = 0; i < limit && r == 0; ++i) r = update(0);
  return r;
}

// The panel lives in the global Stats, so it is renewed before and after a test to keep one test's
// rows and state from reaching the next.
class StatsPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewStatsPanel();
  }
  void TearDown() override {
    ui::RenewStatsPanel();
    PanelTest::TearDown();
  }
  void Init(int a, int b, int c, int extra) {
    const char* labels[kStatsRows] = {"SHOTS", "HITS", "RATE", "SCORE", "TIME"};
    ui::InitStatsPanel(kW, kH, WidgetEnv.FontSetA, "STATS", labels, a, b, c, extra, "1:05");
  }
  // Skips the first two characters of the stored text, so the text must be at least two long.
  static std::string Value(int row) { return Stats.rows[row].valueItem.sourceText + 2; }
};

TEST_F(StatsPanelTest, RowValuesAndTheirTexts) {
  // The rate is cut, not rounded: 2 hits of 3 shots is 66.7 and shows 66%. No shots gives 0%
  // instead of a division by zero. The extra score appears in brackets unless it is 0.
  struct Case {
    int a, b, c, extra;
    const char *rate, *score;
  } cases[] = {{0, 0, 500, 0, "0%", "500"}, {3, 2, 500, 250, "66%", "500(250)"}, {7, 7, 0, 0, "100%", "0"}};
  for (const auto& c : cases) {
    Init(c.a, c.b, c.c, c.extra);
    EXPECT_EQ(Value(0), std::to_string(c.a));
    EXPECT_EQ(Value(1), std::to_string(c.b));
    EXPECT_EQ(Value(2), c.rate);
    EXPECT_EQ(Value(3), c.score);
    EXPECT_EQ(Value(4), "1:05");
  }
}

TEST_F(StatsPanelTest, ShowRevealInOrderAndHide) {
  Init(10, 5, 1000, 0);
  EXPECT_EQ(RunUntilAnswer(ui::UpdateStatsPanel, 0), kPanelShowDone);
  // Rows in their places: labels on the left, values right-aligned.
  const int y0 = (kH - 255) / 2;
  // Rows are 35 apart, so the fifth starts at y0 + 140. Values differ in width, so their right
  // edge, x plus width, is compared.
  for (int k = 0; k < kStatsRows; ++k) {
    EXPECT_EQ(Stats.rows[k].labelItem.y, y0 + 35 * k);
    EXPECT_EQ(Stats.rows[k].labelItem.x, (kW - 530) / 2);
    EXPECT_EQ(Stats.rows[k].valueItem.x + Stats.rows[k].valueItem.width, (kW + 530) / 2);
  }
  std::vector<int> order;
  int r = ui::UpdateStatsPanel(kPanelRevealBit);
  for (int i = 0; i < 5000 && r == 0; ++i) {
    // A row takes many updates but is noted once, when it differs from the last one noted. A
    // return to an earlier row would add an entry and fail the comparison below.
    if (order.empty() || order.back() != Stats.revealRow) order.push_back(Stats.revealRow);
    r = ui::UpdateStatsPanel(kPanelHideBit);  // ignored while the reveal runs
  }
  EXPECT_EQ(r, kPanelRevealDone);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  ui::DrawStatsPanel();
  EXPECT_GT(LitIn(0, 0, kW, kH), 0);
  // The same bit that was ignored during the reveal is taken now that the reveal has answered.
  EXPECT_EQ(RunUntilAnswer(ui::UpdateStatsPanel, kPanelHideBit), kPanelHideDone);
  // Without clearing, pixels of the earlier draw would still be counted.
  ClearCanvas();
  ui::DrawStatsPanel();
  EXPECT_EQ(LitIn(0, 0, kW, kH), 0);
}

class HighScoreBoardTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    RenewLocalisedText();
    ui::RenewHighScoreBoard();
    // Lower case on purpose: the label test expects it back as STAGE.
    std::snprintf(LocalisedText[kTextLevel], kLocalisedTextSize, "stage");
  }
  void TearDown() override {
    ui::RenewHighScoreBoard();
    RenewLocalisedText();
    PanelTest::TearDown();
  }
};

TEST_F(HighScoreBoardTest, RowsAreTakenModuloTenAndUpperCased) {
  // 12 modulo 10 is row 2; row 3 is checked below to show that its neighbour keeps its default.
  ui::SetHighScoreRow(12, "alice", 7, 4200);
  const HighScoreRow* rows = ScoreBoard.rows;
  EXPECT_STREQ(rows[2].name, "ALICE");
  EXPECT_EQ(rows[2].value, 7u);
  EXPECT_EQ(rows[2].score, 4200u);
  EXPECT_STREQ(rows[3].name, "QUELLMARK");
  ui::SetHighScoreRow(1, std::string(100, 'z').c_str(), 1, 1);
  // One place of the field is kept for the terminating zero.
  EXPECT_EQ(std::strlen(rows[1].name), kBoardNameSize - 1);
}

TEST_F(HighScoreBoardTest, LabelsAndPictureRefs) {
  ui::SetHighScoreRow(0, "bob", 7, 100);
  ui::InitHighScoreBoard(kW, kH, WidgetEnv.FontSetA, "BEST", nullptr);
  EXPECT_STREQ(ScoreBoard.labelText, "STAGE");
  char ref[8];
  ui::MakePictureRef(95, ref, sizeof ref);
  // The literal is split because a hex escape takes in all hex digits that follow, so the digits
  // would otherwise become part of the escape.
  EXPECT_STREQ(ref,
               "\xFE"
               "095");
  ui::MakePictureRef(120, ref, sizeof ref);
  EXPECT_STREQ(ref,
               "\xFE"
               "120");
  EXPECT_STREQ(ScoreBoard.rows[3].label,
               "\xFE"
               "123");
  // A long stage word is cut at its field.
  std::snprintf(LocalisedText[kTextLevel], kLocalisedTextSize, "%s", std::string(190, 'w').c_str());
  ui::InitHighScoreBoard(kW, kH, WidgetEnv.FontSetA, std::string(90, 'h').c_str(), nullptr);
  EXPECT_EQ(std::strlen(ScoreBoard.labelText), kBoardLabelTextSize - 1);
  EXPECT_EQ(std::strlen(ScoreBoard.headingText), kBoardHeadingSize - 1);
}

TEST_F(HighScoreBoardTest, EveryShowEffectLandsTheRowsOnTheirLines) {
  const int top = (kH - 310) / 2;
  for (int k = 0; k < 6; ++k) {
    ui::InitHighScoreBoard(kW, kH, WidgetEnv.FontSetA, "BEST", nullptr);
    RunUntilAnswer(ui::UpdateHighScoreBoard, 0);
    // Initialising starts a show of its own, which is run out above. The state is then set to 0 by
    // hand, without a hide, before effect k is asked for.
    ScoreBoard.state = 0;
    EXPECT_EQ(RunUntilAnswer(ui::UpdateHighScoreBoard, ui::PanelShowWord(k)), kPanelShowDone) << k;
    const int left = (kW - 580) / 2;
    for (int r = 0; r < kBoardRows; ++r) {
      const HighScoreRow& row = ScoreBoard.rows[r];
      EXPECT_EQ(row.rankItem.y, top + 35 * r) << k << " row " << r;
      EXPECT_EQ(row.scoreItem.y, top + 35 * r) << k << " row " << r;
      EXPECT_EQ(row.rankItem.x + row.rankItem.width, left + 50) << k << " row " << r;
      EXPECT_EQ(row.scoreItem.x + row.scoreItem.width, kW - left) << k << " row " << r;
    }
  }
}

TEST_F(HighScoreBoardTest, AHideDuringTheShowIsDroppedAndTheRevealGoesRowByRow) {
  ui::InitHighScoreBoard(kW, kH, WidgetEnv.FontSetA, "BEST", nullptr);
  ASSERT_EQ(ScoreBoard.state, 8);
  EXPECT_EQ(ui::UpdateHighScoreBoard(kPanelHideBit), 0);
  EXPECT_EQ(ScoreBoard.state, 8);
  // The dropped hide is not remembered either: the run ends with the show's answer, not the
  // hide's.
  EXPECT_EQ(RunUntilAnswer(ui::UpdateHighScoreBoard, 0), kPanelShowDone);
  std::vector<int> order;
  int r = ui::UpdateHighScoreBoard(kPanelRevealBit);
  for (int i = 0; i < 10000 && r == 0; ++i) {
    if (order.empty() || order.back() != ScoreBoard.revealRow) order.push_back(ScoreBoard.revealRow);
    r = ui::UpdateHighScoreBoard(0);
  }
  EXPECT_EQ(r, kPanelRevealDone);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ClearCanvas();
  ui::DrawHighScoreBoard();
  EXPECT_GT(LitIn(0, 0, kW, kH), 0);
  for (std::uint32_t hide : {kPanelHideBit, kPanelHideBit | kPanelSecondHide}) {
    EXPECT_EQ(RunUntilAnswer(ui::UpdateHighScoreBoard, hide), kPanelHideDone);
    ClearCanvas();
    ui::DrawHighScoreBoard();
    EXPECT_EQ(LitIn(0, 0, kW, kH), 0);
    // Shows the board again so that the second kind of hide has something to remove.
    ui::UpdateHighScoreBoard(ui::PanelShowWord(0));
    RunUntilAnswer(ui::UpdateHighScoreBoard, 0);
  }
}

TEST(WidgetEnvDefaults, IdentityPicturesComeFromTheSharedResources) {
  ui::RenewWidgetEnv();
  std::uint8_t picture[4] = {1, 2, 3, 4};
  IdPictures[5] = picture;
  SharedResources.IdPictureBytes[5] = sizeof picture;
  std::size_t len = 0;
  EXPECT_EQ(ui::FindIdPicture(5, &len), picture);
  EXPECT_EQ(len, sizeof picture);
  EXPECT_EQ(ui::FindIdPicture(6, &len), nullptr);
  // The table holds the address of a local array, so the entry must be cleared before the test
  // returns. The checks above are EXPECTs, which let a failed test still get here.
  IdPictures[5] = nullptr;
  SharedResources.IdPictureBytes[5] = 0;
}

}  // namespace

// The info panel: pop-up classes and their limit, shows and hides with their answers, bounded texts.
#include "shell/ui/info_panel.h"

#include <cstring>
#include <string>

#include "panel_fixture.h"

namespace {
using namespace panels;

// Drives the info panel one update at a time and checks the shared Info state and the pixels that
// drawing leaves on the canvas. Each test starts from a renewed panel that has been given a full
// set of texts. A show or hide goes in as the word of one update; updates with word 0 then carry
// it on until an answer comes or the state is 0 again. Score pop-ups live in slots of the same
// Info and move with the same updates.
class InfoPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewInfoPanel();
    const char* texts[kInfoTextCount] = {"ROUND",  "OVER",   "LEVEL",  "ONE",   "GO GO", "INFO",
                                         "LINE A", "LINE B", "WINNER", "ALICE", "SCORE"};
    ui::SetInfoPanelTexts(kW, kH, WidgetEnv.FontSetA, texts);
  }
  void TearDown() override {
    ui::RenewInfoPanel();
    PanelTest::TearDown();
  }
  // Updates until the panel answers something or the state settles; the answer.
  int Run(std::uint32_t word, int limit = 600) {
    // The word goes into the first update alone, so a show or hide is asked for once; the limit
    // ends the loop if the state never settles.
    int r = ui::UpdateInfoPanel(word);
    for (int i = 0; i < limit && r == 0 && Info.state != 0; ++i) r = ui::UpdateInfoPanel(0);
    return r;
  }
  int ActivePopups() const {
    int n = 0;
    for (const auto& p : Info.popups) n += (p.flags & text_item::kActive) != 0;
    return n;
  }
};

TEST_F(InfoPanelTest, AnEleventhPopupIsDropped) {
  for (int i = 0; i < kScorePopupCount; ++i) ui::SpawnScorePopup(100 + 20 * i, 300, 10, 0);
  EXPECT_EQ(ActivePopups(), kScorePopupCount);
  // A copy by value: the dropped pop-up has other points (500, not 10) and another place (50, not
  // 280), so writing it over slot 9 would show.
  const TextItem before = Info.popups[9];
  ui::SpawnScorePopup(50, 50, 500, 0);
  EXPECT_EQ(ActivePopups(), kScorePopupCount);
  EXPECT_STREQ(Info.popups[9].sourceText, before.sourceText);
  EXPECT_EQ(Info.popups[9].x, before.x);
}

TEST_F(InfoPanelTest, PopupClassesFollowThePoints) {
  // The rows stand on both sides of the class limits: 30/31, 99/100 and 199/200.
  struct Case {
    int points;
    int fontStepMin;
    bool repeatingPulse, shimmer2;
  } cases[] = {{30, 4, false, false}, {31, 5, false, false}, {99, 6, false, false},
               {100, 5, true, false}, {199, 5, true, false}, {200, 5, true, true}};
  for (const auto& c : cases) {
    ui::RenewInfoPanel();
    ui::SetInfoPanelTexts(kW, kH, WidgetEnv.FontSetA, nullptr);
    ui::SpawnScorePopup(320, 240, c.points, 0);
    const TextItem& p = Info.popups[0];
    EXPECT_EQ(p.fontStepMin, c.fontStepMin) << c.points;
    EXPECT_EQ((p.flags & 0x400000) != 0, c.repeatingPulse) << c.points;
    EXPECT_EQ((p.flags & 0x40000) != 0, c.shimmer2) << c.points;
    // Two characters stand before the number in the source text, so the comparison starts at the
    // third.
    EXPECT_STREQ(p.sourceText + 2, std::to_string(c.points).c_str());
    EXPECT_EQ(p.verticalSpeed, 0x1000);
  }
}

TEST_F(InfoPanelTest, PopupsRiseOffTheScreenAndFreeTheirSlot) {
  ui::SpawnScorePopup(320, 100, 50, 0);
  const int y0 = Info.popups[0].y;
  for (int i = 0; i < 5; ++i) ui::UpdateInfoPanel(0);
  EXPECT_LT(Info.popups[0].y, y0);
  for (int i = 0; i < 2000 && ActivePopups(); ++i) ui::UpdateInfoPanel(0);
  EXPECT_EQ(ActivePopups(), 0);
}

TEST_F(InfoPanelTest, EveryKindShowsAndItsHideAnswersTheKind) {
  for (int kind = 1; kind <= 7; ++kind) {
    ClearCanvas();
    EXPECT_EQ(Run(ui::PanelShowWord(kind)), 0) << kind;
    EXPECT_EQ(Info.kind, kind);
    EXPECT_EQ(Info.state, 0) << kind << " never came to rest";
    ui::DrawInfoPanel(0, 0);
    // Kinds 5 to 7 are checked by their state alone, not by lit pixels.
    if (kind < 5) { EXPECT_GT(LitIn(0, 0, kW, kH), 0) << kind; }
    EXPECT_EQ(Run(kPanelHideBit), kind) << kind;
    EXPECT_EQ(Info.kind, 0);
    ClearCanvas();
    ui::DrawInfoPanel(0, 0);
    EXPECT_EQ(LitIn(0, 0, kW, kH), 0) << kind;
  }
}

TEST_F(InfoPanelTest, AHideWithNothingShownAnswersNothing) {
  EXPECT_EQ(ui::UpdateInfoPanel(kPanelHideBit), 0);
  EXPECT_EQ(Info.state, 0);
  EXPECT_EQ(Info.kind, 0);
}

TEST_F(InfoPanelTest, AShowDuringAHideIsLost) {
  Run(ui::PanelShowWord(1));
  ui::UpdateInfoPanel(kPanelHideBit);
  // State 16 is the hide under way; the show of kind 2 leaves kind 1 in place, and the hide still
  // answers 1.
  ASSERT_EQ(Info.state, 16);
  EXPECT_EQ(ui::UpdateInfoPanel(ui::PanelShowWord(2)), 0);
  EXPECT_EQ(Info.kind, 1);
  EXPECT_EQ(Run(0), 1);
  EXPECT_EQ(Info.kind, 0);
}

TEST_F(InfoPanelTest, TextsAreCutAtTheirFields) {
  const std::string longText(300, 'x');
  const char* texts[kInfoTextCount];
  for (auto& t : texts) t = longText.c_str();
  ui::SetInfoPanelTexts(kW, kH, WidgetEnv.FontSetA, texts);
  for (int i = 0; i < kInfoTextCount; ++i) EXPECT_EQ(std::strlen(Info.texts[i]), kInfoTextSizes[i] - 1) << i;
}

TEST_F(InfoPanelTest, PopupsFollowTheScrollAndLeaveTheDrawingOutside) {
  ui::SpawnScorePopup(320, 200, 50, 0);
  const int x0 = Info.popups[0].x;
  // Drawing itself adds the scroll to the stored position, so repeated draws add up.
  ui::DrawInfoPanel(-5, 0);
  EXPECT_EQ(Info.popups[0].x, x0 - 5);
  EXPECT_GT(LitIn(0, 0, kW, kH), 0);
  ClearCanvas();
  ui::DrawInfoPanel(-1000, 0);
  EXPECT_EQ(LitIn(0, 0, kW, kH), 0);
}

}  // namespace

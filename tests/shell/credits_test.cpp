// The credits over a CREDITS.CFG of the language archive: how long pages stay,
// a cut-short remembered through the fly-in, the page numbering, pages without
// lines, and the end at the marked page or the first missing one.
#include "shell/ui/credits.h"

#include <string>

#include "screen_fixture.h"

namespace {

class CreditsTest : public ScreenTest {
 protected:
  void WriteCredits(const std::string& cfg) {
    WritePak("language.pak", {{"CREDITS.CFG", cfg}});
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
  }
  // Updates until the credits end; the pages seen and how long each stayed at rest.
  struct Run {
    std::vector<std::int32_t> restTicks;
    std::vector<std::int32_t> lines;
    bool ended = false;
    int updates = 0;
  };
  static Run Play(std::uint16_t firstInput = 0, int limit = 20000) {
    Run r;
    std::int32_t rest = 0;
    bool shown = false;
    for (int i = 0; i < limit; ++i) {
      const std::uint32_t v = ui::UpdateCredits(CreditsModule.Credits, i == 0 ? firstInput : 0);
      ++r.updates;
      // A page rests from coming to rest until it starts to leave.
      if (CreditsModule.CreditsPageShown && !(CreditsModule.Credits.state & kCreditsLeave)) {
        if (!shown) r.lines.push_back(CreditsModule.Credits.lineCount);
        shown = true;
        ++rest;
      } else if (shown) {
        r.restTicks.push_back(rest);
        rest = 0;
        shown = false;
      }
      if (v == kCreditsOver) {
        if (shown) r.restTicks.push_back(rest);
        r.ended = true;
        break;
      }
    }
    return r;
  }
};

constexpr const char* kTwoPages =
    "[Credit_00]\nTitle = \"Made by\"\nCaption_0 = \"One\"\nFlag_0 = 0x0\nCaption_1 = \"Two\"\nFlag_1 = 0x100\n"
    "[Credit_01]\nTitle = \"Thanks\"\nFlag_0 = 0x1000\nFlag_1 = 0x0\nFlag_2 = 0x200\nFlag_3 = 0x400\nFlag_4 = 0x0\n"
    "[Credit_02]\nTitle = \"Never\"\nFlag_0 = 0x0\n";

TEST_F(CreditsTest, PagesStayByTheirLinesAndTheMarkedPageIsTheLast) {
  WriteCredits(kTwoPages);
  ui::OpenCredits(CreditsModule.Credits, 640, 480, kCreditsFileName, WidgetEnv.FontSetA, "Credit_00");
  const Run r = Play();
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.lines, (std::vector<std::int32_t>{2, 5}));
  ASSERT_EQ(r.restTicks.size(), 2u);
  EXPECT_EQ(r.restTicks[0], 180);
  EXPECT_EQ(r.restTicks[1], 300);
  EXPECT_STREQ(CreditsModule.Credits.pageName, "Credit_00");
}

TEST_F(CreditsTest, EscapeDuringTheFlyInEndsTheCreditsOnceAtRest) {
  WriteCredits(kTwoPages);
  ui::OpenCredits(CreditsModule.Credits, 640, 480, kCreditsFileName, WidgetEnv.FontSetA, "Credit_00");
  ASSERT_NE(CreditsModule.Credits.state, 0u);  // the lines are flying in
  const Run r = Play(kCreditsLeave);
  ASSERT_TRUE(r.ended);
  // The page leaves the moment it comes to rest, and no other page follows.
  EXPECT_TRUE(r.restTicks.empty());
  EXPECT_LT(r.updates, ui::CreditsDisplayTicks(2));
  EXPECT_STREQ(CreditsModule.Credits.pageName, "Credit_00");
}

TEST_F(CreditsTest, APageWithoutFlagKeysShowsOnlyItsTitle) {
  WriteCredits("[Credit_00]\nTitle = \"Alone\"\nCaption_0 = \"never shown\"\n");
  ui::OpenCredits(CreditsModule.Credits, 640, 480, kCreditsFileName, WidgetEnv.FontSetA, "Credit_00");
  EXPECT_EQ(CreditsModule.Credits.lineCount, 0);
  EXPECT_STREQ(CreditsModule.Credits.titleText, "Alone");
  const Run r = Play();
  ASSERT_TRUE(r.ended);  // no mark, but the next page is missing
  EXPECT_EQ(r.restTicks, (std::vector<std::int32_t>{180}));
}

TEST_F(CreditsTest, PageNumbersCountUpWithACarry) {
  const struct {
    const char* from;
    const char* to;
  } rows[] = {
      {"Credit_00", "Credit_01"}, {"Credit_09", "Credit_10"}, {"Credit_19", "Credit_20"}, {"Credit_99", "Credit_:0"}};
  for (const auto& r : rows) {
    char name[kCreditPageNameSize];
    std::snprintf(name, sizeof name, "%s", r.from);
    ui::NextCreditsPageName(name, sizeof name);
    EXPECT_STREQ(name, r.to);
  }
}

TEST_F(CreditsTest, TheTitleFontStepIsBounded) {
  WriteCredits("[Credit_00]\nTitle = \"Big\"\nTitleFlag = 0x7FFF0001\nFlag_0 = 0x1000\n");
  ui::OpenCredits(CreditsModule.Credits, 640, 480, kCreditsFileName, WidgetEnv.FontSetA, "Credit_00");
  EXPECT_EQ(CreditsModule.Credits.titleFlag, 0x7FFF0001u);
  EXPECT_LE(CreditsModule.Credits.title.fontStepMax, kCreditFontStepMax);
  EXPECT_TRUE(Play().ended);
}

}  // namespace

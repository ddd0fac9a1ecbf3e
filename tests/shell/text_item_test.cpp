// TextItem: colours, delays, entries and leaves, cuts, pulses and bounded texts.
#include "shell/ui/text_item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/glyph_font.h"
#include "shell/widget_fixture.h"
#include "world/shared_resources.h"

namespace {
using namespace text_item;
using widgets::GlyphAdvance;

// Runs single text items through layout and repeated updates and checks position, flags and shown
// text. PlaceTextItem, where used, comes first and sets the target, delay and alignment; the
// layout then reads the flags and effect word and already performs the first update, which the
// expected counts include. After that each UpdateTextItem call is one step of motion, pulse or
// leave. Widget globals are renewed before and after each test, so nothing carries over.
class TextItemTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::RenewWidgetEnv(); }
  void TearDown() override { ui::RenewWidgetEnv(); }
  widgets::FontSetFixture fonts_;
  // Lays out an item at font step `step` with no pulse (effect step | step << 4 | step << 8).
  void Layout(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, const char* text, int step = 0) {
    // Start, maximum and minimum font step sit in three neighbouring nibbles. Step 2 gives 0x222:
    // with all three equal a pulse has no room to move.
    const std::uint32_t effect = std::uint32_t(step) | std::uint32_t(step) << 4 | std::uint32_t(step) << 8;
    // The text goes in as an argument to "%s", so percent signs in it are not read as a format.
    ui::LayoutTextItem(item, x, y, flags, 1, 0xFFE0, effect, fonts_.set(), "%s", text);
  }
  // Updates until no busy flag is left and returns the number of updates, 0 for an item already at
  // rest. The limit keeps a stuck item from hanging the run, so callers check the flags or the
  // position afterwards.
  static int RunToRest(TextItem& item, int limit = 2000) {
    int n = 0;
    while ((item.flags & ItemBusyMask) && n < limit) ui::UpdateTextItem(item), ++n;
    return n;
  }
};

// The input packs hue from bit 16 up, saturation in bits 8 to 15 and brightness in the low byte,
// the last two in percent, so 0x64 is 100. At brightness 50 a channel is 127, which shortens to
// 15, 31 and 15 and packs to 0x7BEF.
TEST(HsbTo16, Table) {
  struct Case {
    std::uint32_t hsb;
    std::uint16_t rgb;
  } cases[] = {
      {0x000064, 0xFFFF},  // grey at full brightness
      {0x000096, 0xFFFF},  // brightness above 100 counts as 100
      {0x000032, 0x7BEF},  // 50: 127 in every channel
      {0x006464, 0xF800},  // hue 0: red
      {120u << 16 | 0x6464, 0x07E0},
      {240u << 16 | 0x6464, 0x001F},
      {360u << 16 | 0x6464, 0x0000},  // hue 360 or more is black
      {0x006400, 0x0000},             // no brightness
  };
  for (const auto& c : cases) {
    // Starts with a value no row expects, so a conversion that returns without writing its result
    // fails, the black rows included.
    std::uint16_t out = 0x1234;
    ui::HsbTo16(c.hsb, &out);
    EXPECT_EQ(out, c.rgb) << std::hex << c.hsb;
  }
}

TEST_F(TextItemTest, DelayKeepsTheItemStillForItsUpdates) {
  TextItem item;
  ui::PlaceTextItem(item, 100, 50, 3, 0);
  Layout(item, 0, 50, kEnterRight, "AB");
  const int start = item.x;
  // Of the delay of 3 the layout has used one update, so 2 remain. The item waits at its entry
  // position beyond the right edge, whatever x the layout was given.
  EXPECT_EQ(start, 640 + 30);
  EXPECT_FALSE(item.flags & kActive);
  ui::UpdateTextItem(item);  // 2 -> 1
  EXPECT_EQ(item.x, start);
  EXPECT_FALSE(item.flags & kActive);
  ui::UpdateTextItem(item);  // the delay ends: active, and it moves
  EXPECT_TRUE(item.flags & kActive);
  EXPECT_LT(item.x, start);
}

TEST_F(TextItemTest, EntryFromTheRightStopsOnTheTargetByAlignment) {
  struct Case {
    std::uint16_t align;
    // Alignment 4 makes the target the right edge, so the item rests one text width, two glyphs,
    // to the left of it.
    int expectLeft;  // x once at rest
  } cases[] = {{0, 200}, {4, 200 - 2 * GlyphAdvance(0)}};
  for (const auto& c : cases) {
    TextItem item;
    ui::PlaceTextItem(item, 200, 40, 0, c.align);
    Layout(item, 0, 40, kEnterRight, "AB");
    RunToRest(item);
    EXPECT_FALSE(item.flags & ItemBusyMask);
    EXPECT_TRUE(item.flags & kActive);
    EXPECT_EQ(item.x, c.expectLeft) << c.align;
    // The shown text carries a two-character prefix, a slash and the spacing digit, here 0.
    EXPECT_STREQ(item.shownText, "/0AB");
  }
}

// Rising and dropping slow down within 180 pixels of the target, an entry from
// the right within 200, by half a pixel on its updates; each stops on the target.
TEST_F(TextItemTest, EntriesBrakeNearTheTargetAndStopOnIt) {
  const widgets::EntryCase cases[] = {
      {"rise", kRise, 0, 59, 176, 327680},
      {"rise, two extra pixels", kRise | 0x40000000u, 0, 45, 110, 393216},
      {"drop", kDrop, 0, 33, 148, 229376},
      {"from the right", kEnterRight, 0, 74, 180, 0},
      {"from the right, right-aligned", kEnterRight, 4, 90, 180, 0},
  };
  for (const auto& c : cases) {
    TextItem item;
    ui::PlaceTextItem(item, 100, 200, 0, c.align);
    Layout(item, 0, 0, c.flags, "AB");
    // The last argument is the width of "AB" at font step 0, the distance a right-aligned item
    // rests to the left of its target.
    widgets::ExpectEntry(item, ui::UpdateTextItem, c, 2 * GlyphAdvance(0));
  }
}

TEST_F(TextItemTest, EntryFromTheRightShowsOnlyWhatFitsInsideTheMargin) {
  TextItem item;
  ui::PlaceTextItem(item, 10, 40, 0, 0);
  Layout(item, 0, 40, kEnterRight, "ABCDEFGHIJ");
  // x = 640 + 30 after the first step; 30 pixels are left to the margin.
  const int room = 640 + 60 - item.x;
  EXPECT_LE(item.width, room);
  // The source keeps the full text while the shown copy is cut to the room left. As the item moves
  // left the room grows, and at rest both are whole.
  EXPECT_LT(std::strlen(item.shownText), std::strlen(item.sourceText));
  RunToRest(item);
  EXPECT_STREQ(item.shownText, "/0ABCDEFGHIJ");
}

TEST_F(TextItemTest, EntryFromTheLeftRevealsTheTextFromItsEnd) {
  TextItem item;
  ui::PlaceTextItem(item, 100, 40, 0, 0);
  Layout(item, 0, 40, kEnterLeft, "ABC");
  // The layout's own update has already revealed one character, and it is the last one, as if the
  // text slid in with its end first.
  EXPECT_EQ(item.typedCount, 1);
  EXPECT_STREQ(item.shownText, "/0C");
  RunToRest(item);
  EXPECT_EQ(item.x, 100);
  // Reaching the target and completing the text are separate: one more update runs after the item
  // is at rest before the whole text is expected.
  ui::UpdateTextItem(item);
  EXPECT_STREQ(item.shownText, "/0ABC");
}

TEST_F(TextItemTest, LeaveLeftOfOneCharacterFinishesInsteadOfEmptying) {
  TextItem item;
  Layout(item, 20, 40, 0, "A");
  // The item was laid out at rest, so the leave is started by hand with its flag and a speed.
  item.flags |= kLeaveLeft;
  item.horizontalSpeed = 8 << 16;
  int n = 0;
  while ((item.flags & kActive) && n++ < 200) ui::UpdateTextItem(item);
  EXPECT_FALSE(item.flags & kActive);
  // The flag was set by hand above, so finding it cleared proves that the updates ran and ended
  // the leave. The last character stays in the source instead of leaving an empty text.
  EXPECT_FALSE(item.flags & kLeaveLeft);
  EXPECT_STREQ(item.sourceText, "/0A");
}

TEST_F(TextItemTest, LeaveLeftDropsLeadingCharactersKeepingTheRightEdge) {
  TextItem item;
  Layout(item, 20, 40, 0, "ABCD");
  item.flags |= kLeaveLeft;
  item.horizontalSpeed = 8 << 16;
  while ((item.flags & kActive) && std::strcmp(item.sourceText, "/0ABCD") == 0) ui::UpdateTextItem(item);
  // The loop stops at the first change of the source, so exactly one character, the leading one,
  // must be gone and the prefix must still be in front.
  EXPECT_STREQ(item.sourceText, "/0BCD");
}

TEST_F(TextItemTest, FontPulseOnceGoesUpAndBackAndEndsWhereItStarted) {
  TextItem item;
  // Step 0, maximum 8, minimum 0, period 1 (bits 23-24 = 0).
  ui::LayoutTextItem(item, 300, 200, kFontPulseOnce, 1, 2, 0x080, fonts_.set(), "%s", "ABC");
  const int x0 = 300, y0 = 200;  // the layout's first update is already a step up
  int top = 0;
  // Eight steps up and eight down take 16 updates at period 1, so 40 leave room to notice a second
  // pulse. The peak is recorded on the way because the final step is 0 again.
  for (int i = 0; i < 40; ++i) {
    ui::UpdateTextItem(item);
    top = std::max(top, item.fontStep);
  }
  EXPECT_EQ(top, 8);
  EXPECT_EQ(item.fontStep, 0);
  EXPECT_EQ(item.x, x0);
  EXPECT_EQ(item.y, y0);
  ui::UpdateTextItem(item);
  EXPECT_EQ(item.fontStep, 0);  // "once": it stays
}

TEST_F(TextItemTest, CentredEntryTargetsTheCentreAtTheLargestFontStep) {
  TextItem item;
  ui::PlaceTextItem(item, 0, 100, 0, 0);
  ui::LayoutTextItem(item, 0, 100, kCentred | kEnterRight, 1, 2, 0x040, fonts_.set(), "%s", "ABCD");
  // The effect word 0x040 starts at step 0 with maximum 4, and the target uses the width at step
  // 4. Without an entry, as below, the given point itself is the centre and the current step's
  // size counts.
  EXPECT_EQ(item.targetX, (640 - 4 * GlyphAdvance(4)) / 2);
  TextItem still;
  ui::LayoutTextItem(still, 320, 100, kCentred, 1, 2, 0x000, fonts_.set(), "%s", "ABCD");
  EXPECT_EQ(still.x, 320 - 4 * GlyphAdvance(0) / 2);
  EXPECT_EQ(still.y, 100 - widgets::GlyphHeight(0) / 2);
}

TEST_F(TextItemTest, SpacingPulseOnceSettlesOnItsMaximum) {
  TextItem item;
  // Spacing bounds 0..3; the pulse rises one step per update and stops at 3.
  ui::LayoutTextItem(item, 100, 100, kSpacingPulseOnce | (1u << 27), 1, 2, 0x30000, fonts_.set(), "%s", "AB");
  // Ten updates are more than the three steps from 0 to 3, so a pulse that overshot or turned back
  // would show.
  for (int i = 0; i < 10; ++i) ui::UpdateTextItem(item);
  EXPECT_EQ(item.spacing, 3);
  EXPECT_EQ(item.shownText[1], '3');
  std::uint16_t w = 0, h = 0;
  MeasureItemText(&w, &h, fonts_.set()[0].data, fonts_.set()[0].len, "/3AB");
  // The stored width must match a fresh measurement of the text with its "/3" prefix, which shows
  // that the item is measured again when the spacing changes.
  EXPECT_EQ(item.width, w);
  EXPECT_GT(w, 2 * GlyphAdvance(0));
}

TEST_F(TextItemTest, BadEffectValuesStayInRange) {
  TextItem item;
  // Font step 15 from the effect word and a spacing period of 0 with a pulse bit.
  ui::LayoutTextItem(item, 100, 100, kSpacingPulse | kFontPulse, 1, 2, 0xF0FFF, fonts_.set(), "%s", "AB");
  // Runs both pulses for a while: a period of 0 used as a divisor, or step 15 used as an unchecked
  // font index, would go wrong here.
  for (int i = 0; i < 20; ++i) ui::UpdateTextItem(item);
  EXPECT_GT(item.width, 0);  // measured with the last font of the set
}

TEST_F(TextItemTest, LongTextsAreCutToTheBuffer) {
  TextItem item;
  const std::string longText(300, 'A');
  ui::SetItemText(item, longText.c_str(), 0);
  // The two prefix characters come on top of kTextMax. The direct setter and the layout must cut
  // at the same length.
  EXPECT_EQ(std::strlen(item.sourceText), 2 + kTextMax);
  Layout(item, 0, 0, 0, longText.c_str());
  EXPECT_EQ(std::strlen(item.sourceText), 2 + kTextMax);
}

TEST_F(TextItemTest, ContentTextsAreNeverFormats) {
  TextItem item;
  ui::LayoutTextItemLiteral(item, 0, 0, 0, 1, 2, 0, fonts_.set(), "100%% %s%n%d");
  // Only the doubled percent sign folds into one; the other sequences stay as text. No arguments
  // are passed, so real formatting would read values that do not exist, and %n would write through
  // one.
  EXPECT_STREQ(item.sourceText, "/0100% %s%n%d");
}

TEST_F(TextItemTest, SetItemTextKeepRightHoldsTheRightEdge) {
  TextItem item;
  ui::PlaceTextItem(item, 0, 0, 0, 0);
  Layout(item, 300, 40, 0, "ABCD");
  // The text is left-aligned, so halving it would normally pull the right edge in. With the last
  // argument set to 1, x has to move right by the width lost.
  const int right = item.x + item.width;
  ui::SetItemText(item, "AB", 1);
  // The edge is compared after an update, once position and width belong to the new text.
  ui::UpdateTextItem(item);
  EXPECT_EQ(item.x + item.width, right);
}

TEST_F(TextItemTest, PictureRefShowsAPictureCutAtTheRightEdge) {
  auto pic = widgets::PictureRecord(100, 20);
  // The global table holds a bare pointer into the local record, so the entry is cleared at the
  // end of the test, before the record is destroyed.
  IdPictures[7] = pic.data();
  SharedResources.IdPictureBytes[7] = static_cast<std::uint32_t>(pic.size());
  TextItem item;
  // Byte 0xFE followed by three digits names a picture, here number 7. The literal is split
  // because a hex escape takes in every hex digit after it and would swallow the 007.
  Layout(item, 620, 40, 0,
         "\xFE"
         "007");
  EXPECT_EQ(item.pictureMode, 1);
  EXPECT_EQ(item.pictureNumber, 7);
  // The picture is 100 wide, but from x 620 to the margin at 640 + 60 only 80 pixels are left.
  EXPECT_EQ(item.width, 640 + 60 - 620);
  EXPECT_EQ(item.pictureVisibleWidth, 80);
  IdPictures[7] = nullptr;
  SharedResources.IdPictureBytes[7] = 0;
}

}  // namespace

// System-font text on the fake fonts: sizes, refusals, packing and the outline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gdi_text.h"
#include "graphics/glyph_font.h"
#include "os/fonts.h"
#include "os/le_bytes.h"
#include "os/null/null_fonts.h"

namespace {

// Renders into a buffer filled with 0xEE, so untouched bytes can be told from written ones. The
// accessors read the last bitmap from its 8-byte head and hold old values if Render returned 0.
class GdiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::null::SetFakeFontAdvance(0);
    os::null::SetFakeFontMissing(false);
  }
  void TearDown() override {
    // The fonts live outside the fixture. Without this they would reach the next test, and one
    // test expects Render to fail before InitGdiText.
    FreeGdiText();
    os::null::SetFakeFontAdvance(0);
  }
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(16384, 0xEE);

  std::size_t Render(const std::string& text, int selector = 0) {
    return RenderGdiText(text.c_str(), out.data(), out.size(), selector);
  }
  int Width() const { return le::U16(out.data()); }
  int Height() const { return le::U16(out.data() + 2); }
  int Wpr() const { return le::U16(out.data() + 6); }
  // Bit of the letter (plane 0) or outline (plane 1) plane.
  bool Bit(int plane, int x, int y) const {
    const std::size_t words = std::size_t(Wpr()) * Height();
    // Skips the 8-byte head, then whole planes, then rows, at two bytes per word. With 2 words per
    // row, x = 16 falls in the second word.
    const std::uint8_t* p = out.data() + 8 + 2 * (plane * words + std::size_t(y) * Wpr() + x / 16);
    // The leftmost pixel of a word is bit 15.
    return (le::U16(p) >> (15 - x % 16)) & 1;
  }
};

TEST_F(GdiTextTest, RefusalThresholdsAndSize) {
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 20, 30, 40, true, 0));
  os::null::SetFakeFontAdvance(1);
  EXPECT_EQ(Render(std::string(647, 'x')), 0u);  // 647 + 2 rounds up to 650
  // 646 + 2 = 648 is already even, and is the widest size accepted here.
  const std::size_t n = Render(std::string(646, 'x'));
  ASSERT_EQ(n, gdi_text::BitmapBytes(648, 22));
  EXPECT_EQ(Width(), 648);
  EXPECT_EQ(Height(), 22);
  EXPECT_EQ(le::U16(out.data() + 4), 648);
  // 648 / 16 = 40.5, rounded up to whole words.
  EXPECT_EQ(Wpr(), 41);
  // Six zero bytes close the bitmap, so its size is 8 + 4 x words per row x height + 6.
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + n - 6, out.begin() + n), std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(out[n], 0xEE);  // nothing beyond the result
  // Height: 63 + 2 rounds to 66, refused.
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 63, 62, 61, false, 0));
  EXPECT_EQ(Render("x", 0), 0u);
  // Selector 1 takes the second size: 62 + 2 = 64 high, and 1 + 2 = 3 wide, rounded to 4.
  EXPECT_EQ(Render("x", 1), gdi_text::BitmapBytes(4, 64));
}

TEST_F(GdiTextTest, CapacityAndLengthAreBounded) {
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 60, 60, 60, true, 0));
  os::null::SetFakeFontAdvance(1);
  const std::string wide(600, 'x');  // 602 x 62: 14 + 4 x 38 x 62 = 9,438 bytes
  EXPECT_EQ(RenderGdiText(wide.c_str(), out.data(), 9437, 0), 0u);
  // One byte too few refuses the text before anything is written.
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(RenderGdiText(wide.c_str(), out.data(), 9438, 0), 9438u);
  os::null::SetFakeFontAdvance(0);
  const std::string tooLong(gdi_text::kMaxTextBytes + 1, 'x');
  os::null::SetFakeFontAdvance(1);
  EXPECT_EQ(Render(tooLong), 0u);
}

TEST_F(GdiTextTest, SeventeenBecomesEighteenWithTwoWords) {
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 10, 10, 10, false, 0));
  os::null::SetFakeFontAdvance(5);
  ASSERT_GT(Render("xxx"), 0u);  // 15 + 2 = 17, then 18
  EXPECT_EQ(Width(), 18);
  EXPECT_EQ(Wpr(), 2);
  // The letters end at column 15; the outline reaches column 16, bit 15 of the second word.
  for (int y = 0; y < Height(); ++y) {
    EXPECT_FALSE(Bit(0, 16, y));
    EXPECT_FALSE(Bit(0, 17, y));
    const std::size_t words = std::size_t(Wpr()) * Height();
    // Adding words skips the letter plane, y x 2 skips the rows above, and + 1 picks the second
    // word, which holds columns 16 and 17.
    const std::uint16_t second = le::U16(out.data() + 8 + 2 * (words + std::size_t(y) * 2 + 1));
    EXPECT_EQ(second & 0x3FFF, 0) << y;  // only bits 15 and 14 can hold pixels
    EXPECT_EQ(Bit(1, 16, y), y >= 2 && y <= 11) << y;
  }
}

TEST_F(GdiTextTest, OutlineOfOnePixel) {
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 3, 3, 3, false, 0));
  os::null::SetFakeFontAdvance(2);
  ASSERT_GT(Render("x"), 0u);  // a single ink pixel at (2, 3)
  // 2 + 2 is already even, while the height 3 + 2 = 5 becomes 6.
  EXPECT_EQ(Width(), 4);
  EXPECT_EQ(Height(), 6);
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) {
      EXPECT_EQ(Bit(0, x, y), x == 2 && y == 3) << x << "," << y;
      // The outline is the eight neighbours, diagonals included. The letter pixel itself is left
      // out, so the two planes do not overlap.
      const bool ring = x >= 1 && x <= 3 && y >= 2 && y <= 4 && !(x == 2 && y == 3);
      EXPECT_EQ(Bit(1, x, y), ring) << x << "," << y;
    }
}

TEST_F(GdiTextTest, NoStalePixelsAndTrailingSpaceAddsNothing) {
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 20, 20, 20, false, 0));
  os::null::SetFakeFontAdvance(4);
  // The longer text goes first so that leftovers from it would show to the right of the short one.
  ASSERT_GT(Render("xxxxxxxxxx"), 0u);
  ASSERT_GT(Render("x "), 0u);
  // The space counts towards the width with its advance of 4 but leaves no ink, hence the empty
  // columns from 6 on.
  EXPECT_EQ(Width(), 10);  // 8 + 2
  for (int y = 0; y < Height(); ++y)
    for (int x = 6; x < Width(); ++x) EXPECT_FALSE(Bit(0, x, y)) << x << "," << y;
}

TEST_F(GdiTextTest, DrawsAsAGlyphRecord) {
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 6, 6, 6, false, 0));
  os::null::SetFakeFontAdvance(3);
  const std::size_t n = Render("x");
  ASSERT_GT(n, 0u);
  ASSERT_TRUE(GlyphRecordValid(out.data(), n));
  // The bitmap is 6 x 8 (3 + 2 rounded to even, 6 + 2), so it fits this 8 x 8 target.
  std::vector<std::uint16_t> px(8 * 8, 0);
  DrawItemTextClipped(0x1111, 0x2222, out.data(), n, 0, 0, {px.data(), 8, 8, 8}, 0, Width() - 1);
  EXPECT_EQ(px[3 * 8 + 2], 0x2222);  // a letter pixel in colour 2
  EXPECT_EQ(px[2 * 8 + 1], 0x1111);  // its outline in colour 1
  std::uint16_t w, h;
  GetGlyphSize(&w, &h, out.data(), n);
  EXPECT_EQ(w, Width());
  EXPECT_EQ(h, Height());
}

TEST_F(GdiTextTest, SelectorsLifecycleAndMissingFonts) {
  EXPECT_EQ(Render("x"), 0u);  // before InitGdiText
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 10, 20, 30, true, 0x80));
  // One more font than the three sizes given.
  EXPECT_EQ(os::null::OpenFakeFonts(), 4);
  os::null::SetFakeFontAdvance(2);
  // Heights are the font size plus 2. Selector 7 falls to the third size, while -1 gives 20, which
  // none of the three sizes would produce.
  struct Case {
    int selector, height;
  } cases[] = {{0, 12}, {1, 22}, {2, 32}, {7, 32}, {-1, 20}};
  for (const auto& c : cases) {
    ASSERT_GT(Render("x", c.selector), 0u);
    EXPECT_EQ(Height(), c.height) << c.selector;
  }
  FreeGdiText();
  // Freeing closes the fourth font as well and stops the font system, after which Render refuses
  // again.
  EXPECT_EQ(os::null::OpenFakeFonts(), 0);
  EXPECT_FALSE(os::FontsStarted());
  EXPECT_EQ(Render("x"), 0u);
  os::null::SetFakeFontMissing(true);
  // A failed start leaves nothing to render with, so Render returns 0 as it did before the first
  // InitGdiText.
  EXPECT_FALSE(InitGdiText(nullptr, "Arial", 10, 20, 30, true, 0));
  EXPECT_EQ(Render("x"), 0u);
}

}  // namespace

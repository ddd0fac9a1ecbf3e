// Glyph fonts: drawing, shading, clipping, measuring, the outline kernel, the
// fixed font's printers, and hostile fonts and texts.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/glyph_font.h"
#include "graphics/shade_kernels.h"
#include "tools/content/font_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using content::GlyphImage;

// Fills the whole box with one pixel value. Value 1 is drawn with the first colour or level, value
// 2 with the second, and 0 leaves the pixel to edge records. Tests that need a pattern overwrite
// pixels afterwards, in row-major order.
GlyphImage Box(int w, int h, std::uint8_t advance, std::uint8_t overlap, std::uint8_t value = 1) {
  GlyphImage g;
  g.width = w;
  g.height = h;
  g.advance = advance;
  g.overlap = overlap;
  g.pixels.assign(std::size_t(w) * h, value);
  return g;
}

// Glyphs fill the entry of their character and blanks set just an advance, so a blank moves the
// pen without drawing. Characters named in neither list keep the default entry.
Bytes FontWith(std::initializer_list<std::pair<unsigned char, GlyphImage>> glyphs,
               std::initializer_list<std::pair<unsigned char, std::uint8_t>> blanks = {}) {
  std::array<content::FontEntry, 256> entries{};
  for (const auto& [c, g] : glyphs) entries[c].glyph = g;
  for (const auto& [c, a] : blanks) entries[c].advance = a;
  return content::WriteGlyphFont(entries);
}

// Pixels are row-major with the pitch equal to the width. Target() points into px, so the canvas
// must outlive the target made from it. At() does no bounds check.
struct Canvas {
  int w, h;
  std::vector<std::uint16_t> px;
  Canvas(int w_, int h_, std::uint16_t fill = 0) : w(w_), h(h_), px(std::size_t(w_) * h_, fill) {}
  TextTarget Target() { return {px.data(), w, w, h}; }
  std::uint16_t At(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

TEST(MeasureItemText, SpacingOverlapAndEvenRounding) {
  const Bytes font = FontWith({{'a', Box(12, 5, 10, 2)}}, {{' ', 4}});
  struct Case {
    // A slash takes the next character with it: "/3" sets the spacing to 3, "/x" changes nothing
    // and a closing slash measures 0. In "/3aa", under the pen rules of plain::DrawText, the
    // second box starts at 11 - 2 = 9 and ends at 21, and the expected width is the even 20.
    const char* text;
    int width;
  } cases[] = {{"a", 10}, {"/3aa", 20}, {"", 0}, {" ", 4}, {"a/", 10}, {"/", 0}, {"/xa", 10}};
  for (const auto& c : cases) {
    // Starting from 99 makes a call that leaves its outputs unwritten fail, even where the
    // expected width is 0.
    std::uint16_t w = 99, h = 99;
    MeasureItemText(&w, &h, font.data(), font.size(), c.text);
    EXPECT_EQ(w, c.width) << c.text;
  }
  std::uint16_t w, h;
  MeasureItemText(&w, &h, font.data(), font.size(), "a");
  EXPECT_EQ(h, 5);
  // The offset table takes 256 entries of 4 bytes, so the one glyph record starts at 1024. This
  // call gets the bare record, not the font.
  GetGlyphSize(&w, &h, font.data() + 1024, font.size() - 1024);
  // The advance is in the low byte and the overlap in the high byte: 10 + 2 * 256 = 522.
  EXPECT_EQ(w, 10 | 2 << 8);
  EXPECT_EQ(h, 5);
}

TEST(DrawItemText, PlanesPenAndBlankCharacters) {
  GlyphImage g = Box(2, 1, 3, 0);
  g.pixels = {2, 1};  // plane A then plane B
  const Bytes font = FontWith({{'a', g}}, {{' ', 4}});
  Canvas c(12, 1);
  // Value 2 takes the second colour and value 1 the first. The first a covers columns 4 and 5 and
  // advances 3 with spacing still 0, so the second one starts at 7.
  DrawItemText(0x1111, 0x2222, font.data(), font.size(), 0, 0, c.Target(), " a/2a");
  // The blank moves the pen by 4 and draws nothing; then a at 4, spacing 2 from then on.
  const std::vector<std::uint16_t> want = {0, 0, 0, 0, 0x2222, 0x1111, 0, 0x2222, 0x1111, 0, 0, 0};
  EXPECT_EQ(c.px, want);
}

TEST(DrawItemText, EdgesMixWithDestinationOrColourOne) {
  GlyphImage g = Box(3, 1, 3, 0, 0);
  g.k = 4;
  // Each edge is x, y, m0, m1, and the weight of colour 2 is what remains of K. The first edge is
  // all background (4, 0, 0), the second half background and half colour 1 (2, 2, 0).
  g.edges = {{1, 0, 4, 0}, {2, 0, 2, 2}};
  const Bytes font = FontWith({{'e', g}});
  const std::uint16_t c1 = 0xF800, c2 = 0x001F, bg = 0x07E0;
  Canvas mix(4, 1, bg), solid(4, 1, bg);
  DrawItemText(c1, c2, font.data(), font.size(), 0, 0, mix.Target(), "e");
  EXPECT_EQ(mix.At(1, 0), bg);  // m0 = K: the destination itself
  // Weights 2 and 2 out of 4 halve each colour. The masks drop bits that slide below their
  // channel, which gives 0x7800 | 0x03E0 = 0x7BE0.
  EXPECT_EQ(mix.At(2, 0), (0xF800 / 2 & 0xF800) | (0x07E0 / 2 & 0x07E0));
  // The sign of x selects what m0 mixes with and its magnitude is the position, so -1 puts glyph
  // column 1 on canvas column 2.
  DrawItemText(c1, c2, font.data(), font.size(), -1, 0, solid.Target(), "e");  // starts at 1
  EXPECT_EQ(solid.At(2, 0), c1);                                               // m0 = K mixes with colour 1
  EXPECT_EQ(solid.At(0, 0), bg);
}

TEST(DrawItemTextClipped, InclusiveColumnWindow) {
  GlyphImage g = Box(8, 2, 8, 0);
  for (int x = 0; x < 8; ++x) g.pixels[x] = g.pixels[8 + x] = std::uint8_t(x == 5 ? 2 : 1);
  const Bytes pic = content::EncodeGlyphRecord(g);
  Canvas c(4, 2);
  // The last two arguments are the first glyph column and the number of further columns: 5, 0
  // shows column 5 alone, and it lands at x = 1 rather than at 1 + 5.
  DrawItemTextClipped(0x1111, 0x2222, pic.data(), pic.size(), 1, 0, c.Target(), 5, 0);
  const std::vector<std::uint16_t> want = {0, 0x2222, 0, 0, 0, 0x2222, 0, 0};
  EXPECT_EQ(c.px, want);
  Canvas d(4, 1);
  // 4, 1 shows columns 4 and 5. Level 32 turns the black canvas into 1, which tells a shaded pixel
  // from an untouched 0.
  DrawItemTextShadedClipped(32, 32, pic.data(), pic.size(), 0, 0, d.Target(), 4, 1);
  EXPECT_EQ(d.px, (std::vector<std::uint16_t>{1, 1, 0, 0}));
}

TEST(DrawItemTextShaded, LevelsPerPlaneAndEdge) {
  GlyphImage g = Box(3, 1, 3, 0);
  // The third pixel belongs to neither plane, so its edge record alone shades it, and it is shaded
  // once.
  g.pixels = {2, 1, 0};
  g.k = 4;
  g.edges = {{2, 0, 0, 2}};  // m1 = 2, m2 = 2: (2 x 8 + 2 x 16) / 4 = 12
  const Bytes font = FontWith({{'s', g}});
  Canvas c(3, 1, 0xFFFF);
  DrawItemTextShaded(8, 16, font.data(), font.size(), 0, 0, c.Target(), "s");
  EXPECT_EQ(c.px, (std::vector<std::uint16_t>{Shade(0xFFFF, 16), Shade(0xFFFF, 8), Shade(0xFFFF, 12)}));
}

TEST(DrawItemText, ClippedToTargetAndHostileFonts) {
  const Bytes font = FontWith({{'W', Box(40, 40, 40, 0)}});
  std::vector<std::uint16_t> buf(10 * 12, 0x7777);
  // The window is 8 by 10 in a buffer 10 wide: row 0, row 11 and columns 8 and 9 lie outside it
  // and must keep 0x7777.
  TextTarget t{buf.data() + 10, 10, 8, 10};  // a window with a margin row and columns around it
  // From 5, 5 the first 40 by 40 box runs over the right and bottom borders, and the later ones
  // start wholly to the right of the window.
  DrawItemText(1, 2, font.data(), font.size(), 5, 5, t, "WWWW");
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(buf[x], 0x7777);
    EXPECT_EQ(buf[110 + x], 0x7777);
  }
  for (int y = 1; y < 11; ++y) EXPECT_EQ(buf[y * 10 + 8], 0x7777);
  // Random fonts, truncated fonts and random texts never reach outside.
  std::mt19937 rng(21);
  for (int round = 0; round < 300; ++round) {
    Bytes f = font;
    // The changed bytes can fall in the offset table, in the glyph head or in its planes, so
    // offsets, sizes and weights all get corrupted.
    for (int i = 0; i < 40; ++i) f[rng() % f.size()] = std::uint8_t(rng());
    // The new length runs from 0 to the full size, so the table itself may be cut.
    f.resize(rng() % (f.size() + 1));
    std::string text;
    // The four choices are a glyph, the escape, a digit and 0xFF, the last table entry, which is
    // reached when the character is read as unsigned.
    for (int i = 0; i < 6; ++i) text.push_back(char("W/9\xff"[rng() % 4]));
    std::vector<std::uint16_t> b(10 * 12, 0x7777);
    TextTarget tt{b.data() + 10, 10, 8, 10};
    DrawItemText(1, 2, f.data(), f.size(), int(rng() % 20) - 10, int(rng() % 20), tt, text.c_str());
    DrawItemTextShaded(3, 4, f.data(), f.size(), 3, 3, tt, text.c_str());
    // Skipping the table feeds the damaged record straight to the record reader. A font of 1024
    // bytes or less is passed with length 0.
    DrawItemTextClipped(1, 2, f.data() + (f.size() > 1024 ? 1024 : 0), f.size() > 1024 ? f.size() - 1024 : 0, 0, 0, tt,
                        int(rng() % 50), int(rng() % 50));
    for (int x = 0; x < 10; ++x) ASSERT_EQ(b[x], 0x7777);
    for (int x = 0; x < 10; ++x) ASSERT_EQ(b[110 + x], 0x7777);
    for (int y = 1; y < 11; ++y) ASSERT_EQ(b[y * 10 + 8], 0x7777);
  }
}

TEST(OutlineImage16, MarksZeroNeighbours) {
  std::vector<std::uint16_t> src(4 * 4, 0), dst(4 * 4, 0);
  // The lit pixel sits in the middle of the 3 by 3 area, so all eight neighbours, diagonals
  // included, must get colour 9, while column 3 of the pitch is not examined.
  src[1 * 4 + 1] = 0xFFFF;
  ASSERT_TRUE(OutlineImage16(9, 3, 3, 4, src.data(), dst.data(), src.size()));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst[y * 4 + x], (x == 1 && y == 1) ? 0 : 9) << x << y;
  std::vector<std::uint16_t> small(6 * 4, 0);
  small[5] = 1;
  EXPECT_FALSE(OutlineImage16(9, 2, 5, 3, small.data(), small.data(), small.size()));
  EXPECT_FALSE(OutlineImage16(9, 3, 3, 4, src.data(), dst.data(), 15));  // cannot reach row 3, column 3
}

TEST(Printers, FormatSubset) {
  char out[200];
  // FormatPrintText takes a va_list, so this variadic lambda builds one. Each result is copied out
  // of the shared buffer before the next call overwrites it.
  auto fmt = [&](const char* f, ...) {
    va_list ap;
    va_start(ap, f);
    FormatPrintText(out, f, ap);
    va_end(ap);
    return std::string(out);
  };
  const char ch = 'Z';
  EXPECT_EQ(fmt("%x", 255), "FF");
  EXPECT_EQ(fmt("%f %F", 2.5, 3.0), "2.5 3");
  EXPECT_EQ(fmt("%f", -0.25), "-0.25");
  EXPECT_EQ(fmt("%q%%", 1), "q%");
  // %c takes the address of a character, not its value, hence &ch.
  EXPECT_EQ(fmt("%c%s%d%u", &ch, "ab", -7, 8), "Zab-78");
  EXPECT_EQ(fmt("50%"), "50");
  // The text is cut at 125 characters, well inside the 200 of the buffer.
  EXPECT_EQ(fmt("%s", std::string(300, 'x').c_str()).size(), 125u);
}

TEST(FixedFont, DrawAndMeasure) {
  std::array<content::FixedGlyph, 256> glyphs{};
  glyphs['i'] = {2, 1, {1, 2}};
  const Bytes font = content::WriteFixedFont(glyphs);
  SetPrintFont(font.data(), font.size());
  EXPECT_EQ(MeasureFontText(0, "ii"), 6);  // width + spacing 1, twice
  EXPECT_EQ(MeasureFontText(0, "/0ii"), 4);
  Canvas c(8, 1);
  EXPECT_EQ(PrintFormattedTo(0, 0, 0x1111, 0x2222, 0, c.Target(), "%s", "ii"), 6);
  EXPECT_EQ(c.px, (std::vector<std::uint16_t>{0x1111, 0x2222, 0, 0x1111, 0x2222, 0, 0, 0}));
  // The print font is state shared by the printers, so it is cleared before the test ends. Without
  // a font every text measures 0 here.
  SetPrintFont(nullptr, 0);
  EXPECT_EQ(MeasureFontText(0, "ii"), 0);
}

TEST(FixedFont, PrintFormattedCopiesTheScratchToTheTarget) {
  std::array<content::FixedGlyph, 256> glyphs{};
  glyphs['7'] = {2, 2, {1, 1, 2, 2}};
  const Bytes font = content::WriteFixedFont(glyphs);
  SetPrintFont(font.data(), font.size());
  std::vector<std::uint16_t> target(64 * 32, 0x4444);
  DisplayManager.DrawTargetPixels = target.data();
  DisplayManager.DrawTargetPitch = 64;
  DisplayManager.DrawTargetLockWidth = 64;
  DisplayManager.DrawTargetLockHeight = 32;
  EXPECT_EQ(PrintFormatted(5, 4, "%d", 77), 6);
  // Unlocking the target and clearing the font return the shared state to empty, which the last
  // call of this test relies on.
  DisplayManager.DrawTargetPixels = nullptr;
  SetPrintFont(nullptr, 0);
  // The top glyph row has value 1 and the lower one value 2, so these two lines pin the default
  // colours of PrintFormatted.
  EXPECT_EQ(target[4 * 64 + 5], 0x00F7);
  EXPECT_EQ(target[5 * 64 + 5], 0xFFFF);
  EXPECT_EQ(target[6 * 64 + 5], 0);  // the cleared scratch, 23 rows of it
  EXPECT_EQ(target[26 * 64 + 5], 0);
  EXPECT_EQ(target[27 * 64 + 5], 0x4444);
  EXPECT_EQ(target[4 * 64 + 11], 0x4444);   // the text's width only
  EXPECT_EQ(PrintFormatted(0, 0, "x"), 0);  // no target locked, no font: nothing
}

}  // namespace

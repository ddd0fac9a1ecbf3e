// System-font text on the real backend (fontconfig, FreeType, iconv).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/gdi_text.h"
#include "os/fonts.h"
#include "os/le_bytes.h"

namespace {

// Whether fontconfig knows a face that covers a language.
bool HaveFontFor(const char* lang) {
  // One line of output already proves that a face exists, so the list is not read further. The
  // language goes into a shell command as it stands and must be a plain code such as "en".
  const std::string cmd = std::string("fc-list :lang=") + lang + " family 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  // A command that can't be started counts as no font, which skips the test instead of failing it.
  if (!p) return false;
  char line[256];
  const bool any = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  return any;
}

// Counts the ink of one plane. The output is little-endian: the height at byte 2, the 16-bit words
// per row at byte 6, and the planes one after another from byte 8. With 2 words per row and 32
// rows, plane 1 starts at 8 + 2 * 64 = 136.
int SetBits(const std::vector<std::uint8_t>& out, int plane) {
  const int wpr = le::U16(out.data() + 6), h = le::U16(out.data() + 2);
  int bits = 0;
  for (int i = 0; i < wpr * h; ++i) bits += __builtin_popcount(le::U16(out.data() + 8 + 2 * (plane * wpr * h + i)));
  return bits;
}

class SystemFontTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeGdiText(); }
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(16384, 0);
};

TEST_F(SystemFontTest, CellHeightIsTheRequestedHeight) {
  if (!HaveFontFor("en")) GTEST_SKIP() << "no Latin font installed";
  ASSERT_TRUE(InitGdiText(nullptr, "DejaVu Sans", 30, 40, 50, true, 0));
  // Selectors 0 to 2 pick the three heights given to the init call; -1 picks a height of 18 that
  // the call doesn't set.
  for (int sel : {0, 1, 2, -1}) {
    const std::size_t n = RenderGdiText("Hello", out.data(), out.size(), sel);
    ASSERT_GT(n, 0u) << sel;
    const int want = sel < 0 ? 18 : 30 + 10 * sel;
    // The bitmap is two rows taller than the cell: selector 1 wants 30 + 10 = 40 and reports 42.
    EXPECT_EQ(le::U16(out.data() + 2), want + 2) << sel;
    EXPECT_GT(le::U16(out.data()), 20);
    EXPECT_GT(SetBits(out, 0), 20);
    // Exact pixels depend on the installed face, so the second plane is only held to a loose share
    // of the first.
    EXPECT_GT(SetBits(out, 1), SetBits(out, 0) / 4);
  }
}

TEST_F(SystemFontTest, MissingFaceIsSubstituted) {
  if (!HaveFontFor("en")) GTEST_SKIP() << "no Latin font installed";
  ASSERT_TRUE(InitGdiText(nullptr, "Comic Sans MS", 30, 40, 50, true, 0));
  EXPECT_GT(RenderGdiText("Wave", out.data(), out.size(), 0), 0u);
  EXPECT_GT(SetBits(out, 0), 20);
}

TEST_F(SystemFontTest, CodePageTextIsConverted) {
  // Greek in CP1253: alpha beta gamma.
  if (!HaveFontFor("el")) GTEST_SKIP() << "no Greek font installed";
  ASSERT_TRUE(InitGdiText(nullptr, "Arial", 30, 40, 50, false, 0xA1));
  ASSERT_GT(RenderGdiText("\xE1\xE2\xE3", out.data(), out.size(), 0), 0u);
  EXPECT_GT(SetBits(out, 0), 20);
}

// Vietnamese (CP1258) converts with a character held back for a combining mark:
// the last letter of a text still counts and is still drawn.
TEST_F(SystemFontTest, VietnameseTextKeepsItsLastLetter) {
  if (!HaveFontFor("vi")) GTEST_SKIP() << "no Vietnamese font installed";
  // This test uses the font service directly, without the text layer, so it starts and stops the
  // service itself.
  ASSERT_TRUE(os::StartFonts());
  os::Font* f = os::OpenFont("Arial", 30, 700, 0xA3);
  ASSERT_NE(f, nullptr);
  int ab = 0, c = 0, abc = 0, cy = 0;
  ASSERT_EQ(os::MeasureText(f, "ab", 2, &ab, &cy), os::FontResult::Ok);
  ASSERT_EQ(os::MeasureText(f, "c", 1, &c, &cy), os::FontResult::Ok);
  ASSERT_EQ(os::MeasureText(f, "abc", 3, &abc, &cy), os::FontResult::Ok);
  EXPECT_GT(c, 0);
  // Had the converter kept back the "c" at the end of the text, "abc" would measure no wider than
  // "ab".
  EXPECT_EQ(abc, ab + c);
  // 0x81 is no character of the code page: it becomes '?', and the letter before it stays.
  int a = 0, q = 0, aBad = 0;
  ASSERT_EQ(os::MeasureText(f, "a", 1, &a, &cy), os::FontResult::Ok);
  ASSERT_EQ(os::MeasureText(f, "?", 1, &q, &cy), os::FontResult::Ok);
  ASSERT_EQ(os::MeasureText(f, "a\x81", 2, &aBad, &cy), os::FontResult::Ok);
  EXPECT_EQ(aBad, a + q);
  std::vector<std::uint16_t> px(200 * 40, 0);
  // A single letter is also the last one, so losing it would leave the bitmap without ink.
  ASSERT_EQ(os::DrawText(f, "l", 1, 0, 0, {px.data(), 200, 200, 40}), os::FontResult::Ok);
  int ink = 0;
  for (std::uint16_t v : px) ink += v == os::kFontInk;
  EXPECT_GT(ink, 10);
  os::CloseFont(f);
  os::StopFonts();
}

TEST_F(SystemFontTest, ShiftJisNeedsAJapaneseFace) {
  if (!HaveFontFor("ja")) GTEST_SKIP() << "no Japanese font installed";
  ASSERT_TRUE(InitGdiText(nullptr, "MS Gothic", 30, 40, 50, false, 0x80));
  // Each character takes two bytes, so these four bytes are two characters.
  ASSERT_GT(RenderGdiText("\x93\xfa\x96\x7b", out.data(), out.size(), 0), 0u);  // "Japan"
  EXPECT_GT(SetBits(out, 0), 20);
}

TEST_F(SystemFontTest, CallsOutsideTheServiceAreSafe) {
  os::StopFonts();
  EXPECT_EQ(os::OpenFont("DejaVu Sans", 20, 400, 0), nullptr);
  int cx = 0, cy = 0;
  // The service is checked before the font, so a null font gives NotStarted here.
  EXPECT_EQ(os::MeasureText(nullptr, "x", 1, &cx, &cy), os::FontResult::NotStarted);
  ASSERT_TRUE(os::StartFonts());
  os::Font* f = os::OpenFont("DejaVu Sans", 20, 400, 0);
  ASSERT_NE(f, nullptr);
  os::StopFonts();  // closes f
  // f now points to a closed font, so the call must answer from the service's state without
  // reading through it.
  EXPECT_EQ(os::MeasureText(f, "x", 1, &cx, &cy), os::FontResult::NotStarted);
  os::CloseFont(f);  // already closed: nothing happens
}

}  // namespace

// The screenshot: the next free name over directory listings, the bitmap's header,
// rows and padding, the exclusive create, and a file ImageMagick reads back as
// the frame that was captured.
#include "shell/ui/screenshot.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

// Checks how a screenshot gets its file name, how a 16-bit frame is encoded as a 24-bit bitmap,
// and how both work together on the fake display. The first two tests call the naming and encoding
// functions directly with small inputs. The others open a display and let TakeScreenshot write
// into the fixture's working directory, then read the file back. They rely on the draw target
// keeping its pixels between the fill, the copy taken by View and the capture.
class ScreenshotTest : public ScreenTest {
 protected:
  static std::vector<std::uint8_t> ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Little-endian read. The top byte is widened before its shift, because a byte of 0x80 or more
    // moved up 24 places would not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
  }
};

TEST_F(ScreenshotTest, TheNextNumberOverDirectoryListings) {
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::int32_t next;
  } rows[] = {
      {{}, {}, 0},
      {{"00000007.BMP"}, {}, 8},
      {{"00000003.bmp", "00000001.BMP"}, {}, 4},
      {{"screen.bmp", "00000002.BMP"}, {}, 3},  // a name that is not a number does not count
      {{"screen.bmp"}, {}, 0},
      {{"00000004.txt"}, {}, 0},
      {{"00000001.BMP"}, {"00000009.bmp", "x.bmp"}, 2},       // directories are skipped
      {{"99999999999999999999.BMP", "00000005.BMP"}, {}, 6},  // no overflow from a long digit run
  };
  int n = 0;
  for (const auto& r : rows) {
    const std::string dir = "case" + std::to_string(n++);
    std::filesystem::create_directories(dir);
    for (const auto& f : r.files) WriteBytes(dir + "/" + f, std::string("x"));
    for (const auto& d : r.dirs) std::filesystem::create_directories(dir + "/" + d);
    // The result is one above the highest number found, so gaps are not filled: 1 and 3 give 4.
    EXPECT_EQ(ui::NextScreenshotNumber(dir.c_str()), r.next) << dir;
  }
  char name[32];
  ui::ScreenshotFileName(8, name, sizeof name);
  EXPECT_STREQ(name, "00000008.BMP");
}

TEST_F(ScreenshotTest, HeaderRowsBottomUpAndPadding) {
  // 3 x 2: rows of 9 bytes padded to 12; the top row white, the bottom one primaries.
  const std::uint16_t px[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xF800, 0x07E0, 0x001F};
  // Each 5-6-5 pixel becomes three bytes in blue, green, red order, with the bits moved to the top
  // and the low ones left zero: 0xF800 gives 0, 0, 0xF8, and full green gives 0xFC.
  const std::vector<std::uint8_t> b = ui::EncodeScreenshotBmp(3, 2, px);
  ASSERT_EQ(b.size(), 54u + 2 * 12);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 6), 0u);
  EXPECT_EQ(U32(b, 10), 54u);
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 3u);
  EXPECT_EQ(U32(b, 22), 2u);
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 24);
  for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(U32(b, at), 0u) << at;
  // The bottom row comes first in the file, at byte 54, and the top row follows 12 bytes later.
  const std::vector<std::uint8_t> bottom(b.begin() + 54, b.begin() + 66), top(b.begin() + 66, b.end());
  EXPECT_EQ(bottom, (std::vector<std::uint8_t>{0, 0, 0xF8, 0, 0xFC, 0, 0xF8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(top, (std::vector<std::uint8_t>{0xF8, 0xFC, 0xF8, 0xF8, 0xFC, 0xF8, 0xF8, 0xFC, 0xF8, 0, 0, 0}));
}

TEST_F(ScreenshotTest, F12WritesTheViewAndNeverOverwrites) {
  Open();
  ASSERT_EQ(LockDrawTarget(), 0);
  // Red grows with x, green with y and blue runs diagonally, so swapped channels or a shifted or
  // flipped picture would show up as mismatches.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      DisplayManager.DrawTargetPixels[std::size_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                                      DisplayManager.ViewOriginX + x] =
          static_cast<std::uint16_t>((x * 31 / 639) << 11 | (y * 63 / 479) << 5 | ((x + y) & 31));
  (void)UnlockDrawTarget();
  const std::vector<std::uint16_t> frame = View();
  WriteBytes("screen.bmp", std::string("keep"));
  WriteBytes("00000000.BMP", std::string("keep"));
  ui::TakeScreenshot();
  EXPECT_EQ(Shell.SkipLoaderFrame, 0);
  EXPECT_EQ(ReadAll("00000000.BMP").size(), 4u);  // left as it was
  const std::vector<std::uint8_t> b = ReadAll("00000001.BMP");
  // No padding is counted here, since 640 * 3 = 1920 is already a multiple of 4.
  ASSERT_EQ(b.size(), 54u + 3u * 640 * 480);
  // ImageMagick reads it back as the captured frame.
  ASSERT_EQ(std::system("convert 00000001.BMP -depth 8 rgb:back.raw"), 0);
  const std::vector<std::uint8_t> raw = ReadAll("back.raw");
  ASSERT_EQ(raw.size(), 3u * 640 * 480);
  std::size_t mismatches = 0;
  // Mismatches are counted and checked once, which keeps a wrong picture from printing up to
  // 307,200 failures.
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::uint16_t p = frame[i];
    if (raw[3 * i] != ((p >> 8) & 0xF8) || raw[3 * i + 1] != ((p & 0x7E0) >> 3) || raw[3 * i + 2] != ((p & 0x1F) << 3))
      ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
  ui::TakeScreenshot();
  EXPECT_TRUE(std::filesystem::exists("00000002.BMP"));
}

TEST_F(ScreenshotTest, An800x600ViewMakesTheLargerFile) {
  Open(800, 600);
  ui::TakeScreenshot();
  EXPECT_EQ(ReadAll("00000000.BMP").size(), 54u + 3u * 800 * 600);
}

}  // namespace

// The back-buffer primitives in both pixel formats, on a stand-in locked target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/primitives.h"
#include "tools/content/picture_writers.h"

namespace {

using Px = std::vector<std::uint16_t>;

// Rows are ten pixels apart but only eight wide, so a write past the width lands in two spare
// pixels instead of the next row. The fixture owns the pixels and the global DisplayManager only
// borrows them, so TearDown clears the pointer before the vector goes.
class PrimitivesTest : public ::testing::Test {
 protected:
  static constexpr int kW = 8, kH = 4, kPitch = 10;
  // The pointer is taken after the assign, which may allocate. PutPixelTable calls this again for
  // each case to clear the pixels.
  void SetUp() override {
    target.assign(kPitch * kH, 0);
    DisplayManager.DrawTargetPixels = target.data();
    DisplayManager.DrawTargetPitch = kPitch;
    DisplayManager.DrawTargetLockWidth = kW;
    DisplayManager.DrawTargetLockHeight = kH;
    DisplayManager.PixelFormat555 = 0;
  }
  void TearDown() override {
    DisplayManager.DrawTargetPixels = nullptr;
    DisplayManager.DrawTargetLockWidth = DisplayManager.DrawTargetLockHeight = 0;
    DisplayManager.PixelFormat555 = 0;
  }
  // Steps by the pitch, not the width: (5, 1) is element 15. There is no range check.
  std::uint16_t At(int x, int y) const { return target[std::size_t(y * kPitch + x)]; }
  Px target;
};

// An Image8 written by the game's own picture writer.
struct Img8 {
  content::Bytes bytes;
  Img8(int w, int h, const std::vector<std::uint8_t>& idx, const Px& pal)
      : bytes(content::WriteImage8(w, h, pal, idx)) {}
  // Points into bytes, so the picture is valid only while this Img8 lives.
  const Image8* img() const { return reinterpret_cast<const Image8*>(bytes.data()); }
};

TEST_F(PrimitivesTest, PutPixelTable) {
  struct Case {
    int x, y;
    std::uint32_t fmt555;
    std::uint16_t colour;
    int atX, atY;
    std::uint16_t expected;
  } cases[] = {
      {5, 5 - 4, 0, 0xFFFF, 5, 1, 0xFFFF}, {5, 1, 1, 0xFFFF, 5, 1, 0x7FFF},  // written as RGB555
      {-1, 1, 0, 0xFFFF, 0, 1, 0},                                           // negative: nothing
      {0x8003, 1, 0, 0xFFFF, 3, 1, 0},                                       // top bit set: negative
      {kW, 0, 0, 0xFFFF, 0, 1, 0},                                           // past the target: nothing
  };
  for (const Case& c : cases) {
    // Must come before the format is set, because SetUp puts PixelFormat555 back to 0.
    SetUp();
    DisplayManager.PixelFormat555 = c.fmt555;
    PutPixel(c.x, c.y, c.colour);
    EXPECT_EQ(At(c.atX, c.atY), c.expected) << c.x << "," << c.y;
    // Visits elements 8, 18, 28 and 38, the first spare pixel of each row. A PutPixel that tested
    // x = 8 against the pitch would write element 8 and fail here.
    for (std::size_t i = kW; i < target.size(); i += kPitch) EXPECT_EQ(target[i], 0);  // padding untouched
  }
  DisplayManager.DrawTargetPixels = nullptr;
  PutPixel(1, 1, 5);  // unlocked: nothing, and no crash
}

TEST_F(PrimitivesTest, GrabTurns555WhiteInto565) {
  target[0] = 0x7FFF;
  DisplayManager.PixelFormat555 = 1;
  std::uint16_t out = 0;
  GrabScreenRect(0, 0, 1, 1, 1, 0, 0, &out);
  // Green 31 of five bits becomes 62 of six with the lowest bit left 0, so white arrives as
  // 0xFFDF, not 0xFFFF.
  EXPECT_EQ(out, (31 << 11) | (62 << 5) | 31);
  DisplayManager.PixelFormat555 = 0;
  GrabScreenRect(0, 0, 1, 1, 1, 0, 0, &out);
  EXPECT_EQ(out, 0x7FFF);
}

TEST_F(PrimitivesTest, PutScreenRectClampsAndKeys) {
  const Px buf = {1, 0, 3, 4, 5, 6};  // 3 x 2
  PutScreenRect(0, 0, 0, 2, 3, 0, 0, buf.data());
  for (std::uint16_t p : target) ASSERT_EQ(p, 0);
  // x = -3 is moved to 0 with all three pixels kept. Cutting off the part left of the target would
  // leave nothing to draw.
  PutScreenRect(-3, 1, 3, 1, 3, 0, 0, buf.data());
  EXPECT_EQ(At(0, 1), 1);
  EXPECT_EQ(At(2, 1), 3);
  // Refilling at the same size keeps the storage that DrawTargetPixels points to.
  target.assign(target.size(), 9);
  PutScreenRectKeyed(6, 0, 3, 2, 3, 0, 0, buf.data());  // clipped to the target's width
  EXPECT_EQ(At(6, 0), 1);
  EXPECT_EQ(At(7, 0), 9);
  EXPECT_EQ(At(7, 1), 5);
  EXPECT_EQ(target[8], 9);  // the pitch padding beyond the width stays
  DisplayManager.PixelFormat555 = 1;
  PutScreenRect(0, 3, 1, 1, 3, 0, 0, buf.data() + 2);
  EXPECT_EQ(At(0, 3), Rgb565To555(3));
}

TEST_F(PrimitivesTest, DrawImagesOpaqueAndScaled) {
  std::vector<std::uint8_t> raw(Image16::BytesFor(2, 1));
  auto* img = reinterpret_cast<Image16*>(raw.data());
  img->width = 2;
  img->height = 1;
  img->pixels[0] = 0xFFFF;
  img->pixels[1] = 0;
  target.assign(target.size(), 9);
  DrawImage16(1, 1, img);
  EXPECT_EQ(At(1, 1), 0xFFFF);
  EXPECT_EQ(At(2, 1), 0);  // opaque
  // The image's second pixel, an opaque 0, would fall on column 0. The 9 that stays there shows
  // that an image starting left of the target is not cut to its visible part.
  DrawImage16(-1, 1, img);
  EXPECT_EQ(At(0, 1), 9);
  DisplayManager.PixelFormat555 = 1;
  DrawImage16(0, 2, img);
  EXPECT_EQ(At(0, 2), 0x7FFF);

  Px pal(256, 0);
  for (int i = 1; i < 8; ++i) pal[i] = std::uint16_t(i * 0x100);
  DisplayManager.PixelFormat555 = 0;
  Img8 pic(4, 4, {1, 2, 3, 4, 5, 6, 7, 1, 0, 0, 0, 0, 2, 2, 2, 2}, pal);
  target.assign(target.size(), 9);
  DrawImage8Scaled(0, 0, 2, 2, 0, 2, 0, 0, pic.img());  // every second pixel of every second row
  EXPECT_EQ(At(0, 0), 0x100);
  EXPECT_EQ(At(1, 0), 0x300);
  EXPECT_EQ(At(0, 1), 9);  // palette colour 0 is not written
  target.assign(target.size(), 9);
  DrawImage8Scaled(0, 0, 4, 1, 0, -1, 0, 0, pic.img());  // the row reversed
  EXPECT_EQ(At(0, 0), 0x400);
  EXPECT_EQ(At(3, 0), 0x100);
  // Only picture rows 0 and 1 fit, on target rows 2 and 3. Index 2 gives 0x200 and index 6 in the
  // row below gives 0x600.
  DrawImage8(0, 2, pic.img());
  EXPECT_EQ(At(1, 2), 0x200);
  EXPECT_EQ(At(1, 3), 0x600);
}

TEST(RowConverters, TwentyFourBitAnd555) {
  const std::uint8_t rgb[] = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  std::uint16_t out[3];
  Rgb24ToRgb565Row(rgb, out, 3);
  EXPECT_EQ(out[0], 0xF800);
  EXPECT_EQ(out[1], 0x07E0);
  EXPECT_EQ(out[2], 0x001F);
  Rgb24ToRgb555Row(rgb, out, 3);
  EXPECT_EQ(out[0], 0x7C00);
  EXPECT_EQ(out[1], 0x03E0);
  const std::uint16_t in[2] = {0xFFFF, 0x0020};
  Rgb565ToRgb555Row(in, out, 2);
  EXPECT_EQ(out[0], 0x7FFF);
  EXPECT_EQ(out[1], 0x0000);  // the lowest green bit is dropped
  // Together with the row above, white going 565 to 555 and back loses its lowest green bit:
  // 0xFFFF, 0x7FFF, 0xFFDF.
  EXPECT_EQ(Rgb555To565(0x7FFF), 0xFFDF);
}

}  // namespace

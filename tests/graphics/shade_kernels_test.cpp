// Colour tables, tint and blend kernels, and the weighted-colour masks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/shade_kernels.h"
#include "tools/content/picture_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t Rgb(int r, int g, int b) { return std::uint16_t(r << 11 | g << 5 | b); }

TEST(ShadeTable, DocumentedValues) {
  EXPECT_EQ(Shade(0, 0), 0x0001);
  EXPECT_EQ(Shade(0xFFFF, 16), Rgb(15, 31, 15));
  EXPECT_EQ(Shade(0xFFFF, 0), 0xFFFF);
  EXPECT_EQ(Shade(0xFFFF, 32), 0x0001);  // black with blue 1: never transparent
  EXPECT_EQ(ShiftTable[2], 1);
  EXPECT_EQ(ShiftTable[1024], 10);
  EXPECT_EQ(ShiftTable[3], 0);
  EXPECT_EQ(ShiftTable[1], 0);
}

TEST(AlphaTable, HalvesGoToEven) {
  EXPECT_EQ(Blend(Rgb(0, 0, 0), Rgb(0, 0, 1), 16), Rgb(0, 0, 0));
  EXPECT_EQ(Blend(Rgb(0, 0, 0), Rgb(0, 0, 3), 16), Rgb(0, 0, 2));
  EXPECT_EQ(Blend(Rgb(0, 0, 3), Rgb(0, 0, 0), 16), Rgb(0, 0, 1));    // -1.5 rounds to -2
  EXPECT_EQ(Blend(Rgb(31, 0, 0), Rgb(0, 0, 0), 16), Rgb(15, 0, 0));  // -15.5 to -16, red wraps
}

TEST(AlphaTable, EndWeightsGiveEitherColour) {
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    const std::uint16_t p = std::uint16_t(rng()), s = std::uint16_t(rng());
    ASSERT_EQ(Blend(p, s, 32), s);
    ASSERT_EQ(Blend(p, s, 0), p);
    const std::uint16_t m = Blend(p, s, std::uint16_t(rng() % 33));
    for (int shift : {0, 5, 11}) {  // every channel stays between the two
      const int mask = shift == 5 ? 63 : 31;
      const int a = (p >> shift) & mask, b = (s >> shift) & mask, v = (m >> shift) & mask;
      ASSERT_TRUE((v >= a && v <= b) || (v <= a && v >= b));
    }
  }
}

TEST(TintKernels, ZeroPixelsStayZero) {
  std::vector<std::uint16_t> row = {0, 1, 0xFFFF};
  TintImage16(0xF800, 32, 3, 1, 3, row.data());
  EXPECT_EQ(row, (std::vector<std::uint16_t>{0, 0xF800, 0xF800}));

  Bytes mask = content::WriteImage8(3, 1, {0, 32 | 0x0800, 16}, {1, 1, 2});
  std::vector<std::uint16_t> dst = {0, 0xFFFF, 0};
  TintByMask(0, reinterpret_cast<const Image8*>(mask.data()), mask.size(), dst.data(), dst.size());
  // amount = low 5 bits of the palette colour: 32 & 31 = 0 for entry 1 (no change), 16 for entry 2.
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{0, 0xFFFF, 0}));
  dst = {5, 5, Rgb(31, 63, 31)};
  TintByMask(0, reinterpret_cast<const Image8*>(mask.data()), mask.size(), dst.data(), dst.size());
  EXPECT_EQ(dst[2], Blend(Rgb(31, 63, 31), 0, 16));
  // A mask larger than its bytes or than dst does nothing.
  dst = {1, 1, 1};
  TintByMask(0, reinterpret_cast<const Image8*>(mask.data()), mask.size() - 1, dst.data(), dst.size());
  TintByMask(0, reinterpret_cast<const Image8*>(mask.data()), mask.size(), dst.data(), 2);
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{1, 1, 1}));
}

TEST(BlendImage16, SkipsKeyPixels) {
  const Bytes src = content::WriteImage16(2, 1, {0, 0xFFFF});
  std::vector<std::uint16_t> dst = {0x1234, 0};
  BlendImage16(32, reinterpret_cast<const Image16*>(src.data()), src.size(), dst.data(), dst.size());
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{0x1234, 0xFFFF}));
}

// A background of 4 x 4 pixels and a destination picture of the same size.
struct MaskScene {
  std::vector<std::uint16_t> src = std::vector<std::uint16_t>(16, Rgb(20, 40, 20));
  std::vector<std::uint16_t> dst = std::vector<std::uint16_t>(16, 0x0BAD);
};

TEST(ShadowMask, RecordWeights) {
  // c = 0 writes the stored colour; c = K/2 over black halves the background, rounded down.
  Bytes mask = content::EncodeShadowMask(8, {{1, 0, Rgb(3, 5, 7), 0}, {2, 0, 0, 4}});
  MaskScene s;
  s.src[2] = Rgb(21, 41, 19);
  DrawShadowMask(0, mask.data(), mask.size(), 0, 0, 4, 4, s.src.data(), 4, 4, 4, s.dst.data(), 0, 0, 0);
  EXPECT_EQ(s.dst[1], Rgb(3, 5, 7));
  EXPECT_EQ(s.dst[2], Rgb(10, 20, 9));
  EXPECT_EQ(s.dst[0], 0x0BAD);
}

TEST(ShadowMask, StreamPlacementAndMirror) {
  // 03 rec 00 02 00 rec 00 00 00: the pixels (3, 0) and (0, 2).
  Bytes mask = {0, 0, 2, 0, 3};
  content::AppendWeightedRecord(mask, 2, 0x1111, 0);
  mask.insert(mask.end(), {0, 2, 0});
  content::AppendWeightedRecord(mask, 2, 0x2222, 0);
  mask.insert(mask.end(), {0, 0, 0});
  EXPECT_EQ(mask, content::EncodeShadowMask(2, {{0, 2, 0x2222, 0}, {3, 0, 0x1111, 0}}));
  MaskScene s;
  DrawShadowMask(0, mask.data(), mask.size(), 0, 0, 4, 4, s.src.data(), 4, 4, 4, s.dst.data(), 0, 0, 0);
  EXPECT_EQ(s.dst[3], 0x1111);
  EXPECT_EQ(s.dst[8], 0x2222);
  MaskScene m;
  m.src[0] = Rgb(1, 1, 1);
  // Mirrored, column mx goes to dstPitch - 1 - mx in both buffers.
  const Bytes half = content::EncodeShadowMask(2, {{3, 0, 0, 1}});
  DrawShadowMask(1, half.data(), half.size(), 0, 0, 4, 4, m.src.data(), 4, 4, 4, m.dst.data(), 0, 0, 0);
  EXPECT_EQ(m.dst[0], Rgb(0, 0, 0));  // half of (1, 1, 1) rounded down
  EXPECT_EQ(m.dst[3], 0x0BAD);
}

TEST(ShadowMask, MirroredIntoAWiderSurfaceStaysInThePicture) {
  // A picture 4 wide on a surface of pitch 6: mirrored, dst points 2 pixels before it.
  std::vector<std::uint16_t> surface(2 + 6 * 2, 0x0BAD);
  std::uint16_t* picture = surface.data() + 2;
  std::vector<std::uint16_t> bg(8 * 2, 0);
  const Bytes mask = content::EncodeShadowMask(2, {{0, 0, 0x1111, 0}, {5, 0, 0x2222, 0}, {3, 1, 0x3333, 0}});
  DrawShadowMask(1, mask.data(), mask.size(), 0, 0, 8, 2, bg.data(), 6, 4, 2, picture - 2, 0, 0, 0);
  EXPECT_EQ(picture[3], 0x1111);      // column 0 of the mask at the picture's right edge
  EXPECT_EQ(picture[6 + 0], 0x3333);  // column 3 at its left edge
  EXPECT_EQ(surface[0], 0x0BAD);      // column 5 lies beyond the picture: skipped
  EXPECT_EQ(surface[1], 0x0BAD);
}

TEST(ShadowMask, ColourPullAndZeroWeightRecord) {
  MaskScene s;
  const Bytes mask = content::EncodeShadowMask(4, {{0, 0, Rgb(0, 0, 0), 0}});
  DrawShadowMask(0, mask.data(), mask.size(), 0, 0, 4, 4, s.src.data(), 4, 4, 4, s.dst.data(), Rgb(31, 63, 31), 32, 0);
  EXPECT_EQ(s.dst[0], Rgb(31, 63, 31));
  // c = K leaves nothing of the stored colour instead of dividing by zero.
  Bytes rec = {0, 0, 4, 0, 0xFF, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DrawShadowMask(0, rec.data(), rec.size(), 0, 0, 4, 4, s.src.data(), 4, 4, 4, s.dst.data(), 0xFFFF, 16, 0);
  EXPECT_EQ(s.dst[0], s.src[0]);
}

TEST(ShadowMask, ColourPullMatchesPlainDivision) {
  // Random records, well formed or not, against the pull written with plain divisions.
  std::mt19937 rng(8);
  for (int i = 0; i < 3000; ++i) {
    const std::uint16_t k = std::uint16_t(1u << (1 + rng() % 10));
    Bytes mask = {0, 0, std::uint8_t(k), std::uint8_t(k >> 8), 0xFF, 0, 0};
    std::uint8_t rec[10];
    if (i % 2) {
      for (auto& b : rec) b = std::uint8_t(rng());
    } else {
      Bytes good;
      content::AppendWeightedRecord(good, k, std::uint16_t(rng()), std::uint16_t(rng() % k));
      std::copy(good.begin(), good.end(), rec);
    }
    mask.insert(mask.end(), rec, rec + 10);
    mask.insert(mask.end(), {0, 0, 0});
    const std::uint16_t bg = std::uint16_t(rng()), colour = std::uint16_t(rng() | 1), alpha = std::uint16_t(rng() % 33);
    std::uint16_t out = 0;
    DrawShadowMask(0, mask.data(), mask.size(), 0, 0, 1, 1, &bg, 1, 1, 1, &out, colour, alpha, 0);
    const std::uint32_t w0 = rec[0] | rec[1] << 8 | rec[2] << 16 | std::uint32_t(rec[3]) << 24;
    const std::uint32_t gs0 = rec[4] | rec[5] << 8 | rec[6] << 16 | std::uint32_t(rec[7]) << 24,
                        bs0 = rec[8] | rec[9] << 8;
    const std::uint32_t cw = w0 & 0x7FF;
    std::uint64_t rs = 0, gs = 0, bs = 0;
    if (k > cw) {
      const std::uint32_t d = k - cw;
      const std::uint16_t s =
          std::uint16_t((((w0 & ~0x7FFu) / d) & 0xF800) | ((gs0 / d) & 0x07E0) | ((bs0 / d) & 0x1F));
      const std::uint16_t t = Blend(s, colour, alpha);
      rs = std::uint64_t(t & 0xF800) * d;
      gs = std::uint64_t(t & 0x07E0) * d;
      bs = std::uint64_t(t & 0x001F) * d;
    }
    const unsigned shift = ShiftTable[k];
    const std::uint16_t want = std::uint16_t((((rs + (bg & 0xF800u) * cw) >> shift) & 0xF800) |
                                             (((gs + (bg & 0x07E0u) * cw) >> shift) & 0x07E0) |
                                             (((bs + (bg & 0x001Fu) * cw) >> shift) & 0x001F));
    ASSERT_EQ(out, want) << i;
  }
}

TEST(ShadowMask, HostileStreamsStayInside) {
  std::mt19937 rng(5);
  for (int round = 0; round < 500; ++round) {
    Bytes mask(4 + rng() % 60);
    for (auto& b : mask) b = (rng() % 4) ? std::uint8_t(rng() % 6) : std::uint8_t(rng());
    std::vector<std::uint16_t> src(6 * 6 + 8, 0x7777), dst(4 * 4 + 8, 0x5555);
    DrawShadowMask(rng() & 1, mask.data(), mask.size(), 1, 1, 6, 6, src.data() + 4, 4, 4, 4, dst.data() + 4, 0x1234, 16,
                   0);
    DrawShadowMaskInPlace(rng() % 3, rng() % 3, 4, 4, mask.data(), mask.size(), 1, 1, 4, 4, dst.data() + 4, 4, 4,
                          dst.data() + 4, 0);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(dst[i], 0x5555);
      ASSERT_EQ(dst[20 + i], 0x5555);
    }
  }
}

TEST(ColumnShadowMask, WindowSkipsRowsAndColumns) {
  std::vector<content::MaskPoint> points;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) points.push_back({x, y, std::uint16_t(0x100 * (x + 1) + y + 1), 0});
  const Bytes mask = content::EncodeColumnShadowMask(2, points);
  std::vector<std::uint16_t> buf(16, 0);
  // Columns 1..2, rows 1..2, at (0, 0): mask (mx, my) lands at (mx - 1, my - 1).
  DrawShadowMaskInPlace(1, 1, 2, 2, mask.data(), mask.size(), 0, 0, 4, 4, buf.data(), 4, 4, buf.data(), 0);
  const std::vector<std::uint16_t> want = {0x202, 0x302, 0, 0, 0x203, 0x303, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(buf, want);
  // An empty column (offset 0) is passed over.
  const Bytes sparse = content::EncodeColumnShadowMask(2, {{2, 0, 0x42, 0}});
  std::vector<std::uint16_t> one(4, 0);
  DrawShadowMaskInPlace(0, 0, 4, 1, sparse.data(), sparse.size(), 0, 0, 4, 1, one.data(), 4, 1, one.data(), 0);
  EXPECT_EQ(one, (std::vector<std::uint16_t>{0, 0, 0x42, 0}));
}

TEST(PackedShadowMask, DeltaRecordsWindowAndMirror) {
  // Mask 4 wide, K = 4. (1, 0): red sum 40, c 0, pure red 10. (3, 0): red 2 less
  // (a negative byte delta) and c 2. Then K raised by 4 with a row change, and (0, 1)
  // with c raised to 8 of K = 8: the background plus the red sum carried over.
  const Bytes mask = {4, 0, 4, 0, 1, 0x00, 40, 0,    0, 0, 2, 0x01, 254, 0, 0,
                      2, 0, 0, 4, 0, 1,    0,  0x00, 0, 0, 0, 6,    0,   0, 0};
  std::vector<std::uint8_t> buf(Image16::BytesFor(4, 2), 0);
  auto* dst = reinterpret_cast<Image16*>(buf.data());
  dst->width = 4;
  dst->height = 2;
  std::vector<std::uint16_t> bg(4 * 2, Rgb(20, 40, 20));
  auto px = [&](int i, int j) { return std::uint16_t(buf[4 + 2 * (j * 4 + i)] | buf[5 + 2 * (j * 4 + i)] << 8); };
  DrawShadowMaskPacked(0, 0, 0, mask.data(), mask.size(), 0, 0, 4, 2, bg.data(), dst, buf.size(), 0, 0);
  EXPECT_EQ(px(1, 0), Rgb(10, 0, 0));
  EXPECT_EQ(px(3, 0), Rgb((38 + 20 * 2) / 4, 40 * 2 / 4, 20 * 2 / 4));
  EXPECT_EQ(px(0, 1), Rgb((38 + 20 * 8) / 8, 40, 20));
  EXPECT_EQ(px(0, 0), 0);
  std::fill(buf.begin() + 4, buf.end(), 0);
  // Mirrored with a = 0: mask column mx lands at 3 - mx.
  DrawShadowMaskPacked(0, 0, 1, mask.data(), mask.size(), 0, 0, 4, 2, bg.data(), dst, buf.size(), 0, 0);
  EXPECT_EQ(px(2, 0), Rgb(10, 0, 0));
  EXPECT_EQ(px(3, 1), Rgb((38 + 20 * 8) / 8, 40, 20));
  // A window from column 1: mask column mx lands at mx - 1, column 0 is left out.
  std::fill(buf.begin() + 4, buf.end(), 0);
  DrawShadowMaskPacked(1, 0, 0, mask.data(), mask.size(), 0, 0, 4, 2, bg.data(), dst, buf.size(), 0, 0);
  EXPECT_EQ(px(0, 0), Rgb(10, 0, 0));
  EXPECT_EQ(px(2, 0), Rgb((38 + 20 * 2) / 4, 40 * 2 / 4, 20 * 2 / 4));
}

TEST(ShadeKernels, RectsAndMasks) {
  std::vector<std::uint16_t> src = {0, 0xFFFF, 0xFFFF, 0};
  std::vector<std::uint16_t> dst(4, 7);
  ShadeRectKeyed(0, 0, 2, 2, 16, 2, src.data(), 0, 0, 2, dst.data());
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{7, Shade(0xFFFF, 16), Shade(0xFFFF, 16), 7}));
  ShadeRect(0, 0, 2, 2, 32, 2, src.data(), 0, 0, 2, dst.data());
  EXPECT_EQ(dst, (std::vector<std::uint16_t>(4, 1)));
  const Bytes mask = content::WriteImage8(2, 1, {}, {0, 3});
  std::vector<std::uint16_t> img = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  ShadeByMaskScaled(4, 1, 0x8000, -0, 16, reinterpret_cast<const Image8*>(mask.data()), mask.size(), img.data());
  // step 0.5: columns 0, 0, 1, 1 of the mask.
  EXPECT_EQ(img, (std::vector<std::uint16_t>{0xFFFF, 0xFFFF, Shade(0xFFFF, 16), Shade(0xFFFF, 16)}));
}

}  // namespace

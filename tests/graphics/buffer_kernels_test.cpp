// The RGB565 buffer kernels: rectangle copies, clears, fade, resampling, mirrors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/buffer_kernels.h"
#include "tools/content/picture_writers.h"

namespace {

using Px = std::vector<std::uint16_t>;

// An Image16 in a buffer of its own.
struct Pic16 {
  std::vector<std::uint8_t> bytes;
  Pic16(int w, int h, const Px& px = {}) : bytes(Image16::BytesFor(std::size_t(w), std::size_t(h)) + 64) {
    img()->width = std::uint16_t(w);
    img()->height = std::uint16_t(h);
    if (!px.empty()) std::memcpy(img()->pixels, px.data(), px.size() * 2);
  }
  Image16* img() { return reinterpret_cast<Image16*>(bytes.data()); }
  Px Pixels() { return Px(img()->pixels, img()->pixels + img()->width * img()->height); }
};

// An Image8 written by the game's own picture writer.
struct Pic8 {
  content::Bytes bytes;
  Pic8(int w, int h, const std::vector<std::uint8_t>& idx, const Px& pal)
      : bytes(content::WriteImage8(w, h, pal, idx)) {}
  const Image8* img() const { return reinterpret_cast<const Image8*>(bytes.data()); }
};

TEST(BlitRect16, Table) {
  const Px src = {1, 2, 3, 4, 5, 6};  // 3 x 2, packed
  struct Case {
    const char* what;
    int sx, sy, w, h, dx, dy;
    std::uint16_t flags;
    Px expected;  // 4 x 2 destination, starting all 9
  } cases[] = {
      {"plain", 0, 0, 3, 2, 1, 0, 0, {9, 1, 2, 3, 9, 4, 5, 6}},
      {"zero width copies nothing", 0, 0, 0, 2, 0, 0, 0, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"negative height copies nothing", 0, 0, 3, -1, 0, 0, 0, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"a width negative as 16 bits copies nothing", 0, 0, 0x18000, 1, 0, 0, 0, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"negative source column counts as 0, full width", -5, 0, 3, 1, 0, 0, 0, {1, 2, 3, 9, 9, 9, 9, 9}},
      {"negative destination counts as 0", 0, 1, 2, 1, -3, -1, 0, {4, 5, 9, 9, 9, 9, 9, 9}},
      {"mirror", 0, 0, 3, 1, 0, 0, kBlitMirror, {3, 2, 1, 9, 9, 9, 9, 9}},
      {"flip", 0, 0, 3, 2, 0, 0, kBlitFlip, {4, 5, 6, 9, 1, 2, 3, 9}},
      {"mirror and flip", 0, 0, 3, 2, 0, 0, kBlitMirror | kBlitFlip, {6, 5, 4, 9, 3, 2, 1, 9}},
  };
  for (const Case& c : cases) {
    Px dst(8, 9);
    BlitRect16(c.sx, c.sy, c.w, c.h, 3, src.data(), c.dx, c.dy, 4, dst.data(), c.flags);
    EXPECT_EQ(dst, c.expected) << c.what;
  }
}

TEST(BlitRect16, KeyedLeavesZeroOutOnLongRowsToo) {
  Px src(37), dst(37, 5);
  for (int i = 0; i < 37; ++i) src[i] = (i % 4 == 1) ? 0 : std::uint16_t(i + 100);
  BlitRect16Keyed(0, 0, 37, 1, 37, src.data(), 0, 0, 37, dst.data(), 0);
  for (int i = 0; i < 37; ++i) EXPECT_EQ(dst[i], i % 4 == 1 ? 5 : i + 100) << i;
  Px m(3, 5);
  const Px abc = {7, 0, 8};
  BlitRect16Keyed(0, 0, 3, 1, 3, abc.data(), 0, 0, 3, m.data(), kBlitMirror);
  EXPECT_EQ(m, (Px{8, 5, 7}));
  Px via(37, 5);
  MmxBlitRect16Keyed(0, 0, 37, 1, 37, src.data(), 0, 0, 37, via.data());
  EXPECT_EQ(via, dst);
}

// Every row width through the wide loops and their tails, against the pixel rule.
TEST(BlitRect16, KeyedMatchesThePixelRuleAtEveryWidth) {
  for (int w = 1; w <= 70; ++w) {
    Px src(std::size_t(w) * 2), dst(std::size_t(w) * 2 + 3, 9);
    for (int i = 0; i < w * 2; ++i) src[i] = (i % 3 == 0 || i % 17 == 5) ? 0 : std::uint16_t(0x8000 + i);
    Px expected = dst;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x)
        if (src[y * w + x]) expected[y * (w + 1) + 1 + x] = src[y * w + x];
    BlitRect16Keyed(0, 0, w, 2, w, src.data(), 1, 0, w + 1, dst.data(), 0);
    ASSERT_EQ(dst, expected) << w;
  }
}

TEST(BlitRect16, OverlapReportsWhatWasCovered) {
  const Px src = {0, 3, 0, 4};
  Px onZero = {5, 0, 5, 0};
  EXPECT_EQ(BlitRect16Overlap(0, 0, 4, 1, 4, src.data(), 0, 0, 4, onZero.data(), 0), 0);
  EXPECT_EQ(onZero, (Px{5, 3, 5, 4}));
  Px covered = {0, 0x10, 0, 0x01};
  EXPECT_EQ(BlitRect16Overlap(0, 0, 4, 1, 4, src.data(), 0, 0, 4, covered.data(), 0), 0x11);
}

TEST(ClearAndBytes, ClearsExactlyWhatIsAsked) {
  Px buf(12, 7);
  ClearRect16(-2, 1, 2, 2, 4, buf.data());
  EXPECT_EQ(buf, (Px{7, 7, 7, 7, 0, 0, 7, 7, 0, 0, 7, 7}));
  std::uint8_t bytes[9];
  std::memset(bytes, 0xAA, sizeof bytes);
  MmxZeroBytes(bytes + 1, 5);
  const std::uint8_t expected[9] = {0xAA, 0, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(std::memcmp(bytes, expected, 9), 0);
  std::uint8_t copy[9] = {};
  MmxCopyBytes(expected, copy, 7);
  EXPECT_EQ(std::memcmp(copy, expected, 7), 0);
  EXPECT_EQ(copy[7], 0);
}

TEST(FadeImageStep, StepsEachChannelTowardTheTarget) {
  Pic16 target(2, 1, {0xFFFF, 0x0000});
  Pic16 image(2, 1, {0x0000, 0x07E0});  // black toward white; pure green toward black
  FadeImageStep(target.img(), image.img());
  EXPECT_EQ(image.Pixels()[0], 0x0841);
  EXPECT_EQ(image.Pixels()[1], 61 << 5);
  for (int i = 1; i < 32; ++i) FadeImageStep(target.img(), image.img());
  EXPECT_EQ(image.Pixels(), target.Pixels());
  // Green never passes its target.
  Pic16 t2(1, 1, {1 << 5});
  Pic16 i2(1, 1, {0});
  FadeImageStep(t2.img(), i2.img());
  EXPECT_EQ(i2.Pixels()[0], 1 << 5);
}

TEST(Resample, BoxAverageLeavesZeroOut) {
  const std::uint16_t a = (10 << 11) | (20 << 5) | 3, b = (20 << 11) | (40 << 5) | 6, c = (0 << 11) | (3 << 5) | 9;
  Pic16 src(2, 2, {a, 0, b, c});
  std::uint16_t out = 0xDEAD;
  ResampleImage16(1, 1, 0, 2, src.img(), &out);
  EXPECT_EQ(out, ((30 / 3) << 11) | ((63 / 3) << 5) | (18 / 3));
  Pic16 zeros(2, 2, {0, 0, 0, 0});
  ResampleImage16(1, 1, 0, 2, zeros.img(), &out);
  EXPECT_EQ(out, 0);
  // Mirrored: each output row filled from its right end.
  Pic16 row(4, 1, {1, 1, 2, 2});
  std::uint16_t two[2];
  ResampleImage16(2, 1, 0, -2, row.img(), two);
  EXPECT_EQ(two[0], 2);
  EXPECT_EQ(two[1], 1);
}

TEST(Resample, StepsBelowOneAndBoxesPastThePictureStayInside) {
  Pic16 src(2, 1, {4, 8});
  std::uint16_t out[4] = {};
  ResampleImage16(4, 1, 0, 0, src.img(), out);  // step 0 counts as 1; columns past the picture give 0
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 8);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
}

// A step below one enlarges by the nearest pixel.
TEST(Resample, AStepOfAHalfDoublesEachPixel) {
  Pic16 src(2, 2, {1, 2, 3, 0});
  int si = 0;
  std::uint16_t sf = 0;
  ScaleStepFor(2.0, &si, &sf);
  std::uint16_t out[16] = {};
  ResampleImage16(4, 4, sf, si, src.img(), out);
  const std::uint16_t doubled[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 0, 0, 3, 3, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], doubled[i]) << i;
}

TEST(ScaleImage16, SizesAndBackground) {
  Pic16 src(5, 3, Px(15, 0x1084));
  Pic16 dst(5, 3);
  ScaleImage16(50, 0, src.img(), nullptr, dst.img());
  EXPECT_EQ(dst.img()->width, 2);
  EXPECT_EQ(dst.img()->height, 1);
  EXPECT_EQ(dst.Pixels()[0], 0x1084);
  ScaleImage16(0, 0, src.img(), nullptr, dst.img());
  EXPECT_EQ(dst.img()->width, 0);
  // A zero pixel counts as the background's pixel at the output position.
  Pic16 half(2, 2, {0, (20 << 11), 0, (20 << 11)});
  Pic16 back(1, 1, {(10 << 11)});
  Pic16 out(1, 1);
  ScaleImage16(50, 0, half.img(), back.img(), out.img());
  ASSERT_EQ(out.img()->width, 1);
  ASSERT_EQ(out.img()->height, 1);
  EXPECT_EQ(out.Pixels()[0], 15 << 11);
  int si;
  std::uint16_t sf;
  ScaleStepFor(0.5, &si, &sf);
  EXPECT_EQ(si, 2);
  EXPECT_EQ(sf, 0);
}

TEST(Image8Kernels, ScaledCopiesAndMirrors) {
  Px pal(256, 0);
  pal[1] = 0x1111;
  pal[2] = 0x2222;
  pal[3] = 0x3333;
  Pic8 img(4, 2, {1, 2, 3, 0, 3, 3, 3, 3}, pal);
  Px dst(4, 9);
  ScaleImage8To16(4, 1, 0, 1, 0, 0, img.img(), 4, 0, 0, dst.data());
  EXPECT_EQ(dst, (Px{0x1111, 0x2222, 0x3333, 0}));
  dst.assign(4, 9);
  ScaleImage8To16Keyed(4, 1, 0, -1, 0, 0, img.img(), 4, 0, 0, dst.data());
  EXPECT_EQ(dst, (Px{9, 0x3333, 0x2222, 0x1111}));
  dst.assign(4, 9);
  ScaleImage8To16(2, 1, 0, 2, 0, 0, img.img(), 4, 0, 0, dst.data());
  EXPECT_EQ(dst, (Px{0x1111, 0x3333, 9, 9}));
  Px cover = {0, 0x40, 0, 0};
  EXPECT_EQ(ScaleImage8To16Overlap(4, 1, 0, 1, 0, 0, img.img(), 4, 0, 0, cover.data()), 0x40);
  // Rows past the picture are not read.
  Px tall(4 * 4, 9);
  ScaleImage8To16(4, 4, 0, 1, 0, 0, img.img(), 4, 0, 0, tall.data());
  EXPECT_EQ(tall[2 * 4], 9);

  std::vector<std::uint8_t> mbytes(img.bytes.size());
  MirrorImage8(img.img(), reinterpret_cast<Image8*>(mbytes.data()));
  EXPECT_EQ(mbytes[516], 0);
  EXPECT_EQ(mbytes[517], 3);
  EXPECT_EQ(mbytes[519], 1);
  Pic16 p(3, 1, {1, 2, 3});
  Pic16 m(3, 1);
  MirrorImage16(p.img(), m.img());
  EXPECT_EQ(m.Pixels(), (Px{3, 2, 1}));
}

TEST(Softening, EdgesAndListedPixels) {
  // A 3 x 3 grid; the listed centre pixel is softened from its diagonals.
  const std::uint16_t w = 31 << 11;
  Pic16 src(3, 3, {w, 0, w, 0, 0, 0, w, 0, w});
  Pic16 dst(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::uint8_t list[] = {5, 0};  // position 0 + 5 - 1 = 4
  SmoothPixels(list, src.img(), dst.img());
  EXPECT_EQ(dst.Pixels()[4], 15 << 11);
  // A solid 6 x 6 square: only outline pixels next to a zero change.
  Pic16 sq(7, 7, Px(49, 0));
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) sq.img()->pixels[y * 7 + x] = w;
  Px canvas(9 * 9, w);
  SmoothEdges(sq.img(), 1, 1, 9, canvas.data());
  EXPECT_EQ(canvas[0], w);          // far from the outline
  EXPECT_EQ(canvas[4 * 9 + 4], w);  // the centre's neighbours were all set: softening keeps it
}

}  // namespace

namespace {

TEST(Softening, ALonePixelSoftensItsSpotTwiceAndItsNeighboursOnce) {
  const std::uint16_t red16 = 16 << 11;
  // 7 x 7 source drawn at (1, 1) of a 9 x 9 canvas of red 16, black under the pixel.
  auto run = [&](int sx, int sy) {
    Pic16 src(7, 7, Px(49, 0));
    src.img()->pixels[sy * 7 + sx] = 0xFFFF;
    Px canvas(81, red16);
    canvas[std::size_t((1 + sy) * 9 + 1 + sx)] = 0;
    SmoothEdges(src.img(), 1, 1, 9, canvas.data());
    return canvas;
  };
  Px c = run(3, 3);
  // Once across ((4 x 16) / 4 + 0) / 2 = 8, then once more down: (16 + 8) / 2 = 12.
  EXPECT_EQ(c[4 * 9 + 4], 12 << 11);
  EXPECT_EQ(c[4 * 9 + 3], red16);  // neighbours among equals stay as they are
  // Column 1 lies outside the scanned columns 2 to width - 3: nothing changes.
  c = run(1, 3);
  EXPECT_EQ(c[4 * 9 + 2], 0);
}

}  // namespace

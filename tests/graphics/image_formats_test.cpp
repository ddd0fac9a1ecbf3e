// Run-length picture decoders: the documented cases, bounds and hostile streams.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/image_formats.h"
#include "tools/content/picture_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the stream by hand rather than with the content writers: width, height and palette length
// in bytes, all little-endian 16-bit, then the palette and the codes. Two colours give a length of
// 4.
Bytes Rle8(std::uint16_t w, std::uint16_t h, std::vector<std::uint16_t> palette, Bytes stream) {
  Bytes b = {std::uint8_t(w),
             std::uint8_t(w >> 8),
             std::uint8_t(h),
             std::uint8_t(h >> 8),
             std::uint8_t(2 * palette.size()),
             std::uint8_t((2 * palette.size()) >> 8)};
  for (auto c : palette) b.insert(b.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

// Uses the same six-byte head with a palette length of 0. The codes are 16-bit units, where 0xFFFF
// opens a run followed by its value and its count.
Bytes Rle16(std::uint16_t w, std::uint16_t h, std::vector<std::uint16_t> codes) {
  Bytes b = {std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 0, 0};
  for (auto c : codes) b.insert(b.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
  return b;
}

// Fills destinations beforehand, so that any unit a decoder leaves alone, or writes by mistake,
// shows up.
constexpr std::uint16_t kCanary = 0xCAFE;

TEST(Rle8Image, RunCrossesRowPlainAndMirrored) {
  // FF 2 5 is a run of five pixels of colour 2. It fills row 0 and two pixels of row 1, and the
  // stream ends one pixel early.
  const Bytes src = Rle8(3, 2, {0x1111, 0x2222, 0x3333}, {0xFF, 2, 5});
  struct Case {
    // 0x80 leaves out the size head and bit 0 mirrors each row. Mirrored, the short second row
    // fills from the right, so the missing pixel is its left one.
    std::uint16_t flags;
    std::vector<std::uint16_t> want;  // 6 pixels after the head, kCanary untouched
  } cases[] = {
      {0x80, {0x3333, 0x3333, 0x3333, 0x3333, 0x3333, kCanary}},
      {0x81, {0x3333, 0x3333, 0x3333, kCanary, 0x3333, 0x3333}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint16_t> dst(6, kCanary);
    // A stream that ends early reports kDecodeShort but keeps the pixels already written.
    EXPECT_EQ(DecodeSprite8To16(src.data(), src.size(), 3, dst.data(), dst.size(), c.flags), kDecodeShort);
    EXPECT_EQ(dst, c.want) << c.flags;
  }
}

TEST(Rle16Image, HeadWrittenBelow0x80Only) {
  const Bytes src = Rle16(2, 2, {1, 2, 3, 4});
  std::vector<std::uint16_t> dst(6, kCanary);
  // With flags 0 the width and height come first, so a 2 by 2 picture needs 2 + 4 = 6 units,
  // exactly what dst holds.
  ASSERT_EQ(DecodePicture16(src.data(), src.size(), 2, dst.data(), dst.size(), 0), kDecodeDone);
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{2, 2, 1, 2, 3, 4}));
  // Refilling wipes the earlier result, so the last two units can prove that nothing is written
  // past four pixels.
  std::fill(dst.begin(), dst.end(), kCanary);
  ASSERT_EQ(DecodePicture16(src.data(), src.size(), 2, dst.data(), dst.size(), 0x80), kDecodeDone);
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{1, 2, 3, 4, kCanary, kCanary}));
  // 0x8000 and above are negative as signed 16-bit values: the head is written.
  ASSERT_EQ(DecodePicture16(src.data(), src.size(), 2, dst.data(), dst.size(), 0x8000), kDecodeDone);
  EXPECT_EQ(dst[0], 2);
}

TEST(Rle16Image, PitchGapUntouchedAndMirrorPerRow) {
  const Bytes src = Rle16(2, 3, {0xFFFF, 7, 3, 8, 9, 10});
  // The last row needs its width but not the rest of the pitch: 5 * 2 + 2 = 12 units.
  std::vector<std::uint16_t> dst(5 * 2 + 2, kCanary);
  ASSERT_EQ(DecodePicture16(src.data(), src.size(), 5, dst.data(), dst.size(), 0x81), kDecodeDone);
  // The run of three 7s crosses into row 1, giving rows 7 7, 7 8 and 9 10. Mirroring then reverses
  // each row by itself and not the run, hence 8 7 and 10 9.
  const std::vector<std::uint16_t> want = {7, 7, kCanary, kCanary, kCanary, 8, 7, kCanary, kCanary, kCanary, 10, 9};
  EXPECT_EQ(dst, want);
}

TEST(Rle8Image, ZeroCountRunAndOutOfPaletteIndex) {
  // FF 0 0 writes nothing; index 9 is beyond the 2 colours and gives 0.
  const Bytes src = Rle8(3, 1, {0x1111, 0x2222}, {0xFF, 0, 0, 1, 9, 0});
  std::vector<std::uint16_t> dst(3, kCanary);
  ASSERT_EQ(DecodeSprite8To16(src.data(), src.size(), 3, dst.data(), dst.size(), 0x80), kDecodeDone);
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{0x2222, 0, 0x1111}));

  // The 0xAA filling reveals which parts of the image the decoder leaves untouched.
  std::vector<std::uint8_t> buf(Image8::BytesFor(3, 1), 0xAA);
  auto* img = reinterpret_cast<Image8*>(buf.data());
  ASSERT_EQ(DecodeSprite8(src.data(), src.size(), img, buf.size(), 0), kDecodeDone);
  EXPECT_EQ(img->palette[1], 0x2222);
  EXPECT_EQ(img->palette[2], 0xAAAA);  // the rest of the palette is left as it was
  // The indices follow a 4-byte head and 256 two-byte colours, 4 + 512 = 516. This decoder stores
  // the raw index, so 9 survives although it has no colour.
  EXPECT_EQ(buf[516], 1);
  EXPECT_EQ(buf[517], 9);
  EXPECT_EQ(buf[518], 0);
}

TEST(ByteCodec, RunsAndExactLength) {
  // 7 stands for itself and FF 9 3 means three 9s. The closing 0xEE lies beyond the packed length
  // of 5 passed below, so it must not be read as data.
  const Bytes in = {7, 0xFF, 9, 3, 4, 0xEE};
  std::uint8_t out[8] = {};
  EXPECT_EQ(DecodeRle8(in.data(), out, 5, sizeof out), 5u);
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{7, 9, 9, 9, 4}));
  // A run cut by the packed length is dropped; the output capacity is kept.
  EXPECT_EQ(DecodeRle8(in.data(), out, 3, sizeof out), 1u);
  // The capacity of 2 leaves room for the 7 and one 9 of the run.
  EXPECT_EQ(DecodeRle8(in.data(), out, 5, 2), 2u);
}

TEST(Rle12Image, NibblePhaseCarriesAcrossRuns) {
  // 34 F2 FF: codes 0x234 and 0xFFF; the run's index and count then start mid-triple.
  std::vector<std::uint16_t> palette(0x235, 0);
  palette[0x234] = 0xABCD;
  palette[5] = 0x5555;
  Bytes src = {4, 0, 1, 0, std::uint8_t(2 * palette.size()), std::uint8_t((2 * palette.size()) >> 8)};
  for (auto c : palette) src.insert(src.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
  // 0x234, 0xFFF | index 5, count 3
  src.insert(src.end(), {0x34, 0xF2, 0xFF, 0x05, 0x00, 0x03});
  // The low nibble of F2 tops the 0x34 to make 0x234, and its high nibble starts 0xFFF, the code
  // that opens a run.
  std::vector<std::uint16_t> dst(4, kCanary);
  ASSERT_EQ(DecodePicture12(src.data(), src.size(), 4, dst.data(), dst.size(), 0x80), kDecodeDone);
  EXPECT_EQ(dst, (std::vector<std::uint16_t>{0xABCD, 0x5555, 0x5555, 0x5555}));
}

TEST(Decoders, RefuseWhatDoesNotFit) {
  // One run of sixteen 1s fills the 4 by 4 picture exactly, so the refusals below come from the
  // pitch, the capacity or the cut head and not from the codes.
  const Bytes src = Rle16(4, 4, {0xFFFF, 1, 16});
  std::vector<std::uint16_t> dst(64, kCanary);
  EXPECT_EQ(DecodePicture16(src.data(), src.size(), 3, dst.data(), dst.size(), 0x80), kDecodeRefused);  // pitch < W
  EXPECT_EQ(DecodePicture16(src.data(), src.size(), 4, dst.data(), 15, 0x80), kDecodeRefused);
  // With the size head the picture needs 16 + 2 = 18 units, one more than offered.
  EXPECT_EQ(DecodePicture16(src.data(), src.size(), 4, dst.data(), 17, 0), kDecodeRefused);
  EXPECT_EQ(DecodePicture16(src.data(), 5, 4, dst.data(), dst.size(), 0x80), kDecodeRefused);  // head cut
  EXPECT_EQ(dst[0], kCanary);
  // A palette running past the data is refused before the size head is written.
  const Bytes cut = {2, 0, 2, 0, 8, 0, 1, 0};
  for (auto fn : {DecodeSprite8To16, DecodePicture12}) {
    EXPECT_EQ(fn(cut.data(), cut.size(), 2, dst.data(), dst.size(), 0), kDecodeRefused);
    EXPECT_EQ(dst[0], kCanary);
    EXPECT_EQ(dst[1], kCanary);
  }
  // The same picture is accepted with exactly 16 units, which shows that the limits above are
  // tight.
  EXPECT_EQ(DecodePicture16(src.data(), src.size(), 4, dst.data(), 16, 0x80), kDecodeDone);
}

TEST(Decoders, HostileStreamsStayInside) {
  // Over-long runs, truncated runs and a palette length beyond the data, with
  // canaries on both sides of the destination.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const std::uint16_t w = 1 + rng() % 9, h = 1 + rng() % 9, pitch = w + rng() % 3;
    // The palette length is left out here, so the first random bytes serve as it. With fewer than
    // two of them the head itself is cut.
    Bytes src = {std::uint8_t(w), 0, std::uint8_t(h), 0};
    const std::size_t n = rng() % 80;
    // About two bytes in three are 0xFF, to make runs, nested escapes and runs cut by the end
    // frequent.
    for (std::size_t i = 0; i < n; ++i) src.push_back((rng() % 3) ? 0xFF : std::uint8_t(rng()));
    // Flags 1 include the size head, so dst has exactly the room for the larger of the two calls.
    // Four canaries stand on each side of it.
    const std::size_t units = DecodedUnits(w, h, pitch, 1);
    std::vector<std::uint16_t> buf(units + 8, kCanary);
    std::uint16_t* dst = buf.data() + 4;
    for (auto fn : {DecodePicture16, DecodeSprite8To16, DecodePicture12}) {
      // The results are ignored because any of them is acceptable for random input. What counts is
      // that no canary changes.
      fn(src.data(), src.size(), pitch, dst, units, 1);
      fn(src.data(), src.size(), pitch, dst, units, 0x81);
      for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(buf[i], kCanary);
        ASSERT_EQ(buf[units + 4 + i], kCanary);
      }
    }
  }
}

TEST(Writers, RoundTripRandomPictures) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + rng() % 40, h = 1 + rng() % 12;
    std::vector<std::uint16_t> pixels(std::size_t(w) * h), palette(1 + rng() % 256);
    std::vector<std::uint8_t> indices(pixels.size());
    for (auto& c : palette) c = std::uint16_t(rng());
    // Puts the 16-bit escape value in the palette, where it is an ordinary colour and must come
    // through unchanged.
    palette[0] = 0xFFFF;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Long runs and single pixels, 0xFFFF among them.
      if (i && rng() % 3) {
        pixels[i] = pixels[i - 1];
        indices[i] = indices[i - 1];
      } else {
        // A literal pixel equal to the escape value must still survive the round trip, so it is
        // made common.
        pixels[i] = (rng() % 5) ? std::uint16_t(rng()) : 0xFFFF;
        // With a full palette of 256 the last index is 255, the escape of the 8-bit stream, so one
        // new index in four aims at it.
        indices[i] = std::uint8_t((rng() % 4) ? rng() % palette.size() : palette.size() - 1);
      }
    }
    for (bool mirror : {false, true}) {
      std::vector<std::uint16_t> want(pixels.size()), got(pixels.size(), kCanary);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // The expected picture is built from the source alone: with width 4, column 1 goes to
          // column 2 when mirrored.
          const std::size_t s = std::size_t(y) * w + x, d = std::size_t(y) * w + (mirror ? w - 1 - x : x);
          want[d] = pixels[s];
        }
      const Bytes a = content::EncodeRle16Image(w, h, pixels);
      ASSERT_EQ(DecodePicture16(a.data(), a.size(), w, got.data(), got.size(), 0x80 | mirror), kDecodeDone);
      EXPECT_EQ(got, want);

      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          want[std::size_t(y) * w + (mirror ? w - 1 - x : x)] = palette[indices[std::size_t(y) * w + x]];
      const Bytes b = content::EncodeRle8Image(w, h, palette, indices);
      ASSERT_EQ(DecodeSprite8To16(b.data(), b.size(), w, got.data(), got.size(), 0x80 | mirror), kDecodeDone);
      EXPECT_EQ(got, want);

      // These indices stay below 256, so the 12-bit escape 0xFFF does not occur as a literal here.
      std::vector<std::uint16_t> wide(indices.begin(), indices.end());
      const Bytes c = content::EncodeRle12Image(w, h, palette, wide);
      ASSERT_EQ(DecodePicture12(c.data(), c.size(), w, got.data(), got.size(), 0x80 | mirror), kDecodeDone);
      EXPECT_EQ(got, want);
    }
    // Rle7 and the byte codec.
    std::vector<std::uint8_t> bytes(pixels.size());
    // The 7-bit format is checked with doubled indices, even values from 0 to 254, which is what
    // the decoder is expected to return.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(2 * (indices[i] % 128));
    const Bytes r7 = content::EncodeRle7Image(w, h, {}, bytes);
    std::vector<std::uint8_t> half(kHalfPaletteHeadBytes + bytes.size());
    ASSERT_EQ(DecodeSprite7(r7.data(), r7.size(), half.data(), half.size()), kDecodeDone);
    EXPECT_EQ(std::vector<std::uint8_t>(half.begin() + kHalfPaletteHeadBytes, half.end()), bytes);
    const Bytes packed = content::EncodeRle8(indices);
    // Four spare bytes let an overlong result show in the returned count instead of being stopped
    // by the capacity.
    std::vector<std::uint8_t> unpacked(indices.size() + 4);
    EXPECT_EQ(DecodeRle8(packed.data(), unpacked.data(), std::uint32_t(packed.size()), unpacked.size()),
              indices.size());
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), unpacked.begin()));
  }
}

TEST(Writers, Image8AndSpriteFileLayouts) {
  const Bytes b8 = content::WriteImage8(2, 1, {0x1234}, {0, 0});
  ASSERT_EQ(b8.size(), 518u);
  EXPECT_EQ(reinterpret_cast<const Image8*>(b8.data())->palette[0], 0x1234);
  const Bytes img = content::WriteImage16(1, 1, {0x4321});
  const Bytes spr = content::WriteSpriteFile(sprite_file::kTypeImage16, img, {}, sprite_file::kMaskRows);
  // A head of 32 bytes, then the image: 4 bytes of size and one 16-bit pixel.
  ASSERT_EQ(spr.size(), 32u + 6u);
  EXPECT_EQ(spr[0], 32);
  EXPECT_EQ(spr[3], 0);
  EXPECT_EQ(spr[4] | spr[5] << 8, 8);  // the empty mask in the unread head bytes
  EXPECT_EQ(spr[7], 0x10);
  EXPECT_EQ(spr[32], 1);
  const Bytes mask = {1, 2, 3};
  const Bytes withMask = content::WriteSpriteFile(sprite_file::kTypeImage16, img, mask, sprite_file::kMaskColumns);
  // Bytes 4 and 5 hold the mask offset. The mask follows the image, 32 + 6 = 38.
  EXPECT_EQ(withMask[4] | withMask[5] << 8, 38);
  EXPECT_EQ(withMask[38], 1);
  // A mask beyond 64 KiB cannot be addressed.
  EXPECT_TRUE(content::WriteSpriteFile(0, Bytes(70000, 0), mask, 0x10).empty());
}

}  // namespace

// Frame-animation player, delta kernels and hit masks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/frame_anim.h"
#include "tools/content/anim_writer.h"
#include "tools/content/picture_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using content::PutU16;
using content::PutU32;

// Builds the 20-byte head these tests use: 'F' first, frame count at 4, width at 6, height at 8
// and, at 16, the unpack size that InitFrameAnimPitched returns. Bytes not set here stay zero.
Bytes Head(std::uint16_t frames, std::uint16_t w, std::uint16_t h, std::uint32_t unpack = 64) {
  Bytes b(20, 0);
  b[0] = 'F';
  content::SetU16(b, 4, frames);
  content::SetU16(b, 6, w);
  content::SetU16(b, 8, h);
  content::SetU32(b, 16, unpack);
  return b;
}
// The stored length counts the chunk's own six head bytes (type, a zero, 32-bit length) as well as
// the payload, so an empty chunk has length 6.
void Chunk(Bytes& b, std::uint8_t type, const Bytes& payload) {
  b.push_back(type);
  b.push_back(0);
  PutU32(b, std::uint32_t(6 + payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
}
Bytes Palette(std::vector<std::uint16_t> colours) {
  Bytes p;
  for (auto c : colours) PutU16(p, c);
  return p;
}
// A type-1 chunk: the record's size is the chunk length.
void Delta(Bytes& b, std::uint32_t start, const Bytes& packets) {
  b.push_back(1);
  b.push_back(0);
  // Ten is the six chunk head bytes plus the four bytes of start. A record handed to a kernel
  // begins at this length field, two bytes into the chunk, so its packets end at length - 2: for
  // {0, 1, 1} the length is 13 and the record is 4 + 4 + 3 = 11 bytes.
  PutU32(b, std::uint32_t(10 + packets.size()));
  PutU32(b, start);
  b.insert(b.end(), packets.begin(), packets.end());
}

// Pixels start at 0, so one the player left alone still reads 0.
struct Target {
  std::vector<std::uint16_t> px;
  explicit Target(std::size_t n) : px(n, 0) {}
};

// Decodes one frame and hands back the player's result: 0 after a frame with more to follow, 1
// after the last one, -1 on refusal.
int Step(FrameAnimPlayer& p, const Bytes& anim, Target& t, std::uint16_t pitch, std::uint16_t x = 0,
         std::uint16_t y = 0) {
  std::uint8_t scratch[256];
  return DecodeFrameAnim(&p, anim.data(), anim.size(), x, y, pitch, t.px.data(), t.px.size(), scratch, sizeof scratch);
}

TEST(FrameAnim, WrapsAfterLastFrame) {
  Bytes a = Head(3, 2, 1);
  Chunk(a, 4, Palette({0, 0x1111, 0x2222, 0x3333}));
  // A packet is skip, count, then that many palette indices: {0, 1, 1} skips nothing and writes
  // index 1 to pixel 0. The three frames hit the same pixel, so its colour tells which one was
  // drawn.
  Delta(a, 0, {0, 1, 1});
  Delta(a, 0, {0, 1, 2});
  Delta(a, 0, {0, 1, 3});
  FrameAnimPlayer p{};
  Target t(2);
  EXPECT_EQ(Step(p, a, t, 2), 0);
  EXPECT_EQ(t.px[0], 0x1111);
  EXPECT_EQ(Step(p, a, t, 2), 0);
  EXPECT_EQ(Step(p, a, t, 2), 1);
  EXPECT_EQ(t.px[0], 0x3333);
  EXPECT_EQ(Step(p, a, t, 2), 0);  // frame 0 again, with the palette kept across the wrap
  EXPECT_EQ(t.px[0], 0x1111);
}

TEST(FrameAnim, PaletteThenEmptyFrame) {
  Bytes a = Head(2, 2, 1);
  Chunk(a, 4, Palette({0, 0x4444}));
  Chunk(a, 0, {});
  Delta(a, 1, {0, 1, 1});
  FrameAnimPlayer p{};
  Target t(2);
  // One call reads past the palette, which is not a frame, and stops after the type-0 chunk, which
  // counts as a frame but draws nothing. That is why three chunks make up two frames.
  EXPECT_EQ(Step(p, a, t, 2), 0);
  EXPECT_EQ(t.px, (std::vector<std::uint16_t>{0, 0}));
  EXPECT_EQ(p.paletteColours, 2);
  EXPECT_EQ(Step(p, a, t, 2), 1);
  EXPECT_EQ(t.px, (std::vector<std::uint16_t>{0, 0x4444}));
}

TEST(FrameAnim, DeltaBeforeAnyPaletteDrawsNothing) {
  Bytes a = Head(1, 2, 1);
  Delta(a, 0, {0, 2, 1, 1});
  FrameAnimPlayer p{};
  Target t(2);
  // A missing palette is not a failure: the frame still counts and, being the only one, returns 1.
  EXPECT_EQ(Step(p, a, t, 2), 1);
  EXPECT_EQ(t.px, (std::vector<std::uint16_t>{0, 0}));
}

TEST(DeltaFrame, PacketsFollowWidthAndWindow) {
  // Width 4, start 6, skip 1, count 3: pixels 7, 8 and 9.
  Bytes rec;
  PutU32(rec, 10 + 5);
  PutU32(rec, 6);
  rec.insert(rec.end(), {1, 3, 1, 1, 1});
  const Bytes pal = Palette({0, 0x7777});
  std::vector<std::uint16_t> flat(16, 0);
  DrawDeltaFrame(4, 4, rec.data(), rec.size(), flat.data(), pal.data(), 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(flat[i], (i >= 7 && i <= 9) ? 0x7777 : 0) << i;
  // Pitch 10, x = 2, y = 1: columns 5, 2 and 3 of rows 2, 3 and 3.
  std::vector<std::uint16_t> win(60, 0);
  // Positions advance over the 4-wide frame, not over the pitch: pixel 7 is column 3 of row 1 and
  // goes to (1 + 1) x 10 + 2 + 3 = 25, while pixels 8 and 9 open row 2 at 3 x 10 + 2 = 32. The
  // single run of three is thus split over two target rows.
  DrawDeltaFrameWindow(4, 4, rec.data(), rec.size(), 2, 1, 10, win.data(), pal.data(), 2);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(win[i], (i == 25 || i == 32 || i == 33) ? 0x7777 : 0) << i;
}

TEST(DeltaFrame, EndRuleAndPixelLimit) {
  // The record ends after the first packet (size - 2 = 11): the second is not read.
  Bytes rec;
  PutU32(rec, 13);
  PutU32(rec, 0);
  // If it were read, the second packet would colour pixel 1, so the 0 expected there shows that
  // the size field ends the reading, not the length of the buffer.
  rec.insert(rec.end(), {0, 1, 1, 0, 1, 1});
  const Bytes pal = Palette({0, 0x7777});
  std::vector<std::uint16_t> px(4, 0);
  DrawDeltaFrame(4, 1, rec.data(), rec.size(), px.data(), pal.data(), 2);
  EXPECT_EQ(px, (std::vector<std::uint16_t>{0x7777, 0, 0, 0}));
  // Packets addressing beyond width x height stop there.
  Bytes wide;
  PutU32(wide, 10 + 10);
  PutU32(wide, 2);
  wide.insert(wide.end(), {0, 8, 1, 1, 1, 1, 1, 1, 1, 1});
  // The frame has four pixels, so a run of eight from pixel 2 may fill only 2 and 3. The two extra
  // entries catch a write past the frame.
  std::vector<std::uint16_t> guard(6, 0);
  DrawDeltaFrame(2, 2, wide.data(), wide.size(), guard.data(), pal.data(), 2);
  EXPECT_EQ(guard, (std::vector<std::uint16_t>{0, 0, 0x7777, 0x7777, 0, 0}));
}

TEST(FrameAnim, RefusesNarrowPitchBadMagicAndBrokenChunks) {
  Bytes a = Head(1, 4, 1);
  Chunk(a, 4, Palette({0, 1}));
  Delta(a, 0, {0, 4, 1, 1, 1, 1});
  FrameAnimPlayer p{};
  // Eight pixels are two rows at pitch 4. A window at x = 5 would end its row at 9, beyond both
  // the pitch and the target.
  Target t(8);
  // A pitch of 3 cannot hold a row of 4. The refusal has to come before any drawing or counting,
  // hence the checks on the pixels and the frame number.
  EXPECT_EQ(Step(p, a, t, 3), -1);
  EXPECT_EQ(t.px, std::vector<std::uint16_t>(8, 0));
  EXPECT_EQ(p.frame, 0);
  // A window that does not fit the target.
  EXPECT_EQ(Step(p, a, t, 4, 5, 0), -1);
  Bytes bad = a;
  bad[0] = 'G';
  EXPECT_EQ(Step(p, bad, t, 4), -1);
  // Zero-length and overlong chunks end the call instead of looping.
  for (std::uint32_t len : {0u, 3u, 1000u}) {
    Bytes broken = Head(2, 4, 1);
    Chunk(broken, 4, Palette({0, 1}));
    // Only type and length are written, with no payload. Lengths 0 and 3 are shorter than the
    // six-byte chunk head, and 1000 runs past the data.
    broken.insert(broken.end(), {7, 0});
    PutU32(broken, len);
    FrameAnimPlayer q{};
    EXPECT_EQ(Step(q, broken, t, 4), -1) << len;
    EXPECT_EQ(q.frame, 0);
  }
  // More frames in the head than chunks in the file.
  Bytes shortAnim = Head(5, 4, 1);
  // The first call uses up the only chunk and returns 0, since frame 1 of 5 is not the last. The
  // second finds nothing left to read.
  Chunk(shortAnim, 0, {});
  FrameAnimPlayer r{};
  EXPECT_EQ(Step(r, shortAnim, t, 4), 0);
  EXPECT_EQ(Step(r, shortAnim, t, 4), -1);
}

TEST(FrameAnim, PackedAndPlainDrawTheSame) {
  std::mt19937 rng(9);
  const int w = 13, h = 7;
  std::vector<std::uint16_t> palette(256);
  // The low bit keeps the random colours from being 0, so once palette[0] is cleared, index 0
  // alone maps to 0.
  for (auto& c : palette) c = std::uint16_t(rng() | 1);
  palette[0] = 0;
  std::vector<std::vector<std::uint8_t>> frames(6, std::vector<std::uint8_t>(w * h, 0));
  // Frame 0 is all new values. Later frames keep about two thirds of the previous pixels, and
  // about a quarter of the new values are forced to 255, so the deltas hold both unchanged
  // stretches and fresh bytes.
  for (std::size_t f = 0; f < frames.size(); ++f)
    for (int i = 0; i < w * h; ++i)
      frames[f][i] = (f && rng() % 3) ? frames[f - 1][i] : std::uint8_t((rng() % 4) ? rng() % 256 : 255);
  // Copied after the loop, so frame 4 still derives from the frame 3 replaced here.
  frames[3] = frames[2];  // an empty frame
  const Bytes plain = content::WriteFrameAnim(w, h, palette, frames, content::AnimPacking::Plain);
  const Bytes packed = content::WriteFrameAnim(w, h, palette, frames, content::AnimPacking::Packed);
  ASSERT_FALSE(plain.empty());
  // A player carries its position from call to call, so each of the three needs its own state and
  // its own target.
  FrameAnimPlayer p1{}, p2{}, p3{};
  std::vector<std::uint16_t> a(w * h), b(w * h), own(w * h);
  InitFrameAnimPitched(&p1, w, plain.data(), plain.size(), a.data(), a.size(), false);
  // The returned size is what the scratch buffer must hold to unpack a frame.
  const std::uint32_t unpack = InitFrameAnimPitched(&p2, w, packed.data(), packed.size(), b.data(), b.size(), false);
  std::vector<std::uint8_t> scratch(unpack);
  InitFrameAnimPitched(&p3, w, packed.data(), packed.size(), own.data(), own.size(), false);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const int want = f + 1 == frames.size() ? 1 : 0;
    ASSERT_EQ(DecodeFrameAnim(&p1, plain.data(), plain.size(), 0, 0, w, a.data(), a.size(), nullptr, 0), want);
    ASSERT_EQ(
        DecodeFrameAnim(&p2, packed.data(), packed.size(), 0, 0, w, b.data(), b.size(), scratch.data(), scratch.size()),
        want);
    // Without a scratch buffer the player allocates one for the packed frame.
    ASSERT_EQ(DecodeFrameAnim(&p3, packed.data(), packed.size(), 0, 0, w, own.data(), own.size(), nullptr, 0), want);
    // Deltas build on the pixels already drawn, so the whole picture is compared after each frame,
    // not just at the end.
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(a[i], palette[frames[f][i]]) << f << " " << i;
    ASSERT_EQ(a, b);
    ASSERT_EQ(a, own);
  }
}

TEST(FrameAnim, InitClearsTargetBySpriteMode) {
  Bytes a = Head(1, 2, 2, 99);
  std::vector<std::uint16_t> t(8, 0x5555);
  FrameAnimPlayer p{};
  EXPECT_EQ(InitFrameAnimPitched(&p, 3, a.data(), a.size(), t.data(), t.size(), false), 99u);
  // The clear covers pitch x height = 3 x 2 = 6 pixels, including the column beyond the width. The
  // last two keep their fill.
  EXPECT_EQ(t, (std::vector<std::uint16_t>{0, 0, 0, 0, 0, 0, 0x5555, 0x5555}));
  std::fill(t.begin(), t.end(), 0x5555);
  InitFrameAnimPitched(&p, 3, a.data(), a.size(), t.data(), t.size(), true);
  // In sprite mode the first two entries hold 2 and 2, matching the head's width and height,
  // instead of 0.
  EXPECT_EQ(t, (std::vector<std::uint16_t>{2, 2, 0, 0, 0, 0, 0x5555, 0x5555}));
}

TEST(DeltaKernels, EightBitBackgroundUnpackAndExpand) {
  Bytes rec;
  PutU32(rec, 10 + 5);
  PutU32(rec, 1);
  rec.insert(rec.end(), {1, 3, 1, 0, 2});
  const Bytes pal = Palette({0, 0x1111, 0x2222});
  std::vector<std::uint8_t> idx(6, 9);
  DrawDeltaFrame8(3, 2, rec.data(), rec.size(), idx.data());
  // Start 1 plus skip 1 gives pixels 2 to 4. This kernel stores index 0 like the others.
  EXPECT_EQ(idx, (std::vector<std::uint8_t>{9, 9, 1, 0, 2, 9}));
  // The lone 6 sits at pixel 3, where the record has index 0, so it shows that the background is
  // read at the same position as the target.
  const std::vector<std::uint16_t> bg = {5, 5, 5, 6, 5, 5};
  std::vector<std::uint16_t> px(6, 7);
  DrawDeltaFrameOverBackground(3, 2, rec.data(), rec.size(), px.data(), pal.data(), 3, bg.data());
  EXPECT_EQ(px, (std::vector<std::uint16_t>{7, 7, 0x1111, 6, 0x2222, 7}));
  // A packed record unpacks to size - 8 packet bytes after its head.
  Bytes packed;
  // The size describes the unpacked record, 8 + 5 = 13 bytes, although only four packed bytes
  // follow.
  PutU32(packed, 8 + 5);
  PutU32(packed, 0);
  packed.insert(packed.end(), {0xFF, 4, 5, 0x21});
  std::vector<std::uint8_t> out(16, 0);
  EXPECT_EQ(UnpackDeltaFrame(packed.data(), packed.size(), out.data(), out.size()), 13u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 8, out.begin() + 13), (std::vector<std::uint8_t>{4, 4, 4, 4, 4}));
  // A short buffer cuts the result to its capacity.
  EXPECT_EQ(UnpackDeltaFrame(packed.data(), packed.size(), out.data(), 10), 10u);
  std::vector<std::uint16_t> expanded(3);
  // Index 200 lies beyond the three palette colours and expands to 0.
  const std::uint8_t src[] = {2, 1, 200};
  ExpandIndices(src, expanded.data(), pal.data(), 3, 3);
  EXPECT_EQ(expanded, (std::vector<std::uint16_t>{0x2222, 0x1111, 0}));
}

TEST(DeltaKernels, RowDeltaFrame) {
  // Rows 1 and 2: row 1 from x = 1 (skip 1, then 2 indices), row 2 from x = 0
  // (count 1, index 0 taking the background), ending after a skip byte.
  Bytes rec(4, 0);
  PutU16(rec, 1);
  PutU16(rec, 2);
  PutU16(rec, 1);
  PutU16(rec, 4);
  PutU16(rec, 0);
  PutU16(rec, 4);
  // Row 1 starts at column 1 and skips 1, so indices 1 and 2 land on pixels 6 and 7. In row 2,
  // index 0 puts the background's 5 on pixel 8, and the final 3 is a skip with no count after it.
  const Bytes packets = {1, 2, 1, 2, 0, 1, 0, 3};
  const Bytes pal = Palette({0, 0x1111, 0x2222});
  std::vector<std::uint16_t> px(4 * 3, 7), bg(4 * 3, 5);
  DrawRowDeltaFrame(rec.data(), rec.size(), packets.data(), packets.size(), px.data(), pal.data(), 3, 4, 3, bg.data());
  EXPECT_EQ(px, (std::vector<std::uint16_t>{7, 7, 7, 7, 7, 7, 0x1111, 0x2222, 5, 7, 7, 7}));
}

TEST(FrameAnim, ToSpriteLayout) {
  Bytes a = Head(1, 2, 2);
  Chunk(a, 4, Palette({0, 0x1111}));
  Chunk(a, 0x10, {0xAB, 0xCD});
  Delta(a, 0, {0, 4, 1, 1, 1, 1});
  FrameAnimPlayer p{};
  // A 32-byte head and four 16-bit pixels, 40 bytes in all; the last check offers 39 and is
  // refused.
  std::vector<std::uint8_t> spr(32 + 8, 0);
  ASSERT_EQ(DecodeFrameAnimToSprite(&p, a.data(), a.size(), spr.data(), spr.size(), nullptr, 0), 0);
  EXPECT_EQ(spr[0], 32);
  EXPECT_EQ(spr[3], 1);
  EXPECT_EQ(spr[4], 4);  // width x height as 24 bits
  EXPECT_EQ(spr[7], 0x10);
  // The pixels at 32; the mask copied to 16 + width x height lands inside the head here.
  EXPECT_EQ(spr[32] | spr[33] << 8, 0x1111);
  EXPECT_EQ(spr[38] | spr[39] << 8, 0x1111);
  EXPECT_EQ(DecodeFrameAnimToSprite(&p, a.data(), a.size(), spr.data(), 39, nullptr, 0), -1);
}

TEST(MaskHit, CellsAndBounds) {
  // 3 x 2 cells; cell (2, 1) is bit 5 of byte 0.
  const Bytes mask = content::EncodeHitMask(3, 2, {false, false, false, false, false, true});
  // Four head bytes, then one bit per cell: six cells fit in one byte.
  ASSERT_EQ(mask.size(), 5u);
  EXPECT_EQ(mask[4], 1 << 5);
  // A cell covers 4 x 4 pixels, so (8, 4) to (11, 7) fall in cell (2, 1), bit 1 x 3 + 2 = 5. The
  // mask ends at x = 12 and y = 8.
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{-1, 0, false}, {8, 4, true},   {11, 7, true}, {12, 0, false},
               {8, 8, false},  {0, -4, false}, {7, 4, false}};
  for (const auto& c : cases) EXPECT_EQ(MaskHit(mask.data(), mask.size(), c.x, c.y), c.hit) << c.x << "," << c.y;
  // A head claiming more cells than the member holds never reads past it.
  Bytes cut = content::EncodeHitMask(100, 100, std::vector<bool>(10000, true));
  // Two cell bytes remain, enough for cells 0 to 15. Cell (99, 99) is bit 9999 and lies far
  // outside them.
  cut.resize(6);
  EXPECT_TRUE(MaskHit(cut.data(), cut.size(), 0, 0));
  EXPECT_FALSE(MaskHit(cut.data(), cut.size(), 4 * 99, 4 * 99));
  // Five pixels need two cells, and pixel 4 is the first of the second cell.
  const Bytes fromPixels = content::HitMaskFromPixels(5, 1, {false, false, false, false, true});
  EXPECT_FALSE(MaskHit(fromPixels.data(), fromPixels.size(), 0, 0));
  EXPECT_TRUE(MaskHit(fromPixels.data(), fromPixels.size(), 4, 0));
}

}  // namespace

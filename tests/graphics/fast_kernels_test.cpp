// The shadow-mask pass, the glyph-font text and the sprite decode give exactly the
// pixels of their plain one-at-a-time forms, on made and on mangled inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "graphics/sprite_object.h"
#include "os/le_bytes.h"
#include "tests/graphics/plain_kernels.h"
#include "tools/content/font_writer.h"
#include "tools/content/picture_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A few bytes of a made stream changed, so every branch of a reader meets bad data.
void Mangle(Bytes& b, std::mt19937& rng, std::size_t keepHead) {
  if (b.size() <= keepHead) return;
  const int n = int(rng() % 4);
  for (int i = 0; i < n; ++i) b[keepHead + rng() % (b.size() - keepHead)] = std::uint8_t(rng());
  if (rng() % 4 == 0) b.resize(keepHead + rng() % (b.size() - keepHead + 1));
}

std::vector<std::uint16_t> Noise(std::size_t n, std::mt19937& rng) {
  std::vector<std::uint16_t> v(n);
  for (auto& p : v) p = std::uint16_t(rng());
  return v;
}

// Runs body once on each path of the pulled shadow records the processor has.
template <typename Body>
void ForEachShadowMaskPath(Body body) {
  const bool before = ShadowMaskBitOps();
  for (const bool bitOps : {false, true}) {
    if (!SetShadowMaskBitOps(bitOps)) continue;
    SCOPED_TRACE(bitOps ? "bit deposit and extract" : "shifts");
    body();
  }
  SetShadowMaskBitOps(before);
}

TEST(FastKernels, ShadowMaskMatchesPlainPass) {
  ForEachShadowMaskPath([] {
    std::mt19937 rng(11);
    for (int round = 0; round < 1500; ++round) {
      const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
      const std::uint16_t k = std::uint16_t(round % 7 == 0 ? 1 + rng() % 3000 : 1u << (1 + rng() % 10));
      std::vector<content::MaskPoint> points;
      const int count = int(rng() % (w * h + 1));
      for (int i = 0; i < count; ++i)
        points.push_back({int(rng() % (w + 4)), int(rng() % (h + 300)) % (h + 2), std::uint16_t(rng()),
                          std::uint16_t(rng() % (k + 1))});
      Bytes mask = content::EncodeShadowMask(k, points);
      if (round % 3 == 0) Mangle(mask, rng, 4);
      const int pitch = w + int(rng() % 3), srcPitch = w + 8, srcRows = h + 8;
      const std::vector<std::uint16_t> src = Noise(std::size_t(srcPitch) * srcRows, rng);
      const std::vector<std::uint16_t> start = Noise(std::size_t(pitch) * h, rng);
      std::vector<std::uint16_t> fast = start, want = start;
      const std::uint16_t mirror = std::uint16_t(rng() % 2), colour = std::uint16_t(rng() % 3 ? rng() : 0),
                          alpha = std::uint16_t(rng() % 40);
      const int x = int(rng() % 12) - 2, y = int(rng() % 12) - 2, width = std::max(1, w - int(rng() % 3));
      DrawShadowMask(mirror, mask.data(), mask.size(), x, y, srcPitch, srcRows, src.data(), pitch, width, h,
                     fast.data(), colour, alpha, 0);
      plain::ShadowMask(mirror, mask.data(), mask.size(), x, y, srcPitch, srcRows, src.data(), pitch, width, h,
                        want.data(), colour, alpha);
      ASSERT_EQ(fast, want) << "round " << round;
      // Drawn over itself, as the scenery overlays are: a record reads what the
      // records before it wrote.
      DrawShadowMask(mirror, mask.data(), mask.size(), 0, 0, pitch, h, fast.data(), pitch, width, h, fast.data(),
                     colour, alpha, 0);
      plain::ShadowMask(mirror, mask.data(), mask.size(), 0, 0, pitch, h, want.data(), pitch, width, h, want.data(),
                        colour, alpha);
      ASSERT_EQ(fast, want) << "in place, round " << round;
    }
  });
}

// The pulled records at the edges of their arithmetic: weight scales that are no
// power of two (no shift), scales past the reciprocal table, weights at and past the
// scale, and stored sums at their widest, so a channel's field is at its fullest.
TEST(FastKernels, ShadowMaskPullAtItsLimits) {
  struct Case {
    std::uint16_t k;                 // the scale the mask claims
    std::uint32_t c;                 // the record's weight
    std::uint32_t red, green, blue;  // the stored sums
  };
  const Case cases[] = {
      {2, 1, 1, 1, 1},
      {1024, 0, 31 * 1024, 63 * 1024, 31 * 1024},
      {1024, 1023, 0x1FFFFF, 0xFFFFFFFFu >> 5, 0xFFFF},
      {2047, 0, 0x1FFFFF, 0x1FFFFF, 0xFFFF},
      {2048, 0, 0x1FFFFF, 0x200000, 0xFFFF},
      {2049, 1, 0x1FFFFF, 0x7FFFFFF, 0xFFFF},
      {3000, 2047, 12345, 67890, 4321},
      {65535, 0, 0x1FFFFF, 0x7FFFFFF, 0xFFFF},
      {65535, 2047, 0x1FFFFF, 0x7FFFFFF, 0xFFFF},
      {5, 7, 100, 200, 300},
  };
  ForEachShadowMaskPath([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "k " << c.k << " c " << c.c);
      Bytes mask = content::EncodeShadowMask(1024, {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
      ASSERT_FALSE(mask.empty());
      le::PutU16(mask.data() + 2, c.k);
      // Each record follows its one-byte advance.
      ASSERT_EQ(mask.size(), 4 + 3 * 11 + 3u);
      for (std::size_t at = 5; at + 10 <= mask.size() - 3; at += 11) {
        le::PutU32(mask.data() + at, (c.c & 0x7FF) | c.red << 11);
        le::PutU32(mask.data() + at + 4, c.green << 5);
        le::PutU16(mask.data() + at + 8, std::uint16_t(c.blue));
      }
      for (const std::uint16_t colour : {0xFFFF, 0x0001, 0xF800, 0x07E0}) {
        const std::vector<std::uint16_t> src = {0, 0xFFFF, 0x0000, 0x8410, 0, 0xFFFF, 0x0000, 0x8410};
        std::vector<std::uint16_t> fast(4, 0x1234), want = fast;
        DrawShadowMask(0, mask.data(), mask.size(), 0, 0, 4, 2, src.data(), 4, 4, 1, fast.data(), colour, 32, 0);
        plain::ShadowMask(0, mask.data(), mask.size(), 0, 0, 4, 2, src.data(), 4, 4, 1, want.data(), colour, 32);
        ASSERT_EQ(fast, want) << "colour " << colour;
      }
    }
  });
}

// A font of random glyphs up to 40 wide (so a row spans words), some with edges.
Bytes RandomFont(std::mt19937& rng) {
  std::array<content::FontEntry, 256> entries{};
  for (int c = 'A'; c <= 'H'; ++c) {
    content::GlyphImage g;
    g.width = 1 + int(rng() % 40);
    g.height = 1 + int(rng() % 12);
    g.advance = std::uint8_t(rng() % 30);
    g.overlap = std::uint8_t(rng() % 4);
    g.pixels.resize(std::size_t(g.width) * g.height);
    for (auto& p : g.pixels) p = std::uint8_t(rng() % 3);
    if (rng() % 2) {
      g.k = std::uint16_t(1u << (1 + rng() % 4));
      for (int e = 0; e < 6; ++e) {
        const int ex = int(rng() % (g.width + 2)), ey = int(rng() % (g.height + 2));
        const auto m0 = std::uint8_t(rng() % (g.k + 1)), m1 = std::uint8_t(rng() % (g.k + 1));
        // The edge list cannot code (0, 0) or one place twice: the writer would refuse the whole font.
        const bool taken = std::any_of(g.edges.begin(), g.edges.end(),
                                       [&](const content::GlyphImage::Edge& d) { return d.x == ex && d.y == ey; });
        if ((ex || ey) && !taken) g.edges.push_back({ex, ey, m0, m1});
      }
    }
    entries[c].glyph = g;
  }
  entries[' '].advance = 5;
  return content::WriteGlyphFont(entries);
}

// Plane A's bits added to plane B in every glyph: the writer keeps the planes
// apart, a hostile font need not.
void OverlapPlanes(Bytes& font) {
  if (font.size() < 1024) return;
  for (int c = 'A'; c <= 'H'; ++c) {
    const std::size_t at = le::U32(font.data() + 4 * c) & 0xFFFFFF;
    if (at == 0 || font.size() - at < 8) continue;
    const std::size_t planeBytes = 2 * ((le::U16(font.data() + at) + 15) / 16) * le::U16(font.data() + at + 2);
    if ((font.size() - at - 8) / 2 < planeBytes) continue;
    for (std::size_t i = 0; i < planeBytes; ++i) font[at + 8 + planeBytes + i] |= font[at + 8 + i];
  }
}

// Each lane width the processor has: the 16-lane path is taken where it can be.
class GlyphTextLanes : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!SetTextLanes(GetParam())) GTEST_SKIP() << "the processor has no " << GetParam() << "-lane path";
  }
  void TearDown() override { SetTextLanes(before_); }
  int before_ = TextLanes();
};

TEST_P(GlyphTextLanes, GlyphTextMatchesPlainDrawing) {
  ASSERT_EQ(TextLanes(), GetParam());
  std::mt19937 rng(12);
  const char* texts[] = {"ABCDEFGH", "HGFE DCBA", "A/3BC/1D", "AAAA  HHHH", "EBH/", "Z A Z"};
  for (int round = 0; round < 600; ++round) {
    Bytes font = RandomFont(rng);
    ASSERT_FALSE(font.empty()) << "round " << round;
    if (round % 5 == 1) OverlapPlanes(font);
    if (round % 4 == 0) Mangle(font, rng, 1024);
    const int w = 1 + int(rng() % 120), h = 1 + int(rng() % 20), pitch = w + int(rng() % 9);
    const std::vector<std::uint16_t> start = Noise(std::size_t(pitch) * h, rng);
    std::vector<std::uint16_t> fast = start, want = start;
    const TextTarget tf{fast.data(), pitch, w, h}, tw{want.data(), pitch, w, h};
    const int x = int(rng() % 60) - (round % 3 == 0 ? 0x10020 : 10), y = int(rng() % 24) - 6;
    const char* text = texts[round % 6];
    if (round % 2) {
      const std::uint16_t c1 = std::uint16_t(rng()), c2 = std::uint16_t(rng());
      DrawItemText(c1, c2, font.data(), font.size(), x, y, tf, text);
      plain::ItemText(c1, c2, font.data(), font.size(), x, y, tw, text);
    } else {
      const unsigned l1 = rng() % 36, l2 = rng() % 36;
      DrawItemTextShaded(l1, l2, font.data(), font.size(), x, y, tf, text);
      plain::ItemTextShaded(l1, l2, font.data(), font.size(), x, y, tw, text);
    }
    ASSERT_EQ(fast, want);
  }
}

// A column window of one record: the plain glyph drawn whole, then only the window's
// columns kept (edge pixels included).
TEST_P(GlyphTextLanes, ClippedRecordMatchesPlainWindow) {
  std::mt19937 rng(14);
  for (int round = 0; round < 400; ++round) {
    Bytes font = RandomFont(rng);
    ASSERT_FALSE(font.empty()) << "round " << round;
    if (round % 5 == 1) OverlapPlanes(font);
    const std::size_t at = font.size() >= 1024 ? le::U32(font.data() + 4 * ('A' + round % 8)) & 0xFFFFFF : 0;
    plain::Glyph g;
    if (at == 0 || !plain::ParseGlyph(font.data() + at, font.size() - at, g)) continue;
    const int w = 1 + int(rng() % 60), h = 1 + int(rng() % 16), pitch = w + int(rng() % 5);
    const std::vector<std::uint16_t> start = Noise(std::size_t(pitch) * h, rng);
    std::vector<std::uint16_t> fast = start, whole = start, want = start;
    const TextTarget tf{fast.data(), pitch, w, h}, tw{whole.data(), pitch, w, h};
    const int x = int(rng() % 40), y = int(rng() % 12) - 4, from = int(rng() % 20) - 2, width = int(rng() % 18);
    if (round % 2) {
      const std::uint16_t c1 = std::uint16_t(rng()), c2 = std::uint16_t(rng());
      DrawItemTextClipped(c1, c2, font.data() + at, font.size() - at, x, y, tf, from, width);
      plain::DrawGlyph(g, x - from, y, tw, plain::ColourPainter{c1, c2, true});
    } else {
      const unsigned l1 = rng() % 36, l2 = rng() % 36;
      DrawItemTextShadedClipped(l1, l2, font.data() + at, font.size() - at, x, y, tf, from, width);
      plain::DrawGlyph(g, x - from, y, tw, plain::ShadePainter{l1, l2});
    }
    for (int r = 0; r < h; ++r)
      for (int c = std::max(0, x); c <= std::min(w - 1, x + width); ++c)
        want[std::size_t(r) * pitch + c] = whole[std::size_t(r) * pitch + c];
    ASSERT_EQ(fast, want) << "round " << round;
  }
}

// Glyphs the text keeps in expanded form (up to 16 x 32, edges inside their rows and
// lanes, weights that add up): drawn again and again with either painter, changed in
// place, and replaced by new fonts that may take the same address. With fewer
// columns, pixels and edges stay in the first ones.
Bytes NarrowFont(std::mt19937& rng, int columns = 16) {
  std::array<content::FontEntry, 256> entries{};
  for (int c = 'A'; c <= 'H'; ++c) {
    content::GlyphImage g;
    g.width = 1 + int(rng() % columns);
    g.height = 1 + int(rng() % 32);
    g.advance = std::uint8_t(rng() % 18);
    g.overlap = std::uint8_t(rng() % 3);
    g.pixels.resize(std::size_t(g.width) * g.height);
    for (auto& p : g.pixels) p = std::uint8_t(rng() % 3);
    g.k = std::uint16_t(c == 'H' ? 3 : 1u << (rng() % 11));  // 'H': not a power of two
    for (int e = 0; e < 12; ++e) {
      const int m0 = int(rng() % (std::min(255, int(g.k)) + 1));
      const int m1 = int(rng() % (std::min(255, int(g.k) - m0) + 1));
      g.edges.push_back({int(rng() % columns), int(rng() % g.height), std::uint8_t(m0), std::uint8_t(m1)});
    }
    std::sort(g.edges.begin(), g.edges.end(),
              [](const auto& a, const auto& b) { return a.y * 16 + a.x < b.y * 16 + b.x; });
    g.edges.erase(std::unique(g.edges.begin(), g.edges.end(),
                              [](const auto& a, const auto& b) { return a.x == b.x && a.y == b.y; }),
                  g.edges.end());
    if (!g.edges.empty() && g.edges[0].x == 0 && g.edges[0].y == 0) g.edges.erase(g.edges.begin());
    entries[c].glyph = g;
  }
  return content::WriteGlyphFont(entries);
}

// Whether the text by the kernels equals the plain drawing on a noise target 20 to
// 19 + widths wide, at x 0..29 and y from yFrom in ySpan rows: in rounds 0 and 1 of
// every four coloured (round 0 without the target's colour under the edges), else
// shaded, with random colours or levels.
bool MatchesPlainDrawing(const Bytes& font, int round, int widths, int yFrom, int ySpan, std::mt19937& rng) {
  const int w = 20 + int(rng() % unsigned(widths)), h = 1 + int(rng() % 40), pitch = w + int(rng() % 5);
  const std::vector<std::uint16_t> start = Noise(std::size_t(pitch) * h, rng);
  std::vector<std::uint16_t> fast = start, want = start;
  const TextTarget tf{fast.data(), pitch, w, h}, tw{want.data(), pitch, w, h};
  const int x = int(rng() % 30), y = int(rng() % unsigned(ySpan)) + yFrom;
  const char* text = round % 3 ? "ABCDEFGH" : "HAG/2BED";
  if (round % 4 < 2) {
    const std::uint16_t c1 = std::uint16_t(rng()), c2 = std::uint16_t(rng());
    const int sx = round % 4 ? x : -x;
    DrawItemText(c1, c2, font.data(), font.size(), sx, y, tf, text);
    plain::ItemText(c1, c2, font.data(), font.size(), sx, y, tw, text);
  } else {
    const unsigned l1 = rng() % 36, l2 = rng() % 36;
    DrawItemTextShaded(l1, l2, font.data(), font.size(), x, y, tf, text);
    plain::ItemTextShaded(l1, l2, font.data(), font.size(), x, y, tw, text);
  }
  return fast == want;
}

TEST_P(GlyphTextLanes, ExpandedGlyphsFollowTheirRecords) {
  std::mt19937 rng(15);
  Bytes font;
  for (int round = 0; round < 300; ++round) {
    if (round % 10 == 0) font = NarrowFont(rng);
    if (round % 20 == 10) OverlapPlanes(font);  // pixels darkened by both planes and an edge
    ASSERT_GE(font.size(), 1024u);
    if (round % 10 == 5) {
      // A plane word and an edge weight change under the same address.
      const std::size_t at = le::U32(font.data() + 4 * ('A' + rng() % 8)) & 0xFFFFFF;
      font[at + 8 + rng() % 4] ^= 0x5A;
      font[font.size() - 1 - rng() % 8] ^= 0x01;
    }
    ASSERT_TRUE(MatchesPlainDrawing(font, round, 140, -4, 16, rng)) << "round " << round;
  }
}

// Glyphs drawn in their first 8 or 12 lanes only (two rows' last four may go together),
// from any first row, so a pair or a last row alone starts anywhere.
TEST_P(GlyphTextLanes, GlyphsInTheirFirstLanesMatchPlainDrawing) {
  std::mt19937 rng(16);
  for (int round = 0; round < 300; ++round) {
    Bytes font = NarrowFont(rng, round % 2 ? 12 : 8);
    if (round % 10 == 4) OverlapPlanes(font);
    ASSERT_TRUE(MatchesPlainDrawing(font, round, 100, -12, 24, rng)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(FastKernels, GlyphTextLanes, ::testing::Values(8, 16));

// The decode of spr over noise gives the plain decode's result and pixels.
void ExpectPlainSprite8To16(const Bytes& spr, int w, int h, std::uint16_t pitch, std::uint16_t flags,
                            std::mt19937& rng) {
  const std::size_t units = DecodedUnits(std::uint16_t(w), std::uint16_t(h), pitch, flags);
  std::vector<std::uint16_t> fast = Noise(units, rng), want = fast;
  const int got = DecodeSprite8To16(spr.data(), spr.size(), pitch, fast.data(), fast.size(), flags);
  ASSERT_EQ(got, plain::Sprite8To16(spr.data(), spr.size(), pitch, want.data(), want.size(), flags));
  ASSERT_EQ(fast, want);
}

// Runs of every length (a few past 255, so the writer splits them), literal
// stretches longer than a wide step, index 0xFF, pictures past one decode chunk.
// The parameter: bit 0 the wide palette map, bit 1 the AVX2 copies.
class SpriteMaps : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!SetSpriteMapWide(Wide())) GTEST_SKIP() << "the processor has no wide palette map";
    if (!SetSpriteDecodeAvx2(Avx2())) GTEST_SKIP() << "the processor has no AVX2";
  }
  void TearDown() override {
    SetSpriteMapWide(wideBefore_);
    SetSpriteDecodeAvx2(avx2Before_);
  }
  bool Wide() const { return (GetParam() & 1) != 0; }
  bool Avx2() const { return (GetParam() & 2) != 0; }
  bool wideBefore_ = SpriteMapWide();
  bool avx2Before_ = SpriteDecodeAvx2();
};

TEST_P(SpriteMaps, SpriteDecodeMatchesPlainDecode) {
  ASSERT_EQ(SpriteMapWide(), Wide());
  ASSERT_EQ(SpriteDecodeAvx2(), Avx2());
  std::mt19937 rng(13);
  for (int round = 0; round < 800; ++round) {
    const int w = 1 + int(rng() % (round % 5 == 0 ? 150 : 40)), h = 1 + int(rng() % (round % 5 == 0 ? 90 : 12));
    std::vector<std::uint16_t> palette(1 + rng() % 256);
    for (auto& c : palette) c = std::uint16_t(rng());
    std::vector<std::uint8_t> idx(std::size_t(w) * h);
    const unsigned stay = rng() % 100;  // how often a pixel repeats the one before
    for (std::size_t i = 0; i < idx.size(); ++i)
      idx[i] = (i && rng() % 100 < stay) ? idx[i - 1] : std::uint8_t(rng() % (palette.size() + 3));
    Bytes spr = content::EncodeRle8Image(w, h, palette, idx);
    ASSERT_FALSE(spr.empty());
    if (round % 3 == 0) Mangle(spr, rng, 6 + 2 * palette.size());
    const std::uint16_t pitch = std::uint16_t(w + int(rng() % 5));
    const std::uint16_t flags = std::uint16_t((round & 1 ? kDecodeMirror : 0) | (round & 2 ? kDecodeNoHead : 0));
    ExpectPlainSprite8To16(spr, w, h, pitch, flags, rng);
    if (HasFatalFailure()) FAIL() << "round " << round;
  }
}

// Flags one or two bytes apart: index 0xFF (always a run), runs of 255 and more,
// single literals between them, so a window's 0xFF bytes are heads, indices and
// counts in every mix.
TEST_P(SpriteMaps, CloseRunFlagsMatchPlainDecode) {
  std::mt19937 rng(19);
  std::vector<std::uint16_t> palette(256);
  for (auto& c : palette) c = std::uint16_t(rng());
  for (int round = 0; round < 60; ++round) {
    const int w = 40 + int(rng() % 120), h = 8 + int(rng() % 40);
    std::vector<std::uint8_t> idx;
    while (idx.size() < std::size_t(w) * h) {
      switch (rng() % 4) {
        case 0: idx.push_back(0xFF); break;
        case 1: idx.insert(idx.end(), 250 + rng() % 20, std::uint8_t(rng() % 3 ? 0xFE : 0xFF)); break;
        case 2: idx.insert(idx.end(), 1 + rng() % 6, std::uint8_t(rng())); break;
        default: idx.push_back(std::uint8_t(rng() % 0xFF));
      }
    }
    idx.resize(std::size_t(w) * h);
    Bytes spr = content::EncodeRle8Image(w, h, palette, idx);
    ASSERT_FALSE(spr.empty());
    if (round % 4 == 3) Mangle(spr, rng, 6 + 2 * palette.size());
    const std::uint16_t pitch = std::uint16_t(w + int(rng() % 3));
    const std::uint16_t flags = std::uint16_t((round & 1 ? kDecodeMirror : 0) | kDecodeNoHead);
    ExpectPlainSprite8To16(spr, w, h, pitch, flags, rng);
    if (HasFatalFailure()) FAIL() << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(FastKernels, SpriteMaps, ::testing::Values(0, 1, 2, 3));

// Every colour: the darkening the sprite palettes take before a decode.
TEST(FastKernels, DarkenedPaletteMatchesPlainDarkening) {
  std::vector<std::uint16_t> fast(65536), want(65536);
  for (std::size_t i = 0; i < fast.size(); ++i) fast[i] = want[i] = std::uint16_t(i);
  DarkenRow565(std::int32_t(fast.size()), fast.data());
  plain::DarkenRow565(std::int32_t(want.size()), want.data());
  ASSERT_EQ(fast, want);
}

// Counts that end inside a wide step darken exactly count colours and leave the rest.
TEST(FastKernels, DarkenedPaletteStopsAtItsCount) {
  std::mt19937 rng(17);
  for (const std::int32_t count : {0, 1, 7, 8, 9, 15, 17, 199, 256}) {
    std::vector<std::uint16_t> fast = Noise(264, rng), want = fast;
    DarkenRow565(count, fast.data() + 1);
    plain::DarkenRow565(count, want.data() + 1);
    ASSERT_EQ(fast, want) << count;
  }
}

TEST(FastKernels, ShadeFactorsMatchTheTable) {
  for (unsigned level = 0; level <= 32; ++level)
    for (unsigned c = 0; c < 64; ++c) {
      const std::uint16_t v = std::uint16_t((c * ShadeFactors[level].m + ShadeFactors[level].r) >> 10);
      ASSERT_EQ(v << 5, ShadeTable[level].green[c]) << level << " " << c;
      if (c < 32) { ASSERT_EQ(std::max<std::uint16_t>(v, 1), ShadeTable[level].blue[c]) << level << " " << c; }
    }
}

}  // namespace

// Glyph-font drawing, shading and measuring, the outline kernel, and the
// fixed-record font with its printers.
#include "graphics/glyph_font.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "graphics/buffer_kernels.h"
#include "graphics/primitives.h"
#include "graphics/shade_kernels.h"
#include "graphics/unchecked_reader.h"
#include "os/le_bytes.h"

namespace {

using namespace glyph_font;

struct Glyph {
  const std::uint8_t* rec;
  std::size_t len;
  int w, h, advance, overlap;
  std::size_t wordsPerRow;
  const std::uint8_t* planeA;
  const std::uint8_t* planeB;
  std::uint32_t k;
  std::size_t edgeAt;  // the edge stream, from rec
};

[[gnu::always_inline]] inline bool ParseGlyph(const std::uint8_t* rec, std::size_t len, Glyph& g) {
  if (!rec || len < kRecordHeadBytes) return false;
  g.rec = rec;
  g.len = len;
  g.w = le::U16(rec);
  g.h = le::U16(rec + 2);
  g.advance = rec[4];
  g.overlap = rec[5];
  g.wordsPerRow = (std::size_t(g.w) + 15) / 16;
  const std::size_t planeBytes = 2 * g.wordsPerRow * g.h;
  if (len - kRecordHeadBytes < 2 * planeBytes + 2) return false;
  g.planeA = rec + kRecordHeadBytes;
  g.planeB = g.planeA + planeBytes;
  g.k = le::U16(g.planeB + planeBytes);
  g.edgeAt = kRecordHeadBytes + 2 * planeBytes + 2;
  return true;
}

// The glyph of a character, or false with its advance.
bool LookUp(const std::uint8_t* font, std::size_t fontLen, std::uint8_t c, Glyph& g, int& advance) {
  advance = 0;
  if (!font || fontLen < kTableBytes) return false;
  const std::uint32_t entry = le::U32(font + 4 * c);
  const std::uint32_t offset = entry & 0xFFFFFF;
  advance = int(entry >> 24);
  if (offset == 0 || offset >= fontLen) return false;
  return ParseGlyph(font + offset, fontLen - offset, g);
}

// Calls onChar(character) for each character, following the spacing rule.
template <typename OnChar>
void WalkText(const char* text, int& spacing, OnChar onChar) {
  if (!text) return;
  for (const unsigned char* t = reinterpret_cast<const unsigned char*>(text); *t; ++t) {
    if (*t == '/') {
      if (t[1] == 0) return;
      if (t[1] >= '0' && t[1] <= '9') spacing = t[1] - '0';
      ++t;
      continue;
    }
    onChar(*t);
  }
}

// What a glyph pixel does to the destination: Plane for plane pixels, Edge for edge pixels.
#if defined(__SSE2__)
// Shade on eight pixels through a level's exact 16-bit factor, kept in registers.
struct Shade8 {
  __m128i m, r;
  explicit Shade8(unsigned level) {
    const ShadeFactor f = ShadeFactors[level > 32 ? 32 : level];
    m = _mm_set1_epi16(std::int16_t(f.m));
    r = _mm_set1_epi16(std::int16_t(f.r));
  }
  __m128i operator()(__m128i p) const { return Lanes(p, m, r, _mm_set1_epi16(1)); }
  // Each lane by its own factor (m, r) and least blue (1, or 0 where m = 1024 and
  // r = 0 give the lane back as it was).
  static __m128i Lanes(__m128i p, __m128i m, __m128i r, __m128i blueFloor) {
    auto channel = [&](__m128i c) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, m), r), 10); };
    const __m128i red = channel(_mm_srli_epi16(p, 11));
    const __m128i green = channel(_mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(0x3F)));
    const __m128i blue = _mm_max_epi16(channel(_mm_and_si128(p, _mm_set1_epi16(0x1F))), blueFloor);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
  }
};

// Lane i of eight set where bit 7 - i of bits is.
inline __m128i Lanes8(unsigned bits) {
  const __m128i bit = _mm_setr_epi16(0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1);
  return _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(std::int16_t(bits)), bit), bit);
}

// a where mask is set, else b.
inline __m128i Select8(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#endif

struct ColourPainter {
  std::uint16_t c1, c2;
  bool mixWithDst;
  void Plane(std::uint16_t& p, bool planeB) const { p = planeB ? c1 : c2; }
#if defined(__SSE2__)
  // The plane values of eight pixels, A's then B's.
  struct Vector {
    __m128i a, b;
    __m128i A(__m128i) const { return a; }
    __m128i B(__m128i) const { return b; }
  };
  Vector Vectors() const { return {_mm_set1_epi16(std::int16_t(c2)), _mm_set1_epi16(std::int16_t(c1))}; }
#endif
  void Edge(std::uint16_t& p, int m0, int m1, int m2, unsigned shift) const {
    const std::uint16_t bg = mixWithDst ? p : c1;
    auto mix = [&](int mask) {
      const std::int64_t v =
          (std::int64_t(m1) * (c1 & mask) + std::int64_t(m2) * (c2 & mask) + std::int64_t(m0) * (bg & mask)) >> shift;
      return std::uint16_t(std::clamp<std::int64_t>(v, 0, mask) & mask);
    };
    p = std::uint16_t(mix(0xF800) | mix(0x07E0) | mix(0x001F));
  }
};

struct ShadePainter {
  unsigned l1, l2;
  void Plane(std::uint16_t& p, bool planeB) const { p = Shade(p, planeB ? l1 : l2); }
#if defined(__SSE2__)
  struct Vector {
    Shade8 a, b;
    __m128i A(__m128i p) const { return a(p); }
    __m128i B(__m128i p) const { return b(p); }
  };
  Vector Vectors() const { return {Shade8(l2), Shade8(l1)}; }
#endif
  void Edge(std::uint16_t& p, int, int m1, int m2, unsigned shift) const {
    const std::int64_t level = (std::int64_t(m1) * l1 + std::int64_t(m2) * l2) >> shift;
    p = Shade(p, unsigned(std::clamp<std::int64_t>(level, 0, 32)));
  }
};

// Eight glyph columns from c0 of one plane row, column c0 in the top bit.
unsigned PlaneBits8(const Glyph& g, const std::uint8_t* words, int c0) {
  const std::size_t at = std::size_t(c0) / 16;
  const int shift = c0 % 16;
  std::uint32_t w = std::uint32_t(le::U16(words + 2 * at)) << 16;
  if (shift > 8 && at + 1 < g.wordsPerRow) w |= le::U16(words + 2 * (at + 1));
  return (w << shift) >> 24;
}

#if defined(__SSE2__)
// Eight pixels, top bit first: where a is set plane A's value, then where b is set plane B's.
template <typename Vector>
void PaintPlanes8(std::uint16_t* p, unsigned a, unsigned b, const Vector& paint) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i ma = Lanes8(a), mb = Lanes8(b);
  v = Select8(ma, paint.A(v), v);
  v = Select8(mb, paint.B(v), v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

#if defined(__SSE2__)
// The widest lanes the text kernels take: AVX2's 16 where the processor has them.
struct TextLaneState {
  bool avx2 = __builtin_cpu_supports("avx2");
};
TextLaneState gLanes;

// A whole narrow glyph laid out as 16-lane rows for the painters last used, so a row
// is a few loads, blends and a store, edges included: per row each lane's shade
// factor, or its colour and the sums its edge mixes with the target. An entry is
// found by the record's address and used only while the record's bytes match its
// copy, so a font freed, reloaded or changed in place never draws from a stale one.
constexpr int kExpandedRows = 32;
constexpr std::size_t kExpandedBytes = 512;
constexpr std::size_t kExpandedSets = 64;  // of two entries each

// One shade pass over a row: each lane's factor and least blue.
struct ShadeRow {
  alignas(32) std::uint16_t m[16], r[16], blueFloor[16];
};
constexpr ShadeFactor kKeepFactor{1024, 0};  // (c x 1024 + 0) >> 10 = c for every c < 64
// A shade pass over lanes 8..11 of every row, row r's at 4 r, so the two rows' four
// load as one register.
struct ShadeTails {
  alignas(16) std::uint16_t m[4 * (kExpandedRows + 1)], r[4 * (kExpandedRows + 1)], blueFloor[4 * (kExpandedRows + 1)];
};

// A coloured row: out = (target & keep) | value, and where mixLanes is set the edge
// mixed with the target: (sum + m0 x background) >> shift for each channel's sum of
// the two colours.
struct ColourRow {
  alignas(32) std::uint16_t keep[16], value[16], mixLanes[16], red[16], green[16], blue[16], m0[16];
};
// What a row does: the first pass over all its lanes (or a coloured row), and the
// second pass or the mixed edges of its first or second eight lanes. Eight lanes
// with nothing to do take the first pass too, as keeping factors or keep masks,
// which is cheaper than testing them.
constexpr std::uint8_t kShadeRow = 1, kSecondFirst = 2, kSecondSecond = 4;  // shadeWork
constexpr std::uint8_t kPaintRow = 1, kMixFirst = 2, kMixSecond = 4;        // colourWork

struct ExpandedGlyph {
  const std::uint8_t* rec = nullptr;  // null: empty
  std::size_t used = 0;               // bytes of the record the expansion read
  std::uint8_t bytes[kExpandedBytes] = {};
  int h = 0;
  std::uint32_t k = 0;
  unsigned shift = 0;
  // Lane i in bit 15 - i: the planes (inside the glyph's columns) and the edges.
  std::uint16_t planeA[kExpandedRows] = {}, planeB[kExpandedRows] = {}, edges[kExpandedRows] = {};
  std::uint8_t m0[kExpandedRows][16] = {}, m1[kExpandedRows][16] = {};
  int lanes = 16;  // 8, 12 or 16: the first lanes any row draws in
  // The shade painter's, for its levels: a pixel darkens by plane A, plane B and its
  // edge in turn, so pass k of a row gives each lane the k-th of its factors, and the
  // lanes with fewer the factor that keeps them: no lane masks, no blends. Levels that
  // darken a pixel three times (hostile) leave the glyph to the plain drawing.
  bool shadeReady = false, shadeFits = false;
  unsigned l1 = 0, l2 = 0;
  std::uint8_t shadeWork[kExpandedRows] = {};  // kShadeRow, kSecondFirst, kSecondSecond
  ShadeRow shade[kExpandedRows][2] = {};
  ShadeTails shadeTails[2] = {};
  // The colour painter's, for its colours and mixing.
  bool colourReady = false, mix = false;
  std::uint16_t c1 = 0, c2 = 0;
  std::uint8_t colourWork[kExpandedRows] = {};  // kPaintRow, kMixFirst, kMixSecond
  ColourRow colour[kExpandedRows] = {};
};

struct ExpandedGlyphState {
  std::array<std::array<ExpandedGlyph, 2>, kExpandedSets> sets{};
  std::array<std::uint8_t, kExpandedSets> older{};  // the entry of each set to replace next
};
ExpandedGlyphState gExpanded;

// Glyphs up to 16 columns wide (one plane word a row) whose 16 lanes lie inside the
// target row: the word is the row's mask, so a row is one pass over 16 pixels.
template <typename Painter>
void DrawNarrowSse2(const Glyph& g, unsigned keep, int rowFirst, int rowLast, std::uint16_t* at, int pitch,
                    const Painter& paint) {
  const auto vec = paint.Vectors();
  const std::uint8_t *planeA = g.planeA, *planeB = g.planeB;
  for (int row = rowFirst; row <= rowLast; ++row) {
    const unsigned a = le::U16(planeA + 2 * row) & keep, b = le::U16(planeB + 2 * row) & keep;
    std::uint16_t* p = at + std::ptrdiff_t(row) * pitch;
    if ((a | b) >> 8) PaintPlanes8(p, a >> 8, b >> 8, vec);
    if ((a | b) & 0xFF) PaintPlanes8(p + 8, a & 0xFF, b & 0xFF, vec);
  }
}

// Lane i set where bit 15 - i of w is.
[[gnu::target("avx2")]] inline __m256i Lanes16(unsigned w) {
  const __m256i bit = _mm256_setr_epi16(std::int16_t(0x8000), 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100, 0x80,
                                        0x40, 0x20, 0x10, 8, 4, 2, 1);
  return _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(std::int16_t(w)), bit), bit);
}

// Shade on 16 pixels, each lane with its own exact factor (m, r) and least blue.
[[gnu::target("avx2")]] inline __m256i Shade16(__m256i p, __m256i m, __m256i r, __m256i blueFloor) {
  const __m256i red = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 11), m), r), 10);
  const __m256i green = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), _mm256_set1_epi16(0x3F)), m), r),
      10);
  const __m256i blue = _mm256_max_epi16(
      _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, _mm256_set1_epi16(0x1F)), m), r), 10),
      blueFloor);
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(red, 11), _mm256_slli_epi16(green, 5)), blue);
}

[[gnu::target("avx2")]] inline __m256i Load16(const std::uint16_t* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline __m256i MixChannel16(const std::uint16_t* sum, __m256i m0, __m256i bg, __m128i shift,
                                                    short top) {
  const __m256i x = _mm256_add_epi16(Load16(sum), _mm256_mullo_epi16(m0, bg));
  return _mm256_min_epu16(_mm256_srl_epi16(x, shift), _mm256_set1_epi16(top));
}

// A coloured row's mixed edge pixels over the target's v.
[[gnu::target("avx2")]] inline __m256i MixEdges16(__m256i v, const ColourRow& c, unsigned shiftBits) {
  // Each channel: (sum + m0 x background) >> shift, at most the channel's top; the
  // sums stay below 65,536 as the expansion's weights are at most 1,024 in all.
  const __m128i shift = _mm_cvtsi32_si128(int(shiftBits));
  const __m256i m0 = Load16(c.m0);
  const __m256i red = MixChannel16(c.red, m0, _mm256_srli_epi16(v, 11), shift, 31);
  const __m256i green =
      MixChannel16(c.green, m0, _mm256_and_si256(_mm256_srli_epi16(v, 5), _mm256_set1_epi16(0x3F)), shift, 63);
  const __m256i blue = MixChannel16(c.blue, m0, _mm256_and_si256(v, _mm256_set1_epi16(0x1F)), shift, 31);
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(red, 11), _mm256_slli_epi16(green, 5)), blue);
}

template <typename Painter>
[[gnu::target("avx2")]] void DrawNarrowAvx2(const Glyph& g, unsigned keep, int rowFirst, int rowLast, std::uint16_t* at,
                                            int pitch, const Painter& paint) {
  constexpr bool kShade = std::is_same_v<Painter, ShadePainter>;
  __m256i aValue, bValue, aM, aR, bM, bR;
  const __m256i one = _mm256_set1_epi16(1);
  if constexpr (kShade) {
    const ShadeFactor fa = ShadeFactors[paint.l2 > 32 ? 32 : paint.l2],
                      fb = ShadeFactors[paint.l1 > 32 ? 32 : paint.l1];
    aM = _mm256_set1_epi16(std::int16_t(fa.m));
    aR = _mm256_set1_epi16(std::int16_t(fa.r));
    bM = _mm256_set1_epi16(std::int16_t(fb.m));
    bR = _mm256_set1_epi16(std::int16_t(fb.r));
  } else {
    aValue = _mm256_set1_epi16(std::int16_t(paint.c2));
    bValue = _mm256_set1_epi16(std::int16_t(paint.c1));
  }
  // Locals, so the stores (which may alias anything) do not reload them.
  const std::uint8_t *planeA = g.planeA, *planeB = g.planeB;
  for (int row = rowFirst; row <= rowLast; ++row) {
    const unsigned a = le::U16(planeA + 2 * row) & keep, b = le::U16(planeB + 2 * row) & keep;
    if (!(a | b)) continue;
    std::uint16_t* p = at + std::ptrdiff_t(row) * pitch;
    const __m256i ma = Lanes16(a), mb = Lanes16(b);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (kShade) {
      if (!(a & b)) {
        // Apart, the planes darken in one pass, each lane by its plane's factor.
        const __m256i s = Shade16(v, _mm256_blendv_epi8(bM, aM, ma), _mm256_blendv_epi8(bR, aR, ma), one);
        v = _mm256_blendv_epi8(v, s, _mm256_or_si256(ma, mb));
      } else {
        v = _mm256_blendv_epi8(v, Shade16(v, aM, aR, one), ma);
        v = _mm256_blendv_epi8(v, Shade16(v, bM, bR, one), mb);
      }
    } else {
      v = _mm256_blendv_epi8(_mm256_blendv_epi8(v, aValue, ma), bValue, mb);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
}
#endif

#if defined(__SSE2__)
inline __m128i Load8(const std::uint16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// Eight lanes from lane at of a coloured row's mixed edge pixels over the target's v.
inline __m128i MixEdges8(__m128i v, const ColourRow& c, unsigned shiftBits, int at) {
  const __m128i shift = _mm_cvtsi32_si128(int(shiftBits)), m0 = Load8(c.m0 + at);
  auto channel = [&](const std::uint16_t* sum, __m128i bg, short top) {
    const __m128i x = _mm_srl_epi16(_mm_add_epi16(Load8(sum + at), _mm_mullo_epi16(m0, bg)), shift);
    return _mm_sub_epi16(x, _mm_subs_epu16(x, _mm_set1_epi16(top)));  // the unsigned minimum
  };
  const __m128i red = channel(c.red, _mm_srli_epi16(v, 11), 31);
  const __m128i green = channel(c.green, _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(0x3F)), 63);
  const __m128i blue = channel(c.blue, _mm_and_si128(v, _mm_set1_epi16(0x1F)), 31);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
}

inline __m128i ShadePass8(__m128i v, const ShadeRow& s, int lane) {
  return Shade8::Lanes(v, Load8(s.m + lane), Load8(s.r + lane), Load8(s.blueFloor + lane));
}

inline __m128i PaintColours8(__m128i v, const ColourRow& c, unsigned shift, int lane, bool mix) {
  const __m128i out = _mm_or_si128(_mm_and_si128(v, Load8(c.keep + lane)), Load8(c.value + lane));
  return mix ? _mm_or_si128(out, _mm_and_si128(MixEdges8(v, c, shift, lane), Load8(c.mixLanes + lane))) : out;
}

inline __m128i LoadU8(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU8(std::uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Lanes 8..11 of rows a and b as one register, and back.
inline __m128i LoadTails(const std::uint16_t* a, const std::uint16_t* b) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + 8));
  return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(low), reinterpret_cast<const __m64*>(b + 8)));
}
inline void StoreTails(std::uint16_t* a, std::uint16_t* b, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(a + 8), v);
  _mm_storeh_pi(reinterpret_cast<__m64*>(b + 8), _mm_castsi128_ps(v));
}

// The shade of a glyph that draws in lanes 0..11 only: two rows in three registers,
// the first eight lanes of each and both rows' last four together. The rows must not
// overlap, as all of a pair is loaded before it is stored.
void ShadeRowPairsSse2(const ExpandedGlyph& e, int rowFirst, int rowLast, std::uint16_t* at, int pitch) {
  auto firstEight = [&](const std::uint16_t* p, int row, unsigned work) {
    const __m128i v = ShadePass8(LoadU8(p), e.shade[row][0], 0);
    return work & kSecondFirst ? ShadePass8(v, e.shade[row][1], 0) : v;
  };
  auto tails = [&](__m128i v, int row, unsigned work) {
    auto pass = [&](__m128i u, const ShadeTails& t) {
      return Shade8::Lanes(u, LoadU8(t.m + 4 * row), LoadU8(t.r + 4 * row), LoadU8(t.blueFloor + 4 * row));
    };
    v = pass(v, e.shadeTails[0]);
    return work & kSecondSecond ? pass(v, e.shadeTails[1]) : v;
  };
  int row = rowFirst;
  for (; row < rowLast; row += 2) {
    const unsigned w0 = e.shadeWork[row], w1 = e.shadeWork[row + 1];
    if (!(w0 | w1)) continue;
    std::uint16_t *p0 = at + std::ptrdiff_t(row) * pitch, *p1 = p0 + pitch;
    const __m128i t = tails(LoadTails(p0, p1), row, w0 | w1);
    const __m128i v0 = firstEight(p0, row, w0), v1 = firstEight(p1, row + 1, w1);
    StoreU8(p0, v0);
    StoreU8(p1, v1);
    StoreTails(p0, p1, t);
  }
  if (row == rowLast && e.shadeWork[row]) {
    // The last of an odd count: its tail with the next row's lanes as a stand-in.
    std::uint16_t* p = at + std::ptrdiff_t(row) * pitch;
    const __m128i t = tails(LoadTails(p, p), row, e.shadeWork[row]), v = firstEight(p, row, e.shadeWork[row]);
    StoreU8(p, v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 8), t);
  }
}

// The rows rowFirst..rowLast of an expanded glyph, column 0 at at, in eight lanes: the
// first eight of each row, then the second where the glyph draws there. Lanes a row
// leaves alone take keeping factors or keep masks, cheaper than testing them.
template <typename Painter, bool kSecond>
void DrawExpandedRowsSse2(const ExpandedGlyph& e, int rowFirst, int rowLast, std::uint16_t* at, int pitch) {
  constexpr bool kShade = std::is_same_v<Painter, ShadePainter>;
  for (int row = rowFirst; row <= rowLast; ++row) {
    const unsigned work = kShade ? e.shadeWork[row] : e.colourWork[row];
    if (!work) continue;
    std::uint16_t* p = at + std::ptrdiff_t(row) * pitch;
    // Every store last: the target may alias anything, so a store between would
    // reload the glyph's fields.
    auto eight = [&](__m128i v, int lane, bool more) {
      if constexpr (kShade) {
        v = ShadePass8(v, e.shade[row][0], lane);
        return more ? ShadePass8(v, e.shade[row][1], lane) : v;
      } else {
        return PaintColours8(v, e.colour[row], e.shift, lane, more);
      }
    };
    const __m128i v0 = eight(LoadU8(p), 0, work & kSecondFirst);
    if constexpr (kSecond) {
      const __m128i v1 = eight(LoadU8(p + 8), 8, work & kSecondSecond);
      StoreU8(p + 8, v1);
    }
    StoreU8(p, v0);
  }
}

template <typename Painter>
void DrawExpandedSse2(const ExpandedGlyph& e, int rowFirst, int rowLast, std::uint16_t* at, int pitch) {
  if (std::is_same_v<Painter, ShadePainter> && e.lanes == 12 && std::abs(pitch) >= 16)
    ShadeRowPairsSse2(e, rowFirst, rowLast, at, pitch);
  else if (e.lanes > 8)
    DrawExpandedRowsSse2<Painter, true>(e, rowFirst, rowLast, at, pitch);
  else
    DrawExpandedRowsSse2<Painter, false>(e, rowFirst, rowLast, at, pitch);
}
#endif

#if defined(__SSE2__)
// The rows rowFirst..rowLast of an expanded glyph, column 0 at at.
template <typename Painter>
[[gnu::target("avx2")]] void DrawExpandedAvx2(const ExpandedGlyph& e, int rowFirst, int rowLast, std::uint16_t* at,
                                              int pitch) {
  for (int row = rowFirst; row <= rowLast; ++row) {
    __m256i* q = reinterpret_cast<__m256i*>(at + std::ptrdiff_t(row) * pitch);
    if constexpr (std::is_same_v<Painter, ShadePainter>) {
      const unsigned work = e.shadeWork[row];
      if (!work) continue;
      __m256i v = _mm256_loadu_si256(q);
      // The second pass by a test, not a counted loop: the loop's upkeep costs more.
      v = Shade16(v, Load16(e.shade[row][0].m), Load16(e.shade[row][0].r), Load16(e.shade[row][0].blueFloor));
      if (work & (kSecondFirst | kSecondSecond))
        v = Shade16(v, Load16(e.shade[row][1].m), Load16(e.shade[row][1].r), Load16(e.shade[row][1].blueFloor));
      _mm256_storeu_si256(q, v);
    } else {
      const unsigned work = e.colourWork[row];
      if (!work) continue;
      const ColourRow& c = e.colour[row];
      const __m256i v = _mm256_loadu_si256(q);
      __m256i out = _mm256_or_si256(_mm256_and_si256(v, Load16(c.keep)), Load16(c.value));
      if (work & (kMixFirst | kMixSecond))
        out = _mm256_or_si256(out, _mm256_and_si256(MixEdges16(v, c, e.shift), Load16(c.mixLanes)));
      _mm256_storeu_si256(q, out);
    }
  }
}
#endif

// The plane pixels of glyph columns first..last and rows rowFirst..rowLast, column c
// of row r at (dx + c, y + r): plane A, then plane B, as the painter says. Each pixel
// depends only on itself, so the two planes go together, eight columns at a time.
template <typename Painter>
void DrawPlanes(const Glyph& g, int first, int last, int rowFirst, int rowLast, std::ptrdiff_t dx, int y,
                const TextTarget& dst, const Painter& paint) {
#if defined(__SSE2__)
  if (g.wordsPerRow == 1 && first <= last && dx >= 0 && dx + 16 <= dst.width) {
    const unsigned keep = (0xFFFFu >> first) & (0xFFFFu << (15 - last));
    std::uint16_t* at = dst.pixels + std::ptrdiff_t(y) * dst.pitch + dx;
    if (gLanes.avx2)
      DrawNarrowAvx2(g, keep, rowFirst, rowLast, at, dst.pitch, paint);
    else
      DrawNarrowSse2(g, keep, rowFirst, rowLast, at, dst.pitch, paint);
    return;
  }
  const auto vec = paint.Vectors();
#endif
  for (int row = rowFirst; row <= rowLast; ++row) {
    const std::uint8_t* wordsA = g.planeA + 2 * g.wordsPerRow * row;
    const std::uint8_t* wordsB = g.planeB + 2 * g.wordsPerRow * row;
    const std::ptrdiff_t base = std::ptrdiff_t(y + row) * dst.pitch + dx;
    for (int c0 = first; c0 <= last; c0 += 8) {
      const int n = std::min(8, last - c0 + 1);
      const unsigned keep = (0xFF00u >> n) & 0xFF;
      const unsigned a = PlaneBits8(g, wordsA, c0) & keep, b = PlaneBits8(g, wordsB, c0) & keep;
      if (!(a | b)) continue;
      std::uint16_t* p = dst.pixels + base + c0;
#if defined(__SSE2__)
      // Eight lanes straight in the target where its row holds them all (the lanes
      // past the glyph keep their value), else through a copy of the n pixels.
      if (dx + c0 + 8 <= dst.width) {
        PaintPlanes8(p, a, b, vec);
      } else {
        std::uint16_t lanes[8] = {};
        std::memcpy(lanes, p, 2 * std::size_t(n));
        PaintPlanes8(lanes, a, b, vec);
        std::memcpy(p, lanes, 2 * std::size_t(n));
      }
#else
      for (int i = 0; i < n; ++i) {
        if ((a >> (7 - i)) & 1) paint.Plane(p[i], false);
        if ((b >> (7 - i)) & 1) paint.Plane(p[i], true);
      }
#endif
    }
  }
}

// The most bytes one step of the edge stream reads: a row change and a pixel.
constexpr std::size_t kLongestEdgeStep = 5;

// One step of a glyph's edge stream: moves (col, row) to the next edge pixel and
// reads its weights; false at the stream's end.
template <typename Reader>
[[gnu::always_inline]] inline bool NextEdge(Reader& in, std::int64_t& col, std::int64_t& row, int& m0, int& m1) {
  std::uint8_t b = in.U8();
  if (!in.ok) return false;
  if (b == 0) {
    if (!in.Has(2)) return false;
    if (in.data[in.pos] == 0 && in.data[in.pos + 1] == 0) return false;
    row += in.U8();
    col = 0;
    b = in.U8();
  }
  col += b;
  m0 = in.U8();
  m1 = in.U8();
  return in.ok;
}

#if defined(__SSE2__)
// Reads a narrow glyph's edges into e; false where the stream walk must draw them:
// an edge outside the glyph's rows or 16 lanes, out of order or twice on a pixel,
// with a negative weight, or a stream not ended by its terminator.
bool ExpandEdges(const Glyph& g, ExpandedGlyph& e) {
  std::memset(e.edges, 0, sizeof e.edges);
  const unsigned columns = 0xFFFFu << (16 - g.w);
  for (int row = 0; row < g.h; ++row) {
    e.planeA[row] = std::uint16_t(le::U16(g.planeA + 2 * row) & columns);
    e.planeB[row] = std::uint16_t(le::U16(g.planeB + 2 * row) & columns);
  }
  le::Reader in{g.rec, std::min(g.len, kExpandedBytes), g.edgeAt};
  std::int64_t col = 0, row = 0, last = -1;
  int m0 = 0, m1 = 0;
  while (NextEdge(in, col, row, m0, m1)) {
    const std::int64_t at = row * 16 + col;
    if (row >= g.h || col >= 16 || at <= last || m0 + m1 > int(g.k)) return false;
    last = at;
    e.edges[row] |= std::uint16_t(0x8000u >> col);
    e.m0[row][col] = std::uint8_t(m0);
    e.m1[row][col] = std::uint8_t(m1);
  }
  if (!in.ok || !in.Has(2) || in.data[in.pos] || in.data[in.pos + 1]) return false;
  e.used = in.pos + 2;
  unsigned drawn = 0;
  for (int r = 0; r < g.h; ++r) drawn |= e.planeA[r] | e.planeB[r] | e.edges[r];
  e.lanes = drawn & 0xFF ? (drawn & 0xF ? 16 : 12) : 8;
  return true;
}

// The weights of the edge in lane i of a row: m0, m1 and m2.
struct EdgeWeights {
  int m0, m1, m2;
};
EdgeWeights WeightsAt(const ExpandedGlyph& e, int row, int i) {
  const int m0 = e.m0[row][i], m1 = e.m1[row][i];
  return {m0, m1, int(e.k) - m0 - m1};
}

// False where a pixel darkens three times: the glyph then takes the plain drawing.
bool PrepareRows(ExpandedGlyph& e, const ShadePainter& paint) {
  if (e.shadeReady && e.l1 == paint.l1 && e.l2 == paint.l2) return e.shadeFits;
  const ShadeFactor fa = ShadeFactors[std::min(paint.l2, 32u)], fb = ShadeFactors[std::min(paint.l1, 32u)];
  bool fits = true;
  for (int row = 0; row < e.h; ++row) {
    const unsigned a = e.planeA[row], b = e.planeB[row], edges = e.edges[row];
    int passes[2] = {};
    for (int i = 0; i < 16; ++i) {
      const unsigned bit = 0x8000u >> i;
      ShadeFactor f[3];
      int n = 0;
      if (a & bit) f[n++] = fa;
      if (b & bit) f[n++] = fb;
      if (edges & bit) {
        const EdgeWeights w = WeightsAt(e, row, i);
        const std::int64_t level = (std::int64_t(w.m1) * paint.l1 + std::int64_t(w.m2) * paint.l2) >> e.shift;
        f[n++] = ShadeFactors[std::size_t(std::clamp<std::int64_t>(level, 0, 32))];
      }
      fits = fits && n <= 2;
      passes[i / 8] = std::max(passes[i / 8], std::min(n, 2));
      for (int k = 0; k < 2; ++k) {
        ShadeRow& s = e.shade[row][k];
        const ShadeFactor use = k < n ? f[k] : kKeepFactor;
        s.m[i] = use.m;
        s.r[i] = use.r;
        s.blueFloor[i] = k < n ? 1 : 0;
      }
    }
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 4; ++j) {
        e.shadeTails[k].m[4 * row + j] = e.shade[row][k].m[8 + j];
        e.shadeTails[k].r[4 * row + j] = e.shade[row][k].r[8 + j];
        e.shadeTails[k].blueFloor[4 * row + j] = e.shade[row][k].blueFloor[8 + j];
      }
    e.shadeWork[row] = std::uint8_t((passes[0] || passes[1] ? kShadeRow : 0) | (passes[0] > 1 ? kSecondFirst : 0) |
                                    (passes[1] > 1 ? kSecondSecond : 0));
  }
  e.shadeReady = true;
  e.shadeFits = fits;
  e.l1 = paint.l1;
  e.l2 = paint.l2;
  return fits;
}

bool PrepareRows(ExpandedGlyph& e, const ColourPainter& paint) {
  if (e.colourReady && e.c1 == paint.c1 && e.c2 == paint.c2 && e.mix == paint.mixWithDst) return true;
  for (int row = 0; row < e.h; ++row) {
    const unsigned a = e.planeA[row], b = e.planeB[row], edges = e.edges[row];
    unsigned known = a | b, mixed = 0;
    ColourRow& c = e.colour[row];
    c = ColourRow{};
    for (int i = 0; i < 16; ++i) {
      const unsigned bit = 0x8000u >> i;
      // Plane B is drawn over plane A, the edges over both.
      std::uint16_t p = b & bit ? paint.c1 : paint.c2;
      if (edges & bit) {
        const EdgeWeights w = WeightsAt(e, row, i);
        if (paint.mixWithDst && !((a | b) & bit)) {
          mixed |= bit;
          auto sum = [&](int at, int bits) {
            return std::uint16_t(w.m1 * ((paint.c1 >> at) & bits) + w.m2 * ((paint.c2 >> at) & bits));
          };
          c.mixLanes[i] = 0xFFFF;
          c.red[i] = sum(11, 0x1F);
          c.green[i] = sum(5, 0x3F);
          c.blue[i] = sum(0, 0x1F);
          c.m0[i] = std::uint16_t(w.m0);
          continue;
        }
        paint.Edge(p, w.m0, w.m1, w.m2, e.shift);
        known |= bit;
      }
      if (known & bit)
        c.value[i] = p;
      else
        c.keep[i] = 0xFFFF;
    }
    const unsigned painted = known | mixed;
    e.colourWork[row] =
        std::uint8_t((painted ? kPaintRow : 0) | (mixed >> 8 ? kMixFirst : 0) | (mixed & 0xFF ? kMixSecond : 0));
  }
  e.colourReady = true;
  e.c1 = paint.c1;
  e.c2 = paint.c2;
  e.mix = paint.mixWithDst;
  return true;
}

// The expanded form of a narrow glyph for this painter, or null.
template <typename Painter>
const ExpandedGlyph* Expanded(const Glyph& g, const Painter& paint) {
  if (g.wordsPerRow != 1 || g.h > kExpandedRows || g.k > 1024) return nullptr;
  const std::uint64_t at = reinterpret_cast<std::uintptr_t>(g.rec);
  const std::size_t set = std::size_t(((at ^ (at >> 11)) * 0x9E3779B97F4A7C15u) >> 32) % kExpandedSets;
  auto& entries = gExpanded.sets[set];
  const std::size_t way = entries[1].rec == g.rec ? 1 : entries[0].rec == g.rec ? 0 : gExpanded.older[set];
  gExpanded.older[set] = std::uint8_t(way ^ 1);
  ExpandedGlyph& e = entries[way];
  if (e.rec != g.rec || g.len < e.used || std::memcmp(g.rec, e.bytes, e.used) != 0) {
    e.rec = nullptr;
    e.shadeReady = e.colourReady = false;
    if (!ExpandEdges(g, e)) return nullptr;
    std::memcpy(e.bytes, g.rec, e.used);
    e.rec = g.rec;
    e.h = g.h;
    e.k = g.k;
    e.shift = WeightShift(g.k);
  }
  return PrepareRows(e, paint) ? &e : nullptr;
}
#endif

// Draws glyph columns colFrom..colTo (inclusive) with column colFrom at x.
template <typename Painter>
void DrawGlyph(const Glyph& g, int x, int y, int colFrom, int colTo, const TextTarget& dst, const Painter& paint) {
  const int rowFirst = std::max(0, -y), rowLast = std::min(g.h - 1, dst.height - 1 - y);
#if defined(__SSE2__)
  // A whole narrow glyph with its 16 lanes inside the target: every edge lane is
  // inside too, so the expanded rows draw planes and edges in one pass.
  if (colFrom == 0 && colTo >= 15 && x >= 0 && x + 16 <= dst.width && g.w > 0) {
    if (const ExpandedGlyph* e = Expanded(g, paint)) {
      std::uint16_t* at = dst.pixels + std::ptrdiff_t(y) * dst.pitch + x;
      if (gLanes.avx2)
        DrawExpandedAvx2<Painter>(*e, rowFirst, rowLast, at, dst.pitch);
      else
        DrawExpandedSse2<Painter>(*e, rowFirst, rowLast, at, dst.pitch);
      return;
    }
  }
#endif
  // Plane pixels: the columns and rows that land inside the target.
  const int first = std::max({colFrom, 0, colFrom - x});
  const int last = std::min({colTo, g.w - 1, colFrom - x + dst.width - 1});
  DrawPlanes(g, first, last, rowFirst, rowLast, std::ptrdiff_t(x) - colFrom, y, dst, paint);
  // Edge pixels: glyph column c of row r at (dx + c, y + r) where c lies in the
  // window and the pixel in the target.
  const std::int64_t dx = std::int64_t(x) - colFrom;
  const std::int64_t colLo = std::max<std::int64_t>(colFrom, -dx),
                     colHi = std::min<std::int64_t>(colTo, dst.width - 1 - dx);
  const std::int64_t rowLo = -std::int64_t(y), rowHi = std::min<std::int64_t>(0xFFFF, std::int64_t(dst.height) - 1 - y);
  const unsigned shift = WeightShift(g.k);
  std::int64_t col = 0, row = 0;
  int m0 = 0, m1 = 0;
  auto put = [&] {
    if (col < colLo || col > colHi || row < rowLo || row > rowHi) return;
    paint.Edge(dst.pixels[(y + row) * dst.pitch + dx + col], m0, m1, int(g.k) - m0 - m1, shift);
  };
  UncheckedReader fast{g.rec, g.edgeAt};
  while (g.len - fast.pos >= kLongestEdgeStep) {
    if (!NextEdge(fast, col, row, m0, m1)) return;
    put();
  }
  le::Reader in{g.rec, g.len, fast.pos};
  while (NextEdge(in, col, row, m0, m1)) put();
}

template <typename Painter>
void DrawText(const std::uint8_t* font, std::size_t fontLen, int x, int y, const TextTarget& dst, const char* text,
              const Painter& paint) {
  if (!dst.pixels) return;
  std::int64_t pen = x;
  int spacing = 0;
  WalkText(text, spacing, [&](std::uint8_t c) {
    Glyph g;
    int advance;
    if (!LookUp(font, fontLen, c, g, advance)) {
      pen += advance;
      return;
    }
    pen -= g.overlap;
    // A glyph this far outside cannot reach the target (records are at most 65,535 wide).
    if (pen > -(1 << 17) && pen < dst.width) DrawGlyph(g, int(pen), y, 0, 0xFFFF, dst, paint);
    pen += g.advance + spacing;
  });
}

}  // namespace

bool SetTextLanes(int lanes) {
#if defined(__SSE2__)
  if (lanes == 8 || (lanes == 16 && __builtin_cpu_supports("avx2"))) {
    gLanes.avx2 = lanes == 16;
    return true;
  }
#else
  (void)lanes;
#endif
  return false;
}

int TextLanes() {
#if defined(__SSE2__)
  return gLanes.avx2 ? 16 : 8;
#else
  return 1;
#endif
}

bool GlyphRecordValid(const std::uint8_t* glyph, std::size_t len) {
  Glyph g;
  return ParseGlyph(glyph, len, g);
}

void DrawItemText(std::uint16_t colour1, std::uint16_t colour2, const std::uint8_t* font, std::size_t fontLen, int x,
                  int y, const TextTarget& dst, const char* text) {
  ColourPainter paint;
  paint.c1 = colour1;
  paint.c2 = colour2;
  const int sx = std::int16_t(x);
  paint.mixWithDst = sx >= 0;
  DrawText(font, fontLen, paint.mixWithDst ? sx : -sx, y, dst, text, paint);
}

void DrawItemTextShaded(unsigned level1, unsigned level2, const std::uint8_t* font, std::size_t fontLen, int x, int y,
                        const TextTarget& dst, const char* text) {
  ShadePainter paint;
  paint.l1 = level1;
  paint.l2 = level2;
  DrawText(font, fontLen, std::abs(int(std::int16_t(x))), y, dst, text, paint);
}

void DrawItemTextClipped(std::uint16_t colour1, std::uint16_t colour2, const std::uint8_t* glyph, std::size_t glyphLen,
                         int x, int y, const TextTarget& dst, int clipLeft, int clipWidth) {
  Glyph g;
  if (!dst.pixels || clipWidth < 0 || !ParseGlyph(glyph, glyphLen, g)) return;
  ColourPainter paint;
  paint.c1 = colour1;
  paint.c2 = colour2;
  const int sx = std::int16_t(x);
  paint.mixWithDst = sx >= 0;
  const int from = std::clamp(clipLeft, -0xFFFF, 0xFFFF), to = std::min(from + std::min(clipWidth, 0x1FFFF), 0xFFFF);
  DrawGlyph(g, paint.mixWithDst ? sx : -sx, y, from, to, dst, paint);
}

void DrawItemTextShadedClipped(unsigned level1, unsigned level2, const std::uint8_t* glyph, std::size_t glyphLen, int x,
                               int y, const TextTarget& dst, int clipLeft, int clipWidth) {
  Glyph g;
  if (!dst.pixels || clipWidth < 0 || !ParseGlyph(glyph, glyphLen, g)) return;
  ShadePainter paint;
  paint.l1 = level1;
  paint.l2 = level2;
  const int from = std::clamp(clipLeft, -0xFFFF, 0xFFFF), to = std::min(from + std::min(clipWidth, 0x1FFFF), 0xFFFF);
  DrawGlyph(g, std::abs(int(std::int16_t(x))), y, from, to, dst, paint);
}

void MeasureItemText(std::uint16_t* width, std::uint16_t* height, const std::uint8_t* font, std::size_t fontLen,
                     const char* text) {
  std::int64_t w = 0;
  int h = 0, spacing = 0, lastOverlap = 0;
  WalkText(text, spacing, [&](std::uint8_t c) {
    Glyph g;
    int advance;
    if (!LookUp(font, fontLen, c, g, advance)) {
      w += advance;
      return;
    }
    w += g.advance + spacing - g.overlap;
    h = std::max(h, g.h);
    lastOverlap = g.overlap;
  });
  w = w - spacing + lastOverlap;
  w = std::clamp<std::int64_t>(w, 0, 0xFFFF) & ~1;
  if (width) *width = std::uint16_t(w);
  if (height) *height = std::uint16_t(h);
}

void GetGlyphSize(std::uint16_t* width, std::uint16_t* height, const std::uint8_t* glyph, std::size_t glyphLen) {
  const bool ok = glyph && glyphLen >= kRecordHeadBytes;
  if (width) *width = ok ? le::U16(glyph + 4) : 0;
  if (height) *height = ok ? le::U16(glyph + 2) : 0;
}

bool OutlineImage16(std::uint16_t colour, int w, int h, int pitch, const std::uint16_t* src, std::uint16_t* dst,
                    std::size_t bufUnits) {
  if (!src || !dst || w < 3 || h < 3 || pitch <= w) return false;
  if (std::size_t(h) * pitch + w + 1 > bufUnits) return false;
  for (int row = 1; row < h; ++row) {
    for (int col = 1; col < w; ++col) {
      if (!src[std::size_t(row) * pitch + col]) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const std::size_t n = std::size_t(row + dy) * pitch + col + dx;
          if ((dx || dy) && !src[n]) dst[n] = colour;
        }
    }
  }
  return true;
}

// ---- the fixed-record font ----

namespace {

// The font SetPrintFont chose, borrowed from its owner.
struct PrintFontState {
  const std::uint8_t* font = nullptr;
  std::size_t length = 0;
};
PrintFontState gPrint;

struct FixedGlyph {
  const std::uint8_t* pixels;
  int w, h;
};

bool FixedLookUp(std::uint8_t c, FixedGlyph& g) {
  if (!gPrint.font || gPrint.length < kTableBytes) return false;
  const std::uint8_t* e = gPrint.font + 4 * c;
  const std::size_t offset = le::U16(e);
  g.w = e[2] & 0x7F;
  g.h = e[3];
  if (offset > gPrint.length || gPrint.length - offset < std::size_t(g.w) * g.h) {
    g.w = 0;
    return true;
  }
  g.pixels = gPrint.font + offset;
  return true;
}

// Calls put(dx, dy, value) for each glyph pixel inside the target.
template <typename Put>
std::int64_t WalkFixed(int x, int y, const char* text, const TextTarget* target, Put put) {
  std::int64_t pen = x;
  int spacing = 1;
  WalkText(text, spacing, [&](std::uint8_t c) {
    FixedGlyph g;
    if (!FixedLookUp(c, g)) return;
    if (target) {
      for (int j = 0; j < g.h; ++j)
        for (int i = 0; i < g.w; ++i) {
          const std::uint8_t v = g.pixels[std::size_t(j) * g.w + i];
          const std::int64_t dx = pen + i, dy = std::int64_t(y) + j;
          if (v && dx >= 0 && dy >= 0 && dx < target->width && dy < target->height) put(int(dx), int(dy), v);
        }
    }
    pen += g.w + spacing;
  });
  return pen - x;
}

}  // namespace

void SetPrintFont(const std::uint8_t* font, std::size_t fontLen) { gPrint = {font, font ? fontLen : 0}; }

void RenewPrintFont() {
  gPrint = PrintFontState{};
#if defined(__SSE2__)
  gExpanded = ExpandedGlyphState{};
#endif
}

void DrawFontText(int x, int y, std::uint16_t colour1, std::uint16_t colour2, std::uint16_t, const char* text,
                  const TextTarget& buf) {
  if (!buf.pixels) return;
  WalkFixed(x, y, text, &buf, [&](int dx, int dy, std::uint8_t v) {
    buf.pixels[std::ptrdiff_t(dy) * buf.pitch + dx] = v == 1 ? colour1 : colour2;
  });
}

std::uint16_t MeasureFontText(std::uint16_t, const char* text) {
  return std::uint16_t(
      std::clamp<std::int64_t>(WalkFixed(0, 0, text, nullptr, [](int, int, std::uint8_t) {}), 0, 0xFFFF));
}

void DrawFontTextShaded(int x, int y, unsigned level1, unsigned level2, std::uint16_t, const char* text,
                        const TextTarget& buf) {
  if (!buf.pixels) return;
  WalkFixed(x, y, text, &buf, [&](int dx, int dy, std::uint8_t v) {
    std::uint16_t& p = buf.pixels[std::ptrdiff_t(dy) * buf.pitch + dx];
    p = Shade(p, v == 1 ? level1 : level2);
  });
}

void CopyFontTextShaded(int x, int y, unsigned level1, unsigned level2, std::uint16_t, const char* text,
                        const std::uint16_t* src, const TextTarget& dst) {
  if (!src || !dst.pixels) return;
  WalkFixed(x, y, text, &dst, [&](int dx, int dy, std::uint8_t v) {
    const std::ptrdiff_t at = std::ptrdiff_t(dy) * dst.pitch + dx;
    dst.pixels[at] = Shade(src[at], v == 1 ? level1 : level2);
  });
}

std::size_t FormatPrintText(char* out, const char* format, std::va_list args) {
  std::size_t n = 0;
  auto append = [&](const char* s) {
    while (*s && n < kPrintTextMax) out[n++] = *s++;
  };
  char piece[64];
  for (const char* f = format ? format : ""; *f && n < kPrintTextMax; ++f) {
    if (*f != '%') {
      out[n++] = *f;
      continue;
    }
    const char letter = f[1];
    if (!letter) break;
    ++f;
    if (letter == '%') {
      out[n++] = '%';
      continue;
    }
    switch (letter >= 'A' && letter <= 'Z' ? letter + ('a' - 'A') : letter) {
      case 'c': {
        const char* p = va_arg(args, const char*);
        if (p && *p) out[n++] = *p;
        break;
      }
      case 'd':
      case 'u':
        std::snprintf(piece, sizeof piece, "%d", va_arg(args, int));
        append(piece);
        break;
      case 'x':
        std::snprintf(piece, sizeof piece, "%X", va_arg(args, unsigned));
        append(piece);
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        append(s ? s : "");
        break;
      }
      case 'f': {
        const double v = va_arg(args, double);
        std::snprintf(piece, sizeof piece, "%.10f", v);
        if (std::strchr(piece, '.')) {
          std::size_t len = std::strlen(piece);
          while (len && piece[len - 1] == '0') piece[--len] = 0;
          if (len && piece[len - 1] == '.') piece[--len] = 0;
        }
        append(piece);
        break;
      }
      default: out[n++] = letter; break;
    }
  }
  out[n] = 0;
  return n;
}

std::uint16_t PrintScratch[20000];

std::uint16_t PrintFormatted(int x, int y, const char* format, ...) {
  char text[kPrintTextMax + 1];
  std::va_list args;
  va_start(args, format);
  FormatPrintText(text, format, args);
  va_end(args);
  MmxZeroBytes(reinterpret_cast<std::uint8_t*>(PrintScratch), sizeof PrintScratch);
  constexpr int kRows = int(sizeof PrintScratch / sizeof PrintScratch[0]) / kPrintScratchPitch;
  DrawFontText(0, 0, 0x00F7, 0xFFFF, 0, text, {PrintScratch, kPrintScratchPitch, kPrintScratchPitch, kRows});
  const std::uint16_t width = MeasureFontText(0, text);
  PutScreenRect(x, y, std::min<int>(width, kPrintScratchPitch), 23, kPrintScratchPitch, 0, 0, PrintScratch);
  return width;
}

std::uint16_t PrintFormattedTo(int x, int y, std::uint16_t colour1, std::uint16_t colour2, std::uint16_t flags,
                               const TextTarget& buf, const char* format, ...) {
  char text[kPrintTextMax + 1];
  std::va_list args;
  va_start(args, format);
  FormatPrintText(text, format, args);
  va_end(args);
  DrawFontText(x, y, colour1, colour2, flags, text, buf);
  return MeasureFontText(flags, text);
}

std::uint16_t PrintFormattedShaded(int x, int y, unsigned level1, unsigned level2, std::uint16_t flags,
                                   const TextTarget& buf, const char* format, ...) {
  char text[kPrintTextMax + 1];
  std::va_list args;
  va_start(args, format);
  FormatPrintText(text, format, args);
  va_end(args);
  DrawFontTextShaded(x, y, level1, level2, flags, text, buf);
  return MeasureFontText(flags, text);
}

std::uint16_t PrintFormattedShadedCopy(int x, int y, unsigned level1, unsigned level2, std::uint16_t flags,
                                       const std::uint16_t* src, const TextTarget& dst, const char* format, ...) {
  char text[kPrintTextMax + 1];
  std::va_list args;
  va_start(args, format);
  FormatPrintText(text, format, args);
  va_end(args);
  CopyFontTextShaded(x, y, level1, level2, flags, text, src, dst);
  return MeasureFontText(flags, text);
}

std::uint16_t MeasureFormatted(std::uint16_t flags, const char* format, ...) {
  char text[kPrintTextMax + 1];
  std::va_list args;
  va_start(args, format);
  FormatPrintText(text, format, args);
  va_end(args);
  return MeasureFontText(flags, text);
}

// Colour arithmetic on RGB565 pixels through constant tables: darkening by 33
// levels, blending by weights in 32nds, and the weighted-colour masks of sprite
// shadows and scenery overlays. Mask streams are untrusted: every read is checked
// against the mask's length and every pixel against the given rectangles.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"
#include "graphics/image_formats.h"

// Darkening: for each level 0..32 the channel values c x (1 - 0.0313 L), rounded,
// red and green already shifted into place; blue never below 1.
struct ShadeLevel {
  std::uint16_t red[32];
  std::uint16_t green[64];
  std::uint16_t blue[64];
};

// Blending: for each weight a 0..32 the value d x a / 32 rounded half to even, for
// channel differences d (blue and red -31..31, green -63..63; index d + 31 or d + 63),
// green and red shifted into place with 16-bit wrap.
struct AlphaLevel {
  std::uint16_t blue[63];
  std::uint16_t green[127];
  std::uint16_t red[63];
};

// Darkening as 16-bit arithmetic: for each level an m and r with (c x m + r) >> 10
// equal to the table's channel value for every c of 0..63 (blue's floor of 1 aside),
// so vector kernels darken eight pixels at once and stay exact.
struct ShadeFactor {
  std::uint16_t m, r;
};

namespace shade_detail {
// c x (1 - 0.0313 L), rounded to nearest, in ten-thousandths to stay exact.
constexpr int ShadeValue(int c, int level) {
  const int v = c * (10000 - 313 * level);
  return v <= 0 ? 0 : (v + 5000) / 10000;
}
constexpr std::array<ShadeLevel, 33> MakeShadeTable() {
  std::array<ShadeLevel, 33> t{};
  for (int l = 0; l <= 32; ++l) {
    for (int c = 0; c < 32; ++c) t[l].red[c] = std::uint16_t(ShadeValue(c, l) << 11);
    for (int c = 0; c < 64; ++c) t[l].green[c] = std::uint16_t(ShadeValue(c, l) << 5);
    for (int c = 0; c < 64; ++c) {
      const int b = ShadeValue(c, l);
      t[l].blue[c] = std::uint16_t(b < 1 ? 1 : (b > 31 ? 31 : b));
    }
  }
  return t;
}
// d x a / 32 rounded to nearest, halves to the even neighbour.
constexpr int ScaleHalfEven(int d, int a) {
  const bool neg = d < 0;
  const int n = (neg ? -d : d) * a;
  int q = n >> 5;
  const int r = n & 31;
  if (r > 16 || (r == 16 && (q & 1))) ++q;
  return neg ? -q : q;
}
constexpr std::array<AlphaLevel, 33> MakeAlphaTable() {
  std::array<AlphaLevel, 33> t{};
  for (int a = 0; a <= 32; ++a) {
    for (int d = -31; d <= 31; ++d) {
      t[a].blue[d + 31] = std::uint16_t(ScaleHalfEven(d, a));
      t[a].red[d + 31] = std::uint16_t(ScaleHalfEven(d, a) * 2048);
    }
    for (int d = -63; d <= 63; ++d) t[a].green[d + 63] = std::uint16_t(ScaleHalfEven(d, a) * 32);
  }
  return t;
}
constexpr std::array<std::uint8_t, 1025> MakeShiftTable() {
  std::array<std::uint8_t, 1025> t{};
  for (int k = 1; k <= 10; ++k) t[1u << k] = std::uint8_t(k);
  return t;
}

// The smallest r that fits m at this level: each c bounds r from both sides.
constexpr int FactorBias(int level, int m) {
  if (m < 0) return -1;
  int lo = 0, hi = 1023;
  for (int c = 0; c < 64; ++c) {
    lo = std::max(lo, ShadeValue(c, level) * 1024 - c * m);
    hi = std::min(hi, (ShadeValue(c, level) + 1) * 1024 - 1 - c * m);
  }
  return lo <= hi && 63 * m + lo <= 0xFFFF ? lo : -1;
}
constexpr std::array<ShadeFactor, 33> MakeShadeFactors() {
  std::array<ShadeFactor, 33> t{};
  for (int l = 0; l <= 32; ++l) {
    const int m0 = (10000 - 313 * l) * 1024 / 10000;
    t[l] = {0, 0xFFFF};  // none found: caught below
    for (int m = m0 - 2; m <= m0 + 3 && t[l].r == 0xFFFF; ++m)
      if (const int r = FactorBias(l, m); r >= 0) t[l] = {std::uint16_t(m), std::uint16_t(r)};
  }
  return t;
}
constexpr bool AllFactorsFound(const std::array<ShadeFactor, 33>& t) {
  for (const ShadeFactor& f : t)
    if (f.r == 0xFFFF) return false;
  return true;
}
}  // namespace shade_detail

inline constexpr std::array<ShadeLevel, 33> ShadeTable = shade_detail::MakeShadeTable();
inline constexpr std::array<AlphaLevel, 33> AlphaTable = shade_detail::MakeAlphaTable();
// [2^k] = k for k = 1..10, every other entry 0.
inline constexpr std::array<std::uint8_t, 1025> ShiftTable = shade_detail::MakeShiftTable();

inline constexpr std::array<ShadeFactor, 33> ShadeFactors = shade_detail::MakeShadeFactors();
static_assert(shade_detail::AllFactorsFound(ShadeFactors));

inline std::uint16_t Shade(std::uint16_t p, unsigned level) {
  const ShadeLevel& t = ShadeTable[level > 32 ? 32 : level];
  return std::uint16_t(t.blue[p & 0x1F] | t.green[(p >> 5) & 0x3F] | t.red[p >> 11]);
}

inline std::uint16_t Blend(std::uint16_t p, std::uint16_t s, unsigned a) {
  const AlphaLevel& t = AlphaTable[a > 32 ? 32 : a];
  const int pb = p & 0x1F, pg = (p >> 5) & 0x3F, pr = p >> 11;
  const int sb = s & 0x1F, sg = (s >> 5) & 0x3F, sr = s >> 11;
  const std::uint16_t b = std::uint16_t((pb + t.blue[sb - pb + 31]) & 0x1F);
  const std::uint16_t g = std::uint16_t(((p & 0x07E0) + t.green[sg - pg + 63]) & 0x07E0);
  const std::uint16_t r = std::uint16_t(((p & 0xF800) + t.red[sr - pr + 31]) & 0xF800);
  return std::uint16_t(r | g | b);
}

// The shift for a power-of-two weight scale (0 for anything else).
inline unsigned WeightShift(std::uint32_t k) { return k <= 1024 ? ShiftTable[k] : 0; }

// One weighted-colour record (10 bytes) drawn over the background pixel bg.
std::uint16_t ApplyWeightedRecord(const std::uint8_t* record, unsigned shift, std::uint16_t bg);

// ---- tint and alpha ----
// Every non-zero pixel of the w x h rectangle becomes Blend(p, colour, amount).
void TintImage16(std::uint16_t colour, std::uint16_t amount, int w, int h, int pitch, std::uint16_t* buf);
// dst (packed, the mask's size) is pulled toward colour by the low 5 bits of each
// mask pixel's palette colour, except where dst is 0.
void TintByMask(std::uint16_t colour, const Image8* mask, std::size_t maskBytes, std::uint16_t* dst,
                std::size_t dstUnits);
// Every non-zero src pixel is blended over the dst pixel (dst packed, src's size).
void BlendImage16(std::uint16_t alpha, const Image16* src, std::size_t srcBytes, std::uint16_t* dst,
                  std::size_t dstUnits);
void BlendImage8(std::uint16_t alpha, const Image8* src, std::size_t srcBytes, std::uint16_t* dst,
                 std::size_t dstUnits);
// Where the mask's palette colour q is not 0, dst p becomes Blend(p, Shade(p, (q >> 6) & 31), alpha).
void ShadeBlendImage8(std::uint16_t alpha, const Image8* mask, std::size_t maskBytes, std::uint16_t* dst,
                      std::size_t dstUnits);

// ---- shading (the caller keeps the rectangles inside its buffers) ----
void ShadePixel(int sx, int sy, unsigned level, int srcPitch, const std::uint16_t* src, int dx, int dy, int dstPitch,
                std::uint16_t* dst);
void ShadeRect(int sx, int sy, int w, int h, unsigned level, int srcPitch, const std::uint16_t* src, int dx, int dy,
               int dstPitch, std::uint16_t* dst);
void ShadeRectKeyed(int sx, int sy, int w, int h, unsigned level, int srcPitch, const std::uint16_t* src, int dx,
                    int dy, int dstPitch, std::uint16_t* dst);
// Darkens dst at (x + i, y + j) where the mask index (i, j) is not 0.
void ShadeByMask8(const Image8* mask, std::size_t maskBytes, unsigned level, int x, int y, int pitch,
                  std::uint16_t* dst);
void ShadeByMask8Copy(const Image8* mask, std::size_t maskBytes, unsigned level, int x, int y, int pitch,
                      const std::uint16_t* src, std::uint16_t* dst);
// dst is a packed w x h picture sampling the mask with the 16.16 step |stepInteger| +
// stepFraction / 65536 (mirrored when stepInteger is negative).
void ShadeByMaskScaled(int w, int h, std::uint16_t stepFraction, std::int16_t stepInteger, unsigned level,
                       const Image8* mask, std::size_t maskBytes, std::uint16_t* dst);

// ---- masks ----
// The colour-pulled mask records spread a pixel's channels into one word and gather
// them back with one bit deposit and one extract where the processor has them fast
// (BMI2, on cores that do not run them in microcode). Tests force each; false
// (nothing changed) when the processor cannot.
bool SetShadowMaskBitOps(bool on);
bool ShadowMaskBitOps();
// A row-form `ShadowMask`: background from src at (x + mx, y + my), result to dst at
// (mx, my); mirrored, column mx goes to dstPitch - 1 - mx in both. A colour other than
// 0 first pulls every stored colour toward it by alpha. Mask points at or beyond
// the picture's dstWidth x dstRows (dstWidth <= dstPitch; mirrored, dst may point
// dstPitch - dstWidth pixels before the picture), or outside src's srcPitch x
// srcRows, are skipped.
void DrawShadowMask(std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, int x, int y, int srcPitch,
                    int srcRows, const std::uint16_t* src, int dstPitch, int dstWidth, int dstRows, std::uint16_t* dst,
                    std::uint16_t colour, std::uint16_t alpha, std::uint16_t flags);
// The window of columns a..a+w-1 and rows b..b+h-1 of a `ColumnShadowMask`; the mask
// point (mx, my) reads src and writes dst at (x + mx - a, y + my - b).
// A `PackedShadowMask` (u16 mask width, u16 weight scale, then a row stream of
// delta-coded records) drawn as the window of dst's size whose left column is a
// (mirrored: the window ending a columns before the mask's right edge, placed
// reversed) and top row b; output pixel (i, j) mixes over src at (x + i, y + j). The
// stream ends, as the row form does, at 00 00 00. dstBytes bounds the picture.
void DrawShadowMaskPacked(int a, int b, std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, int x,
                          int y, int srcPitch, int srcRows, const std::uint16_t* src, Image16* dst,
                          std::size_t dstBytes, std::uint16_t colour, std::uint16_t alpha);
void DrawShadowMaskInPlace(int a, int b, int w, int h, const std::uint8_t* mask, std::size_t maskLen, int x, int y,
                           int srcPitch, int srcRows, const std::uint16_t* src, int dstPitch, int dstRows,
                           std::uint16_t* dst, std::uint16_t flags);

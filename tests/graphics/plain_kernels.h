// The pixel kernels written the plain way, one pixel or record at a time: the
// fast kernels must give exactly these pixels.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "os/le_bytes.h"

namespace plain {

// ---- the darkened palette ----
inline void DarkenRow565(std::int32_t count, std::uint16_t* pixels) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint16_t p = pixels[i];
    // Zero pixels are skipped so that they stay zero.
    if (p == 0) continue;
    int r = p >> 11, gr = (p >> 5) & 0x3F, b = p & 0x1F;
    // Pixels bright in all three channels are left alone. The bounds differ: red and blue count
    // from 25, green from 56.
    if (r >= 25 && gr > 55 && b >= 25) continue;
    r = std::max(r - 10, 0);
    // Green has six bits against five for the others, so it drops by 20 where they drop by 10, and
    // each channel stops at 0.
    gr = std::max(gr - 20, 0);
    b = std::max(b - 10, 0);
    const std::uint16_t q = std::uint16_t((r << 11) | (gr << 5) | b);
    // A lit pixel must not turn into 0, which the loop above treats as a pixel to skip. For
    // example 0x0841 (1, 2, 1) darkens to nothing and is stored as 1.
    pixels[i] = q ? q : 1;
  }
}

// ---- the row-form shadow mask ----
inline std::uint16_t PulledRecord(const std::uint8_t* rec, std::uint32_t k, unsigned shift, std::uint16_t colour,
                                  std::uint16_t alpha, std::uint16_t bg) {
  const std::uint32_t w0 = le::U32(rec);
  // The low 11 bits of the record are the background's weight c, and the rest of the total k, d =
  // k - c, belongs to the foreground.
  const std::uint32_t c = w0 & 0x7FF;
  std::uint64_t rs = 0, gs = 0, bs = 0;
  // When the background has the whole weight there is no foreground to recover, and this test also
  // keeps d from being 0.
  if (k > c) {
    // The record holds colour sums weighted by d. Dividing by d recovers the plain colour, which
    // is blended towards the given one and then weighted by d again below.
    const std::uint32_t d = k - c;
    const std::uint32_t r = ((w0 >> 11) / d) & 0x1F, g = ((le::U32(rec + 4) >> 5) / d) & 0x3F,
                        b = (le::U16(rec + 8) / d) & 0x1F;
    const std::uint16_t t = Blend(std::uint16_t(r << 11 | g << 5 | b), colour, alpha);
    rs = std::uint64_t(t & 0xF800u) * d;
    gs = std::uint64_t(t & 0x07E0u) * d;
    bs = std::uint64_t(t & 0x001Fu) * d;
  }
  // The shift divides by the total weight. Each mask then drops the bits that fell below the
  // channel, so they cannot leak into the next one.
  const std::uint64_t r = ((rs + (bg & 0xF800u) * std::uint64_t(c)) >> shift) & 0xF800;
  const std::uint64_t g = ((gs + (bg & 0x07E0u) * std::uint64_t(c)) >> shift) & 0x07E0;
  const std::uint64_t b = ((bs + (bg & 0x001Fu) * std::uint64_t(c)) >> shift) & 0x001F;
  return std::uint16_t(r | g | b);
}

inline void ShadowMask(std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, int x, int y, int srcPitch,
                       int srcRows, const std::uint16_t* src, int dstPitch, int dstWidth, int dstRows,
                       std::uint16_t* dst, std::uint16_t colour, std::uint16_t alpha) {
  if (!mask || !src || !dst || maskLen < 4 || dstPitch <= 0 || dstRows <= 0 || dstWidth <= 0) return;
  // Clipping to the pitch keeps a row from running into the next.
  dstWidth = std::min(dstWidth, dstPitch);
  const std::uint32_t k = le::U16(mask + 2);
  const unsigned shift = WeightShift(k);
  le::Reader in{mask, maskLen, 4};
  std::int64_t mx = 0, my = 0;
  for (;;) {
    // Each record is preceded by a step from the last column: 1 to 254 directly, or 0xFF and a
    // 16-bit step. A zero starts a new row, so 0 2 5 means two rows down, column 5.
    const std::uint8_t b = in.U8();
    if (!in.ok) return;
    if (b == 0xFF) {
      mx += in.U16();
    } else if (b != 0) {
      mx += b;
    } else {
      if (!in.Has(2)) return;
      // Three zero bytes in a row end the mask. The Has(2) check above makes this look ahead stay
      // inside the data.
      if (mask[in.pos] == 0 && mask[in.pos + 1] == 0) return;
      std::uint32_t n = in.U8();
      if (n == 0xFF) n = in.U16();
      my += n;
      mx = 0;
      const std::uint8_t first = in.U8();
      mx += first == 0xFF ? in.U16() : first;
    }
    if (!in.ok || !in.Has(10)) return;
    const std::uint8_t* rec = mask + in.pos;
    in.pos += 10;
    // Rows never go back, so nothing further can be visible. A column past the width merely skips
    // its record, since a later row may fit.
    if (my >= dstRows) return;
    if (mx >= dstWidth) continue;
    // Mirroring counts from the pitch, not the width: with a pitch of 8, column 2 becomes 5. The
    // source is read at the mirrored column too.
    const std::int64_t col = mirror ? dstPitch - 1 - mx : mx;
    const std::int64_t px = x + col, py = y + my;
    if (px < 0 || py < 0 || px >= srcPitch || py >= srcRows) continue;
    const std::uint16_t bg = src[py * srcPitch + px];
    // Colour 0 asks for the record's own colours and bypasses the pull towards a colour.
    dst[my * dstPitch + col] =
        colour ? PulledRecord(rec, k, shift, colour, alpha, bg) : ApplyWeightedRecord(rec, shift, bg);
  }
}

// ---- glyph-font text ----
struct Glyph {
  // The pointers lead into the font's bytes, which must outlive the glyph. edgeAt counts from rec.
  const std::uint8_t* rec;
  std::size_t len;
  int w, h, advance, overlap;
  std::size_t wordsPerRow;
  const std::uint8_t* planeA;
  const std::uint8_t* planeB;
  std::uint32_t k;
  std::size_t edgeAt;
};

inline bool ParseGlyph(const std::uint8_t* rec, std::size_t len, Glyph& g) {
  if (!rec || len < 8) return false;
  g.rec = rec;
  g.len = len;
  g.w = le::U16(rec);
  g.h = le::U16(rec + 2);
  g.advance = rec[4];
  g.overlap = rec[5];
  // Each row is padded to whole 16-bit words. A glyph 17 wide and 3 high has 2 words per row and
  // 12 bytes per plane, so K is at 8 + 24 = 32 and the edges start at 34.
  g.wordsPerRow = (std::size_t(g.w) + 15) / 16;
  const std::size_t planeBytes = 2 * g.wordsPerRow * g.h;
  // Covers both planes and K, so DrawGlyph can read the bits unchecked. On failure g is partly
  // filled and must not be drawn.
  if (len - 8 < 2 * planeBytes + 2) return false;
  g.planeA = rec + 8;
  g.planeB = g.planeA + planeBytes;
  g.k = le::U16(g.planeB + planeBytes);
  g.edgeAt = 8 + 2 * planeBytes + 2;
  return true;
}

struct ColourPainter {
  std::uint16_t c1, c2;
  bool mixWithDst;
  void Plane(std::uint16_t& p, bool planeB) const { p = planeB ? c1 : c2; }
  void Edge(std::uint16_t& p, int m0, int m1, int m2, unsigned shift) const {
    // m0 weighs either the pixel already there or colour 1, as chosen by the sign of x in
    // ItemText.
    const std::uint16_t bg = mixWithDst ? p : c1;
    auto mix = [&](int mask) {
      const std::int64_t v =
          (std::int64_t(m1) * (c1 & mask) + std::int64_t(m2) * (c2 & mask) + std::int64_t(m0) * (bg & mask)) >> shift;
      // m2 is what remains of K and can be negative when m0 + m1 exceeds it, so the sum is signed
      // and clamped to the channel before masking.
      return std::uint16_t(std::clamp<std::int64_t>(v, 0, mask) & mask);
    };
    p = std::uint16_t(mix(0xF800) | mix(0x07E0) | mix(0x001F));
  }
};

struct ShadePainter {
  unsigned l1, l2;
  void Plane(std::uint16_t& p, bool planeB) const { p = Shade(p, planeB ? l1 : l2); }
  void Edge(std::uint16_t& p, int, int m1, int m2, unsigned shift) const {
    // The background weight m0 is ignored: its share adds no darkening. The level is kept within 0
    // to 32 for the same negative m2.
    const std::int64_t level = (std::int64_t(m1) * l1 + std::int64_t(m2) * l2) >> shift;
    p = Shade(p, unsigned(std::clamp<std::int64_t>(level, 0, 32)));
  }
};

template <typename Painter>
void DrawGlyph(const Glyph& g, int x, int y, const TextTarget& dst, const Painter& paint) {
  auto at = [&](int col, int row) -> std::uint16_t* {
    // The sum is made in 64 bits, so a far position cannot wrap back into the target.
    const std::int64_t dx = std::int64_t(x) + col, dy = std::int64_t(y) + row;
    if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) return nullptr;
    return dst.pixels + dy * dst.pitch + dx;
  };
  // Plane A comes first, so a pixel set in both ends in colour 1, while the shading painter shades
  // it twice. Column 0 is the highest bit of its word.
  for (int plane = 0; plane < 2; ++plane) {
    const std::uint8_t* bits = plane ? g.planeB : g.planeA;
    for (int row = 0; row < g.h; ++row)
      for (int col = 0; col < g.w; ++col)
        if ((le::U16(bits + 2 * (g.wordsPerRow * row + col / 16)) >> (15 - col % 16)) & 1)
          if (std::uint16_t* p = at(col, row)) paint.Plane(*p, plane == 1);
  }
  const unsigned shift = WeightShift(g.k);
  le::Reader in{g.rec, g.len, g.edgeAt};
  std::int64_t col = 0, row = 0;
  for (;;) {
    std::uint8_t b = in.U8();
    if (!in.ok) return;
    // Edge steps are single bytes without the long form of the mask. Zero brings a row step and a
    // column counted from 0, and three zeros end the list.
    if (b == 0) {
      if (!in.Has(2)) return;
      if (g.rec[in.pos] == 0 && g.rec[in.pos + 1] == 0) return;
      row += in.U8();
      col = 0;
      b = in.U8();
    }
    col += b;
    const int m0 = in.U8(), m1 = in.U8();
    if (!in.ok) return;
    // The weights are read before this skip, so the stream stays in step, and the limit keeps the
    // casts to int exact.
    if (col > 0xFFFF || row > 0xFFFF) continue;
    if (std::uint16_t* p = at(int(col), int(row))) paint.Edge(*p, m0, m1, int(g.k) - m0 - m1, shift);
  }
}

template <typename Painter>
void DrawText(const std::uint8_t* font, std::size_t fontLen, int x, int y, const TextTarget& dst, const char* text,
              const Painter& paint) {
  std::int64_t pen = x;
  int spacing = 0;
  for (const unsigned char* t = reinterpret_cast<const unsigned char*>(text); *t; ++t) {
    if (*t == '/') {
      // A slash at the very end has no partner, and stepping over it would pass the terminator.
      if (t[1] == 0) return;
      if (t[1] >= '0' && t[1] <= '9') spacing = t[1] - '0';
      ++t;
      continue;
    }
    const std::uint32_t entry = fontLen >= 1024 ? le::U32(font + 4 * *t) : 0;
    // The low 24 bits of an entry are the glyph's offset and the top 8 its advance as a blank.
    const std::uint32_t offset = entry & 0xFFFFFF;
    Glyph g;
    // A missing or damaged glyph moves the pen like a blank. Spacing is not added in this case.
    if (offset == 0 || offset >= fontLen || !ParseGlyph(font + offset, fontLen - offset, g)) {
      pen += int(entry >> 24);
      continue;
    }
    pen -= g.overlap;
    // A glyph reaches at most 65535 columns to the right, so a pen this far left cannot show, and
    // the range makes the cast to int exact.
    if (pen > -(1 << 17) && pen < dst.width) DrawGlyph(g, int(pen), y, dst, paint);
    pen += g.advance + spacing;
  }
}

inline void ItemText(std::uint16_t c1, std::uint16_t c2, const std::uint8_t* font, std::size_t fontLen, int x, int y,
                     const TextTarget& dst, const char* text) {
  // x counts as a signed 16-bit value. Its sign picks the background for edges and its magnitude
  // is the position, so -1 starts at column 1.
  const int sx = std::int16_t(x);
  DrawText(font, fontLen, sx >= 0 ? sx : -sx, y, dst, text, ColourPainter{c1, c2, sx >= 0});
}

inline void ItemTextShaded(unsigned l1, unsigned l2, const std::uint8_t* font, std::size_t fontLen, int x, int y,
                           const TextTarget& dst, const char* text) {
  DrawText(font, fontLen, std::abs(int(std::int16_t(x))), y, dst, text, ShadePainter{l1, l2});
}

// ---- the 8-bit sprite decode into 16-bit pixels ----
inline int Sprite8To16(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch, std::uint16_t* dst,
                       std::size_t dstUnits, std::uint16_t flags) {
  // The length is tested first so that srcLen - 6 cannot wrap, and nothing is written before the
  // palette is known to fit.
  if (!src || !dst || srcLen < 6 || srcLen - 6 < le::U16(src + 4)) return kDecodeRefused;
  const std::uint16_t w = le::U16(src), h = le::U16(src + 2);
  const std::size_t need = DecodedUnits(w, h, pitch, flags);
  if (need == 0 || need > dstUnits) return kDecodeRefused;
  std::uint16_t* out = dst;
  if (std::int16_t(flags) < 0x80) {
    out[0] = w;
    out[1] = h;
    out += 2;
  }
  const bool mirror = flags & kDecodeMirror;
  const std::size_t paletteBytes = le::U16(src + 4);
  std::uint16_t palette[256] = {};
  // Entries beyond the given colours stay 0, and colours past 256 are ignored, though the stream
  // still starts after all the palette bytes.
  for (std::size_t i = 0; i < std::min<std::size_t>(paletteBytes / 2, 256); ++i) palette[i] = le::U16(src + 6 + 2 * i);
  const std::uint64_t total = std::uint64_t(w) * h;
  std::uint64_t done = 0;
  // The position comes from the running pixel count, so runs cross rows freely and the pitch gap
  // is skipped. With a width of 0 the total is 0 and this is not called.
  auto put = [&](std::uint16_t v) {
    const std::uint64_t row = done / w, col = done % w;
    out[row * pitch + (mirror ? w - 1 - col : col)] = v;
    ++done;
  };
  std::size_t pos = 6 + paletteBytes;
  while (done < total) {
    if (pos >= srcLen) return kDecodeShort;
    const std::uint8_t b = src[pos++];
    if (b != 0xFF) {
      put(palette[b]);
      continue;
    }
    if (srcLen - pos < 2) return kDecodeShort;
    const std::uint8_t index = src[pos], count = src[pos + 1];
    pos += 2;
    // A run longer than the picture is cut at the last pixel and the decode still counts as done.
    // A count of 0 writes nothing.
    for (unsigned i = 0; i < count && done < total; ++i) put(palette[index]);
  }
  return kDecodeDone;
}

}  // namespace plain

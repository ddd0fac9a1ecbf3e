// The colour tables and the tint, alpha, shading and weighted-mask kernels.
#include "graphics/shade_kernels.h"

#include <algorithm>
#include <array>

#include "graphics/unchecked_reader.h"
#include "os/le_bytes.h"

namespace {

bool ImageFits(const void* img, std::size_t bytes, std::size_t head, std::size_t bytesPerPixel, std::size_t& pixels) {
  if (!img || bytes < 4) return false;
  const auto* p = static_cast<const std::uint8_t*>(img);
  pixels = std::size_t(le::U16(p)) * le::U16(p + 2);
  return bytes >= head && (bytes - head) / bytesPerPixel >= pixels;
}

const std::uint8_t* Indices(const Image8* img) {
  return reinterpret_cast<const std::uint8_t*>(img) + Image8::kHeadBytes;
}

[[gnu::always_inline]] inline std::uint16_t WeightedRecord(const std::uint8_t* record, unsigned shift,
                                                           std::uint16_t bg) {
  const std::uint32_t w0 = le::U32(record);
  const std::uint64_t c = w0 & 0x7FF;
  const std::uint64_t rs = w0 & ~0x7FFu, gs = le::U32(record + 4), bs = le::U16(record + 8);
  const std::uint64_t r = ((rs + (bg & 0xF800u) * c) >> shift) & 0xF800;
  const std::uint64_t g = ((gs + (bg & 0x07E0u) * c) >> shift) & 0x07E0;
  const std::uint64_t b = ((bs + (bg & 0x001Fu) * c) >> shift) & 0x001F;
  return std::uint16_t(r | g | b);
}

}  // namespace

std::uint16_t ApplyWeightedRecord(const std::uint8_t* record, unsigned shift, std::uint16_t bg) {
  return WeightedRecord(record, shift, bg);
}

void TintImage16(std::uint16_t colour, std::uint16_t amount, int w, int h, int pitch, std::uint16_t* buf) {
  if (!buf || w <= 0 || h <= 0) return;
  for (int j = 0; j < h; ++j) {
    std::uint16_t* row = buf + std::ptrdiff_t(j) * pitch;
    for (int i = 0; i < w; ++i)
      if (row[i]) row[i] = Blend(row[i], colour, amount);
  }
}

void TintByMask(std::uint16_t colour, const Image8* mask, std::size_t maskBytes, std::uint16_t* dst,
                std::size_t dstUnits) {
  std::size_t n;
  if (!dst || !ImageFits(mask, maskBytes, Image8::kHeadBytes, 1, n) || n > dstUnits) return;
  const std::uint8_t* idx = Indices(mask);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned a = mask->palette[idx[i]] & 0x1F;
    if (a && dst[i]) dst[i] = Blend(dst[i], colour, a);
  }
}

void BlendImage16(std::uint16_t alpha, const Image16* src, std::size_t srcBytes, std::uint16_t* dst,
                  std::size_t dstUnits) {
  std::size_t n;
  if (!dst || !ImageFits(src, srcBytes, 4, 2, n) || n > dstUnits) return;
  const std::uint16_t* s = src->pixels;
  for (std::size_t i = 0; i < n; ++i)
    if (s[i]) dst[i] = Blend(dst[i], s[i], alpha);
}

void BlendImage8(std::uint16_t alpha, const Image8* src, std::size_t srcBytes, std::uint16_t* dst,
                 std::size_t dstUnits) {
  std::size_t n;
  if (!dst || !ImageFits(src, srcBytes, Image8::kHeadBytes, 1, n) || n > dstUnits) return;
  const std::uint8_t* idx = Indices(src);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t s = src->palette[idx[i]];
    if (s) dst[i] = Blend(dst[i], s, alpha);
  }
}

void ShadeBlendImage8(std::uint16_t alpha, const Image8* mask, std::size_t maskBytes, std::uint16_t* dst,
                      std::size_t dstUnits) {
  std::size_t n;
  if (!dst || !ImageFits(mask, maskBytes, Image8::kHeadBytes, 1, n) || n > dstUnits) return;
  const std::uint8_t* idx = Indices(mask);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t q = mask->palette[idx[i]];
    if (q) dst[i] = Blend(dst[i], Shade(dst[i], (q >> 6) & 31), alpha);
  }
}

void ShadePixel(int sx, int sy, unsigned level, int srcPitch, const std::uint16_t* src, int dx, int dy, int dstPitch,
                std::uint16_t* dst) {
  if (!src || !dst) return;
  dst[std::ptrdiff_t(dy) * dstPitch + dx] = Shade(src[std::ptrdiff_t(sy) * srcPitch + sx], level);
}

namespace {
template <bool kKeyed>
void ShadeRectImpl(int sx, int sy, int w, int h, unsigned level, int srcPitch, const std::uint16_t* src, int dx, int dy,
                   int dstPitch, std::uint16_t* dst) {
  if (!src || !dst || w <= 0 || h <= 0) return;
  for (int j = 0; j < h; ++j) {
    const std::uint16_t* s = src + std::ptrdiff_t(sy + j) * srcPitch + sx;
    std::uint16_t* d = dst + std::ptrdiff_t(dy + j) * dstPitch + dx;
    for (int i = 0; i < w; ++i)
      if (!kKeyed || s[i]) d[i] = Shade(s[i], level);
  }
}

template <typename Fn>
void ForMaskPixels(const Image8* mask, std::size_t maskBytes, Fn fn) {
  std::size_t n;
  if (!ImageFits(mask, maskBytes, Image8::kHeadBytes, 1, n)) return;
  const std::uint8_t* idx = Indices(mask);
  for (int j = 0; j < mask->height; ++j)
    for (int i = 0; i < mask->width; ++i)
      if (idx[std::size_t(j) * mask->width + i]) fn(i, j);
}
}  // namespace

void ShadeRect(int sx, int sy, int w, int h, unsigned level, int srcPitch, const std::uint16_t* src, int dx, int dy,
               int dstPitch, std::uint16_t* dst) {
  ShadeRectImpl<false>(sx, sy, w, h, level, srcPitch, src, dx, dy, dstPitch, dst);
}

void ShadeRectKeyed(int sx, int sy, int w, int h, unsigned level, int srcPitch, const std::uint16_t* src, int dx,
                    int dy, int dstPitch, std::uint16_t* dst) {
  ShadeRectImpl<true>(sx, sy, w, h, level, srcPitch, src, dx, dy, dstPitch, dst);
}

void ShadeByMask8(const Image8* mask, std::size_t maskBytes, unsigned level, int x, int y, int pitch,
                  std::uint16_t* dst) {
  if (!dst) return;
  ForMaskPixels(mask, maskBytes, [&](int i, int j) {
    std::uint16_t& p = dst[std::ptrdiff_t(y + j) * pitch + x + i];
    p = Shade(p, level);
  });
}

void ShadeByMask8Copy(const Image8* mask, std::size_t maskBytes, unsigned level, int x, int y, int pitch,
                      const std::uint16_t* src, std::uint16_t* dst) {
  if (!src || !dst) return;
  ForMaskPixels(mask, maskBytes, [&](int i, int j) {
    const std::ptrdiff_t at = std::ptrdiff_t(y + j) * pitch + x + i;
    dst[at] = Shade(src[at], level);
  });
}

void ShadeByMaskScaled(int w, int h, std::uint16_t stepFraction, std::int16_t stepInteger, unsigned level,
                       const Image8* mask, std::size_t maskBytes, std::uint16_t* dst) {
  std::size_t n;
  if (!dst || w <= 0 || h <= 0 || !ImageFits(mask, maskBytes, Image8::kHeadBytes, 1, n)) return;
  const int mw = mask->width, mh = mask->height;
  const std::uint64_t step = (std::uint64_t(stepInteger < 0 ? -stepInteger : stepInteger) << 16) | stepFraction;
  const std::uint8_t* idx = Indices(mask);
  for (int j = 0; j < h; ++j) {
    const std::uint64_t my = (std::uint64_t(j) * step) >> 16;
    if (my >= std::uint64_t(mh)) break;
    for (int i = 0; i < w; ++i) {
      const std::uint64_t t = (std::uint64_t(i) * step) >> 16;
      if (t >= std::uint64_t(mw)) break;
      const std::uint64_t mx = stepInteger < 0 ? mw - 1 - t : t;
      if (idx[my * mw + mx]) {
        std::uint16_t& p = dst[std::size_t(j) * w + i];
        p = Shade(p, level);
      }
    }
  }
}

namespace {

// Deposit and extract are microcode on the AMD families before 19h: far slower
// than the shifts they replace.
bool HasFastBitOps() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
#else
  return false;
#endif
}

struct ShadowMaskState {
  bool bitOps = HasFastBitOps();
};
ShadowMaskState gShadowMask;

constexpr std::size_t kRecordBytes = 10;

// ceil(2^32 / d): n / d as a multiply and a shift, exact for n < 2^21 and d < 2^11
// (the error of n x ceil(2^32 / d) stays under 2^32 / d).
constexpr std::array<std::uint64_t, 2048> MakeReciprocals() {
  std::array<std::uint64_t, 2048> t{};
  for (std::uint64_t d = 1; d < 2048; ++d) t[d] = ((std::uint64_t(1) << 32) + d - 1) / d;
  return t;
}
constexpr auto kReciprocal = MakeReciprocals();

// The pulled record's three channel sums side by side in one word, blue at bit 0,
// green at 21 and red at 43: once pulled, a channel's sum is at most its top value
// times k (k < 2^16), so no field carries into the next and one multiply by the
// weight serves all three.
constexpr int kGreenField = 21, kRedField = 43;

constexpr std::uint64_t Fields(std::uint64_t r, std::uint64_t g, std::uint64_t b) {
  return r << kRedField | g << kGreenField | b;
}

// A record's stored colour pulled toward one colour by one alpha: each channel of
// the pull depends on that channel alone, so a call builds the three small tables once.
struct ColourPull {
  std::uint64_t red[32], green[64], blue[32];
  ColourPull(std::uint16_t colour, std::uint16_t alpha) {
    for (std::uint16_t c = 0; c < 64; ++c) {
      const std::uint16_t grey = std::uint16_t((c & 0x1F) << 11 | c << 5 | (c & 0x1F));
      const std::uint16_t t = Blend(grey, colour, alpha);
      green[c] = Fields(0, (t >> 5) & 0x3F, 0);
      if (c < 32) {
        red[c] = Fields(t >> 11, 0, 0);
        blue[c] = Fields(0, 0, t & 0x1F);
      }
    }
  }
};

constexpr std::uint64_t kFieldMask = Fields(0x1F, 0x3F, 0x1F);

// A pixel's fields as the sum of its two bytes' (green straddles them).
constexpr std::array<std::uint64_t, 256> MakeSpread(bool high) {
  std::array<std::uint64_t, 256> t{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    const std::uint32_t p = high ? v << 8 : v;
    t[v] = Fields(p >> 11, (p >> 5) & 0x3F, p & 0x1F);
  }
  return t;
}
constexpr auto kSpreadHigh = MakeSpread(true), kSpreadLow = MakeSpread(false);

// Spreads a pixel's channels into the fields, and gathers the top bits of each field
// back into a pixel: one deposit and one extract where the processor has them fast.
template <bool kBitOps>
[[gnu::always_inline]] inline std::uint64_t SpreadPixel(std::uint16_t p) {
#if defined(__x86_64__)
  if constexpr (kBitOps) {
    std::uint64_t v;
    asm("pdepq %2, %1, %0" : "=r"(v) : "r"(std::uint64_t(p)), "r"(kFieldMask));
    return v;
  }
#endif
  return kSpreadHigh[p >> 8] + kSpreadLow[p & 0xFF];
}
template <bool kBitOps>
[[gnu::always_inline]] inline std::uint16_t GatherPixel(std::uint64_t sum, unsigned shift, std::uint64_t mask) {
#if defined(__x86_64__)
  if constexpr (kBitOps) {
    std::uint64_t v;
    asm("pextq %2, %1, %0" : "=r"(v) : "r"(sum), "r"(mask));
    return std::uint16_t(v);
  }
#endif
  (void)mask;
  sum >>= shift;
  return std::uint16_t((sum >> (kRedField - 11) & 0xF800) | (sum >> (kGreenField - 5) & 0x07E0) | (sum & 0x001F));
}

// Pulls a record's stored colour toward colour by alpha and applies it over bg.
template <bool kBitOps>
[[gnu::always_inline]] inline std::uint16_t ApplyPulledRecord(const std::uint8_t* rec, std::uint32_t k, unsigned shift,
                                                              std::uint64_t gather, const ColourPull& pull,
                                                              std::uint16_t bg) {
  const std::uint32_t w0 = le::U32(rec);
  const std::uint32_t c = w0 & 0x7FF;
  std::uint64_t sum = SpreadPixel<kBitOps>(bg) * c;
  // A record without weight for its stored colour keeps nothing of it.
  if (k > c) {
    const std::uint32_t d = k - c;
    // The stored colour: each sum over d, kept to its channel's bits. One
    // reciprocal serves the three sums while they are small enough for it.
    const std::uint32_t nr = w0 >> 11, ng = le::U32(rec + 4) >> 5, nb = le::U16(rec + 8);
    std::uint32_t qr, qg, qb;
    if ((d | ng >> 10) < 2048) {
      const std::uint64_t m = kReciprocal[d];
      qr = std::uint32_t((nr * m) >> 32);
      qg = std::uint32_t((ng * m) >> 32);
      qb = std::uint32_t((nb * m) >> 32);
    } else {
      qr = nr / d;
      qg = ng / d;
      qb = nb / d;
    }
    sum += (pull.red[qr & 0x1F] | pull.green[qg & 0x3F] | pull.blue[qb & 0x1F]) * d;
  }
  return GatherPixel<kBitOps>(sum, shift, gather);
}

bool Inside(std::int64_t px, std::int64_t py, int pitch, int rows) {
  return px >= 0 && py >= 0 && px < pitch && py < rows;
}

// The most bytes one step of the row stream reads: a row change with both long
// forms (1 + 3 + 3) and a record.
constexpr std::size_t kLongestStep = 7 + kRecordBytes;

enum class MaskStep { End, Record, RowRecord };

// One step of a row-form mask: moves (mx, my) and leaves rec at the record;
// RowRecord when the step changed rows. A new row starts mx at rowStart.
template <typename Reader>
[[gnu::always_inline]] inline MaskStep NextMaskRecord(Reader& in, std::int64_t& mx, std::int64_t& my,
                                                      const std::uint8_t*& rec, std::int64_t rowStart) {
  MaskStep step = MaskStep::Record;
  const std::uint8_t b = in.U8();
  if (!in.ok) return MaskStep::End;
  if (b == 0xFF) {
    mx += in.U16();
  } else if (b != 0) {
    mx += b;
  } else {
    if (!in.Has(2)) return MaskStep::End;
    if (in.data[in.pos] == 0 && in.data[in.pos + 1] == 0) return MaskStep::End;
    std::uint32_t n = in.U8();
    if (n == 0xFF) n = in.U16();
    my += n;
    mx = rowStart;
    const std::uint8_t first = in.U8();
    mx += first == 0xFF ? in.U16() : first;
    step = MaskStep::RowRecord;
  }
  if (!in.ok || !in.Has(kRecordBytes)) return MaskStep::End;
  rec = in.data + in.pos;
  in.pos += kRecordBytes;
  return step;
}

// Where a row-form mask draws: the background and the picture.
struct MaskTarget {
  int x, y, srcPitch, srcRows;
  const std::uint16_t* src;
  int dstPitch, dstWidth, dstRows;
  std::uint16_t* dst;
};

// The columns mx of lo .. hi - 1 are inside the picture and inside the background
// rows, the same for every row.
struct MaskColumns {
  std::int64_t lo, hi;
};

template <bool kMirror>
MaskColumns ColumnsInside(const MaskTarget& t) {
  return {
      kMirror ? std::max<std::int64_t>(0, std::int64_t(t.dstPitch) - t.srcPitch + t.x)
              : std::max<std::int64_t>(0, -std::int64_t(t.x)),
      std::min<std::int64_t>(t.dstWidth, kMirror ? std::int64_t(t.dstPitch) + t.x : std::int64_t(t.srcPitch) - t.x)};
}

// One row of the picture: src and dst point at column lo's pixels (mirrored, the
// next column is the pixel before), and the span columns from there are inside
// (none where the row is outside the background).
struct MaskRow {
  const std::uint16_t* src;
  std::uint16_t* dst;
  std::uint64_t span;
};

template <bool kMirror>
MaskRow RowWindow(const MaskTarget& t, MaskColumns cols, std::int64_t my) {
  const std::int64_t sy = std::int64_t(t.y) + my;
  if (sy < 0 || sy >= t.srcRows || cols.hi <= cols.lo) return {t.src, t.dst, 0};
  const std::int64_t col = kMirror ? t.dstPitch - 1 - cols.lo : cols.lo;
  return {t.src + sy * t.srcPitch + t.x + col, t.dst + my * t.dstPitch + col, std::uint64_t(cols.hi - cols.lo)};
}

// Walks the stream, checked only near its end; apply(rec, bg) gives a pixel. The
// walk counts columns from lo, so a record costs one range check and the loop keeps
// few values live.
template <bool kMirror, typename Apply>
void WalkShadowMask(const std::uint8_t* mask, std::size_t maskLen, const MaskTarget& t, Apply apply) {
  const MaskColumns cols = ColumnsInside<kMirror>(t);
  std::int64_t u = -cols.lo, my = 0;
  const std::uint8_t* rec = nullptr;
  MaskRow row = RowWindow<kMirror>(t, cols, 0);
  // False once the rows have passed the picture (rows only move down).
  auto place = [&](MaskStep step) {
    if (step == MaskStep::RowRecord) [[unlikely]] {
      if (my >= t.dstRows) return false;
      row = RowWindow<kMirror>(t, cols, my);
    }
    if (std::uint64_t(u) < row.span) {
      const std::ptrdiff_t at = kMirror ? -u : u;
      row.dst[at] = apply(rec, row.src[at]);
    }
    return true;
  };
  UncheckedReader fast{mask, 4};
  while (maskLen - fast.pos >= kLongestStep) {
    const MaskStep step = NextMaskRecord(fast, u, my, rec, -cols.lo);
    if (step == MaskStep::End || !place(step)) return;
  }
  le::Reader in{mask, maskLen, fast.pos};
  for (;;) {
    const MaskStep step = NextMaskRecord(in, u, my, rec, -cols.lo);
    if (step == MaskStep::End || !place(step)) return;
  }
}

template <typename Apply>
void WalkShadowMask(std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, const MaskTarget& t,
                    Apply apply) {
  if (mirror)
    WalkShadowMask<true>(mask, maskLen, t, apply);
  else
    WalkShadowMask<false>(mask, maskLen, t, apply);
}

template <bool kBitOps>
void DrawPulledMask(std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, const MaskTarget& t,
                    std::uint32_t k, unsigned shift, const ColourPull& pull) {
  const std::uint64_t gather = kFieldMask << shift;
  WalkShadowMask(mirror, mask, maskLen, t, [&](const std::uint8_t* rec, std::uint16_t bg) {
    return ApplyPulledRecord<kBitOps>(rec, k, shift, gather, pull, bg);
  });
}

}  // namespace

bool SetShadowMaskBitOps(bool on) {
  if (on && !HasFastBitOps()) return false;
  gShadowMask.bitOps = on;
  return true;
}

bool ShadowMaskBitOps() { return gShadowMask.bitOps; }

void DrawShadowMask(std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, int x, int y, int srcPitch,
                    int srcRows, const std::uint16_t* src, int dstPitch, int dstWidth, int dstRows, std::uint16_t* dst,
                    std::uint16_t colour, std::uint16_t alpha, std::uint16_t /*flags*/) {
  if (!mask || !src || !dst || maskLen < 4 || dstPitch <= 0 || dstRows <= 0 || dstWidth <= 0) return;
  dstWidth = std::min(dstWidth, dstPitch);
  const std::uint32_t k = le::U16(mask + 2);
  const unsigned shift = WeightShift(k);
  const MaskTarget t{x, y, srcPitch, srcRows, src, dstPitch, dstWidth, dstRows, dst};
  if (colour) {
    const ColourPull pull(colour, alpha);
    if (gShadowMask.bitOps)
      DrawPulledMask<true>(mirror, mask, maskLen, t, k, shift, pull);
    else
      DrawPulledMask<false>(mirror, mask, maskLen, t, k, shift, pull);
  } else {
    WalkShadowMask(mirror, mask, maskLen, t,
                   [&](const std::uint8_t* rec, std::uint16_t bg) { return WeightedRecord(rec, shift, bg); });
  }
}

void DrawShadowMaskInPlace(int a, int b, int w, int h, const std::uint8_t* mask, std::size_t maskLen, int x, int y,
                           int srcPitch, int srcRows, const std::uint16_t* src, int dstPitch, int dstRows,
                           std::uint16_t* dst, std::uint16_t /*flags*/) {
  if (!mask || !src || !dst || maskLen < 2 || w <= 0 || h <= 0) return;
  const unsigned shift = WeightShift(le::U16(mask));
  const std::int64_t colEnd = std::int64_t(a) + w, rowEnd = std::int64_t(b) + h;
  for (std::size_t col = 0, at = 2; maskLen - at >= 4; ++col, at += 4) {
    const std::uint32_t offset = le::U32(mask + at);
    if (offset == 0xFFFFFFFFu) return;
    if (offset == 0 || std::int64_t(col) < a || std::int64_t(col) >= colEnd) continue;
    le::Reader in{mask, maskLen, offset};
    if (offset >= maskLen) continue;
    std::uint32_t n = in.U16();
    while (n-- && in.ok) {
      std::uint32_t row = in.U8();
      if (row == 0xFF) row = in.U16();
      if (!in.ok || !in.Has(kRecordBytes)) break;
      const std::uint8_t* rec = mask + in.pos;
      in.pos += kRecordBytes;
      if (std::int64_t(row) < b) continue;
      if (std::int64_t(row) >= rowEnd) break;
      const std::int64_t px = std::int64_t(x) + std::int64_t(col) - a, py = std::int64_t(y) + row - b;
      if (!Inside(px, py, srcPitch, srcRows) || !Inside(px, py, dstPitch, dstRows)) continue;
      dst[py * dstPitch + px] = WeightedRecord(rec, shift, src[py * srcPitch + px]);
    }
  }
}

void DrawShadowMaskPacked(int a, int b, std::uint16_t mirror, const std::uint8_t* mask, std::size_t maskLen, int x,
                          int y, int srcPitch, int srcRows, const std::uint16_t* src, Image16* dst,
                          std::size_t dstBytes, std::uint16_t colour, std::uint16_t alpha) {
  if (!mask || !src || !dst || maskLen < 4 || dstBytes < 4) return;
  const int w = dst->width, h = dst->height;
  if ((dstBytes - 4) / 2 < std::size_t(w) * h) return;
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(dst) + 4;
  const std::int64_t maskWidth = le::U16(mask);
  std::uint32_t k = le::U16(mask + 2);
  le::Reader in{mask, maskLen, 4};
  std::int64_t mx = 0, my = 0;
  std::uint16_t value[4] = {};  // red, green and blue sums in channel units, and c
  for (;;) {
    std::uint8_t code = in.U8();
    if (!in.ok) return;
    if (code == 0) {
      if (!in.Has(2)) return;
      if (mask[in.pos] == 0 && mask[in.pos + 1] == 0) return;
      std::uint32_t n = in.U8();
      if (n == 0) {
        k = (k + in.U16()) & 0xFFFF;
        n = in.U8();
      }
      if (n == 0xFF) n += in.U8();
      my += n;
      mx = 0;
      code = in.U8();
      if (!in.ok) return;
    }
    // The advance: 0xFF changes the weight scale and another advance follows.
    while (code == 0xFF && in.ok) {
      k = (k + in.U16()) & 0xFFFF;
      code = in.U8();
    }
    mx += code == 0xFE ? 254 + in.U8() : code;
    const std::uint8_t flag = in.U8();
    for (int i = 0; i < 4; ++i) {
      std::uint16_t delta;
      if (flag & (0x10 << i))
        delta = in.U16();
      else if (flag & (1 << i))
        delta = std::uint16_t(in.U8() - 256);
      else
        delta = in.U8();
      value[i] = std::uint16_t(value[i] + delta);
    }
    if (!in.ok) return;
    const std::int64_t i = mirror ? maskWidth - a - 1 - mx : mx - a, j = my - b;
    if (i < 0 || j < 0 || i >= w || j >= h || k == 0) continue;
    if (!Inside(x + i, y + j, srcPitch, srcRows)) continue;
    const std::uint16_t bg = src[(y + j) * srcPitch + x + i];
    std::uint32_t r = value[0], g = value[1], bl = value[2];
    const std::uint32_t c = value[3];
    if (colour && k > c) {
      const std::uint32_t d = k - c;
      const std::uint16_t s =
          std::uint16_t(std::min<std::uint32_t>(r / d, 31) << 11 | std::min<std::uint32_t>(g / d, 63) << 5 |
                        std::min<std::uint32_t>(bl / d, 31));
      const std::uint16_t t = Blend(s, colour, alpha);
      r = (t >> 11) * d;
      g = ((t >> 5) & 0x3F) * d;
      bl = (t & 0x1F) * d;
    }
    const unsigned shift = WeightShift(k);
    auto divide = [&](std::uint64_t v) { return shift ? v >> shift : v / k; };
    const std::uint64_t rr = std::min<std::uint64_t>(divide(r + std::uint64_t(bg >> 11) * c), 31);
    const std::uint64_t gg = std::min<std::uint64_t>(divide(g + std::uint64_t((bg >> 5) & 0x3F) * c), 63);
    const std::uint64_t bb = std::min<std::uint64_t>(divide(bl + std::uint64_t(bg & 0x1F) * c), 31);
    le::PutU16(out + 2 * (std::size_t(j) * w + i), std::uint16_t(rr << 11 | gg << 5 | bb));
  }
}

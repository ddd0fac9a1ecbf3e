// The RGB565 buffer kernels. The mirror, key and flip choices are made once per call,
// so the inner loops are plain copies the compiler (or SSE2, or AVX2 where the
// processor has it) can run wide.
#include "graphics/buffer_kernels.h"

#include <algorithm>
#include <cstring>

#include "graphics/image_formats.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Compiles in the 16-pixel keyed row and its run-time processor check on x86 builds.
#define TRX_KEYED_AVX2 1
#endif

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// 16-bit size and coordinate rules.
inline int Size16(int v) { return static_cast<std::int16_t>(v); }
inline int Coord16(int v) {
  // The value wraps to 16 bits before the sign test, so 40000 becomes -25536 and then 0, while
  // 65537 becomes 1.
  const int c = static_cast<std::int16_t>(v);
  return c > 0 ? c : 0;
}

inline int Red(u16 p) { return p >> 11; }
inline int Green(u16 p) { return (p >> 5) & 63; }
inline int Blue(u16 p) { return p & 31; }
// Each channel must already fit its field (5, 6 and 5 bits), because nothing is masked here and an
// excess bit would spill into the next channel.
inline u16 Pack(int r, int g, int b) { return static_cast<u16>(r << 11 | g << 5 | b); }

// Copies the non-zero pixels of one row. The wide loop writes all eight target pixels back, the
// keyed ones with the value they had.
void KeyedRow(u16* d, const u16* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    // The mask is all ones where the source pixel is 0. There the old target survives the AND, and
    // OR with a zero source leaves it unchanged.
    const __m128i m = _mm_cmpeq_epi16(v, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(m, o), v));
  }
#endif
  // Takes what the wide loop left, or the whole row without SSE2: of 19 pixels, 16 go wide and 3
  // go here.
  for (; i < n; ++i)
    if (s[i]) d[i] = s[i];
}

#if defined(TRX_KEYED_AVX2)
// Sixteen pixels a step: the rows of a big keyed blit are bound by the extra read of
// the target, which the wider loads hide.
__attribute__((target("avx2"))) void KeyedRowAvx2(u16* d, const u16* s, int n) {
  // This function may run only on a processor with AVX2, whatever the build flags are, so it is
  // reached through PickKeyedRow.
  int i = 0;
  const __m256i zero = _mm256_setzero_si256();
  for (; i + 16 <= n; i += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i m = _mm256_cmpeq_epi16(v, zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(_mm256_and_si256(m, o), v));
  }
  // The remainder is below 16 and still gets an 8-pixel step: a row of 45 splits into 32, 8 and 5.
  KeyedRow(d + i, s + i, n - i);
}
#endif

using RowFn = void (*)(u16*, const u16*, int);

// Chosen once, by what the processor running us has.
RowFn PickKeyedRow() {
#if defined(TRX_KEYED_AVX2)
  // Without this test an older x86 processor would stop on an illegal instruction in the first
  // keyed copy.
  if (__builtin_cpu_supports("avx2")) return KeyedRowAvx2;
#endif
  return KeyedRow;
}

// The two rows must not overlap: mirrored in place, the second half would read pixels the first
// half had already replaced.
void MirrorRow(u16* d, const u16* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = s[n - 1 - i];
}

void KeyedMirrorRow(u16* d, const u16* s, int n) {
  for (int i = 0; i < n; ++i) {
    const u16 p = s[n - 1 - i];
    if (p) d[i] = p;
  }
}

struct RectArgs {
  int sx, sy, w, h, dx, dy;
};

// Narrows the arguments to the 16-bit rules and answers false when there is nothing to draw. The
// coordinates are not filled in then, so callers must return.
bool Prepare(int sx, int sy, int w, int h, int dx, int dy, RectArgs* a) {
  a->w = Size16(w);
  a->h = Size16(h);
  if (a->w <= 0 || a->h <= 0) return false;
  a->sx = Coord16(sx);
  a->sy = Coord16(sy);
  a->dx = Coord16(dx);
  a->dy = Coord16(dy);
  return true;
}

template <typename RowFn>
void EachRow(const RectArgs& a, int srcPitch, const u16* src, int dstPitch, u16* dst, u16 flags, RowFn row) {
  const bool flip = flags & kBlitFlip;
  const std::ptrdiff_t sp = srcPitch, dp = dstPitch;
  // A flipped copy starts at the last source row and steps upward: with sy 2 and h 3 it reads rows
  // 4, 3, 2 into dy, dy + 1, dy + 2. The signed pointer-sized pitch makes the negative step work.
  const u16* s = src + (a.sy + (flip ? a.h - 1 : 0)) * sp + a.sx;
  const std::ptrdiff_t step = flip ? -sp : sp;
  u16* d = dst + a.dy * dp + a.dx;
  for (int y = 0; y < a.h; ++y, s += step, d += dp) row(d, s, a.w);
}

}  // namespace

void BlitRect16(int sx, int sy, int w, int h, int srcPitch, const u16* src, int dx, int dy, int dstPitch, u16* dst,
                u16 flags) {
  RectArgs a;
  if (!src || !dst || !Prepare(sx, sy, w, h, dx, dy, &a)) return;
  // The plain row uses memmove, so source and target may overlap within a row; the mirrored row
  // does not allow that.
  if (flags & kBlitMirror)
    EachRow(a, srcPitch, src, dstPitch, dst, flags, MirrorRow);
  else
    EachRow(a, srcPitch, src, dstPitch, dst, flags,
            [](u16* d, const u16* s, int n) { std::memmove(d, s, std::size_t(n) * 2); });
}

void BlitRect16Keyed(int sx, int sy, int w, int h, int srcPitch, const u16* src, int dx, int dy, int dstPitch, u16* dst,
                     u16 flags) {
  RectArgs a;
  if (!src || !dst || !Prepare(sx, sy, w, h, dx, dy, &a)) return;
  // Picked on the first keyed call and kept for the life of the process, so the processor is asked
  // once.
  static const RowFn keyedRow = PickKeyedRow();
  if (flags & kBlitMirror)
    EachRow(a, srcPitch, src, dstPitch, dst, flags, KeyedMirrorRow);
  else
    EachRow(a, srcPitch, src, dstPitch, dst, flags, keyedRow);
}

// Works pixel by pixel, because the old target value is needed for each pixel drawn. The answer is
// 0 when nothing was drawn or when only zero pixels were covered.
u16 BlitRect16Overlap(int sx, int sy, int w, int h, int srcPitch, const u16* src, int dx, int dy, int dstPitch,
                      u16* dst, u16 flags) {
  RectArgs a;
  if (!src || !dst || !Prepare(sx, sy, w, h, dx, dy, &a)) return 0;
  u16 seen = 0;
  const bool mirror = flags & kBlitMirror;
  EachRow(a, srcPitch, src, dstPitch, dst, flags, [&](u16* d, const u16* s, int n) {
    for (int i = 0; i < n; ++i) {
      const u16 p = mirror ? s[n - 1 - i] : s[i];
      if (!p) continue;
      // Must come before the store, or the result would collect the source's own pixels.
      seen |= d[i];
      d[i] = p;
    }
  });
  return seen;
}

void MmxBlitRect16(int sx, int sy, int w, int h, int srcPitch, const u16* src, int dx, int dy, int dstPitch, u16* dst) {
  BlitRect16(sx, sy, w, h, srcPitch, src, dx, dy, dstPitch, dst, 0);
}

void MmxBlitRect16Keyed(int sx, int sy, int w, int h, int srcPitch, const u16* src, int dx, int dy, int dstPitch,
                        u16* dst) {
  BlitRect16Keyed(sx, sy, w, h, srcPitch, src, dx, dy, dstPitch, dst, 0);
}

void ClearRect16(int x, int y, int w, int h, int pitch, u16* buf) {
  RectArgs a;
  // The rectangle goes in as the destination; the source coordinates are unused here and passed as
  // 0.
  if (!buf || !Prepare(0, 0, w, h, x, y, &a)) return;
  u16* d = buf + std::ptrdiff_t(a.dy) * pitch + a.dx;
  // Rows as wide as the pitch lie end to end in memory, so one memset clears them all.
  if (pitch == a.w) {
    std::memset(d, 0, std::size_t(a.w) * a.h * 2);
    return;
  }
  for (int r = 0; r < a.h; ++r, d += pitch) std::memset(d, 0, std::size_t(a.w) * 2);
}

void ZeroBytes(u8* p, u32 n) {
  if (p) std::memset(p, 0, n);
}
void MmxZeroBytes(u8* p, u32 n) {
  if (p) std::memset(p, 0, n);
}
void MmxCopyBytes(const u8* src, u8* dst, u32 n) {
  if (src && dst) std::memmove(dst, src, n);
}

void FadeImageStep(const Image16* target, Image16* image) {
  if (!target || !image) return;
  // Both are normally the same size; a smaller target limits the work to what it covers.
  const int w = std::min(image->width, target->width), h = std::min(image->height, target->height);
  for (int y = 0; y < h; ++y) {
    // Each picture is indexed by its own width, so rows stay aligned when the sizes differ.
    u16* p = image->pixels + std::size_t(y) * image->width;
    const u16* t = target->pixels + std::size_t(y) * target->width;
    for (int x = 0; x < w; ++x) {
      int c = p[x];
      const int g = t[x];
      if (c == g) continue;
      // Channels are compared and stepped in place, without unpacking. A step is taken only toward
      // a differing target, so it cannot carry into the neighbouring channel.
      const int cr = c & 0xF800, gr = g & 0xF800;
      if (cr < gr)
        c += 0x800;
      else if (cr > gr)
        c -= 0x800;
      // Green has 63 steps against 31 for red and blue, so it may move twice. The second pass
      // compares again and therefore never overshoots a difference of one.
      for (int k = 0; k < 2; ++k) {
        const int cg = c & 0x07E0, gg = g & 0x07E0;
        if (cg < gg)
          c += 0x20;
        else if (cg > gg)
          c -= 0x20;
      }
      const int cb = c & 0x1F, gb = g & 0x1F;
      if (cb < gb)
        c += 1;
      else if (cb > gb)
        c -= 1;
      p[x] = static_cast<u16>(c);
    }
  }
}

// ---- scaled copies of 8-bit pictures ----

namespace {

// Opaque writes zero pixels too, Keyed skips them, and Overlap also collects what it covers. The
// choice is a template argument, so the inner loop carries no test for it.
enum class Kind8 { Opaque, Keyed, Overlap };

template <Kind8 kind>
u16 Scale8(int w, int h, u16 stepFraction, int stepInteger, int srcX, int srcY, const Image8* img, int dstPitch, int dx,
           int dy, u16* dst) {
  w = Size16(w);
  h = Size16(h);
  if (!img || !dst || w <= 0 || h <= 0) return 0;
  dx = Coord16(dx);
  dy = Coord16(dy);
  // srcX and srcY count output pixels, not source pixels: they are added to the loop counters
  // before the multiplication by the step.
  srcX = std::max(0, srcX);
  srcY = std::max(0, srcY);
  // The sign sits in the integer part alone, so a step whose integer part is 0 cannot mirror.
  const bool mirror = stepInteger < 0;
  // The step in 16.16 fixed point: integer 1 with fraction 0x8000 is 0x18000, and output column 3
  // reads source column 4. Negating in 64 bits keeps the smallest int from overflowing.
  const std::uint64_t s =
      std::uint64_t(stepInteger < 0 ? -std::int64_t(stepInteger) : stepInteger) << 16 | stepFraction;
  const int iw = img->width, ih = img->height;
  const u16* pal = img->palette;
  const u8* idx = img->indices;
  u16 seen = 0;
  for (int j = 0; j < h; ++j) {
    const std::uint64_t sy = (std::uint64_t(srcY + j) * s) >> 16;
    // Source rows only grow with j, so the first one past the picture ends the copy.
    if (sy >= std::uint64_t(ih)) break;
    const u8* row = idx + sy * iw;
    u16* d = dst + std::ptrdiff_t(dy + j) * dstPitch + dx;
    for (int i = 0; i < w; ++i) {
      const std::uint64_t sx = (std::uint64_t(srcX + (mirror ? w - 1 - i : i)) * s) >> 16;
      // This skips rather than ends the row, because a mirrored row starts at its largest column
      // and may come back inside the picture.
      if (sx >= std::uint64_t(iw)) continue;
      const u16 c = pal[row[sx]];
      if constexpr (kind == Kind8::Opaque) {
        d[i] = c;
      } else {
        if (!c) continue;
        if constexpr (kind == Kind8::Overlap) seen |= d[i];
        d[i] = c;
      }
    }
  }
  return seen;
}

}  // namespace

void ScaleImage8To16(int w, int h, u16 stepFraction, int stepInteger, int srcX, int srcY, const Image8* img,
                     int dstPitch, int dx, int dy, u16* dst) {
  Scale8<Kind8::Opaque>(w, h, stepFraction, stepInteger, srcX, srcY, img, dstPitch, dx, dy, dst);
}
void ScaleImage8To16Keyed(int w, int h, u16 stepFraction, int stepInteger, int srcX, int srcY, const Image8* img,
                          int dstPitch, int dx, int dy, u16* dst) {
  Scale8<Kind8::Keyed>(w, h, stepFraction, stepInteger, srcX, srcY, img, dstPitch, dx, dy, dst);
}
u16 ScaleImage8To16Overlap(int w, int h, u16 stepFraction, int stepInteger, int srcX, int srcY, const Image8* img,
                           int dstPitch, int dx, int dy, u16* dst) {
  return Scale8<Kind8::Overlap>(w, h, stepFraction, stepInteger, srcX, srcY, img, dstPitch, dx, dy, dst);
}

// ---- box resampling ----

namespace {

// A source picture seen as RGB565 pixels, whichever form it has.
struct Source16 {
  // Exactly one of the two pointers is set, and At tests img16 to tell which. At does not check
  // its coordinates, so the loops below clip them first.
  const Image16* img16 = nullptr;
  const Image8* img8 = nullptr;
  int width = 0, height = 0;
  u16 At(int x, int y) const {
    if (img16) return img16->pixels[std::size_t(y) * width + x];
    return img8->palette[img8->indices[std::size_t(y) * width + x]];
  }
};

Source16 From(const Image16* img) { return {img, nullptr, img->width, img->height}; }
Source16 From(const Image8* img) { return {nullptr, img, img->width, img->height}; }

u32 StepOf(int stepInteger, u16 stepFraction) {
  // The sign is dropped here; callers pass it on separately as the mirror choice, so -2 with
  // fraction 0 gives 0x20000.
  const u32 s = u32(stepInteger < 0 ? -stepInteger : stepInteger) << 16 | stepFraction;
  return s == 0 ? 0x10000 : s;  // no step is no scale
}

// A step below one enlarges: each output pixel takes the source pixel under its centre.
void Enlarge(int w, int h, u32 s, bool mirror, const Source16& src, u16* dst) {
  for (int oy = 0; oy < h; ++oy) {
    // The centre (oy + 1/2) times the step, kept in whole numbers by doubling and shifting one bit
    // more. With step 0x8000 the outputs 0, 1, 2, 3 read sources 0, 0, 1, 1. The minimum repeats
    // the last row instead of reading past it.
    const int sy = std::min(src.height - 1, int((std::uint64_t(2 * oy + 1) * s) >> 17));
    u16* out = dst + std::size_t(oy) * w;
    for (int ox = 0; ox < w; ++ox) {
      const int sx = std::min(src.width - 1, int((std::uint64_t(2 * ox + 1) * s) >> 17));
      // An index is negative only when the source has no width or height; the output is then
      // filled with 0.
      out[mirror ? w - 1 - ox : ox] = sy >= 0 && sx >= 0 ? src.At(sx, sy) : 0;
    }
  }
}

// Resample: zero pixels are left out of the box average.
void Resample(int w, int h, u32 s, bool mirror, const Source16& src, u16* dst) {
  // With a step below one, some boxes would hold no source pixel at all.
  if (s < 0x10000) {
    Enlarge(w, h, s, mirror, src, dst);
    return;
  }
  u32 rowAcc = 0;
  int sy = 0;
  for (int oy = 0; oy < h; ++oy) {
    // The fraction left by the last row is carried into this one, so box heights vary but do not
    // drift. A step of 1.5 (0x18000) gives heights 1, 2, 1, 2: three source rows for every two
    // output rows.
    rowAcc = (rowAcc & 0xFFFF) + s;
    const int rows = int(rowAcc >> 16);
    // Past the end of the source the box is empty, n stays 0 and the output pixel is 0.
    const int y1 = std::min(src.height, sy + rows);
    // Starts afresh for each output row, so every row cuts the source into the same columns.
    u32 colAcc = 0;
    int sx = 0;
    u16* out = dst + std::size_t(oy) * w;
    for (int ox = 0; ox < w; ++ox) {
      colAcc = (colAcc & 0xFFFF) + s;
      const int cols = int(colAcc >> 16);
      const int x1 = std::min(src.width, sx + cols);
      u32 r = 0, g = 0, b = 0, n = 0;
      for (int y = sy; y < y1; ++y)
        for (int x = sx; x < x1; ++x) {
          const u16 p = src.At(x, y);
          if (!p) continue;
          r += Red(p);
          g += Green(p);
          b += Blue(p);
          // Counts only the pixels that were added, so a keyed hole does not darken the average.
          ++n;
        }
      out[mirror ? w - 1 - ox : ox] = n ? Pack(int(r / n), int(g / n), int(b / n)) : 0;
      sx += cols;
    }
    sy += rows;
  }
}

// Scale: a zero pixel counts as the background's pixel at the output position; a box
// of zeros only stays 0.
void ScaleBox(u16 percent, bool mirror, const Source16& src, const Image16* background, Image16* dst) {
  // Larger values are cut to 100, so this path never enlarges and its step is at least one.
  percent = std::min<u16>(percent, 100);
  // Sizes round down: 250 x 101 at 50 percent becomes 125 x 50. They are stored even when one is
  // 0, so dst then reads as an empty picture.
  const int ow = src.width * percent / 100, oh = src.height * percent / 100;
  dst->width = static_cast<u16>(std::max(0, ow));
  dst->height = static_cast<u16>(std::max(0, oh));
  if (ow <= 0 || oh <= 0) return;
  int si;
  u16 sf;
  ScaleStepFor(percent / 100.0, &si, &sf);
  const u32 s = StepOf(si, sf);
  u32 rowAcc = 0;
  int sy = 0;
  for (int oy = 0; oy < oh; ++oy) {
    rowAcc = (rowAcc & 0xFFFF) + s;
    const int rows = int(rowAcc >> 16);
    const int y1 = std::min(src.height, sy + rows);
    u32 colAcc = 0;
    int sx = 0;
    for (int ox = 0; ox < ow; ++ox) {
      colAcc = (colAcc & 0xFFFF) + s;
      const int cols = int(colAcc >> 16);
      const int x1 = std::min(src.width, sx + cols);
      // Stays 0 outside the background or without one. Zero source pixels then count as black: one
      // pixel of red 28 among four gives 7.
      u16 back = 0;
      if (background && ox < background->width && oy < background->height)
        back = background->pixels[std::size_t(oy) * background->width + ox];
      u32 r = 0, g = 0, b = 0, n = 0;
      // Remembers whether the box held a real source pixel; otherwise the background alone would
      // fill the holes of the picture.
      bool any = false;
      for (int y = sy; y < y1; ++y)
        for (int x = sx; x < x1; ++x) {
          // Mirrors on the reading side, so that the output position, and with it the background
          // pixel, stays the same.
          u16 p = src.At(mirror ? src.width - 1 - x : x, y);
          if (p)
            any = true;
          else
            p = back;
          r += Red(p);
          g += Green(p);
          b += Blue(p);
          ++n;
        }
      dst->pixels[std::size_t(oy) * ow + ox] = (any && n) ? Pack(int(r / n), int(g / n), int(b / n)) : 0;
      sx += cols;
    }
    sy += rows;
  }
}

}  // namespace

void ScaleStepFor(double factor, int* stepInteger, u16* stepFraction) {
  // Written as a negation so that a NaN is replaced as well as zero and negative factors.
  if (!(factor > 0.0)) factor = 1.0;
  const double kd = 65535.0 / factor;
  // Converting a double beyond the u32 range is undefined, so tiny factors stop at the largest
  // value. For 0.75, k is 87380, which gives integer 1 and fraction 21845.
  const u32 k = kd >= 4294967295.0 ? 0xFFFFFFFFu : u32(kd);
  *stepInteger = int(k / 65535u);
  *stepFraction = static_cast<u16>(k % 65535u);
}

// dst must hold w x h pixels. The step alone sets the scale; w and h only say how many output
// pixels are made.
void ResampleImage16(int w, int h, u16 stepFraction, int stepInteger, const Image16* src, u16* dst) {
  w = Size16(w);
  h = Size16(h);
  if (!src || !dst || w <= 0 || h <= 0) return;
  Resample(w, h, StepOf(stepInteger, stepFraction), stepInteger < 0, From(src), dst);
}

void ResampleImage8(int w, int h, u16 stepFraction, int stepInteger, const Image8* src, u16* dst) {
  w = Size16(w);
  h = Size16(h);
  if (!src || !dst || w <= 0 || h <= 0) return;
  Resample(w, h, StepOf(stepInteger, stepFraction), stepInteger < 0, From(src), dst);
}

void ScaleImage16(u16 percent, u16 mirror, const Image16* src, const Image16* background, Image16* dst) {
  if (!src || !dst) return;
  ScaleBox(percent, mirror != 0, From(src), background, dst);
}

void ScaleImage8(u16 percent, u16 mirror, const Image8* src, const Image16* background, Image16* dst) {
  if (!src || !dst) return;
  ScaleBox(percent, mirror != 0, From(src), background, dst);
}

// Needs two separate pictures, with room in dst for all of src's pixels, since its rows go through
// MirrorRow.
void MirrorImage16(const Image16* src, Image16* dst) {
  if (!src || !dst) return;
  const int w = src->width, h = src->height;
  dst->width = src->width;
  dst->height = src->height;
  for (int y = 0; y < h; ++y) MirrorRow(dst->pixels + std::size_t(y) * w, src->pixels + std::size_t(y) * w, w);
}

void MirrorImage8(const Image8* src, Image8* dst) {
  if (!src || !dst) return;
  const int w = src->width, h = src->height;
  u8* d = reinterpret_cast<u8*>(dst);
  // Two 16-bit sizes and 256 two-byte palette entries. The palette stays as it is; only the order
  // of the indices changes.
  std::memcpy(d, src, 4 + 512);
  const u8* s = src->indices;
  u8* di = d + 4 + 512;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) di[std::size_t(y) * w + x] = s[std::size_t(y) * w + (w - 1 - x)];
}

// ---- softening ----

namespace {
// ((sum of the four diagonal neighbours) / 4 + the pixel) / 2, per channel.
u16 Soften(u16 centre, u16 a, u16 b, u16 c, u16 d) {
  // The centre weighs as much as its four neighbours together: red 31 among four zeros gives 15.
  // An average cannot exceed its inputs, so each channel still fits Pack.
  const int r = ((Red(a) + Red(b) + Red(c) + Red(d)) / 4 + Red(centre)) / 2;
  const int g = ((Green(a) + Green(b) + Green(c) + Green(d)) / 4 + Green(centre)) / 2;
  const int bl = ((Blue(a) + Blue(b) + Blue(c) + Blue(d)) / 4 + Blue(centre)) / 2;
  return Pack(r, g, bl);
}
}  // namespace

// The list is a chain of byte distances ended by 0. Pixels are softened in place, so a later one
// may read neighbours that are already softened.
void SmoothPixels(const u8* list, const Image16* src, Image16* dst) {
  if (!list || !src || !dst) return;
  const int w = dst->width, h = dst->height;
  // Below 3 x 3 no pixel has four diagonal neighbours. src is read with dst's index, so it needs
  // the same width and at least as many rows.
  if (w < 3 || h < 3 || src->width != dst->width || src->height < dst->height) return;
  const std::size_t total = std::size_t(w) * h;
  // Holes in dst are filled from src for the average.
  auto pick = [&](std::size_t i) { return dst->pixels[i] ? dst->pixels[i] : src->pixels[i]; };
  std::size_t pos = 0;
  for (;;) {
    std::size_t b = *list++;
    if (b == 0) break;
    // 0xFF extends the distance with a second byte: 0xFF, 10 means 265.
    if (b == 0xFF) b = 255 + *list++;
    // Distances are stored one too large, which keeps 0 free as the end mark: the list 6, 2, 0
    // names pixels 5 and 6.
    pos += b - 1;
    if (pos >= total) break;
    const int x = int(pos % w), y = int(pos / w);
    // A border pixel lacks some diagonal neighbours and is skipped, but the position still counts
    // for the next distance.
    if (x < 1 || x > w - 2 || y < 1 || y > h - 2) continue;
    dst->pixels[pos] = Soften(pick(pos), pick(pos - w - 1), pick(pos - w + 1), pick(pos + w - 1), pick(pos + w + 1));
  }
}

void SmoothEdges(const Image16* src, int x, int y, int pitch, u16* dst) {
  if (!src || !dst) return;
  const int w = src->width, h = src->height;
  // The loops below run from 2 to size - 3, which needs at least 5 pixels each way.
  if (w <= 4 || h <= 4) return;
  x = Coord16(x);
  y = Coord16(y);
  const std::ptrdiff_t p = pitch;
  auto at = [&](int sx, int sy) { return src->pixels[std::size_t(sy) * w + sx]; };
  auto soften = [&](int sx, int sy) {
    u16* d = dst + (y + sy) * p + (x + sx);
    *d = Soften(*d, d[-p - 1], d[-p + 1], d[p - 1], d[p + 1]);
  };
  // The two-pixel margin covers a neighbour being softened and that neighbour's own diagonals, so
  // nothing outside the picture's rectangle is touched.
  for (int sy = 2; sy <= h - 3; ++sy)
    for (int sx = 2; sx <= w - 3; ++sx) {
      if (!at(sx, sy)) continue;
      // The outline is found in src, while the softening works on the buffer. A drawn pixel with a
      // gap both beside and above or below it is softened twice.
      const bool left = !at(sx - 1, sy), right = !at(sx + 1, sy);
      if (left || right) {
        soften(sx, sy);
        if (left) soften(sx - 1, sy);
        if (right) soften(sx + 1, sy);
      }
      const bool up = !at(sx, sy - 1), down = !at(sx, sy + 1);
      if (up || down) {
        soften(sx, sy);
        if (up) soften(sx, sy - 1);
        if (down) soften(sx, sy + 1);
      }
    }
}

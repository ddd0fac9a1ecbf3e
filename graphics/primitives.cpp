// The back-buffer primitives, written once per pixel format: the format is a template
// parameter, so the 565 loops are plain copies.
#include "graphics/primitives.h"

#include <algorithm>
#include <cstring>

#include "graphics/display_manager.h"
#include "graphics/image_formats.h"

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;

// Draws pixels, images and scaled images onto the locked draw target, and copies rectangles
// between that target and 16-bit buffers. Images and buffers hold RGB565 colours; on a 555 target
// they are converted as they are written, and converted back when grabbed. The templates do the
// work once per format, and the unsuffixed functions pick an instantiation from
// DisplayManager.PixelFormat555 at each call. Target pointer, pitch and lock size are shared state
// in DisplayManager, so the target must be locked first; without a pixel pointer the drawing calls
// do nothing. The row converters at the end touch only their own arguments.
enum class Fmt { Rgb565, Rgb555 };

// Keeps the low 16 bits as a signed value, so coordinates wrap: 65535 becomes -1 and 40000 becomes
// -25536.
inline int S16(int v) { return static_cast<std::int16_t>(v); }
// Wraps before it clamps, so 40000 gives 0 but 70000 gives 4464.
inline int NonNeg16(int v) { return std::max(0, S16(v)); }

// Converts a 565 colour to the target's format; for Rgb565 the branch is discarded at compile time
// and the value passes through.
template <Fmt f>
inline u16 Out(u16 c) {
  if constexpr (f == Fmt::Rgb555) return Rgb565To555(c);
  return c;
}
template <Fmt f>
inline u16 In(u16 c) {
  if constexpr (f == Fmt::Rgb555) return Rgb555To565(c);
  return c;
}

// The part of a w x h rectangle at (x, y) that lies on the locked target; false when none.
bool ClipToTarget(int x, int y, int* w, int* h) {
  if (!DisplayManager.DrawTargetPixels) return false;
  // Only the right and bottom edges are cut here, so callers must pass x and y of at least 0. A
  // lock size of 0 or less sets no limit on its axis. With a lock width of 640, a width of 100 at
  // x 600 becomes 40; at x 640 it becomes 0 and the call returns false.
  if (DisplayManager.DrawTargetLockWidth > 0) *w = std::min(*w, DisplayManager.DrawTargetLockWidth - x);
  if (DisplayManager.DrawTargetLockHeight > 0) *h = std::min(*h, DisplayManager.DrawTargetLockHeight - y);
  return *w > 0 && *h > 0;
}

inline u16* TargetAt(int x, int y) {
  // The pitch counts pixels, not bytes, because it is added to a u16 pointer.
  return DisplayManager.DrawTargetPixels + std::ptrdiff_t(y) * DisplayManager.DrawTargetPitch + x;
}

template <Fmt f>
void PutPixelT(int x, int y, u16 colour) {
  x = S16(x);
  y = S16(y);
  int w = 1, h = 1;
  // The pixel is clipped as a 1 x 1 rectangle, so it follows the same edge rules as the images.
  if (x < 0 || y < 0 || !ClipToTarget(x, y, &w, &h)) return;
  *TargetAt(x, y) = Out<f>(colour);
}

template <Fmt f>
void DrawImage16T(int x, int y, const Image16* img) {
  x = S16(x);
  y = S16(y);
  // A negative origin drops the whole image; its visible part is not drawn.
  if (!img || x < 0 || y < 0) return;
  int w = img->width, h = img->height;
  if (!ClipToTarget(x, y, &w, &h)) return;
  for (int r = 0; r < h; ++r) {
    // Rows step by the full image width even when w was clipped, otherwise each row after the
    // first would start at the wrong pixel.
    const u16* s = img->pixels + std::size_t(r) * img->width;
    u16* d = TargetAt(x, y + r);
    if constexpr (f == Fmt::Rgb565)
      std::memcpy(d, s, std::size_t(w) * 2);
    else
      for (int i = 0; i < w; ++i) d[i] = Out<f>(s[i]);
  }
}

template <Fmt f>
void DrawImage8T(int x, int y, const Image8* img) {
  x = S16(x);
  y = S16(y);
  if (!img || x < 0 || y < 0) return;
  const int iw = img->width;
  int w = iw, h = img->height;
  if (!ClipToTarget(x, y, &w, &h)) return;
  const u16* pal = img->palette;
  for (int r = 0; r < h; ++r) {
    const u8* s = img->indices + std::size_t(r) * iw;
    u16* d = TargetAt(x, y + r);
    // An 8-bit index cannot leave the 256-entry palette, so no range check is needed.
    for (int i = 0; i < w; ++i) d[i] = Out<f>(pal[s[i]]);
  }
}

// Copies target pixels into buf at (bx, by). Negative origins move to 0 without shrinking the
// rectangle, unlike the image calls, which draw nothing. buf has no size parameter: the caller
// must provide room for the rectangle at bufPitch pixels a row. Parts clipped off the target leave
// their buffer pixels untouched.
template <Fmt f>
void GrabT(int sx, int sy, int w, int h, int bufPitch, int bx, int by, u16* buf) {
  w = S16(w);
  h = S16(h);
  if (!buf || w <= 0 || h <= 0) return;
  sx = NonNeg16(sx);
  sy = NonNeg16(sy);
  bx = NonNeg16(bx);
  by = NonNeg16(by);
  if (!ClipToTarget(sx, sy, &w, &h)) return;
  for (int r = 0; r < h; ++r) {
    const u16* s = TargetAt(sx, sy + r);
    u16* d = buf + std::ptrdiff_t(by + r) * bufPitch + bx;
    if constexpr (f == Fmt::Rgb565)
      std::memmove(d, s, std::size_t(w) * 2);
    else
      for (int i = 0; i < w; ++i) d[i] = In<f>(s[i]);
  }
}

// The reverse of GrabT, with the same wrapping, clamping and clipping. With keyed set, zero pixels
// in buf leave the target as it was.
template <Fmt f, bool keyed>
void PutT(int dx, int dy, int w, int h, int bufPitch, int bx, int by, const u16* buf) {
  w = S16(w);
  h = S16(h);
  if (!buf || w <= 0 || h <= 0) return;
  dx = NonNeg16(dx);
  dy = NonNeg16(dy);
  bx = NonNeg16(bx);
  by = NonNeg16(by);
  if (!ClipToTarget(dx, dy, &w, &h)) return;
  for (int r = 0; r < h; ++r) {
    const u16* s = buf + std::ptrdiff_t(by + r) * bufPitch + bx;
    u16* d = TargetAt(dx, dy + r);
    if constexpr (!keyed && f == Fmt::Rgb565) {
      std::memmove(d, s, std::size_t(w) * 2);
    } else {
      for (int i = 0; i < w; ++i) {
        // The key is tested on the 565 value from the buffer, before any conversion.
        if (keyed && !s[i]) continue;
        d[i] = Out<f>(s[i]);
      }
    }
  }
}

template <Fmt f>
void DrawScaledT(int x, int y, int w, int h, u16 stepFraction, int stepInteger, int srcX, int srcY, const Image8* img) {
  w = S16(w);
  h = S16(h);
  x = S16(x);
  y = S16(y);
  if (!img || w <= 0 || h <= 0 || x < 0 || y < 0) return;
  int cw = w, ch = h;
  if (!ClipToTarget(x, y, &cw, &ch)) return;
  srcX = std::max(0, srcX);
  srcY = std::max(0, srcY);
  const bool mirror = stepInteger < 0;
  // Only the integer part carries the sign, and the fraction adds to its magnitude: -1 with 0x8000
  // is a mirrored step of 1.5. Widening before the negation keeps the smallest int from
  // overflowing.
  const std::uint64_t s =
      std::uint64_t(stepInteger < 0 ? -std::int64_t(stepInteger) : std::int64_t(stepInteger)) << 16 | stepFraction;
  const int iw = img->width, ih = img->height;
  const u16* pal = img->palette;
  for (int j = 0; j < ch; ++j) {
    const std::uint64_t sy = (std::uint64_t(srcY + j) * s) >> 16;
    // Source rows never decrease with j, so the first one past the image ends the drawing.
    if (sy >= std::uint64_t(ih)) break;
    const u8* row = img->indices + sy * iw;
    u16* d = TargetAt(x, y + j);
    for (int i = 0; i < cw; ++i) {
      // Mirroring counts back from the unclipped w, so clipping at the right edge does not shift
      // the picture.
      const std::uint64_t sx = (std::uint64_t(srcX + (mirror ? w - 1 - i : i)) * s) >> 16;
      // This skips rather than stops, because a mirrored row starts at its highest source column
      // and may come into range later.
      if (sx >= std::uint64_t(iw)) continue;
      const u16 c = pal[row[sx]];
      // Transparency goes by the palette colour being 0, not by the index.
      if (c) d[i] = Out<f>(c);
    }
  }
}

}  // namespace

void PutPixelRgb565(int x, int y, u16 c) { PutPixelT<Fmt::Rgb565>(x, y, c); }
void PutPixelRgb555(int x, int y, u16 c) { PutPixelT<Fmt::Rgb555>(x, y, c); }
void PutPixel(int x, int y, u16 c) {
  DisplayManager.PixelFormat555 ? PutPixelRgb555(x, y, c) : PutPixelRgb565(x, y, c);
}

void DrawImage8Rgb565(int x, int y, const Image8* img) { DrawImage8T<Fmt::Rgb565>(x, y, img); }
void DrawImage8Rgb555(int x, int y, const Image8* img) { DrawImage8T<Fmt::Rgb555>(x, y, img); }
void DrawImage8(int x, int y, const Image8* img) {
  DisplayManager.PixelFormat555 ? DrawImage8Rgb555(x, y, img) : DrawImage8Rgb565(x, y, img);
}

void DrawImage16Rgb565(int x, int y, const Image16* img) { DrawImage16T<Fmt::Rgb565>(x, y, img); }
void DrawImage16Rgb555(int x, int y, const Image16* img) { DrawImage16T<Fmt::Rgb555>(x, y, img); }
void DrawImage16(int x, int y, const Image16* img) {
  DisplayManager.PixelFormat555 ? DrawImage16Rgb555(x, y, img) : DrawImage16Rgb565(x, y, img);
}

void GrabScreenRectRgb565(int sx, int sy, int w, int h, int p, int bx, int by, u16* buf) {
  GrabT<Fmt::Rgb565>(sx, sy, w, h, p, bx, by, buf);
}
void GrabScreenRectRgb555(int sx, int sy, int w, int h, int p, int bx, int by, u16* buf) {
  GrabT<Fmt::Rgb555>(sx, sy, w, h, p, bx, by, buf);
}
void GrabScreenRect(int sx, int sy, int w, int h, int p, int bx, int by, u16* buf) {
  DisplayManager.PixelFormat555 ? GrabScreenRectRgb555(sx, sy, w, h, p, bx, by, buf)
                                : GrabScreenRectRgb565(sx, sy, w, h, p, bx, by, buf);
}

void PutScreenRectRgb565(int dx, int dy, int w, int h, int p, int bx, int by, const u16* buf) {
  PutT<Fmt::Rgb565, false>(dx, dy, w, h, p, bx, by, buf);
}
void PutScreenRectRgb555(int dx, int dy, int w, int h, int p, int bx, int by, const u16* buf) {
  PutT<Fmt::Rgb555, false>(dx, dy, w, h, p, bx, by, buf);
}
void PutScreenRect(int dx, int dy, int w, int h, int p, int bx, int by, const u16* buf) {
  DisplayManager.PixelFormat555 ? PutScreenRectRgb555(dx, dy, w, h, p, bx, by, buf)
                                : PutScreenRectRgb565(dx, dy, w, h, p, bx, by, buf);
}
void PutScreenRectKeyedRgb565(int dx, int dy, int w, int h, int p, int bx, int by, const u16* buf) {
  PutT<Fmt::Rgb565, true>(dx, dy, w, h, p, bx, by, buf);
}
void PutScreenRectKeyedRgb555(int dx, int dy, int w, int h, int p, int bx, int by, const u16* buf) {
  PutT<Fmt::Rgb555, true>(dx, dy, w, h, p, bx, by, buf);
}
void PutScreenRectKeyed(int dx, int dy, int w, int h, int p, int bx, int by, const u16* buf) {
  DisplayManager.PixelFormat555 ? PutScreenRectKeyedRgb555(dx, dy, w, h, p, bx, by, buf)
                                : PutScreenRectKeyedRgb565(dx, dy, w, h, p, bx, by, buf);
}

void DrawImage8ScaledRgb565(int x, int y, int w, int h, u16 sf, int si, int srcX, int srcY, const Image8* img) {
  DrawScaledT<Fmt::Rgb565>(x, y, w, h, sf, si, srcX, srcY, img);
}
void DrawImage8ScaledRgb555(int x, int y, int w, int h, u16 sf, int si, int srcX, int srcY, const Image8* img) {
  DrawScaledT<Fmt::Rgb555>(x, y, w, h, sf, si, srcX, srcY, img);
}
void DrawImage8Scaled(int x, int y, int w, int h, u16 sf, int si, int srcX, int srcY, const Image8* img) {
  DisplayManager.PixelFormat555 ? DrawImage8ScaledRgb555(x, y, w, h, sf, si, srcX, srcY, img)
                                : DrawImage8ScaledRgb565(x, y, w, h, sf, si, srcX, srcY, img);
}

// Packs three bytes into 5, 6 and 5 bits, the first byte highest, dropping the low bits without
// rounding: FF 80 40 becomes FC08.
void Rgb24ToRgb565Row(const u8* src, u16* dst, std::uint32_t n) {
  if (!src || !dst) return;
  for (std::uint32_t i = 0; i < n; ++i, src += 3)
    dst[i] = u16((src[0] >> 3) << 11 | (src[1] >> 2) << 5 | (src[2] >> 3));
}
// As above with five bits each and the top bit clear: FF 80 40 becomes 7E08.
void Rgb24ToRgb555Row(const u8* src, u16* dst, std::uint32_t n) {
  if (!src || !dst) return;
  for (std::uint32_t i = 0; i < n; ++i, src += 3)
    dst[i] = u16((src[0] >> 3) << 10 | (src[1] >> 3) << 5 | (src[2] >> 3));
}
void ConvertRgb24Row(const u8* src, u16* dst, std::uint32_t n) {
  DisplayManager.PixelFormat555 ? Rgb24ToRgb555Row(src, dst, n) : Rgb24ToRgb565Row(src, dst, n);
}
// Each output depends only on the input at the same index, so src and dst may be the same row.
void Rgb565ToRgb555Row(const u16* src, u16* dst, std::uint32_t n) {
  if (!src || !dst) return;
  for (std::uint32_t i = 0; i < n; ++i) dst[i] = Rgb565To555(src[i]);
}

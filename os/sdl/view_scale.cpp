/*
 * Fits a 16-bit view into a 32-bit output and writes it there, with SSE2 paths where the build has
 * them and plain loops for the rest. PlaceView works out the rectangle and scale, and Show takes
 * such a rectangle, copies or enlarges the view into it and then blackens what lies around it.
 * Enlarge picks source columns and rows in 16.16 fixed point, has WidenRow convert each needed row
 * into row_, and spreads that over the output through columns_. Both buffers live in the
 * ViewScaler between calls, so one object must not run two calls at once.
 */
#include "os/sdl/view_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace os::sdl {

ViewPlace PlaceView(int outWidth, int outHeight, int viewWidth, int viewHeight) {
  ViewPlace p{0, 0, outWidth, outHeight, 1};
  // With an empty size nothing can be divided: the whole output comes back at scale 1.
  if (outWidth <= 0 || outHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return p;
  // In float, as the renderer computes it, so the two agree to the pixel.
  const float want = float(viewWidth) / float(viewHeight), real = float(outWidth) / float(outHeight);
  if (std::fabs(want - real) < 0.0001f) {
    p.scale = float(outWidth) / float(viewWidth);
  } else if (want > real) {
    p.scale = float(outWidth) / float(viewWidth);
    p.h = int(std::floor(double(float(viewHeight) * p.scale)));
    p.y = (outHeight - p.h) / 2;
  } else {
    // A 640x480 view in 1920x1080 lands here: scale 2.25, w 1440, x 240, and h stays 1080.
    p.scale = float(outHeight) / float(viewHeight);
    p.w = int(std::floor(double(float(viewWidth) * p.scale)));
    p.x = (outWidth - p.w) / 2;
  }
  // The copy itself covers the view's size times the scale.
  p.w = std::min(p.w, int(float(viewWidth) * p.scale));
  // Truncation of the float product may fall below the size set above; the smaller one wins, and x
  // and y are not centred again.
  p.h = std::min(p.h, int(float(viewHeight) * p.scale));
  return p;
}

void WidenRow(std::uint32_t* out, const std::uint16_t* in, std::int32_t n) {
  std::int32_t x = 0;
#if defined(__SSE2__)
  const __m128i low5 = _mm_set1_epi16(0x1F), low6 = _mm_set1_epi16(0x3F), alpha = _mm_set1_epi16(short(0xFF00));
  for (; x + 8 <= n; x += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    const __m128i r = _mm_srli_epi16(p, 11);
    const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), low6);
    const __m128i b = _mm_and_si128(p, low5);
    // Five bits become eight: 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132, so full
    // brightness stays full.
    const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
    const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g8, 8), b8);
    const __m128i ar = _mm_or_si128(alpha, r8);
    // Interleaving puts gb in the low and ar in the high half of each 32-bit pixel, which reads
    // 0xFFRRGGBB.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(gb, ar));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(gb, ar));
  }
#endif
  for (; x < n; ++x) {
    const std::uint32_t p = in[x];
    const std::uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    out[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
  }
}

namespace {
// A widened row spread over a screen row by the column map. The screen is only
// written here and read by the display server, so it is stored past the caches.
void SpreadRow(std::uint32_t* dst, const std::uint32_t* wide, const std::int32_t* cols, std::int32_t n) {
  std::int32_t x = 0;
#if defined(__SSE2__)
  // The streaming store below needs a 16-byte aligned address, so single pixels go first until dst
  // + x reaches one.
  for (; x < n && (reinterpret_cast<std::uintptr_t>(dst + x) & 15) != 0; ++x) dst[x] = wide[cols[x]];
  for (; x + 4 <= n; x += 4) {
    const __m128i v =
        _mm_setr_epi32(int(wide[cols[x]]), int(wide[cols[x + 1]]), int(wide[cols[x + 2]]), int(wide[cols[x + 3]]));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x), v);
  }
#endif
  for (; x < n; ++x) dst[x] = wide[cols[x]];
}
}  // namespace

void ViewScaler::Enlarge(std::uint8_t* out, std::int32_t outPitch, const ViewPlace& place, const std::uint16_t* in,
                         std::int32_t inPitch, std::int32_t width, std::int32_t height) {
  if (place.w <= 0 || place.h <= 0 || width <= 0 || height <= 0) return;
  // 16.16 steps from half a step in, as the renderer's nearest stretch takes them.
  const std::uint64_t stepX = (std::uint64_t(width) << 16) / std::uint64_t(place.w);
  // Steps round down, so even the last position stays below the source size. For 640 columns onto
  // 1440 the step is 29127 from 14563, giving columns 0, 0, 1, 1, 1.
  const std::uint64_t stepY = (std::uint64_t(height) << 16) / std::uint64_t(place.h);
  // The map depends on these two widths alone and is kept until one changes.
  if (columnsFor_ != width || columnsTo_ != place.w) {
    columns_.resize(std::size_t(place.w));
    std::uint64_t at = stepX / 2;
    for (std::int32_t& c : columns_) {
      c = std::int32_t(at >> 16);
      at += stepX;
    }
    columnsFor_ = width;
    columnsTo_ = place.w;
  }
  row_.resize(std::size_t(width));
  std::uint64_t at = stepY / 2;
  // No row matches -1, so the first pass always fills row_.
  std::int32_t widened = -1;
  for (std::int32_t y = 0; y < place.h; ++y, at += stepY) {
    const std::int32_t from = std::int32_t(at >> 16);
    if (from != widened) {
      // inPitch counts 16-bit pixels, whereas outPitch counts bytes.
      WidenRow(row_.data(), in + std::size_t(from) * std::size_t(inPitch), width);
      widened = from;
    }
    SpreadRow(reinterpret_cast<std::uint32_t*>(out + std::size_t(place.y + y) * std::size_t(outPitch)) + place.x,
              row_.data(), columns_.data(), place.w);
  }
#if defined(__SSE2__)
  // Streaming stores are weakly ordered; the fence completes them before any later store.
  _mm_sfence();
#endif
}

void ViewScaler::Show(std::uint8_t* out, std::int32_t outPitch, std::int32_t outWidth, std::int32_t outHeight,
                      const ViewPlace& place, const std::uint16_t* in, std::int32_t inPitch, std::int32_t width,
                      std::int32_t height) {
  // A place reaching outside the output would write past its rows, so nothing is drawn, bars
  // included.
  if (place.x < 0 || place.y < 0 || place.x + place.w > outWidth || place.y + place.h > outHeight) return;
  if (place.w == width && place.h == height) {
    for (std::int32_t y = 0; y < height; ++y)
      WidenRow(reinterpret_cast<std::uint32_t*>(out + std::size_t(place.y + y) * std::size_t(outPitch)) + place.x,
               in + std::size_t(y) * std::size_t(inPitch), width);
  } else {
    Enlarge(out, outPitch, place, in, inPitch, width, height);
  }
  // Only the bars are cleared: the view covers the rest.
  const std::size_t rowBytes = std::size_t(outWidth) * 4;
  for (std::int32_t y = 0; y < outHeight; ++y) {
    std::uint8_t* row = out + std::size_t(y) * std::size_t(outPitch);
    if (y < place.y || y >= place.y + place.h) {
      std::memset(row, 0, rowBytes);
    } else {
      // Left bar, then right bar; either length may be zero.
      std::memset(row, 0, std::size_t(place.x) * 4);
      std::memset(row + std::size_t(place.x + place.w) * 4, 0, std::size_t(outWidth - place.x - place.w) * 4);
    }
  }
}

}  // namespace os::sdl

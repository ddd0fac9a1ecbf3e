// System-font text: measure, draw on the work plane, outline, pack into two planes.
#include "graphics/gdi_text.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "graphics/buffer_kernels.h"
#include "graphics/glyph_font.h"
#include "os/fonts.h"
#include "os/le_bytes.h"

namespace {

using namespace gdi_text;

struct GdiTextState {
  bool ready = false;
  bool startedFonts = false;
  const os::Window* window = nullptr;
  os::Font* fonts[4] = {};  // A, B, C, the 18-pixel bold font
};
GdiTextState gText;

std::uint16_t gTextPlane[kPlanePitch * kPlaneRows];
std::uint16_t gOutlinePlane[kPlanePitch * kPlaneRows];

// Packs the w x h area of a plane: a bit where the pixel is not 0, the first pixel
// of each row in bit 15 of its first word.
std::uint8_t* PackPlane(const std::uint16_t* plane, int w, int h, std::uint8_t* out) {
  const int wpr = (w + 15) / 16;
  for (int y = 0; y < h; ++y)
    for (int word = 0; word < wpr; ++word) {
      std::uint16_t bits = 0;
      for (int b = 0; b < 16; ++b) {
        const int x = word * 16 + b;
        if (x < w && plane[y * kPlanePitch + x]) bits |= std::uint16_t(0x8000u >> b);
      }
      le::PutU16(out, bits);
      out += 2;
    }
  return out;
}

}  // namespace

bool InitGdiText(const os::Window* window, const char* face, std::int32_t sizeA, std::int32_t sizeB, std::int32_t sizeC,
                 bool bold, std::uint32_t charset) {
  FreeGdiText();
  if (!face) return false;
  if (!os::FontsStarted()) {
    if (!os::StartFonts()) return false;
    gText.startedFonts = true;
  }
  const int weight = bold ? os::kFontWeightBold : os::kFontWeightNormal;
  gText.fonts[0] = os::OpenFont(face, sizeA, weight, charset);
  gText.fonts[1] = os::OpenFont(face, sizeB, weight, charset);
  gText.fonts[2] = os::OpenFont(face, sizeC, weight, charset);
  gText.fonts[3] = os::OpenFont(face, kSmallFontHeight, os::kFontWeightBold, charset);
  gText.window = window;
  gText.ready = gText.fonts[0] || gText.fonts[1] || gText.fonts[2] || gText.fonts[3];
  if (!gText.ready) FreeGdiText();
  return gText.ready;
}

std::size_t RenderGdiText(const char* text, std::uint8_t* out, std::size_t capacity, std::int32_t selector) {
  if (!gText.ready || !text || !out) return 0;
  os::Font* font = gText.fonts[selector < 0 ? 3 : std::min(selector, 2)];
  if (!font) return 0;
  // The text with one space after it, bounded: names from network peers come here.
  char buf[kMaxTextBytes + 2];
  const std::size_t len = strnlen(text, kMaxTextBytes + 1);
  if (len > kMaxTextBytes) return 0;
  std::memcpy(buf, text, len);
  buf[len] = ' ';
  buf[len + 1] = 0;

  int cx = 0, cy = 0;
  if (os::MeasureText(font, buf, len, &cx, &cy) != os::FontResult::Ok) return 0;
  const int w = (cx + 2 + 1) & ~1, h = (cy + 2 + 1) & ~1;
  if (w > kMaxWidth || h > kMaxHeight || w <= 0 || h <= 0) return 0;
  const std::size_t bytes = BitmapBytes(w, h);
  if (bytes > capacity) return 0;

  // Clear first, with the outline's spare column and row: the draw paints only the
  // text's cell, and an odd cell height leaves a row of the area unpainted.
  ClearRect16(0, 0, w + 1, h + 1, kPlanePitch, gTextPlane);
  ClearRect16(0, 0, w + 1, h + 1, kPlanePitch, gOutlinePlane);
  const os::MonoBitmap target{gTextPlane, kPlanePitch, kPlanePitch, kPlaneRows};
  if (os::DrawText(font, buf, len + 1, 2, 2, target) != os::FontResult::Ok) return 0;
  OutlineImage16(0xFFFF, w, h, kPlanePitch, gTextPlane, gOutlinePlane, std::size(gOutlinePlane));

  le::PutU16(out, std::uint16_t(w));
  le::PutU16(out + 2, std::uint16_t(h));
  le::PutU16(out + 4, std::uint16_t(w));
  le::PutU16(out + 6, std::uint16_t((w + 15) / 16));
  std::uint8_t* p = PackPlane(gTextPlane, w, h, out + 8);
  p = PackPlane(gOutlinePlane, w, h, p);
  std::memset(p, 0, 6);
  return bytes;
}

void FreeGdiText() {
  for (os::Font*& f : gText.fonts) {
    os::CloseFont(f);
    f = nullptr;
  }
  if (gText.startedFonts) os::StopFonts();
  gText = GdiTextState{};
}

// Fake system fonts: fixed advances and boxes, for headless tests of the text code.
#include <algorithm>
#include <new>

#include "os/fonts.h"
#include "os/null/null_fonts.h"

namespace os {

// A font is only a height here; measuring and drawing derive the rest from it and the shared
// advance, so a test can work out the results by hand. Opening, measuring and drawing need
// StartFonts first, while closing works in either state and keeps the open count right. The
// advance is read at each call, so changing it also affects fonts already open.
struct Font {
  int height;
};

namespace {
bool gStarted = false;
int gAdvance = 0;
int gOpen = 0;
bool gMissing = false;

// Height 16 gives 8; height 1 would halve to 0, so the result is held at 1.
int AdvanceOf(const Font* f) { return gAdvance > 0 ? gAdvance : std::max(1, f->height / 2); }
}  // namespace

namespace null {
void SetFakeFontAdvance(int advance) { gAdvance = advance; }
int OpenFakeFonts() { return gOpen; }
void SetFakeFontMissing(bool missing) { gMissing = missing; }
}  // namespace null

bool StartFonts() {
  gStarted = true;
  return true;
}
void StopFonts() {
  // Fonts still open stay valid memory but every call on them fails.
  gStarted = false;
}
bool FontsStarted() { return gStarted; }

Font* OpenFont(const char* face, int height, int, std::uint32_t) {
  if (!gStarted || gMissing || !face || height <= 0) return nullptr;
  Font* f = new (std::nothrow) Font{height};
  if (f) ++gOpen;
  return f;
}

void CloseFont(Font* font) {
  if (!font) return;
  --gOpen;
  delete font;
}

FontResult MeasureText(Font* font, const char* text, std::size_t len, int* cx, int* cy) {
  if (!gStarted) return FontResult::NotStarted;
  if (!font || (!text && len)) return FontResult::BadArgument;
  if (cx) *cx = int(len) * AdvanceOf(font);
  if (cy) *cy = font->height;
  return FontResult::Ok;
}

FontResult DrawText(Font* font, const char* text, std::size_t len, int x, int y, const MonoBitmap& target) {
  if (!gStarted) return FontResult::NotStarted;
  if (!font || (!text && len) || !target.pixels) return FontResult::BadArgument;
  const int adv = AdvanceOf(font);
  auto put = [&](int px, int py, std::uint16_t v) {
    // Clips each pixel to the target, so text may start at negative positions or run past the
    // edges.
    if (px >= 0 && py >= 0 && px < target.width && py < target.height) target.pixels[py * target.pitch + px] = v;
  };
  // Paper covers all the cells first, so the ink drawn next stays on top and a space remains plain
  // paper.
  for (int j = 0; j < font->height; ++j)
    for (int i = 0; i < int(len) * adv; ++i) put(x + i, y + j, kFontPaper);
  for (std::size_t c = 0; c < len; ++c) {
    if (text[c] == ' ') continue;
    const int pen = x + int(c) * adv;
    // Height 16 with advance 8 inks rows 1 to 14 and columns 0 to 6, leaving a gap between
    // characters. Height 2 or advance 1 leaves no ink.
    for (int j = 1; j <= font->height - 2; ++j)
      for (int i = 0; i <= adv - 2; ++i) put(pen + i, y + j, kFontInk);
  }
  return FontResult::Ok;
}

}  // namespace os

// System fonts on fontconfig, FreeType and iconv: monochrome rendering into memory.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "os/fonts.h"
#include "os/text.h"

namespace os {

struct Font {
  FT_Face face = nullptr;
  iconv_t toUtf32 = iconv_t(-1);
  int height = 0;
  int ascent = 0;
  bool embolden = false;
};

namespace {

constexpr const char* kFallbackFace = "DejaVu Sans";

FT_Library gLibrary = nullptr;
std::set<Font*> gFonts;

struct Match {
  std::vector<char> path;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// The best match for face in the character set's script, or an empty path.
bool MatchFont(const char* face, int weight, std::uint32_t charset, Match& out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (const char* lang = LanguageOfCharset(charset)) {
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    const char* f = reinterpret_cast<const char*>(file);
    out.path.assign(f, f + std::strlen(f) + 1);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight) != FcResultMatch) out.weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &out.slant) != FcResultMatch) out.slant = FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok;
}

// Upright, and bold exactly where bold is asked: a substitute of another slant
// or weight (a script face standing in for a missing one) changes what the
// texts look like and how wide they are.
bool AsAsked(const Match& m, int weight) {
  if (m.slant != FC_SLANT_ROMAN) return false;
  return weight >= 600 ? m.weight >= FC_WEIGHT_DEMIBOLD : m.weight < FC_WEIGHT_DEMIBOLD;
}

// The face asked, else the project's own sans face of that weight.
bool ChooseFont(const char* face, int weight, std::uint32_t charset, Match& out) {
  if (MatchFont(face, weight, charset, out) && AsAsked(out, weight)) return true;
  Match fallback;
  if (MatchFont(kFallbackFace, weight, charset, fallback)) {
    out = fallback;
    return true;
  }
  return !out.path.empty();
}

int CellOf(FT_Face face) { return int((face->size->metrics.ascender - face->size->metrics.descender + 63) >> 6); }

// Chooses the pixel size whose ascent + descent comes closest to height without
// exceeding it, as a positive height asks of the system fonts.
bool SizeToCell(FT_Face face, int height) {
  int size = height;
  for (int i = 0; i < 8; ++i) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(size, 1)))) return false;
    const int cell = CellOf(face);
    if (cell == height) return true;
    const int next = std::max(1, size * height / std::max(cell, 1));
    if (next == size)
      size += cell > height ? -1 : 1;
    else
      size = next;
  }
  while (size > 1 && CellOf(face) > height) FT_Set_Pixel_Sizes(face, 0, FT_UInt(--size));
  return true;
}

// The text's code points, through the font's code page; undecodable bytes become '?'.
std::vector<char32_t> Decode(Font* font, const char* text, std::size_t len) {
  std::vector<char32_t> out;
  out.reserve(len);
  if (font->toUtf32 == iconv_t(-1)) {
    for (std::size_t i = 0; i < len; ++i) out.push_back(static_cast<unsigned char>(text[i]));
    return out;
  }
  iconv(font->toUtf32, nullptr, nullptr, nullptr, nullptr);
  // Some code pages (CP1258) hold a character back, waiting for a combining mark:
  // flush it before a replaced byte and at the end, or it is lost.
  auto flush = [&] {
    char32_t tail[8];
    char* o = reinterpret_cast<char*>(tail);
    std::size_t oLeft = sizeof tail;
    iconv(font->toUtf32, nullptr, nullptr, &o, &oLeft);
    out.insert(out.end(), tail, tail + (sizeof tail - oLeft) / sizeof(char32_t));
  };
  char* in = const_cast<char*>(text);
  std::size_t inLeft = len;
  while (inLeft > 0) {
    char32_t buf[64];
    char* o = reinterpret_cast<char*>(buf);
    std::size_t oLeft = sizeof buf;
    const std::size_t r = iconv(font->toUtf32, &in, &inLeft, &o, &oLeft);
    out.insert(out.end(), buf, buf + (sizeof buf - oLeft) / sizeof(char32_t));
    if (r == std::size_t(-1) && errno != E2BIG) {
      flush();
      out.push_back(U'?');
      ++in;
      --inLeft;
    }
  }
  flush();
  return out;
}

bool Load(Font* font, char32_t cp, FT_Int32 flags) {
  if (FT_Load_Char(font->face, cp, flags | FT_LOAD_TARGET_MONO)) return false;
  if (font->embolden) FT_GlyphSlot_Embolden(font->face->glyph);
  return true;
}

// The text's width: its advances, or further where a glyph's ink reaches past
// its advance (a slanted or swash last letter), so nothing drawn is cut.
int TextWidth(Font* font, const std::vector<char32_t>& cps) {
  long pen = 0, right = 0;
  for (char32_t cp : cps) {
    if (!Load(font, cp, FT_LOAD_DEFAULT)) continue;
    const FT_GlyphSlot g = font->face->glyph;
    if (g->metrics.width > 0)
      right = std::max(right, pen + long((g->metrics.horiBearingX + g->metrics.width + 63) >> 6));
    pen += long((g->advance.x + 32) >> 6);
  }
  return int(std::max(pen, right));
}

bool Valid(Font* font) { return gLibrary && font && gFonts.count(font); }

}  // namespace

bool StartFonts() {
  if (gLibrary) return true;
  if (!FcInit()) return false;
  if (FT_Init_FreeType(&gLibrary)) {
    gLibrary = nullptr;
    return false;
  }
  return true;
}

void StopFonts() {
  if (!gLibrary) return;
  for (Font* f : std::vector<Font*>(gFonts.begin(), gFonts.end())) CloseFont(f);
  FT_Done_FreeType(gLibrary);
  gLibrary = nullptr;
  // Every pattern of ours is destroyed by now; this frees fontconfig's own state.
  FcFini();
}

bool FontsStarted() { return gLibrary != nullptr; }

Font* OpenFont(const char* face, int height, int weight, std::uint32_t charset) {
  if (!gLibrary || !face || height <= 0 || height > 1000) return nullptr;
  Match match;
  if (!ChooseFont(face, weight, charset, match)) return nullptr;
  Font* font = new (std::nothrow) Font;
  if (!font) return nullptr;
  if (FT_New_Face(gLibrary, match.path.data(), match.index, &font->face) || !SizeToCell(font->face, height)) {
    if (font->face) FT_Done_Face(font->face);
    delete font;
    return nullptr;
  }
  font->height = height;
  font->ascent = int((font->face->size->metrics.ascender + 63) >> 6);
  font->embolden = weight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD;
  font->toUtf32 = iconv_open(kCodePointsCharset, CodePageOfCharset(charset));
  gFonts.insert(font);
  return font;
}

void CloseFont(Font* font) {
  if (!font || !gFonts.erase(font)) return;
  if (font->toUtf32 != iconv_t(-1)) iconv_close(font->toUtf32);
  FT_Done_Face(font->face);
  delete font;
}

FontResult MeasureText(Font* font, const char* text, std::size_t len, int* cx, int* cy) {
  if (!gLibrary) return FontResult::NotStarted;
  if (!Valid(font) || (!text && len)) return FontResult::BadArgument;
  const int width = TextWidth(font, Decode(font, text, len));
  if (cx) *cx = width;
  if (cy) *cy = font->height;
  return FontResult::Ok;
}

FontResult DrawText(Font* font, const char* text, std::size_t len, int x, int y, const MonoBitmap& target) {
  if (!gLibrary) return FontResult::NotStarted;
  if (!Valid(font) || (!text && len) || !target.pixels || target.pitch < target.width) return FontResult::BadArgument;
  auto put = [&](long px, long py, std::uint16_t v) {
    if (px >= 0 && py >= 0 && px < target.width && py < target.height) target.pixels[py * target.pitch + px] = v;
  };
  const std::vector<char32_t> cps = Decode(font, text, len);
  const int width = TextWidth(font, cps);
  for (int j = 0; j < font->height; ++j)
    for (int i = 0; i < width; ++i) put(long(x) + i, long(y) + j, kFontPaper);
  long pen = x;
  const long baseline = long(y) + font->ascent;
  for (char32_t cp : cps) {
    if (!Load(font, cp, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = font->face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* row = bm.buffer + long(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c)
          if (row[c >> 3] & (0x80 >> (c & 7))) put(pen + g->bitmap_left + c, baseline - g->bitmap_top + r, kFontInk);
      }
    }
    pen += (g->advance.x + 32) >> 6;
  }
  return FontResult::Ok;
}

}  // namespace os

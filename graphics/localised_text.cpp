// Loading "strings.txt" into the text table, the language tables and upper-casing.
#include "graphics/localised_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/gdi_text.h"
#include "graphics/glyph_font.h"
#include "os/fonts.h"
#include "os/text.h"
#include "platform/pak.h"
#include "platform/token_reader.h"

namespace {
struct LocaleEntry {
  std::uint32_t language;
  const char* name;
  const char* codePage;
};
constexpr LocaleEntry kLocales[] = {
    {1, "arabic", "CP1256"},      {2, "portuguese-brazilian", "CP1252"},
    {3, "bulgarian", "CP1251"},   {5, "czech", "CP1250"},
    {6, "danish", "CP1252"},      {7, "dutch", "CP1252"},
    {9, "finnish", "CP1252"},     {10, "french", "CP1252"},
    {11, "german", "CP1252"},     {12, "greek", "CP1253"},
    {14, "hungarian", "CP1250"},  {15, "italian", "CP1252"},
    {16, "japanese", "CP932"},    {17, "korean", "CP1361"},
    {18, "norwegian", "CP1252"},  {19, "polish", "CP1250"},
    {20, "portuguese", "CP1252"}, {21, "romanian", "CP1250"},
    {22, "russian", "CP1251"},    {24, "chinese-simplified", "CP936"},
    {26, "spanish", "CP1252"},    {27, "swedish", "CP1252"},
    {28, "thai", "CP874"},        {29, "chinese-traditional", "CP950"},
    {30, "turkish", "CP1254"},
};

constexpr std::size_t kLocaleNameSize = 32;
// The locale brackets and the font fit; renewed with the language's values.
struct State {
  char saved[kLocaleNameSize] = "C";
  char current[kLocaleNameSize] = "C";
  std::int32_t systemTextShift = 0;
};
State g;
}  // namespace

LanguageValues Language;
char (&LocalisedText)[kLocalisedTextCount][kLocalisedTextSize] = Language.LocalisedText;

namespace {

void StoreSlot(int slot, const char* text, std::size_t len) {
  if (len > kLocalisedTextSize - 1) len = kLocalisedTextSize - 1;
  std::memcpy(LocalisedText[slot], text, len);
  LocalisedText[slot][len] = 0;
}

// The text between the first and second double quote; without a second, all after
// the first; without any, the whole rest.
void StoreLineText(int slot, const char* rest) {
  const char* open = std::strchr(rest, '"');
  if (!open) {
    StoreSlot(slot, rest, std::strlen(rest));
    return;
  }
  const char* start = open + 1;
  const char* close = std::strchr(start, '"');
  StoreSlot(slot, start, close ? static_cast<std::size_t>(close - start) : std::strlen(start));
}

void InitLanguageFonts(const os::Window* window) {
  const LanguageFont f = LanguageFontOf(Language.LanguageNumber);
  (void)InitGdiText(window, f.face, f.heights[0], f.heights[1], f.heights[2], true, f.charset);
}

// The lit rows of a drawing of w x h pixels.
struct InkRows {
  int top = -1, height = 0;
};
InkRows LitRows(const std::vector<std::uint16_t>& pixels, int w, int h) {
  InkRows ink;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixels[std::size_t(y) * w + x]) {
        if (ink.top < 0) ink.top = y;
        ink.height = y - ink.top + 1;
        break;
      }
  return ink;
}

// A capital of the menu font as the menus draw it, outline included.
InkRows GlyphCapitalInk(const GlyphFontRef& font) {
  std::uint16_t w = 0, h = 0;
  MeasureItemText(&w, &h, font.data, font.len, "/0H");
  if (w == 0 || h == 0) return {};
  std::vector<std::uint16_t> pixels(std::size_t(w) * h, 0);
  DrawItemText(0xFFFF, 0xFFFF, font.data, font.len, 0, 0, TextTarget{pixels.data(), w, w, h}, "/0H");
  return LitRows(pixels, w, h);
}

// The same capital rendered with system font A and drawn as its picture is.
InkRows SystemCapitalInk() {
  static std::uint8_t picture[gdi_text::BitmapBytes(gdi_text::kMaxWidth, gdi_text::kMaxHeight)];
  const std::size_t n = RenderGdiText("H", picture, sizeof picture, 0);
  if (n == 0) return {};
  std::uint16_t w = 0, h = 0;
  GetGlyphSize(&w, &h, picture, n);
  if (w == 0 || h == 0) return {};
  std::vector<std::uint16_t> pixels(std::size_t(w) * h, 0);
  DrawItemTextClipped(0xFFFF, 0xFFFF, picture, n, 0, 0, TextTarget{pixels.data(), w, w, h}, 0, w);
  return LitRows(pixels, w, h);
}

void OpenScaled(const LanguageFont& f, std::int32_t a, const os::Window* window) {
  std::int32_t heights[3];
  for (int i = 0; i < 3; ++i) heights[i] = (a * f.heights[i] + f.heights[0] / 2) / f.heights[0];
  (void)InitGdiText(window, f.face, heights[0], heights[1], heights[2], true, f.charset);
}
}  // namespace

void FitLanguageFontsToMenuFont(const GlyphFontRef& menuFont, const os::Window* window) {
  if (!menuFont.data || menuFont.len == 0) return;
  std::uint16_t w = 0, h = 0;
  MeasureItemText(&w, &h, menuFont.data, menuFont.len, "/0A");
  // The rendering adds two pixels about the cell and rounds up to even.
  const std::int32_t cell = h - 2;
  if (cell < 4) return;
  const LanguageFont f = LanguageFontOf(Language.LanguageNumber);
  OpenScaled(f, cell, window);
  g.systemTextShift = 0;
  // Capitals fill only part of a system font's cell: size the font by their ink
  // instead, so a rendered name is as tall as the menu's letters.
  const InkRows goal = GlyphCapitalInk(menuFont);
  const InkRows first = SystemCapitalInk();
  if (goal.height < 3 || first.height < 3) return;
  const std::int32_t guess = cell * (goal.height - 2) / (first.height - 2);
  std::int32_t best = cell, bestMiss = std::abs(first.height - goal.height);
  for (std::int32_t a = guess - 2; a <= guess + 2; ++a) {
    if (a < 4 || a == cell) continue;
    OpenScaled(f, a, window);
    const int miss = std::abs(SystemCapitalInk().height - goal.height);
    if (miss < bestMiss) best = a, bestMiss = miss;
  }
  OpenScaled(f, best, window);
  // The picture's letters start lower in it than the glyph font's: the shift lifts
  // them onto the caption's line without moving the item.
  const InkRows fitted = SystemCapitalInk();
  if (fitted.top >= 0) g.systemTextShift = goal.top - fitted.top;
}

std::int32_t SystemTextShift() { return g.systemTextShift; }

LanguageFont LanguageFontOf(std::uint32_t language) {
  switch (language) {
    case 16: return {"Comic Sans MS", {30, 40, 50}, 0x80};
    case 1: return {"Comic Sans MS", {30, 40, 50}, 0xB2};
    case 24: return {"Comic Sans MS", {30, 40, 50}, 0x86};
    case 29: return {"Comic Sans MS", {30, 40, 50}, 0x88};
    case 12: return {"Comic Sans MS", {35, 45, 50}, 0xA1};
    case 13: return {"Comic Sans MS", {35, 45, 55}, 0xB1};
    case 17: return {"Arial", {30, 40, 50}, 0x82};
    case 28: return {"Arial", {35, 45, 55}, 0xDE};
    case 31: return {"Comic Sans MS", {35, 45, 55}, 0xA3};
    case 30: return {"Comic Sans MS", {35, 45, 55}, 0xA2};
    case 4:
    case 23: return {"Comic Sans MS", {35, 45, 55}, 0xEE};
    default: return {"Comic Sans MS", {38, 48, 60}, 1};
  }
}

const char* LanguageLocaleName(std::uint32_t language) {
  for (const auto& l : kLocales)
    if (l.language == language) return l.name;
  return nullptr;
}

const char* LanguageCodePage(std::uint32_t language) {
  for (const auto& l : kLocales)
    if (l.language == language) return l.codePage;
  const LanguageFont f = LanguageFontOf(language);
  return os::CodePageOfCharset(f.charset);
}

void SetDefaultLocalisedTexts() {
  for (int i = 81; i <= 119; ++i) std::snprintf(LocalisedText[i], kLocalisedTextSize, "\xFE%03d", i);
  std::strcpy(LocalisedText[97], "L");
  std::strcpy(LocalisedText[98], "R");
  std::strcpy(LocalisedText[99], "M");
  for (int i = kFirstFileText; i < kLocalisedTextCount; ++i) std::strcpy(LocalisedText[i], "!!!!!");
}

void LoadStringTable(int archive, const os::Window* window) {
  SetDefaultLocalisedTexts();
  const int h = OpenPakFile(archive, "strings.txt", "t");
  if (h < 0) {
    // Names and key names are always rendered with system fonts.
    InitLanguageFonts(window);
    return;
  }
  char word[64];
  int language = -1;
  if (ScanPakFile(h, "%s%d", word, &language) == 0 && language >= 0) {
    Language.LanguageNumber = static_cast<std::uint32_t>(language);
    static char rest[1024];
    while (!EofPakFile(h, 1)) {
      int number = -1;  // a line whose number does not convert is skipped
      rest[0] = 0;
      if (ScanPakFile(h, "%d%ls", &number, rest) != 0) break;
      if (number < kFirstFileText || number >= kLocalisedTextCount) continue;
      StoreLineText(number, rest);
    }
  }
  (void)ClosePakFile(h);
  std::strcpy(LocalisedText[kTextLoadingCaption],
              "\xFE"
              "026");
  InitLanguageFonts(window);
}

void SetLanguageLocale() {
  os::CopyText(g.saved, kLocaleNameSize, g.current);
  const char* name = LanguageLocaleName(Language.LanguageNumber);
  if (name) os::CopyText(g.current, kLocaleNameSize, name);
}

void RestoreLocale() { os::CopyText(g.current, kLocaleNameSize, g.saved); }

const char* CurrentTextLocale() { return g.current; }

void UpperCaseText(char* text, std::size_t cap) {
  if (!text || cap == 0) return;
  text[cap - 1] = 0;
  if (std::strcmp(g.current, "C") != 0 && os::UpperCaseInCodePage(text, cap, LanguageCodePage(Language.LanguageNumber)))
    return;
  // Outside a language's rules, or for a text its page cannot hold: ASCII only,
  // and never over the trail bytes of a multi-byte page.
  const char* page = LanguageCodePage(Language.LanguageNumber);
  const bool multiByte = !std::strcmp(page, "CP932") || !std::strcmp(page, "CP936") || !std::strcmp(page, "CP950") ||
                         !std::strcmp(page, "CP1361");
  if (!multiByte) os::AsciiUpperInPlace(text);
}

void RenewLocalisedText() {
  Language = LanguageValues{};
  g = State{};
}

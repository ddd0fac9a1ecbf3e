// The texts of the installed language ("strings.txt"), the language number, the
// system fonts it selects and the upper-casing of texts in its code page.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/text_ids.h"

namespace os {
struct Window;
}

constexpr int kLocalisedTextCount = 187;
constexpr std::size_t kLocalisedTextSize = 200;
constexpr int kFirstFileText = 120;  // slots 120..186 come from the file

// The string table and the language it was read for. The table keeps its own name
// because every layer reads it by that name.
struct LanguageValues {
  char LocalisedText[kLocalisedTextCount][kLocalisedTextSize] = {};
  std::uint32_t LanguageNumber = 0;
};
extern LanguageValues Language;
extern char (&LocalisedText)[kLocalisedTextCount][kLocalisedTextSize];

// The system-font choice of a language.
struct LanguageFont {
  const char* face;
  std::int32_t heights[3];
  std::uint32_t charset;
};
LanguageFont LanguageFontOf(std::uint32_t language);
// The LC_CTYPE locale name of a language, null for one the table leaves alone.
const char* LanguageLocaleName(std::uint32_t language);
// The code page (an iconv name) the language's 8-bit texts are written in.
const char* LanguageCodePage(std::uint32_t language);

// Defaults, then "strings.txt" of the archive, the loading caption, and the system fonts of
// the language (of the default language when the file could not be read whole).
void LoadStringTable(int archive, const os::Window* window = nullptr);
// Opens the language's system fonts again, sized so that a rendered capital's ink
// is as tall as the menu glyph font's; the heights keep their proportions.
// Nothing changes without the font.
struct GlyphFontRef;
void FitLanguageFontsToMenuFont(const GlyphFontRef& menuFont, const os::Window* window = nullptr);
// Rows to add to a rendered text's y so that its letters stand where the fitted
// menu font's would (0 before a fit).
std::int32_t SystemTextShift();
// Writes the defaults of slots 81..186 only.
void SetDefaultLocalisedTexts();

// The language's case rules are in force between these two; the process locale
// itself never changes (other threads use it).
void SetLanguageLocale();
void RestoreLocale();
// The name of the case rules in force ("C" outside a bracket).
const char* CurrentTextLocale();
// Upper-cases text (capacity cap) under the case rules in force.
void UpperCaseText(char* text, std::size_t cap);

void RenewLocalisedText();

// System fonts: opened by face, height, weight and character set, measured and
// drawn in monochrome, white on an opaque black cell, into a memory bitmap of
// RGB565 pixels. Texts are bytes in the code page of the font's character set.
// The real backend uses fontconfig (a missing face is substituted by one that
// covers the character set's script), FreeType and iconv; the fake one draws boxes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

enum class [[nodiscard]] FontResult : int{
    Ok = 0,
    NotStarted,
    NoFont,
    BadArgument,
};
const char* FontResultText(FontResult r);

// Starts and stops the service; every other call is a safe no-op outside it.
// Stopping closes every font still open.
[[nodiscard]] bool StartFonts();
void StopFonts();
bool FontsStarted();

struct Font;

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

// A font whose cell (ascent + descent) is `height` pixels, upright, bold where
// bold is asked: a match of another slant or weight gives way to the sans face
// the game installs. Null when the service is not started or no font at all can
// be found.
Font* OpenFont(const char* face, int height, int weight, std::uint32_t charset);
void CloseFont(Font* font);

// cx: the sum of the characters' advances, or as far as their ink reaches when
// a glyph reaches past its advance; cy: the font's cell height.
FontResult MeasureText(Font* font, const char* text, std::size_t len, int* cx, int* cy);

struct MonoBitmap {
  std::uint16_t* pixels;
  int pitch;  // in pixels
  int width;  // the writable area
  int height;
};
constexpr std::uint16_t kFontInk = 0xFFFF;
constexpr std::uint16_t kFontPaper = 0x0000;

// Fills the text's extent at (x, y) with paper and draws the text's top-left there
// in ink; nothing is written outside the bitmap's width x height.
FontResult DrawText(Font* font, const char* text, std::size_t len, int x, int y, const MonoBitmap& target);

// The code page (an iconv name) of a character set, and the language whose script
// a substitute face must cover (null for the Latin default).
const char* CodePageOfCharset(std::uint32_t charset);
const char* LanguageOfCharset(std::uint32_t charset);

}  // namespace os

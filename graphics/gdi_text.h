// Texts drawn with system fonts for the languages the glyph fonts do not cover,
// handed out as a `GdiTextBitmap`: two 1-bit planes (the letters and a one-pixel
// outline) that the glyph kernels draw like a `GlyphRecord`.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {
struct Window;
}

namespace gdi_text {
constexpr int kMaxWidth = 649;  // results at or beyond 650 x 65 are refused
constexpr int kMaxHeight = 64;
// The work planes hold the largest accepted area and the outline's spare column and row.
constexpr int kPlanePitch = 656;
constexpr int kPlaneRows = 66;
// The longest text taken, in bytes; longer ones are refused.
constexpr std::size_t kMaxTextBytes = 1024;
constexpr std::int32_t kSmallFontHeight = 18;

// Bytes of a result width x height.
constexpr std::size_t BitmapBytes(int width, int height) { return 14 + 4 * std::size_t((width + 15) / 16) * height; }
}  // namespace gdi_text

// Opens the three fonts of the given heights (bold when asked) and an 18-pixel
// bold one, all of the face and character set given. Starts the os font service
// when it is not running. False when no font could be opened.
[[nodiscard]] bool InitGdiText(const os::Window* window, const char* face, std::int32_t sizeA, std::int32_t sizeB,
                               std::int32_t sizeC, bool bold, std::uint32_t charset);
// Renders text with font 0 (A), 1 (B), 2 or more (C), or below 0 (the 18-pixel
// font) into out. Returns the bytes written, or 0 when the text is too wide, too
// high or too long, the result does not fit capacity, or nothing is initialised.
std::size_t RenderGdiText(const char* text, std::uint8_t* out, std::size_t capacity, std::int32_t selector);
void FreeGdiText();

// The game's own proportional fonts (`GlyphFont`, ".FNT") and glyph pictures
// (`GlyphRecord`, ".pic"): drawing, shading, measuring and the outline kernel,
// plus the fixed-record font and its printers. Font bytes come from archives and
// texts from network peers, so records are checked against the font's length,
// every pixel is clipped to the destination's width x height, and a text ends at
// its terminator whatever precedes it.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace glyph_font {
constexpr std::size_t kTableBytes = 256 * 4;
constexpr std::size_t kRecordHeadBytes = 8;
constexpr std::size_t kPrintTextMax = 125;  // characters a printer formats
}  // namespace glyph_font

// One loaded `GlyphFont`: its bytes and their length (null when not loaded).
struct GlyphFontRef {
  const std::uint8_t* data;
  std::size_t len;
};

// Destination of the text kernels: pixels with a pitch, and the width x height
// from the pointer on that may be written.
struct TextTarget {
  std::uint16_t* pixels;
  int pitch;
  int width;
  int height;
};

// A negative x (as a signed number) means: the text starts at -x and its edge pixels
// mix with colour 1 instead of the destination.
void DrawItemText(std::uint16_t colour1, std::uint16_t colour2, const std::uint8_t* font, std::size_t fontLen, int x,
                  int y, const TextTarget& dst, const char* text);
// Darkens where the text would be drawn: plane A by level2, plane B by level1,
// edge pixels by (m1 level1 + m2 level2) / K.
void DrawItemTextShaded(unsigned level1, unsigned level2, const std::uint8_t* font, std::size_t fontLen, int x, int y,
                        const TextTarget& dst, const char* text);
// One record, only its columns clipLeft .. clipLeft + clipWidth (inclusive), column
// clipLeft landing at x; no overlap shift.
void DrawItemTextClipped(std::uint16_t colour1, std::uint16_t colour2, const std::uint8_t* glyph, std::size_t glyphLen,
                         int x, int y, const TextTarget& dst, int clipLeft, int clipWidth);
void DrawItemTextShadedClipped(unsigned level1, unsigned level2, const std::uint8_t* glyph, std::size_t glyphLen, int x,
                               int y, const TextTarget& dst, int clipLeft, int clipWidth);
// Width (rounded down to even) and height of a text.
void MeasureItemText(std::uint16_t* width, std::uint16_t* height, const std::uint8_t* font, std::size_t fontLen,
                     const char* text);
// Width = the u16 at offset 4 (advance and overlap together), height = the record's.
void GetGlyphSize(std::uint16_t* width, std::uint16_t* height, const std::uint8_t* glyph, std::size_t glyphLen);

// The widest lanes the glyph text takes: 16 (AVX2) where the processor has them,
// else 8 (SSE2). Tests force each; false (nothing changed) when the processor cannot.
bool SetTextLanes(int lanes);
int TextLanes();

// Whether a record of len bytes holds its head, both planes and its weight total.
bool GlyphRecordValid(const std::uint8_t* glyph, std::size_t len);

// Marks in dst the zero 8-neighbours (in src) of every non-zero src pixel of columns
// 1..w-1 and rows 1..h-1. Both buffers hold bufUnits pixels with this pitch and must
// reach column w and row h; false (nothing done) when they do not or w, h < 3.
bool OutlineImage16(std::uint16_t colour, int w, int h, int pitch, const std::uint16_t* src, std::uint16_t* dst,
                    std::size_t bufUnits);

// ---- the fixed-record font and the printers ----
// The `FixedFont` the fixed-record text and the printers draw with (null: none).
void SetPrintFont(const std::uint8_t* font, std::size_t fontLen);
// Back to the start-up state: no print font, no expanded glyphs.
void RenewPrintFont();
void DrawFontText(int x, int y, std::uint16_t colour1, std::uint16_t colour2, std::uint16_t flags, const char* text,
                  const TextTarget& buf);
std::uint16_t MeasureFontText(std::uint16_t flags, const char* text);
void DrawFontTextShaded(int x, int y, unsigned level1, unsigned level2, std::uint16_t flags, const char* text,
                        const TextTarget& buf);
// src and dst share the target's pitch and extent.
void CopyFontTextShaded(int x, int y, unsigned level1, unsigned level2, std::uint16_t flags, const char* text,
                        const std::uint16_t* src, const TextTarget& dst);

// The printers' format: %% c (a pointer to the character) d u x s f; any other
// letter is copied. Writes at most 125 characters and the terminator; returns the length.
std::size_t FormatPrintText(char* out, const char* format, std::va_list args);
// The scratch picture of PrintFormatted: 40,000 bytes, 640 pixels a row.
constexpr int kPrintScratchPitch = 640;
extern std::uint16_t PrintScratch[20000];
// Formats into PrintScratch, then copies the text's width x 23 rows to (x, y) of
// the locked draw target. Returns the width.
std::uint16_t PrintFormatted(int x, int y, const char* format, ...);
std::uint16_t PrintFormattedTo(int x, int y, std::uint16_t colour1, std::uint16_t colour2, std::uint16_t flags,
                               const TextTarget& buf, const char* format, ...);
std::uint16_t PrintFormattedShaded(int x, int y, unsigned level1, unsigned level2, std::uint16_t flags,
                                   const TextTarget& buf, const char* format, ...);
std::uint16_t PrintFormattedShadedCopy(int x, int y, unsigned level1, unsigned level2, std::uint16_t flags,
                                       const std::uint16_t* src, const TextTarget& dst, const char* format, ...);
std::uint16_t MeasureFormatted(std::uint16_t flags, const char* format, ...);

// Turning drawn RGBA art into the game's pixels: RGB565 with colour 0 as the
// transparent key, palettes, soft edges as weighted-colour masks, glyphs.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/content/font_writer.h"
#include "tools/content/picture_writers.h"
#include "tools/content/png_image.h"

namespace content {

// Pixels with alpha of at least 128 are opaque.
constexpr std::uint8_t kOpaqueAlpha = 128;

std::uint16_t To565(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Opaque pixels become RGB565 (black becomes 0x0001 so that it stays visible),
// the others 0.
std::vector<std::uint16_t> ToPixels565(const RgbaImage& img);
// Index 0 is the transparent pixel (colour 0); opaque colours get indices from 1.
// When there are more than maxColours - 1 colours their precision is reduced until
// they fit. False only for an empty picture.
// What the reduction cost, so the tool can tell the artist.
struct ColourReduction {
  int sourceColours = 0;  // distinct opaque RGB565 colours of the picture
  int keptColours = 0;    // opaque colours in the palette
  int largestError = 0;   // the largest change of one channel, in steps of 0..255
};
bool ToIndexed(const RgbaImage& img, int maxColours, std::vector<std::uint16_t>& palette,
               std::vector<std::uint8_t>& indices, ColourReduction* reduction = nullptr);
// Semi-transparent pixels (alpha 1..254) as mask points of weight scale k: the
// pixel's colour over the background by its alpha.
std::vector<MaskPoint> SoftEdgesToMask(const RgbaImage& img, std::uint16_t k);
// Pixels set where alpha is at least 128.
std::vector<bool> OpaqueMap(const RgbaImage& img);

// A glyph from a w x h window of img: opaque light pixels (luma >= 128) are colour
// 1, opaque dark ones colour 2; semi-transparent pixels become edge pixels of weight
// total 4 mixing the two colours with the background, where the edge list can code
// them. The advance is the window's width (or the ink's, when trimmed) plus gap.
GlyphImage ToGlyph(const RgbaImage& img, int x0, int y0, int w, int h, bool trim, int gap);

}  // namespace content

// Writers of the glyph records (".pic" pictures), the glyph fonts (".FNT") and
// the fixed-record font.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/content/picture_writers.h"

namespace content {

struct GlyphImage {
  int width = 0;   // plane width W
  int height = 0;  // rows H
  std::uint8_t advance = 0;
  std::uint8_t overlap = 0;
  // W x H: 0 nothing, 1 a plane-B pixel (colour 1), 2 a plane-A pixel (colour 2).
  std::vector<std::uint8_t> pixels;
  std::uint16_t k = 0;  // edge weight total, a power of two (0 with no edges)
  struct Edge {
    int x, y;
    std::uint8_t m0, m1;  // background and colour-1 weights; colour 2 gets K - m0 - m1
  };
  std::vector<Edge> edges;
};

// Fails (empty) for an edge at (0, 0), which the list cannot code, for gaps beyond
// 255 columns or rows, and for sizes that do not match.
Bytes EncodeGlyphRecord(const GlyphImage& glyph);

struct FontEntry {
  std::optional<GlyphImage> glyph;
  std::uint8_t advance = 0;  // for a character without a glyph
};
Bytes WriteGlyphFont(const std::array<FontEntry, 256>& entries);

// The fixed-record font: per character a width (< 128) x height picture of bytes
// (0 transparent, 1 colour 1, others colour 2).
struct FixedGlyph {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
Bytes WriteFixedFont(const std::array<FixedGlyph, 256>& glyphs);

}  // namespace content

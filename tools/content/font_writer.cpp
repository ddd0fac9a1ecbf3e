// Glyph-record, glyph-font and fixed-font writers.
#include "tools/content/font_writer.h"

#include <algorithm>

namespace content {

// Encodes glyph pictures and packs them into fonts of 256 characters. A glyph record is a short
// head, two bit planes and a list of edge pixels coded relative to one another. Both font writers
// reserve a table of four bytes per character, append the pictures behind it and fill in each
// entry as its offset becomes known. One glyph that cannot be coded makes the whole font empty.
Bytes EncodeGlyphRecord(const GlyphImage& g) {
  if (g.width < 0 || g.height < 0 || g.width > 0xFFFF || g.height > 0xFFFF ||
      g.pixels.size() != std::size_t(g.width) * g.height)
    return {};
  Bytes out;
  PutU16(out, std::uint16_t(g.width));
  PutU16(out, std::uint16_t(g.height));
  out.push_back(g.advance);
  out.push_back(g.overlap);
  PutU16(out, 0);
  const std::size_t wpr = (std::size_t(g.width) + 15) / 16;
  // The whole plane of value 2 comes before that of value 1. Rows are padded to 16-bit words with
  // the leftmost pixel in the top bit, so a width of 17 takes two words.
  for (std::uint8_t plane : {2, 1}) {
    for (int y = 0; y < g.height; ++y)
      for (std::size_t word = 0; word < wpr; ++word) {
        std::uint16_t bits = 0;
        for (int b = 0; b < 16; ++b) {
          const std::size_t x = word * 16 + b;
          if (x < std::size_t(g.width) && g.pixels[std::size_t(y) * g.width + x] == plane)
            bits |= std::uint16_t(0x8000u >> b);
        }
        PutU16(out, bits);
      }
  }
  PutU16(out, g.k);
  auto edges = g.edges;
  std::sort(edges.begin(), edges.end(),
            [](const GlyphImage::Edge& a, const GlyphImage::Edge& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  int row = 0, x = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto& e = edges[i];
    // Sorting puts equal positions side by side, so comparing with the previous edge finds every
    // duplicate.
    if (e.x < 0 || e.y < 0 || (i && e.x == edges[i - 1].x && e.y == edges[i - 1].y)) return {};
    // A zero announces a new row, followed by the row step and the column counted from 0. Edges
    // (3, 0), (7, 0), (2, 4) give 3, then 4, then 0 4 2, each followed by its two weights.
    if (e.y > row) {
      if (e.y - row > 255 || e.x > 255) return {};
      out.push_back(0);
      out.push_back(std::uint8_t(e.y - row));
      out.push_back(std::uint8_t(e.x));
      row = e.y;
    } else {
      const int advance = e.x - x;
      if (advance < 1 || advance > 255) return {};  // (0, 0) and wide gaps cannot be coded
      out.push_back(std::uint8_t(advance));
    }
    x = e.x;
    out.push_back(e.m0);
    out.push_back(e.m1);
  }
  // Ends the list: a row change with a step of 0, which no real edge produces.
  out.insert(out.end(), {0, 0, 0});
  return out;
}

Bytes WriteGlyphFont(const std::array<FontEntry, 256>& entries) {
  Bytes out(256 * 4, 0);
  for (std::size_t c = 0; c < 256; ++c) {
    if (!entries[c].glyph) {
      SetU32(out, 4 * c, std::uint32_t(entries[c].advance) << 24);
      continue;
    }
    const Bytes rec = EncodeGlyphRecord(*entries[c].glyph);
    // An offset may use only the low 24 bits, because the top byte holds the advance of characters
    // without a glyph.
    if (rec.empty() || out.size() > 0xFFFFFF) return {};
    SetU32(out, 4 * c, std::uint32_t(out.size()));
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

Bytes WriteFixedFont(const std::array<FixedGlyph, 256>& glyphs) {
  Bytes out(256 * 4, 0);
  for (std::size_t c = 0; c < 256; ++c) {
    const FixedGlyph& g = glyphs[c];
    // Only a picture's start has to fit the 16-bit offset; the last one may run past it.
    if (g.width < 0 || g.width >= 128 || g.height < 0 || g.height > 255 ||
        g.pixels.size() != std::size_t(g.width) * g.height || out.size() > 0xFFFF)
      return {};
    SetU16(out, 4 * c, std::uint16_t(out.size()));
    out[4 * c + 2] = std::uint8_t(g.width);
    out[4 * c + 3] = std::uint8_t(g.height);
    out.insert(out.end(), g.pixels.begin(), g.pixels.end());
  }
  return out;
}

}  // namespace content

// Drawn art to the game's pixels, palettes, masks and glyphs.
#include "tools/content/picture_convert.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace content {

// Converts RGBA art to 16-bit colours in which 0 means transparent, and from there to a palette
// with indices, a soft-edge mask or a two-colour glyph. ToIndexed works on the result of
// ToPixels565 and relies on a nonzero value meaning an opaque pixel. Alpha of 128 to 254 counts as
// opaque there and also yields a point in SoftEdgesToMask.
std::uint16_t To565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

namespace {
// Not only pure black packs to 0: (7, 3, 7) does too, and would turn transparent without this step
// to the darkest blue.
std::uint16_t Visible565(const std::uint8_t* p) {
  const std::uint16_t c = To565(p[0], p[1], p[2]);
  return c ? c : 0x0001;
}
}  // namespace

std::vector<std::uint16_t> ToPixels565(const RgbaImage& img) {
  std::vector<std::uint16_t> out(std::size_t(img.width) * img.height, 0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = img.rgba.data() + 4 * i;
    if (p[3] >= kOpaqueAlpha) out[i] = Visible565(p);
  }
  return out;
}

bool ToIndexed(const RgbaImage& img, int maxColours, std::vector<std::uint16_t>& palette,
               std::vector<std::uint8_t>& indices, ColourReduction* reduction) {
  if (img.width <= 0 || img.height <= 0 || maxColours < 2) return false;
  const std::vector<std::uint16_t> px = ToPixels565(img);
  // Drop low bits of each channel until the colours fit.
  for (int drop = 0; drop <= 5; ++drop) {
    // With drop 2 the channels keep 0x1C, 0x3C and 0x1C, giving 0xE79C; drop 0 gives 0xFFFF and
    // leaves the colours exact.
    const std::uint16_t mask =
        std::uint16_t(((0x1F >> drop) << drop) << 11 | ((0x3F >> drop) << drop) << 5 | ((0x1F >> drop) << drop));
    std::map<std::uint16_t, std::uint8_t> index;
    palette.assign(1, 0);
    bool fits = true;
    for (std::uint16_t p : px) {
      if (!p) continue;
      std::uint16_t c = std::uint16_t(p & mask);
      if (!c) c = 0x0001;
      if (index.count(c)) continue;
      if (int(palette.size()) >= maxColours) {
        fits = false;
        break;
      }
      index[c] = std::uint8_t(palette.size());
      palette.push_back(c);
    }
    if (!fits) continue;
    indices.resize(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) {
      std::uint16_t c = std::uint16_t(px[i] & mask);
      // Must map colours just as the palette loop did, or index[c] would insert a new key with
      // value 0 and make an opaque pixel transparent.
      if (px[i] && !c) c = 0x0001;
      indices[i] = px[i] ? index[c] : 0;
    }
    if (reduction) {
      std::set<std::uint16_t> source;
      int largest = 0;
      for (std::size_t i = 0; i < px.size(); ++i) {
        if (!px[i]) continue;
        source.insert(px[i]);
        const std::uint16_t a = px[i], b = palette[indices[i]];
        largest = std::max({largest, std::abs(((a >> 11) & 31) - ((b >> 11) & 31)) * 255 / 31,
                            std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) * 255 / 63,
                            std::abs((a & 31) - (b & 31)) * 255 / 31});
      }
      *reduction = {int(source.size()), int(palette.size()) - 1, largest};
    }
    return true;
  }
  // Reached only when maxColours is 2: the last step leaves at most the opaque colours 0x0001 and
  // 0x0400, which fit in three entries.
  return false;
}

std::vector<MaskPoint> SoftEdgesToMask(const RgbaImage& img, std::uint16_t k) {
  std::vector<MaskPoint> points;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = img.At(x, y);
      if (p[3] == 0 || p[3] == 255) continue;
      // Alpha 100 with k = 64 gives 155 * 64 / 255 = 38, the background's share; it stays below k,
      // as the mask encoders require.
      const int c = std::clamp((255 - p[3]) * k / 255, 0, k - 1);
      points.push_back({x, y, To565(p[0], p[1], p[2]), std::uint16_t(c)});
    }
  return points;
}

std::vector<bool> OpaqueMap(const RgbaImage& img) {
  std::vector<bool> out(std::size_t(img.width) * img.height);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = img.rgba[4 * i + 3] >= kOpaqueAlpha;
  return out;
}

GlyphImage ToGlyph(const RgbaImage& img, int x0, int y0, int w, int h, bool trim, int gap) {
  GlyphImage g;
  g.width = std::max(w, 0);
  g.height = std::max(h, 0);
  g.pixels.assign(std::size_t(g.width) * g.height, 0);
  int inkRight = 0;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
      const std::uint8_t* p = img.At(sx, sy);
      if (p[3] == 0) continue;
      inkRight = std::max(inkRight, x + 1);
      const bool light = (p[0] * 3 + p[1] * 6 + p[2]) / 10 >= 128;
      if (p[3] == 255) {
        g.pixels[std::size_t(y) * g.width + x] = light ? 1 : 2;
        continue;
      }
      // A soft pixel: background weight by its transparency, the rest to its colour.
      g.k = 4;
      // Alpha 128 gives 127 * 4 / 255 = 1 for the background and 3 for the ink. Only light ink is
      // recorded in m1; for dark ink m1 is 0.
      const std::uint8_t m0 = std::uint8_t(std::clamp((255 - p[3]) * 4 / 255, 0, 3));
      const std::uint8_t ink = std::uint8_t(4 - m0);
      g.edges.push_back({x, y, m0, std::uint8_t(light ? ink : 0)});
    }
  // The edge list cannot code (0, 0); such a pixel falls back to the plane.
  std::sort(g.edges.begin(), g.edges.end(),
            [](const GlyphImage::Edge& a, const GlyphImage::Edge& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::vector<GlyphImage::Edge> kept;
  int row = 0, x = 0;
  for (const auto& e : g.edges) {
    // Positions are coded as steps from the last kept pixel, starting at (0, 0). Within a row the
    // step must be 1 to 255; on a new row both the row step and x must fit in a byte.
    const bool codable = e.y > row ? (e.y - row <= 255 && e.x <= 255) : (e.x - x >= 1 && e.x - x <= 255);
    if (!codable) {
      // Less than 2 of 4 parts background, which is alpha 128 or more, becomes solid ink; a
      // fainter pixel stays blank.
      if (e.m0 < 2) g.pixels[std::size_t(e.y) * g.width + e.x] = e.m1 ? 1 : 2;
      continue;
    }
    kept.push_back(e);
    row = e.y;
    x = e.x;
  }
  g.edges = kept;
  if (g.edges.empty()) g.k = 0;
  const int width = trim ? inkRight : g.width;
  // A trimmed window without ink advances by gap alone, and a negative gap cannot take the result
  // below 0.
  g.advance = std::uint8_t(std::clamp(width + gap, 0, 255));
  return g;
}

}  // namespace content

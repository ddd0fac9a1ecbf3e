// Writers of the 16-bit, 8-bit and run-length pictures, sprite files, weighted
// masks, hit masks and tiled pictures.
#include "tools/content/picture_writers.h"

#include <algorithm>
#include <map>

#include "graphics/image_formats.h"
#include "os/le_bytes.h"

namespace content {

// Serialises pictures and masks into little-endian byte vectors, checking sizes first and
// returning an empty vector for refused input. The run-length encoders walk the pixels as one flat
// sequence, so a run may cross rows, and they reserve a marker value that must never appear as a
// plain pixel. The mask encoders sort their points and write premultiplied colour records.
// WriteSpriteFile and WriteTiledPicture join finished blocks, filling in an offset once the
// block's place is known.
void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void PutU32(Bytes& out, std::uint32_t v) {
  PutU16(out, std::uint16_t(v));
  PutU16(out, std::uint16_t(v >> 16));
}
// Overwrites bytes in place, so the buffer must already reach past the field; PutU16 and PutU32
// are the ones that grow it.
void SetU16(Bytes& out, std::size_t at, std::uint16_t v) { le::PutU16(out.data() + at, v); }
void SetU32(Bytes& out, std::size_t at, std::uint32_t v) { le::PutU32(out.data() + at, v); }

namespace {

// The sign and range tests come before the product, so a negative size is never converted to a
// huge unsigned one.
bool SizeOk(int w, int h, std::size_t n) {
  return w >= 0 && h >= 0 && w <= 0xFFFF && h <= 0xFFFF && std::size_t(w) * std::size_t(h) == n;
}

// Length of the run of equal values starting at i, at most cap.
template <typename T>
std::size_t RunAt(const std::vector<T>& v, std::size_t i, std::size_t cap) {
  // i must be a valid index; the result is then at least 1, which keeps the encoders' loops
  // moving.
  std::size_t n = 1;
  while (i + n < v.size() && n < cap && v[i + n] == v[i]) ++n;
  return n;
}

bool PowerOfTwoWeight(std::uint16_t k) { return k >= 2 && k <= 1024 && (k & (k - 1)) == 0; }

}  // namespace

Bytes WriteImage16(int w, int h, const std::vector<std::uint16_t>& pixels) {
  if (!SizeOk(w, h, pixels.size())) return {};
  Bytes out;
  out.reserve(4 + 2 * pixels.size());
  PutU16(out, std::uint16_t(w));
  PutU16(out, std::uint16_t(h));
  for (std::uint16_t p : pixels) PutU16(out, p);
  return out;
}

Bytes WriteImage8(int w, int h, const std::vector<std::uint16_t>& palette, const std::vector<std::uint8_t>& indices) {
  if (!SizeOk(w, h, indices.size()) || palette.size() > 256) return {};
  Bytes out;
  PutU16(out, std::uint16_t(w));
  PutU16(out, std::uint16_t(h));
  // Padding to 256 entries puts the indices at byte 516 whatever the palette's size.
  for (std::size_t i = 0; i < 256; ++i) PutU16(out, i < palette.size() ? palette[i] : 0);
  out.insert(out.end(), indices.begin(), indices.end());
  return out;
}

Bytes EncodeRle16Image(int w, int h, const std::vector<std::uint16_t>& pixels) {
  if (!SizeOk(w, h, pixels.size()) || w == 0 || h == 0) return {};
  Bytes out;
  PutU16(out, std::uint16_t(w));
  PutU16(out, std::uint16_t(h));
  // The 8-bit and 12-bit forms store their palette's byte size in this place; here there is no
  // palette.
  PutU16(out, 0);
  for (std::size_t i = 0; i < pixels.size();) {
    const std::size_t n = RunAt(pixels, i, 0xFFFF);
    // A lone 0xFFFF must also be written as a run, since as a plain pixel it would read as the
    // marker. The pixels A A A B become FFFF A 3 B.
    if (n >= 3 || pixels[i] == 0xFFFF) {
      PutU16(out, 0xFFFF);
      PutU16(out, pixels[i]);
      PutU16(out, std::uint16_t(n));
      i += n;
    } else {
      PutU16(out, pixels[i++]);
    }
  }
  return out;
}

Bytes EncodeRle8Image(int w, int h, const std::vector<std::uint16_t>& palette,
                      const std::vector<std::uint8_t>& indices) {
  if (!SizeOk(w, h, indices.size()) || w == 0 || h == 0 || palette.size() > 256) return {};
  Bytes out;
  PutU16(out, std::uint16_t(w));
  PutU16(out, std::uint16_t(h));
  PutU16(out, std::uint16_t(2 * palette.size()));
  for (std::uint16_t c : palette) PutU16(out, c);
  for (std::size_t i = 0; i < indices.size();) {
    const std::size_t n = RunAt(indices, i, 255);
    // A run costs three bytes, so four equal indices are the first that save space.
    if (n >= 4 || indices[i] == 0xFF) {
      out.push_back(0xFF);
      out.push_back(indices[i]);
      out.push_back(std::uint8_t(n));
      i += n;
    } else {
      out.push_back(indices[i++]);
    }
  }
  return out;
}

Bytes EncodeRle12Image(int w, int h, const std::vector<std::uint16_t>& palette,
                       const std::vector<std::uint16_t>& indices) {
  if (!SizeOk(w, h, indices.size()) || w == 0 || h == 0 || palette.size() > 4095) return {};
  std::vector<std::uint16_t> codes;
  for (std::size_t i = 0; i < indices.size();) {
    // 0xFFF is the run marker, so the largest usable index is 0xFFE.
    if (indices[i] >= 0xFFF) return {};
    const std::size_t n = RunAt(indices, i, 0xFFF);
    if (n >= 4) {
      codes.insert(codes.end(), {0xFFF, indices[i], std::uint16_t(n)});
      i += n;
    } else {
      codes.push_back(indices[i++]);
    }
  }
  Bytes out;
  PutU16(out, std::uint16_t(w));
  PutU16(out, std::uint16_t(h));
  PutU16(out, std::uint16_t(2 * palette.size()));
  for (std::uint16_t c : palette) PutU16(out, c);
  // Two 12-bit codes share three bytes, the middle one holding both high nibbles: 0x123 and 0xABC
  // become 23 A1 BC. An odd last code takes two bytes.
  for (std::size_t i = 0; i < codes.size(); i += 2) {
    const std::uint16_t c0 = codes[i];
    out.push_back(std::uint8_t(c0));
    if (i + 1 < codes.size()) {
      const std::uint16_t c1 = codes[i + 1];
      out.push_back(std::uint8_t(((c0 >> 8) & 0x0F) | ((c1 >> 8) << 4)));
      out.push_back(std::uint8_t(c1));
    } else {
      out.push_back(std::uint8_t((c0 >> 8) & 0x0F));
    }
  }
  return out;
}

Bytes EncodeRle7Image(int w, int h, const std::vector<std::uint16_t>& palette,
                      const std::vector<std::uint8_t>& pixelBytes) {
  if (!SizeOk(w, h, pixelBytes.size()) || palette.size() > 128) return {};
  Bytes out;
  PutU16(out, std::uint16_t(w));
  PutU16(out, std::uint16_t(h));
  for (std::size_t i = 0; i < 128; ++i) PutU16(out, i < palette.size() ? palette[i] : 0);
  for (std::size_t i = 0; i < pixelBytes.size();) {
    // The low bit marks a run, so plain pixels must be even: 4 4 4 is written as 5 3.
    if (pixelBytes[i] & 1) return {};
    const std::size_t n = RunAt(pixelBytes, i, 255);
    if (n >= 3) {
      out.push_back(std::uint8_t(pixelBytes[i] + 1));
      out.push_back(std::uint8_t(n));
      i += n;
    } else {
      out.push_back(pixelBytes[i++]);
    }
  }
  return out;
}

Bytes EncodeRle8(const Bytes& raw) {
  Bytes out;
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t n = RunAt(raw, i, 255);
    if (n >= 4 || raw[i] == 0xFF) {
      out.insert(out.end(), {0xFF, raw[i], std::uint8_t(n)});
      i += n;
    } else {
      out.push_back(raw[i++]);
    }
  }
  return out;
}

// Stores each channel already multiplied by the colour's weight k - c. Red's product is a multiple
// of 0x800, which leaves the low 11 bits of its word free for c. White with k = 4 and c = 1 gives
// 0x2E801, 0x17A0 and 0x5D. With k at most 1024 and c below k, no product overflows its field.
void AppendWeightedRecord(Bytes& out, std::uint16_t k, std::uint16_t colour, std::uint16_t c) {
  const std::uint32_t d = std::uint32_t(k) - c;
  PutU32(out, (c & 0x7FFu) | (std::uint32_t(colour & 0xF800) * d));
  PutU32(out, std::uint32_t(colour & 0x07E0) * d);
  PutU16(out, std::uint16_t((colour & 0x001F) * d));
}

namespace {

// Sorts the points into the order the encoders walk them, which also brings duplicates side by
// side, where one pass finds and refuses them.
bool PointsOk(std::uint16_t k, std::vector<MaskPoint>& points, bool byColumn) {
  if (!PowerOfTwoWeight(k)) return false;
  for (const MaskPoint& p : points)
    if (p.x < 0 || p.y < 0 || p.x > 0xFFFF || p.y > 0xFFFF || p.c >= k) return false;
  std::sort(points.begin(), points.end(), [&](const MaskPoint& a, const MaskPoint& b) {
    return byColumn ? (a.x != b.x ? a.x < b.x : a.y < b.y) : (a.y != b.y ? a.y < b.y : a.x < b.x);
  });
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) return false;
  return true;
}

// Within a row a plain 0 byte means a row change, so an advance of 0 must take the long form
// there, FF 00 00. Right after a row change 0 is unambiguous. An advance of 300 becomes FF 2C 01.
void PutAdvance(Bytes& out, int advance, bool zeroAllowed) {
  if (advance >= 255 || (advance == 0 && !zeroAllowed)) {
    out.push_back(0xFF);
    PutU16(out, std::uint16_t(advance));
  } else {
    out.push_back(std::uint8_t(advance));
  }
}

}  // namespace

// Each point is placed relative to the one before. Points (5, 0) and (7, 2) give the advance 5 and
// a record, then 0 for a row change, 2 rows down, x = 7 and a record.
Bytes EncodeShadowMask(std::uint16_t k, std::vector<MaskPoint> points) {
  if (!PointsOk(k, points, false)) return {};
  Bytes out;
  PutU16(out, 0);
  PutU16(out, k);
  int row = 0, x = 0;
  for (const MaskPoint& p : points) {
    if (p.y > row) {
      out.push_back(0);
      const int n = p.y - row;
      if (n >= 255) {
        out.push_back(0xFF);
        PutU16(out, std::uint16_t(n));
      } else {
        out.push_back(std::uint8_t(n));
      }
      PutAdvance(out, p.x, true);
      row = p.y;
    } else {
      PutAdvance(out, p.x - x, false);
    }
    x = p.x;
    AppendWeightedRecord(out, k, p.colour, p.c);
  }
  // A row change by 0 rows never occurs between points, so it can end the list.
  out.insert(out.end(), {0, 0, 0});
  return out;
}

// Starts with a table of one offset per column, counted from the mask's start, up to the last
// column used. With points in columns 1 and 3 the table has four entries, 0 and 2 stay 0, and
// column 1's data begins at byte 22. Each y is absolute, so 0 needs no long form.
Bytes EncodeColumnShadowMask(std::uint16_t k, std::vector<MaskPoint> points) {
  if (!PointsOk(k, points, true)) return {};
  const int columns = points.empty() ? 0 : points.back().x + 1;
  Bytes out;
  PutU16(out, k);
  const std::size_t table = out.size();
  out.resize(out.size() + 4 * std::size_t(columns), 0);
  PutU32(out, 0xFFFFFFFFu);
  for (std::size_t i = 0; i < points.size();) {
    std::size_t j = i;
    while (j < points.size() && points[j].x == points[i].x) ++j;
    SetU32(out, table + 4 * std::size_t(points[i].x), std::uint32_t(out.size()));
    PutU16(out, std::uint16_t(j - i));
    for (; i < j; ++i) {
      if (points[i].y >= 255) {
        out.push_back(0xFF);
        PutU16(out, std::uint16_t(points[i].y));
      } else {
        out.push_back(std::uint8_t(points[i].y));
      }
      AppendWeightedRecord(out, k, points[i].colour, points[i].c);
    }
  }
  return out;
}

Bytes WriteSpriteFile(std::uint8_t frameType, const Bytes& image, const Bytes& mask, std::uint8_t maskKind) {
  if (image.size() < 4) return {};
  Bytes out(sprite_file::kHeadBytes, 0);
  out[0] = 32;
  out[sprite_file::kTypeAt] = frameType;
  out[sprite_file::kMaskKindAt] = maskKind;
  out.insert(out.end(), image.begin(), image.end());
  // These bytes equal what the two encoders produce for k = 2 and no points.
  if (mask.empty()) {
    static const std::uint8_t kEmptyRows[] = {0, 0, 2, 0, 0, 0, 0};
    static const std::uint8_t kEmptyColumns[] = {2, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    if (maskKind == sprite_file::kMaskColumns)
      std::copy(std::begin(kEmptyColumns), std::end(kEmptyColumns), out.begin() + 8);
    else
      std::copy(std::begin(kEmptyRows), std::end(kEmptyRows), out.begin() + 8);
    SetU16(out, sprite_file::kMaskOffsetAt, 8);
    return out;
  }
  // The mask's offset is a u16.
  if (out.size() > 0xFFFF) return {};
  SetU16(out, sprite_file::kMaskOffsetAt, std::uint16_t(out.size()));
  out.insert(out.end(), mask.begin(), mask.end());
  return out;
}

Bytes EncodeHitMask(int wCells, int hCells, const std::vector<bool>& cells) {
  if (!SizeOk(wCells, hCells, cells.size())) return {};
  Bytes out;
  PutU16(out, std::uint16_t(wCells));
  PutU16(out, std::uint16_t(hCells));
  // Cells are packed without row padding, lowest bit first: 10 cells take 2 bytes, and cell 9 is
  // bit 1 of the second.
  out.resize(4 + (cells.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i]) out[4 + i / 8] |= std::uint8_t(1u << (i % 8));
  return out;
}

Bytes HitMaskFromPixels(int w, int h, const std::vector<bool>& pixels) {
  if (!SizeOk(w, h, pixels.size())) return {};
  // Rounding up keeps partial cells at the right and bottom edges: a width of 10 gives 3 cells.
  const int cw = (w + 3) / 4, ch = (h + 3) / 4;
  std::vector<bool> cells(std::size_t(cw) * ch, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pixels[std::size_t(y) * w + x]) cells[std::size_t(y / 4) * cw + x / 4] = true;
  return EncodeHitMask(cw, ch, cells);
}

Bytes WriteTiledPicture(std::uint16_t kind, int w, int h, const std::vector<std::uint16_t>& pixels, int tileW,
                        int tileH, const Bytes& wholeImage) {
  if (!SizeOk(w, h, pixels.size()) || tileW <= 0 || tileH <= 0) return {};
  const int cols = (w + tileW - 1) / tileW, rows = (h + tileH - 1) / tileH;
  if (cols > 30 || rows > 30) return {};
  Bytes out(20, 0);
  SetU32(out, 4, 20);
  SetU16(out, 8, kind);
  SetU16(out, 12, std::uint16_t(cols));
  SetU16(out, 14, std::uint16_t(rows));
  SetU16(out, 16, std::uint16_t(w));
  SetU16(out, 18, std::uint16_t(h));
  const std::size_t table = out.size();
  // All cell records are reserved before any tile is appended, so the offsets taken from
  // out.size() below stay valid.
  out.resize(table + 32 * std::size_t(cols) * rows, 0);
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < cols; ++tx) {
      const int cx = tx * tileW, cy = ty * tileH;
      const int cw = std::min(tileW, w - cx), ch = std::min(tileH, h - cy);
      // The tile keeps only its opaque part; the reader places it at the cell's corner plus this offset.
      int x0 = cw, y0 = ch, x1 = 0, y1 = 0;
      // The box starts inside out, so a cell without opaque pixels fails the test below and keeps
      // an all-zero record.
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
          if (pixels[std::size_t(cy + y) * w + cx + x] != 0) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
          }
      if (x1 <= x0 || y1 <= y0) continue;
      const int tw = x1 - x0, th = y1 - y0;
      std::vector<std::uint16_t> tile;
      tile.reserve(std::size_t(tw) * th);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) tile.push_back(pixels[std::size_t(cy + y) * w + cx + x]);
      const std::size_t rec = table + 32 * (std::size_t(ty) * cols + tx);
      // Taken before the tile is appended, so it points at the tile's first byte.
      SetU32(out, rec, std::uint32_t(out.size()));
      SetU16(out, rec + 8, std::uint16_t(x0));
      SetU16(out, rec + 10, std::uint16_t(y0));
      SetU16(out, rec + 16, std::uint16_t(tw));
      SetU16(out, rec + 18, std::uint16_t(th));
      const Bytes rle = EncodeRle16Image(tw, th, tile);
      out.insert(out.end(), rle.begin(), rle.end());
    }
  if (!wholeImage.empty()) {
    SetU32(out, 0, std::uint32_t(out.size()));
    out.insert(out.end(), wholeImage.begin(), wholeImage.end());
  }
  return out;
}

}  // namespace content

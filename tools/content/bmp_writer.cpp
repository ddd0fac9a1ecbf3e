// Windows bitmap writer, with the RLE8 and RLE4 encoders.
#include "tools/content/bmp_writer.h"

namespace content {
namespace {

// Builds Windows bitmaps in memory from palette indices or 24-bit colours. Both writers check
// their input first and return an empty result when it does not fit, then append the head, the
// palette if there is one, and the rows from the bottom up. Indexed rows are either bit-packed and
// padded to four bytes or coded as runs by the RLE helpers. The head goes out with two sizes still
// zero, so Finish has to run after the last pixel byte.
Bytes Head(int width, int height, int bpp, std::uint32_t compression, std::size_t paletteEntries) {
  Bytes out = {'B', 'M'};
  PutU32(out, 0);  // file size, set at the end
  PutU32(out, 0);
  // Where the pixels start: the 14-byte file header, the 40-byte info header and four bytes per
  // palette entry, so 1078 with 256 entries.
  PutU32(out, std::uint32_t(14 + 40 + 4 * paletteEntries));
  PutU32(out, 40);
  PutU32(out, std::uint32_t(width));
  PutU32(out, std::uint32_t(height));
  PutU16(out, 1);
  PutU16(out, std::uint16_t(bpp));
  PutU32(out, compression);
  PutU32(out, 0);  // image size, set at the end
  PutU32(out, 2835);
  PutU32(out, 2835);
  PutU32(out, std::uint32_t(paletteEntries));
  PutU32(out, 0);
  return out;
}

// Patches the two placeholders left by Head. pixelsAt has to be the size of out before the first
// row was added, or the image size comes out wrong.
void Finish(Bytes& out, std::size_t pixelsAt) {
  SetU32(out, 2, std::uint32_t(out.size()));
  SetU32(out, 34, std::uint32_t(out.size() - pixelsAt));
}

// One row as RLE8: runs of two or more as (count, value); stretches of three or
// more other pixels as absolute runs; the rest as runs of one.
void Rle8Row(const std::uint8_t* row, int w, Bytes& out) {
  int i = 0;
  while (i < w) {
    int run = 1;
    while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.insert(out.end(), {std::uint8_t(run), row[i]});
      i += run;
      continue;
    }
    // The stretch stops before a pixel that equals its successor, leaving that pair to the run
    // branch. For 1 2 3 3 it stops at two pixels, too few for an absolute run, so 1 and 2 become
    // runs of one.
    int lit = 1;
    while (i + lit < w && lit < 255 && !(i + lit + 1 < w && row[i + lit] == row[i + lit + 1])) ++lit;
    // After a zero byte the values 0, 1 and 2 are escapes (end of line, end of bitmap, move), so
    // an absolute run cannot be shorter than three.
    if (lit >= 3) {
      out.insert(out.end(), {0, std::uint8_t(lit)});
      out.insert(out.end(), row + i, row + i + lit);
      // Absolute runs are padded to an even number of bytes.
      if (lit & 1) out.push_back(0);
      i += lit;
    } else {
      out.insert(out.end(), {1, row[i]});
      ++i;
    }
  }
}

// One row as RLE4: runs of one pixel value, or of two alternating values, as
// (count, hi lo); stretches of other pixels as absolute runs of ceil(n / 2) bytes.
void Rle4Row(const std::uint8_t* row, int w, Bytes& out) {
  int i = 0;
  while (i < w) {
    int run = 1;
    while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
    // A pair in mid-row is left to the code below, which can code it along with other pixels; at
    // the row's end a run of any length is taken here.
    if (run >= 3 || i + run == w) {
      out.insert(out.end(), {std::uint8_t(run), std::uint8_t((row[i] << 4) | row[i])});
      i += run;
      continue;
    }
    int lit = 1;
    // Stops only where three equal pixels begin. In 1 2 3 3 3 the stretch is two long and goes out
    // as the pair (2, 0x12), and the next pass codes the run of 3s.
    while (i + lit < w && lit < 255 &&
           !(i + lit + 2 < w && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]))
      ++lit;
    if (lit >= 3) {
      out.insert(out.end(), {0, std::uint8_t(lit)});
      // Five pixels take three bytes, the last low nibble being zero, and one more zero byte makes
      // the length even.
      const int bytes = (lit + 1) / 2;
      for (int b = 0; b < bytes; ++b) {
        const std::uint8_t hi = row[i + 2 * b], lo = 2 * b + 1 < lit ? row[i + 2 * b + 1] : 0;
        out.push_back(std::uint8_t((hi << 4) | lo));
      }
      if (bytes & 1) out.push_back(0);
      i += lit;
    } else {
      const std::uint8_t lo = i + 1 < w ? row[i + 1] : 0;
      const int n = i + 1 < w ? 2 : 1;
      out.insert(out.end(), {std::uint8_t(n), std::uint8_t((row[i] << 4) | lo)});
      i += n;
    }
  }
}

}  // namespace

Bytes WriteBmpIndexed(int width, int height, int bpp, const std::vector<Rgb>& palette,
                      const std::vector<std::uint8_t>& indices, BmpCompression compression) {
  if (width <= 0 || height <= 0 || indices.size() != std::size_t(width) * height) return {};
  if (bpp != 1 && bpp != 4 && bpp != 8) return {};
  if ((compression == BmpCompression::Rle8 && bpp != 8) || (compression == BmpCompression::Rle4 && bpp != 4)) return {};
  const std::size_t entries = std::size_t(1) << bpp;
  if (palette.size() > entries) return {};
  // A larger index would spill into neighbouring pixels when shifted into place below 8 bits, and
  // would have no palette entry.
  for (std::uint8_t i : indices)
    if (i >= entries) return {};
  Bytes out = Head(width, height, bpp, std::uint32_t(compression), entries);
  // Missing entries are filled with black, as the head promises 2^bpp of them. Each is stored
  // blue, green, red, zero.
  for (std::size_t i = 0; i < entries; ++i) {
    const Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
    out.insert(out.end(), {c[2], c[1], c[0], 0});
  }
  const std::size_t pixelsAt = out.size();
  for (int r = height - 1; r >= 0; --r) {
    const std::uint8_t* row = indices.data() + std::size_t(r) * width;
    if (compression == BmpCompression::Rle8) {
      Rle8Row(row, width, out);
      out.insert(out.end(), {0, 0});
    } else if (compression == BmpCompression::Rle4) {
      Rle4Row(row, width, out);
      out.insert(out.end(), {0, 0});
    } else {
      // Rounds the row up to whole 32-bit units: 5 pixels at 4 bits are 20 bits, so 4 bytes.
      const std::size_t stride = (std::size_t(width) * bpp + 31) / 32 * 4;
      Bytes line(stride, 0);
      for (int x = 0; x < width; ++x) {
        if (bpp == 8) line[x] = row[x];
        if (bpp == 4) line[x / 2] |= std::uint8_t(row[x] << ((x & 1) ? 0 : 4));
        // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6.
        if (bpp == 1) line[x / 8] |= std::uint8_t(row[x] << (7 - x % 8));
      }
      out.insert(out.end(), line.begin(), line.end());
    }
  }
  // End of bitmap, after the end-of-line mark that the last row already has.
  if (compression != BmpCompression::None) out.insert(out.end(), {0, 1});
  Finish(out, pixelsAt);
  return out;
}

Bytes WriteBmp24(int width, int height, const std::vector<Rgb>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * height) return {};
  Bytes out = Head(width, height, 24, 0, 0);
  const std::size_t pixelsAt = out.size();
  // A width of 3 gives 72 bits and a stride of 12: nine colour bytes and three zeros.
  const std::size_t stride = (std::size_t(width) * 24 + 31) / 32 * 4;
  for (int r = height - 1; r >= 0; --r) {
    Bytes line(stride, 0);
    for (int x = 0; x < width; ++x) {
      const Rgb& c = rgb[std::size_t(r) * width + x];
      line[3 * x] = c[2];
      line[3 * x + 1] = c[1];
      line[3 * x + 2] = c[0];
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  Finish(out, pixelsAt);
  return out;
}

}  // namespace content

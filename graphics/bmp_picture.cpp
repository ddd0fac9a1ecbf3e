// Windows bitmap reader: uncompressed 1, 4, 8 and 24 bits per pixel, RLE8 and RLE4.
#include "graphics/bmp_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "os/files.h"
#include "os/le_bytes.h"

namespace {

// Decodes a bitmap in two stages, keeping file layouts apart from output layouts. Parse checks the
// headers, loads the palette and expands the rows, raw or run-length, into work in file order.
// Convert then walks work, flips bottom-up rows and hands red, green and blue to a callback, which
// stores either 5-6-5 words or four bytes a pixel behind a 16-bit width and height. Convert checks
// nothing itself, so it may run only after Parse has succeeded. A failure returns -1 and zeroes
// that head if there is room for it.
struct Bmp {
  std::uint32_t width, height, bpp, compression;
  bool topDown;                    // a negative height: the first row in the file is the top one
  std::uint8_t palette[256][3];    // red, green, blue
  std::vector<std::uint8_t> work;  // one index a pixel, or three bytes (b, g, r) at 24 bits
};

// Runs the RLE stream: put(linear index, value) in file-row order; false on a
// delta past the picture or on data that runs out. A run may pass the last
// pixel (a writer pads it): the rest of it is dropped.
template <bool kFour>
bool DecodeRle(const std::uint8_t* p, std::size_t len, Bmp& bmp) {
  const std::uint64_t w = bmp.width, total = std::uint64_t(bmp.width) * bmp.height;
  std::uint64_t x = 0, row = 0;
  std::size_t pos = 0;
  auto put = [&](std::uint8_t v) {
    // x is not wrapped at the width, so a run that passes the row's end goes on into the next row:
    // at width 4, a run of 6 from the start fills indexes 0 to 5.
    const std::uint64_t at = row * w + x;
    if (at < total) bmp.work[at] = v;
    ++x;
    return true;
  };
  while (row * w + x < total) {
    if (len - pos < 2) return false;
    const std::uint8_t count = p[pos], value = p[pos + 1];
    pos += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        // Four-bit runs alternate the two halves, high one first: count 5 with value 0x3A gives 3,
        // 10, 3, 10, 3.
        const std::uint8_t v = kFour ? ((i & 1) ? value & 0x0F : value >> 4) : value;
        if (!put(v)) return false;
      }
      continue;
    }
    // End of row: pixels not reached keep the index 0 that work was filled with, as do those
    // skipped by a delta or an early end of picture.
    if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      // A delta moves right and down from the current place and keeps the column: at width 10, (2,
      // 1) from row 1, column 3 lands on index 25. Landing exactly on the total is accepted and
      // ends the loop.
      if (len - pos < 2) return false;
      x += p[pos];
      row += p[pos + 1];
      pos += 2;
      if (row * w + x > total) return false;
    } else {
      // Literal pixels are padded to an even byte count: 5 four-bit pixels take 3 bytes and occupy
      // 4. Only the 3 must be present, so data may end without the pad.
      const std::size_t bytes = kFour ? (value + 1u) / 2 : value;
      const std::size_t padded = bytes + (bytes & 1);
      if (len - pos < bytes) return false;
      for (unsigned i = 0; i < value; ++i) {
        const std::uint8_t b = p[pos + (kFour ? i / 2 : i)];
        const std::uint8_t v = kFour ? ((i & 1) ? b & 0x0F : b >> 4) : b;
        if (!put(v)) return false;
      }
      pos += std::min(padded, len - pos);
    }
  }
  return true;
}

bool DecodeRaw(const std::uint8_t* p, std::size_t len, Bmp& bmp) {
  const std::size_t w = bmp.width, h = bmp.height;
  // Rows are padded to 4 bytes, but the last may lack its padding: a 5 by 2 picture at 24 bits has
  // 15 bytes in a 16-byte stride and needs 16 + 15 = 31.
  const std::size_t rowBytes = (w * bmp.bpp + 7) / 8;
  const std::size_t stride = (w * bmp.bpp + 31) / 32 * 4;
  if (h == 0) return true;
  if (len < (h - 1) * stride + rowBytes) return false;
  for (std::size_t r = 0; r < h; ++r) {
    const std::uint8_t* row = p + r * stride;
    if (bmp.bpp == 24) {
      std::memcpy(bmp.work.data() + r * w * 3, row, w * 3);
      continue;
    }
    std::uint8_t* out = bmp.work.data() + r * w;
    for (std::size_t i = 0; i < w; ++i) {
      switch (bmp.bpp) {
        case 1: out[i] = (row[i / 8] >> (7 - i % 8)) & 1; break;
        case 4: out[i] = (i & 1) ? row[i / 2] & 0x0F : row[i / 2] >> 4; break;
        default: out[i] = row[i]; break;
      }
    }
  }
  return true;
}

// Reads the headers, the palette and the pixels of a bitmap into bmp.work.
bool Parse(const std::uint8_t* data, std::size_t len, bool screenSizesOnly, std::size_t maxPixels, Bmp& bmp) {
  // 54 bytes are the 14-byte file header and the smallest accepted information header, 40, which
  // covers the fixed offsets read below.
  if (!data || len < 54) return false;
  const std::uint32_t pixelsAt = le::U32(data + 10);
  const std::uint32_t infoSize = le::U32(data + 14);
  // Held in 64 bits so that negating the lowest 32-bit height cannot overflow.
  const std::int64_t w = le::I32(data + 18), fileHeight = le::I32(data + 22);
  bmp.topDown = fileHeight < 0;
  const std::int64_t h = bmp.topDown ? -fileHeight : fileHeight;
  bmp.bpp = le::U16(data + 28);
  bmp.compression = le::U32(data + 30);
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return false;
  bmp.width = std::uint32_t(w);
  bmp.height = std::uint32_t(h);
  if (screenSizesOnly && !((w == 640 && h == 480) || (w == 800 && h == 600))) return false;
  // Checked before work is allocated, so the header cannot ask for more pixels than the caller's
  // buffer holds.
  if (std::uint64_t(w) * std::uint64_t(h) > maxPixels) return false;
  if (bmp.bpp != 1 && bmp.bpp != 4 && bmp.bpp != 8 && bmp.bpp != 24) return false;
  if (!(bmp.compression == 0 || (bmp.compression == 1 && bmp.bpp == 8) || (bmp.compression == 2 && bmp.bpp == 4)))
    return false;
  // The palette follows the information header, whatever its size.
  if (infoSize < 40 || infoSize > len - 14) return false;
  std::memset(bmp.palette, 0, sizeof bmp.palette);
  if (bmp.bpp < 24) {
    // The full table is required, 1024 bytes at 8 bits, and the header's own colour count is not
    // consulted. Every index a row can yield therefore has an entry.
    const std::size_t at = 14 + infoSize, entries = std::size_t(1) << bmp.bpp;
    if (len - at < entries * 4) return false;
    for (std::size_t i = 0; i < entries; ++i) {
      bmp.palette[i][0] = data[at + 4 * i + 2];
      bmp.palette[i][1] = data[at + 4 * i + 1];
      bmp.palette[i][2] = data[at + 4 * i];
    }
  }
  if (pixelsAt >= len) return false;
  const std::size_t pixels = std::size_t(w) * std::size_t(h);
  bmp.work.assign(bmp.bpp == 24 ? pixels * 3 : pixels, 0);
  const std::uint8_t* p = data + pixelsAt;
  const std::size_t n = len - pixelsAt;
  if (bmp.compression == 1) return DecodeRle<false>(p, n, bmp);
  if (bmp.compression == 2) return DecodeRle<true>(p, n, bmp);
  return DecodeRaw(p, n, bmp);
}

// Calls put(output index, r, g, b) for every pixel, the top row first.
template <typename Put>
void Convert(const Bmp& bmp, Put put) {
  const std::size_t w = bmp.width, h = bmp.height;
  for (std::size_t r = 0; r < h; ++r) {
    // In a bottom-up file of 480 rows, file row 0 becomes output row 479.
    const std::size_t outRow = (bmp.topDown ? r : h - 1 - r) * w;
    for (std::size_t i = 0; i < w; ++i) {
      if (bmp.bpp == 24) {
        const std::uint8_t* px = bmp.work.data() + (r * w + i) * 3;
        put(outRow + i, px[2], px[1], px[0]);
      } else {
        const std::uint8_t* c = bmp.palette[bmp.work[r * w + i]];
        put(outRow + i, c[0], c[1], c[2]);
      }
    }
  }
}

bool ReadWhole(const char* path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = os::OpenStream(path, "rb");
  if (!f) return false;
  bytes.clear();
  std::uint8_t chunk[65536];
  std::size_t n;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before appending, so bytes never grows past the limit; on failure it may still hold a
    // partial file.
    if (bytes.size() + n > kMaxBmpFileBytes) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// Leaves a failed decode as a 0 by 0 picture instead of whatever the buffer held before.
void ClearHead(void* out, std::size_t outBytes) {
  if (out && outBytes >= 4) std::memset(out, 0, 4);
}

}  // namespace

namespace {

int DecodeBmp16(const std::uint8_t* data, std::size_t len, bool screenSizesOnly, Image16* out, std::size_t outBytes) {
  if (!out) return -1;
  Bmp bmp;
  // Four bytes of head, then two a pixel: 640 by 480 needs 614404 bytes. A buffer too small for
  // the head gives 0, which Parse refuses, so the head is not written.
  const std::size_t maxPixels = outBytes >= 4 ? (outBytes - 4) / 2 : 0;
  if (!Parse(data, len, screenSizesOnly, maxPixels, bmp)) {
    ClearHead(out, outBytes);
    return -1;
  }
  out->width = std::uint16_t(bmp.width);
  out->height = std::uint16_t(bmp.height);
  std::uint8_t* px = reinterpret_cast<std::uint8_t*>(out) + 4;
  Convert(bmp, [&](std::size_t i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Keeps the top 5, 6 and 5 bits: (255, 128, 64) becomes 0xFC08.
    le::PutU16(px + 2 * i, std::uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)));
  });
  return 0;
}

}  // namespace

int DecodeBmpPicture(const std::uint8_t* data, std::size_t len, Image16* out, std::size_t outBytes) {
  return DecodeBmp16(data, len, true, out, outBytes);
}

int DecodeBmpPictureAnySize(const std::uint8_t* data, std::size_t len, Image16* out, std::size_t outBytes) {
  return DecodeBmp16(data, len, false, out, outBytes);
}

// Goes through the restricted decoder, so a file that is not 640 by 480 or 800 by 600 fails here.
int LoadBmpPicture(const char* path, Image16* out, std::size_t outBytes) {
  std::vector<std::uint8_t> bytes;
  if (!path || !ReadWhole(path, bytes)) {
    ClearHead(out, outBytes);
    return -1;
  }
  return DecodeBmpPicture(bytes.data(), bytes.size(), out, outBytes);
}

int DecodeBmpFile(const std::uint8_t* data, std::size_t len, std::uint8_t* out, std::size_t outBytes) {
  if (!out) return -1;
  Bmp bmp;
  // Four bytes a pixel here, the last one written as 0, so the same buffer holds half as many
  // pixels as in the 16-bit form.
  const std::size_t maxPixels = outBytes >= 4 ? (outBytes - 4) / 4 : 0;
  if (!Parse(data, len, false, maxPixels, bmp)) {
    ClearHead(out, outBytes);
    return -1;
  }
  le::PutU16(out, std::uint16_t(bmp.width));
  le::PutU16(out + 2, std::uint16_t(bmp.height));
  Convert(bmp, [&](std::size_t i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* px = out + 4 + 4 * i;
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = 0;
  });
  return 0;
}

int LoadBmpFile(const char* path, std::uint8_t* out, std::size_t outBytes) {
  std::vector<std::uint8_t> bytes;
  if (!path || !ReadWhole(path, bytes)) {
    ClearHead(out, outBytes);
    return -1;
  }
  return DecodeBmpFile(bytes.data(), bytes.size(), out, outBytes);
}

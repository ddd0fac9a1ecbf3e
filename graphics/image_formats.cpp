// Decoders of the run-length pictures and the byte codec of the animations.
#include "graphics/image_formats.h"

#include <algorithm>
#include <cstring>

#include "platform/le_bytes.h"

namespace {

bool WritesHead(std::uint16_t flags) { return std::int16_t(flags) < 0x80; }

// Places pixels row by row into a pitched destination, right to left when mirrored.
// The write pointer steps by dir, so a pixel costs a store and a count.
struct PixelSink {
  std::uint16_t* row;
  std::uint32_t width;
  std::uint32_t pitch;
  bool mirror;
  std::uint16_t* at = nullptr;  // the next pixel's place
  std::ptrdiff_t dir = 1;       // -1 when mirrored
  std::uint32_t rowLeft = 0;    // pixels still to place in this row
  std::uint64_t left;

  void Begin() {
    dir = mirror ? -1 : 1;
    at = mirror && width ? row + (width - 1) : row;
    rowLeft = width;
  }
  void NextRow() {
    row += pitch;
    at = mirror ? row + (width - 1) : row;
    rowLeft = width;
  }
  void Put(std::uint16_t v) {
    *at = v;
    --left;
    if (--rowLeft)
      at += dir;
    else if (left)
      NextRow();
  }
  // A run is one value: mirrored or not, its pixels are one range of the row.
  void Run(std::uint16_t v, std::uint64_t n) {
    if (n > left) n = left;
    while (n) {
      const std::uint32_t span = std::uint32_t(std::min<std::uint64_t>(n, rowLeft));
      std::uint16_t* first = mirror ? at - (span - 1) : at;
      std::fill(first, first + span, v);
      n -= span;
      left -= span;
      rowLeft -= span;
      if (rowLeft)
        at += dir * std::ptrdiff_t(span);
      else if (left)
        NextRow();
    }
  }
};

// Checks the head of a 16-bit decode and prepares the sink; false refuses.
bool StartDecode(const std::uint8_t* src, std::size_t srcLen, std::size_t headBytes, std::uint16_t pitch,
                 std::uint16_t* dst, std::size_t dstUnits, std::uint16_t flags, PixelSink& sink) {
  if (!src || !dst || srcLen < headBytes) return false;
  const std::uint16_t w = le::U16(src), h = le::U16(src + 2);
  const std::size_t need = DecodedUnits(w, h, pitch, flags);
  if (need == 0 || need > dstUnits) return false;
  std::uint16_t* out = dst;
  if (WritesHead(flags)) {
    out[0] = w;
    out[1] = h;
    out += 2;
  }
  sink.row = out;
  sink.width = w;
  sink.pitch = pitch;
  sink.mirror = (flags & kDecodeMirror) != 0;
  sink.left = std::uint64_t(w) * h;
  sink.Begin();
  return true;
}

// Whether the palette a head announces lies inside the source; checked before
// anything is written, so a refused decode leaves dst as it was.
bool PaletteInside(const std::uint8_t* src, std::size_t srcLen) {
  return src && srcLen >= 6 && srcLen - 6 >= le::U16(src + 4);
}

}  // namespace

std::size_t DecodedUnits(std::uint16_t width, std::uint16_t height, std::uint16_t pitch, std::uint16_t flags) {
  if (pitch < width) return 0;
  const std::size_t head = WritesHead(flags) ? 2 : 0;
  if (width == 0 || height == 0) return head ? head : 1;
  return head + std::size_t(height - 1) * pitch + width;
}

int DecodePicture16(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch, std::uint16_t* dst,
                    std::size_t dstUnits, std::uint16_t flags) {
  PixelSink sink{};
  if (!StartDecode(src, srcLen, 6, pitch, dst, dstUnits, flags, sink)) return kDecodeRefused;
  std::size_t pos = 6;
  while (sink.left > 0) {
    if (srcLen - pos < 2) return kDecodeShort;
    const std::uint16_t code = le::U16(src + pos);
    pos += 2;
    if (code != 0xFFFF) {
      sink.Put(code);
      continue;
    }
    if (srcLen - pos < 4) return kDecodeShort;
    const std::uint16_t colour = le::U16(src + pos), count = le::U16(src + pos + 2);
    pos += 4;
    sink.Run(colour, count);
  }
  return kDecodeDone;
}

int DecodeSprite8To16(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch, std::uint16_t* dst,
                      std::size_t dstUnits, std::uint16_t flags) {
  PixelSink sink{};
  if (!PaletteInside(src, srcLen) || !StartDecode(src, srcLen, 6, pitch, dst, dstUnits, flags, sink))
    return kDecodeRefused;
  const std::size_t paletteBytes = le::U16(src + 4);
  // An index beyond the palette gives colour 0; more than 256 colours cannot be addressed.
  std::uint16_t palette[256] = {};
  const std::size_t colours = std::min<std::size_t>(paletteBytes / 2, 256);
  for (std::size_t i = 0; i < colours; ++i) palette[i] = le::U16(src + 6 + 2 * i);
  std::size_t pos = 6 + paletteBytes;
  while (sink.left > 0) {
    if (pos >= srcLen) return kDecodeShort;
    const std::uint8_t b = src[pos++];
    if (b != 0xFF) {
      sink.Put(palette[b]);
      continue;
    }
    if (srcLen - pos < 2) return kDecodeShort;
    const std::uint8_t index = src[pos], count = src[pos + 1];
    pos += 2;
    sink.Run(palette[index], count);
  }
  return kDecodeDone;
}

namespace {
// Reads the 12-bit codes of an `Rle12Image`: two codes in every three bytes.
struct CodeReader12 {
  const std::uint8_t* src;
  std::size_t len;
  std::size_t pos;  // start of the current triple
  bool second = false;

  bool Next(std::uint16_t& code) {
    if (!second) {
      if (len - pos < 2) return false;
      code = std::uint16_t(src[pos] | ((src[pos + 1] & 0x0F) << 8));
      second = true;
    } else {
      if (len - pos < 3) return false;
      code = std::uint16_t(((src[pos + 1] >> 4) << 8) | src[pos + 2]);
      second = false;
      pos += 3;
    }
    return true;
  }
};
}  // namespace

int DecodePicture12(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch, std::uint16_t* dst,
                    std::size_t dstUnits, std::uint16_t flags) {
  PixelSink sink{};
  if (!PaletteInside(src, srcLen) || !StartDecode(src, srcLen, 6, pitch, dst, dstUnits, flags, sink))
    return kDecodeRefused;
  const std::size_t paletteBytes = le::U16(src + 4);
  const std::uint8_t* palette = src + 6;
  const std::size_t colours = paletteBytes / 2;
  auto colour = [&](std::uint16_t i) -> std::uint16_t { return i < colours ? le::U16(palette + 2 * i) : 0; };
  CodeReader12 codes{src, srcLen, 6 + paletteBytes};
  while (sink.left > 0) {
    std::uint16_t code;
    if (!codes.Next(code)) return kDecodeShort;
    if (code != 0xFFF) {
      sink.Put(colour(code));
      continue;
    }
    std::uint16_t index, count;
    if (!codes.Next(index) || !codes.Next(count)) return kDecodeShort;
    sink.Run(colour(index), count);
  }
  return kDecodeDone;
}

int DecodeSprite8(const std::uint8_t* src, std::size_t srcLen, Image8* dst, std::size_t dstBytes, std::uint8_t mirror) {
  if (!src || !dst || srcLen < 6) return kDecodeRefused;
  const std::uint16_t w = le::U16(src), h = le::U16(src + 2);
  const std::size_t paletteBytes = le::U16(src + 4);
  if (srcLen - 6 < paletteBytes || dstBytes < Image8::BytesFor(w, h)) return kDecodeRefused;
  dst->width = w;
  dst->height = h;
  const std::size_t colours = std::min<std::size_t>(paletteBytes / 2, 256);
  for (std::size_t i = 0; i < colours; ++i) dst->palette[i] = le::U16(src + 6 + 2 * i);
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(dst) + Image8::kHeadBytes;
  const std::uint64_t total = std::uint64_t(w) * h;
  std::uint64_t done = 0;
  auto put = [&](std::uint8_t v) {
    const std::uint64_t row = done / w, col = done % w;
    out[row * w + (mirror == 1 ? w - 1 - col : col)] = v;
    ++done;
  };
  std::size_t pos = 6 + paletteBytes;
  while (done < total) {
    if (pos >= srcLen) return kDecodeShort;
    const std::uint8_t b = src[pos++];
    if (b != 0xFF) {
      put(b);
      continue;
    }
    if (srcLen - pos < 2) return kDecodeShort;
    const std::uint8_t index = src[pos], count = src[pos + 1];
    pos += 2;
    for (unsigned i = 0; i < count && done < total; ++i) put(index);
  }
  return kDecodeDone;
}

int DecodeSprite7(const std::uint8_t* src, std::size_t srcLen, std::uint8_t* dst, std::size_t dstBytes) {
  if (!src || !dst || srcLen < kHalfPaletteHeadBytes) return kDecodeRefused;
  const std::uint16_t w = le::U16(src), h = le::U16(src + 2);
  const std::uint64_t total = std::uint64_t(w) * h;
  if (dstBytes < kHalfPaletteHeadBytes || dstBytes - kHalfPaletteHeadBytes < total) return kDecodeRefused;
  std::memcpy(dst, src, kHalfPaletteHeadBytes);
  std::uint8_t* out = dst + kHalfPaletteHeadBytes;
  std::uint64_t done = 0;
  std::size_t pos = kHalfPaletteHeadBytes;
  while (done < total) {
    if (pos >= srcLen) return kDecodeShort;
    const std::uint8_t b = src[pos++];
    if ((b & 1) == 0) {
      out[done++] = b;
      continue;
    }
    if (pos >= srcLen) return kDecodeShort;
    const std::uint64_t count = std::min<std::uint64_t>(src[pos++], total - done);
    std::memset(out + done, b - 1, count);
    done += count;
  }
  return kDecodeDone;
}

std::size_t DecodeRle8(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t packedLength, std::size_t dstCap) {
  if (!src || !dst) return 0;
  std::size_t in = 0, out = 0;
  while (in < packedLength) {
    const std::uint8_t b = src[in];
    if (b != 0xFF) {
      if (out < dstCap) dst[out++] = b;
      ++in;
      continue;
    }
    if (packedLength - in < 3) break;
    const std::uint8_t value = src[in + 1];
    const std::size_t count = std::min<std::size_t>(src[in + 2], dstCap - out);
    std::memset(dst + out, value, count);
    out += count;
    in += 3;
  }
  return out;
}

std::int16_t MaxOf3(std::int16_t a, std::int16_t b, std::int16_t c) { return std::max({a, b, c}); }
std::int16_t MinOf3(std::int16_t a, std::int16_t b, std::int16_t c) { return std::min({a, b, c}); }
std::int16_t ClampNonNegative(std::int16_t v) { return v > 0 ? v : 0; }

// Decoders of the run-length pictures and the byte codec of the animations.
#include "graphics/image_formats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "os/le_bytes.h"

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

namespace {

// The 8-bit sprite decode works in two steps: the codes become pixels in stream
// order in a small buffer (no rows, so a literal stretch is one word test and a
// run is a few wide stores), then whole stretches of the buffer are placed in
// the rows. Stores may spill past the stretch they decode: later codes or the
// buffer's slack take the spill, and only decoded pixels are placed.
constexpr std::size_t kStreamChunk = 4096;
// Pixels a copy or fill step moves.
constexpr std::size_t kLanes = 16;
// The runs of a window of this many source bytes are found from its 0xFF flags.
constexpr std::size_t kWindowBytes = 64;
// A window starts inside the chunk and decodes at most its literals and a run every
// three bytes, each store rounded up to whole lanes.
constexpr std::size_t kStreamSlack = kWindowBytes + (kWindowBytes / 3 + 1) * 256 + kLanes;

// Sixteen pixels as a plain vector type at any address: the AVX2 path moves them
// in one register, the baseline in two, from the same code.
typedef std::uint16_t Pixels16 __attribute__((vector_size(2 * kLanes), aligned(1), may_alias));

[[gnu::always_inline]] inline void Copy16(std::uint16_t* out, const std::uint16_t* in) {
  *reinterpret_cast<Pixels16*>(out) = *reinterpret_cast<const Pixels16*>(in);
}
[[gnu::always_inline]] inline void Fill16(std::uint16_t* out, std::uint16_t v) {
  *reinterpret_cast<Pixels16*>(out) = Pixels16{} + v;
}

// Places pixels given in stream order into a pitched picture, right to left when
// mirrored; kWide reverses 16 pixels a step (a shuffle AVX2 has in two instructions).
template <bool kWide>
struct RowPlacer {
  std::uint16_t* row;
  std::uint32_t width, pitch;
  bool mirror;
  std::uint32_t col = 0;

  [[gnu::always_inline]] void Place(const std::uint16_t* p, std::size_t n) {
    while (n) {
      const std::uint32_t span = std::uint32_t(std::min<std::size_t>(n, width - col));
      if (!mirror)
        std::memcpy(row + col, p, 2 * std::size_t(span));
      else
        CopyReversed(p, row + (width - col - span), span);
      p += span;
      n -= span;
      col += span;
      if (col == width) {
        col = 0;
        row += pitch;
      }
    }
  }
  // out[n - 1 - i] = in[i], walking out down from its end.
  [[gnu::always_inline]] static void CopyReversed(const std::uint16_t* in, std::uint16_t* out, std::uint32_t n) {
    std::uint16_t* o = out + n;
    if constexpr (kWide) {
      for (; o - out >= std::ptrdiff_t(kLanes); in += kLanes) {
        o -= kLanes;
        const Pixels16 v = *reinterpret_cast<const Pixels16*>(in);
        *reinterpret_cast<Pixels16*>(o) =
            __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
      }
    }
#if defined(__SSE2__)
    for (; o - out >= 8; in += 8) {
      o -= 8;
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
      v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    }
#endif
    while (o > out) *--o = *in++;
  }
};

// Fills whole steps at out with v, covering n (at least one step).
[[gnu::always_inline]] inline void FillLanes(std::uint16_t* out, std::uint16_t v, std::uint32_t n) {
  std::uint32_t i = 0;
  do {
    Fill16(out + i, v);
    i += kLanes;
  } while (i < n);
}

inline std::uint64_t LittleU64(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return le::U32(p) | std::uint64_t(le::U32(p + 4)) << 32;
  }
}

// Byte i of the eight at p is 0xFF: the first such i, or 8.
[[gnu::always_inline]] inline unsigned LiteralsBefore(std::uint64_t word) {
  const std::uint64_t x = ~word;  // an 0xFF byte is now zero
  const std::uint64_t zero = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
  return unsigned(std::countr_zero(zero)) >> 3;  // 64 when there is none
}

// The palette map: the source bytes ahead of the decode turned into colours, so a
// literal stretch is one copy. A multiple of 64, the wide map's step.
constexpr std::size_t kMapBytes = 1024;

// out[i] = palette[in[i]] for i < n.
void MapBytesPlain(const std::uint16_t* palette, const std::uint8_t* in, std::size_t n, std::uint16_t* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = palette[in[i]];
}

#if defined(__x86_64__) || defined(__i386__)
#define TRX_SPRITE_MAP_VBMI 1
// The same, 64 bytes at a time: the palette's low and high bytes are eight 64-byte
// tables, two byte permutes look an index up in half of them and its top bit picks
// the half. out has room up to the next multiple of 64; bytes past n are not read.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void MapBytesVbmi(const std::uint16_t* palette, const std::uint8_t* in,
                                                                 std::size_t n, std::uint16_t* out) {
  // Byte i of a table is byte 2i (low) or 2i + 1 (high) of the 64 words a, b.
  static constexpr auto kPick = [] {
    std::array<std::uint8_t, 128> p{};
    for (int i = 0; i < 64; ++i) p[i] = std::uint8_t(2 * i), p[64 + i] = std::uint8_t(2 * i + 1);
    return p;
  }();
  const __m512i evens = _mm512_loadu_si512(kPick.data()), odds = _mm512_loadu_si512(kPick.data() + 64);
  __m512i lo[4], hi[4];
  for (int t = 0; t < 4; ++t) {
    const __m512i a = _mm512_loadu_si512(palette + 64 * t), b = _mm512_loadu_si512(palette + 64 * t + 32);
    lo[t] = _mm512_permutex2var_epi8(a, evens, b);
    hi[t] = _mm512_permutex2var_epi8(a, odds, b);
  }
  // Unpacking interleaves within 128-bit lanes: these put the words back in order.
  const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11),
                second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  for (std::size_t i = 0; i < n; i += 64) {
    const __mmask64 live = n - i >= 64 ? ~__mmask64(0) : (__mmask64(1) << (n - i)) - 1;
    const __m512i idx = _mm512_maskz_loadu_epi8(live, in + i);
    const __mmask64 top = _mm512_movepi8_mask(idx);
    const __m512i l = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(lo[0], idx, lo[1]),
                                             _mm512_permutex2var_epi8(lo[2], idx, lo[3]));
    const __m512i h = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(hi[0], idx, hi[1]),
                                             _mm512_permutex2var_epi8(hi[2], idx, hi[3]));
    const __m512i a = _mm512_unpacklo_epi8(l, h), b = _mm512_unpackhi_epi8(l, h);
    _mm512_storeu_si512(out + i, _mm512_permutex2var_epi64(a, first, b));
    _mm512_storeu_si512(out + i + 32, _mm512_permutex2var_epi64(a, second, b));
  }
}
#endif

bool HasVbmi() {
#if defined(TRX_SPRITE_MAP_VBMI)
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#else
  return false;
#endif
}
bool HasAvx2() {
#if defined(TRX_SPRITE_MAP_VBMI)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

// Which map and which code path the decode takes: the widest the processor has.
struct SpriteMapState {
  bool wide = HasVbmi();
  bool avx2 = HasAvx2();
};
SpriteMapState gSpriteMap;

void MapBytes(const std::uint16_t* palette, const std::uint8_t* in, std::size_t n, std::uint16_t* out) {
#if defined(TRX_SPRITE_MAP_VBMI)
  if (gSpriteMap.wide) return MapBytesVbmi(palette, in, n, out);
#endif
  MapBytesPlain(palette, in, n, out);
}

// Bit i set where p[i] is 0xFF, for 64 bytes.
[[gnu::always_inline]] inline std::uint64_t RunFlags64(const std::uint8_t* p) {
  std::uint64_t m = 0;
#if defined(__SSE2__)
  const __m128i ff = _mm_set1_epi8(-1);
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    m |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ff)))) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) m |= std::uint64_t(p[i] == 0xFF) << i;
#endif
  return m;
}

// Literal bytes (not 0xFF) at the front of 16.
[[gnu::always_inline]] inline unsigned LiteralsBefore16(const std::uint8_t* p) {
  const unsigned first = LiteralsBefore(LittleU64(p)), second = LiteralsBefore(LittleU64(p + 8));
  return first < 8 ? first : 8 + second;
}

// The run heads among the 0xFF flags of a window that starts at a code: a flag one
// or two bytes after a head is that run's index or count. Mostly no two flags are
// that close, and then every flag is a head.
[[gnu::always_inline]] inline std::uint64_t RunHeads(std::uint64_t flags) {
  if ((flags & (flags << 1 | flags << 2)) == 0) [[likely]]
    return flags;
  std::uint64_t heads = 0;
  while (flags) {
    const unsigned at = unsigned(std::countr_zero(flags));
    heads |= std::uint64_t(1) << at;
    flags = at + 3 < kWindowBytes ? flags & (~std::uint64_t(0) << (at + 3)) : 0;
  }
  return heads;
}

// Copies n colours (at least one step is stored).
[[gnu::always_inline]] inline void CopyLanes(std::uint16_t* out, const std::uint16_t* in, std::size_t n) {
  Copy16(out, in);
  if (n > kLanes) [[unlikely]]
    for (std::size_t i = kLanes; i < n; i += kLanes) Copy16(out + i, in + i);
}

// Decodes the codes of the 64 source bytes at s into out; colours[i] is the colour
// of s[i], heads the bit of every run's head. Returns where the next code starts
// (past 64 when the last run reaches beyond). A head is the lowest bit left, so
// from run to run the chain is one bit clear; the buffer's slack takes a whole
// window, so no run checks the room.
[[gnu::always_inline]] inline std::size_t DecodeWindow(const std::uint8_t* s, const std::uint16_t* colours,
                                                       std::uint64_t heads, std::uint16_t*& out) {
  std::uint16_t* o = out;
  std::size_t from = 0;
  while (heads) {
    const std::size_t at = std::size_t(std::countr_zero(heads));
    heads &= heads - 1;
    CopyLanes(o, colours + from, at - from);
    o += at - from;
    const std::uint32_t count = s[at + 2];
    const std::uint16_t colour = colours[at + 1];
    Fill16(o, colour);
    if (count > kLanes) [[unlikely]]
      for (std::uint32_t i = kLanes; i < count; i += kLanes) Fill16(o + i, colour);
    o += count;
    from = at + 3;
  }
  // The literals after the last run: none when it reaches past the window.
  const std::size_t tail = from < kWindowBytes ? kWindowBytes - from : 0;
  CopyLanes(o, colours + from, tail);
  out = o + tail;
  return from + tail;
}

// The codes after the palette, placed in the sink's rows; the same body compiles
// for the baseline and for AVX2.
template <bool kWide>
[[gnu::always_inline]] inline int DecodeSprite8Codes(const std::uint8_t* src, std::size_t srcLen,
                                                     const std::uint16_t* palette, const PixelSink& sink) {
  RowPlacer<kWide> rows{sink.row, sink.width, sink.pitch, sink.mirror};
  std::uint64_t left = sink.left;  // pixels not yet placed
  std::uint16_t buf[kStreamChunk + kStreamSlack];
  std::uint16_t* out = buf;  // past the decoded pixels at the front of buf
  std::uint16_t mapped[kMapBytes] = {};
  std::size_t mapAt = 0, mapEnd = 0;  // mapped[i] is the colour of src[mapAt + i] below mapEnd
  auto remap = [&](std::size_t at) {
    mapAt = at;
    mapEnd = at + std::min(kMapBytes, srcLen - at);
    MapBytes(palette, src + at, mapEnd - mapAt, mapped);
  };
  std::size_t pos = 6 + le::U16(src + 4);
  while (left > 0) {
    const std::size_t room = std::size_t(std::min<std::uint64_t>(kStreamChunk, left));
    const std::uint16_t* const stop = buf + room;
    // Windows while the stream holds a whole one and a run's two bytes past it. The
    // next run is the lowest flag at or past pos, so from run to run the codes'
    // chain is a bit scan rather than a load.
    const std::size_t windowEnd = srcLen >= kWindowBytes + 2 ? srcLen - (kWindowBytes + 2) : 0;
    while (out < stop && pos <= windowEnd) {
      // The window reads colours up to pos + 64 and copies whole lanes from as far
      // as pos + 66 (past a run at its end).
      if (pos + kWindowBytes + 1 > mapEnd || pos + kWindowBytes + 2 + kLanes > mapAt + kMapBytes) remap(pos);
      pos += DecodeWindow(src + pos, mapped + (pos - mapAt), RunHeads(RunFlags64(src + pos)), out);
    }
    // Single steps while the stream holds a whole one and a run's two more.
    const std::size_t stepEnd = srcLen >= kLanes + 2 ? srcLen - (kLanes + 2) : 0;
    while (out < stop && pos <= stepEnd) {
      // A step reads the colours of pos .. pos + kLanes.
      if (pos + kLanes + 1 > mapEnd) remap(pos);
      const std::uint16_t* ahead = mapped + (pos - mapAt);
      const unsigned literals = LiteralsBefore16(src + pos);
      Copy16(out, ahead);
      out += literals;
      pos += literals;
      if (literals == kLanes) continue;
      const std::uint32_t count = src[pos + 2];
      FillLanes(out, ahead[literals + 1], count);
      out += count;
      pos += 3;
    }
    bool cut = false;
    while (out < stop) {
      if (pos >= srcLen) {
        cut = true;
        break;
      }
      const std::uint8_t b = src[pos++];
      if (b != 0xFF) {
        *out++ = palette[b];
        continue;
      }
      if (srcLen - pos < 2) {
        cut = true;
        break;
      }
      const std::uint16_t colour = palette[src[pos]];
      const std::uint8_t count = src[pos + 1];
      pos += 2;
      for (unsigned i = 0; i < count; ++i) *out++ = colour;
    }
    const std::size_t have = std::size_t(out - buf), n = std::min(have, room);
    rows.Place(buf, n);
    if (cut) return kDecodeShort;
    left -= n;
    std::memmove(buf, buf + n, 2 * (have - n));
    out = buf + (have - n);
  }
  return kDecodeDone;
}

int DecodeSprite8CodesBase(const std::uint8_t* src, std::size_t srcLen, const std::uint16_t* palette,
                           const PixelSink& sink) {
  return DecodeSprite8Codes<false>(src, srcLen, palette, sink);
}

#if defined(TRX_SPRITE_MAP_VBMI)
[[gnu::target("avx2,bmi,bmi2")]] int DecodeSprite8CodesAvx2(const std::uint8_t* src, std::size_t srcLen,
                                                            const std::uint16_t* palette, const PixelSink& sink) {
  return DecodeSprite8Codes<true>(src, srcLen, palette, sink);
}
#endif

}  // namespace

bool SetSpriteMapWide(bool wide) {
  if (wide && !HasVbmi()) return false;
  gSpriteMap.wide = wide;
  return true;
}

bool SpriteMapWide() { return gSpriteMap.wide; }

bool SetSpriteDecodeAvx2(bool avx2) {
  if (avx2 && !HasAvx2()) return false;
  gSpriteMap.avx2 = avx2;
  return true;
}

bool SpriteDecodeAvx2() { return gSpriteMap.avx2; }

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
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(palette, src + 6, 2 * colours);
  else
    for (std::size_t i = 0; i < colours; ++i) palette[i] = le::U16(src + 6 + 2 * i);
#if defined(TRX_SPRITE_MAP_VBMI)
  if (gSpriteMap.avx2) return DecodeSprite8CodesAvx2(src, srcLen, palette, sink);
#endif
  return DecodeSprite8CodesBase(src, srcLen, palette, sink);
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

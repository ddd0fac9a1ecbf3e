// The frame-animation player, the delta kernels and the hit-mask test.
#include "graphics/frame_anim.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/image_formats.h"
#include "os/le_bytes.h"

namespace {

using namespace frame_anim;

// Plays a chunked, palette-indexed animation by drawing changed pixels over the frame already in
// the caller's buffer. InitCommon resets the player and clears the target; each decode then runs
// BeginStep, which rewinds when needed, and StepAnim, which reads chunks until one completes a
// frame and hands delta records to a Drawer. WalkPackets turns a record into pixel and index pairs
// for these drawers. The player keeps its chunk, frame and palette positions between calls, so
// each call must pass the same animation data. The row-delta, unpacking, index expansion and
// hit-mask routines need no player.
std::uint16_t Colour(const std::uint8_t* palette, std::size_t colours, std::uint8_t index) {
  return index < colours ? le::U16(palette + 2 * index) : 0;
}

// Walks the packets of a delta record: put(pixel index, palette index) for every
// pixel below limit.
template <typename Put>
void WalkPackets(const std::uint8_t* rec, std::size_t recLen, std::uint64_t limit, Put put) {
  if (!rec || recLen < 8) return;
  const std::uint32_t size = le::U32(rec);
  // The size field also counts the two chunk bytes that stand before a delta record, so the
  // packets end at size - 2.
  const std::size_t end = std::min<std::size_t>(size >= 2 ? size - 2 : 0, recLen);
  // The position is 64 bits wide, so a large start plus skips cannot wrap round to a small index
  // below the limit.
  std::uint64_t p = le::U32(rec + 4);
  std::size_t pos = 8;
  while (pos < end) {
    if (recLen - pos < 2) return;
    const std::uint8_t skip = rec[pos], count = rec[pos + 1];
    pos += 2;
    p += skip;
    // A count of 0 is a pure skip and may close the record; gaps over 255 pixels are built from
    // several such packets.
    if (count != 0 && pos >= end) return;
    const std::size_t n = std::min<std::size_t>(count, recLen - pos);
    for (std::size_t i = 0; i < n; ++i, ++p) {
      // The position only grows, so no later packet could come back below the limit.
      if (p >= limit) return;
      put(p, rec[pos + i]);
    }
    pos += count;
  }
}

// Returns the unpack size, or 0 when refused. The player is reset before the data is checked, so a
// refused start leaves no state from an earlier animation.
std::uint32_t InitCommon(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen, std::uint16_t* target,
                         std::size_t targetUnits, bool softwareSpriteMode, std::size_t pitch, bool pitched) {
  if (!player) return 0;
  *player = FrameAnimPlayer{};
  if (!anim || animLen < kHeadBytes) return 0;
  std::memcpy(player->head, anim, kHeadBytes);
  const std::size_t w = player->Width(), h = player->Height();
  if (target) {
    // A software sprite starts with its width and height in two words and its pixels follow
    // without gaps, so the pitch plays no part here.
    if (softwareSpriteMode) {
      if (targetUnits >= 2) {
        target[0] = std::uint16_t(w);
        target[1] = std::uint16_t(h);
        std::fill_n(target + 2, std::min(w * h, targetUnits - 2), 0);
      }
    } else {
      std::fill_n(target, std::min((pitched ? pitch : w) * h, targetUnits), 0);
    }
  }
  return player->UnpackSize();
}

struct Drawer {
  // Draws one delta record with the player's palette.
  virtual void Frame(const std::uint8_t* rec, std::size_t recLen, const std::uint8_t* palette, std::size_t colours) = 0;
  // Masks are dropped unless a drawer overrides this; only the sprite decode does.
  virtual void Mask(std::uint8_t, const std::uint8_t*, std::size_t) {}
};

// Consumes chunks until one frame is drawn. 0 more follow, 1 the last was drawn, -1 refused.
int StepAnim(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen, std::uint8_t* scratch,
             std::size_t scratchLen, Drawer& draw) {
  for (;;) {
    const std::size_t off = player->offset;
    // The offset is compared first because the subtraction is unsigned and would wrap if the
    // offset lay past the end.
    if (off > animLen || animLen - off < kChunkHeadBytes) return -1;
    const std::uint8_t* chunk = anim + off;
    const std::uint8_t type = chunk[0];
    const std::uint32_t len = le::U32(chunk + 2);
    // The length includes the chunk head, so the lower bound also guarantees that the loop moves
    // forward.
    if (len < kChunkHeadBytes || len > animLen - off) return -1;
    // Offset 0 lies in the animation's head and so can stand for no palette yet. The palette is
    // looked up again for each chunk and stays in force across frames until another replaces it.
    const std::uint8_t* palette = player->paletteOffset ? anim + player->paletteOffset : nullptr;
    bool frameDone = false;
    switch (type) {
      case kChunkPalette:
        player->paletteOffset = std::uint32_t(off + kChunkHeadBytes);
        // Each colour takes two bytes: a payload of 64 bytes gives 32 colours. Indices are single
        // bytes, so more than 256 could not be reached.
        player->paletteColours = std::uint16_t(std::min<std::uint32_t>((len - kChunkHeadBytes) / 2, 256));
        break;
      case kChunkDelta:
        // Without a palette nothing is drawn, but the frame still counts, so the numbering stays
        // in step with the data.
        if (palette) draw.Frame(chunk + 2, len - 2, palette, player->paletteColours);
        frameDone = true;
        break;
      case kChunkPacked: {
        // Six chunk bytes and the eight-byte record header, which is stored unpacked, must be
        // present before the packed data at byte 14.
        if (len < 14) return -1;
        std::uint8_t* buf = scratch;
        std::size_t cap = scratchLen;
        if (!buf) {
          // The size comes from the animation's head, so it is capped before allocating; the lower
          // bound leaves room for the record header.
          cap = std::clamp<std::uint32_t>(player->UnpackSize(), 8, kMaxOwnScratch);
          buf = new (std::nothrow) std::uint8_t[cap];
          if (!buf) return -1;
        }
        // Only a caller's scratch buffer can be this small, so returning here leaks no buffer of
        // our own.
        if (cap < 8) return -1;
        std::memcpy(buf, chunk + 6, 8);
        const std::size_t n = DecodeRle8(chunk + 14, buf + 8, len - 14, cap - 8);
        if (palette) draw.Frame(buf, 8 + n, palette, player->paletteColours);
        if (buf != scratch) delete[] buf;
        frameDone = true;
        break;
      }
      case kChunkEmpty: frameDone = true; break;
      case kChunkMaskRows:
      case kChunkMaskColumns: draw.Mask(type, chunk + kChunkHeadBytes, len - kChunkHeadBytes); break;
      // Chunks of an unknown type are stepped over by their length.
      default: break;
    }
    // The offset moves only once a chunk has been handled, so a refused chunk is met again on the
    // next call.
    player->offset = std::uint32_t(off + len);
    if (frameDone) break;
  }
  ++player->frame;
  // With three frames the calls return 0, 0 and 1; the frame number is then 3, and the next call
  // wraps it to 0.
  return player->frame >= player->Frames() ? 1 : 0;
}

// The start of a decode: past the last frame it wraps to frame 0, re-reads the head and checks the magic.
bool BeginStep(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen) {
  if (!player || !anim) return false;
  if (player->frame >= player->Frames()) player->frame = 0;
  // The first call after an init also comes through here, which is where the offset is set to the
  // first chunk.
  if (player->frame == 0) {
    if (animLen < kHeadBytes) return false;
    std::memcpy(player->head, anim, kHeadBytes);
    player->offset = kHeadBytes;
  }
  return player->head[0] == kMagic;
}

struct WindowDrawer : Drawer {
  std::uint16_t w, h, x, y, pitch;
  std::uint16_t* dst;
  void Frame(const std::uint8_t* rec, std::size_t recLen, const std::uint8_t* palette, std::size_t colours) override {
    DrawDeltaFrameWindow(w, h, rec, recLen, x, y, pitch, dst, palette, colours);
  }
};

bool WindowFits(std::size_t w, std::size_t h, std::size_t x, std::size_t y, std::size_t pitch, std::size_t units) {
  if (w == 0 || h == 0) return true;
  // The sum is one past the last pixel touched. A 4 x 3 picture at (2, 1) with pitch 10 needs 3 *
  // 10 + 2 + 4 = 36 units.
  return (y + h - 1) * pitch + x + w <= units;
}

}  // namespace

std::uint32_t InitFrameAnim(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen,
                            std::uint16_t* target, std::size_t targetUnits, bool softwareSpriteMode) {
  return InitCommon(player, anim, animLen, target, targetUnits, softwareSpriteMode, 0, false);
}

std::uint32_t InitFrameAnimPitched(FrameAnimPlayer* player, std::uint32_t pitch, const std::uint8_t* anim,
                                   std::size_t animLen, std::uint16_t* target, std::size_t targetUnits,
                                   bool softwareSpriteMode) {
  return InitCommon(player, anim, animLen, target, targetUnits, softwareSpriteMode, pitch, true);
}

int DecodeFrameAnim(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen, std::uint16_t x,
                    std::uint16_t y, std::uint16_t pitch, std::uint16_t* dst, std::size_t dstUnits,
                    std::uint8_t* scratch, std::size_t scratchLen) {
  if (!dst || !BeginStep(player, anim, animLen)) return -1;
  WindowDrawer d;
  // The size is read after BeginStep, which may just have loaded the head again.
  d.w = player->Width();
  d.h = player->Height();
  // The whole window is checked before any chunk is consumed, because the drawing kernel gets no
  // buffer length.
  if (pitch < d.w || !WindowFits(d.w, d.h, x, y, pitch, dstUnits)) return -1;
  d.x = x;
  d.y = y;
  d.pitch = pitch;
  d.dst = dst;
  return StepAnim(player, anim, animLen, scratch, scratchLen, d);
}

int DecodeFrameAnimFull(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen, std::uint16_t* dst,
                        std::size_t dstUnits, std::uint8_t* scratch, std::size_t scratchLen) {
  if (!dst || !BeginStep(player, anim, animLen)) return -1;
  struct FullDrawer : Drawer {
    std::uint16_t w, h;
    std::uint16_t* dst;
    void Frame(const std::uint8_t* rec, std::size_t recLen, const std::uint8_t* palette, std::size_t colours) override {
      DrawDeltaFrame(w, h, rec, recLen, dst, palette, colours);
    }
  } d;
  d.w = player->Width();
  d.h = player->Height();
  // One operand is widened first, since the product of two 16-bit sizes can overflow an int.
  if (std::size_t(d.w) * d.h > dstUnits) return -1;
  d.dst = dst;
  return StepAnim(player, anim, animLen, scratch, scratchLen, d);
}

// Draws into a sprite whose pixels start at byte 32, two bytes each, low byte first. It returns 0
// for the last frame too, unlike the other decodes.
int DecodeFrameAnimToSprite(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen, std::uint8_t* dst,
                            std::size_t dstBytes, std::uint8_t* scratch, std::size_t scratchLen) {
  if (!dst || !BeginStep(player, anim, animLen)) return -1;
  struct SpriteDrawer : Drawer {
    std::uint16_t w, h;
    std::uint8_t* dst;
    std::size_t len;
    std::uint8_t maskType = 0;
    void Frame(const std::uint8_t* rec, std::size_t recLen, const std::uint8_t* palette, std::size_t colours) override {
      WalkPackets(rec, recLen, std::uint64_t(w) * h,
                  [&](std::uint64_t p, std::uint8_t i) { le::PutU16(dst + 32 + 2 * p, Colour(palette, colours, i)); });
    }
    void Mask(std::uint8_t type, const std::uint8_t* payload, std::size_t n) override {
      const std::size_t at = 16 + std::size_t(w) * h;
      if (at < len) std::memcpy(dst + at, payload, std::min(n, len - at));
      maskType = type;
    }
  } d;
  d.w = player->Width();
  d.h = player->Height();
  const std::size_t pixels = std::size_t(d.w) * d.h;
  if (dstBytes < 32 + 2 * pixels) return -1;
  d.dst = dst;
  d.len = dstBytes;
  if (StepAnim(player, anim, animLen, scratch, scratchLen, d) < 0) return -1;
  // The header is written only after a successful step, so a refused one leaves it as it was.
  std::memset(dst, 0, 32);
  dst[0] = 32;
  dst[3] = 1;
  // The pixel count is stored low byte first: 320 x 200 is 64,000, or 0xFA00, giving 0x00, 0xFA,
  // 0x00.
  dst[4] = std::uint8_t(pixels);
  dst[5] = std::uint8_t(pixels >> 8);
  dst[6] = std::uint8_t(pixels >> 16);
  // This stays 0 unless a mask chunk came before the frame within this same step.
  dst[7] = d.maskType;
  return 0;
}

std::uint16_t GetFrameAnimFrame(const FrameAnimPlayer* player) { return player ? player->frame : 0; }

// Only pixels named by the packets change, so dst must still hold the previous frame, and it must
// have room for width * height pixels.
void DrawDeltaFrame(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame, std::size_t frameLen,
                    std::uint16_t* dst, const std::uint8_t* palette, std::size_t paletteColours) {
  if (!dst || !palette) return;
  WalkPackets(frame, frameLen, std::uint64_t(width) * height,
              [&](std::uint64_t p, std::uint8_t i) { dst[p] = Colour(palette, paletteColours, i); });
}

void DrawDeltaFrameWindow(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame, std::size_t frameLen,
                          std::uint16_t x, std::uint16_t y, std::uint16_t pitch, std::uint16_t* dst,
                          const std::uint8_t* palette, std::size_t paletteColours) {
  // A zero width must be refused here because the pixel position is divided by it below.
  if (!dst || !palette || pitch == 0 || width == 0 || pitch < width) return;
  std::uint16_t* origin = dst + std::size_t(y) * pitch + x;
  WalkPackets(frame, frameLen, std::uint64_t(width) * height, [&](std::uint64_t p, std::uint8_t i) {
    // Packets count pixels as if rows had no gap. With width 4 and pitch 10, pixel 6 is row 1,
    // column 2, and lands at origin[12].
    origin[(p / width) * pitch + p % width] = Colour(palette, paletteColours, i);
  });
}

void DrawDeltaFrameOverBackground(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame,
                                  std::size_t frameLen, std::uint16_t* dst, const std::uint8_t* palette,
                                  std::size_t paletteColours, const std::uint16_t* background) {
  if (!dst || !palette || !background) return;
  WalkPackets(frame, frameLen, std::uint64_t(width) * height, [&](std::uint64_t p, std::uint8_t i) {
    const std::uint16_t c = Colour(palette, paletteColours, i);
    // The colour is tested, not the index, so an index past the palette's end shows the background
    // as well.
    dst[p] = c ? c : background[p];
  });
}

// Stores the raw palette indices, so the colours can be applied later, for instance by
// ExpandIndices.
void DrawDeltaFrame8(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame, std::size_t frameLen,
                     std::uint8_t* dst) {
  if (!dst) return;
  WalkPackets(frame, frameLen, std::uint64_t(width) * height, [&](std::uint64_t p, std::uint8_t i) { dst[p] = i; });
}

// Returns the bytes written including the eight-byte header, or 0 when refused. The header's size
// field sets how much is unpacked, within what dst can hold.
std::size_t UnpackDeltaFrame(const std::uint8_t* packed, std::size_t packedLen, std::uint8_t* dst, std::size_t dstLen) {
  if (!packed || !dst || packedLen < 8 || dstLen < 8) return 0;
  std::memcpy(dst, packed, 8);
  const std::uint32_t size = le::U32(packed);
  const std::size_t want = std::min<std::size_t>(size >= 8 ? size - 8 : 0, dstLen - 8);
  // Unpack run by run until enough bytes are out or the input ends.
  std::size_t in = 8, out = 8;
  while (out - 8 < want && in < packedLen) {
    const std::uint8_t b = packed[in];
    // 0xFF opens a run of value and count, and other bytes stand for themselves: 05 FF 07 03
    // unpacks to 05 07 07 07. A literal 0xFF must therefore be written as a run.
    if (b != 0xFF) {
      dst[out++] = b;
      ++in;
      continue;
    }
    // A run cut off by the end of the input is dropped.
    if (packedLen - in < 3) break;
    const std::size_t n = std::min<std::size_t>(packed[in + 2], want - (out - 8));
    std::memset(dst + out, packed[in + 1], n);
    out += n;
    in += 3;
  }
  return out;
}

// Both src and dst must hold n entries; neither length is checked here.
void ExpandIndices(const std::uint8_t* src, std::uint16_t* dst, const std::uint8_t* palette, std::size_t paletteColours,
                   std::uint32_t n) {
  if (!src || !dst || !palette) return;
  for (std::uint32_t i = 0; i < n; ++i) dst[i] = Colour(palette, paletteColours, src[i]);
}

// Each four-byte entry in the record gives a row's start column and its number of packet bytes;
// the rows share one packet stream. With start 5 and packets 02 02 07 00, column 7 gets colour 7
// and column 8 the background. Both dst and background must hold rows * pitch pixels.
void DrawRowDeltaFrame(const std::uint8_t* record, std::size_t recordLen, const std::uint8_t* packets,
                       std::size_t packetsLen, std::uint16_t* dst, const std::uint8_t* palette,
                       std::size_t paletteColours, std::uint16_t pitch, std::uint16_t rows,
                       const std::uint16_t* background) {
  if (!record || !packets || !dst || !palette || !background || recordLen < 8 || pitch == 0) return;
  const std::uint32_t firstRow = le::U16(record + 4), rowCount = le::U16(record + 6);
  std::size_t at = 8, pos = 0;
  for (std::uint32_t r = 0; r < rowCount && recordLen - at >= 4; ++r, at += 4) {
    const std::uint32_t row = firstRow + r;
    std::uint64_t x = le::U16(record + at);
    const std::size_t end = std::min<std::size_t>(pos + le::U16(record + at + 2), packetsLen);
    while (pos < end) {
      x += packets[pos++];
      if (pos >= end) break;  // a row may end right after a skip byte
      const std::uint8_t count = packets[pos++];
      for (std::uint8_t i = 0; i < count && pos < end; ++i, ++x) {
        const std::uint8_t index = packets[pos++];
        // A clipped pixel still uses up its index byte and its column, so the pixels after it stay
        // in place.
        if (row >= rows || x >= pitch) continue;
        const std::size_t p = std::size_t(row) * pitch + x;
        // Here index 0 itself means background, whatever colour the palette holds there.
        dst[p] = index ? Colour(palette, paletteColours, index) : background[p];
      }
    }
    pos = end;
  }
}

bool MaskHit(const std::uint8_t* mask, std::size_t maskLen, std::int32_t x, std::int32_t y) {
  if (!mask || maskLen < 4 || x < 0 || y < 0) return false;
  const std::uint32_t w = le::U16(mask), h = le::U16(mask + 2);
  // One mask bit covers a block of 4 x 4 pixels, and the mask's width and height count blocks.
  const std::uint32_t cx = std::uint32_t(x) / 4, cy = std::uint32_t(y) / 4;
  if (cx >= w || cy >= h) return false;
  // Rows follow each other without padding to a byte. With a width of 10, point (21, 9) is block
  // (5, 2), so bit 25: byte 3 after the head, bit 1 from the low end.
  const std::uint64_t bit = std::uint64_t(cy) * w + cx;
  // A mask shorter than its size claims gives a miss for the blocks it lacks.
  if (bit / 8 >= maskLen - 4) return false;
  return (mask[4 + bit / 8] >> (bit % 8)) & 1;
}

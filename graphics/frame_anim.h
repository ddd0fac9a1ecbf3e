// Chunked, palettised, delta-coded frame animations, their player, the delta
// kernels and the 1-bit hit masks of scenery layers. The animation bytes are
// untrusted: every chunk is checked against the animation's length, packets stop at
// the animation's width x height, and the unpacked data at the scratch buffer's end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "os/le_bytes.h"

namespace frame_anim {
constexpr std::size_t kHeadBytes = 20;
constexpr std::size_t kChunkHeadBytes = 6;
constexpr std::uint8_t kMagic = 'F';
constexpr std::uint8_t kChunkEmpty = 0;
constexpr std::uint8_t kChunkDelta = 1;
constexpr std::uint8_t kChunkPacked = 2;
constexpr std::uint8_t kChunkPalette = 4;
constexpr std::uint8_t kChunkMaskRows = 0x10;
constexpr std::uint8_t kChunkMaskColumns = 0x11;
// A scratch buffer we allocate ourselves never grows beyond this, whatever the head says.
constexpr std::uint32_t kMaxOwnScratch = 16u << 20;
}  // namespace frame_anim

// The playback position of one animation; all zero before the first use.
struct FrameAnimPlayer {
  std::uint8_t head[frame_anim::kHeadBytes];
  std::uint16_t frame;   // the next frame to draw
  std::uint32_t offset;  // where the next chunk begins
  // The palette in force: its offset inside the animation (0 none) and its colours.
  std::uint32_t paletteOffset;
  std::uint16_t paletteColours;

  std::uint16_t Frames() const { return le::U16(head + 4); }
  std::uint16_t Width() const { return le::U16(head + 6); }
  std::uint16_t Height() const { return le::U16(head + 8); }
  std::uint32_t UnpackSize() const { return le::U32(head + 16); }
};

// Resets the player, copies the head and clears the target: an `Image16` of the
// animation's size when softwareSpriteMode is set (its size written in front),
// otherwise width x height pixels packed (InitFrameAnim) or pitch x height
// (InitFrameAnimPitched). Never writes beyond targetUnits u16. Returns the unpack size.
std::uint32_t InitFrameAnim(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen,
                            std::uint16_t* target, std::size_t targetUnits, bool softwareSpriteMode);
std::uint32_t InitFrameAnimPitched(FrameAnimPlayer* player, std::uint32_t pitch, const std::uint8_t* anim,
                                   std::size_t animLen, std::uint16_t* target, std::size_t targetUnits,
                                   bool softwareSpriteMode);

// Draws the next frame into the window at (x, y) of dst (pitch in pixels, dstUnits
// u16 in all). scratch (scratchLen bytes) takes packed frames; when null one is
// allocated for the call. Returns 0 when more frames follow, 1 when the frame drawn
// was the last, -1 for a bad magic, a pitch below the width, a window that does not
// fit dst, a chunk cut short or running past the animation, or no scratch memory
// (the frame number is then not raised).
[[nodiscard]] int DecodeFrameAnim(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen,
                                  std::uint16_t x, std::uint16_t y, std::uint16_t pitch, std::uint16_t* dst,
                                  std::size_t dstUnits, std::uint8_t* scratch, std::size_t scratchLen);
// The same into a buffer exactly as wide as the animation.
[[nodiscard]] int DecodeFrameAnimFull(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen,
                                      std::uint16_t* dst, std::size_t dstUnits, std::uint8_t* scratch,
                                      std::size_t scratchLen);
// One frame into a sprite-file layout: pixels at dst + 32, a mask chunk's payload at
// 16 + width x height, then a head: byte 0 = 32, byte 3 = 1, bytes 4..6 = width x
// height, byte 7 = the mask chunk's type. 0, or -1.
[[nodiscard]] int DecodeFrameAnimToSprite(FrameAnimPlayer* player, const std::uint8_t* anim, std::size_t animLen,
                                          std::uint8_t* dst, std::size_t dstBytes, std::uint8_t* scratch,
                                          std::size_t scratchLen);
std::uint16_t GetFrameAnimFrame(const FrameAnimPlayer* player);

// A `DeltaFrame` record of frameLen bytes: u32 size, u32 start, packets (skip,
// count, count indices) ending size - 2 bytes from the record. Pixels at and beyond
// width x height are not drawn; an index beyond the palette draws colour 0.
void DrawDeltaFrame(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame, std::size_t frameLen,
                    std::uint16_t* dst, const std::uint8_t* palette, std::size_t paletteColours);
void DrawDeltaFrameWindow(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame, std::size_t frameLen,
                          std::uint16_t x, std::uint16_t y, std::uint16_t pitch, std::uint16_t* dst,
                          const std::uint8_t* palette, std::size_t paletteColours);
// As DrawDeltaFrame, but an index whose colour is 0 writes the background's pixel.
void DrawDeltaFrameOverBackground(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame,
                                  std::size_t frameLen, std::uint16_t* dst, const std::uint8_t* palette,
                                  std::size_t paletteColours, const std::uint16_t* background);
// As DrawDeltaFrame into 8-bit pixels, writing the indices.
void DrawDeltaFrame8(std::uint16_t width, std::uint16_t height, const std::uint8_t* frame, std::size_t frameLen,
                     std::uint8_t* dst);
// Copies the 8-byte head and unpacks the packets until size - 8 bytes are written
// (never beyond dstLen). Returns the bytes written.
std::size_t UnpackDeltaFrame(const std::uint8_t* packed, std::size_t packedLen, std::uint8_t* dst, std::size_t dstLen);
void ExpandIndices(const std::uint8_t* src, std::uint16_t* dst, const std::uint8_t* palette, std::size_t paletteColours,
                   std::uint32_t n);
// A `RowDeltaFrame`: {u32, u16 first row, u16 rows, per row u16 x and u16 byte
// count} over a separate packet stream; index 0 writes the background's pixel.
// dst and background hold pitch x rows pixels.
void DrawRowDeltaFrame(const std::uint8_t* record, std::size_t recordLen, const std::uint8_t* packets,
                       std::size_t packetsLen, std::uint16_t* dst, const std::uint8_t* palette,
                       std::size_t paletteColours, std::uint16_t pitch, std::uint16_t rows,
                       const std::uint16_t* background);

// Whether the 4 x 4-pixel cell under (x, y) of a `HitMask` of maskLen bytes is set.
bool MaskHit(const std::uint8_t* mask, std::size_t maskLen, std::int32_t x, std::int32_t y);

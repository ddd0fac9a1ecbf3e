// The picture layouts every pixel kernel reads and the decoders of the packed
// formats (sprite files, run-length pictures, the byte codec of animations).
// Sources are untrusted bytes with their length; a decoder never writes outside
// the width x height pixels it was given room for.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"

// u16 width, u16 height, a 256-colour RGB565 palette, then width x height indices.
// Byte for byte the ".B8" file.
struct Image8 {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t palette[256];
  std::uint8_t indices[1];  // width * height of them; the buffer is allocated to fit

  static constexpr std::size_t kHeadBytes = 516;
  static constexpr std::size_t BytesFor(std::size_t w, std::size_t h) { return kHeadBytes + w * h; }
};
static_assert(offsetof(Image8, indices) == Image8::kHeadBytes);

// The ".SPR" container: a 32-byte head, then the frame's image.
namespace sprite_file {
constexpr std::size_t kHeadBytes = 32;
constexpr std::size_t kTypeAt = 3;        // u8 frame type
constexpr std::size_t kMaskOffsetAt = 4;  // u16 offset of the shadow mask from the file start
constexpr std::size_t kMaskKindAt = 7;    // u8: 0x11 column form, anything else row form
constexpr std::uint8_t kTypeImage16 = 0;  // used in place
constexpr std::uint8_t kTypeImage16Copy = 1;
constexpr std::uint8_t kTypeRle16 = 3;
constexpr std::uint8_t kTypeRle8 = 5;
constexpr std::uint8_t kMaskRows = 0x10;
constexpr std::uint8_t kMaskColumns = 0x11;
}  // namespace sprite_file

// Decoder flags: below 0x80 (as a signed 16-bit value) the width and height are
// written in front of the pixels; bit 0 mirrors horizontally.
constexpr std::uint16_t kDecodeNoHead = 0x80;
constexpr std::uint16_t kDecodeMirror = 0x01;

// Results of the decoders.
constexpr int kDecodeDone = 0;      // every pixel written
constexpr int kDecodeShort = 1;     // the stream ended early; the pixels not reached are untouched
constexpr int kDecodeRefused = -1;  // nothing written: the picture does not fit dst or the head is cut

// The number of u16 a decode into dst with this pitch and these flags needs, or 0
// when the pitch is below the width.
std::size_t DecodedUnits(std::uint16_t width, std::uint16_t height, std::uint16_t pitch, std::uint16_t flags);

// The 8-bit sprite decode maps its palette 64 bytes at a time (AVX-512 VBMI) where
// the processor has it. Tests force each map; false (nothing changed) when the
// processor cannot take the wide one.
bool SetSpriteMapWide(bool wide);
bool SpriteMapWide();
// Its copies, fills and mirrored rows take 16 pixels a register (AVX2) where the
// processor has it; forced the same way.
bool SetSpriteDecodeAvx2(bool avx2);
bool SpriteDecodeAvx2();

// `Rle16Image`: W, H, an unread u16, then u16 codes (FFFF colour count is a run).
[[nodiscard]] int DecodePicture16(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch, std::uint16_t* dst,
                                  std::size_t dstUnits, std::uint16_t flags);
// `Rle8Image`: W, H, palette bytes P, P/2 colours, bytes (FF index count is a run).
[[nodiscard]] int DecodeSprite8To16(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch,
                                    std::uint16_t* dst, std::size_t dstUnits, std::uint16_t flags);
// `Rle12Image`: W, H, P, palette, 12-bit codes two in three bytes (FFF index count is a run).
[[nodiscard]] int DecodePicture12(const std::uint8_t* src, std::size_t srcLen, std::uint16_t pitch, std::uint16_t* dst,
                                  std::size_t dstUnits, std::uint16_t flags);

// `Rle8Image` into an `Image8` of dstBytes: copies the P/2 colours to the front of
// its palette and leaves the rest of it; mirror when the byte is 1.
[[nodiscard]] int DecodeSprite8(const std::uint8_t* src, std::size_t srcLen, Image8* dst, std::size_t dstBytes,
                                std::uint8_t mirror);
// `Rle7Image` into a `HalfPaletteImage` (the same 260-byte head, then one byte a pixel).
constexpr std::size_t kHalfPaletteHeadBytes = 260;
[[nodiscard]] int DecodeSprite7(const std::uint8_t* src, std::size_t srcLen, std::uint8_t* dst, std::size_t dstBytes);

// The byte codec: a byte other than FF is itself; FF value count is count copies.
// Consumes exactly packedLength bytes of src (a run cut by the end is dropped) and
// writes at most dstCap bytes. Returns the bytes written.
std::size_t DecodeRle8(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t packedLength, std::size_t dstCap);

std::int16_t MaxOf3(std::int16_t a, std::int16_t b, std::int16_t c);
std::int16_t MinOf3(std::int16_t a, std::int16_t b, std::int16_t c);
std::int16_t ClampNonNegative(std::int16_t v);

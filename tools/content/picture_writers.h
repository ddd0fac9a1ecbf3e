// Writers of the game's picture formats: 16-bit and 8-bit pictures, the run-length
// pictures, sprite files with their shadow masks, hit masks and tiled pictures.
// Each returns the file's bytes, or an empty vector when the input cannot be written
// in the format.
#pragma once
#include <cstdint>
#include <vector>

namespace content {

using Bytes = std::vector<std::uint8_t>;

// ".B16": W, H, W x H RGB565 pixels.
Bytes WriteImage16(int w, int h, const std::vector<std::uint16_t>& pixels);
// ".B8": W, H, a 256-entry palette (missing entries 0), W x H indices.
Bytes WriteImage8(int w, int h, const std::vector<std::uint16_t>& palette, const std::vector<std::uint8_t>& indices);

// `Rle16Image`: runs of three or more, and every 0xFFFF pixel, become FFFF colour count.
Bytes EncodeRle16Image(int w, int h, const std::vector<std::uint16_t>& pixels);
// `Rle8Image` with up to 256 palette colours; index 255 is always written as a run.
Bytes EncodeRle8Image(int w, int h, const std::vector<std::uint16_t>& palette,
                      const std::vector<std::uint8_t>& indices);
// `Rle12Image` with up to 4,095 colours.
Bytes EncodeRle12Image(int w, int h, const std::vector<std::uint16_t>& palette,
                       const std::vector<std::uint16_t>& indices);
// `Rle7Image`: 128 colours; pixel bytes are even (colour = palette[byte / 2]).
Bytes EncodeRle7Image(int w, int h, const std::vector<std::uint16_t>& palette,
                      const std::vector<std::uint8_t>& pixelBytes);
// The byte codec of the animations: FF value count for runs and for every FF byte.
Bytes EncodeRle8(const Bytes& raw);

// One pixel of a weighted-colour mask: the stored colour and its background weight
// c (0..K-1): the pixel drawn is colour x (K - c) / K + background x c / K.
struct MaskPoint {
  int x, y;
  std::uint16_t colour;
  std::uint16_t c;
};
// A weighted-colour record (10 bytes).
void AppendWeightedRecord(Bytes& out, std::uint16_t k, std::uint16_t colour, std::uint16_t c);
// Row form (`ShadowMask`) and column form (`ColumnShadowMask`); K a power of two 2..1024.
Bytes EncodeShadowMask(std::uint16_t k, std::vector<MaskPoint> points);
Bytes EncodeColumnShadowMask(std::uint16_t k, std::vector<MaskPoint> points);

// ".SPR": the 32-byte head, the image, then the mask. With no mask, an empty one of
// the kind's form goes into the unread head bytes, since every frame needs one.
Bytes WriteSpriteFile(std::uint8_t frameType, const Bytes& image, const Bytes& mask, std::uint8_t maskKind);

// `HitMask` of wCells x hCells cells (row by row); FromPixels sets a 4 x 4 cell when
// any of its pixels is set.
Bytes EncodeHitMask(int wCells, int hCells, const std::vector<bool>& cells);
Bytes HitMaskFromPixels(int w, int h, const std::vector<bool>& pixels);

// `TiledPicture`: the picture cut into cells of tileW x tileH (at most 30 x 30;
// the game's cells are 256 x 256), each tile trimmed to its opaque part with the
// part's offset in its cell, a cell of only colour 0 left empty; wholeImage (for example a mask) is
// stored after the tiles and its offset written into the head (0 when empty).
Bytes WriteTiledPicture(std::uint16_t kind, int w, int h, const std::vector<std::uint16_t>& pixels, int tileW,
                        int tileH, const Bytes& wholeImage);

// Little-endian appenders shared by the writers.
void PutU16(Bytes& out, std::uint16_t v);
void PutU32(Bytes& out, std::uint32_t v);
void SetU16(Bytes& out, std::size_t at, std::uint16_t v);
void SetU32(Bytes& out, std::size_t at, std::uint32_t v);

}  // namespace content

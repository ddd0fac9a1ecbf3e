// Writer of Windows bitmap files: 1, 4 and 8 bits per pixel with a palette
// (uncompressed, or RLE8 / RLE4), and 24 bits. Rows are stored bottom-up.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "tools/content/picture_writers.h"

namespace content {

using Rgb = std::array<std::uint8_t, 3>;  // red, green, blue

enum class BmpCompression { None = 0, Rle8 = 1, Rle4 = 2 };

// indices: width x height, top row first. The palette is written with 2^bpp entries.
Bytes WriteBmpIndexed(int width, int height, int bpp, const std::vector<Rgb>& palette,
                      const std::vector<std::uint8_t>& indices, BmpCompression compression = BmpCompression::None);
// rgb: width x height, top row first.
Bytes WriteBmp24(int width, int height, const std::vector<Rgb>& rgb);

}  // namespace content

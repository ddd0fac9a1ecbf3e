// Full-screen pictures: Windows bitmap files read from the working directory
// into an `Image16`. Only 640 x 480 and 800 x 600 pictures of 1, 4, 8 or 24 bits
// per pixel, uncompressed, RLE8 or RLE4, are accepted; every run, delta and row is
// bounded by the picture and by the file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"

// 0 when read; -1 when the file cannot be opened or read whole, is not a picture we
// take, or does not fit outBytes (the width and height in out are then 0).
[[nodiscard]] int LoadBmpPicture(const char* path, Image16* out, std::size_t outBytes);
[[nodiscard]] int DecodeBmpPicture(const std::uint8_t* data, std::size_t len, Image16* out, std::size_t outBytes);
// The same reader for a picture of any size that fits outBytes (fuzzing with a small picture).
[[nodiscard]] int DecodeBmpPictureAnySize(const std::uint8_t* data, std::size_t len, Image16* out,
                                          std::size_t outBytes);

// Any size, to u16 width, u16 height, then 4 bytes a pixel (red, green, blue, 0) top-down.
[[nodiscard]] int LoadBmpFile(const char* path, std::uint8_t* out, std::size_t outBytes);
[[nodiscard]] int DecodeBmpFile(const std::uint8_t* data, std::size_t len, std::uint8_t* out, std::size_t outBytes);

// The largest file either loader reads.
constexpr std::size_t kMaxBmpFileBytes = 32u << 20;

// A picture in memory: u16 width, u16 height, then width x height RGB565 pixels.
// Every picture buffer carries its size in front in this way.
#pragma once
#include <cstddef>
#include <cstdint>

struct Image16 {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t pixels[1];  // width * height of them; the buffer is allocated to fit

  static constexpr std::size_t BytesFor(std::size_t w, std::size_t h) { return 4 + 2 * w * h; }
};
static_assert(offsetof(Image16, pixels) == 4);

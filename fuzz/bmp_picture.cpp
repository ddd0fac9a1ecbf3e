// Fuzz target: the bitmap readers on arbitrary bytes.
#include <cstdint>
#include <vector>

#include "graphics/bmp_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<std::uint8_t> screen(Image16::BytesFor(800, 600));
  DecodeBmpPicture(data, size, reinterpret_cast<Image16*>(screen.data()), screen.size());
  // Room for a small picture only: a larger one is refused at its header.
  static std::vector<std::uint8_t> any(4 + 4 * 64 * 64);
  DecodeBmpFile(data, size, any.data(), any.size());
  return 0;
}

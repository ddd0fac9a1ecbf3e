// Fuzz target: the bitmap readers on arbitrary bytes.
#include <cstdint>
#include <vector>

#include "graphics/bmp_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Room for a small picture only, so one input decodes at most 64 x 64 pixels: a
  // screen picture runs the same code as a small one, and is refused at its header.
  static std::vector<std::uint8_t> small16(Image16::BytesFor(64, 64));
  (void)DecodeBmpPicture(data, size, reinterpret_cast<Image16*>(small16.data()), small16.size());
  (void)DecodeBmpPictureAnySize(data, size, reinterpret_cast<Image16*>(small16.data()), small16.size());
  static std::vector<std::uint8_t> small32(4 + 4 * 64 * 64);
  (void)DecodeBmpFile(data, size, small32.data(), small32.size());
  return 0;
}

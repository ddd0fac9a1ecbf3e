// Fuzz target: the weighted-colour mask kernels on arbitrary mask streams.
#include <cstdint>
#include <vector>

#include "graphics/shade_kernels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int w = 1 + data[0] % 48, h = 1 + data[1] % 48;
  const int x = data[2] % 16, y = data[3] % 16;
  data += 4;
  size -= 4;
  // Exactly sized buffers: a background larger than the picture, and the picture.
  std::vector<std::uint16_t> src(std::size_t(w + 16) * (h + 16), 0x7BEF), dst(std::size_t(w) * h, 0x1234);
  DrawShadowMask(0, data, size, x, y, w + 16, h + 16, src.data(), w, w, h, dst.data(), 0, 0, 0);
  DrawShadowMask(1, data, size, x, y, w + 16, h + 16, src.data(), w, w, h, dst.data(), 0xF81F, 12, 0);
  // A picture narrower than its surface's pitch.
  DrawShadowMask(1, data, size, x, y, w + 16, h + 16, src.data(), w, w / 2 + 1, h, dst.data(), 0x07E0, 20, 0);
  std::vector<std::uint8_t> picture(Image16::BytesFor(w, h));
  reinterpret_cast<Image16*>(picture.data())->width = std::uint16_t(w);
  reinterpret_cast<Image16*>(picture.data())->height = std::uint16_t(h);
  DrawShadowMaskPacked(x, y, std::uint16_t((w + h) & 1), data, size, 3, 3, w + 16, h + 16, src.data(),
                       reinterpret_cast<Image16*>(picture.data()), picture.size(), 0x001F, 8);
  DrawShadowMaskInPlace(x, y, w, h, data, size, 0, 0, w + 16, h + 16, src.data(), w + 16, h + 16, src.data(), 0);
  return 0;
}

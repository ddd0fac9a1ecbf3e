// Fuzz target: the run-length picture decoders and the byte codec on arbitrary bytes; the fast
// sprite decode against its plain copy.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/image_formats.h"
#include "os/le_bytes.h"
#include "tests/graphics/plain_kernels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t which = data[0] % 6, extra = data[1];
  data += 2;
  size -= 2;
  if (which == 5) {
    std::vector<std::uint8_t> out(extra * 8u);
    DecodeRle8(data, out.data(), std::uint32_t(size), out.size());
    return 0;
  }
  if (size < 6) return 0;
  const std::uint16_t w = le::U16(data), h = le::U16(data + 2);
  // A small picture finds the same faults and keeps one input well under a millisecond.
  if (std::uint64_t(w) * h > (1u << 14)) return 0;
  if (which == 3) {
    std::vector<std::uint8_t> out(Image8::BytesFor(w, h));
    (void)DecodeSprite8(data, size, reinterpret_cast<Image8*>(out.data()), out.size(), extra & 1);
    return 0;
  }
  if (which == 4) {
    std::vector<std::uint8_t> out(kHalfPaletteHeadBytes + std::size_t(w) * h);
    (void)DecodeSprite7(data, size, out.data(), out.size());
    return 0;
  }
  const std::uint16_t pitch = std::uint16_t(w + (extra & 7));
  const std::uint16_t flags = (extra & 0x80 ? kDecodeNoHead : 0) | (extra & 0x40 ? kDecodeMirror : 0);
  const std::size_t units = DecodedUnits(w, h, pitch, flags);
  if (units == 0) return 0;
  // Exactly the room the decode needs, so any write beyond it is caught.
  std::vector<std::uint16_t> out(units, 0x5A5A);
  auto decode = which == 0 ? DecodePicture16 : which == 1 ? DecodeSprite8To16 : DecodePicture12;
  const int got = decode(data, size, pitch, out.data(), out.size(), flags);
  if (which == 1) {
    // The fast sprite decode gives the plain one's answer and pixels, whatever the bytes.
    std::vector<std::uint16_t> want(units, 0x5A5A);
    if (plain::Sprite8To16(data, size, pitch, want.data(), want.size(), flags) != got || want != out) std::abort();
  }
  return 0;
}

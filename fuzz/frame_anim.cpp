// Fuzz target: playing a frame animation from arbitrary bytes, and the hit-mask test.
#include <cstdint>
#include <vector>

#include "graphics/frame_anim.h"
#include "os/le_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < frame_anim::kHeadBytes) return 0;
  const std::uint16_t w = le::U16(data + 6), h = le::U16(data + 8);
  // A small picture finds the same faults and keeps one input well under a millisecond.
  if (std::uint64_t(w) * h > (1u << 14)) return 0;
  const std::uint16_t pitch = std::uint16_t(w + (data[1] & 3));
  std::vector<std::uint16_t> target(std::size_t(pitch) * h + 1);
  // Never empty: an empty vector's null data would ask the player for its own scratch.
  std::vector<std::uint8_t> scratch(16 + data[2] * 16u);
  FrameAnimPlayer player{};
  InitFrameAnimPitched(&player, pitch, data, size, target.data(), target.size(), data[3] & 1);
  // Without a scratch the player allocates its own, as large as the file asks (up
  // to 16 MiB): tried on the first step of a file that asks little, so one input
  // stays fast.
  const bool smallUnpack = player.UnpackSize() <= (1u << 16);
  for (int step = 0; step < 64; ++step) {
    const bool ownScratch = (data[3] & 2) && step == 0 && smallUnpack;
    const int r = DecodeFrameAnim(&player, data, size, 0, 0, pitch, target.data(), target.size(),
                                  ownScratch ? nullptr : scratch.data(), scratch.size());
    if (r < 0) break;
  }
  std::vector<std::uint8_t> sprite(32 + 2 * std::size_t(w) * h);
  FrameAnimPlayer second{};
  for (int step = 0; step < 8; ++step)
    if (DecodeFrameAnimToSprite(&second, data, size, sprite.data(), sprite.size(), scratch.data(), scratch.size()) < 0)
      break;
  std::vector<std::uint16_t> flat(std::size_t(w) * h + 1), background(flat.size());
  std::vector<std::uint8_t> palette(512);
  DrawRowDeltaFrame(data, size, data + size / 2, size - size / 2, flat.data(), palette.data(), 256, w, h,
                    background.data());
  for (int i = 0; i + 8 <= int(size) && i < 64; i += 8)
    MaskHit(data, size, std::int32_t(le::U32(data + i)) % 5000, std::int32_t(le::U32(data + i + 4)) % 5000);
  return 0;
}

// The shadow-mask pass, the glyph-font text and the sprite decode give exactly the
// pixels of their plain one-at-a-time forms, on made and on mangled inputs.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "tests/graphics/plain_kernels.h"
#include "tools/content/font_writer.h"
#include "tools/content/picture_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A few bytes of a made stream changed, so every branch of a reader meets bad data.
void Mangle(Bytes& b, std::mt19937& rng, std::size_t keepHead) {
  if (b.size() <= keepHead) return;
  const int n = int(rng() % 4);
  for (int i = 0; i < n; ++i) b[keepHead + rng() % (b.size() - keepHead)] = std::uint8_t(rng());
  if (rng() % 4 == 0) b.resize(keepHead + rng() % (b.size() - keepHead + 1));
}

std::vector<std::uint16_t> Noise(std::size_t n, std::mt19937& rng) {
  std::vector<std::uint16_t> v(n);
  for (auto& p : v) p = std::uint16_t(rng());
  return v;
}

TEST(FastKernels, ShadowMaskMatchesPlainPass) {
  std::mt19937 rng(11);
  for (int round = 0; round < 1500; ++round) {
    const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
    const std::uint16_t k = std::uint16_t(round % 7 == 0 ? 1 + rng() % 3000 : 1u << (1 + rng() % 10));
    std::vector<content::MaskPoint> points;
    const int count = int(rng() % (w * h + 1));
    for (int i = 0; i < count; ++i)
      points.push_back({int(rng() % (w + 4)), int(rng() % (h + 300)) % (h + 2), std::uint16_t(rng()),
                        std::uint16_t(rng() % (k + 1))});
    Bytes mask = content::EncodeShadowMask(k, points);
    if (round % 3 == 0) Mangle(mask, rng, 4);
    const int pitch = w + int(rng() % 3), srcPitch = w + 8, srcRows = h + 8;
    const std::vector<std::uint16_t> src = Noise(std::size_t(srcPitch) * srcRows, rng);
    const std::vector<std::uint16_t> start = Noise(std::size_t(pitch) * h, rng);
    std::vector<std::uint16_t> fast = start, want = start;
    const std::uint16_t mirror = std::uint16_t(rng() % 2), colour = std::uint16_t(rng() % 3 ? rng() : 0),
                        alpha = std::uint16_t(rng() % 40);
    const int x = int(rng() % 12) - 2, y = int(rng() % 12) - 2, width = std::max(1, w - int(rng() % 3));
    DrawShadowMask(mirror, mask.data(), mask.size(), x, y, srcPitch, srcRows, src.data(), pitch, width, h, fast.data(),
                   colour, alpha, 0);
    plain::ShadowMask(mirror, mask.data(), mask.size(), x, y, srcPitch, srcRows, src.data(), pitch, width, h,
                      want.data(), colour, alpha);
    ASSERT_EQ(fast, want) << "round " << round;
  }
}

}  // namespace

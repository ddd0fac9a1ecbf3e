// Benchmarks of the shadow-mask pass, the shaded text of a HUD line and the sprite
// decode with mirror and darkening, each beside a plain copy of the same pixels run
// first; "x_copy" is the kernel's time over the copy's, "goal" the most it may be.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "bench/anchor_ratio.h"
#include "graphics/glyph_font.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "graphics/sprite_object.h"
#include "tools/content/font_writer.h"
#include "tools/content/picture_writers.h"

namespace {

constexpr int kTarget = 1024;
constexpr int kSprite = 96;

std::vector<std::uint16_t>& DrawTarget() {
  static std::vector<std::uint16_t> t = [] {
    std::vector<std::uint16_t> v(kTarget * kTarget);
    std::mt19937 rng(1);
    for (auto& p : v) p = std::uint16_t(rng());
    return v;
  }();
  return t;
}

void PlainCopy(const std::uint16_t* src, int srcPitch, std::uint16_t* dst, int dstPitch, int w, int h) {
  for (int y = 0; y < h; ++y) std::memcpy(dst + y * dstPitch, src + y * srcPitch, 2 * std::size_t(w));
}

// A soft shadow: the lower right half of the sprite, weights fading with distance.
int ShadowRecords() {
  int n = 0;
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) n += x + y > kSprite;
  return n;
}

const content::Bytes& ShadowMask() {
  static const content::Bytes mask = [] {
    std::vector<content::MaskPoint> points;
    for (int y = 0; y < kSprite; ++y)
      for (int x = 0; x < kSprite; ++x)
        if (x + y > kSprite) points.push_back({x, y, 0, std::uint16_t((x + y - kSprite) % 32)});
    return content::EncodeShadowMask(32, points);
  }();
  return mask;
}

// The kernel's time against its copy, beside the goal it is held to.
void Report(benchmark::State& state, const char* anchor, double ns, double goal) {
  anchor_ratio::ReportTimes(state, "x_copy", anchor, ns);
  state.counters["goal"] = goal;
}

void ColourShadowPass(benchmark::State& state) {
  const auto& mask = ShadowMask();
  std::vector<std::uint16_t> sprite(kSprite * kSprite, 0x1234);
  const std::uint16_t* src = DrawTarget().data();
  const double ns = anchor_ratio::NsPerIteration(state, [&] {
    DrawShadowMask(0, mask.data(), mask.size(), 300, 200, kTarget, kTarget, src, kSprite, kSprite, kSprite,
                   sprite.data(), 0x0010, 12, 0);
    benchmark::DoNotOptimize(sprite.data());
  });
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
  // The goal: under 4 ns a record with the colour pull.
  state.counters["ns_per_record"] = ns / ShadowRecords();
  state.counters["goal"] = 4;
  anchor_ratio::ReportTimes(state, "x_copy", "shadow", ns);
}

void BM_ShadowMaskPass(benchmark::State& state) { ColourShadowPass(state); }

// The same pass with the channels spread and gathered by shifts, as on processors
// without a fast bit deposit and extract (the same path where this one has none).
void BM_ShadowMaskPassShifts(benchmark::State& state) {
  const bool before = ShadowMaskBitOps();
  SetShadowMaskBitOps(false);
  ColourShadowPass(state);
  SetShadowMaskBitOps(before);
}

// The layer overlays: the same mask without the colour pull.
void BM_ShadowMaskPassNoColour(benchmark::State& state) {
  const auto& mask = ShadowMask();
  std::vector<std::uint16_t> sprite(kSprite * kSprite, 0x1234);
  const std::uint16_t* src = DrawTarget().data();
  const double ns = anchor_ratio::NsPerIteration(state, [&] {
    DrawShadowMask(0, mask.data(), mask.size(), 300, 200, kTarget, kTarget, src, kSprite, kSprite, kSprite,
                   sprite.data(), 0, 15, 0);
    benchmark::DoNotOptimize(sprite.data());
  });
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
  state.counters["ns_per_record"] = ns / ShadowRecords();
  anchor_ratio::ReportTimes(state, "x_copy", "shadow", ns);
}

void BM_ShadowMaskPlainCopy(benchmark::State& state) {
  std::vector<std::uint16_t> sprite(kSprite * kSprite);
  const std::uint16_t* src = DrawTarget().data() + 200 * kTarget + 300;
  anchor_ratio::SetAnchor("shadow", anchor_ratio::NsPerIteration(state, [&] {
                            PlainCopy(src, kTarget, sprite.data(), kSprite, kSprite, kSprite);
                            benchmark::DoNotOptimize(sprite.data());
                          }));
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}

// A 20-pixel proportional font with both planes and soft edges.
const content::Bytes& HudFont() {
  static const content::Bytes font = [] {
    std::array<content::FontEntry, 256> entries{};
    std::mt19937 rng(2);
    for (int c = 33; c < 127; ++c) {
      content::GlyphImage g;
      g.width = 12;
      g.height = 20;
      g.advance = 13;
      g.overlap = 1;
      g.pixels.resize(12 * 20);
      for (auto& p : g.pixels) p = std::uint8_t(rng() % 3 == 0 ? 0 : 1 + rng() % 2);
      g.k = 4;
      for (int y = 0; y < 20; y += 2) g.edges.push_back({1 + int(rng() % 10), y, 1, 2});
      entries[c].glyph = g;
    }
    entries[' '].advance = 6;
    return content::WriteGlyphFont(entries);
  }();
  return font;
}
constexpr const char* kHudLine = "SCORE 0012345   TIME 01:23   AMMO 24/30";

// state.range(0): the lanes the text takes (16 only where the processor has AVX2).
void BM_HudTextShaded(benchmark::State& state) {
  const int before = TextLanes();
  if (!SetTextLanes(int(state.range(0)))) {
    state.SkipWithError("the processor lacks these lanes");
    return;
  }
  const auto& font = HudFont();
  std::vector<std::uint16_t>& t = DrawTarget();
  const TextTarget target{t.data() + 200 * kTarget + 192, kTarget, 640, 480};
  const double ns = anchor_ratio::NsPerIteration(state, [&] {
    DrawItemTextShaded(8, 6, font.data(), font.size(), 12, 12, target, kHudLine);
    DrawItemText(3, 0xFFFF, font.data(), font.size(), 10, 10, target, kHudLine);
    benchmark::DoNotOptimize(t.data());
  });
  SetTextLanes(before);
  Report(state, "hud", ns, 20);
}

void BM_HudTextPlainCopy(benchmark::State& state) {
  const auto& font = HudFont();
  std::uint16_t w, h;
  MeasureItemText(&w, &h, font.data(), font.size(), kHudLine);
  std::vector<std::uint16_t>& t = DrawTarget();
  std::vector<std::uint16_t> line(std::size_t(w) * h, 0x4321);
  anchor_ratio::SetAnchor("hud", anchor_ratio::NsPerIteration(state, [&] {
                            PlainCopy(line.data(), w, t.data() + 210 * kTarget + 202, kTarget, w, h);
                            benchmark::DoNotOptimize(t.data());
                          }));
  state.counters["pixels"] = double(w) * h;
}

const content::Bytes& Sprite8() {
  static const content::Bytes spr = [] {
    std::vector<std::uint16_t> palette(200);
    std::mt19937 rng(3);
    for (auto& c : palette) c = std::uint16_t(rng() | 1);
    palette[0] = 0;
    std::vector<std::uint8_t> idx(kSprite * kSprite);
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = (i && rng() % 3) ? idx[i - 1] : std::uint8_t(rng() % 200);
    return content::EncodeRle8Image(kSprite, kSprite, palette, idx);
  }();
  return spr;
}

void BM_SpriteDecodeMirrorDarken(benchmark::State& state) {
  content::Bytes spr = Sprite8();
  const content::Bytes original = spr;
  std::vector<std::uint16_t> surface(128 * kSprite);
  const int colours = (spr[4] | spr[5] << 8) / 2;
  const double ns = anchor_ratio::NsPerIteration(state, [&] {
    std::memcpy(spr.data() + 6, original.data() + 6, 2 * std::size_t(colours));
    // The burnt look: the palette darkened before the decode, as the sprite objects do
    // (their copy of the frame keeps the palette 2-aligned, as this vector's does).
    DarkenRow565(colours, reinterpret_cast<std::uint16_t*>(spr.data() + 6));
    DecodeSprite8To16(spr.data(), spr.size(), 128, surface.data(), surface.size(), kDecodeNoHead | kDecodeMirror);
    benchmark::DoNotOptimize(surface.data());
  });
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
  Report(state, "sprite", ns, 10);
}

void BM_SpriteDecodePlainCopy(benchmark::State& state) {
  std::vector<std::uint16_t> picture(kSprite * kSprite, 0x5555), surface(128 * kSprite);
  anchor_ratio::SetAnchor("sprite", anchor_ratio::NsPerIteration(state, [&] {
                            PlainCopy(picture.data(), kSprite, surface.data(), 128, kSprite, kSprite);
                            benchmark::DoNotOptimize(surface.data());
                          }));
  state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
}

}  // namespace

// Each copy runs before the kernel measured against it.
BENCHMARK(BM_ShadowMaskPlainCopy);
BENCHMARK(BM_ShadowMaskPass);
BENCHMARK(BM_ShadowMaskPassShifts);
BENCHMARK(BM_ShadowMaskPassNoColour);
BENCHMARK(BM_HudTextPlainCopy);
BENCHMARK(BM_HudTextShaded)->Arg(16)->Arg(8);
BENCHMARK(BM_SpriteDecodePlainCopy);
BENCHMARK(BM_SpriteDecodeMirrorDarken);

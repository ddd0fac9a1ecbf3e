// Benchmarks of the shadow-mask pass, the shaded text of a HUD line and the sprite
// decode with mirror and darkening, each in turn with a plain copy of the same
// pixels; "x_copy" is the median of the kernel's time over the copy's, pair by pair.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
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

// The shadow's anchor: the sprite's rectangle of the target copied into the sprite.
void ShadowCopy(std::uint16_t* sprite) {
  PlainCopy(DrawTarget().data() + 200 * kTarget + 300, kTarget, sprite, kSprite, kSprite, kSprite);
  benchmark::DoNotOptimize(sprite);
}

// The goal: under 4 ns a record with the colour pull.
constexpr double kShadowGoalNs = 4;

void ShadowRows(benchmark::State& state, const std::string& figure, const anchor_ratio::Pairs& p, bool goal) {
  const double perRecord = p.workNs / ShadowRecords();
  state.counters["ns_per_record"] = perRecord;
  state.counters["x_copy"] = p.ratio;
  if (goal) state.counters["goal"] = kShadowGoalNs;
  anchor_ratio::AddRow({figure + ", a record", anchor_ratio::Format("%.2f ns", perRecord),
                        "copy " + anchor_ratio::Time(p.anchorNs), anchor_ratio::Spread(p),
                        goal ? anchor_ratio::Format("<= %.0f ns", kShadowGoalNs) : "-",
                        goal ? anchor_ratio::Met(perRecord <= kShadowGoalNs) : "-"});
}

void ColourShadowPass(benchmark::State& state, const std::string& figure, bool goal) {
  const auto& mask = ShadowMask();
  std::vector<std::uint16_t> sprite(kSprite * kSprite, 0x1234), copy(kSprite * kSprite);
  const std::uint16_t* src = DrawTarget().data();
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(
      state, [&] { ShadowCopy(copy.data()); },
      [&] {
        DrawShadowMask(0, mask.data(), mask.size(), 300, 200, kTarget, kTarget, src, kSprite, kSprite, kSprite,
                       sprite.data(), 0x0010, 12, 0);
        benchmark::DoNotOptimize(sprite.data());
      });
  ShadowRows(state, figure, p, goal);
}

void BM_ShadowMaskPass(benchmark::State& state) { ColourShadowPass(state, "shadow pass, colour", true); }

// The same pass with the channels spread and gathered by shifts, as on processors
// without a fast bit deposit and extract (the same path where this one has none).
void BM_ShadowMaskPassShifts(benchmark::State& state) {
  const bool before = ShadowMaskBitOps();
  SetShadowMaskBitOps(false);
  ColourShadowPass(state, "shadow pass, colour by shifts", false);
  SetShadowMaskBitOps(before);
}

// The layer overlays: the same mask without the colour pull.
void BM_ShadowMaskPassNoColour(benchmark::State& state) {
  const auto& mask = ShadowMask();
  std::vector<std::uint16_t> sprite(kSprite * kSprite, 0x1234), copy(kSprite * kSprite);
  const std::uint16_t* src = DrawTarget().data();
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(
      state, [&] { ShadowCopy(copy.data()); },
      [&] {
        DrawShadowMask(0, mask.data(), mask.size(), 300, 200, kTarget, kTarget, src, kSprite, kSprite, kSprite,
                       sprite.data(), 0, 15, 0);
        benchmark::DoNotOptimize(sprite.data());
      });
  ShadowRows(state, "shadow pass, no colour", p, false);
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

// The kernel's ratio beside the most it may be.
void Report(benchmark::State& state, const std::string& figure, const anchor_ratio::Pairs& p, double goal) {
  state.counters["x_copy"] = p.ratio;
  state.counters["goal"] = goal;
  anchor_ratio::AddRatioRow(figure, "copy", p, goal);
}

// state.range(0): the lanes the text takes (16 only where the processor has AVX2).
void BM_HudTextShaded(benchmark::State& state) {
  const int before = TextLanes();
  if (!SetTextLanes(int(state.range(0)))) {
    state.SkipWithError("the processor lacks these lanes");
    return;
  }
  const auto& font = HudFont();
  std::uint16_t w, h;
  MeasureItemText(&w, &h, font.data(), font.size(), kHudLine);
  std::vector<std::uint16_t>& t = DrawTarget();
  std::vector<std::uint16_t> line(std::size_t(w) * h, 0x4321);
  const TextTarget target{t.data() + 200 * kTarget + 192, kTarget, 640, 480};
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(
      state,
      [&] {
        PlainCopy(line.data(), w, t.data() + 210 * kTarget + 202, kTarget, w, h);
        benchmark::DoNotOptimize(t.data());
      },
      [&] {
        DrawItemTextShaded(8, 6, font.data(), font.size(), 12, 12, target, kHudLine);
        DrawItemText(3, 0xFFFF, font.data(), font.size(), 10, 10, target, kHudLine);
        benchmark::DoNotOptimize(t.data());
      });
  SetTextLanes(before);
  state.counters["pixels"] = double(w) * h;
  Report(state, "HUD line, " + std::to_string(state.range(0)) + " lanes", p, 20);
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
  std::vector<std::uint16_t> picture(kSprite * kSprite, 0x5555), surface(128 * kSprite);
  const int colours = (spr[4] | spr[5] << 8) / 2;
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(
      state,
      [&] {
        PlainCopy(picture.data(), kSprite, surface.data(), 128, kSprite, kSprite);
        benchmark::DoNotOptimize(surface.data());
      },
      [&] {
        std::memcpy(spr.data() + 6, original.data() + 6, 2 * std::size_t(colours));
        // The burnt look: the palette darkened before the decode, as the sprite objects do
        // (their copy of the frame keeps the palette 2-aligned, as this vector's does).
        DarkenRow565(colours, reinterpret_cast<std::uint16_t*>(spr.data() + 6));
        (void)DecodeSprite8To16(spr.data(), spr.size(), 128, surface.data(), surface.size(),
                                kDecodeNoHead | kDecodeMirror);
        benchmark::DoNotOptimize(surface.data());
      });
  Report(state, "sprite decode, mirror and darken", p, 10);
}

}  // namespace

BENCHMARK(BM_ShadowMaskPass);
BENCHMARK(BM_ShadowMaskPassShifts);
BENCHMARK(BM_ShadowMaskPassNoColour);
BENCHMARK(BM_HudTextShaded)->Arg(16)->Arg(8);
BENCHMARK(BM_SpriteDecodeMirrorDarken);

// Shared fixture of the panel tests: a 640 x 480 draw target, HUD sprites of
// known sizes that draw as filled boxes and are recorded, and the box font set.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/display_manager.h"
#include "os/rand.h"
#include "shell/ui/widget_env.h"
#include "widget_fixture.h"

namespace panels {

constexpr int kW = 640, kH = 480;
constexpr int kSpriteCount = 256;

struct SpriteDraw {
  int number, x, y;
};

// Sizes by number: weapons, digits, rounds, clock, meter, loading figures, cells.
inline void SpriteSize(int n, int* w, int* h) {
  *w = 20, *h = 10;
  if (n < 12)
    *w = 60, *h = 30;
  else if (n < 22)
    *w = 10, *h = 12;
  else if (n < 143)
    *w = 12, *h = 30;
  else if (n >= 148 && n < 172)
    *w = 40, *h = 40;
  else if (n >= 172 && n < 190)
    *w = 20, *h = 100;
  else if (n >= 202 && n < 239)
    *w = 60, *h = 80;
  else if (n >= 239 && n < 249)
    *w = 18, *h = 18;
  else if (n == 249)
    *w = 50, *h = 30;
}

// A sprite record: its size at bytes 32 and 34, its number at 36.
inline std::vector<std::uint8_t> SpriteRecord(int n) {
  int w, h;
  SpriteSize(n, &w, &h);
  std::vector<std::uint8_t> s(40, 0);
  s[32] = std::uint8_t(w), s[33] = std::uint8_t(w >> 8);
  s[34] = std::uint8_t(h), s[35] = std::uint8_t(h >> 8);
  s[36] = std::uint8_t(n);
  return s;
}

inline std::vector<std::uint8_t> gSprites[kSpriteCount];
inline std::vector<SpriteDraw> gDraws;
inline std::vector<std::uint16_t> gCanvas;

// The colour a sprite fills with: never 0, different for neighbours.
inline std::uint16_t SpriteColour(int n) { return std::uint16_t(0x0841 * ((n % 29) + 1) + n); }

inline void DrawSprite(const std::uint8_t* s, std::size_t len, int x, int y, bool) {
  if (len < 40) return;
  const int w = s[32] | s[33] << 8, h = s[34] | s[35] << 8, n = s[36];
  gDraws.push_back({n, x, y});
  for (int yy = std::max(y, 0); yy < std::min(y + h, kH); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, kW); ++xx) gCanvas[std::size_t(yy) * kW + xx] = SpriteColour(n);
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SeedRand(1);
    for (int i = 0; i < kSpriteCount; ++i) gSprites[i] = SpriteRecord(i);
    ui::SetHudSpriteSource([](int n, std::size_t* len) -> const std::uint8_t* {
      if (n < 0 || n >= kSpriteCount) return nullptr;
      *len = gSprites[n].size();
      return gSprites[n].data();
    });
    ui::SetWidgetSpriteDraw(DrawSprite);
    for (int i = 0; i < kFontSetSize; ++i)
      WidgetEnv.FontSetA[i] = fonts_.set()[i], WidgetEnv.FontSetL[i] = fonts_.set()[i];
    gCanvas.assign(std::size_t(kW) * kH, 0);
    gDraws.clear();
    DisplayManager.DrawTargetPixels = gCanvas.data();
    DisplayManager.DrawTargetPitch = kW;
    DisplayManager.DrawTargetLockWidth = kW;
    DisplayManager.DrawTargetLockHeight = kH;
    DisplayManager.ViewOriginX = DisplayManager.ViewOriginY = 0;
  }
  void TearDown() override {
    DisplayManager.DrawTargetPixels = nullptr;
    ui::RenewWidgetEnv();
  }
  void ClearCanvas() {
    gCanvas.assign(std::size_t(kW) * kH, 0);
    gDraws.clear();
  }
  bool Drew(int sprite) const {
    for (const auto& d : gDraws)
      if (d.number == sprite) return true;
    return false;
  }
  int DrawsIn(int first, int last) const {
    int n = 0;
    for (const auto& d : gDraws) n += d.number >= first && d.number <= last;
    return n;
  }
  // Lit pixels in [x0, x1) x [y0, y1).
  static int LitIn(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kH); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, kW); ++x) n += gCanvas[std::size_t(y) * kW + x] != 0;
    return n;
  }
  widgets::FontSetFixture fonts_;
};

}  // namespace panels

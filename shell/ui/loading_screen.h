// `LoadingScreen`: the animation while a level loads (two figures, a caption and
// a row of cells lit by the progress); `BarMeter`: a gauge with a hue ramp drawn
// into a 16-bit picture (the boss gauges).
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/image16.h"
#include "shell/ui/image_item.h"
#include "shell/ui/text_item.h"

constexpr int kLoadingCellCapacity = 48;
constexpr int kRunnerSprite = 202;  // 202..217
constexpr int kTitleSprite = 218;
constexpr int kWalkerSprite = 219;  // 219..230 walking
constexpr int kJumpSprite = 231;    // 231..238 jumping
constexpr int kCellSprite = 239;    // 239..248, one a light level

using LoaderStatusFn = void (*)(std::int32_t status);

struct LoadingScreen {
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::int32_t cellCount = 0;
  std::int32_t tickCounter = 0;
  std::int32_t finished = 0;
  std::int32_t percent = 0;
  std::int32_t sink = 0;
  std::int32_t walkerFrame = 0;
  std::int32_t runnerFrame = 0;
  std::int32_t startX = -320, baseY = 0;
  std::int32_t jumping = 0;
  LoaderStatusFn callback = nullptr;
  std::uint8_t cells[kLoadingCellCapacity] = {};  // low nibble the light level 0..9
  const GlyphFontRef* fontSet = nullptr;
  ImageItem walker;
  ImageItem runner;
  ImageItem title;
  ImageItem cell;
  TextItem caption;
};

extern LoadingScreen Loading;

namespace ui {

void InitLoadingScreen(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* caption,
                       LoaderStatusFn callback);
std::int32_t TickLoadingScreen(std::int32_t ignored);
void SetLoadingPercent(std::int32_t percent);
void FinishLoading();
std::int32_t DrawLoadingScreen();
void RenewLoadingScreen();

}  // namespace ui

constexpr int kBarRampSize = 99;

struct BarMeter {
  std::int32_t width = 0, height = 0;
  std::int32_t rampColours = 0;
  float rampStep = 0, position = 0;
  std::uint16_t ramp[kBarRampSize] = {};
  Image16* picture = nullptr;
  std::size_t pictureBytes = 0;
};

namespace ui {

// Binds picture (capacity bytes), writes its size (width + 2 by height + 2),
// builds the ramp and draws percent. A picture too small for the gauge is not
// bound and nothing is drawn.
void InitBarMeter(BarMeter& meter, std::int32_t width, std::int32_t height, Image16* picture, std::size_t capacity,
                  std::int32_t percent);
// percent is taken as 1..100.
void SetBarPercent(BarMeter& meter, std::int32_t percent);

}  // namespace ui

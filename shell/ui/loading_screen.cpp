// The loading animation with its progress cells, and the hue-ramp bar meter.
#include "shell/ui/loading_screen.h"

#include <algorithm>
#include <cstring>

// Animates two figures crossing the screen above a row of progress cells, and separately paints a
// bar meter into a picture. InitLoadingScreen sets up the global screen, TickLoadingScreen moves
// the figures and brightens lit cells, and DrawLoadingScreen draws them. SetLoadingPercent only
// marks cells, which the ticks then advance. FinishLoading sets a flag: the figures speed up, and
// title and caption leave once the runner has passed the right edge. The bar meter shares none of
// this state; its caller owns both meter and picture.
LoadingScreen Loading;

namespace ui {

namespace {
using namespace text_item;

// Maps the 14 steps of a jump to eight pictures, some of them shown twice.
constexpr int kJumpTable[14] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 6, 5, 4};
constexpr std::uint16_t kFrameColour = 1;
constexpr std::uint16_t kEmptyColour = 16;

bool Active(const ImageItem& item) { return (item.flags & kActive) != 0; }

void Sprite(ImageItem& item, int number) { SetItemSprite(item, static_cast<std::uint16_t>(number), 0); }

// Walks 3 pixels a tick, or jumps 6 pixels every second tick, so the average pace equals the
// runner's 9 pixels every third tick. Once finished, both move 9 pixels every tick and their
// distance holds.
void StepWalker(LoadingScreen& l) {
  if (!l.jumping && !l.finished) {
    l.walkerFrame %= 12;
    Sprite(l.walker, kWalkerSprite + l.walkerFrame);
    l.walker.x += 3;
    ++l.walkerFrame;
  }
  if (((l.tickCounter & 1) == 0 || l.finished) && (l.jumping || l.finished)) {
    l.walkerFrame %= 14;
    l.walker.x += 6 + (l.finished ? 3 : 0);
    Sprite(l.walker, kJumpSprite + kJumpTable[l.walkerFrame]);
    ++l.walkerFrame;
  }
}

void StepRunner(LoadingScreen& l) {
  if (l.tickCounter % 3 != 0 && !l.finished) return;
  l.runnerFrame %= 16;
  l.runner.x += 9;
  Sprite(l.runner, kRunnerSprite + l.runnerFrame);
  ++l.runnerFrame;
  // Past the edge both figures go back to the left, the walker 200 pixels ahead. If loading has
  // finished, they are switched off instead of starting another crossing, and title and caption
  // begin to leave.
  if (l.runner.x > l.screenWidth + 200) {
    l.runner.x = l.startX;
    l.walker.x = l.startX + 200;
    if (l.finished) {
      l.runner.flags &= ~kActive;
      l.walker.flags &= ~kActive;
      l.title.flags |= kLeaveUp;
      l.caption.flags |= kLeaveRight;
    } else {
      l.runner.flags |= kActive;
      l.walker.flags |= kActive;
    }
  }
  // The jump lasts from runner frame 5 to 12. The 8 pixels taken from y here are given back at 12,
  // so changing one without the other would make the walker drift up or down with every cycle.
  if (l.runnerFrame == 5) {
    l.jumping = 1;
    l.walkerFrame = 0;
    l.walker.y -= 8;
    if (l.callback && Active(l.runner)) l.callback(2);
  } else if (l.runnerFrame == 12) {
    l.walker.y += 8;
    l.walkerFrame = 5;
    l.jumping = 0;
  }
}
}  // namespace

void InitLoadingScreen(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* caption,
                       LoaderStatusFn callback) {
  LoadingScreen& l = Loading;
  l.screenWidth = width;
  l.screenHeight = height;
  l.callback = callback;
  l.fontSet = fontSet;
  // One cell for every 20 pixels and one more for the remainder: a width of 640 gives 33, if the
  // capacity allows.
  l.cellCount = std::clamp(width / 20 + 1, 0, kLoadingCellCapacity);
  l.tickCounter = l.walkerFrame = l.runnerFrame = l.finished = l.percent = l.sink = l.jumping = 0;
  l.startX = -320;
  l.baseY = height - 215;
  std::memset(l.cells, 0, sizeof l.cells);

  InitTextItem(l.caption, width, height);
  LayoutTextItemLiteral(l.caption, 0, 185, 0x6AAC0014, 1, 0, kSteadyEffect, fontSet, caption ? caption : "");
  SetTextItemSpeeds(l.caption, 0xA0000, 0);
  l.caption.hsb2 = 0x216000;
  l.caption.blend = 1;

  InitImageItem(l.runner, width, height);
  SetImageItemBox(l.runner, 200, 90);
  StartImageItem(l.runner, l.startX, l.baseY, 0x800, kRunnerSprite);
  InitImageItem(l.walker, width, height);
  SetImageItemBox(l.walker, 200, 90);
  l.walker.mirror = 1;
  StartImageItem(l.walker, l.startX + 200, l.baseY - 40, 0x800, kWalkerSprite);
  InitImageItem(l.cell, width, height);
  StartImageItem(l.cell, 0, l.baseY + 140, 0x800, kCellSprite);
  InitImageItem(l.title, width, height);
  SetImageItemBox(l.title, 120, 90);
  PlaceImageItem(l.title, 0, 10, 0, 0);
  StartImageItem(l.title, l.startX, l.baseY, 0x60000844, kTitleSprite);
  TickLoadingScreen(0);
}

std::int32_t TickLoadingScreen(std::int32_t) {
  LoadingScreen& l = Loading;
  ++l.tickCounter;
  StepWalker(l);
  StepRunner(l);
  // Repeats on every tick while the condition holds, so the callback must bear repeated calls with
  // 0.
  if (l.finished && !(l.caption.flags & kActive) && l.callback) l.callback(0);
  UpdateImageItem(l.walker);
  UpdateImageItem(l.title);
  UpdateTextItem(l.caption);
  UpdateImageItem(l.runner);
  // Every second tick a lit cell moves up one level, from 1 until it rests at 9. Level 0 is unlit
  // and stays so until SetLoadingPercent marks it.
  if ((l.tickCounter & 1) == 0)
    for (int c = 0; c < l.cellCount; ++c) {
      const int level = l.cells[c] & 0xF;
      if (level >= 1 && level <= 8) l.cells[c] = static_cast<std::uint8_t>((l.cells[c] & 0xF0) | (level + 1));
    }
  return 0;
}

// Values above 100 are ignored. With 33 cells, 50 percent lights 50 * 33 / 100 = 16. Cells already
// lit keep their level, so repeated calls don't restart them and a lower value puts none out.
void SetLoadingPercent(std::int32_t percent) {
  LoadingScreen& l = Loading;
  if (percent > 100) return;
  l.percent = percent;
  const int lit = std::clamp(percent * l.cellCount / 100, 0, l.cellCount);
  for (int c = 0; c < lit; ++c)
    if ((l.cells[c] & 0xF) == 0) l.cells[c] = static_cast<std::uint8_t>((l.cells[c] & 0xF0) | 1);
}

void FinishLoading() { Loading.finished = 1; }

std::int32_t DrawLoadingScreen() {
  LoadingScreen& l = Loading;
  DrawImageItem(l.walker);
  DrawImageItem(l.title);
  DrawTextItem(l.caption);
  DrawImageItem(l.runner);
  // The cells sink by 3 pixels a draw, not a tick, once the runner is off; the last step ends at
  // 66.
  if (l.finished && !Active(l.runner) && l.sink < 64) l.sink += 3;
  for (int c = 0; c < l.cellCount; ++c) {
    // One image item serves all cells, given a new sprite and position before each draw.
    Sprite(l.cell, kCellSprite + (l.cells[c] & 0xF));
    l.cell.x = 20 * c + 1;
    l.cell.y = l.baseY + 184 + l.sink;
    DrawImageItem(l.cell);
  }
  return 0;
}

void RenewLoadingScreen() { Loading = LoadingScreen{}; }

void InitBarMeter(BarMeter& meter, std::int32_t width, std::int32_t height, Image16* picture, std::size_t capacity,
                  std::int32_t percent) {
  meter = BarMeter{};
  // On bad sizes or too small a buffer the meter stays blank with a null picture, which makes
  // SetBarPercent do nothing. The limit 0xFFFD leaves room for the two frame pixels in the 16-bit
  // width and height.
  if (!picture || width <= 0 || height <= 0 || width > 0xFFFD || height > 0xFFFD ||
      Image16::BytesFor(std::size_t(width) + 2, std::size_t(height) + 2) > capacity)
    return;
  meter.width = width;
  meter.height = height;
  meter.picture = picture;
  meter.pictureBytes = capacity;
  picture->width = static_cast<std::uint16_t>(width + 2);
  picture->height = static_cast<std::uint16_t>(height + 2);
  meter.rampStep = 2.0f;
  int n = 0;
  for (std::uint32_t h = 2; h < 200 && n < kBarRampSize; h += 2) HsbTo16(h << 16 | 0x6464, &meter.ramp[n++]);
  // The index of the last ramp colour, not the number of colours.
  meter.rampColours = n - 1;
  SetBarPercent(meter, percent);
}

void SetBarPercent(BarMeter& meter, std::int32_t percent) {
  if (!meter.picture) return;
  // Zero is raised to 1, so a bar wide enough always shows some colour.
  percent = std::clamp(percent, 1, 100);
  const int w = meter.width + 2, h = meter.height + 2;
  std::uint16_t* px = meter.picture->pixels;
  for (int x = 0; x < w; ++x) px[x] = px[std::size_t(h - 1) * w + x] = kFrameColour;
  for (int y = 0; y < h; ++y) px[std::size_t(y) * w] = px[std::size_t(y) * w + w - 1] = kFrameColour;
  const int filled = meter.width * percent / 100;
  // A gauge too narrow to fill a pixel shows empty (the step would divide by zero).
  const float step = filled > 0 ? (static_cast<float>(meter.rampColours) * percent / 100.0f) / filled : 0.0f;
  for (int y = 1; y <= meter.height; ++y) {
    meter.position = step;
    std::uint16_t* row = px + std::size_t(y) * w + 1;
    for (int x = 0; x < meter.width; ++x) {
      if (filled > 0 && x <= filled) {
        const int i = std::clamp(static_cast<int>(meter.position), 0, kBarRampSize - 1);
        row[x] = meter.ramp[i];
      } else {
        row[x] = kEmptyColour;
      }
      meter.position += step;
    }
  }
}

}  // namespace ui

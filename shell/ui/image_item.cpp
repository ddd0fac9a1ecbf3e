// The sprite widget: entries, leaves, the scale step and drawing.
#include "shell/ui/image_item.h"

#include "graphics/display_manager.h"
#include "os/le_bytes.h"
#include "shell/ui/item_motion.h"

using namespace text_item;

// Moves a single sprite through its entry, rest and leave. Flags say which motions are under way:
// StartImageItem turns entry flags into a start position and speed and runs the first update, and
// UpdateImageItem then advances delay, motion and scale once a tick until a leave clears kActive.
// Delay and targets have to be set with PlaceImageItem before the start, which reads them. Speeds
// are 16.16 fixed point, positions whole pixels.
ImageItem::ImageItem()
    : sprite(nullptr), spriteLen(0), x(0), y(0), targetX(0), targetY(0), scale(1.0f), scaleTarget(1.0f), scaleStep(0) {
  ui::InitImageItem(*this, 640, 480);
}

ImageItem::~ImageItem() { flags = 0; }

namespace ui {

namespace {
constexpr std::int32_t kHalf = 0x8000;
constexpr std::int32_t One(int n) { return n << 16; }

// A sprite slows down within 130 pixels of its height, and 30 of its x from the right.
constexpr EntryBrakes kBrakes{130, 30};

// kActive goes together with the finished leave, but DrawImageItem still draws an item that has
// kShown set.
void Deactivate(ImageItem& item, std::uint32_t bit) { item.flags &= ~(kActive | bit); }

void MoveEnterLeft(ImageItem& item, bool moving) {
  if (moving) {
    item.x += ItemStep(item, item.horizontalSpeed);
    if ((item.frameCounter & 1) == 0 && item.targetX - item.x < 30 && item.horizontalSpeed >= kHalf)
      item.horizontalSpeed -= kHalf;
  }
  // With align bit 4 the right edge meets the target: width 40 and target 300 leave x at 260.
  const bool arrived = (item.align & 4) ? item.x + item.width >= item.targetX : item.x >= item.targetX;
  if (arrived) {
    item.x = (item.align & 4) ? item.targetX - item.width : item.targetX;
    item.flags &= ~kEnterLeft;
  }
}

// False when the item left the screen ("done").
bool MoveLeaveUp(ImageItem& item) {
  const std::uint16_t fc = item.frameCounter;
  item.y -= ItemStep(item, item.verticalSpeed);
  if (item.y + item.height < 0) {
    Deactivate(item, kLeaveUp);
    return false;
  }
  // Speeds up slowly after frame 20: frame 30 adds 10 * 256 = 2560, about 0.04 pixels. The frames
  // count from InitImageItem, not from the beginning of the leave.
  if ((fc & 1) == 0 && fc > 20 && item.verticalSpeed < One(6)) item.verticalSpeed += (fc - 20) * 256;
  // UpdateImageItem holds back the sideways leave while kLeaveUp is set, so dropping the bit here
  // hands the motion over.
  if ((item.flags & (kLeaveLeft | kLeaveRight)) && fc > 16) item.flags &= ~kLeaveUp;
  return true;
}

// False when the item left the screen ("done").
bool MoveLeaveDown(ImageItem& item) {
  const std::uint16_t fc = item.frameCounter;
  item.y += ItemStep(item, item.verticalSpeed);
  if (item.y > item.screenHeight) {
    Deactivate(item, kLeaveDown);
    return false;
  }
  // Every fourth frame, until the speed reaches 5: frame 8 adds 8192 + 32768, which is 0.625.
  if ((fc & 3) == 0 && item.verticalSpeed < One(5)) item.verticalSpeed += fc * 1024 + kHalf;
  if ((item.flags & (kLeaveLeft | kLeaveRight)) && fc > 16) item.flags &= ~kLeaveDown;
  return true;
}

void MoveLeaveSideways(ImageItem& item) {
  if (item.flags & kLeaveLeft) item.x -= ItemStep(item, item.horizontalSpeed);
  if (item.flags & kLeaveRight) item.x += ItemStep(item, item.horizontalSpeed);
  if ((item.frameCounter & 3) == 0 && item.horizontalSpeed < One(5)) item.horizontalSpeed += kHalf;
}

// Past the side margins a leave is over.
void EndLeavesAtEdges(ImageItem& item) {
  if ((item.flags & kLeaveLeft) && item.x + item.marginWidth < 0) Deactivate(item, kLeaveLeft);
  // This test asks for no leave flag, so it applies to an item that stands or enters there too.
  if (item.x + item.width > item.screenWidth + item.marginWidth) Deactivate(item, kLeaveRight);
}

void StepScale(ImageItem& item) {
  item.scale += item.scaleStep;
  // The sign of the step decides from which side the target is met, and the overshoot is cut off:
  // from 1.0 by 0.2 towards 1.5 the scale goes 1.2, 1.4, 1.5. A step of 0 leaves the scale as it
  // is.
  if ((item.scaleStep > 0 && item.scale >= item.scaleTarget) ||
      (item.scaleStep < 0 && item.scale <= item.scaleTarget)) {
    item.scale = item.scaleTarget;
    item.scaleStep = 0;
  }
}

}  // namespace

void InitImageItem(ImageItem& item, std::int32_t screenWidth, std::int32_t screenHeight) {
  item.screenWidth = screenWidth;
  item.screenHeight = screenHeight;
  item.marginWidth = 130;
  item.marginHeight = 90;
  item.flags = 0;
  item.align = 0;
  item.mirror = 0;
  item.frameCounter = 0;
  item.delay = 0;
  item.verticalSpeed = item.horizontalSpeed = 0;
  item.width = item.height = 0;
}

void SetImageItemBox(ImageItem& item, std::int32_t marginWidth, std::int32_t marginHeight) {
  item.marginWidth = marginWidth;
  item.marginHeight = marginHeight;
}

const std::uint8_t* GetSpriteSize(std::uint16_t number, std::int32_t* width, std::int32_t* height, std::size_t* len) {
  std::size_t n = 0;
  const std::uint8_t* s = FindHudSprite(number, &n);
  // The height takes bytes 34 and 35, so 36 bytes are the least that can be read.
  if (!s || n < 36) s = nullptr;
  if (width) *width = s ? le::U16(s + 32) : 0;
  if (height) *height = s ? le::U16(s + 34) : 0;
  if (len) *len = s ? n : 0;
  return s;
}

void PlaceImageItem(ImageItem& item, std::int32_t targetX, std::int32_t targetY, std::int32_t delay,
                    std::uint16_t align) {
  item.targetX = targetX;
  item.targetY = targetY;
  item.delay = delay;
  item.align = align;
}

// 0 means unchanged, so this cannot bring an item to a stop.
void SetImageItemSpeeds(ImageItem& item, std::int32_t horizontal, std::int32_t vertical) {
  if (horizontal) item.horizontalSpeed = horizontal;
  if (vertical) item.verticalSpeed = vertical;
}

void SetImageItemScale(ImageItem& item, float target, float step) {
  item.scaleTarget = target;
  item.scaleStep = step;
}

void SetItemSprite(ImageItem& item, std::uint16_t number, int keepRight) {
  std::int32_t w = 0, h = 0;
  item.sprite = GetSpriteSize(number, &w, &h, &item.spriteLen);
  // Needs the old width, so it comes before the new one is stored: from x 100 and width 40 to
  // width 30, x becomes 110 and the right edge stays at 140.
  if (keepRight == 1) item.x += item.width - w;
  item.width = w;
  item.height = h;
}

void StartImageItem(ImageItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t number) {
  item.x = x;
  item.y = y;
  item.scale = 1.0f;
  item.sprite = GetSpriteSize(number, &item.width, &item.height, &item.spriteLen);
  if (flags & kEnterRight) {
    item.x = item.screenWidth;
    item.horizontalSpeed = One(4);
  }
  if (flags & kEnterLeft) {
    item.x = -item.marginWidth;
    item.horizontalSpeed = One(4);
  }
  if (flags & kRise) {
    item.y = item.screenWidth;
    item.verticalSpeed = One(3);
  }
  if (flags & kDrop) {
    item.y = -item.height;
    item.verticalSpeed = One(3);
  }
  if (flags & kCentred) {
    // Without an entry, x and y name the sprite's centre. A side entry keeps its start at the edge
    // and has its target centred instead; the remaining entries get a centred x at once.
    if (!(flags & kEntryBits)) {
      item.x -= item.width / 2;
      item.y -= item.height / 2;
    } else if (flags & kEnterRight) {
      PlaceImageItem(item, (item.screenWidth - item.width) / 2, item.targetY, item.delay, 0);
    } else if (flags & kEnterLeft) {
      PlaceImageItem(item, item.screenWidth / 2 - item.width / 2, item.targetY, item.delay, 0);
    } else {
      item.x = (item.screenWidth - item.width) / 2;
    }
  }
  // A position too far right or below leaves the flags untouched, so the item does not start.
  if (x <= item.screenWidth + item.marginWidth + item.width &&
      y <= item.screenHeight + item.marginHeight + item.height) {
    item.flags = flags | (item.delay == 0 ? kActive : 0);
    UpdateImageItem(item);
  }
}

void UpdateImageItem(ImageItem& item) {
  CountItemDelay(item);
  if (!(item.flags & kActive)) return;
  const bool moving = item.delay == 0;
  if (moving) StepEntries(item, kBrakes);
  if (item.flags & kEnterLeft) MoveEnterLeft(item, moving);
  bool done = false;
  if ((item.flags & kLeaveUp) && moving) done = !MoveLeaveUp(item);
  // A leave that ended in this tick skips the remaining steps, while the frame counter still
  // advances.
  if (!done && (item.flags & kLeaveDown) && moving) done = !MoveLeaveDown(item);
  if (!done) {
    if (!(item.flags & kLeaveUp) && moving && (item.flags & (kLeaveLeft | kLeaveRight))) MoveLeaveSideways(item);
    EndLeavesAtEdges(item);
    StepScale(item);
  }
  ++item.frameCounter;
}

void DrawImageItem(const ImageItem& item) {
  if (!DisplayManager.DrawTargetPixels || !(item.flags & (kActive | kShown)) || !item.sprite) return;
  WidgetSpriteDrawFn draw = GetWidgetSpriteDraw();
  if (draw) draw(item.sprite, item.spriteLen, item.x, item.y, item.mirror != 0);
}

int HitTestImageItem(const ImageItem& item, std::int32_t x, std::int32_t y) {
  // The border is left out on both sides: x 10 with width 20 is hit from 11 to 29.
  return item.x < x && x < item.x + item.width && item.y < y && y < item.y + item.height ? 1 : 0;
}

}  // namespace ui

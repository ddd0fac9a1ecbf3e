// The motion steps the text and picture widgets share: the delay, and the entries
// that rise, drop or come in from the right, slowing down near their target.
#pragma once
#include <cstdint>

#include "shell/ui/item_flags.h"

namespace ui {

// How near its target, in pixels, an entry starts to slow down.
struct EntryBrakes {
  std::int32_t vertical;   // rising and dropping
  std::int32_t fromRight;  // entering from the right
};

// Pixels an item moves this update at `speed` (16.16); flag bits 29-30 add up to three.
template <class Item>
std::int32_t ItemStep(const Item& item, std::int32_t speed) {
  return (speed >> 16) + 1 + static_cast<std::int32_t>((item.flags >> 29) & 3);
}

// The delay counts down; the item turns active as it ends.
template <class Item>
void CountItemDelay(Item& item) {
  if (item.delay == 1) {
    item.flags |= text_item::kActive;
    item.delay = 0;
  } else if (item.delay > 1) {
    --item.delay;
  }
}

// One update of the rise, the drop and the entry from the right of an item past
// its delay. Within its brake distance an entry loses half a pixel of speed on
// every 8th, 4th or 2nd update; it ends on its target, an entry from the right
// aligned by its right edge (align bit 4) with that edge.
template <class Item>
void StepEntries(Item& item, EntryBrakes brakes) {
  constexpr std::int32_t kHalf = 0x8000;  // 0.5 in 16.16
  if (item.flags & text_item::kRise) {
    item.y -= ItemStep(item, item.verticalSpeed);
    if ((item.frameCounter & 7) == 0 && item.y - item.targetY < brakes.vertical && item.verticalSpeed >= kHalf)
      item.verticalSpeed -= kHalf;
    if (item.y <= item.targetY) {
      item.y = item.targetY;
      item.flags &= ~text_item::kRise;
    }
  }
  if (item.flags & text_item::kDrop) {
    item.y += ItemStep(item, item.verticalSpeed);
    if ((item.frameCounter & 3) == 0 && item.targetY - item.y < brakes.vertical && item.verticalSpeed >= kHalf)
      item.verticalSpeed -= kHalf;
    if (item.y >= item.targetY) {
      item.y = item.targetY;
      item.flags &= ~text_item::kDrop;
    }
  }
  if (item.flags & text_item::kEnterRight) {
    item.x -= ItemStep(item, item.horizontalSpeed);
    if ((item.frameCounter & 1) == 0 && item.x - item.targetX < brakes.fromRight && item.horizontalSpeed >= kHalf)
      item.horizontalSpeed -= kHalf;
    const bool byRightEdge = item.align & 4;
    if (byRightEdge ? item.x + item.width <= item.targetX : item.x <= item.targetX) {
      item.x = byRightEdge ? item.targetX - item.width : item.targetX;
      item.flags &= ~text_item::kEnterRight;
    }
  }
}

}  // namespace ui

// `ImageItem`: one HUD sprite at a screen position that slides in from an edge
// and leaves again, drawn through the shared widget sprite.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/ui/text_item.h"

class ImageItem {
 public:
  ImageItem();
  virtual ~ImageItem();

  std::int32_t screenWidth, screenHeight;
  std::int32_t marginWidth, marginHeight;
  std::uint32_t flags;
  const std::uint8_t* sprite;  // the HUD sprite shown, null when none
  std::size_t spriteLen;
  std::uint16_t frameCounter;
  std::uint16_t align;
  std::uint16_t mirror;
  std::int32_t width, height;
  std::int32_t delay;
  std::int32_t x, y;
  std::int32_t verticalSpeed, horizontalSpeed;  // 16.16
  std::int32_t targetX, targetY;
  float scale, scaleTarget, scaleStep;
};

namespace ui {

void InitImageItem(ImageItem& item, std::int32_t screenWidth, std::int32_t screenHeight);
void SetImageItemBox(ImageItem& item, std::int32_t marginWidth, std::int32_t marginHeight);
// Width and height of HUD sprite n (u16 at bytes 32 and 34); 0 x 0 and null for a
// sprite not loaded or too short to hold them.
const std::uint8_t* GetSpriteSize(std::uint16_t number, std::int32_t* width, std::int32_t* height,
                                  std::size_t* len = nullptr);
void PlaceImageItem(ImageItem& item, std::int32_t targetX, std::int32_t targetY, std::int32_t delay,
                    std::uint16_t align);
void SetImageItemSpeeds(ImageItem& item, std::int32_t horizontal, std::int32_t vertical);
void SetImageItemScale(ImageItem& item, float target, float step);
void SetItemSprite(ImageItem& item, std::uint16_t number, int keepRight);
void StartImageItem(ImageItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t number);
void UpdateImageItem(ImageItem& item);
void DrawImageItem(const ImageItem& item);
int HitTestImageItem(const ImageItem& item, std::int32_t x, std::int32_t y);

}  // namespace ui

// The widget sprite: HUD sprites land with their top-left corner on the item's position, mirrored on request.
#include "shell/ui/widget_sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "tools/content/picture_writers.h"

namespace {

// Draws a small 16-bit sprite into a canvas owned by the fixture, which stands in as the display's
// draw target, and reads single pixels back to see where the sprite landed.
constexpr int kW = 640, kH = 480;

class WidgetSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_.assign(std::size_t(kW) * kH, 0);
    DisplayManager.DrawTargetPixels = canvas_.data();
    DisplayManager.DrawTargetPitch = kW;
    DisplayManager.DrawTargetLockWidth = kW;
    DisplayManager.DrawTargetLockHeight = kH;
    DisplayManager.ViewOriginX = DisplayManager.ViewOriginY = 0;
  }
  void TearDown() override {
    ui::RenewWidgetSprite();
    // The canvas dies with the fixture, so the global target must not keep pointing at it.
    DisplayManager.DrawTargetPixels = nullptr;
    RenewSpriteObjectState();
  }
  std::uint16_t At(int x, int y) const { return canvas_[std::size_t(y) * kW + x]; }
  std::vector<std::uint16_t> canvas_;
};

TEST_F(WidgetSpriteTest, TopLeftLandsOnThePositionAndMirrorFlips) {
  // 4 x 3: the left column 0x1111, the rest 0x2222.
  std::vector<std::uint16_t> px(12, 0x2222);
  // One odd column makes the sprite lopsided, so mirroring shows.
  for (int y = 0; y < 3; ++y) px[std::size_t(y) * 4] = 0x1111;
  const auto sprite = content::WriteSpriteFile(3, content::EncodeRle16Image(4, 3, px), {}, 0x10);
  ui::DrawWidgetSprite(sprite.data(), sprite.size(), 100, 50, false);
  EXPECT_EQ(At(100, 50), 0x1111);
  EXPECT_EQ(At(103, 52), 0x2222);
  // The pixels just left of, right of and below the sprite stay untouched.
  EXPECT_EQ(At(99, 50), 0);
  EXPECT_EQ(At(104, 50), 0);
  EXPECT_EQ(At(100, 53), 0);
  ui::DrawWidgetSprite(sprite.data(), sprite.size(), 200, 60, true);
  // The odd column moves to the right edge, 200 + 3.
  EXPECT_EQ(At(203, 60), 0x1111);
  EXPECT_EQ(At(200, 60), 0x2222);
  // Clipped at the view's edges, never outside the target.
  ui::DrawWidgetSprite(sprite.data(), sprite.size(), kW - 2, kH - 1, false);
  EXPECT_EQ(At(kW - 2, kH - 1), 0x1111);
  ui::DrawWidgetSprite(sprite.data(), sprite.size(), -2, -1, false);
  // Two columns and one row are cut off, so the corner shows the sprite's pixel (2, 1).
  EXPECT_EQ(At(0, 0), 0x2222);
  ui::DrawWidgetSprite(nullptr, 0, 10, 10, false);
}

}  // namespace

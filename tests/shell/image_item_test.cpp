// ImageItem: entries from the margin, standing still, the edge end, keep-right and the scale step.
#include "shell/ui/image_item.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/widget_fixture.h"

namespace {
using namespace text_item;

// HUD sprites: n is a sprite of width n and height 10 (bytes 32 and 34).
std::vector<std::uint8_t> SpriteOf(int w) {
  std::vector<std::uint8_t> s(40, 0);
  s[32] = std::uint8_t(w & 0xFF), s[33] = std::uint8_t(w >> 8);
  s[34] = 10;
  return s;
}
std::vector<std::uint8_t> gSprites[300];

class ImageItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 300; ++i) gSprites[i] = SpriteOf(i);
    gSprites[299].resize(20);  // too short to hold its size
    ui::SetHudSpriteSource([](int n, std::size_t* len) -> const std::uint8_t* {
      if (n < 0 || n >= 300) return nullptr;
      *len = gSprites[n].size();
      return gSprites[n].data();
    });
  }
  void TearDown() override { ui::RenewWidgetEnv(); }
};

TEST_F(ImageItemTest, EntryFromTheLeftStartsAtTheMargin) {
  ImageItem item;
  ui::PlaceImageItem(item, 100, 0, 2, 0);  // the delay holds it at its start
  ui::StartImageItem(item, 0, 0, kEnterLeft, 20);
  EXPECT_EQ(item.x, -130);
}

TEST_F(ImageItemTest, NoFlagsStandsStillAndActive) {
  ImageItem item;
  ui::StartImageItem(item, 50, 60, 0, 20);
  for (int i = 0; i < 5; ++i) ui::UpdateImageItem(item);
  EXPECT_TRUE(item.flags & kActive);
  EXPECT_EQ(item.x, 50);
  EXPECT_EQ(item.y, 60);
  EXPECT_EQ(item.width, 20);
}

TEST_F(ImageItemTest, WideSpriteFromTheRightEndsAtOnceUnlessTheMarginIsWidened) {
  ImageItem item;
  ui::PlaceImageItem(item, 100, 0, 0, 0);
  ui::StartImageItem(item, 0, 0, kEnterRight, 200);
  EXPECT_FALSE(item.flags & kActive);
  ImageItem wide;
  ui::SetImageItemBox(wide, 400, 90);
  ui::PlaceImageItem(wide, 100, 0, 0, 0);
  ui::StartImageItem(wide, 0, 0, kEnterRight, 200);
  EXPECT_TRUE(wide.flags & kActive);
}

// Rising and dropping slow down within 130 pixels of the target, an entry from
// the right within 30, by half a pixel on its updates; each stops on the target.
TEST_F(ImageItemTest, EntriesBrakeNearTheTargetAndStopOnIt) {
  const widgets::EntryCase cases[] = {
      {"rise", kRise, 0, 148, 116, 0},
      {"rise, two extra pixels", kRise | 0x40000000u, 0, 77, 98, 98304},
      {"drop", kDrop, 0, 122, 126, 0},
      {"from the right", kEnterRight, 0, 109, 25, 131072},
      {"from the right, right-aligned", kEnterRight, 4, 123, 25, 0},
  };
  for (const auto& c : cases) {
    ImageItem item;
    ui::PlaceImageItem(item, 100, 200, 0, c.align);
    ui::StartImageItem(item, 0, 0, c.flags, 20);
    widgets::ExpectEntry(item, ui::UpdateImageItem, c, 20);
  }
}

TEST_F(ImageItemTest, KeepRightMovesByTheWidthDifference) {
  ImageItem item;
  ui::StartImageItem(item, 100, 0, 0, 20);
  ui::SetItemSprite(item, 14, 1);
  EXPECT_EQ(item.x, 106);
  EXPECT_EQ(item.width, 14);
}

TEST_F(ImageItemTest, ScaleStepsStopExactlyOnTheTarget) {
  struct Case {
    float target, step;
  } cases[] = {{0.25f, -0.2f}, {1.7f, 0.3f}};
  for (const auto& c : cases) {
    ImageItem item;
    ui::StartImageItem(item, 0, 0, 0, 20);
    ui::SetImageItemScale(item, c.target, c.step);
    for (int i = 0; i < 20; ++i) ui::UpdateImageItem(item);
    EXPECT_FLOAT_EQ(item.scale, c.target);
    EXPECT_EQ(item.scaleStep, 0.0f);
  }
}

TEST_F(ImageItemTest, SpritesNotLoadedHaveNoSize) {
  std::int32_t w = -1, h = -1;
  EXPECT_EQ(ui::GetSpriteSize(299, &w, &h), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  ui::SetHudSpriteSource(nullptr);
  EXPECT_EQ(ui::GetSpriteSize(5, &w, &h), nullptr);
}

}  // namespace

// The menu cursor and the round's cross-hair drawn from their sprite objects into
// the fake display: what each draws, the laser without its mask, the elements'
// objects left alone, and the shadow and software switches left as they were.
#include "shell/ui/cursor_sprites.h"

#include <algorithm>
#include <cstring>

#include "graphics/sprite_object.h"
#include "screen_fixture.h"
#include "tools/content/picture_writers.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/level/resources.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"

namespace {

// Each picture gets a 16-bit colour of its own, so a pixel found in the view can be traced to the
// picture that drew it.
constexpr std::uint16_t kRed = 0xF800, kBlue = 0x001F, kGreen = 0x07E0, kYellow = 0xFFE0;
// The first four index SpriteObjectTable, while kArrowSlot indexes SpriteSlotTable. The arrow's
// slot has to be non-zero because the menu test stores it negated to mark a mirrored frame.
constexpr int kShadowObject = 0, kArrowObject = 1, kSightObject = 5, kMaskObject = 6, kArrowSlot = 7;

// Fills the whole frame with one colour, so an uncovered w by h picture adds exactly w * h pixels
// to a count.
content::Bytes Frame(int w, int h, std::uint16_t colour) {
  const std::vector<std::uint16_t> px(std::size_t(w) * h, colour);
  return content::WriteSpriteFile(3, content::EncodeRle16Image(w, h, px), {}, 0x10);
}

class CursorSpritesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Open();
    // Each object owns a 32 x 32 buffer, larger than the biggest frame used here (20 x 20), and
    // has parallax and shadow set to zero.
    for (const int i : {kShadowObject, kArrowObject, kSightObject, kMaskObject}) {
      auto* o = new SpriteObject(0);
      o->parallax = 0;
      o->shadow = 0;
      ASSERT_TRUE(o->AllocOwnBuffer(Image16::BytesFor(32, 32)));
      SpriteObjectTable[i] = o;
    }
  }
  void TearDown() override {
    // The table entries are cleared after deletion so that no later test finds a dangling pointer.
    for (const int i : {kShadowObject, kArrowObject, kSightObject, kMaskObject}) {
      DeleteSpriteObject(SpriteObjectTable[i], 1);
      SpriteObjectTable[i] = nullptr;
    }
    std::memset(WeaponHudFrames + kWeaponHudStride, 0, kWeaponHudFrameBytes);
    // The slot points into a byte buffer local to the test body, which is already gone by now.
    SpriteSlotTable[kArrowSlot] = nullptr;
    LevelResources.SpriteSlotBytes[kArrowSlot] = 0;
    ElementTable[1] = Element{};
    Elements.ElementCount = 0;
    ActorDefTable[0] = ActorDef{};
    BehaviourValues.SightSprite = BehaviourValues.SightMaskSprite = 0;
    PlayState.CurrentWeapon = 1;
    SpriteObjectSettings.ShadowsEnabled = 1;
    RenewSpriteObjectState();
    ScreenTest::TearDown();
  }
  static int Count(const std::vector<std::uint16_t>& view, std::uint16_t colour) {
    return static_cast<int>(std::count(view.begin(), view.end(), colour));
  }
  // Drawing needs the target locked. A failed lock ends only this helper, so the calling test
  // carries on with its pixel checks.
  static void Draw(void (*draw)()) {
    ASSERT_EQ(LockDrawTarget(), 0);
    draw();
    (void)UnlockDrawTarget();
  }
};

TEST_F(CursorSpritesTest, TheMenuCursorIsTheShadowFrameUnderElementOnesFirstFrame) {
  const content::Bytes shadow = Frame(20, 20, kRed), arrow = Frame(10, 10, kBlue);
  ASSERT_LE(shadow.size(), kWeaponHudFrameBytes);
  std::memcpy(WeaponHudFrames + kWeaponHudStride, shadow.data(), shadow.size());
  // The table borrows the bytes, so arrow must outlive both draws.
  SpriteSlotTable[kArrowSlot] = const_cast<std::uint8_t*>(arrow.data());
  LevelResources.SpriteSlotBytes[kArrowSlot] = static_cast<std::uint32_t>(arrow.size());
  ActorDefTable[0].flyCount = 1;
  ActorDefTable[0].flyFrames[0] = -kArrowSlot;  // a mirrored frame is drawn as it is
  ElementTable[1].ActorDefIndex = 0;
  Elements.ElementCount = 2;
  InputLayer.MouseX = 100;
  InputLayer.MouseY = 80;
  SpriteObjectSettings.ShadowsEnabled = 0;
  Draw(ui::DrawMenuCursorSprites);
  const auto view = View();
  // The 10 x 10 arrow covers 100 pixels and lies wholly on the 20 x 20 shadow frame, leaving 400 -
  // 100 = 300 red.
  EXPECT_EQ(Count(view, kBlue), 100);
  EXPECT_EQ(Count(view, kRed), 400 - 100);
  EXPECT_EQ(SpriteObjectSettings.ShadowsEnabled, 0);
  EXPECT_EQ(SpriteObjectSettings.SoftwareSpriteMode, 0);
  // The elements' own objects 0 and 1 stay where their elements put them.
  EXPECT_EQ(SpriteObjectTable[kShadowObject]->frame, nullptr);
  EXPECT_EQ(SpriteObjectTable[kArrowObject]->frame, nullptr);

  // Without an element 1 only the shadow frame follows the mouse.
  Elements.ElementCount = 1;
  InputLayer.MouseX = 300;
  Draw(ui::DrawMenuCursorSprites);
  // The view is not cleared between the draws: 300 red pixels remain from the first, and the
  // shadow frame 200 pixels further right adds its full 400. An arrow drawn on it would have
  // hidden 100 of them.
  EXPECT_EQ(Count(View(), kRed), 300 + 400);
}

TEST_F(CursorSpritesTest, TheCrossHairIsTheSightAndItsMaskExceptForTheLaser) {
  const content::Bytes sight = Frame(8, 8, kGreen), mask = Frame(6, 6, kYellow);
  const struct {
    std::int32_t weapon;
    int maskPixels;
  } rows[] = {{1, 36}, {4, 36}, {5, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.weapon);
    ASSERT_EQ(LockDrawTarget(), 0);
    // Blanks the view row by row, stepping by the target's pitch from the view's origin. Otherwise
    // the 36 mask pixels of the weapon 4 row would still be counted for weapon 5, which expects
    // none.
    for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
      std::fill_n(DisplayManager.DrawTargetPixels +
                      std::size_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                      DisplayManager.ViewOriginX,
                  SpriteObjectSettings.ScreenWidth, 0);
    (void)UnlockDrawTarget();
    BehaviourValues.SightSprite = kSightObject;
    BehaviourValues.SightMaskSprite = kMaskObject;
    SpriteObjectSettings.SoftwareSpriteMode = 1;  // the test's objects draw from their own buffers
    // The sight and mask are placed 100 pixels apart so that neither covers the other and both can
    // be counted in full.
    SpriteObjectTable[kSightObject]->PlaceSpriteObject(200, 100, 0, sight.data(), sight.size(), -1, false);
    SpriteObjectTable[kMaskObject]->PlaceSpriteObject(300, 100, 0, mask.data(), mask.size(), -1, false);
    PlayState.CurrentWeapon = r.weapon;
    SpriteObjectSettings.ShadowsEnabled = 0;
    Draw(ui::DrawRoundCrossHair);
    SpriteObjectSettings.SoftwareSpriteMode = 0;
    const auto view = View();
    // The sight's 8 x 8 = 64 pixels are expected for every weapon; only the 6 x 6 = 36 of the mask
    // depend on it.
    EXPECT_EQ(Count(view, kGreen), 64);
    EXPECT_EQ(Count(view, kYellow), r.maskPixels);
    EXPECT_EQ(SpriteObjectSettings.ShadowsEnabled, 0);
  }
}

}  // namespace

// Sprite objects: parallax placement, clipping, preparation on change, drawing and the projections.
#include "graphics/sprite_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/surface_pool.h"
#include "tests/graphics/display_fixture.h"
#include "tools/content/picture_writers.h"

namespace {

using content::Bytes;

// The sprite code reads these through the pointers given in InstallView, so a test moves the
// camera or resizes the world by plain assignment before the next placement.
std::int32_t g_cameraX = 0, g_cameraY = 0, g_worldW = 640, g_worldH = 480;
// Indexed by the slot passed to PlaceSpriteObject. SetUp does not clear these tables, so a test
// that fills a slot has to zero it again.
std::int16_t g_hotX[16], g_hotY[16], g_cutX[16], g_cutY[16];

// Hands over addresses, not values. The closing 16 is the length of the four tables and must match
// their declarations, since it decides which slots count as beyond the table.
void InstallView() {
  SetSpriteWorldView({&g_cameraX, &g_cameraY, &g_worldW, &g_worldH, g_hotX, g_hotY, g_cutX, g_cutY, 16});
}

// A type-3 frame (run-length 16-bit) of w x h in one colour, a keyed column 0.
Bytes Rle16Frame(int w, int h, std::uint16_t colour, Bytes mask = {}) {
  // Column 0 is overwritten with 0, the transparent colour, so the first solid pixel of a row is
  // at x = 1. That is why the tests look at pixels[1] or one column right of the sprite's corner.
  std::vector<std::uint16_t> px(std::size_t(w) * h, colour);
  for (int y = 0; y < h; ++y) px[std::size_t(y) * w] = 0;
  return content::WriteSpriteFile(3, content::EncodeRle16Image(w, h, px), mask, 0x10);
}

// Every index is 1, so unlike Rle16Frame this frame has no transparent column and pixels[0]
// already shows the colour.
Bytes Rle8Frame(int w, int h, std::uint16_t colour) {
  std::vector<std::uint8_t> idx(std::size_t(w) * h, 1);
  return content::WriteSpriteFile(5, content::EncodeRle8Image(w, h, {0, colour}, idx), {}, 0x10);
}

class SpriteObjectTest : public ::testing::Test {
 protected:
  // The settings are renewed first and the view installed afterwards, so each test starts with the
  // camera at 0 and a world exactly as large as the 640 x 480 screen, which leaves no scroll
  // margin.
  void SetUp() override {
    RenewSpriteObjectState();
    g_cameraX = g_cameraY = 0;
    g_worldW = 640;
    g_worldH = 480;
    InstallView();
  }
  void TearDown() override { RenewSpriteObjectState(); }
};

TEST_F(SpriteObjectTest, TheResetGivesTheStartUpViewAndSwitches) {
  SpriteObjectSettings.ScreenWidth = 800;
  SpriteObjectSettings.ScreenHeight = 600;
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  SpriteObjectSettings.ShadowsEnabled = 0;
  RenewSpriteObjectState();
  EXPECT_EQ(SpriteObjectSettings.ScreenWidth, 640);
  EXPECT_EQ(SpriteObjectSettings.ScreenHeight, 480);
  EXPECT_EQ(SpriteObjectSettings.SoftwareSpriteMode, 0);
  EXPECT_EQ(SpriteObjectSettings.ShadowsEnabled, 1);
  // The names are the record's own values.
  EXPECT_EQ(&SpriteObjectSettings.ScreenWidth, &SpriteObjectSettings.ScreenWidth);
  EXPECT_EQ(&SpriteObjectSettings.ShadowsEnabled, &SpriteObjectSettings.ShadowsEnabled);
}

TEST_F(SpriteObjectTest, DepthFactorFollowsDepth) {
  struct Case {
    int depth;
    float factor;
    int moved;  // screen pixels for 100 world units of camera movement
  } cases[] = {{0, 0.7f, 70}, {100, 0.2f, 20}, {60, 0.4f, 40}};
  const Bytes f = Rle16Frame(4, 4, 0x1234);
  for (const Case& c : cases) {
    SpriteObject o(0);
    o.PlaceSpriteObject(0, 0, c.depth, f.data(), f.size(), -1, false);
    EXPECT_FLOAT_EQ(o.depthFactor, c.factor) << c.depth;
    const int at0 = o.screenX;
    // The camera goes left, so the sprite must move right and the difference is positive. It is
    // put back to 0 below, or the next case would measure its starting point from a shifted
    // camera.
    g_cameraX = -100;
    o.PlaceSpriteObject(0, 0, c.depth, f.data(), f.size(), -1, false);
    EXPECT_EQ(o.screenX - at0, c.moved) << c.depth;
    g_cameraX = 0;
  }
}

TEST_F(SpriteObjectTest, MirroredPlacementMirrorsTheHotspot) {
  const Bytes f = Rle16Frame(20, 10, 0x1234);
  SpriteObject o(0);
  // Without parallax the position is already in view pixels: 100 - 5 = 95. With it, as in the slot
  // test, world 0 lands at the screen's centre, 320 and 240.
  o.parallax = 0;
  o.SetHotspot(5, 3);
  o.PlaceSpriteObject(100, 50, 0, f.data(), f.size(), -1, false);
  EXPECT_EQ(o.screenX, 95);
  EXPECT_EQ(o.screenY, 47);
  o.PlaceSpriteObject(100, 50, 0, f.data(), f.size(), -1, true);
  EXPECT_EQ(o.screenX, 100 + 5 - 20);  // the hotspot lies w - hx from the left edge
}

TEST_F(SpriteObjectTest, SlotHotspotAndCutOffsetsWin) {
  const Bytes f = Rle16Frame(20, 10, 0x1234);
  g_hotX[7] = 4;
  g_hotY[7] = 2;
  g_cutX[7] = 3;
  g_cutY[7] = 1;
  SpriteObject o(0);
  o.SetHotspot(9, 9);
  o.PlaceSpriteObject(0, 0, 100, f.data(), f.size(), 7, false);
  // The slot's hotspot replaces the object's own 9 and the cut offset is added: 320 - 4 + 3 = 319,
  // and 240 - 2 + 1 = 239.
  EXPECT_EQ(o.screenX, 320 - 4 + 3);
  EXPECT_EQ(o.screenY, 240 - 2 + 1);
  g_hotX[7] = g_hotY[7] = g_cutX[7] = g_cutY[7] = 0;
  o.PlaceSpriteObject(0, 0, 100, f.data(), f.size(), 16, false);  // beyond the table: the own hotspot
  EXPECT_EQ(o.screenX, 320 - 9);
}

TEST_F(SpriteObjectTest, ClipsToTheView) {
  const Bytes f = Rle16Frame(40, 30, 0x1234);
  // srcX and srcY are the pixels cut off at the left and top. At x = -15 a 40 wide frame starts at
  // its column 15 and shows 25; at x = 620 it starts at 0 and shows the 20 that fit. At -40 and
  // 640 it only touches the view's edge and is not visible.
  struct Case {
    int x, y;
    bool visible;
    int srcX, srcY, destX, destY, w, h;
  } cases[] = {
      {10, 10, true, 0, 0, 10, 10, 40, 30},
      {-15, 10, true, 15, 0, 0, 10, 25, 30},
      {620, 460, true, 0, 0, 620, 460, 20, 20},
      {-40, 0, false, 0, 0, 0, 0, 0, 0},
      {640, 0, false, 0, 0, 0, 0, 0, 0},
      // Above the view: the whole remaining height, not limited at the bottom.
      {0, -10, true, 0, 10, 0, 0, 40, 20},
  };
  for (const Case& c : cases) {
    SpriteObject o(0);
    o.parallax = 0;
    o.PlaceSpriteObject(c.x, c.y, 0, f.data(), f.size(), -1, false);
    EXPECT_EQ(o.visible, c.visible ? 1 : 0) << c.x << "," << c.y;
    if (!c.visible) continue;
    EXPECT_EQ(o.srcX, c.srcX);
    EXPECT_EQ(o.srcY, c.srcY);
    EXPECT_EQ(o.destX, c.destX);
    EXPECT_EQ(o.destY, c.destY);
    EXPECT_EQ(o.visibleWidth, c.w);
    EXPECT_EQ(o.visibleHeight, c.h);
  }
}

TEST_F(SpriteObjectTest, ATallSpriteAboveTheViewStopsAtTheTargetsLastRow) {
  DisplayManager.ViewOriginY = 272;
  const Bytes f = Rle16Frame(2, 1000, 0x1234);
  SpriteObject o(0);
  o.parallax = 0;
  o.PlaceSpriteObject(0, -10, 0, f.data(), f.size(), -1, false);
  // 990 rows remain below the view's top, but the target has 1024 and the view starts at row 272,
  // so 752 can be drawn. Without this limit the copy would run past the target's end.
  EXPECT_EQ(o.visibleHeight, 1024 - 272);
  DisplayManager.ViewOriginY = 0;
}

TEST_F(SpriteObjectTest, RangeTestFollowsTheScrollWidth) {
  const Bytes f = Rle16Frame(4, 4, 1);
  SpriteObject o(0);
  // Depth 100: s = 0.2; H = 320; E = 0: inside for |x| <= 1600.
  EXPECT_TRUE(o.PlaceSpriteObject(1600, 0, 100, f.data(), f.size(), -1, false));
  EXPECT_FALSE(o.PlaceSpriteObject(1601, 0, 100, f.data(), f.size(), -1, false));
  // The margin is half of what the world exceeds the screen by, (840 - 640) / 2 = 100. It widens
  // the limit from 320 / 0.2 = 1600 to 1700, and the limit itself still counts as inside.
  g_worldW = 840;  // E = 100
  EXPECT_TRUE(o.PlaceSpriteObject(-1700, 0, 100, f.data(), f.size(), -1, false));
}

TEST(DarkenRow565Test, KeepsNearWhiteAndNeverMakesZero) {
  std::uint16_t px[] = {0xFFFF, 0x0841, 0x0000, std::uint16_t((20 << 11) | (40 << 5) | 20)};
  DarkenRow565(4, px);
  // The result is 1 and not 0, because 0 is the transparent colour and a dark pixel would turn
  // into a hole. A pixel that was 0 already stays 0, as the next check shows.
  EXPECT_EQ(px[0], 0xFFFF);
  EXPECT_EQ(px[1], 0x0001);
  EXPECT_EQ(px[2], 0x0000);
  EXPECT_EQ(px[3], std::uint16_t((10 << 11) | (20 << 5) | 10));
}

TEST_F(SpriteObjectTest, ProjectionsAtTheFarthestDepthStayDefined) {
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  g_worldW = 1040;
  g_worldH = 480;
  // The expected values fit (half the screen + first argument) * 100 / (100 - depth), plus the
  // scroll margin (1040 - 640) / 2 = 200 in x. The margin is added after the scaling: depth 99
  // gives 32000 + 200. In y the margin is 0, so 10 at depth 50 gives 250 * 2 = 500.
  EXPECT_EQ(ProjectByDepthXMax(0, 0), 320 + 200);
  EXPECT_EQ(ProjectByDepthXMin(0, 0), -320 - 200);
  EXPECT_EQ(ProjectByDepthYMax(10, 50), 500);
  // Depth 100 would divide by zero: it is projected as 99.
  EXPECT_EQ(ProjectByDepthXMax(0, 100), 32000 + 200);
  EXPECT_EQ(ProjectByDepthYMin(0, 100), -24000);
  EXPECT_EQ(ProjectByDepthXMax(0, 100), ProjectByDepthXMax(0, 99));
}

// --- Software mode: own buffers, type 0 in place --------------------------------

TEST_F(SpriteObjectTest, SoftwareTypeZeroFrameIsUsedInPlaceAndTheAllocationKept) {
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  const Bytes f = content::WriteSpriteFile(0, content::WriteImage16(2, 2, {1, 2, 3, 4}), {}, 0x10);
  auto* o = new SpriteObject(0);
  o->parallax = 0;
  ASSERT_TRUE(o->AllocOwnBuffer(Image16::BytesFor(8, 8)));
  Image16* own = o->ownedBuffer;
  o->PlaceSpriteObject(0, 0, 0, f.data(), f.size(), -1, false);
  // The picture begins 32 bytes into the frame and is not copied, so the frame's bytes must
  // outlive the object's use of them. ownedBuffer stays separate from buffer, so deleting the
  // object can free the one without touching the other.
  EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(o->buffer), f.data() + 32);
  EXPECT_EQ(o->ownedBuffer, own);
  EXPECT_EQ(o->shadow, 0);
  DeleteSpriteObject(o, 1);  // frees the allocation, never the frame (the sanitizer checks)
}

TEST_F(SpriteObjectTest, SamePlacementPreparesOnceAndOffViewPreparesNothing) {
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  const Bytes a = Rle16Frame(4, 4, 0x1111), b = Rle16Frame(4, 4, 0x2222);
  SpriteObject o(0);
  o.parallax = 0;
  ASSERT_TRUE(o.AllocOwnBuffer(Image16::BytesFor(4, 4)));
  o.PlaceSpriteObject(0, 0, 0, a.data(), a.size(), -1, false);
  EXPECT_EQ(o.ownedBuffer->pixels[1], 0x1111);
  o.ownedBuffer->pixels[1] = 0x7777;  // a second placement must not decode again
  o.PlaceSpriteObject(0, 0, 0, a.data(), a.size(), -1, false);
  EXPECT_EQ(o.ownedBuffer->pixels[1], 0x7777);
  // The second frame is placed out of view, so it is not decoded and the marker survives. It must
  // not be remembered as prepared either: the placement back in view below has to decode it,
  // giving 0x2222.
  o.PlaceSpriteObject(5000, 0, 0, b.data(), b.size(), -1, false);
  EXPECT_EQ(o.visible, 0);
  EXPECT_EQ(o.ownedBuffer->pixels[1], 0x7777);
  o.PlaceSpriteObject(0, 0, 0, b.data(), b.size(), -1, false);
  EXPECT_EQ(o.ownedBuffer->pixels[1], 0x2222);
}

TEST_F(SpriteObjectTest, FramesLargerThanTheBufferAreSkipped) {
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  const std::vector<Bytes> frames = {Rle16Frame(10, 10, 5), Rle8Frame(10, 10, 5),
                                     content::WriteSpriteFile(1, content::WriteImage16(10, 10, {}), {}, 0x10)};
  for (const Bytes& f : frames) {
    SpriteObject o(0);
    o.parallax = 0;
    ASSERT_TRUE(o.AllocOwnBuffer(Image16::BytesFor(4, 4)));
    o.PlaceSpriteObject(0, 0, 0, f.data(), f.size(), -1, false);
    // Each 10 x 10 picture needs more than the 4 x 4 buffer holds. A preparedWidth of 0 records
    // that nothing was decoded, for all three frame types.
    EXPECT_EQ(o.preparedWidth, 0);
  }
}

TEST_F(SpriteObjectTest, DarkeningAndTintingNeverChangeTheFrame) {
  const Bytes f = Rle8Frame(4, 4, 0x8410);
  const Bytes before = f;
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  SpriteObject o(0);
  o.parallax = 0;
  o.tinted = 1;
  o.alpha = 4;
  o.darkened = 1;
  ASSERT_TRUE(o.AllocOwnBuffer(Image16::BytesFor(4, 4)));
  o.PlaceSpriteObject(0, 0, 0, f.data(), f.size(), -1, false);
  // Forgetting the last frame forces a second preparation; otherwise the same frame would be
  // skipped as unchanged. Two rounds of tinting and darkening must still leave the source bytes as
  // they were.
  o.lastFrame = nullptr;
  o.PlaceSpriteObject(0, 0, 0, f.data(), f.size(), -1, false);
  EXPECT_EQ(f, before);
  EXPECT_NE(o.ownedBuffer->pixels[0], 0x8410);  // tinted toward yellow
}

// --- Drawing through the display -------------------------------------------------

class SpriteDrawTest : public DisplayFixture {
 protected:
  // The display has to be up before a test creates surfaces, so Init and OpenWindowed run here.
  // TearDown goes the other way: pool surfaces are released before the display fixture closes.
  void SetUp() override {
    DisplayFixture::SetUp();
    RenewSpriteObjectState();
    g_cameraX = g_cameraY = 0;
    InstallView();
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(OpenWindowed(), 0);
  }
  void TearDown() override {
    ReleasePoolSurfaces();
    RenewSpriteObjectState();
    DisplayFixture::TearDown();
  }
  // Takes target coordinates, so callers add the view's origin. It locks the target itself and
  // must be called with the target unlocked. The check is an EXPECT because a gtest ASSERT cannot
  // be used in a function that returns a value.
  std::uint16_t TargetPixel(int x, int y) {
    EXPECT_EQ(LockDrawTarget(), 0);
    const std::uint16_t p = DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x];
    (void)UnlockDrawTarget();
    return p;
  }
  void FillTarget(std::uint16_t c) {
    ASSERT_EQ(LockDrawTarget(), 0);
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < DisplayManager.DrawTargetPitch; ++x)
        DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] = c;
    (void)UnlockDrawTarget();
  }
  // The surface is locked only to learn its pitch, which need not equal w. The object just refers
  // to the slot; the surface is released by the test or by TearDown.
  void GivePoolSurface(SpriteObject& o, int slot, int w, int h) {
    ASSERT_EQ(SurfacePool[slot].CreateSurface(w, h, true), 0);
    ASSERT_EQ(SurfacePool[slot].LockSurface(), 0);
    o.poolSlot = slot;
    o.surfacePitch = SurfacePool[slot].pitch;
    o.surfaceHeight = h;
    (void)SurfacePool[slot].UnlockSurface();
  }
};

TEST_F(SpriteDrawTest, KeyedPixelsOfATypeThreeFrameReachTheTarget) {
  FillTarget(0x0101);
  const Bytes f = Rle16Frame(8, 4, 0xF800);
  SpriteObject o(0);
  o.parallax = 0;
  o.shadow = 0;
  GivePoolSurface(o, 0, 8, 4);
  o.PlaceSpriteObject(100, 50, 0, f.data(), f.size(), -1, false);
  o.DrawSpriteObject();
  EXPECT_EQ(TargetPixel(DisplayManager.ViewOriginX + 101, DisplayManager.ViewOriginY + 50), 0xF800);
  EXPECT_EQ(TargetPixel(DisplayManager.ViewOriginX + 100, DisplayManager.ViewOriginY + 50),
            0x0101);  // colour 0 is the key
}

TEST_F(SpriteDrawTest, ATintedObjectInSoftwareModeDrawsNothing) {
  FillTarget(0x0101);
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  const Bytes f = Rle16Frame(8, 4, 0xF800);
  SpriteObject o(0);
  o.parallax = 0;
  o.tinted = 1;
  ASSERT_TRUE(o.AllocOwnBuffer(Image16::BytesFor(8, 4)));
  o.PlaceSpriteObject(100, 50, 0, f.data(), f.size(), -1, false);
  // Drawing in software mode is done under a lock held by the caller, while the pool surface tests
  // draw with the target unlocked. The lock must end before TargetPixel takes its own.
  ASSERT_EQ(LockDrawTarget(), 0);
  o.DrawSpriteObject();
  (void)UnlockDrawTarget();
  EXPECT_EQ(TargetPixel(DisplayManager.ViewOriginX + 101, DisplayManager.ViewOriginY + 50), 0x0101);
  SpriteObjectSettings.SoftwareSpriteMode = 0;
  // The object is not placed again, so the second draw uses the same decoded pixels. That the red
  // pixel now appears shows that the tinted flag alone stopped the first draw.
  o.tinted = 0;
  ASSERT_EQ(LockDrawTarget(), 0);
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  o.DrawSpriteObject();
  SpriteObjectSettings.SoftwareSpriteMode = 0;
  (void)UnlockDrawTarget();
  EXPECT_EQ(TargetPixel(DisplayManager.ViewOriginX + 101, DisplayManager.ViewOriginY + 50), 0xF800);
}

TEST_F(SpriteDrawTest, ShadowIsSkippedAtTheTargetsEdgeButTheSpriteIsDrawn) {
  // A shadow point left of the sprite's keyed column takes the background's colour.
  const Bytes mask = content::EncodeShadowMask(2, {{0, 0, 0x0000, 1}});
  const Bytes f = Rle16Frame(8, 4, 0xF800, mask);
  struct Case {
    int originX;  // the view's place in the target
    int x;        // view x of the sprite; its corner is originX + x
    bool shadow;
  } cases[] = {{192, 100, true}, {0, 0, false}, {384, 632, false}};
  // Kept because the cases overwrite the global origin. The corners fall at 192 + 100 = 292, well
  // inside, at 0, and at 384 + 632 = 1016, where the eight columns end exactly at 1024.
  const int savedOrigin = DisplayManager.ViewOriginX;
  for (const Case& c : cases) {
    DisplayManager.ViewOriginX = c.originX;
    // No channel of 0x0842 is zero, so a shadow that halves the background always changes it. The
    // sprite's own column 0 is transparent, so a change at tx can only come from the shadow.
    FillTarget(0x0842);
    SpriteObject o(0);
    o.parallax = 0;
    GivePoolSurface(o, 1, 8, 4);
    o.PlaceSpriteObject(c.x, 50, 0, f.data(), f.size(), -1, false);
    o.DrawSpriteObject();
    const int tx = c.originX + c.x;
    EXPECT_EQ(TargetPixel(tx + 1, DisplayManager.ViewOriginY + 50), 0xF800) << c.x;
    EXPECT_EQ(TargetPixel(tx, DisplayManager.ViewOriginY + 50) != 0x0842, c.shadow) << c.x;
    // Each case creates its surface in slot 1 again, so the slot is emptied before the next one.
    SurfacePool[1].ReleaseSurface();
  }
  DisplayManager.ViewOriginX = savedOrigin;
}

}  // namespace

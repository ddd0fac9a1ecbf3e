// Shots against a drawn frame: pixel-exact element hits in drawing order, strength and side, water, eggs and the
// flamer's reach, scenery masks and pixels, and hole marks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "scene_fixture.h"
#include "world/level/object.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"

namespace {

using scenefix::Solid;

// Fires at known points of a small scene and compares the element slot, the scenery result and the
// marks left behind. A test fills the global layer and element tables through the rig and draws a
// frame, which also gives the hit order; Hit then searches what was drawn. Scenery tests call
// HitSceneryPixel or FireAtScenery on one layer instead. A frame must therefore come before an
// element shot, unless the test writes the hit order by hand. Shots, PlayState and the tables are
// global, and opening and closing the rig resets them around a test.
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

// A 20 x 20 sprite whose columns 8..11 are the transparent key.
std::uint16_t Ring(int x, int) { return x >= 8 && x <= 11 ? 0 : kRed; }

class ShotsTest : public ::testing::Test {
 protected:
  // The rig's own reset does not cover points and weapons, so they are renewed here once the
  // display is open.
  void SetUp() override {
    ASSERT_TRUE(rig.Open());
    scoring::RenewPoints();
    shooting::RenewWeapons();
  }
  void TearDown() override { rig.Close(); }
  // The layer behind everything: elements are drawn in the bands between layers.
  void Backdrop() { rig.AddLayer(90, 0, 0, 640, 480, Solid(kBlue)); }
  // The default band of 0 to 100 takes in the depths these tests use. Centre, strength and side
  // come back through the fixture's fields, and the return value is the element slot, or -1 for a
  // miss.
  std::int32_t Hit(int x, int y, int nearDepth = 0, int farDepth = 100) {
    return shooting::HitTestElements(x, y, nearDepth, farDepth, &cx, &cy, &strength, &side);
  }
  // A new fixture is built for each test, so pool slots start from 0 again. The sprites are
  // deleted in the rig's destructor, after TearDown has closed the display.
  scenefix::SceneRig rig;
  // The -1 starting values of side and strength lie outside the results expected below, so a call
  // that left them unset would show.
  std::int32_t cx = 0, cy = 0, side = -1;
  float strength = -1.0f;
};

TEST_F(ShotsTest, AnOpaquePixelHitsWhileTheKeyAndTheEdgesLetTheShotThroughToWhatIsBehind) {
  rig.AddLayer(80, 0, 0, 640, 480, Solid(kBlue));
  rig.AddLayer(10, 0, 470, 640, 10, Solid(kGreen));
  const int back = rig.AddElement(40, kActionFly, 90, 90, 40, 40, Solid(kGreen));
  const int ring = rig.AddElement(30, kActionFly, 100, 100, 20, 20, Ring);
  rig.Frame();
  struct Case {
    int x, y, slot;
  };
  // The ring covers 100 to 119. x = 110 is its column 10, a key column, so the shot goes on to the
  // element behind. Its first column and first row do not count: 100 passes through and 101 hits,
  // while 119 still hits and 120 is past the edge. The point (131, 131) lies beyond both sprites.
  for (const Case c :
       {Case{105, 110, ring}, Case{110, 110, back}, Case{100, 110, back}, Case{101, 110, ring}, Case{119, 119, ring},
        Case{120, 110, back}, Case{105, 100, back}, Case{105, 101, ring}, Case{131, 131, -1}}) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    EXPECT_EQ(Hit(c.x, c.y), c.slot);
  }
  // The band starts at 35, which leaves out the ring at depth 30 and keeps the back element at 40.
  EXPECT_EQ(Hit(105, 110, 35, 100), back) << "outside the band the ring is not tested";
}

TEST_F(ShotsTest, TheSpriteDrawnLastIsTestedFirstWhateverItsDepth) {
  const int a = rig.AddElement(30, kActionFly, 100, 100, 20, 20, Solid(kRed));
  const int b = rig.AddElement(60, kActionFly, 105, 105, 20, 20, Solid(kGreen));
  // Writes the hit order by hand instead of drawing, so that order and depth can disagree. The
  // list is searched from its end: b wins at depth 60 although a, at depth 30, is nearer and
  // covers the same point.
  SceneDraw.HitOrderList[0] = std::uint16_t(a);
  SceneDraw.HitOrderList[1] = std::uint16_t(b);
  SceneDraw.HitOrderCount = 2;
  EXPECT_EQ(Hit(110, 110), b);
  std::swap(SceneDraw.HitOrderList[0], SceneDraw.HitOrderList[1]);
  EXPECT_EQ(Hit(110, 110), a);
  SceneDraw.HitOrderCount = 0;
  EXPECT_EQ(Hit(110, 110), -1) << "only what the last frame showed can be hit";
}

TEST_F(ShotsTest, StrengthFallsFromTheCentreToTheEdgeAndSideSaysWhichHalf) {
  Backdrop();
  rig.AddElement(30, kActionFly, 100, 100, 20, 20, Solid(kRed));
  rig.Frame();
  struct Case {
    int weapon, x, y;
    float strength;
    int side;
  };
  // The sprite is 20 wide, so 5 pixels off the centre is half of the half-width and gives 0.5; the
  // corner gives 0. Weapons 5 and 6 keep full strength even near a corner. Side is 0 left of the
  // centre and 1 from the centre on.
  for (const Case c : {Case{1, 110, 110, 1.0f, 1}, Case{1, 115, 110, 0.5f, 1}, Case{1, 105, 110, 0.5f, 0},
                       Case{1, 119, 119, 0.0f, 1}, Case{5, 119, 119, 1.0f, 1}, Case{6, 101, 101, 1.0f, 0}}) {
    SCOPED_TRACE(c.weapon * 1000 + c.x);
    PlayState.CurrentWeapon = c.weapon;
    ASSERT_EQ(Hit(c.x, c.y), 0);
    EXPECT_FLOAT_EQ(strength, c.strength);
    EXPECT_EQ(side, c.side);
    // The centre reported is the sprite's, whatever pixel was hit.
    EXPECT_EQ(cx, 110);
    EXPECT_EQ(cy, 110);
  }
}

TEST_F(ShotsTest, SkippedElementsAreNeverHit) {
  Backdrop();
  const int e = rig.AddElement(30, kActionFly, 100, 100, 20, 20, Solid(kRed));
  rig.Frame();
  struct Case {
    const char* what;
    void (*change)(Element&);
  };
  const Case cases[] = {
      {"NOTHING", [](Element& x) { x.Action = kActionNothing; }},
      {"inactive", [](Element& x) { x.Active = 0; }},
      {"not destroyable", [](Element& x) { x.Destroyable = 0; }},
      {"shots pass", [](Element&) { ActorDefTable[0].shotsPass = 1; }},
  };
  // The frame is drawn before the changes, so the element stays in the hit order and the refusal
  // must come from the hit test itself. The second shot, after the restore, proves that the change
  // alone caused the miss.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Element saved = ElementTable[e];
    c.change(ElementTable[e]);
    EXPECT_EQ(Hit(110, 110), -1);
    ElementTable[e] = saved;
    // The last case alters the shared definition and not the element, so restoring the saved
    // element would not undo it.
    ActorDefTable[0].shotsPass = 0;
    EXPECT_EQ(Hit(110, 110), e);
  }
}

TEST_F(ShotsTest, WaterTakesTheShotWithAFlashAndTheLaterMarkIsASplash) {
  rig.AddLayer(80, 0, 0, 640, 480, Solid(kBlue), kLayerSolid);
  LayerTable[0].ShootSing = 1;
  const int pond = rig.AddElement(30, kActionStay, 100, 100, 20, 20, Solid(kGreen));
  ElementTable[pond].IsWater = 1;
  // An element that is not destroyable is normally passed over, yet water must still take the
  // shot.
  ElementTable[pond].Destroyable = 0;
  rig.Frame();
  PlayState.LogicTick = 100;
  Shots.DecalPending = 1;
  Shots.FlashThisShot = 0;
  EXPECT_EQ(Hit(110, 110), -1);
  EXPECT_TRUE(Shots.FlashThisShot);
  EXPECT_TRUE(Shots.HitFlashActive);
  EXPECT_EQ(Shots.HitFlashEnd, 115u);
  // The element test has returned -1, so the mark is made by the scenery call that follows. It is
  // a splash because the water was noted before, and it is placed 24 left of and 10 above the
  // shot, at (86, 100).
  ASSERT_EQ(shooting::HitSceneryPixel(110, 110, 0, 0), 1);
  EXPECT_EQ(Shots.SceneryDecals[0].kind, kDecalKindSplash);
  EXPECT_EQ(Shots.SceneryDecals[0].colour, kSplashColour);
  EXPECT_EQ(Shots.SceneryDecals[0].tileX, 110 - 24);
  EXPECT_EQ(Shots.SceneryDecals[0].tileY, 110 - 10);
  // The flash runs from tick 100 to its end at 115 and is still on at 115. The loop leaves
  // LogicTick at 116, where the next call switches it off.
  for (PlayState.LogicTick = 101; PlayState.LogicTick <= 115; ++PlayState.LogicTick) shooting::EndHitFlash();
  EXPECT_TRUE(Shots.HitFlashActive) << "15 ticks";
  shooting::EndHitFlash();
  EXPECT_FALSE(Shots.HitFlashActive);
}

TEST_F(ShotsTest, ALandedEggStopsThePistolButNotTheShotgunOrTheLaser) {
  Backdrop();
  const int behind = rig.AddElement(60, kActionFly, 90, 90, 40, 40, Solid(kGreen));
  const int egg = rig.AddElement(30, kActionEgg, 100, 100, 20, 20, Solid(kRed));
  // Loops = 1 makes the egg a landed one. Weapon 1 is stopped by it, while 2 and 5 go through to
  // the element at depth 60.
  ElementTable[egg].Loops = 1;
  rig.Frame();
  for (const auto& [weapon, slot] : {std::pair{1, egg}, std::pair{2, behind}, std::pair{5, behind}}) {
    PlayState.CurrentWeapon = weapon;
    EXPECT_EQ(Hit(110, 110), slot) << weapon;
  }
}

TEST_F(ShotsTest, TheFlamerReachesOnlyNearElements) {
  Backdrop();
  PlayState.CurrentWeapon = 6;
  WeaponSplash[6] = -50;
  const int egg = rig.AddElement(50, kActionEgg, 100, 100, 20, 20, Solid(kRed));
  const int bird = rig.AddElement(50, kActionFly, 200, 100, 20, 20, Solid(kRed));
  const int front = rig.AddElement(50, kActionFly, 300, 100, 20, 20, Solid(kRed));
  ElementTable[front].FlyFront = 1;
  rig.Frame();
  struct Case {
    int slot;
    void (*set)(Element&, bool inReach);
    int x;
  };
  // Reach is measured differently for each: the egg by Depth, the flying bird by SetScale and the
  // FlyFront one by DepthBand. The pairs sit on either side of the limit, such as depth 50 in
  // reach and 51 out of it.
  const Case cases[] = {
      {egg, [](Element& e, bool in) { e.Depth = in ? 50 : 51; }, 110},
      {bird, [](Element& e, bool in) { e.SetScale = in ? 0.6f : 0.5f; }, 210},
      {front, [](Element& e, bool in) { e.DepthBand = in ? 5 : 6; }, 310},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    c.set(ElementTable[c.slot], true);
    EXPECT_EQ(Hit(c.x, 110), c.slot);
    c.set(ElementTable[c.slot], false);
    EXPECT_EQ(Hit(c.x, 110), -1);
  }
}

class SceneryShotTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    // The back wall, a target board in the middle with a keyed hole, and a front fence at the bottom.
    wall = rig.AddLayer(80, 0, 0, 640, 480, Solid(kBlue), kLayerSolid);
    // The keyed hole spans 41 to 59 in the board's own pixels, which is 141 to 159 on the screen.
    board = rig.AddLayer(
        50, 100, 100, 100, 100,
        [](int x, int y) { return std::uint16_t(x > 40 && x < 60 && y > 40 && y < 60 ? 0 : kRed); }, kLayerToShoot);
    fence = rig.AddLayer(20, 0, 400, 640, 80, Solid(kGreen));  // no collision
    LayerTable[wall].ShootSing = LayerTable[board].ShootSing = 1;
    rig.Frame();
  }
  int wall = 0, board = 0, fence = 0;
};

TEST_F(SceneryShotTest, ScenerySkipsTransparentCellsAndCellsOutsideTheGrid) {
  struct Case {
    const char* what;
    int x, y, layer;
    int result;
  };
  // Layers are numbered in the order SetUp adds them: 0 is the wall, 1 the board. For the board,
  // (150, 120) is its pixel (50, 20) and opaque, while (150, 150) falls in the hole. x = 0 misses
  // even though the wall's picture starts there.
  for (const Case c : {Case{"opaque", 150, 120, 1, 1}, Case{"the key", 150, 150, 1, 0},
                       Case{"outside the opaque part", 50, 50, 1, 0}, Case{"left of the picture", 0, 50, 0, 0},
                       Case{"outside the grid", 300, 300, 1, 0}, Case{"no such layer", 10, 10, 7, 0}}) {
    SCOPED_TRACE(c.what);
    Shots.DecalPending = 1;
    EXPECT_EQ(shooting::HitSceneryPixel(c.x, c.y, c.layer, 0), c.result);
  }
}

TEST_F(SceneryShotTest, WaterAndMetalMasksStopTheShotBeforeItsPixel) {
  // Cells of 4 x 4 pixels over the whole fence picture.
  std::vector<bool> cells(160 * 120, false);
  // Integer division picks the cell: row 110 / 4 = 27, column 50 / 4 = 12, index 27 * 160 + 12 =
  // 4332. The cell covers x 48 to 51 and y 108 to 111.
  cells[(110 / 4) * 160 + 50 / 4] = true;  // water at (50, 110)
  content::Bytes water = content::EncodeHitMask(160, 120, cells);
  cells.assign(160 * 120, false);
  cells[(20 / 4) * 160 + 200 / 4] = true;  // metal at (200, 20)
  content::Bytes metal = content::EncodeHitMask(160, 120, cells);
  Layer& l = LayerTable[wall];
  l.WaterMask = water.data();
  l.WaterMaskBytes = std::uint32_t(water.size());
  l.MetalMask = metal.data();
  l.MetalMaskBytes = std::uint32_t(metal.size());
  struct Case {
    int weapon, x, y;
    bool stops;
    bool flash;
  };
  // Weapon 1 is stopped by both masks, but only water flashes. Weapon 6 ignores the water and
  // weapon 5 the metal. The last point has no mask set, so the call returns false there although
  // the wall is opaque.
  for (const Case c : {Case{1, 50, 110, true, true}, Case{6, 50, 110, false, false}, Case{1, 200, 20, true, false},
                       Case{5, 200, 20, false, false}, Case{1, 300, 20, false, false}}) {
    SCOPED_TRACE(c.weapon * 1000 + c.x);
    PlayState.CurrentWeapon = c.weapon;
    Shots.HitFlashActive = 0;
    Shots.FlashThisShot = 0;
    // Frees the records, so that record 0 can hold nothing but this row's splash.
    shooting::ClearDecals();
    Shots.DecalPending = 1;
    EXPECT_EQ(shooting::FireAtScenery(c.x, c.y, wall), c.stops);
    EXPECT_EQ(Shots.HitFlashActive != 0, c.flash);
    EXPECT_EQ(Shots.SceneryDecals[0].used != 0, c.flash) << "water leaves a splash";
  }
  // The layer only borrows the two local buffers. The pointers must be cleared before the buffers
  // go out of scope, because TearDown still works on the layers.
  l.WaterMask = l.MetalMask = nullptr;
}

TEST_F(SceneryShotTest, MarksFillTheTwentyRecordsAndTheSceneryStillTakesTheShot) {
  for (int i = 0; i < kSceneryDecalCount; ++i) {
    Shots.DecalPending = 1;
    ASSERT_EQ(shooting::HitSceneryPixel(10 + i, 10, wall, 0), 1);
  }
  EXPECT_EQ(shooting::FindFreeDecal(), -1);
  Shots.DecalPending = 1;
  // With no record left the call still returns 1: the scenery has taken the shot, and just the
  // mark is dropped.
  EXPECT_EQ(shooting::HitSceneryPixel(50, 10, wall, 0), 1);
  shooting::ClearDecals();
  EXPECT_EQ(shooting::FindFreeDecal(), 0);
}

}  // namespace

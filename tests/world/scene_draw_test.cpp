// Scene drawing: the order of the element passes between the layers, sort keys, clipping, hole marks and scorches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene_fixture.h"
#include "world/level/object.h"

namespace {

using scenefix::Solid;

constexpr std::uint16_t kSky = 0x001F, kHill = 0x07E0, kWall = 0xF800;

class SceneDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.Open()); }
  void TearDown() override { rig.Close(); }
  scenefix::SceneRig rig;
};

TEST_F(SceneDrawTest, ElementsAreDrawnBandByBandBetweenTheLayersAndOnlyVisibleOnesEnterTheHitOrder) {
  rig.AddLayer(80, 0, 0, 640, 480, Solid(kSky));
  rig.AddLayer(50, 0, 0, 640, 200, Solid(kHill));
  rig.AddLayer(50, 0, 100, 640, 200, Solid(kWall));  // the same depth: no pass between the two
  rig.AddLayer(20, 0, 400, 640, 80, Solid(kHill));
  const int behind = rig.AddElement(60, kActionFly, 10, 10, 8, 8, Solid(0x1111));
  const int stay = rig.AddElement(50, kActionStay, 100, 120, 8, 8, Solid(0x2222));  // over the wall's tile
  const int back = rig.AddElement(50, kActionStay, 200, 120, 8, 8, Solid(0x3333));
  const int front = rig.AddElement(50, kActionStay, 300, 120, 8, 8, Solid(0x4444));
  const int flyer = rig.AddElement(50, kActionFly, 400, 120, 8, 8, Solid(0x5555));  // ACTION <= 8 at a layer depth
  const int mid = rig.AddElement(30, kActionFly, 500, 120, 8, 8, Solid(0x6666));
  const int near = rig.AddElement(10, kActionFly, 600, 120, 8, 8, Solid(0x7777));
  const int away = rig.AddElement(10, kActionFly, 5000, 120, 8, 8, Solid(0x7777));  // off the view
  const int tooFar = rig.AddElement(90, kActionFly, 20, 20, 8, 8, Solid(0x7777));   // behind the last layer
  ElementTable[back].Sort = -1;
  ElementTable[front].Sort = 1;
  rig.Frame();
  const std::vector<std::uint16_t> expected = {std::uint16_t(behind), std::uint16_t(back),  std::uint16_t(stay),
                                               std::uint16_t(front),  std::uint16_t(flyer), std::uint16_t(mid),
                                               std::uint16_t(near)};
  EXPECT_EQ(rig.HitOrder(), expected);
  EXPECT_TRUE(SceneDraw.DrawnThisFrame[away]);
  EXPECT_FALSE(SceneDraw.DrawnThisFrame[tooFar]);
  EXPECT_EQ(rig.ViewPixel(102, 122), 0x2222) << "the element at the shared depth lies over the second layer";
  EXPECT_EQ(rig.ViewPixel(12, 12), kHill) << "drawn before the nearer layer that covers it";
  EXPECT_EQ(rig.ViewPixel(20, 350), kSky);
  EXPECT_EQ(rig.ViewPixel(50, 150), kWall);
}

TEST_F(SceneDrawTest, ASortZeroElementKeepsItsPlaceWhenItMovesUpWhileSortTwoFollowsItsBottomEdge) {
  rig.AddLayer(50, 0, 0, 64, 64, Solid(kSky));
  rig.AddLayer(20, 0, 0, 64, 64, Solid(0));
  const int low = rig.AddElement(50, kActionStay, 10, 100, 8, 8, Solid(0x1111));
  const int high = rig.AddElement(50, kActionStay, 30, 200, 8, 8, Solid(0x2222));
  rig.Frame();
  EXPECT_EQ(rig.HitOrder(), (std::vector<std::uint16_t>{std::uint16_t(low), std::uint16_t(high)}));
  rig.Place(high, 30, 50);  // above the other now
  rig.Frame();
  EXPECT_EQ(rig.HitOrder(), (std::vector<std::uint16_t>{std::uint16_t(low), std::uint16_t(high)}));
  ElementTable[high].Sort = 2;
  rig.Frame();
  EXPECT_EQ(rig.HitOrder(), (std::vector<std::uint16_t>{std::uint16_t(high), std::uint16_t(low)}));
}

TEST_F(SceneDrawTest, TilesAreClippedToTheViewAndTheirKeyShowsWhatLiesBehind) {
  SpriteObjectSettings.ScreenWidth = 64;
  SpriteObjectSettings.ScreenHeight = 48;
  rig.ClearTarget();
  rig.AddLayer(80, 0, 0, 100, 60, Solid(kSky));  // larger than the view
  // A tile whose last column is the key, scrolled to start 10 pixels left of the view, anchored 20 down.
  const int L = rig.AddLayer(40, 0, 0, 30, 30, [](int x, int) { return std::uint16_t(x == 29 ? 0 : kWall); });
  LayerTable[L].ScrollX = 100.0f;  // tenths
  LayerTable[L].OffsetY = 20;
  rig.Frame();
  EXPECT_EQ(rig.ViewPixel(0, 19), kSky);
  EXPECT_EQ(rig.ViewPixel(0, 20), kWall);
  EXPECT_EQ(rig.ViewPixel(18, 30), kWall);
  EXPECT_EQ(rig.ViewPixel(19, 30), kSky) << "the key column";
  EXPECT_EQ(rig.ViewPixel(20, 30), kSky);
  // Nothing was written outside the view.
  (void)LockDrawTarget();
  EXPECT_EQ(DisplayManager.DrawTargetPixels[(DisplayManager.ViewOriginY + 20) * DisplayManager.DrawTargetPitch +
                                            DisplayManager.ViewOriginX + 64],
            0);
  EXPECT_EQ(DisplayManager.DrawTargetPixels[(DisplayManager.ViewOriginY + 48) * DisplayManager.DrawTargetPitch +
                                            DisplayManager.ViewOriginX + 5],
            0);
  (void)UnlockDrawTarget();
  LayerTable[L].ShotState = 2;
  rig.Frame();
  EXPECT_EQ(rig.ViewPixel(0, 20), kSky) << "a layer shot away is not drawn";
}

// A hole picture: a w x h Image8 whose palette entry 1 has the tint amount a.
void PutHolePicture(int slot, int w, int h, std::uint16_t amount) {
  std::vector<std::uint16_t> palette(256, 0);
  palette[1] = amount;
  const content::Bytes b = content::WriteImage8(w, h, palette, std::vector<std::uint8_t>(std::size_t(w) * h, 1));
  ASSERT_LE(b.size(), kHoleFrameBytes);
  std::memcpy(SharedResources.HoleFrames[slot], b.data(), b.size());
}

class DecalDrawTest : public SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    for (int p = 0; p < kHoleFrameCount; ++p) PutHolePicture(p, 6, 6, 31);
    wall = rig.AddLayer(50, 0, 0, 256, 256, Solid(kWall), kLayerSolid);
    LayerTable[wall].ShootSing = 1;
  }
  // A pistol shot at (x, y) that makes a mark.
  void Shoot(int x, int y) {
    Shots.DecalPending = 1;
    ASSERT_EQ(shooting::HitSceneryPixel(x, y, wall, 0), 1);
  }
  int wall = 0;
};

TEST_F(DecalDrawTest, AHoleShowsTintedOverTheLayerAndIsBurntIntoTheTileOnceExceptInLevelsTwentyAndTwentyOne) {
  struct Case {
    int level;
    bool hole;
  };
  for (const Case c : {Case{5, true}, Case{20, false}, Case{21, false}}) {
    SCOPED_TRACE(c.level);
    PlayState.CurrentLevel = c.level;
    shooting::ClearDecals();
    Shoot(100, 120);
    const SceneryDecal& d = Shots.SceneryDecals[0];
    ASSERT_TRUE(d.used);
    ASSERT_EQ(d.kind, kDecalKindHole);
    rig.Frame();
    const std::uint16_t atHole = rig.ViewPixel(100 - 21 + 2, 120 - 33 + 2);
    EXPECT_EQ(atHole != kWall, c.hole);
    EXPECT_EQ(d.burnt, c.hole);
    EXPECT_EQ(d.used, 1) << "marks still live in every level";
  }
}

TEST_F(DecalDrawTest, AShotgunPelletLeavesOnlyAScorchAndRetiresAtOnce) {
  PlayState.CurrentWeapon = 2;
  for (int i = 0; i < 40 && !Shots.SceneryDecals[0].shotgun; ++i) {
    shooting::ClearDecals();
    Shoot(100, 120);
  }
  const SceneryDecal& d = Shots.SceneryDecals[0];
  ASSERT_TRUE(d.shotgun);
  ASSERT_EQ(d.stage, 8);
  rig.Frame();
  EXPECT_EQ(rig.ViewPixel(100 - 21 + 2, 120 - 33 + 2), kWall) << "no visible hole";
  EXPECT_FALSE(d.used);
  // The scorch sits at the mark's tile position + (18, 30) in the tile itself.
  Surface& s = SurfacePool[LayerTable[wall].Tiles[0][0].poolSlot];
  ASSERT_EQ(s.LockSurface(), 0);
  const std::uint16_t scorch = s.pixels[(120 - 33 + 30 + 1) * s.pitch + (100 - 21 + 18 + 1)];
  const std::uint16_t untouched = s.pixels[5 * s.pitch + 5];
  (void)s.UnlockSurface();
  EXPECT_NE(scorch, kWall);
  EXPECT_EQ(untouched, kWall);
}

TEST_F(DecalDrawTest, AScorchAtTheTilesEdgeStaysInsideTheSurface) {
  // Marks at the tile's edges: the scorch is clipped on the left and at the top, on the right, and
  // skipped where it would reach the bottom.
  Surface& s = SurfacePool[LayerTable[wall].Tiles[0][0].poolSlot];
  const auto tile = [&s](int x, int y) {
    EXPECT_EQ(s.LockSurface(), 0);
    const std::uint16_t p = s.pixels[y * s.pitch + x];
    (void)s.UnlockSurface();
    return p;
  };
  struct Case {
    int x, y;
    int burntX, burntY;  // a tile pixel the scorch covers, -1 none
    int keptX, keptY;    // one it must not reach
  };
  const int pitch = 256;
  for (const Case c : {Case{1, 1, 0, 0, 4, 4}, Case{255, 100, 255, 98, 0, 99}, Case{2, 254, -1, -1, 1, 255}}) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    shooting::ClearDecals();
    Shoot(c.x, c.y);
    rig.Frame();
    EXPECT_TRUE(Shots.SceneryDecals[0].burnt);
    if (c.burntX >= 0) { EXPECT_NE(tile(c.burntX, c.burntY), kWall); }
    EXPECT_EQ(tile(c.keptX, c.keptY), kWall);
  }
  EXPECT_EQ(s.pitch, pitch);
}

TEST_F(DecalDrawTest, MarksAgeEverySixthTickAndRetireAfterTheLastStage) {
  Shoot(100, 120);
  SceneryDecal& d = Shots.SceneryDecals[0];
  const int start = d.stage;
  ASSERT_GE(start, 3);
  ASSERT_LE(start, 5);
  for (PlayState.LogicTick = 1; PlayState.LogicTick <= 6; ++PlayState.LogicTick) drawing::AgeDecals();
  EXPECT_EQ(d.stage, start + 1);
  for (; d.used && PlayState.LogicTick < 200; ++PlayState.LogicTick) {
    drawing::AgeDecals();
    rig.Frame();
  }
  EXPECT_FALSE(d.used);
  EXPECT_GE(d.stage, 8);
}

// A layer picture as the content writer cuts it: every cell lands where it lies in the picture, a cell trimmed
// to its opaque part too, so the layer covers the whole view and a shot finds the pixel it aims at.
TEST_F(SceneDrawTest, AWrittenLayerPictureCoversTheViewInEveryCellAndIsShotWhereItLies) {
  constexpr int kW = 768, kH = 512;
  const auto colour = [](int x, int y) {
    if (x >= 256 && x < 300 && y < 256) return std::uint16_t(0);  // the second cell's opaque part starts at 44
    return std::uint16_t(0x0841 * (1 + x / 256 + 3 * (y / 256)) + (x & 7));
  };
  std::vector<std::uint16_t> px(std::size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) px[std::size_t(y) * kW + x] = colour(x, y);
  std::vector<std::uint8_t> file = content::WriteTiledPicture(0, kW, kH, px, 256, 256, {});
  ASSERT_FALSE(file.empty());
  file.resize(file.size() + 4, 0);
  Layers.LayerCount = 1;
  LayerTable[0].Depth = 80;
  LayerTable[0].ScrollX = 70.0f;  // seven pixels into the picture (tenths)
  Layers.LayerPictures[0] = file.data();
  Layers.LayerPictureBytes[0] = static_cast<std::uint32_t>(file.size());
  level::BuildLevelSurfaces(1);
  EXPECT_EQ(LayerTable[0].Tiles[0][1].x, 44);
  EXPECT_EQ(LayerTable[0].Tiles[0][1].width, 212);
  const std::uint16_t stale = 0xFFFF;
  if (LockDrawTarget() == 0) {
    for (int y = 0; y < 1024 && y < DisplayManager.DrawTargetLockHeight; ++y)
      std::fill_n(DisplayManager.DrawTargetPixels + std::size_t(y) * DisplayManager.DrawTargetPitch,
                  DisplayManager.DrawTargetPitch, stale);
    (void)UnlockDrawTarget();
  }
  rig.Frame();
  const std::vector<std::uint16_t> view = rig.View();
  ASSERT_EQ(view.size(), std::size_t(SpriteObjectSettings.ScreenWidth) * SpriteObjectSettings.ScreenHeight);
  int wrong = 0;
  for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
    for (int x = 0; x < SpriteObjectSettings.ScreenWidth; ++x) {
      const std::uint16_t want = colour(x + 7, y);
      if (view[std::size_t(y) * SpriteObjectSettings.ScreenWidth + x] != (want ? want : stale)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  Shots.DecalPending = 1;
  EXPECT_EQ(shooting::HitSceneryPixel(400, 100, 0, 0), 1) << "a pixel of the trimmed cell";
  Shots.DecalPending = 1;
  EXPECT_EQ(shooting::HitSceneryPixel(260, 100, 0, 0), 0) << "the cell's transparent edge";
  Layers.LayerPictures[0] = nullptr;
  Layers.LayerPictureBytes[0] = 0;
}

}  // namespace

// ---- the golden frame ----
// The expected picture is tests/world/golden/scene_frame.ppm; run the test with TRX_REWRITE_GOLDEN=1 to write it
// anew from the current drawing (then look at it before committing it).

namespace {

std::string GoldenPath() { return std::string(TRX_WORLD_GOLDEN_DIR) + "/scene_frame.ppm"; }

void WritePpm(const std::string& path, int w, int h, const std::vector<std::uint16_t>& px) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (const std::uint16_t p : px) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    const unsigned char rgb[3] = {static_cast<unsigned char>((r << 3) | (r >> 2)),
                                  static_cast<unsigned char>((g << 2) | (g >> 4)),
                                  static_cast<unsigned char>((b << 3) | (b >> 2))};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

// The picture back in RGB565 (the expansion above is undone exactly); empty when unreadable.
std::vector<std::uint16_t> ReadPpm(const std::string& path, int w, int h) {
  std::vector<std::uint16_t> px;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return px;
  int fw = 0, fh = 0, max = 0;
  if (std::fscanf(f, "P6 %d %d %d", &fw, &fh, &max) == 3 && fw == w && fh == h && max == 255 && std::fgetc(f) == '\n') {
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size())
      for (std::size_t i = 0; i < rgb.size(); i += 3)
        px.push_back(std::uint16_t(((rgb[i] >> 3) << 11) | ((rgb[i + 1] >> 2) << 5) | (rgb[i + 2] >> 3)));
  }
  std::fclose(f);
  return px;
}

TEST_F(SceneDrawTest, AFrameOfKeyedClippedTilesAndSpritesMatchesTheGoldenPicture) {
  SpriteObjectSettings.ScreenWidth = 64;
  SpriteObjectSettings.ScreenHeight = 48;
  rig.ClearTarget();
  rig.AddLayer(80, 0, 0, 96, 64, [](int x, int y) { return std::uint16_t(((y / 4) << 11) | ((x / 2) << 5) | 12); });
  // Hills with a keyed sky line, scrolled by 7.5 pixels and anchored 20 pixels down.
  const int hills = rig.AddLayer(50, 3, 0, 90, 40, [](int x, int y) {
    return std::uint16_t(y < 8 + (x * 7 % 11) ? 0 : 0x2C00 + ((x + y) & 7) * 0x20);
  });
  LayerTable[hills].ScrollX = 75.0f;
  LayerTable[hills].OffsetY = 20;
  rig.AddLayer(20, 0, 40, 64, 8, [](int x, int) { return std::uint16_t(x % 8 < 5 ? 0x8410 : 0); });
  // A ringed bird half off the left edge in the far band, a square in front of the hills.
  rig.AddElement(60, kActionFly, -6, 10, 14, 14, [](int x, int y) {
    const int dx = x - 7, dy = y - 7;
    return std::uint16_t(dx * dx + dy * dy < 20 && dx * dx + dy * dy > 6 ? 0xFFE0 : 0);
  });
  rig.AddElement(30, kActionFly, 40, 30, 10, 12, [](int x, int y) { return std::uint16_t(x == y ? 0 : 0xF81F); });
  rig.Frame();
  const std::vector<std::uint16_t> view = rig.View();
  ASSERT_EQ(view.size(), std::size_t(64 * 48));
  if (const char* env = std::getenv("TRX_REWRITE_GOLDEN"); env && *env == '1') {
    WritePpm(GoldenPath(), 64, 48, view);
    GTEST_SKIP() << "rewrote " << GoldenPath();
  }
  const std::vector<std::uint16_t> expected = ReadPpm(GoldenPath(), 64, 48);
  ASSERT_EQ(expected.size(), view.size()) << "missing or unreadable " << GoldenPath();
  int differ = 0, first = -1;
  for (std::size_t i = 0; i < view.size(); ++i)
    if (view[i] != expected[i]) {
      if (first < 0) first = int(i);
      ++differ;
    }
  EXPECT_EQ(differ, 0) << "first at (" << first % 64 << ", " << first / 64 << ")";
}

}  // namespace

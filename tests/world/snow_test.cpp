// Snow and particles: the sine table, flakes that wrap or leave, the menu's freeze, the particle pool and its motion.
#include <gtest/gtest.h>

#include <vector>

#include "os/rand.h"
#include "scene_fixture.h"
#include "world/level/object.h"

namespace {

// Drives the snow and the particles through their global state in Snow and checks positions,
// counts and drawn pixels. SetUp lends the snow an element's sprite object and three frame slots,
// as DrawSnowLayer needs them for drawing. A snow test then calls InitSnow, plants flakes by
// writing their fields, and steps with DrawSnowLayer, which both moves and draws, or with a whole
// frame. Particles need no flakes: ClearParticles empties the pool, AddParticle fills it and
// MoveParticles advances it.
class SnowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.Open());
    os::SeedRand(1);
    // The snow's object and its three frames (one per layer), as the SNOW element registers them.
    flake = content::WriteSpriteFile(1, content::WriteImage16(2, 2, std::vector<std::uint16_t>(4, kFlake)), {}, 0x10);
    // The slots point into the flake member without owning it, so flake must outlive their use;
    // TearDown clears them before the fixture is destroyed.
    for (int i = 0; i < 3; ++i) {
      SpriteSlotTable[kFrame + i] = flake.data();
      LevelResources.SpriteSlotBytes[kFrame + i] = std::uint32_t(flake.size());
    }
    // Placed at (-100, -100), the element itself stays out of view and cannot be mistaken for a
    // flake.
    const int e = rig.AddElement(30, kActionSnow, -100, -100, 2, 2, scenefix::Solid(kFlake));
    BehaviourValues.SnowSprite = ElementTable[e].SpriteObjectSlot;
    BehaviourValues.SnowFrame = kFrame;
    BehaviourValues.SnowRegistered = 1;
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) SpriteSlotTable[kFrame + i] = nullptr;
    rig.Close();
  }
  static constexpr int kFrame = 50;
  static constexpr std::uint16_t kFlake = 0xFFFF;
  scenefix::SceneRig rig;
  content::Bytes flake;
};

TEST_F(SnowTest, TheSineTableUsesThreePointOneFour) {
  drawing::InitSnow();
  struct Case {
    int v, value;
  };
  // The values fit ten times the sine, cut toward zero. With 3.14 for pi, 90 degrees gives just
  // under 10 and is cut to 9, and 30 degrees gives 4.998 and is cut to 4. A more exact pi would
  // change these entries.
  for (const Case c : {Case{0, 0}, Case{30, 4}, Case{90, 9}, Case{180, 0}, Case{181, 0}, Case{270, -9}, Case{359, 0}})
    EXPECT_EQ(Snow.SnowSineTable[c.v], c.value) << c.v;
}

TEST_F(SnowTest, FlakeCountsAreHalvedInTheMenuLevelAndStartOffTheField) {
  for (const auto& [level, counts] :
       {std::pair{5, std::vector<int>{300, 150, 150}}, std::pair{12, std::vector<int>{150, 75, 75}}}) {
    PlayState.CurrentLevel = level;
    drawing::InitSnow();
    EXPECT_EQ(std::vector<int>(Snow.SnowFlakeCount, Snow.SnowFlakeCount + 3), counts) << level;
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < Snow.SnowFlakeCount[s]; ++i) {
        const SnowFlake& f = Snow.SnowLayer[s].flakes[i];
        ASSERT_EQ(f.x, kSnowFlakeOff);
        ASSERT_TRUE(f.fall >= 2 && f.fall <= 4);
        // Heights spread over twice the field, from -SnowMaxY up to but not including SnowMaxY, so
        // the flakes do not all arrive at once.
        ASSERT_TRUE(f.y >= -Snow.SnowMaxY[s] && f.y < Snow.SnowMaxY[s]);
      }
  }
}

TEST_F(SnowTest, FlakesEnterAtTheTopWhileSnowFallsAndLeaveForGoodOnceItStops) {
  drawing::InitSnow();
  const auto onField = [] {
    int n = 0;
    // A waiting flake holds kSnowFlakeOff in x, so an x below half of that counts as on the field.
    for (int i = 0; i < Snow.SnowFlakeCount[0]; ++i) n += Snow.SnowLayer[0].flakes[i].x < kSnowFlakeOff / 2;
    return n;
  };
  for (int frame = 0; frame < 600; ++frame) drawing::DrawSnowLayer(0);
  EXPECT_GT(onField(), 100);
  // From here on a flake that reaches the bottom is not sent in again, so the count must run down
  // to zero.
  Snow.SnowFalling = 0;
  // The slowest flake needs (SnowMaxY - SnowMinY) / 2 frames to reach the bottom again.
  const int frames = (Snow.SnowMaxY[0] - Snow.SnowMinY[0]) / 2 + 2;
  for (int frame = 0; frame < frames; ++frame) drawing::DrawSnowLayer(0);
  EXPECT_EQ(onField(), 0);
}

TEST_F(SnowTest, AMenuOrTheScrollLockFreezesTheSnowButItIsStillDrawn) {
  drawing::InitSnow();
  Snow.SnowLayer[0].flakes[0].x = 1000;  // 100 pixels
  Snow.SnowLayer[0].flakes[0].y = 100;
  SpriteObject* o = SpriteObjectTable[BehaviourValues.SnowSprite];
  o->parallax = 0;
  // The first pass freezes with the menu and the second with the scroll lock, so each is proved
  // alone.
  for (int freeze = 0; freeze < 2; ++freeze) {
    PlayState.MenuOverlay = freeze == 0;
    PlayState.ScrollLockTicks = freeze == 1 ? 5 : 0;
    // Wipes the previous pass's flake; the white pixel must come from this draw.
    rig.ClearTarget();
    const SnowFlake before = Snow.SnowLayer[0].flakes[0];
    const std::int32_t tick = Snow.SnowTick;
    drawing::DrawSnowLayer(0);
    EXPECT_EQ(Snow.SnowLayer[0].flakes[0].x, before.x);
    EXPECT_EQ(Snow.SnowLayer[0].flakes[0].y, before.y);
    EXPECT_EQ(Snow.SnowTick, tick);
    EXPECT_EQ(rig.ViewPixel(100, 100), kFlake) << freeze;
    EXPECT_FALSE(o->visible) << "the element that lends its object is not shown as well";
  }
  PlayState.MenuOverlay = 0;
  PlayState.ScrollLockTicks = 0;
  // With both freezes lifted a single draw is enough, since a flake falls by at least 2.
  drawing::DrawSnowLayer(0);
  EXPECT_NE(Snow.SnowLayer[0].flakes[0].y, 100);
}

TEST_F(SnowTest, TheSnowLayersFallJustInFrontOfTheirLayers) {
  scenefix::SceneRig& r = rig;
  r.AddLayer(80, 0, 0, 640, 480, scenefix::Solid(0x001F));
  r.AddLayer(40, 0, 0, 640, 480, scenefix::Solid(0x07E0));  // hides the snow at 60 and 69
  drawing::InitSnow();
  // Puts one flake of each snow layer on the same pixel, so the depth order decides what shows
  // there.
  for (int s = 0; s < 3; ++s) {
    Snow.SnowLayer[s].flakes[0].x = 1000;
    Snow.SnowLayer[s].flakes[0].y = 100;
  }
  SpriteObjectTable[BehaviourValues.SnowSprite]->parallax = 0;
  // The menu freeze keeps the planted flakes in place while the frames are drawn.
  PlayState.MenuOverlay = 1;
  r.Frame();
  EXPECT_EQ(r.ViewPixel(100, 100), kFlake) << "the layer at 30 falls in front of the layer at 40";
  Snow.SnowLayer[0].flakes[0].x = kSnowFlakeOff;
  r.Frame();
  EXPECT_EQ(r.ViewPixel(100, 100), 0x07E0);
}

TEST_F(SnowTest, ParticlesFillTheFiftySlotsAndAFullPoolTakesNoMore) {
  drawing::ClearParticles();
  for (int i = 0; i < kParticleCount; ++i) drawing::AddParticle(100, 200, 30, true, 0, 0);
  EXPECT_EQ(Snow.Particles[kParticleCount - 1].life, 9);
  const Particle last = Snow.Particles[kParticleCount - 1];
  // The pool is full, so this particle must vanish without replacing an old one: x stays 100 in
  // all slots.
  drawing::AddParticle(500, 500, 10, true, 5, 5);
  for (const Particle& p : Snow.Particles) EXPECT_EQ(p.x, 100);
  EXPECT_EQ(Snow.Particles[kParticleCount - 1].y, last.y);
  // A life of -1 marks a slot as free, so the next particle must land in slot 7. Passing false
  // instead of true scatters it around the given point, here x from 480 to 519.
  Snow.Particles[7].life = -1;
  drawing::AddParticle(500, 500, 10, false, 5, 5);
  EXPECT_EQ(Snow.Particles[7].life, 9);
  EXPECT_TRUE(Snow.Particles[7].x >= 480 && Snow.Particles[7].x < 520);
}

TEST_F(SnowTest, ParticlesRiseSlowDownAndExpire) {
  drawing::ClearParticles();
  drawing::AddParticle(100, 200, 30, true, 35, 0);
  Particle& p = Snow.Particles[0];
  PlayState.LogicTick = 1;
  drawing::MoveParticles();
  // Speeds are in tenths of a pixel: 35 moves x by 3, the fraction being cut. The step then takes
  // 1 off vx and pulls vy from 0 to -1, which is upward.
  EXPECT_EQ(p.x, 103);
  EXPECT_EQ(p.vx, 34);
  EXPECT_EQ(p.vy, -1);
  PlayState.MenuOverlay = 1;
  drawing::MoveParticles();
  EXPECT_EQ(p.x, 103) << "a menu stops them";
  PlayState.MenuOverlay = 0;
  // The tick limit ends the loop if the particle fails to expire. By then vy has stopped at -20
  // and vx at 0.
  for (PlayState.LogicTick = 2; p.life >= 0 && PlayState.LogicTick < 2000; ++PlayState.LogicTick)
    drawing::MoveParticles();
  EXPECT_EQ(p.life, -1);
  EXPECT_EQ(p.vy, -20);
  EXPECT_EQ(p.vx, 0);
}

}  // namespace

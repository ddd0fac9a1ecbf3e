// The harbour (level 9) and the hen house (level 10) of the demo, loaded from the shipped set and played by
// the round tick with real shots at the screen: the quay keeps bullet holes and the water splashes, the yard's
// tin rings, the seaplane drones while it flies, the big crate is drawn to its scale, the pennants must be
// shot down, and the geese fly in their V and pay the set's bonus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/frame_anim.h"
#include "graphics/sprite_object.h"
#include "shell/round_rules_fixture.h"
#include "shell/weapon_fixture.h"
#include "world/behaviour/state.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::RoundRules;
using round_rules::SoundingRoundRules;

// Whether the layer's mask is set where the screen point falls in the main layer's picture.
bool MaskAt(const std::uint8_t* mask, std::size_t bytes, int x, int y) {
  const Layer& l = LayerTable[Layers.MainLayer];
  const int px = static_cast<int>(std::trunc(l.ScrollX / 10.0f)) - l.OffsetX + x;
  const int py = static_cast<int>(std::trunc(l.ScrollY / 10.0f)) - l.OffsetY + y;
  return MaskHit(mask, bytes, px, py);
}
// Every hole mark seen in a frame since the last Begin: a mark lives until it has been burnt into its tile.
std::vector<SceneryDecal> marksSeen;
void CollectMarks() {
  for (const SceneryDecal& d : Shots.SceneryDecals) {
    if (!d.used) continue;
    bool known = false;
    for (const SceneryDecal& m : marksSeen)
      known = known || (m.shotX == d.shotX && m.shotY == d.shotY && m.kind == d.kind && m.layer == d.layer);
    if (!known) marksSeen.push_back(d);
  }
}
const SpriteObject* SpriteOf(std::int32_t slot) {
  const Element& e = ElementTable[slot];
  return e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount ? SpriteObjectTable[e.SpriteObjectSlot]
                                                                            : nullptr;
}

// The rounds of the shipped levels, with or without a sound device.
template <class Rounds>
class LateLevels : public Rounds {
 protected:
  void SetUp() override {
    Rounds::SetUp();
    Rounds::eachFrame = CollectMarks;
  }
  // The level's round begun and its fade-in over, the pistol in hand and hitting where it aims.
  static void Begin(std::int32_t level) {
    Rounds::LoadAndPlay(level);
    Rounds::Frames(60);
    weaponfix::Arm(1, 9);
    WeaponSplash[1] = WeaponSplashHalf[1] = 0;
    marksSeen.clear();
  }
  // A press of the left button at the screen point, and the frames the shot takes.
  static void PressAt(int x, int y) {
    InputLayer.MouseX = x;
    InputLayer.MouseY = y;
    ASSERT_TRUE(Rounds::PressUntilShot()) << "no shot";
  }
};
using DemoLateLevels = LateLevels<RoundRules>;
using DemoLateSounds = LateLevels<SoundingRoundRules>;

// A shot into the harbour water splashes (a splash mark and the hit flash); one on the pier beside it
// leaves a bullet hole in the quay.
TEST_F(DemoLateLevels, TheHarbourWaterSplashesAndTheQuayKeepsItsHoles) {
  try {
    Begin(9);
    const Layer& main = LayerTable[Layers.MainLayer];
    ASSERT_NE(main.WaterMask, nullptr) << "the harbour has a water mask";
    EXPECT_EQ(main.ShootSing, 1);
    const int waterX = 200, waterY = 440, pierX = 330, pierY = 410;
    ASSERT_TRUE(MaskAt(main.WaterMask, main.WaterMaskBytes, waterX, waterY)) << "open water under the quay";
    ASSERT_FALSE(MaskAt(main.WaterMask, main.WaterMaskBytes, pierX, pierY)) << "the pier is dry";

    PressAt(waterX, waterY);
    ASSERT_EQ(marksSeen.size(), 1u) << "the water takes the shot";
    EXPECT_EQ(marksSeen[0].kind, kDecalKindSplash);
    EXPECT_EQ(marksSeen[0].layer, Layers.MainLayer);

    const std::int32_t score = Points.Score;
    PressAt(pierX, pierY);
    EXPECT_EQ(Points.Score, score) << "the pier is no target";
    ASSERT_EQ(marksSeen.size(), 2u) << "the pier keeps a mark";
    EXPECT_EQ(marksSeen[1].kind, kDecalKindHole);
    EXPECT_EQ(marksSeen[1].layer, Layers.MainLayer);
    EXPECT_EQ(marksSeen[1].shotX, pierX);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The yard's water tank is tin: a shot at it ricochets and leaves no hole, where the yard beside it keeps one.
TEST_F(DemoLateSounds, TheYardsTinRingsWithARicochet) {
  try {
    Begin(10);
    const Layer& main = LayerTable[Layers.MainLayer];
    ASSERT_NE(main.MetalMask, nullptr) << "the yard has a metal mask";
    const int tankX = 380, tankY = 340;
    ASSERT_TRUE(MaskAt(main.MetalMask, main.MetalMaskBytes, tankX, tankY)) << "the tank";
    const auto ringing = [] {
      int n = 0;
      for (const std::int32_t v : RicochetVoices) n += Playing(v);
      return n;
    };
    ASSERT_EQ(ringing(), 0);
    InputLayer.MouseX = tankX;
    InputLayer.MouseY = tankY;
    const std::int32_t before = Shot.Round.ShotCount;
    PlayState.RawLeftButton = 1;
    bool rang = false;
    for (int i = 0; i < 20 && !rang; ++i) {
      Frame();
      PlayState.RawLeftButton = i < 2 ? 1 : 0;
      rang = ringing() > 0;
    }
    EXPECT_GT(Shot.Round.ShotCount, before);
    EXPECT_TRUE(rang) << "a ricochet";
    EXPECT_TRUE(marksSeen.empty()) << "the tin takes no hole";
    PlayState.RawLeftButton = 0;
    Frames(30);
    // The barn wall left of the tank is wood.
    PressAt(150, 330);
    ASSERT_EQ(marksSeen.size(), 1u);
    EXPECT_EQ(marksSeen[0].kind, kDecalKindHole);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

bool SeaplaneInView() {
  const std::int32_t s = spawning::FindElementByName("SEAPLANE1");
  if (s < 0) return false;
  const Element& e = ElementTable[s];
  const SpriteObject* o = e.SpriteObjectSlot >= 0 ? SpriteObjectTable[e.SpriteObjectSlot] : nullptr;
  return e.Action == kActionFly && !e.Hidden && o && o->visible;
}

// The seaplane's engine drones from its loop while it flies in view, and goes on past its own length.
TEST_F(DemoLateSounds, TheSeaplaneDronesWhileItFlies) {
  try {
    Begin(9);
    const std::int32_t s = spawning::FindElementByName("SEAPLANE1");
    ASSERT_GE(s, 0);
    ASSERT_TRUE(PlayUntil(SeaplaneInView, 60 * 60)) << "the seaplane never came";
    Frames(3);
    const Element& e = ElementTable[s];
    EXPECT_EQ(e.LoopSoundOn, 1);
    ASSERT_GT(e.LoopSoundId, 0);
    EXPECT_TRUE(Playing(e.LoopSoundId));
    Frames(60);  // longer than one pass of the loop
    if (SeaplaneInView()) { EXPECT_TRUE(Playing(e.LoopSoundId)) << "the drone loops"; }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The big crate is drawn at its SCALE, the others at their frames' size.
TEST_F(DemoLateLevels, TheBigCrateIsDrawnToItsScale) {
  try {
    Begin(9);
    const std::int32_t big = spawning::FindElementByName("CRATE3"), plain = spawning::FindElementByName("CRATE1");
    ASSERT_GE(big, 0);
    ASSERT_GE(plain, 0);
    ASSERT_NE(SpriteOf(big), nullptr);
    ASSERT_NE(SpriteOf(plain), nullptr);
    ASSERT_GT(SpriteOf(plain)->frameWidth, 0);
    EXPECT_EQ(SpriteOf(big)->frameWidth, static_cast<int>(SpriteOf(plain)->frameWidth * 1.6));
    EXPECT_EQ(SpriteOf(big)->frameHeight, static_cast<int>(SpriteOf(plain)->frameHeight * 1.6));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The three pennants must be killed: each counts until its shot has played its recipe to the end, which
// strikes it off.
TEST_F(DemoLateLevels, ThePennantsMustBeShotDown) {
  try {
    Begin(9);
    std::vector<std::int32_t> pennants;
    for (const char* name : {"PENNANT1", "PENNANT2", "PENNANT3"}) {
      pennants.push_back(spawning::FindElementByName(name));
      ASSERT_GE(pennants.back(), 0) << name;
      EXPECT_EQ(ElementTable[pennants.back()].MustBeKill, 1) << name;
    }
    for (std::size_t k = 0; k < pennants.size(); ++k) {
      const std::int32_t before = BehaviourValues.MustKillDeaths;
      static std::int32_t watchedPennant;
      watchedPennant = pennants[k];
      ASSERT_TRUE(ShootUntil(
          pennants[k], [] { return ElementTable[watchedPennant].MustBeKill == 0; }, 600))
          << "pennant " << k << " still counts";
      EXPECT_EQ(BehaviourValues.MustKillDeaths, before + 1);
      ReloadIfEmpty();
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

bool SkeinFlying() {
  int n = 0;
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
    const Element& e = ElementTable[i];
    n += e.InLayout && e.Action == kActionFly && !e.Hidden && e.X < 9000.0f;
  }
  return n == 5;
}

// The skein flies as its grid draws it, the geese behind the leader in a V; shot to the last goose, the set
// pays its bonus.
TEST_F(DemoLateLevels, TheGeeseFlyInTheirVAndPayTheSetsBonus) {
  try {
    Begin(10);
    std::vector<std::int32_t> skein;
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
      if (ElementTable[i].InLayout) skein.push_back(i);
    ASSERT_EQ(skein.size(), 5u) << "the leader and four geese";
    ASSERT_TRUE(PlayUntil(SkeinFlying, 60 * 90)) << "the skein never flew";
    // The leader is the grid's own object; the others lie behind it, two above and two below.
    const Element& leader = ElementTable[skein[0]];
    int above = 0, below = 0;
    for (std::size_t k = 1; k < skein.size(); ++k) {
      const Element& g = ElementTable[skein[k]];
      EXPECT_GT(std::abs(g.X - leader.X), 100.0f) << k;
      EXPECT_LT((g.X - leader.X) * static_cast<float>(leader.Speed), 0.0f) << "goose " << k << " is behind";
      above += g.Y < leader.Y;
      below += g.Y > leader.Y;
    }
    EXPECT_EQ(above, 2);
    EXPECT_EQ(below, 2);

    const std::int32_t start = Points.Score;
    for (const std::int32_t g : skein) {
      Frames(30);
      ReloadIfEmpty();
      ShootAt(g);
    }
    Frames(40);  // the next check of the sets
    EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLayoutPaid], 1u);
    EXPECT_GE(Points.Score - start, 5 * 30 + 100) << "the geese and the set's bonus";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The egg's guard: two neighbouring stakes shot over knock the shield between them off; with all five
// off the twig fence opens and the big egg, which took no shot before, can be shot and pays.
TEST_F(DemoLateLevels, StakesShotOverOpenTheBigEgg) {
  try {
    Begin(10);
    std::int32_t stakes[5], shields[5];
    for (int i = 0; i < 5; ++i) {
      stakes[i] = spawning::FindElementByName(("PALW" + std::to_string(i + 1) + "E").c_str());
      shields[i] = spawning::FindElementByName(("PALW" + std::to_string(i + 1) + "PR").c_str());
      ASSERT_GE(stakes[i], 0);
      ASSERT_GE(shields[i], 0);
    }
    const std::int32_t egg = spawning::FindElementByName("JAJO"), fence = spawning::FindElementByName("JAJOFIELD");
    ASSERT_GE(egg, 0);
    ASSERT_GE(fence, 0);
    EXPECT_EQ(ElementTable[egg].Destroyable, 0);
    static std::int32_t stake;
    const auto over = [](int i) {
      stake = i;
      return ShootUntil(
          i, [] { return ElementTable[stake].FlyFrame == 1; }, 600);
    };
    const auto knocked = [&](int i) { return ElementTable[shields[i]].FlyFrame >= 1; };
    ASSERT_TRUE(over(stakes[0]));
    ASSERT_TRUE(over(stakes[1]));
    Frames(60);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(knocked(i), i == 1) << "stakes 1 and 2 knock shield 2 off only, not " << i;
    EXPECT_EQ(ElementTable[fence].FlyFrame, 0);
    for (int i = 2; i < 5; ++i) {
      ReloadIfEmpty();
      ASSERT_TRUE(over(stakes[i])) << i;
    }
    Frames(60);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(knocked(i)) << i;
    EXPECT_EQ(ElementTable[fence].FlyFrame, 4) << "the fence opens";
    ASSERT_EQ(ElementTable[egg].Destroyable, 1);
    const std::int32_t score = Points.Score;
    ReloadIfEmpty();
    ShootAt(egg);
    EXPECT_GE(Points.Score - score, 100) << "the big egg pays";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The weathercock holds while shot until its hold (its energy gauge) falls below half, the level's first
// MAMAPAR value; then it is bent, and the next shot knocks it loose to swing on its pin.
TEST_F(DemoLateLevels, TheWeathercockBendsBelowHalfItsHoldAndThenSwingsLoose) {
  try {
    Begin(10);
    static std::int32_t cock;
    cock = spawning::FindElementByName("MK0");
    ASSERT_GE(cock, 0);
    const Element& e = ElementTable[cock];
    ASSERT_EQ(e.InitialEnergy, 4);
    ASSERT_EQ(LevelObjects.Params.MamaPar[0], 50);
    Frames(30);
    EXPECT_EQ(e.FlyFrame, 0) << "whole, it stands";
    for (int hits = 1; hits <= 2; ++hits) {
      static std::int32_t energy;
      energy = 4 - hits;
      ASSERT_TRUE(ShootUntil(
          cock, [] { return ElementTable[cock].Energy == energy; }, 600))
          << hits;
      Frames(30);
      EXPECT_EQ(e.FlyFrame, 0) << "at " << e.Energy * 100 / e.InitialEnergy << " % it still stands";
      ReloadIfEmpty();
    }
    ASSERT_TRUE(ShootUntil(
        cock, [] { return ElementTable[cock].Energy == 1; }, 600));
    ASSERT_TRUE(PlayUntil([] { return ElementTable[cock].FlyFrame == 1; }, 60)) << "bent below half";
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        cock, [] { return ElementTable[cock].FlyFrame == 5; }, 600))
        << "knocked loose";
    const float x = e.X, y = e.Y;
    bool swung = false;
    for (int i = 0; i < 60 && !swung; ++i) {
      Frame();
      swung = e.X != x || e.Y != y;
    }
    EXPECT_TRUE(swung) << "it swings on its pin";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

bool CarrierFlying() {
  const std::int32_t s = spawning::FindElementByName("CLOCKPELICAN");
  if (s < 0) return false;
  const Element& e = ElementTable[s];
  const SpriteObject* o = SpriteOf(s);
  return e.Action == kActionFly && !e.Hidden && o && o->visible;
}

// Against the clock a pelican brings a stopwatch out of the level's time bonus; shot, it lets the watch fall
// and the round clock gains the watch's seconds. Clearing the wave, it never comes.
TEST_F(DemoLateLevels, APelicanBringsTimeOnlyAgainstTheClock) {
  try {
    PlayState.GameMode = kGameModeAgainstClock;
    Begin(9);
    const std::int32_t carrier = spawning::FindElementByName("CLOCKPELICAN");
    ASSERT_GE(carrier, 0);
    ASSERT_TRUE(spawning::IsTimeBonusCarrier(ElementTable[carrier]));
    ASSERT_TRUE(PlayUntil(CarrierFlying, 60 * 60)) << "the pelican never came";
    const Element& e = ElementTable[carrier];
    ASSERT_GE(e.CarryChoice, 0);
    ASSERT_LE(e.CarryChoice, 5);
    const int seconds[6] = {5, 10, 15, 20, 30, 45};
    const int gain = seconds[e.CarryChoice];
    const Element& watch = ElementTable[e.CarrierIndex + 3 * e.CarryChoice];
    EXPECT_EQ(std::string(watch.Name).substr(0, 4), e.CarryChoice == 0 ? "XIME" : "TIME");
    EXPECT_LT(std::abs(watch.Y - e.Y), 200.0f) << "the watch hangs from the pelican";
    const int before = PlayState.RoundSeconds.load();
    ShootAt(carrier);
    EXPECT_GE(PlayState.RoundSeconds.load(), before + gain - 2) << gain << " seconds more";
    EXPECT_LE(PlayState.RoundSeconds.load(), before + gain);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(DemoLateLevels, ClearingTheWaveNoPelicanBringsTime) {
  try {
    Begin(9);
    ASSERT_EQ(PlayState.GameMode, 0);
    const std::int32_t carrier = spawning::FindElementByName("CLOCKPELICAN");
    ASSERT_GE(carrier, 0);
    EXPECT_FALSE(PlayUntil(
        [] { return ElementTable[spawning::FindElementByName("CLOCKPELICAN")].Action == kActionFly; }, 60 * 25));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

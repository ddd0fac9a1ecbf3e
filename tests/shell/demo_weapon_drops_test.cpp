// The demo levels' hot-air balloons that bring the flamer and the laser, the smoke of what the flamer burns and the
// orchard's snow, played through the real load and round tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "graphics/sprite_object.h"
#include "shell/round_rules_fixture.h"
#include "shell/weapon_fixture.h"
#include "world/behaviour/state.h"
#include "world/drawing/snow.h"
#include "world/level/object.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::RoundRules;

constexpr std::int32_t kLaser = 5, kFlamer = 6;

class DemoWeaponDrops : public RoundRules {
 protected:
  static const SpriteObject* SpriteOf(const Element& e) {
    return e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount ? SpriteObjectTable[e.SpriteObjectSlot]
                                                                              : nullptr;
  }
  static bool Shown(const Element& e) {
    const SpriteObject* o = SpriteOf(e);
    return e.Active && !e.Hidden && o && o->visible && o->frame && o->preparedWidth > 0;
  }
  static int LiveParticles() {
    return static_cast<int>(std::count_if(std::begin(Snow.Particles), std::end(Snow.Particles),
                                          [](const Particle& p) { return p.life >= 0; }));
  }
  // The pointer at the edge the watched element lies beyond, as a player scrolls after it.
  static void Follow() {
    const SpriteObject* o = SpriteOf(ElementTable[watched]);
    if (!o) return;
    const int w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
    const int x = o->screenX + o->preparedWidth / 2, y = o->screenY + o->preparedHeight / 2;
    InputLayer.MouseX = x < w / 4 ? 2 : x > w * 3 / 4 ? w - 3 : w / 2;
    InputLayer.MouseY = y < h / 4 ? 2 : y > h * 3 / 4 ? h - 3 : h / 2;
  }
  // The level's balloon waited for in view and shot: true once it gave weapon `weapon`.
  static void ShootTheBalloonFor(std::int32_t weapon) {
    static std::int32_t wanted;
    wanted = weapon;
    watched = spawning::FindElementByName("HOTAIR1");
    ASSERT_GE(watched, 0);
    eachFrame = Follow;
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << "the balloon never came into view";
    eachFrame = nullptr;
    EXPECT_FALSE(shooting::IsWeaponOwned(weapon));
    ASSERT_TRUE(ShootUntil(
        watched, [] { return shooting::IsWeaponOwned(wanted); }, 600))
        << "the balloon brought no weapon " << weapon;
  }
};

TEST_F(DemoWeaponDrops, TheWindmillsBalloonBringsTheFlamerWhoseKillsSmoke) {
  try {
    LoadAndPlay(7);
    // Its burner trails smoke while it flies.
    watched = spawning::FindElementByName("HOTAIR1");
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Action == kActionFly && LiveParticles() > 0; }, 6000))
        << "the burner never smoked";
    ShootTheBalloonFor(kFlamer);
    EXPECT_EQ(BehaviourValues.SmokeRegistered, 1) << "the smoke's pictures";
    weaponfix::Arm(kFlamer);
    watched = spawning::FindElementByName("CROW1");
    ASSERT_GE(watched, 0);
    eachFrame = Follow;
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << "no crow came into view";
    eachFrame = nullptr;
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[watched].Action == kActionFallDown; }, 600))
        << "the crow never fell";
    EXPECT_EQ(SpriteOf(ElementTable[watched])->darkened, 1) << "burnt";
    ASSERT_TRUE(PlayUntil([] { return LiveParticles() > 0; }, 60)) << "no smoke";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(DemoWeaponDrops, TheOrchardsBalloonBringsTheLaserUnderFallingSnow) {
  try {
    LoadAndPlay(8);
    Frames(60);
    EXPECT_EQ(BehaviourValues.SnowRegistered, 1);
    const std::int32_t tick = Snow.SnowTick;
    Frames(30);
    EXPECT_GT(Snow.SnowTick, tick) << "the snow falls in the scene";
    EXPECT_GT(Snow.SnowFlakeCount[0], 0);
    ShootTheBalloonFor(kLaser);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The demo levels' hot-air balloons that bring the flamer and the laser, the smoke of what the flamer burns and the
// orchard's snow, played through the real load and round tick.
#include <gtest/gtest.h>

#include <string>

#include "graphics/sprite_object.h"
#include "shell/demo_watch_fixture.h"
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

using demo_watch::LiveParticles;
using demo_watch::Shown;
using demo_watch::SpriteOf;

class DemoWeaponDrops : public RoundRules {
 protected:
  static void Follow() { demo_watch::Follow(ElementTable[watched]); }
  // The level's balloon, waited for in view as a player scrolls after it.
  static void WaitForTheBalloon() {
    watched = spawning::FindElementByName("HOTAIR1");
    ASSERT_GE(watched, 0);
    eachFrame = Follow;
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << "the balloon never came into view";
    eachFrame = nullptr;
  }
  // The level's balloon waited for in view and shot: true once it gave weapon `weapon`.
  static void ShootTheBalloonFor(std::int32_t weapon) {
    static std::int32_t wanted;
    wanted = weapon;
    ASSERT_NO_FATAL_FAILURE(WaitForTheBalloon());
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
    ASSERT_NO_FATAL_FAILURE(ShootTheBalloonFor(kFlamer));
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

// Against the clock the lake's balloon buys thirty seconds.
TEST_F(DemoWeaponDrops, TheLakesBalloonBuysTimeAgainstTheClock) {
  try {
    PlayState.GameMode = kGameModeAgainstClock;
    LoadAndPlay(6);
    ASSERT_NO_FATAL_FAILURE(WaitForTheBalloon());
    static std::int32_t before;
    before = PlayState.RoundSeconds;
    ASSERT_TRUE(ShootUntil(
        watched, [] { return PlayState.RoundSeconds >= before + 20; }, 600))
        << "no time bought: " << before << " s, then " << PlayState.RoundSeconds << " s";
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
    ASSERT_NO_FATAL_FAILURE(ShootTheBalloonFor(kLaser));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The harbour (level 9) and the hen house (level 10) of the demo, loaded from the shipped set and played by the
// round tick: the clouds drift, two of the four bell buoys moor each round and ring when shot, the supply
// balloons bring the guns and then what makes them better, the quay's hen coops lay eggs that roll out, its fire
// beacons burn what flies below them, the hen house's scarecrows face each other and pay nothing, and its
// second stage brings the hawks on its own list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "shell/demo_watch_fixture.h"
#include "shell/game_config.h"
#include "shell/level_flow.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/weapon_board.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/play/access.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_watch::Shown;
using round_rules::RoundRules;
using round_rules::SoundingRoundRules;

constexpr std::int32_t kPistol = 1, kShotgun = 2, kSubmachineGun = 3, kMinigun = 4;

// The rounds of the shipped levels, with or without a sound device.
template <class Rounds>
class Supplied : public Rounds {
 protected:
  // The level's round begun with the pistol alone, its fade-in over.
  static void Begin(std::int32_t level) {
    Rounds::LoadAndPlay(level);
    ui::SetOwnedWeapons(1u << (kPistol - 1));
    ui::SetClipCount(kPistol, 9);
    ui::ReloadWeapon(kPistol);
    ui::SelectWeapon(kPistol);
    PlayState.CurrentWeapon = kPistol;
    Rounds::Frames(60);
  }
  static void Follow() { demo_watch::Follow(ElementTable[Rounds::watched]); }
  // The named flyer waited for in view, as a player scrolls after it, then shot until `done`.
  static void ShootWhenItComes(const char* name, bool (*done)()) {
    Rounds::watched = spawning::FindElementByName(name);
    ASSERT_GE(Rounds::watched, 0) << name;
    Rounds::eachFrame = Follow;
    ASSERT_TRUE(Rounds::PlayUntil(
        [] { return ElementTable[Rounds::watched].Action == kActionFly && Shown(ElementTable[Rounds::watched]); },
        6000))
        << name << " never came into view";
    Rounds::eachFrame = nullptr;
    ASSERT_TRUE(Rounds::ShootUntil(Rounds::watched, done, 600)) << name << " brought nothing of use";
    Rounds::ReloadIfEmpty();
  }
};
using DemoHarbourAndHenHouse = Supplied<RoundRules>;
using DemoHarbourSounds = Supplied<SoundingRoundRules>;

TEST_F(DemoHarbourAndHenHouse, TheHarbourCloudsDriftAndTwoOfTheFourBuoysMoor) {
  try {
    Begin(9);
    const Layer* cloud = nullptr;
    for (int i = 0; i < Layers.LayerCount; ++i)
      if (std::string(Layers.LayerPictureNames[i]) == "CLOUD09.TPC") cloud = &LayerTable[i];
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->Cloud, 1) << "a CLOUD layer";
    EXPECT_EQ(cloud->Sky, 0);
    const std::int32_t x = cloud->OffsetX;
    Frames(120);
    EXPECT_NE(cloud->OffsetX, x) << "the clouds drift in the round";

    int moored = 0;
    for (const char* name : {"BUOY1", "BUOY2", "BUOY3", "BUOY4"}) {
      const std::int32_t slot = spawning::FindElementByName(name);
      ASSERT_GE(slot, 0) << name;
      moored += ElementTable[slot].Active ? 1 : 0;
    }
    EXPECT_EQ(moored, 2) << "TAKEONLY keeps two of the four";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A buoy shot with the pistol rings its bell, the sound of its actor's SHT list, heels over and is gone.
TEST_F(DemoHarbourSounds, AShotBuoyRingsItsBell) {
  try {
    Begin(9);
    std::int32_t buoy = -1;
    for (const char* name : {"BUOY1", "BUOY2", "BUOY3", "BUOY4"})
      if (const std::int32_t s = spawning::FindElementByName(name); s >= 0 && ElementTable[s].Active && buoy < 0)
        buoy = s;
    ASSERT_GE(buoy, 0) << "no buoy moored";
    const ActorDef& a = ActorDefTable[ElementTable[buoy].ActorDefIndex];
    ASSERT_GT(a.sounds[kSoundListSht].count, 0) << "the buoy's SHT list";
    static std::int32_t bell;
    bell = a.sounds[kSoundListSht].ids[0];
    ASSERT_FALSE(Playing(bell));
    ASSERT_TRUE(ShootUntil(
        buoy, [] { return Playing(bell); }, 120))
        << "no bell";
    static std::int32_t shot;
    shot = buoy;
    EXPECT_TRUE(PlayUntil([] { return ElementTable[shot].InsFrame == 2; }, 120)) << "the buoy heels over";
    EXPECT_TRUE(PlayUntil([] { return !Shown(ElementTable[shot]) && ElementTable[shot].Power < 0; }, 120))
        << "the buoy is gone under";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The signal hoists flutter in the wind: each plays its actor's FLY sound as the round's fade ends, steered to the
// side of the view the hoist stands on.
TEST_F(DemoHarbourSounds, TheSignalHoistsFlutterInTheWind) {
  try {
    Begin(9);
    for (const char* name : {"HOIST1", "HOIST2", "HOIST3"}) {
      SCOPED_TRACE(name);
      const std::int32_t hoist = spawning::FindElementByName(name);
      ASSERT_GE(hoist, 0);
      const Element& e = ElementTable[hoist];
      const ActorDef& a = ActorDefTable[e.ActorDefIndex];
      ASSERT_GT(a.sounds[kSoundListFly].count, 0) << "the hoist's FLY list";
      EXPECT_EQ(e.StepSoundOn, 1) << "its wind started";
      EXPECT_EQ(e.StepSoundVoice, a.sounds[kSoundListFly].ids[0]);
      EXPECT_TRUE(Playing(e.StepSoundVoice));
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

std::int32_t Clips(std::int32_t weapon) { return ui::GetClipCount(weapon); }

// The harbour's supply balloons: the guns first, then the shotgun's shells and spread and the submachine gun's
// longer magazine, each balloon waiting until what it brings is of use.
TEST_F(DemoHarbourAndHenHouse, TheHarbourBalloonsBringTheGunsAndThenWhatMakesThemBetter) {
  try {
    Begin(9);
    for (const char* name : {"SUPPLY1", "SUPPLY2", "SUPPLY3", "SUPPLY4", "SUPPLY5"}) {
      const std::int32_t slot = spawning::FindElementByName(name);
      ASSERT_GE(slot, 0) << name;
      const LevelObjectDef& o = LevelObjects.LevelObjectDefs[ElementTable[slot].ObjectIndex];
      EXPECT_EQ(o.IsPickup, 1) << name << ": its actor is a pick-up actor";
    }
    // What a gun's upgrade brings is of no use before the gun: those balloons stay away.
    EXPECT_FALSE(PlayUntil(
        [] {
          return ElementTable[spawning::FindElementByName("SUPPLY3")].Action == kActionFly ||
                 ElementTable[spawning::FindElementByName("SUPPLY4")].Action == kActionFly;
        },
        60 * 20))
        << "an upgrade came before its gun";
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY1", [] { return shooting::IsWeaponOwned(kShotgun); }));
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY2", [] { return shooting::IsWeaponOwned(kSubmachineGun); }));
    static std::int32_t clips;
    clips = Clips(kShotgun);
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY3", [] { return Clips(kShotgun) > clips; }));
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY4", [] { return shooting::HasSplashUpgrade(kShotgun, 1); }));
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY5", [] { return shooting::HasClipUpgrade(kSubmachineGun, 2); }));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The eggs of the harbour's hen coops (houses 2 to 6), by coop from 0.
std::int32_t coopEggs[5][3];
bool OutOfItsCoop(std::int32_t slot) {
  const std::int16_t recipe = ElementTable[slot].FlyFrame;
  return recipe == 1 || recipe == 2;  // rolling along the quay or dropping off it
}
std::int32_t RollingEggOf(int coop) {
  for (const std::int32_t egg : coopEggs[coop])
    if (OutOfItsCoop(egg)) return egg;
  return -1;
}

// The eggs of coop `coop` found, each lying in its coop.
void FindCoopEggs(int coop) {
  for (int k = 0; k < 3; ++k) {
    const std::string name = "EGG_HH" + std::to_string(coop + 2) + static_cast<char>('A' + k);
    coopEggs[coop][k] = spawning::FindElementByName(name.c_str());
    ASSERT_GE(coopEggs[coop][k], 0) << name;
    EXPECT_EQ(ElementTable[coopEggs[coop][k]].FlyFrame, 0) << name << " lies in its coop";
  }
}

// Now and then each of the harbour's hen coops lays: an idle egg of its own rolls out along the quay. Shot on its
// way, it bursts and pays; not shot, it drops into the harbour. Either way it goes back into its coop.
TEST_F(DemoHarbourAndHenHouse, TheHarbourCoopsLayEggsThatRollOutAndBurstWhenShot) {
  try {
    Begin(9);
    for (int coop = 0; coop < 2; ++coop) ASSERT_NO_FATAL_FAILURE(FindCoopEggs(coop));
    ASSERT_TRUE(PlayUntil([] { return RollingEggOf(0) >= 0; }, 60 * 15)) << "the first coop laid no egg";
    ASSERT_TRUE(PlayUntil([] { return RollingEggOf(1) >= 0; }, 60 * 15)) << "the second coop laid no egg";

    static std::int32_t egg;
    egg = RollingEggOf(1);
    ASSERT_GE(egg, 0);
    const float x = ElementTable[egg].X;
    Frames(20);
    EXPECT_LT(ElementTable[egg].X, x) << "it rolls along the quay, to the left";
    const std::int32_t score = Points.Score;
    ASSERT_TRUE(ShootUntil(
        egg, [] { return ElementTable[egg].FlyFrame == 5; }, 120))
        << "the shot egg did not burst";
    EXPECT_GT(Points.Score, score) << "a burst egg pays";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].FlyFrame == 0; }, 60 * 5)) << "it is not back in its coop";

    ASSERT_TRUE(PlayUntil([] { return RollingEggOf(0) >= 0; }, 60 * 15)) << "the first coop laid no more";
    egg = RollingEggOf(0);
    EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].FlyFrame == 3; }, 60 * 10)) << "no splash in the harbour";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].FlyFrame == 0; }, 60 * 5)) << "it is not back in its coop";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The harbour's script loaded.
class DemoHarbourScript : public demo_game::DemoScriptTest {
 protected:
  static void Load(bool single) { DemoScriptTest::Load(9, "level09", single); }
  // The copies of the pelican line's grid.
  static int PelicanCells() {
    for (int i = 0; i < LevelObjects.LevelObjectCount; ++i) {
      const LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
      if (o.LayoutMaster && o.Name == std::string("PELICANLINE"))
        return LevelObjects.LayoutDefs[o.LayoutIndex].CellCount;
    }
    return -1;
  }
};

// A game of one reads the evening waves of its own, a network game its faster gull wave; each density block is
// read as often as the game's density says, the network block by its block setting.
TEST_F(DemoHarbourScript, EachKindOfGameGetsItsOwnWavesAsOftenAsItsDensitySays) {
  struct Case {
    bool single;
    std::uint32_t density, players, block;
    int gulls, terns, netGulls;
  };
  const Case cases[] = {
      {true, 0, 0, 0, 1, 2, 0},   // 0.5 x 3: the gulls once, the terns twice
      {true, 2, 3, 0, 4, 4, 0},   // 1.0 x 4
      {false, 0, 1, 0, 0, 0, 1},  // block setting 0: once
      {false, 0, 1, 2, 0, 0, 3},  // block setting 2: three times
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.single ? "single" : "network") << " density " << c.density << " players "
                                    << c.players << " block " << c.block);
    WorldOptions.NetDensitySetting = c.density;
    WorldOptions.NetPlayerCount = c.players;
    WorldOptions.NetBlockSetting = c.block;
    try {
      Load(c.single);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    EXPECT_EQ(demo_game::RecordsNamed("GULLWAVE"), c.gulls);
    EXPECT_EQ(demo_game::RecordsNamed("TERNWAVE"), c.terns);
    EXPECT_EQ(demo_game::RecordsNamed("GULLNET"), c.netGulls);
    testlevel::ResetLoadedLevel();
  }
}

// A game of one: the harder it is, the sooner the next gull (PERIODMLTNEG) and the later the submachine gun's
// balloon (PERIODMLT) and the fewer clip balloons (PERIODNMLTNEG); the shotgun's balloon comes three times
// (PERIODN). Over the network the gull wave comes
// sooner the more guns there are, forty gulls at most (PERIODNDIFF).
TEST_F(DemoHarbourScript, TheGullsAndTheBalloonsComeAsOftenAsTheGameIsHardOrFull) {
  struct Case {
    bool single;
    std::int32_t difficulty;
    std::uint32_t players;
    const char* name;
    std::int32_t period, maxN;
  };
  const Case cases[] = {
      {true, 0, 0, "GULLWAVE", 30, 30001}, {true, 1, 0, "GULLWAVE", 20, 30001}, {true, 2, 0, "GULLWAVE", 13, 30001},
      {true, 0, 0, "SUPPLY2", 8, 3},       {true, 1, 0, "SUPPLY2", 12, 3},      {true, 2, 0, "SUPPLY2", 18, 3},
      {true, 1, 0, "SUPPLY1", 10, 3},      {true, 0, 0, "SUPPLY3", 9, 5},       {true, 2, 0, "SUPPLY3", 9, 2},
      {false, 1, 0, "GULLNET", 14, 40},    {false, 1, 1, "GULLNET", 12, 40},    {false, 1, 2, "GULLNET", 10, 40},
      {false, 1, 3, "GULLNET", 8, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.single ? " single" : " network") << " difficulty " << c.difficulty
                                    << " players " << c.players);
    WorldOptions.Difficulty = c.difficulty;
    WorldOptions.NetPlayerCount = c.players;
    try {
      Load(c.single);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    const LevelObjectDef* o = demo_game::FirstRecordNamed(c.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Period, c.period);
    EXPECT_EQ(o->MaxN, c.maxN);
    testlevel::ResetLoadedLevel();
  }
}

// The pelican line's formation is drawn as the level loads: either grid turns up over a few loads of a game of
// one, while a network game always takes the first, so that every peer flies the same line.
TEST_F(DemoHarbourScript, ThePelicanLineTakesOneOfItsTwoFormationsAtRandomButOverTheNetworkTheFirst) {
  std::set<int> single, network;
  LoadOverSeeds(
      9, "level09",
      [] {
        EXPECT_EQ(demo_game::RecordsNamed("PELICANLINE"), PelicanCells() + 1) << "the leader and a copy a cell";
        return PelicanCells();
      },
      single, network);
  EXPECT_EQ(single, (std::set<int>{3, 5})) << "the echelon's three cells or the wedge's five";
  EXPECT_EQ(network, std::set<int>{3});
}

// In a round of one the evening waves and the pelican line come over the harbour.
TEST_F(DemoHarbourAndHenHouse, TheEveningWavesAndThePelicanLineFlyInAGameOfOne) {
  try {
    Begin(9);
    for (const char* name : {"GULLWAVE", "TERNWAVE", "PELICANLINE"}) {
      static const char* flyer;
      flyer = name;
      EXPECT_TRUE(PlayUntil([] { return demo_watch::Flies(flyer); }, 60 * 45)) << name << " never came";
    }
    EXPECT_FALSE(demo_watch::Flies("GULLNET")) << "the network's wave flies only over the network";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The coops of the far piers, houses 4 to 6 (EXTRA 16 to 18), and the way each rolls its eggs.
struct FarCoop {
  int house;
  bool rollsRight;
};
void PrintTo(const FarCoop& c, std::ostream* os) { *os << "house " << c.house; }
class DemoHarbourFarCoops : public DemoHarbourAndHenHouse, public testing::WithParamInterface<FarCoop> {};

// Each far coop lays its own eggs: one rolls off its pier the coop's way and splashes into the harbour; shot on
// its way, the next bursts and pays. Either way the egg goes back into its coop.
TEST_P(DemoHarbourFarCoops, EachLaysItsOwnEggsThatRollOffItsPierAndBurstWhenShot) {
  try {
    Begin(9);
    static int coop;
    coop = GetParam().house - 2;
    ASSERT_NO_FATAL_FAILURE(FindCoopEggs(coop));
    ASSERT_TRUE(PlayUntil([] { return RollingEggOf(coop) >= 0; }, 60 * 20)) << "the coop laid no egg";
    static std::int32_t egg;
    egg = RollingEggOf(coop);
    const float home = ElementTable[egg].X;
    ASSERT_TRUE(PlayUntil([] { return ElementTable[egg].FlyFrame == 3; }, 60 * 10)) << "no splash in the harbour";
    if (GetParam().rollsRight)
      EXPECT_GT(ElementTable[egg].X, home + 20) << "it rolls off the pier's right end";
    else
      EXPECT_LT(ElementTable[egg].X, home - 20) << "it rolls off the pier's left end";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].FlyFrame == 0; }, 60 * 5)) << "it is not back in its coop";

    ASSERT_TRUE(PlayUntil([] { return RollingEggOf(coop) >= 0; }, 60 * 20)) << "the coop laid no more";
    egg = RollingEggOf(coop);
    const std::int32_t score = Points.Score;
    ASSERT_TRUE(ShootUntil(
        egg, [] { return ElementTable[egg].FlyFrame == 5; }, 120))
        << "the shot egg did not burst";
    EXPECT_GT(Points.Score, score) << "a burst egg pays";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].FlyFrame == 0; }, 60 * 5)) << "it is not back in its coop";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}
INSTANTIATE_TEST_SUITE_P(Houses4To6, DemoHarbourFarCoops,
                         testing::Values(FarCoop{4, true}, FarCoop{5, false}, FarCoop{6, true}),
                         [](const testing::TestParamInfo<FarCoop>& i) {
                           return "House" + std::to_string(i.param.house);
                         });

// A flyer that burns (`burnable`) or not that lies in beacon `beacon`'s column now: 100 pixels to either side of
// its sprite, 370 down from its top (with a margin, as the flyer moves on while the flare grows); -1 when none does.
std::int32_t FlyerUnder(std::int32_t beacon, bool burnable) {
  std::int32_t bx, by;
  play::SpriteScreenPos(ElementTable[beacon], &bx, &by);
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
    const Element& e = ElementTable[i];
    if (e.Action != kActionFly || !Shown(e) || e.CarrierIndex >= 0) continue;
    if ((ActorDefTable[e.ActorDefIndex].burnable != 0) != burnable) continue;
    std::int32_t x, y;
    play::SpriteScreenPos(e, &x, &y);
    if (x > bx - 90 && x < bx + 90 && y > by + 10 && y < by + 350) return i;
  }
  return -1;
}

// Shot, a fire beacon (a killer: KILLER or KILLCHICKENX) flares and burns what flies below it: the flyer falls,
// darkened unless its actor says NOBURN (the seaplane, whose own pictures show its smoke), and pays.
TEST_F(DemoHarbourAndHenHouse, AShotBeaconBurnsWhatFliesBelowItAndTheSeaplaneKeepsItsLook) {
  const struct {
    const char* beacon;
    bool burnable;
  } cases[] = {{"BEACON1", true}, {"BEACON2", true}, {"BEACON1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.beacon) + (c.burnable ? " a flyer that burns" : " the seaplane"));
    try {
      Points.Score = 0;
      Begin(9);
      const std::int32_t beacon = spawning::FindElementByName(c.beacon);
      ASSERT_GE(beacon, 0);
      EXPECT_EQ(ElementTable[beacon].KillerFlag, 1);
      ShotTestHooks hooks{};
      hooks.hitTestElements = HitTarget;
      shell::SetShotTestHooks(hooks);
      target = beacon;
      std::int32_t score = 0, burnt = -1;
      for (int i = 0; i < 60 * 240 && burnt < 0; ++i) {
        demo_watch::Follow(ElementTable[beacon]);
        const bool under = FlyerUnder(beacon, c.burnable) >= 0;
        PlayState.RawLeftButton = under && ElementTable[beacon].Power != 0 && i % 6 == 0 ? 1 : 0;
        Input.RawRightButton = ui::GetRoundsLeft(0) < 1 && i % 20 < 2 ? 2 : 0;
        if (ui::GetClipCount(kPistol) < 3) ui::SetClipCount(kPistol, 9);
        if (ElementTable[beacon].FlyFrame == 3) score = Points.Score;  // the flare's last picture before it burns
        Frame();
        for (std::int32_t e = 0; e < Elements.ElementCount; ++e) {
          const Element& f = ElementTable[e];
          if (f.Action == kActionFallDown && f.CreatedFlying == 1 &&
              (ActorDefTable[f.ActorDefIndex].burnable != 0) == c.burnable)
            burnt = e;
        }
      }
      PlayState.RawLeftButton = 0;
      ASSERT_GE(burnt, 0) << "nothing burnt";
      EXPECT_GT(Points.Score, score) << "a burnt flyer pays";
      ASSERT_NE(demo_watch::SpriteOf(ElementTable[burnt]), nullptr);
      EXPECT_EQ(demo_watch::SpriteOf(ElementTable[burnt])->darkened != 0, c.burnable);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

TEST_F(DemoHarbourAndHenHouse, TheHenHouseBalloonBringsTheMinigunItsBeltsAndSpreadAndThePistolsMagazine) {
  try {
    Begin(10);
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY1", [] { return shooting::IsWeaponOwned(kMinigun); }));
    static std::int32_t clips;
    clips = Clips(kMinigun);
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY2", [] { return Clips(kMinigun) > clips; }));
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY3", [] { return shooting::HasSplashUpgrade(kMinigun, 1); }));
    ASSERT_NO_FATAL_FAILURE(ShootWhenItComes("SUPPLY4", [] { return shooting::HasClipUpgrade(kPistol, 1); }));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

bool AHawkFlies() {
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
    if (demo_watch::Named(ElementTable[i], "HAWK") && ElementTable[i].Action == kActionFly) return true;
  return false;
}

// Against the clock, the score made, the hen house goes on to its second stage: its own TAKE list and wait, and
// the hawks, which never fly before it.
TEST_F(DemoHarbourAndHenHouse, TheHenHousesSecondStageBringsTheHawksOnItsOwnList) {
  try {
    PlayState.GameMode = 1;
    Begin(10);
    ASSERT_EQ(LevelObjects.TakeCountUp, 1) << "the second stage's TAKE list";
    EXPECT_EQ(std::string(LevelObjects.TakeSetUp[0].Name), "HAW");
    EXPECT_EQ(LevelObjects.Params.WaitStart, 60) << "the first stage's wait";
    EXPECT_FALSE(PlayUntil(AHawkFlies, 60 * 20)) << "a hawk in the first stage";
    Points.Score = shell::CampaignPosition(10) * GameTuning.ScoreGoalFactor;
    ASSERT_TRUE(PlayUntil([] { return PlayState.Level10Phase == 4; }, 60 * 60)) << "no second stage";
    EXPECT_EQ(LevelObjects.CurrentTakeSet, LevelObjects.TakeSetUp);
    EXPECT_EQ(LevelObjects.CurrentTakeCount, &LevelObjects.TakeCountUp);
    EXPECT_EQ(LevelObjects.Params.WaitStart, 30) << "the second stage's wait";
    EXPECT_TRUE(PlayUntil(AHawkFlies, 60 * 60)) << "no hawk in the second stage";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The hen house's scarecrows face each other (the second FLIP), and one shot flaps and slumps but pays nothing.
TEST_F(DemoHarbourAndHenHouse, TheScarecrowsFaceEachOtherAndPayNothing) {
  try {
    Begin(10);
    static std::int32_t crow;
    crow = spawning::FindElementByName("SCARECROW1");
    const std::int32_t other = spawning::FindElementByName("SCARECROW2");
    ASSERT_GE(crow, 0);
    ASSERT_GE(other, 0);
    ASSERT_NE(demo_watch::SpriteOf(ElementTable[crow]), nullptr);
    ASSERT_NE(demo_watch::SpriteOf(ElementTable[other]), nullptr);
    EXPECT_EQ(demo_watch::SpriteOf(ElementTable[crow])->mirror, 0);
    EXPECT_EQ(demo_watch::SpriteOf(ElementTable[other])->mirror, 1) << "the second faces the first";
    const std::int32_t score = Points.Score;
    const std::int32_t hits = Shot.Round.HitCount;
    ASSERT_TRUE(ShootUntil(
        crow, [] { return ElementTable[crow].FlyFrame == 1; }, 120))
        << "the scarecrow never flapped";
    Frames(60);
    EXPECT_EQ(Points.Score, score) << "a scarecrow pays nothing";
    EXPECT_EQ(Shot.Round.HitCount, hits);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A pair of props pays its bonus once both are shot, and not before: the hen house's post and its guard, the
// harbour's two crates and its two lamps.
TEST_F(DemoHarbourAndHenHouse, APairPaysItsBonusOnlyOnceBothAreShot) {
  const struct {
    std::int32_t level;
    const char* first;
    const char* second;
  } pairs[] = {{10, "POST0", "GUARD0"}, {9, "CRATE1", "CRATE2"}, {9, "MARKER1", "MARKER2"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.first);
    try {
      Points.Score = 0;
      Begin(pair.level);
      Frames(120);
      EXPECT_EQ(Points.Score, 0) << "nothing shot, nothing paid";
      EXPECT_EQ(ComboDefTables.ComboDefs[ElementTable[spawning::FindElementByName(pair.first)].ComboIndex].Closed, 0);
      for (const char* name : {pair.first, pair.second}) {
        static std::int32_t prop;
        prop = spawning::FindElementByName(name);
        ASSERT_GE(prop, 0) << name;
        ASSERT_TRUE(ShootUntil(
            prop, [] { return ElementTable[prop].FlyFrame == 1; }, 120))
            << name << " never went down";
        ReloadIfEmpty();
      }
      static std::int32_t combo;
      combo = ElementTable[spawning::FindElementByName(pair.first)].ComboIndex;
      ASSERT_GE(combo, 0);
      EXPECT_TRUE(PlayUntil([] { return ComboDefTables.ComboDefs[combo].Closed != 0; }, 120)) << "no pair bonus";
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The hen house has a mole in one, two or three of its four holes by the game's difficulty (TAKEONLYDIFF).
TEST_F(DemoHarbourAndHenHouse, TheHenHouseHasMoreMolesTheHarderTheGame) {
  struct Kept {
    std::int32_t difficulty = WorldOptions.Difficulty;
    ~Kept() { WorldOptions.Difficulty = difficulty; }
  } kept;
  for (const std::int32_t d : {0, 1, 2}) {
    SCOPED_TRACE(d);
    try {
      WorldOptions.Difficulty = d;
      Begin(10);
      int moles = 0;
      for (const char* name : {"MOLE1", "MOLE2", "MOLE3", "MOLE4"}) {
        const std::int32_t slot = spawning::FindElementByName(name);
        ASSERT_GE(slot, 0) << name;
        moles += ElementTable[slot].Active ? 1 : 0;
      }
      EXPECT_EQ(moles, d + 1);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// A marker whose ENERGY is far beyond what an element holds starts whole: its energy is held at the element's
// bound, so its gauge reads full, not an overflowed product.
TEST_F(DemoHarbourAndHenHouse, AMarkerOfAHugeEnergyStandsWholeAtTheStart) {
  std::filesystem::remove("level10.PAK");
  round_rules::WriteLevel("LEVEL10",
                          "NAME = VANE\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS NORMAL SHOOT_LIMIT 1 DO 0 END\n"
                          "RECIPE INS NORMAL SHOOT_LIMIT 0 DO 1 END\n",
                          "MAMAPAR = 50 1 0 50 0\nOBJECT MK0\nACTOR = VANE\nACTION = BY_SHOOT_ONE\nPOWER = 25\n"
                          "POSITION = NEW_POS 300 300\nDISTANCE = LAYER3\nMUSTBEKILL\nENERGY = 30000000 30000000 0\n");
  try {
    LoadAndPlay(10);
    const std::int32_t mk = spawning::FindElementByName("MK0");
    ASSERT_GE(mk, 0);
    Frames(30);
    EXPECT_GT(ElementTable[mk].InitialEnergy, 0);
    EXPECT_EQ(ElementTable[mk].FlyFrame, 0) << "whole, it stands";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The harbour's working gear, played by the round tick.
class DemoHarbourWorks : public DemoHarbourAndHenHouse {
 protected:
  static std::int32_t Slot(const char* name) {
    const std::int32_t s = spawning::FindElementByName(name);
    EXPECT_GE(s, 0) << name;
    return s;
  }
  // The pointer in the middle of the view, so that it does not scroll.
  static void Still() {
    InputLayer.MouseX = SpriteObjectSettings.ScreenWidth / 2;
    InputLayer.MouseY = SpriteObjectSettings.ScreenHeight / 2;
  }
  static bool ASkuaFlies() {
    const std::int32_t s = spawning::FindElementByName("SKUA1");
    return s >= 0 && ElementTable[s].Action == kActionFly;
  }
  // The watched flyer waited for in view, as a player scrolls after it; then the view held still.
  static void WaitForWatchedInView() {
    eachFrame = Follow;
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << ElementTable[watched].Name << " never came into view";
    eachFrame = Still;
  }
  static inline std::int32_t net = -1;
  // How far the net, falling from where it hangs now, would lie from the nearest CH point at its falling depth.
  static std::int32_t NetFromNearestPoint() {
    const Element& n = ElementTable[net];
    std::int32_t sx = 0, sy = 0, k = -1, dx = 0;
    drawing::WorldToScreen(std::trunc(n.X), std::trunc(n.Y), LayerTable[Layers.MainLayer].Depth - 6, &sx, &sy);
    drawing::NearestStandPoint(sx, sy, &k, &dx);
    return std::abs(dx);
  }
};

// The skuas are killers: they keep away until fewer than twelve targets are left (the first number of
// KILLERSTART: the flyers the TAKE list still wants down and the pennants still up), or until their wait of fifty
// seconds (the second number, in half-seconds) has run out; one shot puts the next off by as long again.
TEST_F(DemoHarbourWorks, TheSkuasAreLetLooseOnlyOnceTheHarbourRunsShortOfTargets) {
  const struct {
    int open;
    bool atOnce;
  } cases[] = {{11, true}, {12, false}, {20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    try {
      Begin(9);
      const std::int32_t skua = Slot("SKUA1");
      ASSERT_GE(skua, 0);
      ASSERT_EQ(ElementTable[skua].KillerFlag, 1);
      ASSERT_EQ(*LevelObjects.CurrentTakeCount, 6);
      // As if all but `open` of the targets were down: the three pennants stand, the rest is on the list. Flyers
      // that fall meanwhile lower the count further, so the release is watched as it happens.
      for (int t = 0; t < *LevelObjects.CurrentTakeCount; ++t) LevelObjects.CurrentTakeSet[t].Remaining = 0;
      LevelObjects.CurrentTakeSet[0].Remaining = c.open - 3;
      bool released = false;
      for (int i = 0; i < 60 * 3; ++i) {
        Frame();
        if (!released && SpawnPassState.Round.KillersReleased) {
          released = true;
          EXPECT_LT(SpawnPassState.OpenTakes + SpawnPassState.ActiveMustKill, 12) << "let loose too soon";
        }
      }
      if (c.atOnce) {
        EXPECT_TRUE(released) << "not let loose";
        EXPECT_TRUE(PlayUntil(ASkuaFlies, 60 * 15)) << "no skua came";
      }
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

TEST_F(DemoHarbourWorks, ASkuaComesAfterItsWaitAndOneShotPutsTheNextOff) {
  try {
    Begin(9);
    EXPECT_FALSE(PlayUntil(ASkuaFlies, 60 * 47)) << "a skua before its wait was out";
    ASSERT_TRUE(PlayUntil(ASkuaFlies, 60 * 9)) << "no skua once its wait was out";
    EXPECT_EQ(SpawnPassState.Round.KillersReleased, 0) << "the harbour is not short of targets";
    static std::int32_t skua;
    skua = Slot("SKUA1");
    ASSERT_GE(skua, 0);
    watched = skua;
    eachFrame = Follow;
    ASSERT_TRUE(PlayUntil([] { return Shown(ElementTable[skua]); }, 60 * 20));
    eachFrame = nullptr;
    ASSERT_TRUE(ShootUntil(
        skua, [] { return ElementTable[skua].Action != kActionFly; }, 600))
        << "the skua took no shot";
    EXPECT_FALSE(PlayUntil(ASkuaFlies, 60 * 45)) << "the next skua came before its wait";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The net drops steering for the nearest CH point only when it starts near enough for the game's difficulty
// (MAXCHDIST): released about 175 to 207 pixels from the point, it steers in an easy or a normal game, and in a hard
// one it keeps to where it was let go.
TEST_F(DemoHarbourWorks, AFallingNetSteersForTheNearestPointOnlyFromAsFarAsTheDifficultyAllows) {
  struct Kept {
    std::int32_t difficulty = WorldOptions.Difficulty;
    ~Kept() { WorldOptions.Difficulty = difficulty; }
  } kept;
  const struct {
    std::int32_t difficulty;
    std::int16_t reach;
    bool steers;
  } cases[] = {{0, 450, true}, {1, 300, true}, {2, 150, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.difficulty);
    try {
      WorldOptions.Difficulty = c.difficulty;
      Begin(9);
      EXPECT_EQ(LevelObjects.Params.MaxChDist, c.reach);
      net = Slot("XARGONET");
      watched = Slot("CARGOBALLOON1");
      ASSERT_TRUE(net >= 0 && watched >= 0);
      ASSERT_NO_FATAL_FAILURE(WaitForWatchedInView());
      ASSERT_TRUE(PlayUntil([] { return NetFromNearestPoint() >= 175 && NetFromNearestPoint() <= 205; }, 60 * 30))
          << "the balloon never crossed between two points";
      ASSERT_TRUE(ShootUntil(
          watched, [] { return ElementTable[net].FlyFall != 0; }, 120))
          << "the net did not fall";
      Frames(4);  // its first steps take it to its falling depth
      const int main = LayerTable[Layers.MainLayer].Depth;
      const float x = ElementTable[net].X;
      Frames(12);
      if (c.steers) {
        EXPECT_EQ(ElementTable[net].Depth, main - 2) << "it makes for a free point";
        EXPECT_GT(std::abs(ElementTable[net].X - x), 20.0f) << "it steers for the point";
      } else {
        EXPECT_EQ(ElementTable[net].Depth, main - 6) << "it makes for no point";
        EXPECT_GT(NetFromNearestPoint(), 150) << "it keeps away from the points";
      }
      eachFrame = nullptr;
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The cargo balloon's CARRYMULTI link is the number of its carry list, 0, so it carries the level's first record:
// the net, which its list renamed with an X. The net hangs on, waiting, until the balloon is shot and lets it go.
TEST_F(DemoHarbourWorks, TheCargoBalloonCarriesTheLevelsFirstRecordUntilItIsShot) {
  try {
    Begin(9);
    watched = Slot("CARGOBALLOON1");
    net = Slot("XARGONET");
    ASSERT_TRUE(net >= 0 && watched >= 0);
    EXPECT_EQ(net, 0);
    const LevelObjectDef& o = LevelObjects.LevelObjectDefs[ElementTable[watched].ObjectIndex];
    EXPECT_EQ(o.CarryMultiIndex, 0);
    EXPECT_EQ(LevelObjects.CarryMultiLists[0].Count, 1);
    EXPECT_EQ(LevelObjects.CarryMultiLists[0].Objects[0], 0);
    ASSERT_EQ(ElementTable[watched].CarrierIndex, 0) << "the carrier link";
    ASSERT_NO_FATAL_FAILURE(WaitForWatchedInView());
    const Element& b = ElementTable[watched];
    const Element& n = ElementTable[net];
    const float apart = n.X - b.X, x = b.X;
    Frames(30);
    EXPECT_NE(b.X, x);
    EXPECT_FLOAT_EQ(n.X - b.X, apart) << "the net goes with the balloon";
    EXPECT_EQ(n.Power, 20) << "carried, it waits";
    EXPECT_TRUE(Shown(n));
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[net].FlyFall != 0; }, 120))
        << "shot, the balloon kept its net";
    const float y = n.Y;
    Frames(20);
    EXPECT_GT(n.Y, y + 20) << "the net falls";
    eachFrame = nullptr;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Shot, the crane's winch turns, and at its third step (JOINEDANIMA 2) it sets its hook going: the hook lowers
// the crate onto the quay and hoists it again; then the crane waits on its first recipe for the next shot and the
// hook on its one recipe (LOOPRECIPES).
TEST_F(DemoHarbourWorks, TheCranesWinchSetsItsHookLoweringTheCrateAtItsThirdStep) {
  try {
    Begin(9);
    static std::int32_t crane, hook;
    crane = Slot("CRANE1");
    hook = Slot("CRANEHOOK1");
    ASSERT_TRUE(crane >= 0 && hook >= 0);
    for (int turn = 0; turn < 2; ++turn) {
      SCOPED_TRACE(turn);
      Frames(60);
      EXPECT_NE(ElementTable[hook].Power, 0) << "the hook waits while the crane stands";
      EXPECT_EQ(ElementTable[hook].InsFrame, 0) << "its crate hoisted";
      ASSERT_TRUE(ShootUntil(
          crane, [] { return ElementTable[crane].Power == 0; }, 120))
          << "the crane took no shot";
      ASSERT_TRUE(PlayUntil([] { return ElementTable[hook].Power == 0; }, 600)) << "the hook never started";
      EXPECT_GE(ElementTable[crane].InsFrame, 2) << "not before the winch's third step";
      EXPECT_LE(ElementTable[crane].InsFrame, 3);
      EXPECT_TRUE(PlayUntil([] { return ElementTable[hook].InsFrame == 3; }, 600)) << "the crate never came down";
      EXPECT_TRUE(PlayUntil(
          [] {
            return ElementTable[hook].Power != 0 && ElementTable[hook].InsFrame == 0 && ElementTable[crane].Power != 0;
          },
          1200))
          << "they did not stop";
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The signal hoists wave out of step, each from its own first picture (SETSTARTFRAME FLY). Shot, a hoist topples
// out of the scene; the middle one takes the two beside it along (JOINEDSTARTANIMA and JOINEDSTARTANIMA2), and
// only the one shot pays.
TEST_F(DemoHarbourWorks, TheHoistsWaveOutOfStepAndTheMiddleOneTakesTheOthersDown) {
  const char* const names[] = {"HOIST1", "HOIST2", "HOIST3"};
  const struct {
    int shot;
    bool down[3];
  } cases[] = {{1, {true, true, true}}, {0, {true, false, false}}, {2, {false, false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(names[c.shot]);
    try {
      Points.Score = 0;
      Begin(9);
      std::int32_t hoist[3];
      for (int k = 0; k < 3; ++k) {
        hoist[k] = Slot(names[k]);
        ASSERT_GE(hoist[k], 0);
      }
      for (int look = 0; look < 4; ++look) {
        Frames(17);
        const std::int16_t a = ElementTable[hoist[0]].FlyFrame, b = ElementTable[hoist[1]].FlyFrame,
                           d = ElementTable[hoist[2]].FlyFrame;
        EXPECT_TRUE(a != b && b != d && a != d) << "in step: " << a << " " << b << " " << d;
      }
      const std::int32_t score = Points.Score;
      static std::int32_t shot;
      shot = hoist[c.shot];
      ASSERT_TRUE(ShootUntil(
          shot, [] { return ElementTable[shot].Power == -1; }, 120))
          << "the hoist took no shot";
      Frames(30);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(ElementTable[hoist[k]].Power == -1, c.down[k]) << names[k];
      EXPECT_EQ(Points.Score - score, level::NormalizePoints(ElementTable[shot].InitialPower)) << "only one pays";
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The big gull is drawn half as large again (SCALE 1.5) and its steps along the wall are scaled alike (SETSCALE
// 1.5): its beat of sixteen steps of 4 is 96 pixels long. Shot, it flaps up off the wall and later comes back.
TEST_F(DemoHarbourWorks, TheBigGullsStridesMatchItsSize) {
  try {
    Begin(9);
    static std::int32_t gull;
    gull = Slot("BIGGULL1");
    ASSERT_GE(gull, 0);
    const Element& g = ElementTable[gull];
    EXPECT_FLOAT_EQ(g.SetScale, 1.5f);
    float lowest = g.X, highest = g.X;
    for (int i = 0; i < 60 * 12; ++i) {
      Frame();
      lowest = std::min(lowest, g.X);
      highest = std::max(highest, g.X);
    }
    EXPECT_FLOAT_EQ(highest - lowest, 96.0f);
    ASSERT_NE(demo_watch::SpriteOf(g), nullptr);
    EXPECT_EQ(demo_watch::SpriteOf(g)->scaled, 1) << "drawn larger";
    EXPECT_FLOAT_EQ(demo_watch::SpriteOf(g)->scale, 1.5f);
    static float home;
    home = g.Y;
    ASSERT_TRUE(ShootUntil(
        gull, [] { return ElementTable[gull].FlyFrame >= 2; }, 120))
        << "the gull took no shot";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[gull].Y < 300.0f; }, 600)) << "it never flew off";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[gull].FlyFrame < 2 && ElementTable[gull].Y == home; }, 1200))
        << "it never came back";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The night orchard's props that move because they are shot, its crow, pears and wisps, and its flyers' dodges and
// deaths, played through the real load of the shipped level, the real round tick and real shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graphics/sprite_object.h"
#include "shell/demo_watch_fixture.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/overlay_screens.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_fixture.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_watch::Named;
using demo_watch::Shown;
using round_rules::RoundRules;

constexpr std::int32_t kOrchard = 8;

class DemoNightOrchard : public RoundRules {
 protected:
  // The difficulty and the game mode as the test found them, given back at its end.
  struct Kept {
    std::int32_t difficulty = WorldOptions.Difficulty, mode = PlayState.GameMode;
    ~Kept() {
      WorldOptions.Difficulty = difficulty;
      PlayState.GameMode = mode;
    }
  };
  static std::int32_t Find(const char* name) {
    const std::int32_t slot = spawning::FindElementByName(name);
    EXPECT_GE(slot, 0) << name;
    return slot;
  }
  static const ActorDef& ActorOf(const Element& e) { return ActorDefTable[e.ActorDefIndex]; }

  // A hit `strength` off the middle: a grazing shot leaves a tough flyer alive.
  static inline float strength = 1.0f;
  static std::int32_t HitWeakly(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* cx,
                                std::int32_t* cy, float* st, std::int32_t* side) {
    *cx = *cy = 0;
    *st = strength;
    *side = 0;
    return target;
  }
  // Presses at `slot` with hits of `strength` until `done`.
  static bool GrazeUntil(std::int32_t slot, float hitStrength, bool (*done)(), int maxFrames) {
    target = slot;
    strength = hitStrength;
    ShotTestHooks hooks{};
    hooks.hitTestElements = HitWeakly;
    shell::SetShotTestHooks(hooks);
    bool met = false;
    for (int i = 0; i < maxFrames && !(met = done()); ++i) {
      PlayState.RawLeftButton = i % 12 < 2 ? 1 : 0;
      if (ui::GetRoundsLeft(0) < 1) Input.RawRightButton = i % 20 < 2 ? 2 : 0;
      Frame();
    }
    PlayState.RawLeftButton = Input.RawRightButton = 0;
    target = -1;
    return met || done();
  }
  // One shot of `hitStrength` that the hit test gives to `slot`, and the distinct FLY frames it shows from the
  // press on, over `frames` frames.
  static int ShootAndWatch(std::int32_t slot, float hitStrength, int frames) {
    target = slot;
    strength = hitStrength;
    ShotTestHooks hooks{};
    hooks.hitTestElements = HitWeakly;
    shell::SetShotTestHooks(hooks);
    ReloadIfEmpty();
    std::set<int> seen;
    EXPECT_TRUE(PressUntilShot()) << "no shot";
    for (int j = 0; j < frames; ++j) {
      seen.insert(ElementTable[slot].FlyFrame);
      Frame();
    }
    target = -1;
    return static_cast<int>(seen.size());
  }
  // A shot the way a player fires it: the view scrolled to `slot`, the cross-hair on its middle, the game's own
  // hit test, aimed a third down its picture (or 1 / `down`); false when it never came into view.
  static bool AimedShot(std::int32_t slot, const ShotTestHooks& game, int down = 3) {
    shell::SetShotTestHooks(game);
    watched = slot;
    static int x, y, part;
    part = down;
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    const bool seen = PlayUntil(
        [] {
          const SpriteObject* o = demo_watch::SpriteOf(ElementTable[watched]);
          if (!o || !o->visible) return false;
          x = o->screenX + o->preparedWidth / 2;
          y = o->screenY + o->preparedHeight / part;  // above the grass of the fence in front
          // Where the pointer does not scroll the view sideways.
          const int w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
          return x >= w / 4 && x <= w * 3 / 4 && y > 40 && y < h - 40;
        },
        3000);
    eachFrame = nullptr;
    if (!seen) return false;
    ReloadIfEmpty();
    InputLayer.MouseX = x;
    InputLayer.MouseY = y;
    const bool shot = PressUntilShot();
    Frames(30);
    return shot;
  }
  static std::int32_t Paid(const Element& e) { return level::NormalizePoints(e.InitialPower); }

  // The distinct FLY frames element `slot` shows over `frames` frames.
  static int FramesShown(std::int32_t slot, int frames) {
    std::set<int> seen;
    for (int i = 0; i < frames; ++i) {
      Frame();
      seen.insert(ElementTable[slot].FlyFrame);
    }
    return static_cast<int>(seen.size());
  }
};

// The jackdaw with its stolen laser cell stays away while the laser is not in hand; then it comes, the cell in its
// beak its own picture (the cell it carries shows nothing), and shot, it fills the laser with a clip and puts the
// laser in hand.
TEST_F(DemoNightOrchard, TheJackdawBringsItsStolenCellOnceTheLaserIsInHand) {
  constexpr std::int32_t kLaser = 5;
  try {
    LoadAndPlay(kOrchard);
    static std::int32_t cell;
    watched = Find("JACKDAW1"), cell = Find("XASERCELL1");  // a carried object's name begins with X
    ASSERT_GE(watched, 0);
    ASSERT_GE(cell, 0);
    EXPECT_EQ(ElementTable[cell].Action, kActionWeapon);
    ASSERT_FALSE(shooting::IsWeaponOwned(kLaser));
    EXPECT_FALSE(PlayUntil([] { return ElementTable[watched].Action != kActionNothing; }, 900))
        << "it came with no laser in hand";
    weaponfix::Arm(1, 9);
    ui::SetClipCount(kLaser, 0);
    static bool cellShown;
    cellShown = false;
    eachFrame = [] {
      demo_watch::Follow(ElementTable[watched]);
      if (Shown(ElementTable[cell])) cellShown = true;
    };
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << "the jackdaw never came into view";
    Frames(30);
    eachFrame = nullptr;
    EXPECT_FALSE(cellShown) << "the cell is the jackdaw's picture";
    EXPECT_TRUE(ElementTable[cell].X > ElementTable[watched].X - 400.0f &&
                ElementTable[cell].X < ElementTable[watched].X + 400.0f)
        << "carried along";
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ui::GetClipCount(kLaser) > 0; }, 600))
        << "the jackdaw brought no cell";
    EXPECT_EQ(ui::GetClipCount(kLaser), 1);
    EXPECT_EQ(ElementTable[watched].Action, kActionFallDown) << "shot down";
    Frames(60);
    EXPECT_EQ(PlayState.CurrentWeapon, kLaser) << "the laser in hand";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The props that a shot sets turning: unshot, each holds still (the windmill idles slowly); a hit turns it, pays,
// and in time it comes to rest armed again.
TEST_F(DemoNightOrchard, TheSpinningPropsTurnWhenShotAndComeToRest) {
  struct Case {
    const char* name;
    std::int32_t action;
    int restFrames;  // from the hit until it takes a shot again
  };
  const Case cases[] = {
      {"CVANE1", kActionByShootFewCycleDec, 1200},
      {"SWING1", kActionByShootDecGravity, 3000},
      {"CUCKOO1", kActionByShootOneCycle, 400},
  };
  try {
    LoadAndPlay(kOrchard);
    Frames(30);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      watched = Find(c.name);
      ASSERT_GE(watched, 0);
      const Element& e = ElementTable[watched];
      EXPECT_EQ(e.Action, c.action);
      EXPECT_EQ(FramesShown(watched, 120), 1) << "unshot it holds still";
      const std::int32_t score = Points.Score, hits = Shot.Round.HitCount;
      EXPECT_GE(ShootAndWatch(watched, 1.0f, 60), 3) << "the hit turned it";
      EXPECT_EQ(Shot.Round.HitCount, hits + 1) << "the hit counts";
      EXPECT_GE(Points.Score, score + Paid(e)) << "and pays";
      EXPECT_EQ(e.Power, 0) << "turning, it takes no shot";
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power > 0; }, c.restFrames)) << "it never came to rest";
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The weathercock's fourth hit throws it off its rod: it flies up and away and is gone.
TEST_F(DemoNightOrchard, TheWeathercocksFourthHitThrowsItOff) {
  try {
    LoadAndPlay(kOrchard);
    watched = Find("CVANE1");
    ASSERT_GE(watched, 0);
    const float rodY = ElementTable[watched].Y;
    for (int hit = 1; hit <= 3; ++hit) {
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power > 0; }, 1500)) << "hit " << hit;
      ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
      EXPECT_EQ(ElementTable[watched].Ballistic, 0) << "hit " << hit << " leaves it on its rod";
      EXPECT_FLOAT_EQ(ElementTable[watched].Y, rodY);
    }
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power > 0; }, 1500));
    ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
    EXPECT_EQ(ElementTable[watched].Ballistic, 1) << "thrown off";
    EXPECT_NE(ElementTable[watched].Y, rodY);
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Active == 0; }, 3000)) << "it never left";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The windmill idles; hits in a row spin it faster, and spun near its top speed it pays once.
TEST_F(DemoNightOrchard, TheWindmillSpinsFasterForEveryHitAndPaysAtItsTopSpeed) {
  try {
    LoadAndPlay(kOrchard);
    watched = Find("WMILL1");
    ASSERT_GE(watched, 0);
    EXPECT_EQ(ElementTable[watched].Action, kActionByShootSpeedupDec);
    Frames(120);
    const int idle = ElementTable[watched].Speed;
    EXPECT_GT(FramesShown(watched, 120), 1) << "it turns unshot";
    // What the frame paid in which it was marked paid (the sweep's chimneys pay on their own meanwhile).
    static std::int32_t last, paid;
    last = Points.Score;
    paid = -1;
    eachFrame = [] {
      if (paid < 0 && ElementTable[watched].DropStep == 1) paid = Points.Score - last;
      last = Points.Score;
    };
    ASSERT_TRUE(GrazeUntil(
        watched, 1.0f, [] { return paid >= 0; }, 600))
        << "it never paid; speed " << ElementTable[watched].Speed;
    eachFrame = nullptr;
    EXPECT_GE(paid, Paid(ElementTable[watched]));
    EXPECT_GT(ElementTable[watched].Speed, idle + 100);
    // It slows to its idle speed by itself.
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Speed <= 16; }, 3000));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The pumpkin is carved a cut a hit, each paying; the last cut lights it, and lit it takes no more shots.
TEST_F(DemoNightOrchard, ThePumpkinIsCarvedACutAHitAndLitByTheLast) {
  try {
    LoadAndPlay(kOrchard);
    const ShotTestHooks game = shell::GetShotTestHooks();
    watched = Find("PUMPKIN1");
    ASSERT_GE(watched, 0);
    EXPECT_EQ(ElementTable[watched].Action, kActionByShootByStep);
    // Whole, a shot through the game's own hit test cuts it.
    ASSERT_TRUE(AimedShot(watched, game));
    EXPECT_EQ(ElementTable[watched].InsFrame, 1);
    watched = Find("PUMPKIN2");
    ASSERT_GE(watched, 0);
    const Element& e = ElementTable[watched];
    Frames(120);
    EXPECT_EQ(e.InsFrame, 0) << "unshot it stays whole";
    for (int cut = 1; cut <= 4; ++cut) {
      SCOPED_TRACE(cut);
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power > 0; }, 300));
      const std::int32_t score = Points.Score, hits = Shot.Round.HitCount;
      (void)ShootAndWatch(watched, 1.0f, 40);
      EXPECT_EQ(e.InsFrame, cut) << "one cut a hit";
      EXPECT_EQ(Shot.Round.HitCount, hits + 1);
      EXPECT_GE(Points.Score, score + Paid(e));
    }
    EXPECT_EQ(e.Action, kActionByShootOne) << "lit";
    EXPECT_EQ(e.Destroyable, 0);
    const std::int32_t hits = Shot.Round.HitCount;
    ASSERT_TRUE(AimedShot(watched, game));
    Frames(120);
    EXPECT_EQ(Shot.Round.HitCount, hits) << "lit, it takes no more shots";
    EXPECT_EQ(e.InsFrame, 4) << "and stays lit";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The crow on the fence throws eggs at the glass; shot, it hops up and tumbles down. A shot pear drops and falls,
// and quickens every pear's wobble; a shot wisp rises out of sight.
TEST_F(DemoNightOrchard, TheCrowThrowsEggsAndHopsOffAPearDropsAWispRises) {
  try {
    LoadAndPlay(kOrchard);
    watched = Find("CROW1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    ASSERT_TRUE(PlayUntil(
        [] {
          for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
            if (Named(ElementTable[i], "TEGG") && ElementTable[i].Ballistic && ElementTable[i].Loops == 0)
              return Shown(ElementTable[watched]) && ElementTable[watched].InsFrame >= 5;
          return false;
        },
        4000))
        << "the crow threw no egg";
    eachFrame = nullptr;
    {
      const Element& crow = ElementTable[watched];
      const float perch = crow.Y;
      ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
      float top = crow.Y;
      for (int i = 0; i < 240; ++i) {
        Frame();
        top = std::min(top, crow.Y);
      }
      EXPECT_LT(top, perch - 5) << "it hops up first";
      EXPECT_GT(crow.Y, perch + 100) << "then tumbles down";
    }
    {
      watched = Find("PEAR1");
      ASSERT_GE(watched, 0);
      const Element& pear = ElementTable[watched];
      const std::int16_t wobble = ActorOf(pear).insSpeed[0];
      const float branch = pear.Y;
      Frames(120);
      EXPECT_FLOAT_EQ(pear.Y, branch) << "unshot it hangs";
      ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
      Frames(120);
      EXPECT_GT(pear.Y, branch + 50) << "shot, it falls";
      EXPECT_LT(ActorOf(pear).insSpeed[0], wobble) << "the pears step faster";
    }
    {
      watched = Find("WISP1");
      ASSERT_GE(watched, 0);
      const Element& wisp = ElementTable[watched];
      const float ground = wisp.Y;
      EXPECT_GT(FramesShown(watched, 1), 0);
      ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
      EXPECT_EQ(wisp.FlyFrame, 1) << "its rising recipe";
      Frames(120);
      EXPECT_LT(wisp.Y, ground - 50) << "shot, it rises";
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The roof crows throw crouched in the dark of the ridge, where no shot finds them, and rise to be shot: their
// eggs fly at the glass, stick and slide off, or burst when shot in flight.
TEST_F(DemoNightOrchard, TheRoofCrowThrowsFromCoverAndItsEggsStickOrBurst) {
  static std::int32_t egg;
  // The first egg in flight (Loops 0), or -1.
  static const auto flying = [] {
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
      if (Named(ElementTable[i], "TEGG") && ElementTable[i].Ballistic && ElementTable[i].Loops == 0) return i;
    return -1;
  };
  try {
    LoadAndPlay(kOrchard);
    for (const char* name : {"ROOFCROW1", "ROOFCROW2"}) {
      SCOPED_TRACE(name);
      watched = Find(name);
      ASSERT_GE(watched, 0);
      eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
      // It throws in view, crouched (recipe 1, after it settled), where a shot misses it.
      ASSERT_TRUE(PlayUntil([] { return flying() >= 0 && ElementTable[watched].FlyFrame == 1; }, 3000))
          << "no egg thrown";
      // Crouched again (a recipe entered by a command starts at its second step).
      ASSERT_TRUE(
          PlayUntil([] { return ElementTable[watched].FlyFrame == 1 && ElementTable[watched].InsFrame <= 1; }, 600));
      ReloadIfEmpty();
      const std::int32_t hits = Shot.Round.HitCount;
      ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
      EXPECT_EQ(Shot.Round.HitCount, hits) << "crouched it takes no shot";
      // An egg reaches the glass, sticks and slides off the view.
      ASSERT_TRUE(PlayUntil(
          [] {
            for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
              if (Named(ElementTable[i], "TEGG") && ElementTable[i].Ballistic && ElementTable[i].Loops == 1)
                return (egg = i) >= 0;
            return false;
          },
          3000))
          << "no egg on the glass";
      const float stuck = ElementTable[egg].Y;
      ASSERT_TRUE(PlayUntil([] { return ElementTable[egg].Ballistic == 0; }, 600)) << "it stays on the glass";
      EXPECT_GT(ElementTable[egg].Y, stuck) << "it slid down";
      // One shot in flight bursts and goes back to the pool.
      ASSERT_TRUE(PlayUntil([] { return (egg = flying()) >= 0 && ElementTable[egg].Depth > 20; }, 3000));
      target = egg;
      ShotTestHooks hooks{};
      hooks.hitTestElements = HitWeakly;
      strength = 1.0f;
      shell::SetShotTestHooks(hooks);
      ReloadIfEmpty();
      ASSERT_TRUE(PressUntilShot());
      target = -1;
      EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].Loops == 2; }, 60)) << "it does not burst";
      EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].Ballistic == 0; }, 300)) << "the burst never ends";
      // Risen (recipe 2) it is shot off the roof.
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].FlyFrame == 2; }, 600)) << "it never rises";
      ReloadIfEmpty();
      ASSERT_NO_FATAL_FAILURE(ShootAt(watched));
      EXPECT_EQ(ElementTable[watched].FlyFrame, 3) << "it tumbles off";
      eachFrame = nullptr;
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A roof crow throws once more the moment before it rises, the egg leaving from its breast: a shot at its breast
// as it rises bursts that egg in flight and leaves the crow on the roof.
TEST_F(DemoNightOrchard, AShotAtTheRisingRoofCrowBurstsTheEggItJustThrew) {
  const ShotTestHooks game = shell::GetShotTestHooks();
  static std::int32_t egg;
  try {
    LoadAndPlay(kOrchard);
    watched = Find("ROOFCROW2");
    ASSERT_GE(watched, 0);
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].FlyFrame == 2; }, 3000)) << "it never rises";
    eachFrame = nullptr;
    egg = -1;
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
      if (Named(ElementTable[i], "TEGG") && ElementTable[i].Ballistic && ElementTable[i].Loops == 0 &&
          (egg < 0 || ElementTable[i].Depth > ElementTable[egg].Depth))
        egg = i;
    ASSERT_GE(egg, 0) << "nothing thrown as it rises";
    Frames(2);  // a player's aim takes a moment
    const SpriteObject* o = demo_watch::SpriteOf(ElementTable[watched]);
    const SpriteObject* g = demo_watch::SpriteOf(ElementTable[egg]);
    ASSERT_TRUE(o && o->visible && g && g->visible);
    // The egg lies on the crow's breast, in the middle third of its picture.
    const int x = g->screenX + g->preparedWidth / 2, y = g->screenY + g->preparedHeight / 2;
    EXPECT_LT(std::abs(x - (o->screenX + o->preparedWidth / 2)), o->preparedWidth / 6) << "not from its breast";
    EXPECT_LT(std::abs(y - (o->screenY + o->preparedHeight / 2)), o->preparedHeight / 6) << "not from its breast";
    shell::SetShotTestHooks(game);
    ReloadIfEmpty();
    InputLayer.MouseX = x;
    InputLayer.MouseY = y;
    // The pistol hits where it aims: the egg at that depth is a few pixels across.
    const std::int32_t splash = WeaponSplash[1], half = WeaponSplashHalf[1];
    WeaponSplash[1] = WeaponSplashHalf[1] = 0;
    const bool shot = PressUntilShot();
    WeaponSplash[1] = splash, WeaponSplashHalf[1] = half;
    ASSERT_TRUE(shot);
    EXPECT_TRUE(PlayUntil([] { return ElementTable[egg].Loops == 2; }, 10)) << "the egg took no shot";
    EXPECT_EQ(ElementTable[watched].FlyFrame, 2) << "the shot went through to the crow";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Flyers that start the round mid-motion: a grouse turning, a grouse in a flurry of its own feathers that leaves it
// plucked, a bat in its swoop; each flies on after it.
TEST_F(DemoNightOrchard, FlyersStartTheRoundTurningPluckedOrSwooping) {
  struct Case {
    const char* name;
    std::int32_t action;
  };
  const Case cases[] = {
      {"GROUSE1", kActionTurnBack},
      {"GROUSE2", kActionAvoid},
      {"BAT2", kActionInsertion},
  };
  try {
    LoadAndPlay(kOrchard);
    for (const Case& c : cases) {
      const std::int32_t slot = Find(c.name);
      ASSERT_GE(slot, 0);
      EXPECT_EQ(ElementTable[slot].Action, c.action) << c.name;
    }
    static std::int32_t grouse1, grouse2, bat;
    grouse1 = Find("GROUSE1"), grouse2 = Find("GROUSE2"), bat = Find("BAT2");
    const std::int16_t heading = ElementTable[grouse1].Speed;
    const float batY = ElementTable[bat].Y;
    static bool feathers;
    feathers = false;
    ASSERT_TRUE(PlayUntil(
        [] {
          for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
            feathers = feathers || (Named(ElementTable[i], "FEATHER") && ElementTable[i].Ballistic);
          return ElementTable[grouse1].Action == kActionFly && ElementTable[grouse2].Action == kActionFly &&
                 ElementTable[bat].Action == kActionFly;
        },
        3000));
    EXPECT_EQ(ElementTable[grouse1].Speed, -heading) << "the turn reversed its heading";
    EXPECT_EQ(ElementTable[grouse2].AltState, 1) << "plucked";
    EXPECT_TRUE(feathers) << "its feathers flew";
    EXPECT_NE(ElementTable[bat].Y, batY) << "the swoop moved it up or down";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A grazing hit leaves the tough grouse alive: it dodges and is plucked; shot down then it falls by one of its
// UNFEATHER deaths.
TEST_F(DemoNightOrchard, AGrazedGrouseIsPluckedAndFallsByItsUnfeatherDeath) {
  try {
    LoadAndPlay(kOrchard);
    // A grazed grouse mostly dodges, which plucks it, and now and then turns back instead; a second hit counts full.
    static std::int32_t grouse;
    grouse = -1;
    bool dodged = false;
    for (int attempt = 0; attempt < 12 && !(grouse >= 0 && ElementTable[grouse].AltState == 1); ++attempt) {
      grouse = -1;
      ASSERT_TRUE(PlayUntil(
          [] {
            for (const char* n : {"GROUSE1", "GROUSE2"}) {
              const std::int32_t s = spawning::FindElementByName(n);
              const Element& e = ElementTable[s];
              if (e.Action == kActionFly && e.Active && e.AltState == 0 && e.RemoteRespawn == 0 &&
                  e.Power == e.InitialPower)
                grouse = s;
            }
            return grouse >= 0;
          },
          6000))
          << "no feathered grouse in flight";
      (void)ShootAndWatch(grouse, 0.3f, 1);
      ASSERT_GT(ElementTable[grouse].Power, 0) << "a graze leaves it alive";
      dodged = dodged || ElementTable[grouse].Action == kActionAvoid;
      ASSERT_TRUE(PlayUntil([] { return ElementTable[grouse].Action == kActionFly; }, 600))
          << ElementTable[grouse].Action;
    }
    ASSERT_GE(grouse, 0);
    ASSERT_EQ(ElementTable[grouse].AltState, 1) << "never plucked";
    EXPECT_TRUE(dodged);
    watched = grouse;
    ASSERT_TRUE(GrazeUntil(
        watched, 1.0f, [] { return ElementTable[watched].Action == kActionFallDown; }, 600));
    const Element& e = ElementTable[watched];
    const std::int16_t kind = ActorOf(e).dedKind[e.DeathRecipe];
    EXPECT_TRUE(kind == kDedUnfeather || kind == kDedUnfeather0) << "death kind " << kind;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The owl's deaths, each at random among its recipes: a tumble, a ghost that rises, a glide and a dive.
TEST_F(DemoNightOrchard, TheOwlDiesByEachOfItsDeaths) {
  try {
    LoadAndPlay(kOrchard);
    // Owls enough for every draw: the wave would end after ten.
    for (TakeEntry& t : LevelObjects.TakeSet) t.Remaining = t.Count = 1000;
    std::set<std::int16_t> kinds;
    bool rose = false;
    for (int kill = 0; kill < 40 && (kinds.size() < 4 || !rose); ++kill) {
      static std::int32_t owl;
      owl = -1;
      ASSERT_TRUE(PlayUntil(
          [] {
            for (const char* n : {"OWL1", "OWL2", "GREATOWL1"}) {
              const std::int32_t s = spawning::FindElementByName(n);
              if (s >= 0 && ElementTable[s].Action == kActionFly && ElementTable[s].Active) owl = s;
            }
            return owl >= 0;
          },
          3000))
          << [] {
               std::string t;
               for (const char* n : {"OWL1", "OWL2", "GREATOWL1"}) {
                 const std::int32_t q = spawning::FindElementByName(n);
                 if (q < 0) continue;
                 const Element& e = ElementTable[q];
                 t += std::string(n) + " a" + std::to_string(e.Action) + " y" + std::to_string(e.Y) + " x" +
                      std::to_string(e.X) + " d" + std::to_string(e.DeathRecipe) + " act" + std::to_string(e.Active) +
                      " tp" + std::to_string(e.TakePending) + "; ";
               }
               return t;
             }();
      ASSERT_TRUE(GrazeUntil(
          owl, 1.0f,
          [] { return ElementTable[owl].Action == kActionFallDown || ElementTable[owl].Action == kActionAngel; }, 600));
      const Element& e = ElementTable[owl];
      if (e.Action == kActionAngel) {
        kinds.insert(kDedAngel);
        const float y = e.Y;
        Frames(60);
        rose = rose || e.Y < y - 100;
      } else {
        kinds.insert(ActorOf(e).dedKind[e.DeathRecipe]);
      }
    }
    EXPECT_TRUE(kinds.count(kDedNormal));
    EXPECT_TRUE(kinds.count(kDedAngel));
    EXPECT_TRUE(kinds.count(kDedGlider));
    EXPECT_TRUE(kinds.count(kDedPlane));
    EXPECT_TRUE(rose) << "the ghost rises";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The moths start the round at the top of the sky; the singed moth drops out of the sky as the round
// starts, by its death recipe, and is gone without a kill.
TEST_F(DemoNightOrchard, MothsStartAtTheTopOfTheSkyTheSingedOneDropsOut) {
  try {
    LoadAndPlay(kOrchard);
    static std::int32_t moth, singed;
    moth = Find("MOTH1"), singed = Find("SINGED1");
    ASSERT_GE(moth, 0);
    ASSERT_GE(singed, 0);
    const Element& m = ElementTable[moth];
    const std::int32_t top = ProjectByDepthYMin(ActorOf(m).centerX, m.Depth);
    EXPECT_EQ(m.StartY, static_cast<float>(top)) << "started at the top of the sky";
    EXPECT_EQ(ElementTable[singed].Action, kActionFallDown);
    const float from = ElementTable[singed].Y;
    const std::int32_t kills = Points.Round.KillCount, score = Points.Score;
    static float lowest;
    lowest = from;
    ASSERT_TRUE(PlayUntil(
        [] {
          if (ElementTable[singed].Action == kActionFallDown) lowest = std::max(lowest, ElementTable[singed].Y);
          return ElementTable[singed].Action == kActionNothing;
        },
        3000));
    EXPECT_GT(lowest, from + 400.0f) << "it fell";
    EXPECT_EQ(Points.Round.KillCount, kills) << "no kill";
    EXPECT_EQ(Points.Score, score) << "no points";
    Frames(300);
    EXPECT_EQ(ElementTable[singed].Action, kActionNothing) << "gone for good";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The nightjar flies off from the glass: deeper and deeper, each bank of frames smaller than the one before, and
// past depth 98 it comes again near.
TEST_F(DemoNightOrchard, TheNightjarFliesOffBankByBankAndComesAgain) {
  try {
    LoadAndPlay(kOrchard);
    static std::int32_t jar;
    jar = Find("NIGHTJAR1");
    ASSERT_GE(jar, 0);
    static std::int16_t deepest;
    static std::set<int> banks;
    static std::map<int, int> width;
    banks.clear();
    width.clear();
    deepest = ElementTable[jar].Depth;
    // Watched the way a player follows it, scrolling the view after it.
    watched = jar;
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    const bool renewed = PlayUntil(
        [] {
          const Element& e = ElementTable[jar];
          if (e.Depth < deepest - 20) return true;  // renewed near
          deepest = std::max(deepest, e.Depth);
          banks.insert(e.DepthBand);
          const SpriteObject* o = demo_watch::SpriteOf(e);
          if (demo_watch::Shown(e)) width[e.DepthBand] = o->preparedWidth;
          return false;
        },
        20000);
    eachFrame = nullptr;
    ASSERT_TRUE(renewed);
    EXPECT_GT(deepest, 98) << "it flew off";
    EXPECT_GE(banks.size(), 8u) << "bank by bank";
    ASSERT_GE(width.size(), 6u) << "seen in most banks";
    for (auto it = std::next(width.begin()); it != width.end(); ++it)
      EXPECT_LT(it->second, std::prev(it)->second) << "bank " << it->first << " smaller than the one before";
    EXPECT_LT(ElementTable[jar].Depth, 20) << "it came again near";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Climbing out of a chimney, the sweep knocks a last cloud of soot out of it: the chimney plays its recipe 2.
TEST_F(DemoNightOrchard, TheSweepKnocksSootOutOfHisChimneyAsHeClimbsOut) {
  try {
    LoadAndPlay(kOrchard);
    watched = Find("SWEEP1");
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].FlyFrame == 15; }, 60 * 90)) << "he never climbed out";
    const int slot = BehaviourValues.WalkerCh[1];
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 8);
    static std::int32_t chimney;
    chimney = Find(("KOMIN" + std::to_string(slot + 1)).c_str());
    ASSERT_GE(chimney, 0);
    EXPECT_NE(ElementTable[chimney].FlyFrame, 2) << "its smoke is over before he climbs out";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[chimney].FlyFrame == 2; }, 60)) << "no soot as he climbs out";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The orchard's eggs: the harder the game, the faster they come and the less time they give; the larger the egg
// kind, the more a hit on the mascot and, in game mode 1, the egg itself cost.
TEST_F(DemoNightOrchard, TheEggsComeFasterTheHarderTheGameAndTheBigOnesCostMore) {
  const Kept kept;
  const std::int32_t speeds[] = {4, 6, 8};
  const float minTimes[] = {1.8f, 1.5f, 1.2f};
  for (const std::int32_t d : {0, 1, 2}) {
    SCOPED_TRACE(d);
    try {
      WorldOptions.Difficulty = d;
      LoadAndPlay(kOrchard);
      EXPECT_EQ(LevelObjects.Params.EggSpeed, speeds[d]);
      EXPECT_FLOAT_EQ(LevelObjects.Params.EggMinTime, minTimes[d]);
      // Kinds 0 to 4, 5 to 7 and 8 to 9 draw on the first, second and third value.
      for (const auto& [kind, power, points] :
           {std::tuple{0, 6, 5}, {4, 6, 5}, {5, 12, 10}, {7, 12, 10}, {8, 18, 20}, {9, 18, 20}}) {
        EXPECT_EQ(drawing::EggDamage(kind), power) << kind;
        EXPECT_EQ(drawing::EggPenalty(kind), points) << kind;
      }
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The ghost owl lets the pistol's shots through it and pays nothing for them; the laser's light brings it down.
TEST_F(DemoNightOrchard, TheGhostOwlTakesOnlyTheLasersLight) {
  constexpr std::int32_t kLaser = 5;
  try {
    LoadAndPlay(kOrchard);
    watched = Find("SPECTRE1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << "the ghost owl never came";
    eachFrame = nullptr;
    weaponfix::Arm(1, 9);
    const std::int32_t score = Points.Score, hits = Shot.Round.HitCount;
    for (int i = 0; i < 3; ++i) ShootAt(watched);
    EXPECT_EQ(Shot.Round.HitCount, hits) << "the pistol's shots pass through";
    EXPECT_EQ(ElementTable[watched].Action, kActionFly);
    EXPECT_EQ(Points.Score, score);
    weaponfix::Arm(kLaser, 2);
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[watched].Action != kActionFly; }, 600))
        << "the laser did not bring it down";
    EXPECT_GT(Shot.Round.HitCount, hits);
    EXPECT_GE(Points.Score, score + Paid(ElementTable[watched]));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The heads-up windows follow the difficulty: the easy game's long, the hard game's short and wanting more.
// The multiplier meter steps up only for the window's points gained within its window.
TEST_F(DemoNightOrchard, TheHeadsUpWindowsFollowTheDifficulty) {
  const Kept kept;
  struct Case {
    std::int32_t difficulty, w1, p1, w2, p2;
  };
  const Case cases[] = {{0, 120, 80, 150, 90}, {1, 90, 110, 110, 120}, {2, 60, 140, 80, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    try {
      WorldOptions.Difficulty = c.difficulty;
      LoadAndPlay(kOrchard);
      const HudPanel& h = HudPanelModule.Hud;
      EXPECT_EQ(h.scoreWindowLength, c.w1);
      EXPECT_EQ(h.scoreWindowPoints, c.p1);
      EXPECT_EQ(h.meterWindowLength, c.w2);
      EXPECT_EQ(h.meterWindowPoints, c.p2);
      if (c.difficulty != 1) continue;
      // Points paid as the round pays them, the round's own ticks counting the window.
      Frames(30);
      ASSERT_EQ(h.MeterLevel, 0);
      scoring::AddPoints(100, 320, 240);
      EXPECT_EQ(h.MeterLevel, 0) << "100 of the window's 120";
      Frames(c.w2 - 20);
      scoring::AddPoints(20, 320, 240);
      EXPECT_EQ(h.MeterLevel, 1) << "120 within the window";
      scoring::AddPoints(100, 320, 240);
      Frames(c.w2 + 5);
      scoring::AddPoints(20, 320, 240);
      EXPECT_EQ(h.MeterLevel, 1) << "the window ran out before the last 20";
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The rooster by the fence sleeps and takes no shot; awake it does, and its crow ends the night. Against the
// clock each crow pays a stretch of the time left (ten seconds at ten times the base, five at five times, then
// one at once) until none is left and the round is over; in the other mode the crow shows the level's
// information, the round goes on and the rooster sleeps again.
TEST_F(DemoNightOrchard, TheRoostersCrowEndsTheNight) {
  const Kept kept;
  constexpr std::int32_t kBase = 20;  // at the middle difficulty
  const ShotTestHooks game = shell::GetShotTestHooks();
  for (const std::int32_t mode : {kGameModeAgainstClock, kGameModeScoreChase}) {
    SCOPED_TRACE(mode);
    try {
      PlayState.GameMode = mode;
      LoadAndPlay(kOrchard);
      watched = Find("COCK1");
      ASSERT_GE(watched, 0);
      weaponfix::Arm(1, 20);
      Frames(60);
      const std::int32_t hits = Shot.Round.HitCount;
      ShootAt(watched);
      EXPECT_EQ(Shot.Round.HitCount, hits) << "asleep it takes no shot";
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].FlyFrame == 1; }, 60 * 60)) << "it never woke";
      if (mode == kGameModeScoreChase) {
        ASSERT_TRUE(ShootUntil(
            watched, [] { return Overlay.InfoShown != 0; }, 600))
            << "no information";
        shell::SetShotTestHooks(game);
        ASSERT_TRUE(PlayUntil([] { return Shell.GameState == kStateRound; }, 60 * 60)) << "the round stays away";
        EXPECT_EQ(BehaviourValues.ClassicOver, 0);
        EXPECT_TRUE(PlayUntil([] { return ElementTable[watched].FlyFrame == 0; }, 600)) << "it does not sleep again";
        continue;
      }
      // The seconds left as each crow takes its stretch, and what it paid.
      static std::vector<std::pair<std::int32_t, std::int32_t>> paid;
      static std::int32_t lastLeft, lastScore;
      // Shot the way a player aims it, at its breast between the fence's rails.
      ASSERT_TRUE(AimedShot(watched, game, 2)) << "the rooster never came into view";
      ASSERT_EQ(Timer.ClockRunning, 1) << "the crow comes after the hit";
      paid.clear();
      lastLeft = PlayState.RoundSeconds, lastScore = Points.Score;
      eachFrame = [] {
        const std::int32_t left = PlayState.RoundSeconds;
        if (!Timer.ClockRunning && left != lastLeft) paid.push_back({lastLeft - left, Points.Score - lastScore});
        lastLeft = left, lastScore = Points.Score;
      };
      ASSERT_TRUE(PlayUntil([] { return Timer.ClockRunning == 0; }, 600)) << "no crow";
      const std::int32_t from = paid.empty() ? lastLeft : lastLeft + paid.front().first;
      ASSERT_TRUE(PlayUntil([] { return Overlay.RoundOverShown != 0; }, 60 * 90)) << "the round did not end";
      eachFrame = nullptr;
      EXPECT_EQ(BehaviourValues.ClassicOver, 1);
      EXPECT_EQ(PlayState.RoundSeconds, 0) << "no time left";
      std::vector<std::pair<std::int32_t, std::int32_t>> expected;
      for (std::int32_t left = from; left > 0;) {
        const std::int32_t step = left >= 11 ? 10 : left >= 6 ? 5 : 1;
        expected.push_back({step, kBase * step});
        left -= step;
      }
      EXPECT_GT(from, 60) << "it woke with most of the night still to come";
      EXPECT_EQ(paid, expected);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The orchard's script loaded, in a game of one or over the network.
class DemoNightOrchardScript : public demo_game::DemoScriptTest {};

// In a game of one the eggs' shortest flight follows the difficulty; over the network it is one for every peer,
// whatever the difficulty (the plain EGGMINTIME in the network's block after the difficulty's line).
TEST_F(DemoNightOrchardScript, TheEggsShortestFlightIsTheDifficultysAloneAndOneOverTheNetwork) {
  struct Case {
    bool single;
    std::int32_t difficulty;
    float minTime;
  };
  const Case cases[] = {{true, 0, 1.8f}, {true, 2, 1.2f}, {false, 0, 1.0f}, {false, 1, 1.0f}, {false, 2, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.single ? "single" : "network") << " difficulty " << c.difficulty);
    WorldOptions.Difficulty = c.difficulty;
    try {
      Load(kOrchard, "level08", c.single);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    EXPECT_FLOAT_EQ(LevelObjects.Params.EggMinTime, c.minTime);
    EXPECT_FLOAT_EQ(LevelObjects.Params.EggMinTimeUp, 1.5f) << "the second stage's, which level 8 has not, untouched";
    testlevel::ResetLoadedLevel();
  }
}

}  // namespace

#endif

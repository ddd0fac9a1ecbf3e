// The lake (level 6) of the demo, loaded from the shipped set and played by the round tick with shots the hit
// test gives to the jetty's props: the bell that sets the lake going, the fish that leap and land, the frog that
// goes about by itself and hops when hit twice, the lily it opens, the powder keg, the decoy pair, the mooring
// post and its boat, the paddle wheel, and on the bank the jetty lamp, the pinwheel, the angler's rods and
// bucket, the heron's nest and the float with its bell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "graphics/sprite_object.h"
#include "shell/round_rules_fixture.h"
#include "shell/weapon_fixture.h"
#include "sound/sound_engine.h"
#include "world/actors/def.h"
#include "world/level/combo_def.h"
#include "world/level/object.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::RoundRules;

std::int32_t Slot(const char* name) { return spawning::FindElementByName(name); }
Element& Named(const char* name) { return ElementTable[Slot(name)]; }

// What the frames of a round showed of the lake's elements since the last Begin.
struct Seen {
  std::set<int> frogRecipes, fishRecipes, lilyRecipes, turtleRecipes;
  bool frogFlipped = false, noteRose = false, fishLeapt = false;
  // The ripple's picture at each step of the frog's recipe: one picture a step when they keep step.
  std::map<int, std::set<const std::uint8_t*>> rippleAtFrogStep;
  std::set<const std::uint8_t*> ripplePictures;
  int wheelTurns = 0, wheelStep = 0;
  // Where the minnow first flew, and the kingfisher then.
  bool minnowLet = false;
  float minnowX = 0, minnowY = 0, birdX = 0, birdY = 0;
};
Seen seen;

void Watch() {
  const Element& frog = Named("FROG1");
  seen.frogRecipes.insert(frog.FlyFrame);
  seen.frogFlipped = seen.frogFlipped || frog.Flip;
  const Element& fish = Named("FISH1");
  seen.fishRecipes.insert(fish.FlyFrame);
  seen.fishLeapt = seen.fishLeapt || (fish.FlyFrame == 1 && fish.Power == 0);
  seen.lilyRecipes.insert(Named("LILY1").FlyFrame);
  seen.turtleRecipes.insert(Named("TURTLE1").FlyFrame);
  const Element& note = Named("NOTE1");
  seen.noteRose = seen.noteRose || (note.FlyFrame == 1 && note.Y < Named("BELL1").Y - 5.0f);
  const Element& minnow = Named("MINNOW50");
  if (!seen.minnowLet && minnow.Action == kActionFly) {
    seen.minnowLet = true;
    seen.minnowX = minnow.X;
    seen.minnowY = minnow.Y;
    seen.birdX = Named("KFISHER1").X;
    seen.birdY = Named("KFISHER1").Y;
  }
  const Element& wheel = Named("WHEEL1");
  seen.wheelTurns += wheel.InsFrame < seen.wheelStep;
  seen.wheelStep = wheel.InsFrame;
  const Element& ripple = Named("RIPPLE1");
  if (ripple.SpriteObjectSlot >= 0 && ripple.SpriteObjectSlot < kSpriteObjectCount &&
      SpriteObjectTable[ripple.SpriteObjectSlot]) {
    const std::uint8_t* picture = SpriteObjectTable[ripple.SpriteObjectSlot]->frame;
    seen.rippleAtFrogStep[frog.InsFrame].insert(picture);
    seen.ripplePictures.insert(picture);
  }
}

// The lake's rounds, with or without a sound device.
template <class Rounds>
class Lake : public Rounds {
 protected:
  void SetUp() override {
    Rounds::SetUp();
    Rounds::eachFrame = Watch;
  }
  // Level 6's round begun and its fade-in over, the pistol in hand.
  static void Begin() {
    Rounds::LoadAndPlay(6);
    for (const char* name :
         {"BELL1",     "FISH1", "FISH2",    "FROG1",   "RIPPLE1", "LILY1",    "NOTE1",      "KEG1",     "DECOY1",
          "DECOY2",    "BOAT1", "BOLLARD1", "WHEEL1",  "TURTLE1", "KFISHER1", "DRAGONFLY1", "MINNOW50", "JLAMP1",
          "PINWHEEL1", "ROD1",  "ROD2",     "BUCKET1", "HNEST1",  "HTREE1",   "FLOAT1"})
      ASSERT_GE(Slot(name), 0) << name;
    Rounds::Frames(60);
    weaponfix::Arm(1, 9);
    seen = Seen{};
  }
  static void Shoot(const char* name) {
    Rounds::ReloadIfEmpty();
    Rounds::ShootAt(Slot(name));
  }
};
using DemoLake = Lake<RoundRules>;
using DemoLakeSounds = Lake<round_rules::SoundingRoundRules>;

// The bell, shot, rings the lake into life: the near fish leaps, the frog hops, a note rises from the bell and
// the keg can be shot from then on; the far fish leaps only when it lies still. Rung out, the bell swings out of
// reach until the frog is back on its pad.
TEST_F(DemoLake, TheBellSetsTheLakeGoing) {
  try {
    Begin();
    const Element& bell = Named("BELL1");
    EXPECT_EQ(Named("KEG1").Destroyable, 0) << "the keg is safe before the bell";
    EXPECT_GT(bell.Power, 0);
    Shoot("BELL1");
    ASSERT_TRUE(PlayUntil([] { return seen.fishLeapt && seen.frogRecipes.count(4) && seen.noteRose; }, 240))
        << "leapt " << seen.fishLeapt << ", hopped " << seen.frogRecipes.count(4) << ", note " << seen.noteRose;
    EXPECT_TRUE(PlayUntil([] { return Named("FISH2").FlyFrame == 1; }, 10)) << "the far fish, lying still, leaps";
    ASSERT_TRUE(PlayUntil([] { return Named("BELL1").FlyFrame == 1; }, 240)) << "rung out";
    ASSERT_TRUE(PlayUntil([] { return Named("BELL1").Power > 0 && Named("BELL1").FlyFrame == 0; }, 240))
        << "the frog back on its pad sets the bell ready";
    EXPECT_EQ(Named("KEG1").Destroyable, 1) << "the keg can be shot";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A fish shot in its leap is landed: it splashes and is gone for good. One left alone sinks back under its
// ripples and waits for the bell.
TEST_F(DemoLake, AFishShotInItsLeapIsLandedAndAMissedOneSinksBack) {
  try {
    Begin();
    const Element& fish = Named("FISH1");
    EXPECT_EQ(fish.FlyFrame, 0);
    Shoot("BELL1");
    ASSERT_TRUE(PlayUntil([] { return Named("FISH1").FlyFrame == 0 && Named("FISH1").Power > 0; }, 600))
        << "the missed fish sinks back";
    EXPECT_TRUE(seen.fishLeapt);
    EXPECT_FALSE(seen.fishRecipes.count(2)) << "not landed";
    ASSERT_TRUE(PlayUntil([] { return Named("BELL1").Power > 0 && Named("BELL1").FlyFrame == 0; }, 240));
    Shoot("BELL1");
    ASSERT_TRUE(PlayUntil([] { return Named("FISH1").FlyFrame == 1 && Named("FISH1").Power == 0; }, 120));
    const std::int32_t score = Points.Score;
    Shoot("FISH1");
    ASSERT_TRUE(PlayUntil([] { return Named("FISH1").FlyFrame == 2; }, 120)) << "landed";
    EXPECT_GE(Points.Score - score, 25);
    ASSERT_TRUE(PlayUntil([] { return Named("FISH1").Power < 0; }, 240)) << "and gone";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Left alone the frog sits, croaks, looks round and turns, each now and then, and the rings round its pad keep
// its step; two hits make it hop, and the hop forgets them.
TEST_F(DemoLake, TheFrogGoesAboutByItselfAndHopsWhenHitTwice) {
  try {
    Begin();
    ASSERT_TRUE(PlayUntil(
        [] { return seen.frogRecipes.count(1) && seen.frogRecipes.count(2) && seen.frogRecipes.count(3); }, 60 * 60))
        << "croak " << seen.frogRecipes.count(1) << ", look " << seen.frogRecipes.count(2) << ", turn "
        << seen.frogRecipes.count(3);
    EXPECT_FALSE(seen.frogRecipes.count(4)) << "no hop without a shot";
    ASSERT_TRUE(PlayUntil([] { return seen.frogFlipped; }, 60 * 60)) << "it turns round";
    EXPECT_GE(seen.ripplePictures.size(), 2u) << "the rings move";
    for (const auto& [step, pictures] : seen.rippleAtFrogStep)
      EXPECT_EQ(pictures.size(), 1u) << "at the frog's step " << step << " the rings show one picture";

    ASSERT_TRUE(PlayUntil([] { return Named("FROG1").FlyFrame == 0; }, 60 * 20));
    const Element& frog = Named("FROG1");
    const std::int32_t score = Points.Score;
    Shoot("FROG1");
    EXPECT_NE(frog.FlyFrame, 4) << "one hit is not enough";
    Shoot("FROG1");
    ASSERT_TRUE(PlayUntil([] { return Named("FROG1").FlyFrame == 4; }, 120)) << "two hits: it hops";
    EXPECT_EQ(Points.Score - score, 2 * frog.InitialPower);
    ASSERT_TRUE(PlayUntil([] { return Named("FROG1").FlyFrame != 4; }, 600)) << "and lands";
    EXPECT_EQ(frog.HitsReceived, 0) << "the hop forgets its hits";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The frog's hop from its croak opens the lily beside it for a while: shot open in time it bursts into gold and
// closes again into its bud; shot after its time, it wilts for good.
TEST_F(DemoLake, TheLilyOpenedByTheFrogBurstsIntoGoldInTimeAndWiltsLate) {
  try {
    Begin();
    const Element& lily = Named("LILY1");
    for (int late = 0; late < 2; ++late) {
      ASSERT_EQ(lily.FlyFrame, 0) << late;
      // Two hits while it croaks.
      ASSERT_TRUE(PlayUntil([] { return Named("FROG1").FlyFrame == 1 && Named("FROG1").InsFrame <= 1; }, 60 * 60))
          << "it never croaked";
      target = Slot("FROG1");
      ShotTestHooks hooks{};
      hooks.hitTestElements = HitTarget;
      shell::SetShotTestHooks(hooks);
      for (int i = 0; i < 24 && Named("FROG1").HitsReceived < 2; ++i) {
        PlayState.RawLeftButton = i % 6 < 2 ? 1 : 0;
        Frame();
      }
      PlayState.RawLeftButton = 0;
      target = -1;
      ASSERT_TRUE(PlayUntil([] { return Named("LILY1").FlyFrame == 1; }, 240)) << "the lily opens";
      EXPECT_GT(lily.Power, 0) << "and waits for a shot";
      if (late) Frames(9 * 60);
      ReloadIfEmpty();
      seen.lilyRecipes.clear();
      const std::int32_t score = Points.Score;
      Shoot("LILY1");
      ASSERT_TRUE(PlayUntil([] { return seen.lilyRecipes.count(2) + seen.lilyRecipes.count(3) > 0; }, 240));
      Frames(60);
      if (!late) {
        EXPECT_TRUE(seen.lilyRecipes.count(2)) << "gold in time";
        EXPECT_GE(Points.Score - score, lily.InitialPower + 50) << "and its gold pays";
        ASSERT_TRUE(PlayUntil([] { return Named("LILY1").FlyFrame == 0 && Named("LILY1").Power > 0; }, 240))
            << "back to its bud";
      } else {
        EXPECT_TRUE(seen.lilyRecipes.count(3)) << "wilted when late";
        EXPECT_FALSE(seen.lilyRecipes.count(2));
        EXPECT_LT(Points.Score - score, lily.InitialPower + 50);
      }
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

std::int32_t FlyersDown() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
    n += ElementTable[i].Action == kActionFallDown || ElementTable[i].Action == kActionBurned;
  return n;
}

// Shot once the bell has made it live, the powder keg blows up and brings down the birds all round it.
TEST_F(DemoLake, TheKegBlowsUpTheBirdsRoundIt) {
  try {
    Begin();
    Shoot("BELL1");
    ASSERT_TRUE(PlayUntil([] { return Named("KEG1").Destroyable == 1; }, 240));
    // Birds about the jetty: the flyers brought next to the keg.
    ASSERT_TRUE(PlayUntil(
        [] {
          int n = 0;
          for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
            n += ElementTable[i].Action == kActionFly && !ElementTable[i].Hidden;
          return n >= 2;
        },
        60 * 30));
    const Element& keg = Named("KEG1");
    const std::int32_t before = FlyersDown();
    Shoot("KEG1");
    Frames(60);
    EXPECT_EQ(keg.FlyFrame, 0);
    EXPECT_LT(keg.Power, 0) << "the keg is spent";
    EXPECT_GT(FlyersDown(), before) << "the blast brings birds down";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Each decoy sinks to its shot; the second sunk pays the pair's bonus.
TEST_F(DemoLake, TheTwoDecoysSunkPayThePair) {
  try {
    Begin();
    const std::int32_t start = Points.Score;
    Shoot("DECOY1");
    ASSERT_TRUE(PlayUntil([] { return Named("DECOY1").FlyFrame == 1; }, 240)) << "sunk";
    const std::int32_t one = Points.Score - start;
    EXPECT_GE(one, 15) << "the decoy pays as it sinks";
    Shoot("DECOY2");
    ASSERT_TRUE(PlayUntil([] { return Named("DECOY2").FlyFrame == 1; }, 240));
    Frames(60);
    EXPECT_GE(Points.Score - start, one + 60) << "the pair's bonus";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The mooring post takes its shots (not every one tells) and then lets the boat go: the boat drifts off, and a
// shot sinks it. The paddle wheel turns a blade a shot, and its last blade spins it twice round by itself.
TEST_F(DemoLake, ThePostLetsTheBoatGoAndTheWheelSpinsOnItsLastBlade) {
  try {
    Begin();
    const Element& boat = Named("BOAT1");
    const float moored = boat.X;
    Shoot("BOLLARD1");
    EXPECT_EQ(boat.FlyFrame, 0) << "one shot does not free it";
    int shots = 1;
    while (boat.FlyFrame == 0 && shots < 40) {
      Shoot("BOLLARD1");
      ++shots;
    }
    ASSERT_EQ(boat.FlyFrame, 1) << "the boat drifts off after " << shots << " shots";
    EXPECT_GE(shots, 4);
    Frames(60);
    EXPECT_GT(boat.X, moored + 20.0f) << "it drifts";
    Shoot("BOAT1");
    ASSERT_TRUE(PlayUntil([] { return Named("BOAT1").FlyFrame == 2; }, 240)) << "shot, it sinks";

    const Element& minnow = Named("MINNOW50");
    if (!seen.minnowLet && minnow.Action == kActionFly) {
      seen.minnowLet = true;
      seen.minnowX = minnow.X;
      seen.minnowY = minnow.Y;
      seen.birdX = Named("KFISHER1").X;
      seen.birdY = Named("KFISHER1").Y;
    }
    const Element& wheel = Named("WHEEL1");
    for (int blade = 1; blade <= 2; ++blade) {
      Shoot("WHEEL1");
      EXPECT_EQ(wheel.InsFrame, blade) << "a blade a shot";
    }
    seen.wheelTurns = 0;
    Shoot("WHEEL1");
    Frames(300);
    EXPECT_EQ(seen.wheelTurns, 2) << "twice round by itself";
    EXPECT_EQ(wheel.InsFrame, 0) << "and at rest";
    Shoot("WHEEL1");
    EXPECT_EQ(wheel.InsFrame, 1) << "then a blade a shot again";
    EXPECT_EQ(seen.wheelTurns, 2);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The turtle climbs onto its stone and takes three shots there: the first two make it pull in and peep out to
// one side or the other and sit again; the third, its last, sends it off its stone.
TEST_F(DemoLake, TheTurtleTakesThreeShotsBeforeItSlidesOff) {
  try {
    Begin();
    const Element& turtle = Named("TURTLE1");
    ASSERT_EQ(turtle.Energy, 3);
    ASSERT_TRUE(PlayUntil([] { return Named("TURTLE1").FlyFrame == 1; }, 240)) << "onto its stone";
    const std::int32_t score = Points.Score;
    for (int shot = 1; shot <= 2; ++shot) {
      seen.turtleRecipes.clear();
      Shoot("TURTLE1");
      ASSERT_TRUE(PlayUntil([] { return Named("TURTLE1").FlyFrame != 1; }, 240)) << "shot " << shot << " tells";
      ASSERT_TRUE(PlayUntil([] { return Named("TURTLE1").FlyFrame == 1; }, 900)) << "it sits again after shot " << shot;
      EXPECT_EQ(turtle.Energy, 3 - shot);
      EXPECT_TRUE(seen.turtleRecipes.count(3) || seen.turtleRecipes.count(4)) << "it peeps out";
      EXPECT_FALSE(seen.turtleRecipes.count(5)) << "still on its stone after shot " << shot;
    }
    Shoot("TURTLE1");
    ASSERT_TRUE(PlayUntil([] { return Named("TURTLE1").FlyFrame == 5; }, 900)) << "the last shot sends it off";
    EXPECT_EQ(turtle.Energy, 0);
    EXPECT_EQ(Points.Score - score, 3 * turtle.InitialPower) << "each shot pays";
    ReloadIfEmpty();
    Shoot("TURTLE1");
    EXPECT_EQ(Points.Score - score, 3 * turtle.InitialPower) << "gone, it pays no more";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The kingfisher and the dragonfly take turns: a turn comes after a pause of at least three seconds, and only
// one of the two comes at each.
TEST_F(DemoLake, TheKingfisherAndTheDragonflyTakeTurns) {
  try {
    Begin();
    static int comings[2];
    static bool flying[2];
    static std::uint64_t last, shortest;
    comings[0] = comings[1] = 0;
    flying[0] = flying[1] = false;
    last = 0;
    shortest = ~0ull;
    PlayUntil(
        [] {
          const char* names[2] = {"KFISHER1", "DRAGONFLY1"};
          for (int k = 0; k < 2; ++k) {
            const bool now = Named(names[k]).Action == kActionFly;
            if (now && !flying[k]) {
              ++comings[k];
              if (last) shortest = std::min(shortest, PlayState.LogicTick - last);
              last = PlayState.LogicTick;
            }
            flying[k] = now;
          }
          return false;
        },
        60 * 150);
    std::printf("comings %d %d shortest %llu\n", comings[0], comings[1], static_cast<unsigned long long>(shortest));
    EXPECT_GT(comings[0], 0) << "the kingfisher comes";
    EXPECT_GT(comings[1], 0) << "the dragonfly comes";
    EXPECT_GE(shortest, 3u * 60u - 2u) << "one at a turn";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Shot, the kingfisher lets go of its minnow: the minnow flies on from where the bird was hit.
TEST_F(DemoLake, TheShotKingfisherLetsItsMinnowGo) {
  try {
    Begin();
    const Element& minnow = Named("MINNOW50");
    EXPECT_EQ(minnow.Action, kActionNothing);
    ASSERT_TRUE(PlayUntil(
        [] {
          const Element& k = Named("KFISHER1");
          return k.Action == kActionFly && k.X > 100.0f && k.X < 1500.0f && k.Y > -300.0f && k.Y < 300.0f;
        },
        60 * 120))
        << "the kingfisher never came";
    Shoot("KFISHER1");
    const Element& bird = Named("KFISHER1");
    ASSERT_NE(bird.Action, kActionFly) << "the kingfisher is down";
    ASSERT_TRUE(seen.minnowLet) << "its minnow flies";
    EXPECT_EQ(minnow.Action, kActionFly);
    EXPECT_LT(std::abs(seen.minnowX - seen.birdX), 20.0f) << "from the bird";
    EXPECT_LT(std::abs(seen.minnowY - seen.birdY), 40.0f);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A shot duck drops into the lake under the lake's own pull: its fall speed grows by the level's GRAVITY of 20
// (not the default 15) at each step.
TEST_F(DemoLake, AShotDuckFallsUnderTheLakesHeavierPull) {
  try {
    Begin();
    EXPECT_EQ(LevelObjects.Params.Gravity, 20);
    static std::int32_t duck;
    duck = Slot("DUCK1");
    ASSERT_TRUE(PlayUntil([] { return ElementTable[duck].Active != 0; }, 1200)) << "no duck";
    ShootAt(duck);
    std::set<int> gains;
    for (int i = 0; i < 40 && ElementTable[duck].Active; ++i) {
      const int before = ElementTable[duck].FallSpeedYTenths;
      Frame();
      if (ElementTable[duck].FallSpeedYTenths != before) gains.insert(ElementTable[duck].FallSpeedYTenths - before);
    }
    EXPECT_EQ(gains, std::set<int>{20});
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The balloon's clock box, shot loose, floats down at half the speed of a plain drop (FDSENS 0.5); the heron
// keeps to the low band the lake gives it (FLYLEVEL 25 over its actor's 40).
TEST_F(DemoLake, TheClockBoxFloatsDownAndTheHeronFliesLow) {
  try {
    Begin();
    static std::int32_t box;
    box = Slot("XLOCKBOX1");  // a carried object's name begins with X
    const std::int32_t heron = Slot("HERON1");
    EXPECT_FLOAT_EQ(ElementTable[box].FdSens, 0.5f);
    EXPECT_EQ(LevelObjects.LevelObjectDefs[ElementTable[heron].ObjectIndex].FlyLevel, 25);
    static std::int32_t balloon;
    balloon = Slot("HOTAIR1");
    ASSERT_TRUE(PlayUntil([] { return ElementTable[balloon].Action == kActionFly; }, 6000)) << "no balloon";
    ASSERT_TRUE(ShootUntil(
        balloon, [] { return ElementTable[box].Active && ElementTable[box].FallSpeedY > 0; }, 600))
        << "the box never dropped";
    int checked = 0;
    for (int i = 0; i < 30 && ElementTable[box].Active; ++i) {
      const float before = ElementTable[box].Y, speed = ElementTable[box].FallSpeedY;
      Frame();
      if (ElementTable[box].Y == before) continue;
      ++checked;
      EXPECT_NEAR(ElementTable[box].Y - before, speed * 0.5f, 0.01f);
    }
    EXPECT_GT(checked, 0) << "the box never fell";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The HIT list's voices of an element's actor.
std::set<std::int32_t> HitVoices(const Element& e) {
  const ActorSoundList& hit = ActorDefTable[e.ActorDefIndex].sounds[kSoundListHit];
  return std::set<std::int32_t>(hit.ids, hit.ids + hit.count);
}
bool Sounding(std::int32_t voice) { return voice > 0 && (GetSoundStatus(voice | kVoiceHandle) & kSoundStarted); }

// The jetty lamp, shot, swings right over its bracket with a creak or a clank of its HIT list, and gravity brings
// it back until it hangs still, ready for the next shot; a second shot swings it again.
TEST_F(DemoLakeSounds, TheJettyLampSwingsOverAndGravityBringsItBack) {
  try {
    Begin();
    const Element& lamp = Named("JLAMP1");
    ASSERT_GT(lamp.Power, 0);
    EXPECT_EQ(lamp.FlyFrame, 0) << "it hangs";
    for (int shot = 1; shot <= 2; ++shot) {
      Shoot("JLAMP1");
      ASSERT_EQ(lamp.Power, 0) << "shot " << shot << " swings it";
      EXPECT_TRUE(HitVoices(lamp).count(lamp.StepSoundVoice)) << "over the top with a sound of its list";
      EXPECT_TRUE(Sounding(lamp.StepSoundVoice));
      std::set<int> frames;
      for (int i = 0; i < 3000 && lamp.Power == 0; ++i) {
        frames.insert(lamp.FlyFrame);
        Frame();
      }
      EXPECT_GT(frames.size(), 4u) << "it swings round";
      ASSERT_GT(lamp.Power, 0) << "shot " << shot << ": it settles";
      EXPECT_EQ(lamp.FlyFrame, 0) << "hanging down";
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The pinwheel whirrs round when shot, a sound of its HIT list following it, and runs down; the third shot is one
// too many (MAXN 2): it blows off its stick, up and away to the right, and is gone.
TEST_F(DemoLakeSounds, ThePinwheelWhirrsRunsDownAndTheThirdShotBlowsItAway) {
  try {
    Begin();
    const Element& wheel = Named("PINWHEEL1");
    const float x = wheel.X, y = wheel.Y;
    for (int shot = 1; shot <= 2; ++shot) {
      Shoot("PINWHEEL1");
      EXPECT_TRUE(HitVoices(wheel).count(wheel.StepSoundVoice)) << "shot " << shot << " whirrs";
      std::set<int> frames;
      for (int i = 0; i < 3000 && wheel.Power == 0; ++i) {
        frames.insert(wheel.FlyFrame);
        Frame();
      }
      EXPECT_GT(frames.size(), 4u) << "it spins";
      ASSERT_GT(wheel.Power, 0) << "shot " << shot << ": it runs down";
      EXPECT_EQ(wheel.X, x) << "on its stick";
    }
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        Slot("PINWHEEL1"), [] { return Named("PINWHEEL1").Ballistic == 1; }, 120))
        << "the third shot blows it off";
    float top = wheel.Y;
    for (int i = 0; i < 3000 && wheel.Active; ++i) {
      top = std::min(top, wheel.Y);
      Frame();
    }
    EXPECT_LT(top, y - 10.0f) << "blown up off its stick";
    EXPECT_GT(wheel.X, x + 50.0f) << "and away";
    EXPECT_EQ(wheel.Active, 0) << "gone";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The angler's rods twitch and the reel ticks, its voice following the rod across the view; one shot tumbles
// the first rod into the lake, and it takes the bait bucket and the other rod with it, for the first rod's points.
TEST_F(DemoLakeSounds, TheRodTumblesAndTakesTheBucketAndTheOtherRodWithIt) {
  try {
    Begin();
    const Element& rod = Named("ROD1");
    std::set<int> frames;
    for (int i = 0; i < 120; ++i) {
      frames.insert(rod.FlyFrame);
      Frame();
    }
    EXPECT_GT(frames.size(), 2u) << "its line twitches";
    ASSERT_EQ(rod.StepSoundOn, 1) << "its reel ticks";
    EXPECT_EQ(rod.StepSoundVoice, ActorDefTable[rod.ActorDefIndex].sounds[kSoundListFly].ids[0]);
    EXPECT_GT(GetSoundPan(rod.StepSoundVoice | kVoiceHandle), 128) << "heard on the right, where it stands";
    const std::int32_t score = Points.Score;
    std::map<std::string, float> y;
    for (const char* name : {"ROD1", "ROD2", "BUCKET1"}) y[name] = Named(name).Y;
    Shoot("ROD1");
    EXPECT_EQ(Points.Score - score, rod.InitialPower);
    for (const char* name : {"ROD1", "ROD2", "BUCKET1"}) EXPECT_EQ(Named(name).Power, -1) << name << " falls";
    ASSERT_TRUE(PlayUntil(
        [] {
          return Named("ROD1").Action == kActionNothing && Named("ROD2").Action == kActionNothing &&
                 Named("BUCKET1").Action == kActionNothing;
        },
        900))
        << "all three gone into the lake";
    for (const char* name : {"ROD1", "ROD2", "BUCKET1"}) EXPECT_GT(Named(name).Y, y[name] + 300.0f) << name;
    EXPECT_EQ(Points.Score - score, rod.InitialPower) << "the others come for nothing";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The heron's nest takes three shots, a crack a shot and each the next of its HIT list; the fourth knocks it out
// of its tree: it is gone from the fork and tumbles down the tree into the water, for the tree's points.
TEST_F(DemoLake, TheHeronsNestTakesThreeShotsAndTheFourthKnocksItOut) {
  try {
    Begin();
    const Element& nest = Named("HNEST1");
    const Element& tree = Named("HTREE1");
    const float x = nest.X;
    const std::int32_t score = Points.Score;
    for (int shot = 1; shot <= 3; ++shot) {
      Shoot("HNEST1");
      EXPECT_EQ(nest.X, x) << "it holds after shot " << shot;
      EXPECT_EQ(nest.Loops, 3 - shot);
      EXPECT_EQ(nest.StepSoundOn, std::min(shot, 2)) << "the next crack of its list";
      EXPECT_EQ(tree.FlyFrame, 0);
      EXPECT_EQ(tree.InsFrame, 0) << "the tree stands";
    }
    EXPECT_EQ(Points.Score - score, 3 * nest.InitialPower);
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        Slot("HNEST1"), [] { return Named("HNEST1").X < -5000.0f; }, 120))
        << "gone from the fork";
    std::set<int> steps;
    for (int i = 0; i < 240 && tree.FlyFrame == 0; ++i) {
      steps.insert(tree.InsFrame);
      Frame();
    }
    EXPECT_EQ(steps, (std::set<int>{0, 1, 2, 3})) << "it tumbles down the tree";
    ASSERT_EQ(tree.FlyFrame, 1) << "and floats at its foot";
    EXPECT_EQ(Points.Score - score, 3 * nest.InitialPower + tree.InitialPower);
    Frames(120);
    EXPECT_EQ(tree.FlyFrame, 1) << "for good";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The float lies still until shot; from then on it bobs for good, its bell ringing where it bobs: the voice starts
// in the middle and is steered to the float's place on the left of the view.
TEST_F(DemoLakeSounds, TheShotFloatBobsForGoodItsBellFollowingIt) {
  try {
    Begin();
    const Element& bob = Named("FLOAT1");
    Frames(60);
    EXPECT_EQ(bob.FlyFrame, 0) << "still until shot";
    EXPECT_EQ(bob.StepSoundOn, 0);
    Shoot("FLOAT1");
    ASSERT_EQ(bob.StepSoundOn, 1) << "its bell";
    EXPECT_EQ(bob.StepSoundVoice, ActorDefTable[bob.ActorDefIndex].sounds[kSoundListFly].ids[0]);
    EXPECT_LT(GetSoundPan(bob.StepSoundVoice | kVoiceHandle), 128) << "heard on the left, where it bobs";
    std::set<int> frames;
    for (int i = 0; i < 600; ++i) {
      frames.insert(bob.FlyFrame);
      Frame();
    }
    EXPECT_EQ(frames.size(), 4u) << "it bobs";
    EXPECT_EQ(bob.Power, 0) << "for good";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The paddle wheel's last blade slaps the water: the voice of that step of its recipe plays as the third shot
// turns the wheel onto it, and not before.
TEST_F(DemoLakeSounds, TheWheelsLastBladeSlapsTheWater) {
  try {
    Begin();
    const Element& wheel = Named("WHEEL1");
    const ActorDef& a = ActorDefTable[wheel.ActorDefIndex];
    ASSERT_GT(a.insLength[0], 3);
    const std::int32_t slap = a.insSound[0][3];
    ASSERT_GT(slap, 0) << "a voice on the last blade's step";
    for (int blade = 1; blade <= 2; ++blade) {
      Shoot("WHEEL1");
      EXPECT_FALSE(Sounding(slap)) << "blade " << blade;
    }
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        Slot("WHEEL1"), [] { return Named("WHEEL1").InsFrame == 3; }, 120));
    EXPECT_TRUE(Sounding(slap)) << "the last blade";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The demo levels' new flyers, played through the real load and round tick: the lake's bumblebee grows bank by bank
// as it comes at the glass, its gull shows its second frame set, the orchard's great owl is drawn scaled and its
// magpies throw eggs that fly at the glass.
#include <gtest/gtest.h>

#include <string>

#include "graphics/sprite_object.h"
#include "shell/demo_watch_fixture.h"
#include "shell/round_rules_fixture.h"
#include "world/actors/def.h"
#include "world/level/object.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::RoundRules;

using demo_watch::Follow;
using demo_watch::Named;
using demo_watch::Shown;
using demo_watch::SpriteOf;

class DemoGlassRounds : public RoundRules {};
class DemoGlassSounds : public round_rules::SoundingRoundRules {};

TEST_F(DemoGlassRounds, TheLakesBumblebeeGrowsAsItComesAtTheGlass) {
  try {
    LoadAndPlay(6);
    watched = spawning::FindElementByName("BEE1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { Follow(ElementTable[watched]); };
    static int farWidth, farDepth;
    farWidth = farDepth = 0;
    ASSERT_TRUE(PlayUntil(
        [] {
          const Element& e = ElementTable[watched];
          if (!Shown(e) || !e.FlyFront) return false;
          farWidth = SpriteOf(e)->preparedWidth;
          farDepth = e.Depth;
          return true;
        },
        3000))
        << "the bee never came into view";
    EXPECT_GE(farDepth, 40);
    ASSERT_TRUE(PlayUntil(
        [] {
          const Element& e = ElementTable[watched];
          return Shown(e) && e.FlyFront && e.Depth <= farDepth - 20;
        },
        6000))
        << "it came no nearer than depth " << ElementTable[watched].Depth;
    EXPECT_GT(SpriteOf(ElementTable[watched])->preparedWidth, farWidth + 10) << "a nearer bank is larger";
    // At the glass it slides off and comes back from afar, no kill.
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Depth < 10; }, 6000)) << "it never reached the glass";
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && ElementTable[watched].Depth >= 50; }, 6000))
        << "it never came back";
    EXPECT_EQ(Points.Round.KillCount, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(DemoGlassSounds, TheLakesBumblebeeBuzzesWhileItFlies) {
  try {
    LoadAndPlay(6);
    watched = spawning::FindElementByName("BEE1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { Follow(ElementTable[watched]); };
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 3000))
        << "the bee never came into view";
    Frames(2);
    const ActorDef& a = ActorDefTable[ElementTable[watched].ActorDefIndex];
    ASSERT_GT(a.sounds[kSoundListPerm].count, 0);
    EXPECT_EQ(ElementTable[watched].LoopSoundOn, 1);
    EXPECT_TRUE(Playing(a.sounds[kSoundListPerm].ids[0])) << "no buzz";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// After its dive the lake's gull flies on in its second frame set, the wider pictures with a fish in its beak.
TEST_F(DemoGlassRounds, TheLakesGullFliesOnWithItsFish) {
  try {
    LoadAndPlay(6);
    watched = spawning::FindElementByName("GULL1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { Follow(ElementTable[watched]); };
    static int first, second;
    first = second = 0;
    for (int t = 0; t < 12000 && (first < 20 || second < 20); ++t) {
      const Element& e = ElementTable[watched];
      const bool flying = e.Action == kActionFly && Shown(e);
      const std::int16_t set = e.AltState;
      Frame();
      // Placed this tick in the set it began the tick with.
      if (!flying || e.Action != kActionFly || e.AltState != set || !Shown(e)) continue;
      ASSERT_EQ(SpriteOf(e)->frameWidth, set ? 60 : 48) << "set " << set << " at tick " << t;
      ++(set ? second : first);
    }
    EXPECT_GE(first, 20);
    EXPECT_GE(second, 20) << "it never flew on with a fish";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The orchard's great owl is its owl drawn half as large again.
TEST_F(DemoGlassRounds, TheOrchardsGreatOwlIsDrawnLarger) {
  try {
    LoadAndPlay(8);
    watched = spawning::FindElementByName("GREATOWL1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { Follow(ElementTable[watched]); };
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[watched].Action == kActionFly && Shown(ElementTable[watched]); }, 6000))
        << "the great owl never came into view";
    const SpriteObject* great = SpriteOf(ElementTable[watched]);
    EXPECT_EQ(great->scaled, 1);
    EXPECT_FLOAT_EQ(great->scale, 1.5f);
    EXPECT_GT(great->frameWidth, ActorDefTable[ElementTable[watched].ActorDefIndex].maxFrameWidth) << "drawn larger";
    const std::int32_t owl = spawning::FindElementByName("OWL1");
    ASSERT_GE(owl, 0);
    EXPECT_EQ(SpriteOf(ElementTable[owl])->scaled, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(DemoGlassRounds, TheOrchardsMagpiesThrowEggsAtTheGlass) {
  try {
    LoadAndPlay(8);
    int pool = 0;
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
      if (Named(ElementTable[i], "TEGG")) ++pool;
    EXPECT_EQ(pool, 20);
    watched = spawning::FindElementByName("MAGPIE1");
    ASSERT_GE(watched, 0);
    eachFrame = [] { Follow(ElementTable[watched]); };
    static std::int32_t egg;
    egg = -1;
    ASSERT_TRUE(PlayUntil(
        [] {
          for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
            const Element& e = ElementTable[i];
            if (Named(e, "TEGG") && e.Ballistic && e.Loops == 0 && Shown(e)) {
              egg = i;
              return true;
            }
          }
          return false;
        },
        6000))
        << "no egg was thrown";
    EXPECT_EQ(ElementTable[egg].Action, kActionEgg);
    // The view held still from the throw on, as a player waits for the egg.
    eachFrame = nullptr;
    InputLayer.MouseX = SpriteObjectSettings.ScreenWidth / 2;
    InputLayer.MouseY = SpriteObjectSettings.ScreenHeight / 2;
    // Unshot, one that comes at the view sticks on the glass and runs down it.
    ASSERT_TRUE(PlayUntil(
        [] {
          for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
            if (Named(ElementTable[i], "TEGG") && ElementTable[i].Loops == 1 && Shown(ElementTable[i])) return true;
          return false;
        },
        6000))
        << "no egg stuck on the glass";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

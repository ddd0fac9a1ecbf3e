// The mill hill (level 7) of the demo, loaded from the shipped set and played by the round tick with real shots:
// the fox trots to and fro and rolls over when hit, the bell shakes the hill and throws sparks, the cat on the
// fence goes behind and in front of the boards, the churns rock; each of the four counts towards the hill's goal,
// and the birds each die in their own way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "graphics/sprite_object.h"
#include "shell/demo_watch_fixture.h"
#include "shell/round_rules_fixture.h"
#include "shell/weapon_fixture.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/sparkle.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::RoundRules;

class DemoMillHill : public RoundRules {
 protected:
  // Level 7's round begun and its fade-in over, the pistol in hand.
  static void Begin() {
    LoadAndPlay(7);
    Frames(60);
    weaponfix::Arm(1, 9);
  }
  static std::int32_t Slot(const char* name) {
    const std::int32_t s = spawning::FindElementByName(name);
    EXPECT_GE(s, 0) << name;
    return s;
  }
  // Frames until `done`, reloading when the clip is empty; false when it never came.
  static bool Until(bool (*done)(), int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
};

// The thistledown starts the round rising: each seed head shows in view, pale, by its death pictures, climbs out
// of sight and is gone; a shot at one does nothing, and none counts as a kill or pays.
TEST_F(DemoMillHill, TheThistledownRisesOffTheMeadowAndIsGone) {
  try {
    LoadAndPlay(7);
    const char* const names[] = {"THISTLE1", "THISTLE2", "THISTLE3"};
    static std::int32_t seeds[3];
    static float startY[3], lowestY[3];
    static bool shown[3];
    for (int i = 0; i < 3; ++i) {
      seeds[i] = Slot(names[i]);
      ASSERT_GE(seeds[i], 0);
      EXPECT_EQ(ElementTable[seeds[i]].Action, kActionAngel) << names[i];
      startY[i] = lowestY[i] = ElementTable[seeds[i]].Y;
      shown[i] = false;
    }
    const std::int32_t kills = Points.Round.KillCount, score = Points.Score;
    // Watched from the round's start: the first frames after the load already move them.
    eachFrame = [] {
      for (int i = 0; i < 3; ++i) {
        const Element& e = ElementTable[seeds[i]];
        const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
        if (o && o->visible && o->tinted && o->screenY > -o->preparedHeight && o->screenY < 480) shown[i] = true;
        lowestY[i] = std::min(lowestY[i], e.Y);
      }
    };
    ShootAt(seeds[1]);
    EXPECT_EQ(Points.Score, score) << "a shot takes nothing from it";
    Frames(600);
    eachFrame = nullptr;
    for (int i = 0; i < 3; ++i) {
      const Element& e = ElementTable[seeds[i]];
      EXPECT_EQ(e.Action, kActionAngel) << names[i];
      EXPECT_LT(lowestY[i], startY[i] - 1000.0f) << names[i] << " rose out of sight";
      const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
      ASSERT_NE(o, nullptr);
      EXPECT_LT(o->screenY + o->preparedHeight, 0) << names[i] << " is gone above the view";
    }
    EXPECT_TRUE(shown[0] || shown[1] || shown[2]) << "seen rising, pale";
    EXPECT_EQ(Points.Round.KillCount, kills) << "no kill";
    EXPECT_EQ(Points.Score, score) << "no points";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The fox walks by SHIFT steps from its hedge and back, turning (mirrored) at each end; a hit rolls it over, pays
// where it lies (POINTSXY) and counts the goal EXTRA 29; then it is set back at the hedge (SETPOS) and trots again.
TEST_F(DemoMillHill, TheFoxTrotsToAndFroAndAHitRollsItOver) {
  try {
    Begin();
    watched = Slot("FOX1");
    ASSERT_GE(watched, 0);
    const Element& fox = ElementTable[watched];
    EXPECT_EQ(fox.LayerBits & 8u, 8u) << "it always runs";
    // Out along the meadow to the left, unmirrored, then back mirrored.
    static float leftmost, rightmost;
    leftmost = rightmost = fox.X;
    static bool turned;
    turned = false;
    ASSERT_TRUE(Until(
        [] {
          const Element& e = ElementTable[watched];
          leftmost = std::min(leftmost, e.X);
          rightmost = std::max(rightmost, e.X);
          if (e.FlyFrame == 1) turned = turned || e.Flip == 1;
          return turned && e.FlyFrame == 0 && e.Flip == 0 && e.X > 1010.0f;
        },
        4000))
        << "the fox never went out and back; x " << leftmost << ".." << rightmost;
    EXPECT_NEAR(leftmost, 760.0f, 1.0f) << "28 steps of 10 from the hedge";
    EXPECT_NEAR(rightmost, 1040.0f, 1.0f);
    // Hit while it trots: it rolls, pays there and counts towards the hill's goal.
    ASSERT_TRUE(Until([] { return ElementTable[watched].X < 960.0f; }, 2000));
    const std::int32_t score = Points.Score;
    const std::uint32_t count = PlayState.LevelGoalCounters[kGoalLevelSeven1];
    ShootAt(watched);
    ASSERT_TRUE(Until([] { return ElementTable[watched].FlyFrame >= 2; }, 200)) << "no roll";
    ASSERT_TRUE(Until([] { return PlayState.LevelGoalCounters[kGoalLevelSeven1] > 0; }, 400));
    EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven1], count + 1);
    EXPECT_GE(Points.Score - score, 20) << "the hit and where it lies";
    // Then it is back at the hedge, unmirrored, and trots to the left again.
    ASSERT_TRUE(Until([] { return ElementTable[watched].FlyFrame == 0; }, 400));
    EXPECT_EQ(fox.Flip, 0);
    EXPECT_NEAR(fox.X, 1040.0f, 10.5f);
    const float x = fox.X;
    Frames(120);
    EXPECT_LT(fox.X, x) << "off to the left again";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The bell: a hit shakes the hill (EARTHQUAKE), starts sparks at its point (STARS: trail 0, and then one of the
// two trails that kind 3 alternates between), pays over it (POINTSXYABS) and counts EXTRA 28; then it hangs armed
// again, and the next swing's second spray comes from the other alternating trail. The third swing cracks it.
TEST_F(DemoMillHill, TheBellShakesTheHillAndThrowsSparks) {
  try {
    Begin();
    watched = Slot("BELL1");
    ASSERT_GE(watched, 0);
    EXPECT_EQ(demo_watch::SpriteOf(ElementTable[watched])->shadow, 0) << "a hard edge";
    EXPECT_EQ(StarTrails[0].active, 0);
    EXPECT_EQ(StarTrails[3].active + StarTrails[4].active, 0);
    const std::int32_t turn = BehaviourValues.StarTrailTurn;
    const std::int32_t score = Points.Score;
    ShootAt(watched);
    ASSERT_TRUE(Until([] { return PlayState.LevelGoalCounters[kGoalLevelSeven3] > 0; }, 200));
    EXPECT_EQ(BehaviourValues.Round.QuakeActive, 1) << "the hill shakes";
    EXPECT_EQ(StarTrails[0].active, 1) << "sparks";
    // At the bell's point in the view as it was then (the view may have moved a little since).
    const Layer& main = LayerTable[Layers.MainLayer];
    EXPECT_NEAR(StarTrails[0].posX, 640 - main.ScrollX / 10.0f - 100, 30.0f);
    EXPECT_NEAR(StarTrails[0].posY, 300 - main.ScrollY / 10.0f - 300, 30.0f);
    EXPECT_GE(Points.Score - score, 15) << "the hit and over the bell";
    ASSERT_TRUE(Until([] { return ElementTable[watched].FlyFrame == 2; }, 300)) << "hangs again";
    EXPECT_EQ(BehaviourValues.StarTrailTurn, turn + 1);
    EXPECT_EQ(StarTrails[3].active + StarTrails[4].active, 1) << "one of the alternating trails";
    // The second swing.
    ShootAt(watched);
    ASSERT_TRUE(Until([] { return PlayState.LevelGoalCounters[kGoalLevelSeven3] > 1; }, 200));
    ASSERT_TRUE(Until([] { return ElementTable[watched].FlyFrame == 4; }, 300));
    EXPECT_EQ(BehaviourValues.StarTrailTurn, turn + 2);
    EXPECT_EQ(StarTrails[3].active + StarTrails[4].active, 2) << "and then the other";
    ShootAt(watched);
    ASSERT_TRUE(Until([] { return ElementTable[watched].FlyFrame == 6; }, 300)) << "cracked";
    const ActorDef& bell = ActorDefTable[ElementTable[watched].ActorDefIndex];
    EXPECT_EQ(bell.insShootLimit[6], 0) << "it takes no more shots";
    EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLevelSeven3], 3u);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The cat's depth follows its recipe: behind the fence (SETDIST of the fence layer), in front (DIST), back on the
// meadow (SETBASEDIST) and its sort key set (SETSORT); a hit counts EXTRA 30.
TEST_F(DemoMillHill, TheCatGoesBehindAndInFrontOfTheFence) {
  try {
    Begin();
    watched = Slot("CAT1");
    ASSERT_GE(watched, 0);
    const std::int16_t fence = LayerTable[4].Depth, meadow = LayerTable[Layers.MainLayer].Depth;
    ASSERT_NE(fence, meadow);
    static std::set<int> depths;
    static std::set<int> sorts;
    depths.clear();
    sorts.clear();
    eachFrame = [] {
      depths.insert(ElementTable[watched].Depth);
      sorts.insert(ElementTable[watched].Sort);
    };
    Frames(600);
    eachFrame = nullptr;
    EXPECT_TRUE(depths.count(fence + 1)) << "behind the boards";
    EXPECT_TRUE(depths.count(fence - 1)) << "in front of them";
    EXPECT_TRUE(depths.count(meadow - 1)) << "on the meadow";
    EXPECT_TRUE(sorts.count(0) && sorts.count(3)) << "its sort key set and cleared";
    ShootAt(watched);
    ASSERT_TRUE(Until([] { return PlayState.LevelGoalCounters[kGoalLevelSeven2] > 0; }, 300));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The hill's goal: three fox rolls, three bell swings, three cat tumbles and five churn knocks (two a churn, the
// second knocks it over for good) meet it.
TEST_F(DemoMillHill, TheHillsFourCountsMeetItsGoal) {
  try {
    Begin();
    const char* const kinds[4] = {"FOX1", "BELL1", "CAT1", "CHURN"};
    const int needed[4] = {3, 3, 3, 5};
    const int counter[4] = {kGoalLevelSeven1, kGoalLevelSeven3, kGoalLevelSeven2, kGoalLevelSeven4};
    for (int k = 0; k < 4; ++k) {
      for (int n = 0; n < needed[k]; ++n) {
        const std::int32_t slot = k < 3 ? Slot(kinds[k]) : Slot(("CHURN" + std::to_string(n / 2 + 1)).c_str());
        ASSERT_GE(slot, 0);
        EXPECT_EQ(GoalFlags[kGoalFlagLevelSeven], 0) << kinds[k] << " " << n;
        static std::int32_t watchedSlot;
        watchedSlot = slot;
        ASSERT_TRUE(Until(
            [] {
              const Element& e = ElementTable[watchedSlot];
              return e.Power > 0 && ActorDefTable[e.ActorDefIndex].insShootLimit[e.FlyFrame] > 0;
            },
            600))
            << kinds[k] << " never armed";
        const std::uint32_t before = PlayState.LevelGoalCounters[counter[k]];
        ReloadIfEmpty();
        ShootAt(slot);
        static std::uint32_t awaited;
        static int index;
        awaited = before;
        index = counter[k];
        ASSERT_TRUE(Until([] { return PlayState.LevelGoalCounters[index] > awaited; }, 400))
            << kinds[k] << " hit " << n << " counted nothing";
      }
    }
    ASSERT_TRUE(Until([] { return GoalFlags[kGoalFlagLevelSeven] == 1; }, 120)) << "the hill's goal";
    // A churn knocked over twice is down for good: it takes no more shots.
    const Element& churn = ElementTable[Slot("CHURN1")];
    ASSERT_TRUE(Until([] { return ElementTable[spawning::FindElementByName("CHURN1")].FlyFrame == 4; }, 300));
    EXPECT_EQ(ActorDefTable[churn.ActorDefIndex].insShootLimit[churn.FlyFrame], 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Each bird of the hill dies its own way: the crow drops at once, shaken; the swift hangs where it was hit until it
// is gone; the kite, the hawk and the lark drift on for their first steps and then fall (the kite at an even rate,
// the lark at an even rate too from its last step on); the stork's body ends hanging.
struct DeathCase {
  const char* object;
  std::int16_t kind;       // the death recipe's kind as loaded
  int holdSteps;           // steps through which it does not sink
  std::int16_t kindAfter;  // the kind a command of the recipe leaves, or -1
  std::int32_t weapon;     // what it is shot with
  int recipe;              // the death recipe that plays
};
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.object << " by weapon " << c.weapon; }

constexpr std::int32_t kPistol = 1, kShotgun = 2;
const DeathCase kDeaths[] = {
    {"CROW1", kDedShaken, 0, -1, kShotgun, 1},       {"CROW1", kDedNormal, 0, -1, kPistol, 0},
    {"SWIFT1", kDedStay, 99, -1, kPistol, 0},        {"KITE1", kDedConst0, 2, -1, kPistol, 0},
    {"HAWK1", kDedShaken0, 2, -1, kShotgun, 1},      {"LARK1", kDedNormal0, 1, kDedConst, kPistol, 0},
    {"STORK1", kDedNormal, 0, kDedStay, kPistol, 0},
};

class DemoMillHillBirds : public DemoMillHill, public testing::WithParamInterface<DeathCase> {};

TEST_P(DemoMillHillBirds, EachDiesItsOwnWay) {
  const DeathCase& c = GetParam();
  {
    try {
      Begin();
      watched = Slot(c.object);
      ASSERT_GE(watched, 0);
      const ActorDef& a = ActorDefTable[ElementTable[watched].ActorDefIndex];
      ASSERT_GT(a.dedCount, c.recipe);
      EXPECT_EQ(a.dedKind[c.recipe], c.kind);
      // Waited for in view, as a player scrolls after it.
      eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
      ASSERT_TRUE(Until(
          [] { return ElementTable[watched].Action == kActionFly && demo_watch::Shown(ElementTable[watched]); }, 6000))
          << "it never came";
      eachFrame = nullptr;
      weaponfix::Arm(c.weapon, 9);
      ASSERT_TRUE(ShootUntil(
          watched, [] { return ElementTable[watched].Action == kActionFallDown; }, 600))
          << "it never fell";
      EXPECT_EQ(ElementTable[watched].DeathRecipe, c.recipe) << "the weapon's death";
      // Its height by death step, while it is seen.
      const float y0 = ElementTable[watched].Y;
      bool sankEarly = false, sank = false, gone = false;
      for (int i = 0; i < 1200 && ElementTable[watched].Action == kActionFallDown; ++i) {
        Frame();
        const Element& e = ElementTable[watched];
        if (e.Action != kActionFallDown) break;
        if (e.Y >= 40000.0f) {
          gone = true;
          break;
        }
        if (std::fabs(e.Y - y0) > 0.5f) (e.DeathFrame < c.holdSteps ? sankEarly : sank) = true;
      }
      if (c.holdSteps == 99) {
        EXPECT_FALSE(sankEarly || sank) << "it hangs";
        EXPECT_TRUE(gone || ElementTable[watched].Action != kActionFallDown) << "and is gone";
      } else {
        EXPECT_FALSE(sankEarly) << "it drifts first";
        EXPECT_TRUE(sank) << "then falls";
      }
      if (c.kindAfter >= 0) { EXPECT_EQ(a.dedKind[c.recipe], c.kindAfter) << "the recipe's command"; }
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}
INSTANTIATE_TEST_SUITE_P(Level7, DemoMillHillBirds, testing::ValuesIn(kDeaths),
                         [](const testing::TestParamInfo<DeathCase>& i) {
                           return std::string(i.param.object) + (i.param.weapon == kShotgun ? "Shotgun" : "Pistol");
                         });

// A cut kite drifts on, then sinks at the even rate of the level's FALL of 4 (not the default 6), scaled by how
// near it flies.
TEST_F(DemoMillHill, ACutKiteSinksSlowlyAtAnEvenRate) {
  try {
    Begin();
    EXPECT_EQ(LevelObjects.Params.Fall, 4);
    static std::int32_t kite;
    kite = Slot("KITE1");
    ASSERT_TRUE(PlayUntil([] { return ElementTable[kite].Active != 0; }, 1200)) << "no kite";
    ShootAt(kite);
    const float sink = 4.0f * static_cast<float>(100 - ElementTable[kite].Depth) / 40.0f;
    std::set<float> drops;
    for (int i = 0; i < 60 && ElementTable[kite].Active; ++i) {
      const float before = ElementTable[kite].Y;
      Frame();
      if (ElementTable[kite].Y > before) drops.insert(ElementTable[kite].Y - before);
    }
    ASSERT_FALSE(drops.empty()) << "the kite never sank";
    for (const float d : drops) EXPECT_NEAR(d, sink, 0.01f);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The TAKE entry named `name`, -1 when the list has none.
int TakeEntryNamed(const char* name) {
  for (int k = 0; k < *LevelObjects.CurrentTakeCount; ++k)
    if (std::strcmp(LevelObjects.CurrentTakeSet[k].Name, name) == 0) return k;
  return -1;
}

// The silk kite is flown see-through (TRANSPARENT, at the blend ANGEL = 2 gives) where the paper kite is opaque;
// its TAKENAME makes it a kite for the TAKE list, so bringing it down counts one of the hill's kites.
TEST_F(DemoMillHill, TheSilkKiteFliesSeeThroughAndCountsAsAKite) {
  try {
    Begin();
    const int kites = TakeEntryNamed("KIT");
    ASSERT_GE(kites, 0);
    watched = Slot("SILKKITE1");
    ASSERT_GE(watched, 0);
    EXPECT_EQ(ElementTable[watched].TakeIndex, kites) << "counted with the kites";
    static std::int32_t paper;
    paper = Slot("KITE1");
    static bool paperSeen, paperTinted;
    paperSeen = paperTinted = false;
    eachFrame = [] {
      demo_watch::Follow(ElementTable[watched]);
      if (ElementTable[paper].Action == kActionFly && demo_watch::Shown(ElementTable[paper])) {
        paperSeen = true;
        paperTinted = paperTinted || demo_watch::SpriteOf(ElementTable[paper])->tinted;
      }
    };
    ASSERT_TRUE(Until(
        [] { return ElementTable[watched].Action == kActionFly && demo_watch::Shown(ElementTable[watched]); }, 6000))
        << "it never came";
    eachFrame = nullptr;
    const SpriteObject* o = demo_watch::SpriteOf(ElementTable[watched]);
    EXPECT_EQ(o->tinted, 1) << "see-through";
    EXPECT_EQ(o->alpha, 16) << "at half the blend";
    if (paperSeen) { EXPECT_FALSE(paperTinted) << "the paper kite is opaque"; }
    const std::int32_t left = LevelObjects.CurrentTakeSet[kites].Remaining;
    ASSERT_GT(left, 0);
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[watched].Action == kActionFallDown; }, 600))
        << "it never fell";
    ASSERT_TRUE(Until([] { return ElementTable[watched].Action != kActionFallDown; }, 2000));
    EXPECT_EQ(LevelObjects.CurrentTakeSet[kites].Remaining, left - 1) << "one kite fewer to bring down";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The golden weathercock is a pick-up the TAKE list counts (KGP 1): bringing down the first clears the entry.
// The second comes by later for its points only: read inside EXTRABEGIN ... EXTRAEND it is not counted.
TEST_F(DemoMillHill, OnlyTheFirstGoldenWeathercockCountsForTheWave) {
  try {
    Begin();
    const int cocks = TakeEntryNamed("KGP");
    ASSERT_GE(cocks, 0);
    const std::int32_t first = Slot("GOLDCOCK1"), second = Slot("GOLDCOCK2");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(ElementTable[first].TakeIndex, cocks);
    EXPECT_EQ(ElementTable[second].TakeIndex, -1) << "not counted";
    EXPECT_EQ(LevelObjects.CurrentTakeSet[cocks].Remaining, 1) << "one to bring down";
    // The extra one, once it comes, shot down: the entry is as it was, the points are paid.
    watched = second;
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    ASSERT_TRUE(Until(
        [] { return ElementTable[watched].Action == kActionFly && demo_watch::Shown(ElementTable[watched]); }, 4000))
        << "the extra cock never came";
    eachFrame = nullptr;
    const std::int32_t score = Points.Score;
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[watched].Action == kActionFallDown; }, 600));
    ASSERT_TRUE(Until([] { return ElementTable[watched].Action != kActionFallDown; }, 2000));
    EXPECT_GT(Points.Score, score) << "its points";
    EXPECT_EQ(LevelObjects.CurrentTakeSet[cocks].Remaining, 1) << "the extra cock counts for nothing";
    // The counted one.
    watched = first;
    eachFrame = [] { demo_watch::Follow(ElementTable[watched]); };
    ASSERT_TRUE(Until(
        [] { return ElementTable[watched].Action == kActionFly && demo_watch::Shown(ElementTable[watched]); }, 4000));
    eachFrame = nullptr;
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[watched].Action == kActionFallDown; }, 600));
    ASSERT_TRUE(Until([] { return LevelObjects.CurrentTakeSet[TakeEntryNamed("KGP")].Remaining == 0; }, 2000))
        << "the counted cock clears its entry";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The cart's flour sacks: of the five of the TAKEONLYMLT pool a few stand at a time, and each burst one is
// followed by the next until the line's second number have stood (both scaled by the difficulty: 2 and 4 read as
// 2 and 3 on the easy game, 3 and 5 on the hard one); the bran sack (TAKEALWAYS) is no part of the pool and
// stands throughout.
struct PoolCase {
  std::int32_t difficulty;
  std::size_t atOnce, inAll;
};
class DemoMillHillCart : public DemoMillHill, public testing::WithParamInterface<PoolCase> {};

TEST_P(DemoMillHillCart, ShowsAFewFlourSacksAtATimeAndNoMoreThanItsCount) {
  const PoolCase& c = GetParam();
  // Put back for the tests after this one.
  struct Difficulty {
    std::int32_t kept = WorldOptions.Difficulty;
    ~Difficulty() { WorldOptions.Difficulty = kept; }
  } const difficulty;
  WorldOptions.Difficulty = c.difficulty;
  try {
    Begin();
    static const char* const kSacks[] = {"SACK1", "SACK2", "SACK3", "SACK4", "SACK5"};
    static std::int32_t sacks[5];
    for (int i = 0; i < 5; ++i) sacks[i] = Slot(kSacks[i]);
    const std::int32_t bran = Slot("BRAN1");
    ASSERT_GE(bran, 0);
    EXPECT_EQ(ElementTable[bran].TakeOnlyIndex, -1) << "no part of the pool";
    // Standing on the cart: active, where it was placed, unshot (a risen one is left with a power of -1).
    const auto standing = [](std::int32_t s) {
      const Element& e = ElementTable[s];
      return e.Active && e.FlyFrame == 0 && e.Power > 0 && std::fabs(e.Y - e.StartY) < 1.0f;
    };
    const auto standingSacks = [&] {
      std::vector<std::int32_t> v;
      for (const std::int32_t s : sacks)
        if (standing(s)) v.push_back(s);
      return v;
    };
    std::set<std::int32_t> stood;
    for (std::size_t burst = 0; burst < c.inAll; ++burst) {
      const std::vector<std::int32_t> now = standingSacks();
      ASSERT_EQ(now.size(), std::min(c.atOnce, c.inAll - burst)) << "before burst " << burst;
      EXPECT_TRUE(standing(bran)) << "before burst " << burst;
      stood.insert(now.begin(), now.end());
      watched = now.front();
      ReloadIfEmpty();
      ShootAt(watched);
      EXPECT_EQ(ElementTable[watched].FlyFrame, 1) << "burst";
      ASSERT_TRUE(Until([] { return ElementTable[watched].Power == -1; }, 3000)) << "its flour never rose away";
      Frames(2);
    }
    EXPECT_TRUE(standingSacks().empty()) << "the pool is spent";
    EXPECT_EQ(stood.size(), c.inAll) << "sacks that stood in all";
    EXPECT_TRUE(standing(bran));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}
const PoolCase kPools[] = {{0, 2, 3}, {1, 2, 4}, {2, 3, 5}};
INSTANTIATE_TEST_SUITE_P(Level7, DemoMillHillCart, testing::ValuesIn(kPools),
                         [](const testing::TestParamInfo<PoolCase>& i) {
                           return "Difficulty" + std::to_string(i.param.difficulty);
                         });

// A burst sack's flour rises and fades, see-through at the detail option 2 (the default on a machine of 1.6 GHz
// or more); at a lower detail it rises opaque. The bran sack's object is NOTRANSPARENT: its bran rises opaque
// at any detail.
struct RiseCase {
  std::int32_t detail;
  bool flourSeeThrough;
};
class DemoMillHillSacks : public DemoMillHill, public testing::WithParamInterface<RiseCase> {};

TEST_P(DemoMillHillSacks, BurstFlourRisesAndFadesButBranRisesThick) {
  const RiseCase& c = GetParam();
  try {
    Begin();
    // Put back for the tests after this one.
    struct Detail {
      std::int32_t kept = WorldOptions.GameOptions.detail;
      ~Detail() { WorldOptions.GameOptions.detail = kept; }
    } const detail;
    WorldOptions.GameOptions.detail = c.detail;
    std::int32_t flour = -1;
    for (const char* n : {"SACK1", "SACK2", "SACK3", "SACK4", "SACK5"})
      if (const std::int32_t s = Slot(n); flour < 0 && ElementTable[s].Active) flour = s;
    ASSERT_GE(flour, 0);
    for (const std::int32_t s : {flour, Slot("BRAN1")}) {
      const bool seeThrough = s == flour && c.flourSeeThrough;
      watched = s;
      const float y0 = ElementTable[s].Y;
      ReloadIfEmpty();
      // Watched from the shot on.
      static std::set<std::int32_t> alphas;
      static bool tinted;
      alphas.clear();
      tinted = false;
      eachFrame = [] {
        const SpriteObject* o = demo_watch::SpriteOf(ElementTable[watched]);
        tinted = tinted || o->tinted;
        if (o->tinted) alphas.insert(o->alpha);
      };
      ShootAt(s);
      ASSERT_TRUE(Until([] { return ElementTable[watched].Power == -1; }, 3000))
          << ElementTable[s].Name << " rose away";
      eachFrame = nullptr;
      EXPECT_LT(ElementTable[s].Y, y0 - 300.0f) << ElementTable[s].Name;
      EXPECT_EQ(tinted, seeThrough) << ElementTable[s].Name;
      if (seeThrough) {
        ASSERT_FALSE(alphas.empty());
        EXPECT_EQ(*alphas.rbegin(), 31) << "from solid";
        EXPECT_EQ(*alphas.begin(), 22) << "fading to its faintest";
      }
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}
const RiseCase kRises[] = {{2, true}, {1, false}};
INSTANTIATE_TEST_SUITE_P(Level7, DemoMillHillSacks, testing::ValuesIn(kRises),
                         [](const testing::TestParamInfo<RiseCase>& i) {
                           return "Detail" + std::to_string(i.param.detail);
                         });

}  // namespace

#endif

// Hits on recipe players (BY_SHOOT_ONE) through the game as it runs: levels
// written here and the demo's LEVEL05, loaded for real with the hooks as
// start-up installs them, and played by the driver's own ticks and frames.
#include <gtest/gtest.h>

#include <string>

#include "shell/demo_game_fixture.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/weapon_board.h"
#include "world/actors/def.h"
#include "world/level/rules.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::RoundRules;
using round_rules::SoundingRoundRules;
using round_rules::WriteLevel;

const std::string kBird =
    "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL DO 0 1 END\n";

// Whether the watched element's Power was 0 on any frame since the last clear.
bool g_stopped = false;

// Three recipe players worth 10, each taking one hit in its first recipe: the one
// that waits is started by the hit and plays on to its end; with FLAG 4 it pays
// and goes on waiting; with FLAG 8, which always runs, it pays and its shot jump
// brings it down, the hit never stopping it. A second hit pays none of them.
TEST_F(RoundRules, AHitStartsARecipePlayerUnlessItsFlagsHaveFourOrEight) {
  const struct {
    const char* name;
    const char* flag;
    bool stopped;         // the hit set its Power to 0
    std::int16_t recipe;  // where it ends
    std::int16_t power;
  } rows[] = {
      {"WAITER", "", true, 1, -1},
      {"HOLDER", "FLAG = 4\n", false, 0, 10},
      {"RUNNER", "FLAG = 8\n", false, 1, -1},
  };
  std::string objects;
  int x = 250;
  for (const auto& r : rows)
    objects += std::string("OBJECT ") + r.name + "\nACTOR = POLE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS " +
               std::to_string(x += 100) + " 300\nPOWER = 10\n" + r.flag;
  // A target left standing keeps the round going.
  objects += "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\nTAKE KEEPER 50\n";
  WriteLevel("LEVEL03",
             "NAME = POLE\nFRAMES = F1.SPR F2.SPR END\n"
             "RECIPE INS CYCLE SHOOT_LIMIT 1 SHOOT_JMP 1 1 DO 0 1 END\n"
             "RECIPE INS NORMAL SHOOT_LIMIT 0 DO 1 1 1 1 END\n" +
                 kBird,
             objects);
  try {
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    for (const auto& r : rows) {
      SCOPED_TRACE(r.name);
      watched = spawning::FindElementByName(r.name);
      ASSERT_GE(watched, 0);
      const Element& e = ElementTable[watched];
      ASSERT_EQ(e.Power, 10) << "armed";
      ReloadIfEmpty();
      const std::int32_t before = Points.Score;
      g_stopped = false;
      eachFrame = [] { g_stopped = g_stopped || ElementTable[watched].Power == 0; };
      ShootAt(watched);
      Frames(120);
      eachFrame = nullptr;
      EXPECT_EQ(Points.Score - before, 10);
      EXPECT_EQ(g_stopped, r.stopped);
      EXPECT_EQ(e.FlyFrame, r.recipe);
      EXPECT_EQ(e.Power, r.power);
      ReloadIfEmpty();
      ShootAt(watched);
      EXPECT_EQ(Points.Score - before, 10) << "a second hit pays nothing";
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The demo's gander always runs (FLAG 8): presses at it while it walks pay its
// points once, it never stops at a hit, and its shot jump lays it down for good.
TEST_F(RoundRules, TheDemoGanderShotWhileItWalksPaysOnceAndLiesDown) {
  try {
    LoadAndPlay(5);
    watched = spawning::FindElementByName("GANDER1");
    ASSERT_GE(watched, 0);
    const Element& e = ElementTable[watched];
    const ActorDef& a = ActorDefTable[e.ActorDefIndex];
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].X > 300.0f; }, 3000)) << "it walks";
    ASSERT_NE(a.insWalkToA[e.FlyFrame], 0);
    ASSERT_GT(e.Power, 0);
    const std::int32_t before = Points.Score;
    g_stopped = false;
    eachFrame = [] { g_stopped = g_stopped || ElementTable[watched].Power == 0; };
    // Presses quicker than its recipe's steps, from just after a step: more than one lands before its shot jump.
    target = watched;
    ShotTestHooks hooks{};
    hooks.hitTestElements = HitTarget;
    shell::SetShotTestHooks(hooks);
    const std::int32_t shots = Shot.Round.ShotCount;
    const std::int16_t step = e.InsFrame;
    for (int i = 0; i < 60 && e.InsFrame == step; ++i) Frame();
    ASSERT_NE(e.InsFrame, step);
    for (int i = 0; i < 20; ++i) {
      PlayState.RawLeftButton = i % 2 == 0;
      Frame();
    }
    PlayState.RawLeftButton = 0;
    target = -1;
    ASSERT_GE(Shot.Round.ShotCount - shots, 3);
    Frames(300);
    eachFrame = nullptr;
    EXPECT_EQ(Points.Score - before, level::NormalizePoints(e.InitialPower));
    EXPECT_FALSE(g_stopped) << "a hit stopped it";
    EXPECT_EQ(e.FlyFrame, a.insCount - 1) << "it lies fallen";
    EXPECT_EQ(e.Power, -1) << "spent";
    const float x = e.X;
    Frames(120);
    EXPECT_EQ(e.X, x) << "a fallen gander walks no more";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A recipe's SOUND HIT plays on every hit that reaches the recipe player: within
// its recipe's limit (the hit that pays and starts it) and beyond it (the recipe
// its first one ends in, which takes no hit).
TEST_F(SoundingRoundRules, AHitPlaysTheRecipesHitSound) {
  WriteLevel("LEVEL03",
             "NAME = POLE\nFRAMES = F1.SPR F2.SPR END\n"
             "RECIPE INS NORMAL SHOOT_LIMIT 1 SOUND HIT HONK.WAV 100 50 DO 0 1 END\n"
             "RECIPE INS NORMAL SHOOT_LIMIT 0 SOUND HIT DING.WAV 100 50 DO 1 END\n" +
                 kBird,
             "OBJECT POLE1\nACTOR = POLE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS 350 300\nPOWER = 10\n"
             "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\nTAKE KEEPER 50\n");
  try {
    LoadAndPlay(3);
    Frames(60);
    watched = spawning::FindElementByName("POLE1");
    ASSERT_GE(watched, 0);
    const Element& e = ElementTable[watched];
    const ActorDef& a = ActorDefTable[e.ActorDefIndex];
    const struct {
      std::int16_t recipe;
      bool pays;
    } rows[] = {{0, true}, {1, false}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.recipe);
      ASSERT_EQ(e.FlyFrame, r.recipe);
      ASSERT_GT(e.Power, 0);
      const std::int32_t voice = a.insHitSound[r.recipe];
      ASSERT_GT(voice, 0) << "the sound is loaded";
      ASSERT_FALSE(Playing(voice));
      const std::int32_t before = Points.Score;
      ReloadIfEmpty();
      ShootAt(watched);
      EXPECT_EQ(Points.Score > before, r.pays);
      EXPECT_TRUE(Playing(voice));
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The behaviours' looks and pictures through the game as it runs: levels
// written with the content writers, loaded for real, played by the round tick
// with the hooks as start-up installs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "graphics/sprite_object.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_fixture.h"
#include "world/actors/def.h"
#include "world/drawing/camera.h"
#include "world/drawing/snow.h"
#include "world/level/resources.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

using weaponfix::Arm;

using round_rules::RoundRules;
using round_rules::Solid;
using round_rules::WriteLevel;

using Files = std::vector<std::pair<std::string, content::Bytes>>;

class BehaviourRounds : public RoundRules {
 protected:
  void PlayFrontFlyersToTheGlass(const char* death);
  void PlayAnAngelRecipe(std::int32_t detail, std::uint8_t translucent);
  static const SpriteObject* SpriteOfSlot(std::int32_t slot) {
    const Element& e = ElementTable[slot];
    return e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount ? SpriteObjectTable[e.SpriteObjectSlot]
                                                                              : nullptr;
  }
  static int LiveParticles() {
    return static_cast<int>(std::count_if(std::begin(Snow.Particles), std::end(Snow.Particles),
                                          [](const Particle& p) { return p.life >= 0; }));
  }
  // Spawned and flying (plain flyers wait hidden in the respawn queue at first).
  static bool Flying() {
    const Element& e = ElementTable[watched];
    return e.Action == kActionFly && e.Active && !e.Hidden && e.X < 9000.0f;
  }
};

constexpr const char* kBird =
    "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL DO 0 1 END\n"
    "RECIPE DED FALL GRAVITY DO 0 1 1 1 END\n";
// Targets enough that the round's chain of kills stays off the bird a test shoots.
constexpr const char* kBirdTake = "TAKE BIR 30\n";

// A flamer kill gives the falling body the burnt look, not the translucent one.
TEST_F(BehaviourRounds, AFlamerKillDarkensTheBody) {
  WriteLevel("LEVEL03", kBird,
             kBirdTake + std::string("OBJECT BIRD1\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 4\n"
                                     "DUPLICATE = 3\n"));
  try {
    LoadAndPlay(3);
    // The last bird: the round's chain of kills takes the first one alive.
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
      if (std::string(ElementTable[i].Name).rfind("BIRD", 0) == 0) watched = i;
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(PlayUntil(Flying, 1200)) << "never spawned";
    Arm(6);
    ASSERT_TRUE(ShootUntil(
        watched, [] { return ElementTable[watched].Action == kActionFallDown; }, 600))
        << "no burn";
    Frames(2);
    const SpriteObject* o = SpriteOfSlot(watched);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->darkened, 1);
    EXPECT_EQ(o->tinted, 0);
    // The darkened body trails smoke as it falls.
    ASSERT_TRUE(PlayUntil([] { return LiveParticles() > 0; }, 30)) << "no smoke";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A flamer hit on a burnable target that must be killed darkens it, and it puffs
// its smoke; a NOBURN one neither darkens nor smokes.
TEST_F(BehaviourRounds, AFlamerHitOnABurnableTargetPuffsSmoke) {
  WriteLevel("LEVEL03",
             "NAME = SIGN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 1 RESET END\n"
             "NAME = STONE\nNOBURN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 1 RESET END\n",
             "OBJECT SIGN1\nACTOR = SIGN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\nMUSTBEKILL\n"
             "OBJECT STONE1\nACTOR = STONE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7100 250\nPOWER = 10\n"
             "MUSTBEKILL\n");
  try {
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    Arm(6);
    const auto hit = [] { return ElementTable[watched].HitsReceived > 0; };
    watched = spawning::FindElementByName("STONE1");
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(ShootUntil(watched, hit, 600)) << "the stone was never hit";
    Frames(30);
    EXPECT_EQ(SpriteOfSlot(watched)->darkened, 0);
    EXPECT_EQ(LiveParticles(), 0) << "a NOBURN target does not smoke";

    watched = spawning::FindElementByName("SIGN1");
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(ShootUntil(watched, hit, 600)) << "the sign was never hit";
    Frames(2);
    EXPECT_EQ(SpriteOfSlot(watched)->darkened, 1);
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].SmokePuffs == 0; }, 60)) << "the puffs never ended";
    EXPECT_GE(LiveParticles(), 2) << "its two puffs";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A TRANSPARENT object comes into the scene translucent, without the burnt look.
TEST_F(BehaviourRounds, ATransparentFlyerSpawnsTranslucent) {
  WriteLevel(
      "LEVEL03", kBird,
      kBirdTake +
          std::string("OBJECT BIRD1\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 4\nTRANSPARENT\n"));
  try {
    LoadAndPlay(3);
    watched = spawning::FindElementByName("BIRD1");
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(PlayUntil(Flying, 1200)) << "never spawned";
    Frames(2);
    const SpriteObject* o = SpriteOfSlot(watched);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tinted, 1);
    EXPECT_EQ(o->darkened, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A FRONT flyer's frames: one bank of pictures per ten depth units, each bank
// here a width of its own (16 + 2 x bank).
Files FrontBanks() {
  Files files;
  for (int bank = 0; bank < 10; ++bank)
    for (const char* frame : {"A", "B"}) {
      char name[16];
      std::snprintf(name, sizeof name, "G%d0%s.SPR", bank, frame);
      files.emplace_back(name, Solid(16 + 2 * bank, 16, 0x07FF));
    }
  return files;
}
std::string FrontActor(const char* death = "RECIPE DED GLASS 2 DO 0 1 1 1 END\n") {
  std::string actor =
      "NAME = GLIDER\nPOWER = 10\nDISTANCE = 60\nFLYLEVEL = 50\nMODELFRAMES 00 = G??A.SPR G??B.SPR END\n";
  for (int bank = 1; bank < 10; ++bank) actor += "MARGEFRAMES " + std::to_string(bank * 10) + "\n";
  return actor + "RECIPE FLY FRONT DO 0 1 END\n" + death;
}

// Eight FRONT flyers, for the level's TAKE of 30.
std::string FrontLevelObjects() {
  return "TAKE GLI 30\nOBJECT GLIDER1\nACTOR = GLIDER\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 2\n"
         "DUPLICATE = 7\n";
}
bool IsGlider(const Element& e) { return std::string(e.Name).rfind("GLIDER", 0) == 0; }

TEST_F(BehaviourRounds, FrontFlyersShowTheBankOfTheirDepth) {
  WriteLevel("LEVEL03", FrontActor(), FrontLevelObjects(), "", {"", FrontBanks()});
  try {
    LoadAndPlay(3);
    int seen = 0, farBanks = 0;
    for (int t = 0; t < 1800; ++t) {
      std::vector<std::pair<std::int32_t, int>> before;
      for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
        if (IsGlider(ElementTable[i]) && ElementTable[i].Action == kActionFly && !ElementTable[i].Hidden)
          before.emplace_back(i, ElementTable[i].Depth);
      Frame();
      for (const auto& [slot, depth] : before) {
        const Element& e = ElementTable[slot];
        const SpriteObject* o = SpriteOfSlot(slot);
        // Placed this tick at the depth it began the tick with.
        if (e.Action != kActionFly || e.Depth / 10 != depth / 10 || !o) continue;
        ++seen;
        if (depth >= 10) ++farBanks;
        ASSERT_EQ(o->frameWidth, 16 + 2 * (depth / 10)) << "depth " << depth << " at tick " << t;
      }
    }
    EXPECT_GT(seen, 100);
    EXPECT_GT(farBanks, 50);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A trick that lets a special element go (ACTIVE) leaves the flyer in its second
// frame set: FLY shows the pictures that follow its recipe's own (here wider ones).
TEST_F(BehaviourRounds, AfterAnActiveTrickAFlyerShowsItsSecondFrameSet) {
  WriteLevel("LEVEL03",
             "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR W1.SPR W2.SPR END\n"
             "RECIPE FLY NORMAL DO 0 1 END\nRECIPE INS NORMAL DO 0 1 ACTIVE GO 0 0 0 END\n",
             kBirdTake + std::string("OBJECT BIRD1\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 4\n"),
             "", {"", {{"W1.SPR", Solid(24, 16, 0x07FF)}, {"W2.SPR", Solid(24, 16, 0x07FF)}}});
  try {
    LoadAndPlay(3);
    watched = spawning::FindElementByName("BIRD1");
    ASSERT_GE(watched, 0);
    int first = 0, second = 0;
    for (int t = 0; t < 3600 && second < 20; ++t) {
      const Element& e = ElementTable[watched];
      const bool flying = Flying();
      const std::int16_t set = e.AltState;
      Frame();
      const SpriteObject* o = SpriteOfSlot(watched);
      // Placed this tick in the set it began the tick with.
      if (!flying || !Flying() || e.AltState != set || !o) continue;
      ASSERT_EQ(o->frameWidth, set ? 24 : 32) << "set " << set << " at tick " << t;
      ++(set ? second : first);
    }
    EXPECT_GT(first, 0);
    EXPECT_GE(second, 20) << "never flew in its second set";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// FRONT flyers that reach the glass are no kills and come back, whatever
// death recipes their actor has.
void BehaviourRounds::PlayFrontFlyersToTheGlass(const char* death) {
  WriteLevel("LEVEL03", FrontActor(death), FrontLevelObjects(), "", {"", FrontBanks()});
  try {
    LoadAndPlay(3);
    // Four minutes without a shot: each flyer reaches the glass again and again.
    int comebacks = 0, lateComebacks = 0;
    std::vector<bool> away(static_cast<std::size_t>(Elements.ElementCount), false);
    for (int t = 0; t < 4 * 60 * 60; ++t) {
      Frame();
      for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
        const Element& e = ElementTable[i];
        if (!IsGlider(e)) continue;
        const bool flying = e.Action == kActionFly && !e.Hidden;
        if (flying && away[static_cast<std::size_t>(i)]) {
          ++comebacks;
          if (t > 3 * 60 * 60) ++lateComebacks;
        }
        away[static_cast<std::size_t>(i)] = !flying;
      }
    }
    EXPECT_GT(comebacks, 30);
    EXPECT_GT(lateComebacks, 0) << "still coming back in the fourth minute";
    // Only kills may spend it (the round's chain of kills takes one).
    EXPECT_GE(LevelObjects.CurrentTakeSet[0].Remaining, 30 - Points.Round.KillCount) << "the glass kills nothing";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(BehaviourRounds, FrontFlyersComeBackFromTheGlassByAGlassRecipe) {
  PlayFrontFlyersToTheGlass("RECIPE DED GLASS 2 DO 0 1 1 1 END\n");
}
TEST_F(BehaviourRounds, FrontFlyersComeBackFromTheGlassByAPlainDeath) {
  PlayFrontFlyersToTheGlass("RECIPE DED FALL GRAVITY DO 0 1 END\n");
}
TEST_F(BehaviourRounds, FrontFlyersComeBackFromTheGlassWithoutDeathRecipes) { PlayFrontFlyersToTheGlass(""); }

// A thrown egg shows from its throw on: its pictures lie by set (64 slots a
// set) and size class (4 slots a class) after its rotation frame.
TEST_F(BehaviourRounds, AThrownEggIsDrawnInFlight) {
  Files files;
  std::string frames;
  for (int i = 0; i < 3 * 64; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "E%03d.SPR", i);
    files.emplace_back(name, Solid(8, 8, 0xFFE0));
    frames += std::string(name) + " ";
  }
  WriteLevel("LEVEL03",
             "NAME = EGGS\nFRAMES = " + frames +
                 "END\nRECIPE FLY NORMAL = 0 1 2 3 END\n"
                 "NAME = HEN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 THREGG 0 0 1 END\n",
             "OBJECT EGG1\nACTOR = EGGS\nACTION = EGG\nPOSITION = NEW_POS 0 0\n"
             "OBJECT HEN1\nACTOR = HEN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n",
             "", {"", files});
  try {
    LoadAndPlay(3);
    const std::int32_t hen = spawning::FindElementByName("HEN1");
    watched = spawning::FindElementByName("EGG1");
    ASSERT_GE(hen, 0);
    ASSERT_GE(watched, 0);
    ASSERT_TRUE(ShootUntil(
        hen, [] { return ElementTable[watched].Ballistic != 0; }, 600))
        << "no egg thrown";
    const SpriteObject* o = SpriteOfSlot(watched);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(ElementTable[watched].Loops, 0) << "still in flight";
    Frames(2);
    EXPECT_NE(o->frame, nullptr) << "depth " << ElementTable[watched].Depth;
    EXPECT_GT(o->preparedWidth, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A rising ANGEL recipe turns translucent only at the highest graphics detail.
void BehaviourRounds::PlayAnAngelRecipe(std::int32_t detail, std::uint8_t translucent) {
  WriteLevel("LEVEL03", "NAME = GHOST\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS ANGEL 1 DO 0 1 0 1 0 1 0 1 END\n",
             "OBJECT GHOST1\nACTOR = GHOST\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n");
  try {
    WorldOptions.GameOptions.detail = detail;
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    const std::int32_t ghost = spawning::FindElementByName("GHOST1");
    ASSERT_GE(ghost, 0);
    watched = ghost;
    const float y = ElementTable[ghost].Y;
    ASSERT_TRUE(ShootUntil(
        ghost, [] { return ElementTable[watched].Power == 0; }, 600))
        << "never started";
    Frames(10);
    EXPECT_LT(ElementTable[ghost].Y, y) << "it rises";
    const SpriteObject* o = SpriteOfSlot(ghost);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tinted, translucent) << "detail " << detail;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(BehaviourRounds, AnAngelRecipeStaysOpaqueBelowTheHighestDetail) { PlayAnAngelRecipe(1, 0); }
TEST_F(BehaviourRounds, AnAngelRecipeFadesAtTheHighestDetail) { PlayAnAngelRecipe(2, 1); }

// A drop that comes down over the free CH point 5 is drawn by its own SORT
// key, -1005, which the scene's drawing keeps; the scene's remembered key it
// would overwrite.
TEST_F(BehaviourRounds, ADropOverTheFifthFreePointTakesItsSortKey) {
  WriteLevel("LEVEL03", "NAME = DROP\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS FALL_DOWN PLAIN DO 0 1 END\n",
             "OBJECT DROP1\nACTOR = DROP\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 -200\nCARTRIDGE 50\n"
             "FLAG = 8\n");
  try {
    LoadAndPlay(3);
    const std::int32_t drop = spawning::FindElementByName("DROP1");
    ASSERT_GE(drop, 0);
    ASSERT_EQ(ElementTable[drop].Sort, 0);
    // High above the fifth CH point as the screen shows it at the drop's depth.
    Element& e = ElementTable[drop];
    e.Y = -400.0f;
    bool over = false;
    for (float x = -10000.0f; x < 10000.0f && !over; x += 1.0f) {
      std::int32_t sx = 0, sy = 0;
      drawing::WorldToScreen(x, e.Y, e.Depth, &sx, &sy);
      over = sx >= StandPoints[5][0] - 2 && sx <= StandPoints[5][0] + 2;
      if (over) e.X = x;
    }
    ASSERT_TRUE(over);
    Frames(90);  // through the scene's fade-in
    EXPECT_EQ(ElementTable[drop].Sort, -1005);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

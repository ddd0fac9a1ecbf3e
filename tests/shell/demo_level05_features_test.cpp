// The orchard (level 5) of the demo, loaded from the shipped set and played by the round tick with real shots:
// the gate's bells pay the level's bell money, meet the orchard's goal and peal, the trough's water
// takes shots, the fireworks crate sets off its rockets, the golden nest tops the score up to the next thousand and is
// gone, the roof hen's egg rolls down the drainpipe from her inlet, and the gander laid down counts one target
// fewer; and the bonus fair's strongman bell tops the score up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "graphics/sprite_object.h"

#include "shell/demo_watch_fixture.h"
#include "shell/round_rules_fixture.h"
#include "shell/round_tick.h"
#include "shell/ui/hud_panel.h"
#include "shell/weapon_fixture.h"
#include "world/actors/def.h"
#include "world/level/combo_def.h"
#include "world/level/object.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shooting/shots.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

#ifdef TRX_DEMO_DIR

namespace {

class DemoOrchardAndFair : public round_rules::RoundRules {
 protected:
  // The orchard's (or the fair's) round begun and its fade-in over, the pistol in hand.
  static void Begin(std::int32_t level = 5) {
    LoadAndPlay(level);
    Frames(60);
    weaponfix::Arm(1, 9);
  }
  static std::int32_t Named(const char* name) {
    const std::int32_t slot = spawning::FindElementByName(name);
    EXPECT_GE(slot, 0) << name;
    return slot;
  }
};

// The orchard's script loaded.
class DemoOrchardScript : public demo_game::DemoScriptTest {
 protected:
  static void Load(bool single) { DemoScriptTest::Load(5, "LEVEL05", single); }
};

// The crow gang comes from its own member: one raid always, a second in some loads of a game of one (TEAMRND)
// and always over the network. The objects of the last raid read are the include's range.
TEST_F(DemoOrchardScript, TheCrowGangRaidsOnceOrTwiceAtRandomButTwiceOverTheNetwork) {
  std::set<int> single, network;
  LoadOverSeeds(
      5, "LEVEL05",
      [] {
        EXPECT_GE(LevelObjects.IncludeFirstObject, 0);
        EXPECT_EQ(LevelObjects.IncludeLastObject - LevelObjects.IncludeFirstObject + 1, 2) << "a raid is a pair";
        for (int i = std::max(LevelObjects.IncludeFirstObject, 0); i <= LevelObjects.IncludeLastObject; ++i)
          EXPECT_STREQ(LevelObjects.LevelObjectDefs[i].Name, "GANGCROW");
        return demo_game::RecordsNamed("GANGCROW");
      },
      single, network);
  EXPECT_EQ(single, (std::set<int>{2, 4})) << "one raid's pair or two";
  EXPECT_EQ(network, std::set<int>{4});
}

// The parcel floats over the orchard every twelve seconds, three times in an easy game, four in a normal one and
// six in a hard one (PERIODNMLT).
TEST_F(DemoOrchardScript, TheParcelComesMoreOftenTheHarderTheGame) {
  for (const auto& [difficulty, maxN] : {std::pair{0, 3}, std::pair{1, 4}, std::pair{2, 6}}) {
    SCOPED_TRACE(difficulty);
    WorldOptions.Difficulty = difficulty;
    try {
      Load(true);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    const LevelObjectDef* o = demo_game::FirstRecordNamed("PARCEL1");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Period, 12);
    EXPECT_EQ(o->MaxN, maxN);
    testlevel::ResetLoadedLevel();
  }
}

// The dusk swifts come from the global archive's orchard template, under the name the level gives them.
TEST_F(DemoOrchardScript, TheDuskSwiftsAreTheGlobalTemplatesUnderTheOrchardsName) {
  try {
    Load(true);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  EXPECT_EQ(demo_game::RecordsNamed("SWIFTS"), 0) << "the template's own name";
  ASSERT_EQ(demo_game::RecordsNamed("DUSKSWIFT"), 1);
  const LevelObjectDef* o = nullptr;
  for (int i = 0; i < LevelObjects.LevelObjectCount; ++i)
    if (LevelObjects.LevelObjectDefs[i].Name == std::string("DUSKSWIFT")) o = &LevelObjects.LevelObjectDefs[i];
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->ActorName, "SWIFT");
  EXPECT_EQ(o->Action, kActionFly);
  EXPECT_FLOAT_EQ(o->SetScale, 1.0f) << "taken at 50, the template keeps the scale";
}

// In a round the gang's crows and the dusk swifts come over the orchard.
TEST_F(DemoOrchardAndFair, TheCrowGangAndTheDuskSwiftsFlyInARound) {
  try {
    Begin();
    for (const char* name : {"GANGCROW", "DUSKSWIFT"}) {
      static const char* flyer;
      flyer = name;
      EXPECT_TRUE(PlayUntil([] { return demo_watch::Flies(flyer); }, 60 * 40)) << name << " never came";
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

const ComboDef* ComboNamed(const char* name) {
  for (std::int32_t i = 0; i < ComboDefTables.ComboCount && i < kComboDefCount; ++i)
    if (std::strcmp(ComboDefTables.ComboDefs[i].Name, name) == 0) return &ComboDefTables.ComboDefs[i];
  return nullptr;
}

// Each bell rung pays the third SANTA value and nothing of its own POWER; the orchard's goal is met only once
// all three have rung, and the three together pay their peal.
TEST_F(DemoOrchardAndFair, TheGateBellsPayTheirMoneyMeetTheGoalAndPeal) {
  try {
    Begin();
    const std::int32_t money = LevelObjects.Params.SantaPoints[2];
    ASSERT_GT(money, 0) << "the level sets its bell money";
    const ComboDef* peal = ComboNamed("BELLS");
    ASSERT_NE(peal, nullptr);
    ASSERT_GT(peal->Points, 0);
    const char* const bells[] = {"BELL1", "BELL2", "BELL3"};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t bell = Named(bells[k]);
      ASSERT_GE(bell, 0);
      EXPECT_EQ(GoalFlags[kGoalFlagLevelFive], 0) << "met with " << k << " bells rung";
      const std::int32_t before = Points.Score;
      ShootAt(bell);
      watched = bell;
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power < 0; }, 600)) << bells[k] << " rings";
      Frames(60);  // the peal paid, when due
      EXPECT_EQ(Points.Score - before, money + (k == 2 ? peal->Points : 0))
          << bells[k] << " pays the bell money alone" << (k == 2 ? ", and the peal" : "");
      ReloadIfEmpty();
    }
    Frames(40);  // the next look at the goals
    EXPECT_EQ(GoalFlags[kGoalFlagLevelFive], 1) << "the three bells meet the orchard's goal";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A shot into the trough splashes (the hit flash) and the water takes it: nothing is hit, nothing pays.
bool flashSeen = false;
void WatchFlash() { flashSeen = flashSeen || Shots.HitFlashActive; }

TEST_F(DemoOrchardAndFair, ShotsSplashInTheTrough) {
  try {
    Begin();
    const std::int32_t trough = Named("TROUGH1");
    ASSERT_GE(trough, 0);
    const Element& e = ElementTable[trough];
    ASSERT_TRUE(e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount);
    const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->visible) << "the trough is in view";
    eachFrame = WatchFlash;
    Frames(20);
    flashSeen = false;
    InputLayer.MouseX = o->screenX + o->preparedWidth / 2;
    InputLayer.MouseY = o->screenY + o->preparedHeight / 2;
    const std::int32_t score = Points.Score, hits = Shot.Round.HitCount;
    ASSERT_TRUE(PressUntilShot()) << "no shot";
    EXPECT_TRUE(flashSeen) << "a splash at " << InputLayer.MouseX << "," << InputLayer.MouseY;
    EXPECT_EQ(Points.Score, score);
    EXPECT_EQ(Shot.Round.HitCount, hits);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Shot, the golden nest closes the gap to the next whole thousand bit by bit, then it is gone.
TEST_F(DemoOrchardAndFair, TheGoldenNestTopsTheScoreUpToTheThousandAndIsGone) {
  try {
    Begin();
    const std::int32_t nest = Named("NAK1");
    ASSERT_GE(nest, 0);
    // A score off the thousand first: a bottle.
    ShootAt(Named("BOTTLE1"));
    Frames(40);
    ReloadIfEmpty();
    const std::int32_t before = Points.Score;
    ASSERT_NE(before % 1000, 0) << before;
    ShootAt(nest);
    ASSERT_TRUE(PlayUntil([] { return ElementTable[spawning::FindElementByName("NAK1")].X < -5000.0f; }, 60 * 20))
        << "the nest stays";
    EXPECT_EQ(Points.Score, (before / 1000 + 1) * 1000) << "from " << before;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The roof hen's HEN number (3) drops her egg into the drainpipe's third inlet: the pipe plays its recipe 3.
TEST_F(DemoOrchardAndFair, TheRoofHensEggRollsDownThePipeFromHerInlet) {
  try {
    Begin();
    const std::int32_t hen = Named("ROOFHEN1"), pipe = Named("PIPE1A");
    ASSERT_GE(hen, 0);
    ASSERT_GE(pipe, 0);
    Frames(30);
    EXPECT_EQ(ElementTable[pipe].FlyFrame, 0) << "the pipe is empty before";
    ShootAt(hen);
    static std::int32_t watchedPipe;
    watchedPipe = pipe;
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watchedPipe].FlyFrame == 3; }, 120)) << "no egg in the pipe";
    // The egg rolls out at the foot and the pipe is empty again.
    EXPECT_TRUE(PlayUntil([] { return ElementTable[watchedPipe].FlyFrame == 0; }, 60 * 5));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The crate of fireworks, shot, sets off the two rockets beside it, which no shot touched: each pays, climbs,
// bursts and is gone.
TEST_F(DemoOrchardAndFair, TheFireworksCrateSetsOffTheRocketsBesideIt) {
  try {
    Begin();
    const std::int32_t crate = Named("FIREBOX1"), left = Named("ROCKET1"), right = Named("ROCKET2");
    ASSERT_GE(crate, 0);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    ASSERT_GT(ElementTable[left].Power, 0);
    ASSERT_GT(ElementTable[right].Power, 0);
    const std::int32_t before = Points.Score;
    ShootAt(crate);
    static std::int32_t rockets[2];
    rockets[0] = left;
    rockets[1] = right;
    EXPECT_TRUE(
        PlayUntil([] { return ElementTable[rockets[0]].Power <= 0 && ElementTable[rockets[1]].Power <= 0; }, 60 * 5))
        << "the rockets stand";
    EXPECT_GE(Points.Score - before, ElementTable[crate].InitialPower + 2 * ElementTable[left].InitialPower)
        << "the crate and both rockets pay";
    static float standY;
    standY = ElementTable[crate].Y;
    EXPECT_TRUE(PlayUntil([] { return ElementTable[rockets[0]].Y < standY - 120.0f; }, 60 * 5)) << "the rocket climbs";
    EXPECT_TRUE(PlayUntil([] { return ElementTable[rockets[0]].X < -5000.0f && ElementTable[rockets[1]].X < -5000.0f; },
                          60 * 5))
        << "the rockets burst and are gone";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The fair's strongman bell, shot, tops the score up to the next whole thousand, paid out over the rail ducks.
TEST_F(DemoOrchardAndFair, TheFairsStrongmanBellTopsTheScoreUpOverTheRails) {
  try {
    Begin(21);
    const std::int32_t striker = Named("STRIKER1");
    ASSERT_GE(striker, 0);
    const std::int32_t before = Points.Score;
    ShootAt(striker);
    watched = striker;
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power < 0; }, 60 * 20)) << "the bell rings on";
    EXPECT_EQ(Points.Score, (before / 1000 + 1) * 1000) << "from " << before;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

std::int32_t eggs[3];
int Rolling() {
  int n = 0;
  for (const std::int32_t e : eggs) n += ElementTable[e].FlyFrame == 1;
  return n;
}

// The fair's coop hen, shot, lays an egg: one of the coop's idle eggs rolls out down the chute, and is taken in
// again.
TEST_F(DemoOrchardAndFair, TheFairsCoopHenLaysAnEggWhenShot) {
  try {
    Begin(21);
    const std::int32_t hen = Named("COOPHEN1");
    ASSERT_GE(hen, 0);
    for (int k = 0; k < 3; ++k) {
      eggs[k] = Named((std::string("EGG_HH") + static_cast<char>('A' + k)).c_str());
      ASSERT_GE(eggs[k], 0);
    }
    Frames(30);
    ASSERT_EQ(Rolling(), 0) << "the eggs lie in the coop";
    ShootAt(hen);
    EXPECT_TRUE(PlayUntil([] { return Rolling() == 1; }, 120)) << "she laid no egg";
    EXPECT_TRUE(PlayUntil([] { return Rolling() == 0; }, 60 * 10)) << "the egg is not taken in";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The HUD counter's text as last set, after its two-character spacing mark.
std::int32_t HudCount() { return std::atoi(HudPanelModule.Hud.counterText.sourceText + 2); }

// The gander is the orchard's big one: laid down, the HUD counts one target fewer than are left.
TEST_F(DemoOrchardAndFair, TheGanderLaidDownCountsOneTargetFewerOnTheHud) {
  try {
    Begin();
    watched = Named("GANDER1");
    ASSERT_GE(watched, 0);
    Frames(5);
    EXPECT_EQ(HudCount(), Round.TargetCounter) << "the count before";
    ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].X > 300.0f; }, 3000)) << "it walks";
    ShootAt(watched);
    ASSERT_TRUE(PlayUntil(
        [] {
          return ElementTable[watched].FlyFrame == ActorDefTable[ElementTable[watched].ActorDefIndex].insCount - 1;
        },
        60 * 10))
        << "it lies down";
    Frames(150);  // its fall's steps played
    ASSERT_GE(Round.TargetCounter, 1);
    EXPECT_EQ(HudCount(), Round.TargetCounter - 1);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// The orchard (level 5) of the demo, loaded from the shipped set and played by the round tick with real shots:
// the gate's bells pay the level's bell money and meet the orchard's goal, the golden nest tops the score up to
// the next thousand and is gone, and the roof hen's egg rolls down the drainpipe from her inlet.
#include <gtest/gtest.h>

#include <string>

#include "shell/round_rules_fixture.h"
#include "shell/weapon_fixture.h"
#include "world/level/object.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

#ifdef TRX_DEMO_DIR

namespace {

class DemoOrchard : public round_rules::RoundRules {
 protected:
  // The orchard's round begun and its fade-in over, the pistol in hand.
  static void Begin() {
    LoadAndPlay(5);
    Frames(60);
    weaponfix::Arm(1, 9);
  }
  static std::int32_t Named(const char* name) {
    const std::int32_t slot = spawning::FindElementByName(name);
    EXPECT_GE(slot, 0) << name;
    return slot;
  }
};

// Each bell rung pays the third SANTA value and nothing of its own POWER; the orchard's goal is met only once
// all three have rung.
TEST_F(DemoOrchard, TheGateBellsPayTheirMoneyAndMeetTheGoalTogether) {
  try {
    Begin();
    const std::int32_t money = LevelObjects.Params.SantaPoints[2];
    ASSERT_GT(money, 0) << "the level sets its bell money";
    const char* const bells[] = {"BELL1", "BELL2", "BELL3"};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t bell = Named(bells[k]);
      ASSERT_GE(bell, 0);
      EXPECT_EQ(GoalFlags[kGoalFlagLevelFive], 0) << "met with " << k << " bells rung";
      const std::int32_t before = Points.Score;
      ShootAt(bell);
      watched = bell;
      ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].FlyFrame == 1; }, 600)) << bells[k] << " rings";
      EXPECT_EQ(Points.Score - before, money) << bells[k] << " pays the bell money alone";
      ReloadIfEmpty();
    }
    Frames(40);  // the next look at the goals
    EXPECT_EQ(GoalFlags[kGoalFlagLevelFive], 1) << "the three bells meet the orchard's goal";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Shot, the golden nest closes the gap to the next whole thousand bit by bit, then it is gone.
TEST_F(DemoOrchard, TheGoldenNestTopsTheScoreUpToTheThousandAndIsGone) {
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
TEST_F(DemoOrchard, TheRoofHensEggRollsDownThePipeFromHerInlet) {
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

}  // namespace

#endif

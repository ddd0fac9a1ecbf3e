// The bonus round at the fair (level 21) of the demo, through the real main loop with the player's clicks: a
// shot at the fair's time clock cashes in the time left as points, and with the clock empty the curtain falls.
#include <gtest/gtest.h>

#include "graphics/sprite_object.h"
#include "shell/round_loop_fixture.h"
#include "shell/timer_tick.h"
#include "world/behaviour/state.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_game::RoundLoopTest;

bool RoundOfTheFair() {
  return Shell.GameState == kStateRound && PlayState.CurrentLevel == 21 && !Shell.LevelLoading &&
         !PlayState.ShellFlags.RoundPaused && !PlayState.MenuOverlay;
}

const SpriteObject* SpriteOf(std::int32_t slot) {
  const Element& e = ElementTable[slot];
  return e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount ? SpriteObjectTable[e.SpriteObjectSlot]
                                                                             : nullptr;
}

class DemoFairTimeClock : public RoundLoopTest {
 protected:
  // A new game against the clock that opens on the bonus round.
  static bool StartTheFair() {
    if (!ReachMainMenu()) return false;
    PlayState.GameMode = kGameModeAgainstClock;
    Move(320, 240);
    shell::NewGame();
    PlayState.CurrentLevel = 21;
    shell::LevelFileName(21);
    return TickUntil(RoundOfTheFair, 3000);
  }
};

TEST_F(DemoFairTimeClock, AShotAtTheClockCashesInTheTimeLeftAndTheCurtainFalls) {
  try {
    ASSERT_TRUE(StartTheFair()) << "no round of the fair";
    const std::int32_t clock = spawning::FindElementByName("TIMECLOCK1");
    ASSERT_GE(clock, 0) << "the fair has no time clock";
    Ticks(60);
    const SpriteObject* s = SpriteOf(clock);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->screenX, 0);
    ASSERT_LT(s->screenX + 56, SpriteObjectSettings.ScreenWidth) << "the clock stands outside the first view";
    const std::int32_t seconds = PlayState.RoundSeconds.load();
    ASSERT_GT(seconds, 20);
    const std::int32_t score = Points.Score;
    Click(s->screenX + 28, s->screenY + 28);
    // The cash-in: the round clock stands, the player waits, and the seconds go over as points.
    ASSERT_TRUE(TickUntil([] { return Timer.ClockRunning == 0; }, 120)) << "the shot did not start the cash-in";
    EXPECT_EQ(PlayState.Round.InputBlocked, 1);
    int ticks = 0;
    for (; ticks < 60 * 20 && !BehaviourValues.ClassicOver; ++ticks) Tick();
    ASSERT_NE(BehaviourValues.ClassicOver, 0) << "the cash-in never ended";
    EXPECT_LE(PlayState.RoundSeconds.load(), 0) << "time was left on the clock";
    EXPECT_EQ(Timer.ClockRunning, 1);
    EXPECT_EQ(PlayState.Round.InputBlocked, 0);
    // Every second pays the difficulty's base, whether ten, five or one go at a time; the bonus round's clock
    // runs on meanwhile, and a second may have gone before the shot.
    static const std::int32_t kBase[3] = {10, 20, 35};
    const std::int32_t cashed = kBase[WorldOptions.Difficulty] * (seconds - 2 - ticks / 60);
    EXPECT_GE(Points.Score - score, cashed) << "the seconds were not paid";
    EXPECT_TRUE(TickUntil([] { return PlayState.ShellFlags.StatsShowing != 0; }, 60 * 20))
        << "the bonus round did not end in its statistics";
    EXPECT_TRUE(BehaviourValues.BonusOver || PlayState.ShellFlags.StatsShowing) << "the curtain never fell";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

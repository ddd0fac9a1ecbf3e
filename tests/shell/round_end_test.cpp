// The end of a round of the demo's level 5 through the real main loop, with the
// player's clicks as window events: firing on through the end of the clock still
// leads back to the main menu, and a fair game against the wave pays the chain
// no more than its price for the last ten targets.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/sprite_object.h"
#include "shell/firing.h"
#include "shell/round_loop_fixture.h"
#include "shell/round_tick.h"
#include "shell/settings.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "world/behaviour/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

class RoundEnd : public demo_game::RoundLoopTest {
 protected:
  void TearDown() override {
    shell::RenewSettingsState();
    RoundLoopTest::TearDown();
  }
};

TEST_F(RoundEnd, FiringThroughTheEndOfTheClockStillLeadsBackToTheMenu) {
  try {
    // A table of scores no round of three seconds reaches: no name is asked for.
    for (int i = 0; i < kHighScoreEntries; ++i) {
      HighScoreEntry entry{};
      entry.score = 900000 - 1000 * i;
      shell::WriteHighScoreEntry(shell::LocalHighScoreTable(1), i, entry);
    }
    shell::ScrambleHighScoreTable(shell::LocalHighScoreTable(1));
    ASSERT_TRUE(StartLevelFive(1, 3));
    // A press every 0.3 s from before the clock runs out, on through the round's end.
    bool roundOver = false;
    int ticks = 0;
    for (; ticks < 60 * 60 && !(Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel); ++ticks) {
      if (ticks % 18 == 0) {
        Move(200 + (ticks * 7) % 240, 150 + (ticks * 3) % 180);
        Button(true);
      } else if (ticks % 18 == 2) {
        Button(false);
      }
      roundOver |= PlayState.Round.RoundOver != 0;
      Tick();
    }
    EXPECT_TRUE(roundOver);
    EXPECT_EQ(Shell.GameState, kStateMainMenu)
        << "stuck in state " << Shell.GameState << ", overlay screen " << Overlay.OverlayScreen;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The cursor onto the middle of a flyer in view; false when none is.
bool AimAtFlyer(std::int32_t* x, std::int32_t* y) {
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
    const Element& e = ElementTable[i];
    if (e.Action != 1 || !e.Active || e.Power < 1 || e.SpriteObjectSlot < 0 || e.SpriteObjectSlot >= kSpriteObjectCount)
      continue;
    const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
    if (!o || !o->visible) continue;
    *x = o->screenX + o->preparedWidth / 2;
    *y = o->screenY + o->preparedHeight / 2;
    if (*x >= 70 && *x < SpriteObjectSettings.ScreenWidth - 70 && *y >= 20 &&
        *y < SpriteObjectSettings.ScreenHeight - 20)
      return true;
  }
  return false;
}

// A fair game of the wave: the player shoots what comes into view until ten
// targets show on the counter and then leaves the rest to the chain, which
// brings the wave one target nearer with every step it charges.
TEST_F(RoundEnd, TheChainFinishesTheWaveForTheLastTargetsPrice) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    int ticks = 0, lastPress = -100;
    for (; ticks < 60 * 120 && Round.TargetCounter >= 11; ++ticks) {
      if (ticks - lastPress == 2) {
        Button(false);
        Button(false, 3);
      }
      std::int32_t x, y;
      if (ticks - lastPress > 12) {
        if (ui::GetRoundsLeft(0) < 1) {
          Button(true, 3);  // the reload button
          lastPress = ticks;
        } else if (AimAtFlyer(&x, &y)) {
          Move(x, y);
          Button(true);
          lastPress = ticks;
        }
      }
      Tick();
    }
    ASSERT_LT(Round.TargetCounter, 11) << "the player never got down to the last targets";
    Button(false);
    Button(false, 3);
    const std::int32_t earned = Points.Score, targets = Points.Round.TargetsLeft;
    const std::int32_t kills = Points.Round.KillCount;
    EXPECT_EQ(Points.Round.ChainPointsTotal, 0);
    ASSERT_TRUE(TickUntil([] { return Combos.Round.WaveCleared != 0; }, 60 * 120)) << "the wave never cleared";
    // The price of as many steps as targets were left.
    std::int32_t price = 0;
    for (int step = 0; step < targets; ++step) price += ChainStepPoints[std::min(step, 10)];
    EXPECT_LE(Points.Round.KillCount - kills, targets);
    EXPECT_GE(Points.Round.ChainPointsTotal, -price);
    EXPECT_GE(Points.Score, std::max(0, earned - price));
    EXPECT_GT(BehaviourValues.FrankPower, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

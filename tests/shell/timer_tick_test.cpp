// The timer tick over mode, overlay, the stopped clock and level; the round
// clock at a round's start; the spawn delays; two threads on the shared counters.
#include "shell/timer_tick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "net/event_transport.h"
#include "os/rand.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "world/behaviour/state.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace {

// Calls shell::TimerTick by hand, 60 calls standing for one second, and checks what each tick does
// to the shared counters in PlayState and Timer. Those counters are globals, so the fixture resets
// them before and after each test. Tests that change the mode, level or overlay call SyncTimerView
// before they tick. Further tests cover the round clock's starting value, the zeroing of the
// clocks, the random spawn delays, and a timer thread that lowers a counter while the main thread
// raises it.
class TimerTickTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // SyncTimerView comes last, after the options and the play state it follows have been renewed.
  static void Reset() {
    shell::RenewShellState();
    play::RenewTimerShared();
    shell::RenewTuning();
    play::ResetGameOptions();
    play::RenewPlayState();
    shell::SyncTimerView();
  }
  // Syncs once and then ticks, so Seconds(2) is 120 ticks under the settings made just before the
  // call.
  static void Seconds(int n) {
    shell::SyncTimerView();
    for (int i = 0; i < 60 * n; ++i) shell::TimerTick();
  }
};

TEST_F(TimerTickTest, ModeOneCountsDownToMinusOneAndStays) {
  PlayState.GameMode = kGameModeAgainstClock;
  PlayState.CurrentLevel = 7;
  PlayState.RoundSeconds = 2;
  Seconds(1);
  EXPECT_EQ(PlayState.RoundSeconds.load(), 1);
  Seconds(1);
  EXPECT_EQ(PlayState.RoundSeconds.load(), 0);
  Seconds(1);
  EXPECT_EQ(PlayState.RoundSeconds.load(), -1);
  // The round clock rests at -1 while the other clocks run on: 1 + 1 + 1 + 3 = 6 elapsed seconds,
  // and 6 * 60 = 360 ticks.
  Seconds(3);
  EXPECT_EQ(PlayState.RoundSeconds.load(), -1);
  EXPECT_EQ(Timer.ElapsedSeconds.load(), 6);
  EXPECT_EQ(PlayState.TargetTick.load(), 360u);
}

// Mode 0 counts up whether or not the clock is stopped, 10 to 12. Mode 1 counts down to 8; a
// stopped clock holds it at 10 on level 7 but not on levels 20 and 21.
TEST_F(TimerTickTest, ClockByModeLevelAndStop) {
  const struct {
    std::int32_t mode, level;
    bool running;
    std::int32_t after;  // RoundSeconds after 2 seconds from 10
  } rows[] = {
      {0, 7, true, 12}, {0, 7, false, 12}, {1, 7, true, 8}, {1, 7, false, 10}, {1, 21, false, 8}, {1, 20, false, 8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.level << " " << r.running);
    // A fresh tick count for each row, so that two seconds cross exactly two second boundaries.
    Reset();
    PlayState.GameMode = r.mode;
    PlayState.CurrentLevel = r.level;
    Timer.ClockRunning = r.running;
    PlayState.RoundSeconds = 10;
    Seconds(2);
    EXPECT_EQ(PlayState.RoundSeconds.load(), r.after);
  }
}

TEST_F(TimerTickTest, UnderAMenuOnlyTheKillRateMoves) {
  PlayState.MenuOverlay = 1;
  PlayState.GameMode = kGameModeAgainstClock;
  PlayState.RoundSeconds = 5;
  Timer.CheerMeter = 100;
  Timer.RecipeTimer1 = 50;
  Timer.KillRateCounter = 4;
  // The overlay freezes TargetTick, so it stays on this multiple and the kill rate drops on every
  // tick instead of once in 60: 4 to 1 in three ticks, then to 0 and no further.
  PlayState.TargetTick = 120;  // a multiple of the decay period 60
  shell::SyncTimerView();
  for (int i = 0; i < 3; ++i) shell::TimerTick();
  EXPECT_EQ(PlayState.TargetTick.load(), 120u);
  EXPECT_EQ(Timer.CheerMeter.load(), 100);
  EXPECT_EQ(Timer.RecipeTimer1.load(), 50);
  EXPECT_EQ(PlayState.RoundSeconds.load(), 5);
  EXPECT_EQ(Timer.KillRateCounter.load(), 1);
  for (int i = 0; i < 3; ++i) shell::TimerTick();
  EXPECT_EQ(Timer.KillRateCounter.load(), 0);  // never below 0
}

TEST_F(TimerTickTest, FadeInHoldsTheClockToo) {
  // Written straight to Timer, the countdown takes effect on the next tick without a
  // SyncTimerView.
  Timer.SceneFadeInCountdown = 5;
  shell::TimerTick();
  EXPECT_EQ(PlayState.TargetTick.load(), 0u);
  Timer.SceneFadeInCountdown = 0;
  shell::TimerTick();
  EXPECT_EQ(PlayState.TargetTick.load(), 1u);
}

TEST_F(TimerTickTest, CheerDropsByThreeNotBelowZeroAndKillRateOnMultiples) {
  Timer.CheerMeter = 7;
  Timer.KillRateCounter = 10;
  shell::TimerTick();
  shell::TimerTick();
  // 7 - 3 - 3 = 1; the third tick would give -2 and is held at 0. RecipeTimer1 has no such floor
  // and goes to -3 over the same three ticks.
  EXPECT_EQ(Timer.CheerMeter.load(), 1);
  shell::TimerTick();
  EXPECT_EQ(Timer.CheerMeter.load(), 0);
  EXPECT_EQ(Timer.RecipeTimer1.load(), -3);
  // TargetTick goes from 3 to 123 and meets 60 and 120, so 10 becomes 8. The first tick, which
  // starts from 0, took nothing.
  Seconds(2);  // 120 more ticks: two multiples of 60
  EXPECT_EQ(Timer.KillRateCounter.load(), 8);
}

TEST_F(TimerTickTest, RoundClockAtTheStart) {
  Timer.LevelSeconds[7] = 180;
  Timer.LevelSeconds[8] = 180;
  Timer.LevelSeconds[3] = 150;
  Timer.LevelSeconds[20] = 120;
  Timer.CarrySeconds = 25;
  Timer.BonusCarrySeconds = 40;
  // In single player level 7 adds CarrySeconds (180 + 25 = 205) and level 20 adds
  // BonusCarrySeconds (120 + 40 = 160), while levels 8 and 3 get their own seconds alone. Without
  // single player level 7 stays at 180, and mode 0 starts at 0. The levels -1 and 99 give just the
  // carried 25.
  const struct {
    std::int32_t mode, level;
    std::uint8_t single;
    std::int32_t seconds;
  } rows[] = {
      {1, 7, 1, 205}, {1, 8, 1, 180}, {1, 3, 1, 150}, {1, 4, 1, 0},   {1, 20, 1, 160},
      {1, 7, 0, 180}, {0, 7, 1, 0},   {1, -1, 1, 25}, {1, 99, 1, 25},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.level << " " << int(r.single));
    PlayState.GameMode = r.mode;
    PlayState.CurrentLevel = r.level;
    WorldOptions.SinglePlayer = r.single;
    // Set before each call, so that a 0 afterwards can only come from InitRoundClock.
    Timer.ElapsedSeconds = 9;
    shell::InitRoundClock();
    EXPECT_EQ(PlayState.RoundSeconds.load(), r.seconds);
    if (r.level == 20 && r.single) { EXPECT_EQ(Timer.ElapsedSeconds.load(), 0); }
  }
}

TEST_F(TimerTickTest, ResetClocksZeroesTheCounters) {
  PlayState.LogicTick = 50;
  PlayState.TargetTick = 60;
  Shell.Clocks.StepCounter = 7;
  PlayState.ShellFlags.UpdateCallCount = 9;
  Shell.Clocks.MenuKeyRepeatTicks = 99;
  Shell.Clocks.LastPassTick = 49;
  Transport.FlushCounter = 25;
  LevelRules.RiserTick = 3;
  shell::ResetClocks();
  EXPECT_EQ(PlayState.LogicTick, 0u);
  EXPECT_EQ(PlayState.TargetTick.load(), 0u);
  EXPECT_EQ(Shell.Clocks.StepCounter, 0u);
  EXPECT_EQ(PlayState.ShellFlags.UpdateCallCount, 0u);
  EXPECT_EQ(Shell.Clocks.MenuKeyRepeatTicks, 0u);
  EXPECT_EQ(Shell.Clocks.LastPassTick, 0u);
  EXPECT_EQ(Transport.FlushCounter, 0) << "the network send timer";
  // Compared with a newly made LevelRulesState, so the test follows that type's own starting
  // value.
  EXPECT_EQ(LevelRules.RiserTick, LevelRulesState{}.RiserTick);
}

TEST_F(TimerTickTest, SpawnDelays) {
  os::SeedRand(1);
  std::int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t d = play::CarriedSpawnDelay(20);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  // The draw runs from three quarters of the value to one second short of one and a half times it,
  // in whole seconds: for 20 that is 15 to 29, or 900 to 1740 ticks. With 15 possible results,
  // 2000 draws reach both ends, and the fixed seed makes the run repeatable.
  EXPECT_EQ(lo, 900);
  EXPECT_EQ(hi, 1740);
  // CLOCK or CART of 0 or 1 would leave nothing to draw from.
  for (std::int32_t v : {0, 1, -5}) EXPECT_EQ(play::CarriedSpawnDelay(v), 60) << v;
  for (int i = 0; i < 200; ++i) {
    // The period varies by up to five seconds either way, 1500 to 2100 ticks for 30.
    const std::int32_t d = play::PeriodSpawnDelay(30);
    EXPECT_GE(d, 60 * 25);
    EXPECT_LE(d, 60 * 35);
  }
  // One second less five would be negative; the delay must not be.
  EXPECT_GE(play::PeriodSpawnDelay(1), 0);
}

TEST_F(TimerTickTest, ScheduleSpawnTimesByCarriedLoadAndPeriod) {
  level::RenewLevelObjects();
  level::ResetLevelParameters();
  for (Element& e : ElementTable) e = Element{};
  LevelObjects.Params.Clock = 40;  // 30..59 seconds
  LevelObjects.Params.Cart = 4;    // 3..5 seconds
  LevelObjects.Params.KillerStart2 = 5;
  LevelObjects.LevelObjectCount = 2;
  LevelObjects.LevelObjectDefs[0].Period = 0;
  LevelObjects.LevelObjectDefs[1].Period = 30;
  Elements.ElementCount = 4;
  // CarrierIndex 2 and 3 point at the rows named XIME1 and HEN in this same table, which decides
  // between Clock and Cart. The last two rows have no carrier and differ in their object's Period,
  // 0 against 30.
  const struct {
    std::int16_t object, carrier;
    const char* name;
  } rows[] = {{0, 2, "CARRIER"}, {0, 3, "CARRIER"}, {0, -1, "XIME1"}, {1, -1, "HEN"}};
  for (int i = 0; i < 4; ++i) {
    ElementTable[i].ObjectIndex = rows[i].object;
    ElementTable[i].CarrierIndex = rows[i].carrier;
    std::snprintf(ElementTable[i].Name, sizeof ElementTable[i].Name, "%s", rows[i].name);
  }
  // A start other than 0 shows that the stored times are absolute ticks, the current tick plus the
  // delay.
  PlayState.LogicTick = 1000;
  WorldOptions.SinglePlayer = 1;
  os::SeedRand(3);
  play::ScheduleSpawnTimes();
  // Element 0 carries the time bonus: CLOCK; element 1 carries a hen: CART.
  EXPECT_GE(ElementTable[0].SpawnTick, 1000u + 30 * 60);
  EXPECT_LT(ElementTable[0].SpawnTick, 1000u + 60 * 60);
  EXPECT_GE(ElementTable[1].SpawnTick, 1000u + 3 * 60);
  EXPECT_LT(ElementTable[1].SpawnTick, 1000u + 6 * 60);
  EXPECT_EQ(ElementTable[2].SpawnTick, 0u);  // carries nothing, no PERIOD
  // A Period sets RespawnTick, not SpawnTick.
  EXPECT_GE(ElementTable[3].RespawnTick, 1000u + 25 * 60);
  EXPECT_LE(ElementTable[3].RespawnTick, 1000u + 35 * 60);
  EXPECT_EQ(BehaviourValues.KillerTick, 1000u + 600);
  WorldOptions.SinglePlayer = 0;
  play::ScheduleSpawnTimes();
  // Outside single player the wait is 60000 ticks instead of 600, again counted from tick 1000.
  EXPECT_EQ(BehaviourValues.KillerTick, 61000u);
  // Reset does not touch the elements or the level objects, so the test clears them itself.
  for (Element& e : ElementTable) e = Element{};
  Elements.ElementCount = 0;
  level::RenewLevelObjects();
  level::ResetLevelParameters();
}

// The main thread raises the counters while the timer lowers them: no update is lost.
TEST_F(TimerTickTest, TwoThreadsLoseNoUpdates) {
  PlayState.MenuOverlay = 1;  // only the kill-rate rule runs on the timer side
  // A frozen multiple of 60 makes every one of the timer's ticks lower the counter.
  PlayState.TargetTick = 60;
  constexpr int kRounds = 20000;
  // Even if all 20000 decrements ran first they would only just reach 0, so the floor swallows
  // none and the sum must come out even.
  Timer.KillRateCounter = kRounds;  // stays above 0 while both run
  shell::SyncTimerView();
  std::thread timer([] {
    for (int i = 0; i < kRounds; ++i) shell::TimerTick();
  });
  for (int i = 0; i < kRounds; ++i) Timer.KillRateCounter.fetch_add(1);
  // The total is final only once the timer thread has ended.
  timer.join();
  EXPECT_EQ(Timer.KillRateCounter.load(), kRounds);
}

}  // namespace

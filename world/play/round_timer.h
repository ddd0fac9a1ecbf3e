// The counters the 17 ms timer shares with play (atomics), the round lengths and
// carries, and the spawn schedule the clock resets draw up.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/shared_value.h"

constexpr int kLevelCount = 22;  // level numbers 0..21

// TargetTick and RoundSeconds are kept with the world's play values.
struct TimerShared {
  SharedValue<std::int32_t> SecondTicks{0};  // never reset: a round's first second may be short
  SharedValue<std::int32_t> ElapsedSeconds{0};
  SharedValue<std::uint8_t> ClockRunning{1};
  SharedValue<std::int32_t> KillRateCounter{0};
  SharedValue<std::int32_t> RecipeTimer1{0};
  SharedValue<std::int32_t> CheerMeter{0};
  SharedValue<std::int32_t> CheerDecay{3};
  SharedValue<std::int32_t> SceneFadeInCountdown{0};  // the fade-in after a load runs while above 0
  // What the timer reads of the main thread's plain values, copied by
  // SyncTimerView so the two threads never share a plain variable.
  SharedValue<std::uint8_t> ViewMenuOverlay{0};
  SharedValue<std::int32_t> ViewCurrentLevel{-1};
  SharedValue<std::int32_t> ViewGameMode{0};
  // Main thread only.
  std::int32_t CarrySeconds = 0;
  std::int32_t BonusCarrySeconds = 0;
  std::int32_t LevelSeconds[kLevelCount] = {10000, 180, 60, 180, 0, 180, 180, 180, 180, 180, 180,
                                            0,     60,  60, 0,   0, 0,   0,   0,   0,   120, 120};
};
extern TimerShared Timer;

namespace play {

void RenewTimerShared();

// The spawn and respawn ticks of every element and the killer's start, from LogicTick.
void ScheduleSpawnTimes();
// The first spawn delay in ticks of a carried object, 60 x (q + rand() mod q)
// with q = 3V/4; a q below 1 counts as 1, so a tiny V cannot divide by zero.
std::int32_t CarriedSpawnDelay(std::int32_t v);
// A PERIOD object's respawn delay in ticks, with up to 5 seconds of jitter.
std::int32_t PeriodSpawnDelay(std::int32_t period);

}  // namespace play

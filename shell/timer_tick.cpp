// The timer tick, the round clock and the clock resets.
#include "shell/timer_tick.h"

#include <algorithm>
#include <cstring>

#include "net/event_transport.h"
#include "os/rand.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "world/behaviour_state.h"
#include "world/element.h"
#include "world/game_options.h"
#include "world/level_object.h"
#include "world/level_rules.h"
#include "world/script.h"
#include "world/weapons.h"

TimerShared Timer;

void ResetTimerShared() { Timer = TimerShared{}; }

std::atomic<std::int32_t>& SecondTicks = Timer.SecondTicks;
std::atomic<std::int32_t>& ElapsedSeconds = Timer.ElapsedSeconds;
std::atomic<std::uint8_t>& ClockRunning = Timer.ClockRunning;
std::atomic<std::int32_t>& KillRateCounter = Timer.KillRateCounter;
std::atomic<std::int32_t>& RecipeTimer1 = Timer.RecipeTimer1;
std::atomic<std::int32_t>& CheerMeter = Timer.CheerMeter;
std::atomic<std::int32_t>& CheerDecay = Timer.CheerDecay;
std::atomic<std::int32_t>& SceneFadeInCountdown = Timer.SceneFadeInCountdown;
std::int32_t& CarrySeconds = Timer.CarrySeconds;
std::int32_t& BonusCarrySeconds = Timer.BonusCarrySeconds;
std::int32_t (&LevelSeconds)[kLevelCount] = Timer.LevelSeconds;

namespace {

// The main thread changes these values too: every clamped step is one exchange,
// so neither thread's update is lost.
void DecrementWhile(std::atomic<std::int32_t>& v, std::int32_t above) {
  std::int32_t cur = v.load();
  while (cur > above && !v.compare_exchange_weak(cur, cur - 1)) {}
}

void SubtractNotBelowZero(std::atomic<std::int32_t>& v, std::int32_t amount) {
  std::int32_t cur = v.load();
  for (;;) {
    const std::int32_t next = cur - amount < 0 ? 0 : cur - amount;
    if (v.compare_exchange_weak(cur, next)) return;
  }
}

bool BonusLevel(std::int32_t level) { return level == 20 || level == 21; }

std::int32_t LevelSecondsOf(std::int32_t level) { return level >= 0 && level < kLevelCount ? LevelSeconds[level] : 0; }

}  // namespace

void SyncTimerView() {
  Timer.ViewMenuOverlay = MenuOverlay;
  Timer.ViewCurrentLevel = CurrentLevel;
  Timer.ViewGameMode = GameMode;
}

void TimerTick() {
  const std::int32_t level = Timer.ViewCurrentLevel.load();
  if (!Timer.ViewMenuOverlay.load() && SceneFadeInCountdown.load() <= 0) {
    RecipeTimer1.fetch_sub(1);
    TargetTick.fetch_add(1);
    if (SecondTicks.fetch_add(1) + 1 >= 60) {
      SecondTicks = 0;
      if (Timer.ViewGameMode.load() == 1) {
        ElapsedSeconds.fetch_add(1);
        // The clock stops at -1.
        if (ClockRunning.load() || BonusLevel(level)) DecrementWhile(RoundSeconds, -1);
      } else {
        RoundSeconds.fetch_add(1);
      }
    }
    SubtractNotBelowZero(CheerMeter, CheerDecay.load());
  }
  // Whatever the overlay; a zero period from bad tuning counts as 1.
  const std::int32_t period = ChCombo.load();
  const std::uint64_t divisor = period > 0 ? static_cast<std::uint64_t>(period) : 1;
  if (TargetTick.load() % divisor == 0) DecrementWhile(KillRateCounter, 0);
}

void InitRoundClock() {
  const std::int32_t level = CurrentLevel;
  if (GameMode == 0) {
    RoundSeconds = 0;
  } else if (!SinglePlayer) {
    RoundSeconds = LevelSecondsOf(level);
  } else if (BonusLevel(level)) {
    RoundSeconds = LevelSecondsOf(level) + BonusCarrySeconds;
    ElapsedSeconds = 0;
  } else if (level == 3 || level == 4 || level == 8) {
    RoundSeconds = LevelSecondsOf(level);
  } else {
    RoundSeconds = LevelSecondsOf(level) + CarrySeconds;
  }
}

void ResetClocks() {
  LogicTick = 0;
  TargetTick = 0;
  Shell.StepCounter = 0;
  Shell.UpdateCallCount = 0;
  Shell.LastPassTick = 0;
  Shell.MenuKeyRepeatTicks = 0;
  // A switch tick or chain tick of the last round would hold the new one back.
  WeaponSwitchTick = 0;
  ChainTick = 0;
  FlushCounter = 0;        // the network send timer
  ResetLevelRuleClocks();  // RiserTick 120, NextAmbientTick 300
  ScheduleSpawnTimes();
}

std::int32_t CarriedSpawnDelay(std::int32_t v) {
  std::int32_t q = static_cast<std::int32_t>(std::int64_t{v} * 3 / 4);
  if (q < 1) q = 1;
  if (q > 10000000) q = 10000000;  // keeps 60 x 2q inside the range
  return 60 * (q + os::Rand() % q);
}

std::int32_t PeriodSpawnDelay(std::int32_t period) {
  const std::int64_t ticks = 60 * (std::int64_t{period} + RandomRange(-5, 5));
  return static_cast<std::int32_t>(ticks < 0 ? 0 : ticks > INT32_MAX ? INT32_MAX : ticks);
}

void ScheduleSpawnTimes() {
  const std::int32_t count = std::clamp(ElementCount, 0, kElementCount);
  for (std::int32_t i = 0; i < count; ++i) {
    Element& e = ElementTable[i];
    const LevelObjectDef* o =
        e.ObjectIndex >= 0 && e.ObjectIndex < LevelObjectCount ? &LevelObjectDefs[e.ObjectIndex] : nullptr;
    const std::int32_t period = o ? o->Period : 0;
    if (e.CarrierIndex >= 0 && period <= 0) {
      // The carrier waits for its load: a time bonus by CLOCK, anything else by CART.
      const bool timeBonus = e.CarrierIndex < count && std::strncmp(ElementTable[e.CarrierIndex].Name, "XIME", 4) == 0;
      e.SpawnTick = LogicTick + static_cast<std::uint64_t>(CarriedSpawnDelay(timeBonus ? LevelClock : LevelCart));
    } else if (period > 0) {
      e.RespawnTick = LogicTick + static_cast<std::uint64_t>(PeriodSpawnDelay(period));
    }
  }
  KillerTick =
      SinglePlayer ? LogicTick + static_cast<std::uint64_t>(std::max(0, LevelKillerStart2)) * 120 : LogicTick + 60000;
}

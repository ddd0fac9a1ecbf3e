// The timer tick, the round clock and the clock resets.
#include "shell/timer_tick.h"

#include "net/event_transport.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "world/behaviour/state.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/shooting/weapons.h"

namespace shell {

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

std::int32_t LevelSecondsOf(std::int32_t level) {
  return level >= 0 && level < kLevelCount ? Timer.LevelSeconds[level] : 0;
}

}  // namespace

void SyncTimerView() {
  Timer.ViewMenuOverlay = PlayState.MenuOverlay;
  Timer.ViewCurrentLevel = PlayState.CurrentLevel;
  Timer.ViewGameMode = PlayState.GameMode;
}

void TimerTick() {
  const std::int32_t level = Timer.ViewCurrentLevel.load();
  if (!Timer.ViewMenuOverlay.load() && Timer.SceneFadeInCountdown.load() <= 0) {
    Timer.RecipeTimer1.fetch_sub(1);
    play::AdvanceTargetTick();
    if (Timer.SecondTicks.fetch_add(1) + 1 >= 60) {
      Timer.SecondTicks = 0;
      if (Timer.ViewGameMode.load() == kGameModeAgainstClock) {
        Timer.ElapsedSeconds.fetch_add(1);
        // The clock stops at -1.
        if (Timer.ClockRunning.load() || BonusLevel(level)) play::CountRoundSecondDown();
      } else {
        play::CountRoundSecondUp();
      }
    }
    SubtractNotBelowZero(Timer.CheerMeter, Timer.CheerDecay.load());
  }
  // Whatever the overlay; a zero period from bad tuning counts as 1.
  const std::int32_t period = GameTuning.ChCombo.load();
  const std::uint64_t divisor = period > 0 ? static_cast<std::uint64_t>(period) : 1;
  if (PlayState.TargetTick.load() % divisor == 0) DecrementWhile(Timer.KillRateCounter, 0);
}

void InitRoundClock() {
  const std::int32_t level = PlayState.CurrentLevel;
  if (PlayState.GameMode == kGameModeScoreChase) {
    play::SetRoundSeconds(0);
  } else if (!WorldOptions.SinglePlayer) {
    play::SetRoundSeconds(LevelSecondsOf(level));
  } else if (BonusLevel(level)) {
    play::SetRoundSeconds(LevelSecondsOf(level) + Timer.BonusCarrySeconds);
    Timer.ElapsedSeconds = 0;
  } else if (level == 3 || level == 4 || level == 8) {
    play::SetRoundSeconds(LevelSecondsOf(level));
  } else {
    play::SetRoundSeconds(LevelSecondsOf(level) + Timer.CarrySeconds);
  }
}

void ResetClocks() {
  play::RestartPlayClocks();
  Shell.Clocks = ShellClocks{};
  // The round's share of the world's values (the modules' own resets are for tests):
  // a switch tick or chain tick of the last round would hold the new one back.
  Weapons.WeaponSwitchTick = 0;
  BehaviourValues.ChainTick = 0;
  Transport.FlushCounter = 0;     // the network send timer
  level::ResetLevelRuleClocks();  // RiserTick 120, NextAmbientTick 300
  play::ScheduleSpawnTimes();
}

}  // namespace shell

// The timer's shared counters and the spawn schedule of a clock reset.
#include "world/play/round_timer.h"

#include <algorithm>

#include "os/rand.h"
#include "world/behaviour/state.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

// Draws up when elements spawn and the killer starts, as absolute ticks counted from LogicTick.
// ScheduleSpawnTimes walks the element table and takes each delay from one of two randomised
// helpers. LogicTick must be restarted before that call, or the stored ticks lie too far ahead.
TimerShared Timer;

namespace play {

void RenewTimerShared() { Timer = TimerShared{}; }

// For v = 100, q is 75 and the result runs from 4500 to 8940 ticks.
std::int32_t CarriedSpawnDelay(std::int32_t v) {
  std::int32_t q = static_cast<std::int32_t>(std::int64_t{v} * 3 / 4);
  if (q < 1) q = 1;
  if (q > 10000000) q = 10000000;  // keeps 60 x 2q inside the range
  return 60 * (q + os::Rand() % q);
}

std::int32_t PeriodSpawnDelay(std::int32_t period) {
  const std::int64_t ticks = 60 * (std::int64_t{period} + level::RandomRange(-5, 5));
  // A period of 2 with jitter -5 gives -180, which becomes 0 so the unsigned cast in
  // ScheduleSpawnTimes cannot wrap.
  return static_cast<std::int32_t>(ticks < 0 ? 0 : ticks > INT32_MAX ? INT32_MAX : ticks);
}

void ScheduleSpawnTimes() {
  const std::int32_t count = std::clamp(Elements.ElementCount, 0, kElementCount);
  for (std::int32_t i = 0; i < count; ++i) {
    Element& e = ElementTable[i];
    const LevelObjectDef* o = e.ObjectIndex >= 0 && e.ObjectIndex < LevelObjects.LevelObjectCount
                                  ? &LevelObjects.LevelObjectDefs[e.ObjectIndex]
                                  : nullptr;
    const std::int32_t period = o ? o->Period : 0;
    // A positive period wins over a carrier; an element with neither keeps its old ticks.
    if (e.CarrierIndex >= 0 && period <= 0) {
      // The carrier waits for its load: a time bonus by CLOCK, anything else by CART.
      const bool timeBonus = spawning::IsTimeBonusCarrier(e);
      e.SpawnTick = PlayState.LogicTick + static_cast<std::uint64_t>(CarriedSpawnDelay(
                                              timeBonus ? LevelObjects.Params.Clock : LevelObjects.Params.Cart));
    } else if (period > 0) {
      e.RespawnTick = PlayState.LogicTick + static_cast<std::uint64_t>(PeriodSpawnDelay(period));
    }
  }
  // Each KillerStart2 unit is 120 ticks, two seconds; negatives count as 0.
  BehaviourValues.KillerTick =
      WorldOptions.SinglePlayer
          ? PlayState.LogicTick + static_cast<std::uint64_t>(std::max(0, LevelObjects.Params.KillerStart2)) * 120
          : PlayState.LogicTick + 60000;
}

}  // namespace play

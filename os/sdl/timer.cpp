// The real backend's periodic timers: the threaded engine.
#include "os/timer.h"

namespace os {

std::uint32_t StartPeriodicTimer(std::uint32_t period_ms, TimerProc proc, std::uint32_t user) {
  return detail::ThreadTimerStart(period_ms, proc, user);
}
void StopPeriodicTimer(std::uint32_t id) { detail::ThreadTimerStop(id); }
void HaltPeriodicTimers() { detail::ThreadTimerHaltAll(); }

}  // namespace os

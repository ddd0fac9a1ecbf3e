// Periodic timers: a callback on a timer thread at each point of an absolute
// period grid. A point that passes while the callback still runs is dropped,
// never queued, so one timer's calls never overlap.
#pragma once
#include <cstdint>

namespace os {

using TimerProc = void (*)(std::uint32_t user);

// Returns the timer's id (nonzero), or 0 when no timer could be made.
std::uint32_t StartPeriodicTimer(std::uint32_t period_ms, TimerProc proc, std::uint32_t user);
// Stops the timer and waits for a call in progress (not when called from that
// call: the timer then ends once the call returns). Unknown ids are ignored.
void StopPeriodicTimer(std::uint32_t id);
// The crash path: every timer is told to stop and nothing is waited for.
void HaltPeriodicTimers();

namespace detail {
// The threaded engine both backends use.
std::uint32_t ThreadTimerStart(std::uint32_t period_ms, TimerProc proc, std::uint32_t user);
void ThreadTimerStop(std::uint32_t id);
void ThreadTimerHaltAll();
}  // namespace detail

}  // namespace os

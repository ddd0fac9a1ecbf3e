// Test controls of the fake periodic timers. By default a timer never fires by
// itself: a test fires it by hand, on the calling thread. With real timers on,
// new timers run on the threaded engine like the real backend's.
#pragma once
#include <cstdint>

namespace os::null {

void SetRealTimers(bool on);
// Calls the timer's procedure once on this thread; false for an unknown or stopped id.
bool FireTimer(std::uint32_t id);
// Manual timers that exist now.
int ManualTimerCount();
// The period a manual timer was started with, 0 for an unknown id.
std::uint32_t ManualTimerPeriod(std::uint32_t id);
// Forgets every manual timer.
void RenewTimers();

}  // namespace os::null

// Test controls of the fake clock. It starts at 0 and moves only when a test
// advances it or a thread sleeps (SleepMs advances it by the sleep).
#pragma once
#include <cstdint>

namespace os::null {

// The fake time-stamp counter runs at this rate: one count a nanosecond.
constexpr std::uint64_t kFakeTscHz = 1000000000ull;

void SetFakeTimeNs(std::uint64_t ns);
void AdvanceFakeTimeNs(std::uint64_t ns);
std::uint64_t FakeTimeNs();
// When set, SleepMs really sleeps as well (for tests with real threads).
void SetRealSleep(bool on);
// When set, the machine has no performance counter: its frequency reads 0.
void SetNoPerformanceCounter(bool on);
// Called with the new time after every advance (a wait, a sleep, a test's move), on
// the thread that advanced it: a test runs the program's timer and task threads
// there, on the scripted clock. Null: none.
using ClockAdvanceHook = void (*)(std::uint64_t nowNs);
void SetClockAdvanceHook(ClockAdvanceHook hook);

}  // namespace os::null

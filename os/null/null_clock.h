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

}  // namespace os::null

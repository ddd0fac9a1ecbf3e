// Time: the time-stamp counter, the performance counter, millisecond time and
// sleeping. The real backend reads the machine; the fake one reads a clock that
// tests set and advance (os/null/null_clock.h).
#pragma once
#include <cstdint>

namespace os {

// A fast, monotonic counter of processor cycles (or a stand-in at a fixed rate).
std::uint64_t ReadTsc();
// The performance counter and its counts per second (0 when there is none).
std::uint64_t PerformanceCounter();
std::uint64_t PerformanceFrequency();
// Milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t MilliTime();
// Sleeps the calling thread (the fake clock advances instead).
void SleepMs(std::uint32_t ms);

}  // namespace os

// Real time on the steady clock; the time-stamp counter from the processor where it has one.
#include <chrono>
#include <thread>

#include "os/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace os {
namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();
std::uint64_t Nanos() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - g_start).count());
}
}  // namespace

std::uint64_t ReadTsc() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return Nanos();
#endif
}

std::uint64_t PerformanceCounter() { return Nanos(); }
std::uint64_t PerformanceFrequency() { return 1000000000ull; }
std::uint32_t MilliTime() { return static_cast<std::uint32_t>(Nanos() / 1000000ull); }
void SleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace os

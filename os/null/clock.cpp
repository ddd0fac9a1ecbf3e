// The fake clock: time that tests set and advance.
#include <atomic>
#include <chrono>
#include <thread>

#include "os/clock.h"
#include "os/null/null_clock.h"

namespace os {
namespace {
// One atomic nanosecond count serves as the time-stamp counter, the performance counter and,
// divided by a million, the millisecond time, so the three cannot drift apart. Advancing and
// sleeping add to it and then pass the new time to the hook on the same thread; setting the time
// calls no hook.
std::atomic<std::uint64_t> g_now_ns{0};
std::atomic<bool> g_real_sleep{false};
std::atomic<bool> g_no_counter{false};
std::atomic<null::ClockAdvanceHook> g_advance_hook{nullptr};

void Advanced(std::uint64_t now) {
  if (const null::ClockAdvanceHook hook = g_advance_hook.load()) hook(now);
}
}  // namespace

namespace null {
void SetFakeTimeNs(std::uint64_t ns) { g_now_ns.store(ns); }
// fetch_add returns the count before the addition, so ns is added again to give the hook the time
// this advance reached.
void AdvanceFakeTimeNs(std::uint64_t ns) { Advanced(g_now_ns.fetch_add(ns) + ns); }
std::uint64_t FakeTimeNs() { return g_now_ns.load(); }
void SetRealSleep(bool on) { g_real_sleep.store(on); }
void SetNoPerformanceCounter(bool on) { g_no_counter.store(on); }
void SetClockAdvanceHook(ClockAdvanceHook hook) { g_advance_hook.store(hook); }
}  // namespace null

std::uint64_t ReadTsc() { return g_now_ns.load(); }
std::uint64_t PerformanceCounter() { return g_now_ns.load(); }
std::uint64_t PerformanceFrequency() { return g_no_counter.load() ? 0 : 1000000000ull; }
// The cast keeps the low 32 bits, so the value wraps to 0 after 4294967296 ms of fake time.
std::uint32_t MilliTime() { return static_cast<std::uint32_t>(g_now_ns.load() / 1000000ull); }
void SleepMs(std::uint32_t ms) {
  if (g_real_sleep.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Widened before multiplying: 5000 ms is 5000000000 ns, which 32 bits cannot hold.
  const std::uint64_t ns = std::uint64_t(ms) * 1000000ull;
  Advanced(g_now_ns.fetch_add(ns) + ns);
}

}  // namespace os

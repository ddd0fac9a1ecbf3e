// Periodic timers on threads of their own, on an absolute steady-clock grid.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "os/crash.h"
#include "os/timer.h"

namespace os::detail {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxTimers = 16;

struct Timer {
  std::uint32_t id = 0;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};  // until Run returns, even when detached
};

std::mutex g_table_mutex;
// Never freed: a halted timer's thread may still touch its record at exit.
Timer* g_timers[kMaxTimers];
std::uint32_t g_next_id = 1;

void Run(Timer* t, std::uint32_t period_ms, TimerProc proc, std::uint32_t user) {
  PrepareThreadForCrashes();
  NameThisThread(kTimerThreadName);
  const auto period = std::chrono::milliseconds(period_ms ? period_ms : 1);
  const auto start = Clock::now();
  auto next = start + period;
  for (;;) {
    {
      std::unique_lock lock(t->mutex);
      t->wake.wait_until(lock, next, [t] { return t->stop.load(); });
      if (t->stop.load()) break;
    }
    proc(user);
    if (t->stop.load()) break;
    // Skip the grid points that passed during the call.
    const auto now = Clock::now();
    next += period;
    if (next <= now) next += ((now - next) / period + 1) * period;
  }
  t->running = false;
}

}  // namespace

std::uint32_t ThreadTimerStart(std::uint32_t period_ms, TimerProc proc, std::uint32_t user) {
  if (!proc) return 0;
  std::lock_guard lock(g_table_mutex);
  int free_index = -1;
  for (int i = 0; i < kMaxTimers; ++i) {
    if (!g_timers[i]) g_timers[i] = new Timer;
    if (g_timers[i]->id == 0 && !g_timers[i]->running.load() && !g_timers[i]->thread.joinable()) {
      free_index = i;
      break;
    }
  }
  if (free_index < 0) return 0;
  Timer* t = g_timers[free_index];
  t->stop = false;
  t->running = true;
  t->id = g_next_id++;
  if (g_next_id == 0) g_next_id = 1;
  try {
    t->thread = std::thread(Run, t, period_ms, proc, user);
  } catch (...) {
    t->id = 0;
    t->running = false;
    return 0;
  }
  return t->id;
}

void ThreadTimerStop(std::uint32_t id) {
  if (id == 0) return;
  std::thread thread;
  Timer* t = nullptr;
  {
    std::lock_guard lock(g_table_mutex);
    for (Timer* c : g_timers)
      if (c && c->id == id) t = c;
    if (!t) return;
    {
      std::lock_guard tl(t->mutex);
      t->stop = true;
    }
    t->wake.notify_all();
    t->id = 0;
    thread = std::move(t->thread);
  }
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();  // stopped from its own call: it ends when the call returns
  else if (thread.joinable())
    thread.join();
}

void ThreadTimerHaltAll() {
  // No locks: this runs inside a crash, maybe on a thread that holds one.
  for (Timer* t : g_timers)
    if (t) t->stop = true;
}

}  // namespace os::detail

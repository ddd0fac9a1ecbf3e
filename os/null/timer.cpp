// The fake periodic timers: fired by hand, or real threads when a test asks.
#include <atomic>
#include <mutex>

#include "os/null/null_timer.h"
#include "os/timer.h"

namespace os {
namespace {

// Starts periodic timers that wait in a table until a test fires them or, while real timers are
// switched on, hands them to the thread timer calls. Manual ids carry the top bit and
// StopPeriodicTimer routes by that bit alone, so a timer stops on the side it was started on even
// if the switch has moved since.
constexpr std::uint32_t kManualBit = 0x80000000u;
constexpr int kMaxManual = 16;

struct Manual {
  std::uint32_t id;
  std::uint32_t period;
  TimerProc proc;
  std::uint32_t user;
};

std::mutex g_mutex;
Manual g_manual[kMaxManual];
std::uint32_t g_next = 1;
std::atomic<bool> g_real{false};

}  // namespace

std::uint32_t StartPeriodicTimer(std::uint32_t period_ms, TimerProc proc, std::uint32_t user) {
  if (!proc) return 0;
  if (g_real.load()) return detail::ThreadTimerStart(period_ms, proc, user);
  std::lock_guard lock(g_mutex);
  for (Manual& m : g_manual) {
    if (m.id == 0) {
      // Id 0 marks a free entry; the top bit keeps a new id from being 0.
      m = {kManualBit | g_next++, period_ms, proc, user};
      if (g_next >= kManualBit) g_next = 1;
      return m.id;
    }
  }
  return 0;
}

void StopPeriodicTimer(std::uint32_t id) {
  if (!(id & kManualBit)) return detail::ThreadTimerStop(id);
  std::lock_guard lock(g_mutex);
  for (Manual& m : g_manual)
    if (m.id == id) m = {};
}

void HaltPeriodicTimers() {
  detail::ThreadTimerHaltAll();
  for (Manual& m : g_manual) m.id = 0;
}

namespace null {

void SetRealTimers(bool on) { g_real.store(on); }

bool FireTimer(std::uint32_t id) {
  // The entry is copied under the lock and called after it: a proc that starts or stops a timer
  // takes the same non-recursive mutex.
  Manual m{};
  {
    std::lock_guard lock(g_mutex);
    for (const Manual& c : g_manual)
      if (id != 0 && c.id == id) m = c;
  }
  if (m.id == 0) return false;
  m.proc(m.user);
  return true;
}

int ManualTimerCount() {
  std::lock_guard lock(g_mutex);
  int n = 0;
  for (const Manual& m : g_manual) n += m.id != 0;
  return n;
}

std::uint32_t ManualTimerPeriod(std::uint32_t id) {
  std::lock_guard lock(g_mutex);
  for (const Manual& m : g_manual)
    if (id != 0 && m.id == id) return m.period;
  return 0;
}

void RenewTimers() {
  std::lock_guard lock(g_mutex);
  for (Manual& m : g_manual) m = {};
}

}  // namespace null
}  // namespace os

// The clock and its calibration, and the periodic task service.
#include "platform/tasks.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "os/clock.h"
#include "os/crash.h"
#include "os/timer.h"
#include "platform/trace.h"

TaskLayerValues TaskLayer;

struct TaskThread {
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread thread;
};

namespace {

// How long StopTask waits for a callback to return before it lets the thread go.
constexpr auto kStopWait = std::chrono::seconds(2);

struct TasksState {
  std::uint64_t mark = 0;
  std::uint64_t mark2 = 0;
  std::uint32_t nextThreadNumber = 1;
};

TasksState g;
// Once a process, so it stays out of the state a reset renews.
bool g_atexit_registered;

// Lets the clock move while calibrating; the fake clock advances by the sleep.
void ClockStep() { os::SleepMs(1); }

void BusyWaitUntil(std::uint64_t target) {
  while (os::ReadTsc() < target) {}
}

void TaskTimerProc(std::uint32_t slot) {
  if (slot >= kTaskSlotCount) return;
  TaskSlot& s = TaskLayer.TaskSlots[slot];
  // An expiry while the last call runs, or while paused, is dropped.
  if (TaskLayer.TasksPaused.load()) return;
  if (s.busy.exchange(1)) return;
  if (TaskCallback cb = s.callback) cb();
  s.busy.store(0);
}

void TaskThreadProc(TaskThread* t, int slot, TaskCallback callback, std::uint32_t period) {
  os::PrepareThreadForCrashes();
  os::NameThisThread(os::kTaskThreadName);
  TaskSlot& s = TaskLayer.TaskSlots[slot];
  while (!t->stop.load()) {
    if (TaskLayer.TasksPaused.load()) {
      os::SleepMs(5);
      continue;
    }
    const std::uint64_t begin = os::ReadTsc();
    s.start.store(begin);
    callback();
    const std::uint64_t spent = os::ReadTsc() - begin;
    const std::uint64_t rate = TaskLayer.TscPerSecond ? TaskLayer.TscPerSecond : 1;
    const std::uint64_t elapsed_ms = static_cast<std::uint64_t>(static_cast<unsigned __int128>(spent) * 1000 / rate);
    if (period > elapsed_ms && !t->stop.load()) os::SleepMs(static_cast<std::uint32_t>(period - elapsed_ms));
  }
  std::lock_guard lock(t->mutex);
  t->done = true;
  t->ended.notify_all();
}

void EndThread(TaskThread* t) {
  if (!t) return;
  t->stop.store(true);
  if (t->thread.get_id() == std::this_thread::get_id()) {
    // Stopped from its own callback: it ends when the callback returns.
    t->thread.detach();
    return;
  }
  bool done;
  {
    std::unique_lock lock(t->mutex);
    done = t->ended.wait_for(lock, kStopWait, [t] { return t->done; });
  }
  if (done) {
    t->thread.join();
    delete t;
  } else {
    DebugTrace("task thread did not stop; left to end by itself");
    t->thread.detach();  // the record stays: the thread still uses it
  }
}

void FreeSlot(TaskSlot& s) {
  s.mode = 0;
  s.busy.store(0);
  s.period = 0;
  s.thread = nullptr;
  s.id.store(kTaskFree);
}

void StopAllAtExit() { StopAllTasks(); }

}  // namespace

std::uint64_t ReadTsc() { return os::ReadTsc(); }

std::uint64_t ReadClock() { return TaskLayer.ClockHighRes ? os::PerformanceCounter() : os::MilliTime(); }

int InitClock() {
  if (TaskLayer.ClockFrequency != ~std::uint64_t{0}) return 0;
  const std::uint64_t f = os::PerformanceFrequency();
  if (f != 0) {
    TaskLayer.ClockFrequency = f;
    TaskLayer.ClockHighRes = 1;
  } else {
    // Millisecond time; this platform's sleeps already have 1 ms resolution.
    TaskLayer.ClockFrequency = 1000;
    TaskLayer.ClockHighRes = 0;
  }
  return 0;
}

int DoneClock() { return TaskLayer.ClockHighRes ? 0 : 1; }

void CalibrateTsc() {
  if (TaskLayer.ClockFrequency == ~std::uint64_t{0}) (void)InitClock();
  const std::uint64_t f = TaskLayer.ClockFrequency;
  const std::uint64_t settle = ReadClock();
  while (ReadClock() - settle < f / 10) ClockStep();
  const std::uint64_t tsc1 = os::ReadTsc();
  const std::uint64_t c1 = ReadClock();
  std::uint64_t c2;
  while ((c2 = ReadClock()) - c1 < f / 4) ClockStep();
  const std::uint64_t tsc2 = os::ReadTsc();
  // Scaled by the clock time that really passed, so the loop's step does not count.
  const std::uint64_t span = c2 - c1 ? c2 - c1 : 1;
  TaskLayer.TscPerSecond = static_cast<std::uint64_t>(static_cast<unsigned __int128>(tsc2 - tsc1) * f / span);
  TaskLayer.CpuMhz = static_cast<std::uint32_t>(TaskLayer.TscPerSecond / 1000000);
}

void WaitTicks(std::uint32_t counts) { BusyWaitUntil(os::ReadTsc() + counts); }
void MarkTime() { g.mark = os::ReadTsc(); }
void WaitFromMark(std::uint32_t counts) { BusyWaitUntil(g.mark + counts); }
void MarkTime2() { g.mark2 = os::ReadTsc(); }
void WaitFromMark2(std::uint32_t counts) { BusyWaitUntil(g.mark2 + counts); }

int InitTasks() {
  if (TaskLayer.TasksReady.load()) StopAllTasks();
  for (TaskSlot& s : TaskLayer.TaskSlots) {
    FreeSlot(s);
    s.callback = nullptr;
  }
  TaskLayer.TasksPaused.store(0);
  (void)InitClock();
  CalibrateTsc();
  DoneClock();
  if (!g_atexit_registered) {
    // Every exit() stops the tasks first, so no task thread outlives the program's data.
    std::atexit(StopAllAtExit);
    g_atexit_registered = true;
  }
  TaskLayer.TasksReady.store(1);
  return 0;
}

int StartTask(std::uint16_t slot, std::uint16_t period_ms, TaskCallback callback, std::int32_t mode) {
  if (!TaskLayer.TasksReady.load() || slot >= kTaskSlotCount || !callback) return 1;
  TaskSlot& s = TaskLayer.TaskSlots[slot];
  // Restarting a slot in use replaces its task rather than running two.
  if (s.id.load() != kTaskFree) StopTask(slot);
  s.callback = callback;
  if (mode == kTaskTimerMode) {
    const std::uint32_t id = os::StartPeriodicTimer(period_ms, TaskTimerProc, slot);
    if (id == 0) return 1;
    s.busy.store(0);
    s.mode = 1;
    s.period = period_ms;
    s.id.store(id);
    return 0;
  }
  s.id.store(kTaskStarting);
  s.period = period_ms;
  TaskThread* t = new TaskThread;
  try {
    t->thread = std::thread(TaskThreadProc, t, static_cast<int>(slot), callback, static_cast<std::uint32_t>(period_ms));
  } catch (...) {
    delete t;
    s.id.store(kTaskFree);
    return 1;
  }
  s.thread = t;
  std::uint32_t number = g.nextThreadNumber++;
  if (number == kTaskFree || number == kTaskStarting) number = g.nextThreadNumber++;
  s.mode = 0;
  s.id.store(number);
  return 0;
}

int StopTask(std::uint16_t slot) {
  if (!TaskLayer.TasksReady.load() || slot >= kTaskSlotCount) return 1;
  TaskSlot& s = TaskLayer.TaskSlots[slot];
  const std::uint32_t id = s.id.load();
  if (id == kTaskFree) return 1;
  if (s.mode != 0) {
    os::StopPeriodicTimer(id);
  } else {
    TaskThread* t = s.thread;
    s.thread = nullptr;
    EndThread(t);
  }
  FreeSlot(s);
  return 0;
}

void StopAllTasks() {
  if (!TaskLayer.TasksReady.load()) return;
  for (std::uint16_t i = 0; i < kTaskSlotCount; ++i) StopTask(i);
  TaskLayer.TasksReady.store(0);
}

void SetTasksActive(std::uint16_t active) { TaskLayer.TasksPaused.store(active ? 0 : 1); }

void HaltTasks() {
  // Inside a crash: no joins, no locks. Pausing keeps every further call away.
  TaskLayer.TasksPaused.store(1);
  os::HaltPeriodicTimers();
  for (TaskSlot& s : TaskLayer.TaskSlots)
    if (s.thread) s.thread->stop.store(true);
  TaskLayer.TasksReady.store(0);
}

void RenewTasks() {
  StopAllTasks();
  TaskLayer = TaskLayerValues{};
  g = TasksState{};
}

// The clock's calibration, the task slots in their two forms, and the instance guard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "os/clock.h"
#include "os/null/null_clock.h"
#include "os/null/null_timer.h"
#include "platform/tasks.h"
#include "probe_process.h"

namespace {

using namespace std::chrono_literals;

// Drives the task layer with a fake clock and timers fired by hand, so an expiry happens exactly
// when a test asks for it; real timers or real sleeps are switched on only where pacing or overlap
// matters. Slots, timers and clock are shared by the whole process, so the fixture resets them
// before and after each case. A task needs InitTasks first, then StartTask with slot, period,
// callback and form (1 for a timer, 0 for a thread), and StopTask to end it. Callbacks are plain
// functions without arguments, so they report through globals. The instance guard is tested apart,
// with child processes competing for it.
class Tasks : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RenewTasks();
    os::null::RenewTimers();
    os::null::SetRealTimers(false);
    os::null::SetRealSleep(false);
    os::null::SetNoPerformanceCounter(false);
    // Time starts at zero, so a test can read FakeTimeNs as the time spent since its set-up.
    os::null::SetFakeTimeNs(0);
  }
};

// Counts the calls of a callback and the most that ever ran at once.
struct CallMeter {
  std::atomic<int> calls{0};
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  void Enter() {
    ++calls;
    const int now = ++running;
    int m = most.load();
    // A failed exchange reloads m, so the loop ends once this count is stored or another thread
    // has recorded one at least as high. With most at 1 and now at 2, it stores 2 unless someone
    // else already did.
    while (now > m && !most.compare_exchange_weak(m, now)) {}
  }
  void Leave() { --running; }
};

TEST_F(Tasks, NothingStartsOrStopsBeforeInit) {
  EXPECT_EQ(StartTask(
                1, 17, [] {}, 1),
            1);
  EXPECT_EQ(StopTask(1), 1);
  ASSERT_EQ(InitTasks(), 0);
  EXPECT_EQ(StopTask(1), 1) << "a free slot";
  EXPECT_EQ(StopTask(6), 1) << "no such slot";
  EXPECT_EQ(StartTask(
                6, 17, [] {}, 1),
            1);
  // The refused start before InitTasks must leave nothing behind in slot 1.
  EXPECT_EQ(TaskLayer.TaskSlots[1].id.load(), kTaskFree);
}

TEST_F(Tasks, CalibrationMeasuresTheCounterAgainstTheClock) {
  ASSERT_EQ(InitTasks(), 0);
  EXPECT_EQ(TaskLayer.ClockFrequency, 1000000000u);
  EXPECT_EQ(TaskLayer.ClockHighRes, 1u);
  EXPECT_EQ(TaskLayer.TscPerSecond, os::null::kFakeTscHz);
  EXPECT_EQ(TaskLayer.CpuMhz, 1000u);
  // 0.1 s and 0.25 s make 350,000,000 ns; the fake clock began at 0, so its reading is the time
  // calibration took.
  EXPECT_GE(os::null::FakeTimeNs(), 350000000u) << "settle 0.1 s, measure 0.25 s";
}

TEST_F(Tasks, WithoutAPerformanceCounterTheClockCountsMilliseconds) {
  os::null::SetNoPerformanceCounter(true);
  ASSERT_EQ(InitTasks(), 0);
  EXPECT_EQ(TaskLayer.ClockFrequency, 1000u);
  EXPECT_EQ(TaskLayer.ClockHighRes, 0u);
  EXPECT_EQ(DoneClock(), 1);
  EXPECT_EQ(TaskLayer.TscPerSecond, os::null::kFakeTscHz);
  // At 1000 counts a second, a clock reading and the millisecond time are the same number.
  EXPECT_EQ(ReadClock(), os::MilliTime());
}

std::atomic<int> g_timer_calls;
void CountTimerCall() { ++g_timer_calls; }

TEST_F(Tasks, ATimerTaskSkipsItsExpiriesWhilePaused) {
  ASSERT_EQ(InitTasks(), 0);
  g_timer_calls = 0;
  ASSERT_EQ(StartTask(1, 17, CountTimerCall, 1), 0);
  // Kept in a local because StopTask puts kTaskFree in the slot, and the test still fires the old
  // id afterwards to see it refused.
  const std::uint32_t id = TaskLayer.TaskSlots[1].id.load();
  EXPECT_EQ(TaskLayer.TaskSlots[1].mode, 1);
  EXPECT_EQ(os::null::ManualTimerPeriod(id), 17u);
  EXPECT_TRUE(os::null::FireTimer(id));
  EXPECT_EQ(g_timer_calls, 1);
  // Expiries during a pause are lost, not saved up: two fire here, yet the count goes only from 1
  // to 2 after the resume.
  SetTasksActive(0);
  os::null::FireTimer(id);
  os::null::FireTimer(id);
  EXPECT_EQ(g_timer_calls, 1);
  SetTasksActive(1);
  os::null::FireTimer(id);
  EXPECT_EQ(g_timer_calls, 2) << "resumed at the next expiry";
  EXPECT_EQ(StopTask(1), 0);
  EXPECT_FALSE(os::null::FireTimer(id));
  EXPECT_EQ(os::null::ManualTimerCount(), 0);
  EXPECT_EQ(TaskLayer.TaskSlots[1].id.load(), kTaskFree);
}

// The mutex guards both flags, and the one condition variable serves both directions: the callback
// announces that it is inside, the test announces that the gate is open.
std::mutex g_gate_mutex;
std::condition_variable g_gate;
bool g_gate_open;
bool g_in_callback;
CallMeter g_blocked_meter;
void BlockingCall() {
  // Entered before any waiting, so an overlapping call would show in the meter even while it is
  // held at the gate.
  g_blocked_meter.Enter();
  std::unique_lock lock(g_gate_mutex);
  g_in_callback = true;
  g_gate.notify_all();
  g_gate.wait(lock, [] { return g_gate_open; });
  g_blocked_meter.Leave();
}

TEST_F(Tasks, AnExpiryDuringARunningCallIsDropped) {
  ASSERT_EQ(InitTasks(), 0);
  g_gate_open = false;
  g_in_callback = false;
  ASSERT_EQ(StartTask(1, 17, BlockingCall, 1), 0);
  const std::uint32_t id = TaskLayer.TaskSlots[1].id.load();
  // FireTimer runs the callback on the calling thread, so the call that blocks needs a thread of
  // its own; fired from the test's thread it would never reach the line that opens the gate.
  std::thread first([id] { os::null::FireTimer(id); });
  {
    // Without this wait the two extra expiries could come before the first call has begun, and
    // would not test an overlap.
    std::unique_lock lock(g_gate_mutex);
    g_gate.wait(lock, [] { return g_in_callback; });
  }
  EXPECT_EQ(TaskLayer.TaskSlots[1].busy.load(), 1);
  os::null::FireTimer(id);  // the timer expires again while the call runs
  os::null::FireTimer(id);
  {
    std::lock_guard lock(g_gate_mutex);
    g_gate_open = true;
  }
  g_gate.notify_all();
  first.join();
  EXPECT_EQ(g_blocked_meter.calls, 1);
  // The gate is still open, so this call passes straight through; it shows that the slot accepts
  // expiries again once the long call has ended.
  os::null::FireTimer(id);
  EXPECT_EQ(g_blocked_meter.calls, 2);
  EXPECT_EQ(g_blocked_meter.most, 1);
}

CallMeter g_slow_meter;
void SlowTimerCall() {
  g_slow_meter.Enter();
  std::this_thread::sleep_for(40ms);
  g_slow_meter.Leave();
}

TEST_F(Tasks, ASlowTimerCallbackNeverOverlapsAndRunsLessOften) {
  // Real time: 17 ms expiries, 40 ms calls. Each call swallows the expiries
  // that come while it runs, so the calls come about every 51 ms.
  os::null::SetRealTimers(true);
  ASSERT_EQ(InitTasks(), 0);
  ASSERT_EQ(StartTask(1, 17, SlowTimerCall, 1), 0);
  const auto begin = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(700ms);
  ASSERT_EQ(StopTask(1), 0);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // About 700 / 17 = 41 expiries, which puts the limit below at 24 calls; one call per 51 ms gives
  // around 14, while a call for each expiry would exceed it.
  const int expiries = static_cast<int>(ms / 17);
  EXPECT_EQ(g_slow_meter.most, 1);
  EXPECT_GE(g_slow_meter.calls, 4);
  EXPECT_LT(g_slow_meter.calls, expiries * 6 / 10) << expiries << " expiries";
  const int after_stop = g_slow_meter.calls;
  // 60 ms covers three more 17 ms periods, enough for a timer that was still alive to show itself.
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(g_slow_meter.calls, after_stop) << "no call after StopTask returned";
}

std::mutex g_stamp_mutex;
std::vector<std::uint64_t> g_stamps;
void WorkTwentyMs() {
  {
    std::lock_guard lock(g_stamp_mutex);
    g_stamps.push_back(os::null::FakeTimeNs());
  }
  // Uses the layer's own sleep so that the fake clock moves too: 20 ms of work leaves 30 ms of a
  // 50 ms period for the task thread to sleep.
  os::SleepMs(20);
}

TEST_F(Tasks, AThreadTaskSleepsOutTheRestOfItsPeriod) {
  ASSERT_EQ(InitTasks(), 0);
  os::null::SetRealSleep(true);  // the fake clock advances by every sleep, and time really passes
  g_stamps.clear();
  ASSERT_EQ(StartTask(0, 50, WorkTwentyMs, 0), 0);
  EXPECT_EQ(TaskLayer.TaskSlots[0].mode, 0);
  std::this_thread::sleep_for(330ms);
  SetTasksActive(0);
  // Lets a call that was already running when the pause came finish before the calls are counted.
  std::this_thread::sleep_for(120ms);
  std::size_t paused_count;
  {
    std::lock_guard lock(g_stamp_mutex);
    paused_count = g_stamps.size();
  }
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard lock(g_stamp_mutex);
    EXPECT_EQ(g_stamps.size(), paused_count) << "paused: not called";
  }
  SetTasksActive(1);
  std::this_thread::sleep_for(120ms);
  ASSERT_EQ(StopTask(0), 0);
  std::lock_guard lock(g_stamp_mutex);
  ASSERT_GE(paused_count, 4u);
  EXPECT_GT(g_stamps.size(), paused_count) << "resumed";
  // Exact equality works because the stamps are fake time, which moves by the requested sleeps and
  // not by scheduling delays. Only gaps before the pause are compared; the gap across it is
  // checked separately.
  for (std::size_t i = 1; i < paused_count; ++i) EXPECT_EQ(g_stamps[i] - g_stamps[i - 1], 50000000u) << "call " << i;
  // While paused the thread polls every 5 ms.
  EXPECT_EQ((g_stamps[paused_count] - g_stamps[paused_count - 1]) % 5000000u, 0u);
}

std::atomic<int> g_old_calls, g_new_calls;
// Shared by the old and the new callback, so an old thread surviving into the new task's run would
// raise most to 2.
CallMeter g_restart_meter;
void OldCall() {
  g_restart_meter.Enter();
  ++g_old_calls;
  std::this_thread::sleep_for(2ms);
  g_restart_meter.Leave();
}
void NewCall() {
  g_restart_meter.Enter();
  ++g_new_calls;
  std::this_thread::sleep_for(2ms);
  g_restart_meter.Leave();
}

TEST_F(Tasks, ASlotStoppedAndRestartedAtOnceRunsOneThread) {
  ASSERT_EQ(InitTasks(), 0);
  os::null::SetRealSleep(true);
  ASSERT_EQ(StartTask(0, 5, OldCall, 0), 0);
  std::this_thread::sleep_for(30ms);
  ASSERT_EQ(StopTask(0), 0);
  // Taken after StopTask has returned; any later old call would break the equality checked at the
  // end.
  const int old_at_stop = g_old_calls;
  ASSERT_EQ(StartTask(0, 5, NewCall, 0), 0);
  // Started again without a stop: the slot's task is replaced, not doubled.
  ASSERT_EQ(StartTask(0, 5, NewCall, 0), 0);
  std::this_thread::sleep_for(60ms);
  StopAllTasks();
  EXPECT_EQ(g_old_calls, old_at_stop);
  EXPECT_GT(g_new_calls, 0);
  EXPECT_EQ(g_restart_meter.most, 1);
  EXPECT_EQ(TaskLayer.TasksReady.load(), 0u);
}

TEST(InstanceGuard, ASecondCopyEndsWithCodeOneWhileTheFirstRuns) {
  ASSERT_FALSE(probe::ProbePath().empty());
  const auto dir = probe::FreshDir("guard");
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  // The XDG convention wants a runtime directory that only its owner can access.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  probe::Child first = probe::Start("instance", dir, true);
  ASSERT_GT(first.pid, 0);
  // Holds the test until the first copy has reported in, so the second cannot win the race to
  // start.
  ASSERT_EQ(probe::ReadLine(first.stdout_fd), "ready");
  probe::Child second = probe::Start("instance", dir, false);
  const int second_status = probe::Wait(second);
  ASSERT_TRUE(WIFEXITED(second_status));
  EXPECT_EQ(WEXITSTATUS(second_status), 1);
  // In this process too: the guard is taken.
  EXPECT_TRUE(CreateInstanceMutex());
  EXPECT_TRUE(InstanceMutexExisted.load());
  // Must come before Wait, which reads the child's output to its end before closing the input
  // itself; a child that runs until its input closes would keep that read waiting for ever.
  probe::CloseStdin(first);
  const int first_status = probe::Wait(first);
  ASSERT_TRUE(WIFEXITED(first_status));
  EXPECT_EQ(WEXITSTATUS(first_status), 0);
  // Released at its end: the next copy runs.
  EXPECT_FALSE(CreateInstanceMutex());
  EXPECT_EQ(InstanceMutex.load(), 1);
  // This process took the guard just above, so it has to give it back itself.
  ReleaseInstanceMutex();
  EXPECT_EQ(InstanceMutex.load(), 0);
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

// The clock (time-stamp counter and its calibration), the six periodic task
// slots with their timer and thread forms, and the single-instance guard.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/shared_value.h"

std::uint64_t ReadTsc();
std::uint64_t ReadClock();
[[nodiscard]] int InitClock();
int DoneClock();
void CalibrateTsc();
void WaitTicks(std::uint32_t counts);
void MarkTime();
void WaitFromMark(std::uint32_t counts);
void MarkTime2();
void WaitFromMark2(std::uint32_t counts);

// Task slots.
constexpr int kTaskSlotCount = 6;
constexpr std::uint32_t kTaskFree = 0x12345678;
constexpr std::uint32_t kTaskStarting = 0x87654321;
constexpr std::int32_t kTaskTimerMode = 1;  // any other mode: a thread of its own

using TaskCallback = void (*)();

struct TaskThread;  // the thread form's thread and its stop token

struct TaskSlot {
  SharedValue<std::uint32_t> id = kTaskFree;  // kTaskFree, kTaskStarting, or the timer's id / a thread number
  TaskCallback callback = nullptr;
  std::uint32_t period = 0;
  std::uint8_t mode = 0;               // 1 timer, 0 thread
  SharedValue<std::uint8_t> busy = 0;  // the timer form's callback is running
  TaskThread* thread = nullptr;
  SharedValue<std::uint64_t> start = 0;  // time-stamp count of the thread form's last call
};

// The clock and the task slots: start-up state and reset in one definition.
struct TaskLayerValues {
  std::uint64_t ClockFrequency = ~std::uint64_t{0};  // all ones until InitClock
  std::uint32_t ClockHighRes = 0;                    // 1 with a performance counter
  std::uint64_t TscPerSecond = 0;                    // set by CalibrateTsc
  std::uint32_t CpuMhz = 0;                          // TscPerSecond / 1,000,000
  TaskSlot TaskSlots[kTaskSlotCount]{};
  SharedValue<std::uint32_t> TasksPaused = 0;
  SharedValue<std::uint32_t> TasksReady = 0;
};
extern TaskLayerValues TaskLayer;

// Callbacks run on a timer or task thread, never on the main thread, and return
// well within their period. StopTask waits for a running callback (at most a
// couple of seconds), so a callback must not wait for a lock that its stopper
// holds: take it with a try-lock and skip the tick instead.
[[nodiscard]] int InitTasks();
[[nodiscard]] int StartTask(std::uint16_t slot, std::uint16_t period_ms, TaskCallback callback, std::int32_t mode);
int StopTask(std::uint16_t slot);
void StopAllTasks();
void SetTasksActive(std::uint16_t active);
// The crash reporter's form of StopAllTasks: every task told to stop, nothing waited for.
void HaltTasks();
// Stops everything and forgets all state (tests).
void RenewTasks();

// The single-instance guard "Trandolux Nivora Edition". The program entry calls
// CreateInstanceMutex first and ends with code 1 when it answers true (the guard
// was already taken by another running copy).
constexpr const char* kInstanceMutexName = "Trandolux Nivora Edition";
extern std::atomic<int> InstanceMutex;          // 1 while this process holds the guard
extern std::atomic<bool> InstanceMutexExisted;  // another copy held it
[[nodiscard]] bool CreateInstanceMutex();
void ReleaseInstanceMutex();

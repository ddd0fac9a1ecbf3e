// What the shared message queue asks of a backend.
#pragma once
#include <cstdint>

namespace os::detail {

// Moves the windowing system's pending events into the queue (FeedInputEvent).
void BackendPumpEvents();
// Waits up to the time for an event of the windowing system (or a wake-up).
void BackendWaitEvents(std::uint32_t timeoutMs);
// Waits for an event of the windowing system (or a wake-up) until the
// time-stamp counter reaches dueTsc.
void BackendWaitUntil(std::uint64_t dueTsc, std::uint64_t tscPerSecond);
// Wakes a BackendWaitEvents of the main thread (a message was posted).
void BackendWakeWaiter();
// Waits until a message is posted or the time is out (for a backend without
// events of its own).
void WaitForPostedMessage(std::uint32_t timeoutMs);
// Empties the queue for a new window. A termination request that came while
// the window was being made stays: the program still has to end.
void DropQueuedMessages();

}  // namespace os::detail

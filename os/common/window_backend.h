// What the shared message queue asks of a backend.
#pragma once
#include <cstdint>

namespace os::detail {

// Moves the windowing system's pending events into the queue (FeedInputEvent).
void BackendPumpEvents();
// Waits up to the time for an event of the windowing system (or a wake-up).
void BackendWaitEvents(std::uint32_t timeoutMs);
// Wakes a BackendWaitEvents of the main thread (a message was posted).
void BackendWakeWaiter();

}  // namespace os::detail

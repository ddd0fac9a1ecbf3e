// What the message boxes and the queue tell the termination handling.
#pragma once

namespace os::detail {

// Around a box that blocks the main thread: a termination signal then ends
// the process at once.
void BoxShown(bool shown);
// For the queue's reset.
void ClearTerminationSignal();

}  // namespace os::detail

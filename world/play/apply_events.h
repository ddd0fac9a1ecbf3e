// ApplyEvents: the one place where queued game events change the world.
#pragma once

namespace play {

// Puts the deferred events before what the apply queue holds (they arrived
// first), executes the queue in order and empties it; an end-of-dose record
// keeps the events behind it for the next call.
// Events that name nothing (an element, layer or player slot out of range) are
// dropped with a trace line.
void ApplyEvents();

}  // namespace play

// ApplyEvents: the one place where queued game events change the world.
#pragma once

// Appends the deferred events, executes the apply queue in order and empties
// it; an end-of-dose record keeps the events behind it for the next call.
// Events that name nothing (an element, layer or player slot out of range) are
// dropped with a trace line.
void ApplyEvents();

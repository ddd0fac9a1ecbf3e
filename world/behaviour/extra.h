// EXTRA n: the chimneys of the walkers' slots, the pipes, the hen houses, the thousand bonus, the mother hen and the
// goal counters.
#pragma once

namespace behaviour {

// The recipe command EXTRA n of a shootable element.
void RunExtraCommand(int slot, int n);

}  // namespace behaviour

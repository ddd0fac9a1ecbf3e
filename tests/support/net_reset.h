// The network protocol's part of the start-up reset between tests, for the
// network's own program (it links no shell) and as a part of the whole game's.
#pragma once
#include "net/event_transport.h"
#include "net/session_layer.h"
#include "net/session_step.h"
#include "support/world_reset.h"

// The transport's tables point into the sessions: they go first.
inline void RenewNetState() {
  net::RenewSessionStep();
  net::RenewGameSetup();
  net::RenewEventTransport();
  net::RenewSessionLayer();
}

// The threads stop first, the engine reset ends it (the fake system last).
inline void RenewNetForTests() {
  RenewTasks();
  RenewNetState();
  RenewWorldState();
  RenewEngineForTests();
}

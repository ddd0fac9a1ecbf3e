// The event queues: bounded appends, the merges and the sender check of received events.
#include "world/play/game_event.h"

#include "platform/trace.h"
#include "world/play/state.h"

GameEventValues GameEvents;
std::mutex RemoteEventLock;

namespace play {

namespace {

template <std::int32_t N>
bool Append(GameEventQueue<N>& q, const char* name, const GameEvent& e) {
  if (q.count < 0) q.count = 0;
  if (q.count >= N) {
    static TraceLimit full{"event queue full"};
    LimitedTrace(full, "%s full: event %u (%d, %d, %d) dropped", name, e.type, e.a, e.b, e.c);
    return false;
  }
  q.events[q.count++] = e;
  return true;
}

GameEvent Make(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
  return GameEvent{type, a, b, c, 0};
}

bool IsElementEvent(std::uint32_t type) { return type <= kEventChangeState; }

}  // namespace

bool QueueEvent(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
  return Append(GameEvents.LocalEventQueue, "LocalEventQueue", Make(type, a, b, c));
}

bool QueueApplyEvent(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
  return Append(GameEvents.ApplyQueue, "ApplyQueue", Make(type, a, b, c));
}

bool DeferEvent(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
  return Append(GameEvents.DeferredEventQueue, "DeferredEventQueue", Make(type, a, b, c));
}

bool IsRemoteEventAllowed(std::int32_t sender, std::uint32_t type, std::int32_t a) {
  if (PlayState.IsNetHost) {
    // A client speaks for its own slot only, and never for the host's clock,
    // start or dose ends: the host closes every dose itself.
    if (sender < 0 || sender > 2) return false;
    if (IsElementEvent(type)) return true;
    if (type == iActionPoints || type == iActionImReady) return a == sender;
    if (type == iChangePauseState) return a == sender;
    return false;
  }
  if (PlayState.IsNetClient) {
    // The host sends its own records and forwards the other peers'.
    if (sender != kHostPlayerId) return false;
    if (IsElementEvent(type)) return true;
    switch (type) {
      case iActionPC:
      case iActionPoints:
      case iActionStartGame:
      case iEndOfDose:
      case iChangePauseState:
      case iActionImReady: return true;
      default: return false;
    }
  }
  return false;  // no network game: nothing comes from outside
}

bool QueueRemoteEvent(std::int32_t sender, std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
  if (!IsRemoteEventAllowed(sender, type, a)) {
    static TraceLimit refusals{"remote event refused"};
    LimitedTrace(refusals, "remote event %u (%d, %d, %d) from %d refused", type, a, b, c, sender);
    return false;
  }
  std::lock_guard<std::mutex> lock(RemoteEventLock);
  return Append(GameEvents.RemoteEventQueue, "RemoteEventQueue", Make(type, a, b, c));
}

void MergeLocalEvents() {
  for (std::int32_t i = 0; i < GameEvents.LocalEventQueue.count && i < kLocalEventCapacity; ++i)
    Append(GameEvents.ApplyQueue, "ApplyQueue", GameEvents.LocalEventQueue.events[i]);
}

void MergeRemoteEvents() {
  std::lock_guard<std::mutex> lock(RemoteEventLock);
  for (std::int32_t i = 0; i < GameEvents.RemoteEventQueue.count && i < kRemoteEventCapacity; ++i)
    Append(GameEvents.ApplyQueue, "ApplyQueue", GameEvents.RemoteEventQueue.events[i]);
  GameEvents.RemoteEventQueue.count = 0;
}

void RenewGameEvents() {
  // The network threads append to the remote queue under the lock.
  std::lock_guard<std::mutex> lock(RemoteEventLock);
  GameEvents = GameEventValues{};
}

}  // namespace play

// Game events: the record every change of play state travels in, and the four
// queues that carry it from the tick that produces it to the tick that applies it.
#pragma once
#include <cstdint>
#include <mutex>

struct GameEvent {
  std::uint32_t type;
  std::int32_t a;  // subject: an element slot (plus kSubjectMark as a mark), a layer or a player
  std::int32_t b;
  std::int32_t c;
  std::uint32_t spare;  // never written or read; not sent
};
static_assert(sizeof(GameEvent) == 20, "the event record is five 32-bit words");

constexpr std::uint32_t kEventAction = 0;
constexpr std::uint32_t kEventNewPosition = 1;
constexpr std::uint32_t kEventSetPosition = 2;
constexpr std::uint32_t kEventTextMessage = 3;
constexpr std::uint32_t kEventChangeState = 4;
constexpr std::uint32_t iActionSetMouse = 101;
constexpr std::uint32_t iActionPC = 102;
constexpr std::uint32_t iActionSX = 103;
constexpr std::uint32_t iActionSY = 104;
constexpr std::uint32_t iActionPoints = 105;
constexpr std::uint32_t iActionStartGame = 106;
constexpr std::uint32_t iIDNetPlayer = 107;
constexpr std::uint32_t iActivePlayer = 108;
constexpr std::uint32_t iEndOfDose = 109;
constexpr std::uint32_t iChangePauseState = 110;
constexpr std::uint32_t iActionIsReady = 111;
constexpr std::uint32_t iActionImReady = 112;

// CHANGE_STATE state codes.
constexpr std::int32_t kStateHitLayer = 18;
constexpr std::int32_t kStateEgg = 22;
constexpr std::int32_t kStateShotDown = 23;
constexpr std::int32_t kStateSpeedUp = 24;
constexpr std::int32_t kStateShot = 32;
constexpr std::int32_t kStateBurnHit = 33;

constexpr std::int32_t kNoValue = -12345;     // "no value" in c
constexpr std::int32_t kSubjectMark = 10000;  // a of 10000 or more: element a - 10000, marked
constexpr std::int32_t kHostPlayerId = 51;    // peers are 0, 1 and 2
constexpr std::int32_t kWireEventBytes = 16;  // type, a, b, c travel; spare does not

constexpr std::int32_t kLocalEventCapacity = 1000;  // a blast can queue many in one tick
constexpr std::int32_t kApplyQueueCapacity = 1000;
constexpr std::int32_t kRemoteEventCapacity = 1000;
constexpr std::int32_t kDeferredEventCapacity = 1000;

template <std::int32_t N>
struct GameEventQueue {
  static constexpr std::int32_t kCapacity = N;
  GameEvent events[N];
  std::int32_t count;
};

// Main thread only, except RemoteEventQueue: the network threads append to it
// under RemoteEventLock, and MergeRemoteEvents drains it under the same lock.
struct GameEventValues {
  GameEventQueue<kLocalEventCapacity> LocalEventQueue{};
  GameEventQueue<kApplyQueueCapacity> ApplyQueue{};
  GameEventQueue<kRemoteEventCapacity> RemoteEventQueue{};
  GameEventQueue<kDeferredEventCapacity> DeferredEventQueue{};
};
extern GameEventValues GameEvents;
// Not state: it outlives every reset.
extern std::mutex RemoteEventLock;

namespace play {

// Each appends one event; past the capacity the event is dropped with a trace
// line. The answer says whether it was kept.
[[nodiscard]] bool QueueEvent(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c);
[[nodiscard]] bool QueueApplyEvent(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c);
[[nodiscard]] bool DeferEvent(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c);

// Any thread. An event received from `sender` (kHostPlayerId, or a peer 0..2)
// joins the remote queue only when that sender may send it: on the host, a
// client sends element events and its own score, pause and ready records; on a
// client only the host's records arrive. Refused events leave a trace line.
[[nodiscard]] bool QueueRemoteEvent(std::int32_t sender, std::uint32_t type, std::int32_t a, std::int32_t b,
                                    std::int32_t c);
// Whether `sender` may send the event to this machine (the check above).
bool IsRemoteEventAllowed(std::int32_t sender, std::uint32_t type, std::int32_t a);

// Appends the local queue to the apply queue and leaves it as it is (the
// transport still sends it).
void MergeLocalEvents();
// Appends the remote queue to the apply queue and empties it.
void MergeRemoteEvents();

// Every queue empty: the start-up state (tests, and the start of a network game).
void RenewGameEvents();

}  // namespace play

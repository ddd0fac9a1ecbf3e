// The packets of a running network game: event batches every tick, the start
// handshake, status checks, the settings packet, and the receive callback.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/peer_table.h"
#include "net/session_layer.h"
#include "world/level/layers.h"
#include "world/play/game_event.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

constexpr std::uint32_t iGameSettings = 114;
constexpr std::uint32_t iGetStatus = 115;
constexpr std::uint32_t iStatusReply = 116;
constexpr std::uint32_t iSetupReady = 117;

constexpr int kHostSlot = 3;
constexpr int kPeerQueueCapacity = 1000;
constexpr int kPeerBatchBytes = 8000;
constexpr int kPeerBatchWords = kPeerBatchBytes / 4;
constexpr int kPeerBatchRecords = (kPeerBatchWords - 1) / 4;  // 499
constexpr int kSendWorkWords = 100000;
// Host: what one client's records may take of the relay. A sender holds credit
// for kRelayBurst records (a blast's worth at once) and earns kRelayRefill more
// a tick, far above what shooting makes; the surplus of a flood is dropped
// before anyone applies it, so it cannot crowd out the honest senders' records
// in the host's queue, nor in the queue of a client that receives in bursts.
constexpr int kRelayBurst = 250;
constexpr int kRelayRefill = 4;
static_assert(kPeerCount * (kRelayBurst + kRelayRefill) <= kRemoteEventCapacity,
              "every client's credit of one tick fits the host's remote queue");
constexpr std::uint32_t kMaxBatchWords = 99999;
constexpr int kBatchExitCode = -321;
constexpr int kStatusMissLimit = 4;  // more than this many misses: gone
constexpr int kStatusPeriod = 100;
constexpr int kClockPeriod = 120;
constexpr int kReadyPeriod = 60;
constexpr int kFlushAfter = 30;
constexpr std::int64_t kClockWindowTicks = 600;  // a clock record further off is ignored
constexpr std::size_t kStatusPacketBytes = 16;
constexpr std::size_t kSetupReadyBytes = 8;
constexpr int kSettingsHeaderWords = 10;
constexpr int kPeerNameMaxChars = 13;

struct PeerBatchBuffer {
  std::uint32_t words[kPeerBatchWords];  // word count, then records
};

// What the settings packet carries, in its word order.
struct GameSettingsMessage {
  std::int32_t ammunition;   // item 4: 0..2
  std::int32_t chickens;     // item 2: 0..2
  std::int32_t speed;        // item 3: 50..200 percent
  std::int32_t roundLength;  // item 1: 0..4, (v + 1) minutes
  std::int32_t startValue;   // carried, unused
  std::int32_t startLevel;   // item 5: 0..5, level v + 5
  std::int32_t connection;   // 1 local network, 0 internet
  std::int32_t peerCount;    // 1..3
  std::int32_t receiverId;   // 0..2
  std::int32_t otherCount;
  std::int32_t otherIds[kPeerCount - 1];
  char otherNames[kPeerCount - 1][kPeerNameMaxChars + 1];
};

// The transport's named values; a fresh record leaves nothing of a last
// session's queues, batches or handshake behind.
struct TransportValues {
  GameEventQueue<kPeerQueueCapacity> PeerEventQueues[kPeerCount] = {};
  PeerBatchBuffer PeerBatchBuffers[kPeerCount] = {};
  std::uint8_t ReadyPending = 0;
  std::uint8_t StartPending = 1;
  std::int32_t NetClock = 0;
  std::uint8_t StatusAwaited[kPlayerSlotCount] = {};
  std::int32_t StatusMisses[kPlayerSlotCount] = {};
  std::uint8_t ConnectionLost = 0;
  // This network game's round-over message has opened: a session that ends after
  // it is the round's end, not a lost connection. The next network game clears it.
  std::uint8_t RoundOverOpened = 0;
  // The last network round ended because the session was lost: the set-up shows
  // its message when the menu level is back. The next network game clears it.
  std::uint8_t SessionLost = 0;
  std::int32_t LastSentScore = 0;
  std::int32_t FlushCounter = 0;
  std::uint8_t NetReceiveBusy = 0;
  std::uint8_t SettingsReceived = 0;
  std::uint8_t SetupAcked[kPeerCount] = {};
  // Host: each client's relay credit, and the records dropped past it.
  std::int32_t RelayCredit[kPeerCount] = {kRelayBurst, kRelayBurst, kRelayBurst};
  std::uint32_t RelayDropped[kPeerCount] = {};
  // Host: the most each client's own hits can have earned it this round, what
  // the rules had paid alike when it began, and the score records refused for
  // claiming more than the two allow.
  std::int64_t ScoreCeiling[kPeerCount] = {};
  std::int64_t RulePaidAtStart = 0;
  // Host: the layers whose fall has earned a client its allowance this round,
  // and the tick (plus one) of each client's last counted hit on each element.
  std::uint8_t LayerCredited[kLayerCount] = {};
  std::uint64_t HitCreditTick[kPeerCount][kElementCount] = {};
  std::uint32_t PointsRefused[kPeerCount] = {};
  GameSettingsMessage ReceivedGameSettings{};
};
extern TransportValues Transport;

// NetGameSettings by meaning; the wire order is the packet's.
enum NetSettingIndex : int {
  kSettingConnection = 0,  // 1 local network, 0 internet
  kSettingStartValue = 1,
  kSettingRoundLength = 2,  // item 1
  kSettingTargets = 3,      // item 2
  kSettingSpeed = 4,        // item 3
  kSettingObjects = 5,      // item 4
  kSettingLevel = 6,        // item 5
  kSettingCount = 7,
};

// The game being set up, as the settings exchange reads and writes it: the set-up
// screens fill it on the host, a received settings packet on a client.
struct GameSetupValues {
  std::uint32_t NetGameSettings[kSettingCount]{};
  std::int32_t PeerCount = 0;
  std::uint8_t SetupAwaited[kPeerCount]{};
  std::int32_t PeerRowOrder[kPeerCount]{};
};
extern GameSetupValues GameSetup;

// The shell's parts the transport calls; each may be missing (tests).
struct TransportHooks {
  void (*openRoundNotice)();
  void (*pumpFrames)(std::int32_t count);  // the loader's progress pumps
  void (*updateInfoPanel)(std::int32_t what);
  bool (*roundOverOpen)();
  std::int32_t (*gameState)();
};

// The names of the record ids 101..115 for trace lines (113 and 114 have none).
constexpr std::uint32_t kFirstNamedEvent = iActionSetMouse;
constexpr int kNamedEventCount = 15;
extern const char* const EventNameTable[kNamedEventCount];

enum class GamePacketKind { kBad, kBatch, kSettings, kStatusRequest, kStatusReply, kSetupReady };

namespace net {

void SendSetupReady();
// Host: whether every present peer has acknowledged the settings.
bool AllAwaitedPeersAcked();
// The client's share of a received settings packet that passed its checks:
// NetGameSettings, PeerCount and the HUD rows.
void TakeSettingsRows(const GameSettingsMessage& m);
// Back to the start-up state; the set-up's reset runs it with its own.
void RenewGameSetup();
void SetTransportHooks(const TransportHooks& hooks);
// The name of a record id, or "" when it has none.
const char* EventName(std::uint32_t id);

// --- Packet readers: every check before anything acts ---------------------

// Tells the packets apart: control packets by id and exact size, a batch by
// 4 + 4 N == size with N a multiple of 4 and at most kMaxBatchWords.
GamePacketKind ClassifyGamePacket(const void* data, std::size_t size);
// Whether a record of a batch may act: on the host from client `slot`, on a
// client from the host. A client speaks for its own player only: its score,
// pause and ready records, and the shooter its hits and kills name.
bool IsBatchRecordAccepted(bool onHost, std::int32_t slot, const std::uint32_t rec[4]);
// Reads and checks a settings packet; false leaves `out` unspecified.
bool ReadGameSettingsMessage(const void* data, std::size_t size, GameSettingsMessage* out);
// Writes the settings packet for one receiver; returns its size in bytes (0 when it does not fit).
std::size_t BuildGameSettingsMessage(const GameSettingsMessage& settings, std::uint32_t* words, std::size_t maxWords);

// --- The transport ---------------------------------------------------------

void SendEvents(std::int32_t immediate);
void AppendPeerBatch(std::uint32_t size, const std::uint32_t* batch, std::int32_t peer);
void FlushPeerBatches();
bool QueuePeerEvent(std::int32_t peer, std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c);
int OnNetworkMessage(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession* session);
void SendStatusRequests();
void CheckStatusReplies(std::int32_t mode);
void OnStatusRequest(const std::uint32_t* packet, NetPlayer* from);
void OnStatusReply(const std::uint32_t* packet, NetPlayer* from);
void ApplyGameSettings(const void* data, std::size_t size);
void OnPeerReady(NetPlayer* from);
void BuildPeerSlots();
// Host: counts a record of client `slot` that passed its checks as a hit that
// lets its score rise by as much as one hit can earn, and says whether it did.
// Every shot at an element sends the element's hit state first, in the
// shooter's name, so that alone counts, once a tick, and only on an element the
// host's world has in play and alive; the falls, eggs, props and deaths behind
// it earn nothing more. A layer's fall counts once, for a layer that stands and
// stops shots.
bool CreditHit(std::int32_t slot, const std::uint32_t rec[4]);
// Host: the allowances start again with the round's scores.
void RestartScoreCeilings();
void DropDepartedPeers();
void QueuePauseState(std::int32_t player, std::int32_t paused, std::int32_t gone);
// Host: the slot's player is missing or has left; in a start wait it counts as ready.
bool PeerSlotGone(std::int32_t slot);
// The peer slot of a player of GameNetSession, or -1.
std::int32_t PeerSlotOf(const NetPlayer* p);
void RenewEventTransport();

}  // namespace net

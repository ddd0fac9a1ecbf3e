// The in-game event transport: batches, coalescing, the start, status checks and departures.
#include "net/event_transport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/fresh_record.h"
#include "platform/trace.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"

// Carries game events between the host and its clients. SendEvents turns queued events into a
// batch: a count word, then records of four words. A client sends its batch at once; the host
// builds one per peer, closes it with iEndOfDose and holds it in that peer's buffer until a flush.
// OnNetworkMessage sorts incoming packets by kind; batch records are checked singly, queued for
// local play and, on the host, for the other peers. Unanswered status requests are counted to find
// lost peers. The state between calls lives in Transport.
GameSetupValues GameSetup;
TransportValues Transport;
// Indexed by id minus kFirstNamedEvent, so the order must follow the ids; a nullptr keeps the
// place of an id without a name.
const char* const EventNameTable[kNamedEventCount] = {
    "iActionSetMouse",  "iActionPC",      "iActionSX",     "iActionSY",  "iActionPoints",
    "iActionStartGame", "iIDNetPlayer",   "iActivePlayer", "iEndOfDose", "iChangePauseState",
    "iActionIsReady",   "iActionImReady", nullptr,         nullptr,      "iGetStatus"};

namespace net {

namespace {

// The hooks and the send buffer; the named values are the transport record.
struct State {
  TransportHooks hooks{};
  // Shared by every batch built here, so one batch must be sent or copied into a peer buffer
  // before the next is begun.
  std::uint32_t work[kSendWorkWords] = {};
};
State g;

// Refused input is told in bursts and counts: a flood must not fill the log.
TraceLimit g_packetRefusals{"net: packet refused"};
TraceLimit g_recordRefusals{"net: record dropped"};
TraceLimit g_queueRefusals{"net: peer queue full"};
TraceLimit g_relayRefusals{"net: relay credit spent"};
TraceLimit g_pointsRefusals{"net: score refused"};

std::uint32_t Word(const void* data, std::size_t index) {
  std::uint32_t v;
  // Copied instead of read through a cast pointer, as packet data need not be aligned for a 32-bit
  // read.
  std::memcpy(&v, static_cast<const std::uint8_t*>(data) + 4 * index, 4);
  return v;
}

// Builds one batch in the work buffer; the first word is left for the count.
struct BatchBuilder {
  std::uint32_t* words;
  // Counts the words in use with the count word among them, so 1 means no record yet.
  std::uint32_t used = 1;
  void Put(std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
    // Bounded queues keep a batch far below this; reaching it is a broken build.
    if (used + 4 > kMaxBatchWords + 1) std::exit(kBatchExitCode);
    words[used++] = type;
    words[used++] = std::uint32_t(a);
    words[used++] = std::uint32_t(b);
    words[used++] = std::uint32_t(c);
  }
  void Put(const GameEvent& e) { Put(e.type, e.a, e.b, e.c); }
  template <std::int32_t N>
  void PutAll(const GameEventQueue<N>& q) {
    for (std::int32_t i = 0; i < q.count && i < N; ++i) Put(q.events[i]);
  }
  bool Empty() const { return used == 1; }
  // The count word covers only the words after it, while the result is the whole packet in bytes:
  // two records give words[0] = 8 and a size of 36.
  std::uint32_t Finish() {
    words[0] = used - 1;
    return used * 4;
  }
};

void SendWords(NetPlayer* to, const std::uint32_t* words, std::uint32_t bytes) {
  DP_Send(&GameNetSession, bytes, words, to, nullptr, kNetSendFlags, kNetSendTimeoutMs);
}

void FlushPeer(std::int32_t p) {
  PeerBatchBuffer& b = Transport.PeerBatchBuffers[p];
  std::uint32_t records = b.words[0] / 4;
  if (!records) return;
  // Without a player in the slot the held records are discarded; the buffer is emptied either way.
  if (PeerPlayerTable[p]) SendWords(PeerPlayerTable[p], b.words, 4 + 16 * records);
  b.words[0] = 0;
}

// A session player's name, narrowed as the peer tables keep it.
void SetPeerNameFrom(std::int32_t slot, const char16_t* name) {
  char text[kPeerNameSize];
  NarrowText(text, name, sizeof text);
  play::SetPeerName(slot, text);
}

void RecomputeAllReady() {
  // Absent peers do not hold up the answer, so with nobody present it is true.
  bool ready = true;
  for (int p = 0; p < kPeerCount; ++p)
    if (PeerPresent[p] && !PeerReady[p]) ready = false;
  play::SetAllPeersReady(ready);
}

void SendControl(NetPlayer* to, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  const std::uint32_t packet[4] = {a, b, c, d};
  // Control packets bypass the peer buffers, so one can go out ahead of events that are still held
  // for a flush.
  DP_Send(&GameNetSession, kStatusPacketBytes, packet, to, nullptr, kNetSendFlags, kNetSendTimeoutMs);
}

// Host: whether a client's record that passed its checks goes on. Past its
// relay credit it is dropped here, for everyone alike, or a flood would
// overrun the other peers' receive queues; a score above what the client's
// own hits and the rules that pay everyone alike can have earned is refused.
bool TakeHostShare(std::int32_t slot, const std::uint32_t rec[4]) {
  if (Transport.RelayCredit[slot] <= 0) {
    ++Transport.RelayDropped[slot];
    LimitedTrace(g_relayRefusals, "net: record %u from %d dropped: more than the relay carries", rec[0], slot);
    return false;
  }
  // Charged before the score check, so a refused score costs its credit as well.
  --Transport.RelayCredit[slot];
  // The ceiling rises before the score is looked at, so a hit earlier in a batch already covers
  // the score record behind it.
  if (CreditHit(slot, rec)) Transport.ScoreCeiling[slot] += scoring::HitAllowance();
  if (rec[0] != iActionPoints) return true;
  const auto score = std::int32_t(rec[2]);
  // Only what the rules paid since RestartScoreCeilings counts. With a ceiling of 100 from hits,
  // RulePaid at 250 then and 300 now, scores from 0 to 150 pass.
  const std::int64_t ceiling = Transport.ScoreCeiling[slot] + (Points.RulePaid - Transport.RulePaidAtStart);
  if (score >= 0 && score <= ceiling) return true;
  ++Transport.PointsRefused[slot];
  LimitedTrace(g_pointsRefusals, "net: score %d of peer %d refused: it can have earned %lld", score, slot,
               static_cast<long long>(ceiling));
  return false;
}

void ReceiveBatch(const std::uint8_t* data, std::size_t size, NetPlayer* from) {
  // A client takes each batch as the host's; the host looks the sender up and ignores one without
  // a slot.
  std::int32_t slot = PlayState.IsNetHost ? PeerSlotOf(from) : kHostPlayerId;
  if (PlayState.IsNetHost && slot < 0) return;
  std::uint32_t records = Word(data, 0) / 4;
  // ClassifyGamePacket has already matched the count to the size; the second condition keeps each
  // 16-byte read inside the packet by itself.
  for (std::uint32_t r = 0; r < records && 4 + 16 * (r + 1) <= size; ++r) {
    std::uint32_t rec[4];
    std::memcpy(rec, data + 4 + 16 * r, 16);
    if (!IsBatchRecordAccepted(PlayState.IsNetHost, slot, rec)) {
      LimitedTrace(g_recordRefusals, "net: record %u %s from %d dropped", rec[0], EventName(rec[0]), slot);
      continue;
    }
    // Comes after the acceptance check because CreditHit relies on the shooter having been
    // compared with the slot.
    if (PlayState.IsNetHost && !TakeHostShare(slot, rec)) continue;
    if (!play::QueueRemoteEvent(slot, rec[0], std::int32_t(rec[1]), std::int32_t(rec[2]), std::int32_t(rec[3]))) {
      // A full queue cannot be caught up: the game falls out of step, so it ends here.
      if (PlayState.IsNetHost) {
        // The host gives up only the sender and plays on, while a client that falls behind its
        // host has no game left.
        play::SetPeerPresent(slot, false);
      } else {
        Transport.ConnectionLost = Transport.SessionLost = 1;
      }
      return;
    }
    // The record is kept under its sender's slot; BatchForPeer hands it to the other present
    // peers.
    if (PlayState.IsNetHost &&
        !QueuePeerEvent(slot, rec[0], std::int32_t(rec[1]), std::int32_t(rec[2]), std::int32_t(rec[3])))
      return;
  }
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

void SetTransportHooks(const TransportHooks& hooks) { g.hooks = hooks; }

// The result is never null and can go straight into a %s: ids outside the table and gaps within it
// give an empty string.
const char* EventName(std::uint32_t id) {
  if (id < kFirstNamedEvent || id - kFirstNamedEvent >= std::uint32_t(kNamedEventCount)) return "";
  const char* name = EventNameTable[id - kFirstNamedEvent];
  return name ? name : "";
}

GamePacketKind ClassifyGamePacket(const void* data, std::size_t size) {
  if (!data || size < 4) return GamePacketKind::kBad;
  std::uint32_t first = Word(data, 0);
  // Settings vary in length, so only the id is looked at here; ReadGameSettingsMessage checks the
  // rest.
  if (first == iGameSettings) return GamePacketKind::kSettings;
  // A control id with the wrong size falls through to the batch test, where its first word is
  // judged as a word count.
  if (first == iGetStatus && size == kStatusPacketBytes) return GamePacketKind::kStatusRequest;
  if (first == iStatusReply && size == kStatusPacketBytes) return GamePacketKind::kStatusReply;
  if (first == iSetupReady && size == kSetupReadyBytes) return GamePacketKind::kSetupReady;
  // The count must be whole records and match the packet exactly: 8 means two records and needs 36
  // bytes. A count of 0 in a 4-byte packet passes as an empty batch.
  if (first % 4 != 0 || first > kMaxBatchWords || size != 4 + 4 * std::size_t(first)) return GamePacketKind::kBad;
  return GamePacketKind::kBatch;
}

// Judges a record by its direction. Where a client's record names the acting player, the host
// insists on the sender's own slot; a client accepts the wider range of ids that the host relays.
// A type without a case is refused.
bool IsBatchRecordAccepted(bool onHost, std::int32_t slot, const std::uint32_t rec[4]) {
  std::uint32_t type = rec[0];
  auto a = std::int32_t(rec[1]);
  auto b = std::int32_t(rec[2]);
  auto c = std::int32_t(rec[3]);
  switch (type) {
    // For slot 2 the accepted c runs from 512 to 767, since c >> 8 must be 2; the sign test turns
    // negative values away before the shift.
    case kEventAction:
      // A kill hands the element's cartridge to the player in c's high bits.
      if (onHost && (b == kActionFallDown || b == kActionBurned)) return c >= 0 && c >> 8 == slot;
      return true;
    case kEventChangeState:
      // A shot or a burning hit names its shooter.
      if (onHost && (b == kStateShot || b == kStateBurnHit)) return c == slot;
      return true;
    case kEventNewPosition:
    case kEventSetPosition: return true;
    case iActionPoints: return onHost ? a == slot : (a == kHostPlayerId || InRange(a, 0, kPeerCount - 1));
    // b and c are the paused and gone flags as QueuePauseState sends them.
    case iChangePauseState:
      if (!InRange(b, 0, 1) || !InRange(std::int32_t(rec[3]), 0, 1)) return false;
      return onHost ? a == slot : InRange(a, -1, kHostSlot);
    case iActionImReady: return onHost ? a == slot : InRange(a, 0, kPeerCount - 1);
    case iActionPC: {
      if (onHost || a != kHostPlayerId) return false;
      // A clock far from ours would make the catch-up run for ages in one call.
      std::int64_t local = std::int64_t(PlayState.TargetTick.load() & 0xFFFFFFFFu);
      // Both clocks are the low 32 bits of a tick, so the difference is folded to the shorter way
      // around the wrap. With ours at 0xFFFFFFF0 and the host's at 0x10 it is -4294967264, which
      // becomes 32 ticks ahead.
      std::int64_t diff = std::int64_t(rec[2]) - local;
      if (diff > 0x7FFFFFFF) diff -= 0x100000000ll;
      if (diff < -0x7FFFFFFF) diff += 0x100000000ll;
      return diff >= -kClockWindowTicks && diff <= kClockWindowTicks;
    }
    // Only a client obeys a start, and only the one that carries its own id.
    case iActionStartGame: return !onHost && a == PlayState.LocalPlayerId;
    case iEndOfDose: return !onHost;
    default: return false;
  }
}

// Tells whether a record is a hit that raises the sender's score ceiling. A true result also marks
// the hit as used, so call it once per record.
bool CreditHit(std::int32_t slot, const std::uint32_t rec[4]) {
  if (slot < 0 || slot >= kPeerCount || rec[0] != kEventChangeState) return false;
  const auto a = std::int32_t(rec[1]);
  const auto b = std::int32_t(rec[2]);
  if (b == kStateHitLayer) {
    // The mark is not kept per slot: a layer is credited once until RestartScoreCeilings, to
    // whichever client's hit arrives first.
    if (a < 0 || a >= Layers.LayerCount || a >= kLayerCount || Transport.LayerCredited[a]) return false;
    const Layer& layer = LayerTable[a];
    if (layer.ShotState != 0 || layer.CollisionKind != 1) return false;
    Transport.LayerCredited[a] = 1;
    return true;
  }
  // The shooter was checked with the record; here the element has to be one
  // that the host's world would let a shot hit.
  if (b != kStateShot && b != kStateBurnHit) return false;
  // The element index may arrive raised by kSubjectMark; the mark is taken off before the range
  // check.
  const std::int32_t e = a >= kSubjectMark ? a - kSubjectMark : a;
  if (e < 0 || e >= Elements.ElementCount || e >= kElementCount) return false;
  const Element& element = ElementTable[e];
  if (element.Hidden || element.IsWater) return false;
  // An element already in one of these actions earns no further credit.
  switch (element.Action) {
    case kActionFallDown:
    case kActionAngel:
    case kActionBurned:
    case kActionTurnBack: return false;
    default: break;
  }
  // One hit an element a tick: a shot hits an element once.
  const std::uint64_t tick = PlayState.ShellFlags.UpdateCallCount + 1;
  // The stored tick is one above UpdateCallCount, so the 0 written by RestartScoreCeilings means
  // never credited, even at count 0. Marks are kept per slot, so two clients can both be credited
  // for the same element in one tick.
  if (Transport.HitCreditTick[slot][e] == tick) return false;
  Transport.HitCreditTick[slot][e] = tick;
  return true;
}

void RestartScoreCeilings() {
  // Ceilings, the RulePaid baseline and the credit marks are reset together; marks left from
  // before would withhold credit from new hits and get honest scores refused.
  for (auto& c : Transport.ScoreCeiling) c = 0;
  Transport.RulePaidAtStart = Points.RulePaid;
  std::memset(Transport.LayerCredited, 0, sizeof Transport.LayerCredited);
  std::memset(Transport.HitCreditTick, 0, sizeof Transport.HitCreditTick);
}

// The output is filled while the checks still run, so its contents count only after a true result.
bool ReadGameSettingsMessage(const void* data, std::size_t size, GameSettingsMessage* out) {
  if (!data || !out || size % 4 != 0 || size < 4 * kSettingsHeaderWords) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t words = size / 4;
  if (Word(data, 0) != iGameSettings) return false;
  *out = GameSettingsMessage{};
  std::int32_t v[kSettingsHeaderWords];
  for (int i = 0; i < kSettingsHeaderWords; ++i) v[i] = std::int32_t(Word(data, std::size_t(i)));
  out->ammunition = v[1];
  out->chickens = v[2];
  out->speed = v[3];
  out->roundLength = v[4];
  out->startValue = v[5];
  out->startLevel = v[6];
  out->connection = v[7];
  out->peerCount = v[8];
  out->receiverId = v[9];
  if (!InRange(out->ammunition, 0, 2) || !InRange(out->chickens, 0, 2) || !InRange(out->speed, 50, 200) ||
      !InRange(out->roundLength, 0, 4) || !InRange(out->startLevel, 0, 5) || !InRange(out->connection, 0, 1) ||
      !InRange(out->peerCount, 1, kPeerCount) || !InRange(out->receiverId, 0, kPeerCount - 1))
    return false;
  std::size_t at = kSettingsHeaderWords;
  bool seen[kPeerCount] = {};
  // Marking the receiver first keeps the list of the others from naming it again.
  seen[out->receiverId] = true;
  for (int n = 0; n < out->peerCount - 1; ++n) {
    if (at >= words) return false;
    auto id = std::int32_t(Word(data, at++));
    if (!InRange(id, 0, kPeerCount - 1) || seen[id]) return false;
    seen[id] = true;
    // The name: its bytes up to the 0 within the packet, in strlen / 4 + 1 words.
    const std::uint8_t* name = bytes + 4 * at;
    std::size_t room = 4 * (words - at);
    std::size_t len = strnlen(reinterpret_cast<const char*>(name), room);
    // No 0 within the remaining bytes gives len == room: the name is unterminated and the message
    // refused.
    if (len == room || len > kPeerNameMaxChars) return false;
    out->otherIds[n] = id;
    std::memcpy(out->otherNames[n], name, len);
    out->otherNames[n][len] = 0;
    // The extra word always leaves room for the 0: a name of 3 characters takes one word, one of 4
    // takes two.
    at += len / 4 + 1;
  }
  out->otherCount = out->peerCount - 1;
  // Leftover words are refused just like missing ones.
  return at == words;
}

std::size_t BuildGameSettingsMessage(const GameSettingsMessage& s, std::uint32_t* words, std::size_t maxWords) {
  if (maxWords < std::size_t(kSettingsHeaderWords)) return 0;
  const std::int32_t head[kSettingsHeaderWords] = {std::int32_t(iGameSettings),
                                                   s.ammunition,
                                                   s.chickens,
                                                   s.speed,
                                                   s.roundLength,
                                                   s.startValue,
                                                   s.startLevel,
                                                   s.connection,
                                                   s.peerCount,
                                                   s.receiverId};
  for (int i = 0; i < kSettingsHeaderWords; ++i) words[i] = std::uint32_t(head[i]);
  std::size_t at = kSettingsHeaderWords;
  // The reader expects peerCount - 1 entries, so otherCount has to agree with peerCount or the
  // receiver refuses the message.
  for (int n = 0; n < s.otherCount && n < kPeerCount - 1; ++n) {
    // Longer names are cut to the length the reader still accepts.
    std::size_t len = strnlen(s.otherNames[n], kPeerNameMaxChars);
    std::size_t nameWords = len / 4 + 1;
    if (at + 1 + nameWords > maxWords) return 0;
    words[at++] = std::uint32_t(s.otherIds[n]);
    // Zeroing the words first supplies both the closing 0 and the padding behind the name.
    std::memset(words + at, 0, 4 * nameWords);
    std::memcpy(words + at, s.otherNames[n], len);
    at += nameWords;
  }
  return 4 * at;
}

std::int32_t PeerSlotOf(const NetPlayer* p) {
  // Empty slots hold null, so without this test a null player would match the first free slot.
  if (!p) return -1;
  for (int s = 0; s < kPeerCount; ++s)
    if (PeerPlayerTable[s] == p) return s;
  return -1;
}

bool QueuePeerEvent(std::int32_t peer, std::uint32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
  if (peer < 0 || peer >= kPeerCount) return false;
  auto& q = Transport.PeerEventQueues[peer];
  // SendHostEvents empties these queues on each call, so a full one means too many records from
  // one peer between two calls.
  if (q.count >= kPeerQueueCapacity) {
    LimitedTrace(g_queueRefusals, "net: peer %d sends more than a tick can hold; dropped", peer);
    play::SetPeerPresent(peer, false);
    return false;
  }
  q.events[q.count++] = GameEvent{type, a, b, c, 0};
  return true;
}

void AppendPeerBatch(std::uint32_t size, const std::uint32_t* batch, std::int32_t peer) {
  if (peer < 0 || peer >= kPeerCount || size < 4) return;
  std::uint32_t records = batch[0] / 4;
  // A count that claims more records than size bytes can hold drops the batch before anything is
  // copied.
  if (4 + 16 * std::size_t(records) > size) return;
  PeerBatchBuffer& b = Transport.PeerBatchBuffers[peer];
  std::uint32_t held = b.words[0] / 4;
  // A dose never splits: flush first when it does not fit behind what is held.
  if (held + records + 1 > std::uint32_t(kPeerBatchRecords)) {
    // FlushPeer empties the buffer, so the new records start at its beginning.
    FlushPeer(peer);
    held = 0;
  }
  if (records + 1 > std::uint32_t(kPeerBatchRecords)) {
    // Too big for the buffer even alone: it goes out as its own packet.
    if (batch != g.work) std::memmove(g.work, batch, 4 + 16 * std::size_t(records));
    // The builder starts behind the records already in place, so Put appends the end mark and
    // Finish writes the new count. Anything held was flushed above, which keeps the doses in
    // order.
    BatchBuilder big{g.work, 1 + 4 * records};
    big.Put(iEndOfDose, 0, 0, 0);
    if (PeerPlayerTable[peer]) SendWords(PeerPlayerTable[peer], g.work, big.Finish());
    return;
  }
  // Held records fill 4 * held words behind the count word: with 3 held, the new ones start at
  // word 13.
  std::memcpy(b.words + 1 + 4 * held, batch + 1, 16 * std::size_t(records));
  std::uint32_t* end = b.words + 1 + 4 * (held + records);
  end[0] = iEndOfDose;
  end[1] = end[2] = end[3] = 0;
  b.words[0] = 4 * (held + records + 1);
}

void FlushPeerBatches() {
  for (int p = 0; p < kPeerCount; ++p) FlushPeer(p);
}

namespace {

// One peer's packet of the tick: the start, what this machine applies, what the
// other peers sent, the clock now and then, and the score when it changed.
void BatchForPeer(std::int32_t slot, bool starting) {
  BatchBuilder batch{g.work};
  if (starting) {
    // Placed first, so the peer reads the start before the events of the same batch.
    batch.Put(iActionStartGame, slot, 0, 0);
    play::EndPeerWait();
  }
  batch.PutAll(GameEvents.ApplyQueue);
  for (int other = 0; other < kPeerCount; ++other)
    if (other != slot) batch.PutAll(Transport.PeerEventQueues[other]);
  if (PlayState.ShellFlags.UpdateCallCount % kClockPeriod == 0 && !PlayState.MenuOverlay)
    batch.Put(iActionPC, kHostPlayerId, std::int32_t(std::uint32_t(PlayState.TargetTick.load())),
              PlayState.RoundSeconds.load());
  // LastSentScore is updated only after all the peers' batches are built, so each of them gets the
  // changed score.
  if (Points.Score != Transport.LastSentScore) batch.Put(iActionPoints, kHostPlayerId, Points.Score, 0);
  // A tick with nothing to tell adds no dose, not even an end mark.
  if (batch.Empty()) return;
  std::uint32_t bytes = batch.Finish();
  AppendPeerBatch(bytes, g.work, slot);
}

void SendHostEvents(std::int32_t immediate) {
  // Read once before the loop, and StartPending is cleared after it, so each present peer gets the
  // start in the same call.
  bool starting = PlayState.AllPeersReady && Transport.StartPending;
  for (int slot = 0; slot < kPeerCount; ++slot)
    if (PeerPresent[slot]) BatchForPeer(slot, starting);
  // Each peer's batch reads the queues of the others, so they can be emptied only once the last
  // batch is built.
  for (auto& q : Transport.PeerEventQueues) q.count = 0;
  // Credit returns by kRelayRefill a call and is capped at kRelayBurst, so a quiet client cannot
  // save up more than one burst.
  for (auto& credit : Transport.RelayCredit) credit = std::min(credit + kRelayRefill, kRelayBurst);
  if (starting) Transport.StartPending = 0;
  Transport.LastSentScore = Points.Score;
  // During normal play batches are held back to save packets; while waiting, at the end of the
  // round, under the menu or on request they go out at once.
  if (!PlayState.WaitingForPeers && PlayState.RoundSeconds.load() > 1 && !PlayState.MenuOverlay && !immediate) {
    // A flush leaves the counter at 1 after the increment below, so held batches go out on every
    // call number kFlushAfter + 1 after the last flush.
    if (Transport.FlushCounter > kFlushAfter) {
      FlushPeerBatches();
      Transport.FlushCounter = 0;
    }
  } else {
    FlushPeerBatches();
    Transport.FlushCounter = 0;
  }
  Transport.FlushCounter++;
}

void SendClientEvents() {
  // The ready message is repeated for as long as the wait lasts.
  if (PlayState.WaitingForPeers && PlayState.ShellFlags.UpdateCallCount % kReadyPeriod == 0) Transport.ReadyPending = 1;
  BatchBuilder batch{g.work};
  if (Transport.ReadyPending) {
    batch.Put(iActionImReady, PlayState.LocalPlayerId, 0, 0);
    Transport.ReadyPending = 0;
  }
  // Events go ahead of the score: the host reads records in order, and the hits it credits raise
  // the ceiling the score is held against.
  batch.PutAll(GameEvents.LocalEventQueue);
  if (Points.Score != Transport.LastSentScore) {
    batch.Put(iActionPoints, PlayState.LocalPlayerId, Points.Score, 0);
    Transport.LastSentScore = Points.Score;
  }
  if (batch.Empty()) return;
  std::uint32_t bytes = batch.Finish();
  SendWords(nullptr, g.work, bytes);
}

}  // namespace

void SendEvents(std::int32_t immediate) {
  if (PlayState.IsNetHost)
    SendHostEvents(immediate);
  else if (PlayState.IsNetClient)
    SendClientEvents();
}

int OnNetworkMessage(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession*) {
  // The cases below break instead of returning, so the flag is cleared at the end whichever way
  // the message goes.
  Transport.NetReceiveBusy = 1;
  if (event == kNetEventMessage) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t packet[4] = {};
    switch (ClassifyGamePacket(data, size)) {
      case GamePacketKind::kSettings:
        // A client takes settings once; after a successful ApplyGameSettings later copies are
        // ignored.
        if (!PlayState.IsNetHost && !Transport.SettingsReceived) ApplyGameSettings(data, size);
        break;
      case GamePacketKind::kStatusRequest:
        // The size is proven by the classification, and the copy gives the handlers aligned words.
        std::memcpy(packet, bytes, kStatusPacketBytes);
        OnStatusRequest(packet, player);
        break;
      case GamePacketKind::kStatusReply:
        std::memcpy(packet, bytes, kStatusPacketBytes);
        OnStatusReply(packet, player);
        break;
      case GamePacketKind::kSetupReady: OnPeerReady(player); break;
      case GamePacketKind::kBatch: ReceiveBatch(bytes, size, player); break;
      case GamePacketKind::kBad: LimitedTrace(g_packetRefusals, "net: packet of %u bytes refused", size); break;
    }
  } else if (event == kNetEventSessionEnded) {
    // Once the round-over notice is open, by either sign, the end of the session is not reported
    // as a loss.
    if (!Transport.RoundOverOpened && !(g.hooks.roundOverOpen && g.hooks.roundOverOpen()))
      Transport.ConnectionLost = Transport.SessionLost = 1;
  } else if (event == kNetEventPlayerLeft) {
    DropDepartedPeers();
  }
  Transport.NetReceiveBusy = 0;
  return 0;
}

void SendStatusRequests() {
  if (PlayState.IsNetClient) {
    SendControl(nullptr, iGetStatus, std::uint32_t(Transport.NetClock), std::uint32_t(PlayState.LocalPlayerId), 0);
    // Cleared by OnStatusReply; if still set at the next CheckStatusReplies it counts as a miss.
    Transport.StatusAwaited[kHostSlot] = 1;
    return;
  }
  if (!PlayState.IsNetHost) return;
  for (int p = 0; p < kPeerCount; ++p) {
    if (!PeerPresent[p]) continue;
    SendControl(PeerPlayerTable[p], iGetStatus, std::uint32_t(Transport.NetClock), 0, 0);
    Transport.StatusAwaited[p] = 1;
  }
}

void CheckStatusReplies(std::int32_t mode) {
  if (PlayState.IsNetClient) {
    if (!Transport.StatusAwaited[kHostSlot]) return;
    Transport.StatusAwaited[kHostSlot] = 0;
    // A reply sets the count back to 0, so only misses in a row add up. Were the limit 3, the
    // fourth would end the session.
    if (++Transport.StatusMisses[kHostSlot] <= kStatusMissLimit) return;
    Transport.SessionLost = 1;
    if (mode == 0) {
      if (g.hooks.pumpFrames) g.hooks.pumpFrames(200);
      if (g.hooks.updateInfoPanel) g.hooks.updateInfoPanel(16);
      Transport.NetClock = 0;
      if (g.hooks.pumpFrames) g.hooks.pumpFrames(60);
      play::GiveUpNetworkStartWait();
    }
    if (g.hooks.openRoundNotice) g.hooks.openRoundNotice();
    return;
  }
  if (!PlayState.IsNetHost) return;
  for (int p = 0; p < kPeerCount; ++p) {
    if (!PeerPresent[p] || !Transport.StatusAwaited[p]) continue;
    Transport.StatusAwaited[p] = 0;
    if (++Transport.StatusMisses[p] <= kStatusMissLimit) continue;
    play::SetPeerPresent(p, false);
    if (mode == 0) {
      // The lost peer may have been the only one not ready, so the state of the rest is worked out
      // again.
      RecomputeAllReady();
    } else {
      // A pause held by the lost peer is lifted here, and the queued event carries the same change
      // with its gone flag set.
      play::UnpausePlayer(p);
      QueuePauseState(p, 0, 1);
    }
  }
}

void OnStatusRequest(const std::uint32_t* packet, NetPlayer* from) {
  if (PlayState.IsNetHost) {
    // The answer goes to whoever asked, whatever id the packet names.
    if (PeerSlotOf(from) >= 0) SendControl(from, iStatusReply, 1, packet[1], kHostSlot);
    return;
  }
  if (!PlayState.IsNetClient) return;
  std::int32_t state = g.hooks.gameState ? g.hooks.gameState() : 0;
  std::uint32_t reply = state == 2 ? 2 : (state == 5 ? 1 : 0);
  SendControl(nullptr, iStatusReply, reply, packet[1], std::uint32_t(PlayState.LocalPlayerId));
}

void OnStatusReply(const std::uint32_t*, NetPlayer* from) {
  // A client books any reply under the host's slot; on the host a sender without a slot gives -1
  // and is ignored.
  std::int32_t slot = PlayState.IsNetHost ? PeerSlotOf(from) : (PlayState.IsNetClient ? kHostSlot : -1);
  if (slot < 0) return;
  Transport.StatusAwaited[slot] = 0;
  Transport.StatusMisses[slot] = 0;
}

void OnPeerReady(NetPlayer* from) {
  std::int32_t slot = PlayState.IsNetHost ? PeerSlotOf(from) : -1;
  if (slot < 0) return;
  Transport.SetupAcked[slot] = 1;
  // On the host SettingsReceived means that all awaited peers have acknowledged; on a client it
  // means that the settings were taken over.
  Transport.SettingsReceived = AllAwaitedPeersAcked();
}

void ApplyGameSettings(const void* data, std::size_t size) {
  GameSettingsMessage m;
  if (!ReadGameSettingsMessage(data, size, &m)) {
    // A host that sends settings we cannot play by: leave as for a lost session.
    DebugTrace("net: the host's settings refused");
    // SettingsReceived is not set and no acknowledgement goes out, so the host does not count this
    // client as set up.
    Transport.ConnectionLost = 1;
    return;
  }
  Transport.ReceivedGameSettings = m;
  play::SetLocalPlayerId(m.receiverId);
  WorldOptions.NetPlayerCount = std::uint32_t(m.peerCount);
  play::SetNetSpeedPercent(m.speed);
  for (int i = 0; i < m.otherCount; ++i) play::SetPeerName(m.otherIds[i], m.otherNames[i]);
  TakeSettingsRows(m);
  Transport.SettingsReceived = 1;
  // Sent last, because it tells the host that this client has taken the settings over.
  SendSetupReady();
}

// Slots that are not awaited are passed over, so with nobody awaited the answer is true.
bool AllAwaitedPeersAcked() {
  for (int i = 0; i < kPeerCount; ++i)
    if (GameSetup.SetupAwaited[i] && !Transport.SetupAcked[i]) return false;
  return true;
}

void TakeSettingsRows(const GameSettingsMessage& m) {
  GameSetup.NetGameSettings[kSettingObjects] = std::uint32_t(m.ammunition);
  GameSetup.NetGameSettings[kSettingTargets] = std::uint32_t(m.chickens);
  GameSetup.NetGameSettings[kSettingSpeed] = std::uint32_t(m.speed);
  GameSetup.NetGameSettings[kSettingRoundLength] = std::uint32_t(m.roundLength);
  GameSetup.NetGameSettings[kSettingStartValue] = std::uint32_t(m.startValue);
  GameSetup.NetGameSettings[kSettingLevel] = std::uint32_t(m.startLevel);
  GameSetup.NetGameSettings[kSettingConnection] = std::uint32_t(m.connection);
  GameSetup.PeerCount = m.peerCount;
  // The host has row 1 and the others follow from row 2 in message order, so k = 0 lands in row 2.
  play::SetPlayerHudRow(kHostSlot, 1);
  for (int k = 0; k < m.otherCount && k < kPeerCount - 1; ++k) {
    play::SetPlayerHudRow(m.otherIds[k], k + 2);
    GameSetup.PeerRowOrder[k] = m.otherIds[k];
  }
}

void SendSetupReady() {
  const std::uint32_t ack[2] = {iSetupReady, std::uint32_t(PlayState.LocalPlayerId)};
  DP_Send(&GameNetSession, kSetupReadyBytes, ack, nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs);
}

void RenewGameSetup() { GameSetup = GameSetupValues{}; }

void BuildPeerSlots() {
  if (PlayState.IsNetHost) {
    int slot = 0;
    // The old table and presence are cleared first; active players then fill the slots from 0 in
    // list order, and those beyond kPeerCount get none.
    for (auto& p : PeerPlayerTable) p = nullptr;
    play::ClearPeerPresence();
    RestartScoreCeilings();
    // Clients start with a full burst, since the first refill comes only with SendHostEvents.
    for (auto& c : Transport.RelayCredit) c = kRelayBurst;
    for (NetPlayer* p = GameNetSession.playerList; p && slot < kPeerCount; p = p->next) {
      if (!p->active) continue;
      play::SetPeerPresent(slot, true);
      // The player and the table point at each other, so both sides have to be set together.
      p->peerSlot = slot;
      PeerPlayerTable[slot] = p;
      SetPeerNameFrom(slot, p->name);
      ++slot;
    }
    return;
  }
  // A client fills no slots; it takes the first player of the session list as the host and keeps
  // only that name.
  if (GameNetSession.playerList) SetPeerNameFrom(kHostSlot, GameNetSession.playerList->name);
}

void DropDepartedPeers() {
  for (int p = 0; p < kPeerCount; ++p) {
    bool gone = !PeerPlayerTable[p] || !PeerPlayerTable[p]->active;
    // Only a departed player who is still paused needs action: nobody is left to end that pause,
    // so it is lifted here and announced.
    if (gone && PlayerPaused[p]) {
      play::UnpausePlayer(p);
      QueuePauseState(p, 0, 1);
    }
  }
}

void QueuePauseState(std::int32_t player, std::int32_t paused, std::int32_t gone) {
  (void)play::QueueEvent(iChangePauseState, play::GetPlayerSlot(player), paused ? 1 : 0, gone);
}

bool PeerSlotGone(std::int32_t slot) {
  // A slot outside the table counts as gone, so callers need no range check of their own.
  if (slot < 0 || slot >= kPeerCount) return true;
  return !PeerPlayerTable[slot] || !PeerPlayerTable[slot]->active;
}

void RenewEventTransport() {
  ClearPeerTables();
  // Rebuilt in place: the queues and the send buffer are too large for the stack.
  RebuildInPlace(Transport);
  // The hooks are part of this record and go with it, so SetTransportHooks has to be called again
  // afterwards.
  RebuildInPlace(g);
}

}  // namespace net

// Packets of a running game as they arrive: every crafted bad one is refused and
// leaves the queues and flags as they were; good ones act.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/event_transport.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace {

// Feeds hand-made packets to the network message handler and checks which records reach the queues
// and which flags move. Words builds a message that starts with its id; Batch builds a word count
// followed by records of four words, a type and three values. A test first takes the role of host
// or client, since each side accepts different records. Role, queues and transport state are
// global, so the teardown renews them all.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> w) {
  std::vector<std::uint8_t> out(w.size() * 4);
  std::memcpy(out.data(), w.begin(), out.size());
  return out;
}

// The count is in words, not records: two records give a count of 8 and a packet of 36 bytes. The
// override writes a false count over the same records; -1 keeps the true one.
std::vector<std::uint8_t> Batch(std::vector<std::uint32_t> records, std::int64_t countOverride = -1) {
  std::vector<std::uint32_t> w{countOverride >= 0 ? std::uint32_t(countOverride) : std::uint32_t(records.size())};
  w.insert(w.end(), records.begin(), records.end());
  std::vector<std::uint8_t> out(w.size() * 4);
  std::memcpy(out.data(), w.data(), out.size());
  return out;
}

class TransportPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      // The ids 10 and 11 differ from the peers' indexes 0 and 1, so mixing up the two would show.
      peers_[i] = NetPlayer{};
      peers_[i].active = 1;
      peers_[i].id = 10u + std::uint32_t(i);
    }
  }
  void TearDown() override {
    spawning::FreeAllElements();
    net::RenewEventTransport();
    play::RenewPlayState();
    play::RenewGameEvents();
  }
  // The host, with flyers in slots 5 to 8 for the hits to find.
  void BeHost() {
    PlayState.IsNetHost = 1;
    PlayState.LocalPlayerId = -1;
    for (int i = 0; i < 2; ++i) {
      PeerPlayerTable[i] = &peers_[i];
      PeerPresent[i] = 1;
    }
    // Old elements go first, because the lines after it set the count and the actions by hand. A
    // count of 9 brings slots 5 to 8 into range.
    spawning::FreeAllElements();
    Elements.ElementCount = 9;
    for (int e = 5; e < 9; ++e) ElementTable[e].Action = kActionFly;
  }
  void BeClient() {
    PlayState.IsNetClient = 1;
    PlayState.LocalPlayerId = 1;
  }
  void Receive(const std::vector<std::uint8_t>& p, NetPlayer* from) {
    // The sender comes from the connection, not from the packet, which lets the host compare the
    // player named in a record with the peer that sent it.
    net::OnNetworkMessage(kNetEventMessage, std::uint32_t(p.size()), p.data(), from, &GameNetSession);
  }
  int Queued() const { return GameEvents.RemoteEventQueue.count; }
  NetPlayer peers_[2];
  NetPlayer stranger_{};
};

TEST_F(TransportPackets, TheHostRefusesBadBatchesAndWhatAClientMayNotSend) {
  BeHost();
  // Count and size agree here, 100000 words behind a 4-byte count, so only the limit on size can
  // refuse this packet.
  std::vector<std::uint8_t> huge(4 + 4 * 100000, 0);
  std::uint32_t n = 100000;
  std::memcpy(huge.data(), &n, 4);
  // Except for the stranger's batch, peer 0 sends each packet, so a record that names player 1, 2
  // or the host's 51 speaks for someone else. Kill and burn records carry the player above the low
  // byte: 256 * 1 + 2 = 258 names player 1. Hit records name the player directly in their last
  // word.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packet;
    bool fromStranger;
  } const cases[] = {
      {"empty", {}, false},
      {"three bytes", {8, 0, 0}, false},
      {"truncated batch", Batch({0, 1, 2, 3, 0, 1}, 8), false},
      {"count not a multiple of 4", Batch({0, 1, 2, 3, 4, 5}, 6), false},
      {"count beyond the size", Batch({0, 1, 2, 3}, 12), false},
      {"oversized batch", huge, false},
      {"status request of the wrong size", Words({115, 0, 0}), false},
      {"setup ready of the wrong size", Words({117, 0, 0, 0}), false},
      {"the host's clock", Batch({102, 51, 5, 60}), false},
      {"a start record", Batch({106, 0, 0, 0}), false},
      {"an end of dose", Batch({109, 0, 0, 0}), false},
      {"a text message", Batch({3, 0, 0, 0}), false},
      {"an unknown type", Batch({999, 0, 0, 0}), false},
      {"a reserved type", Batch({101, 0, 0, 0}), false},
      {"another peer's score", Batch({105, 1, 500, 0}), false},
      {"the host's score", Batch({105, 51, 500, 0}), false},
      {"another peer's pause", Batch({110, 1, 1, 0}), false},
      {"another peer's ready", Batch({112, 2, 0, 0}), false},
      {"a pause with a bad flag", Batch({110, 0, 7, 0}), false},
      {"a batch from no peer", Batch({0, 1, 2, 3}), true},
      {"settings from a client", Words({114, 0, 0, 100, 0, 0, 0, 1, 1, 0}), false},
      {"a kill in another player's name", Batch({0, 5, 5, 256 * 1 + 2}), false},
      {"a burn in the host's name", Batch({0, 5, 25, 256 * 3}), false},
      {"a kill in no one's name", Batch({0, 5, 5, std::uint32_t(-1)}), false},
      {"a shot in another player's name", Batch({4, 5, 32, 1}), false},
      {"a burning hit in the host's name", Batch({4, 5, 33, 51}), false},
      {"a score that no hit earned", Batch({105, 0, 700, 0}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Receive(c.packet, c.fromStranger ? &stranger_ : &peers_[0]);
    // The cases share one transport with no reset between them, so a single accepted record would
    // also fail the cases after it.
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(Transport.PeerEventQueues[0].count, 0);
    EXPECT_EQ(Transport.ConnectionLost, 0);
    // A bad packet costs the sender only that packet; it stays in the game.
    EXPECT_EQ(PeerPresent[0], 1);
    EXPECT_EQ(Transport.SettingsReceived, 0);
  }
  // What a client may send reaches the remote queue and its forward queue.
  Receive(Batch({0, 5, 1, 2, 4, 10005, 23, 0, 4, 5, 32, 0, 105, 0, 700, 0, 110, 0, 1, 0, 112, 0, 0, 0}), &peers_[0]);
  // All six records pass. The score of 700 is accepted only because the hit two records earlier in
  // the same batch lets it rise; the same score alone was refused above.
  EXPECT_EQ(Queued(), 6);
  EXPECT_EQ(Transport.PeerEventQueues[0].count, 6);
  // The queues are kept by sender, so peer 0's records leave the queue of peer 1 empty.
  EXPECT_EQ(Transport.PeerEventQueues[1].count, 0);
  // A mixed batch keeps its good records only.
  Receive(Batch({0, 6, 0, 0, 102, 51, 0, 0, 1, 6, 0, 0}), &peers_[1]);
  // The clock record in the middle is dropped without stopping the batch, and the record behind it
  // is still read: 6 + 2 = 8.
  EXPECT_EQ(Queued(), 8);
  EXPECT_EQ(Transport.PeerEventQueues[1].count, 2);
}

TEST_F(TransportPackets, AClientsScoreStaysWithinWhatItsOwnHitsCanHaveEarned) {
  BeHost();
  net::BuildPeerSlots();
  // Peer 0 is entered again after the slots are built, so the test doesn't rest on what that call
  // leaves in the table.
  PeerPlayerTable[0] = &peers_[0];
  PeerPresent[0] = 1;
  // Each own hit on a flyer lets the score rise by one payment's most; the kill
  // or burn behind it earns nothing more.
  struct Case {
    const char* what;
    std::vector<std::uint32_t> records;
    int kept;
  } const cases[] = {
      {"a score before any hit", {105, 0, 5, 0}, 0},
      {"a shot and a score it can pay", {4, 5, 32, 0, 105, 0, 9900, 0}, 2},
      {"a score above it", {105, 0, 9901, 0}, 0},
      {"a kill and a burn with their hits, and what the hits can pay",
       {4, 6, 32, 0, 0, 6, 5, 256 * 0 + 3, 4, 7, 33, 0, 0, 7, 25, 2, 105, 0, 29700, 0},
       5},
      {"a kill without a hit", {0, 8, 5, 0, 105, 0, 29701, 0}, 1},
      {"a penalty", {105, 0, 100, 0}, 1},
      {"a move earns nothing", {2, 5, 10, 10, 105, 0, 29701, 0}, 1},
      {"a negative score", {105, 0, std::uint32_t(-5), 0}, 0},
  };
  int queued = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Receive(Batch(c.records), &peers_[0]);
    // The queue is never emptied here, so the expected length is a running sum.
    queued += c.kept;
    EXPECT_EQ(Queued(), queued);
  }
  // The refused scores are 5, 9901, 29701 twice and -5. Peer 1 sent nothing, so its counter stays
  // at zero.
  EXPECT_EQ(Transport.PointsRefused[0], 5u);
  EXPECT_EQ(Transport.PointsRefused[1], 0u);
}

TEST_F(TransportPackets, AFloodFromOneClientIsCutToItsRelayCredit) {
  BeHost();
  std::vector<std::uint32_t> flood;
  // Each record is a valid move, so only the number of them can be the reason for a drop.
  for (int r = 0; r < 300; ++r) flood.insert(flood.end(), {2, 5, 10, std::uint32_t(r)});
  Receive(Batch(flood), &peers_[0]);
  EXPECT_EQ(Queued(), kRelayBurst);
  // What goes over the credit is counted for the sender, so queued and dropped records add up to
  // the 300 sent.
  EXPECT_EQ(Transport.RelayDropped[0], 300u - kRelayBurst);
  // The other client's records still find their room, and its credit is its own.
  Receive(Batch({2, 5, 10, 10, 0, 5, 5, 256 * 1}), &peers_[1]);
  // Both of peer 1's records get in although peer 0 has used up its burst.
  EXPECT_EQ(Queued(), kRelayBurst + 2);
  EXPECT_EQ(Transport.RelayDropped[1], 0u);
  // A tick gives the flooder back a little, never the whole burst.
  net::SendEvents(0);
  Receive(Batch(flood), &peers_[0]);
  // SendEvents doesn't empty the remote queue, so the earlier records still count and only the
  // refill is new.
  EXPECT_EQ(Queued(), kRelayBurst + 2 + kRelayRefill);
}

// An id without a name gives an empty text, not null, so a trace line can print the result
// directly. That holds for the gap at 113, for 116 and for ids outside the range.
TEST(TransportNames, RecordIdsHaveTheirNamesForTraceLines) {
  const struct {
    std::uint32_t id;
    const char* name;
  } cases[] = {{101, "iActionSetMouse"},
               {109, "iEndOfDose"},
               {112, "iActionImReady"},
               {113, ""},
               {115, "iGetStatus"},
               {116, ""},
               {100, ""},
               {0xFFFFFFFFu, ""}};
  for (const auto& c : cases) EXPECT_STREQ(net::EventName(c.id), c.name) << c.id;
}

TEST_F(TransportPackets, A29RecordBatchIsNoStatusReply) {
  BeHost();
  Transport.StatusAwaited[0] = 1;
  // With a reply awaited and three misses noted, a batch mistaken for a reply would show by
  // clearing both.
  Transport.StatusMisses[0] = 3;
  std::vector<std::uint32_t> records;
  // 29 records of 4 words make a count of 116, the same first word as a status reply. The packet
  // is 4 + 4 * 116 = 468 bytes and a reply is 16, so the size has to tell them apart.
  for (int i = 0; i < 29; ++i) records.insert(records.end(), {0, std::uint32_t(i), 0, 0});
  std::vector<std::uint8_t> batch = Batch(records);
  ASSERT_EQ(batch.size(), 468u);
  // The count is little-endian and below 256, so its first byte holds the whole value.
  ASSERT_EQ(batch[0], 116);
  Receive(batch, &peers_[0]);
  EXPECT_EQ(Queued(), 29);
  EXPECT_EQ(Transport.StatusMisses[0], 3);
  // The 16-byte reply names slot 3 of another peer: the sender's own slot is cleared.
  Receive(Words({116, 1, 0, 3}), &peers_[0]);
  // The reply is matched to the peer that sent it. Going by the 3 in its last word would leave
  // peer 0 with its misses.
  EXPECT_EQ(Transport.StatusMisses[0], 0);
  EXPECT_EQ(Transport.StatusAwaited[0], 0);
  EXPECT_EQ(Queued(), 29);
}

TEST_F(TransportPackets, AClientChecksTheHostsRecordsAndSettings) {
  BeClient();
  // Clock records are judged by their distance from this tick: 1100 is 100 ahead and accepted.
  // 0xFFFFFF00 is -256 when read as signed, so it counts as far behind.
  PlayState.TargetTick = 1000;
  // The rules differ from the host's: a client takes clock, start and end-of-dose records, which
  // the host refuses from its peers. A start must name this client, which is player 1.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packet;
    int queued;
  } const cases[] = {
      {"a clock near ours", Batch({102, 51, 1100, 60}), 1},
      {"a clock far ahead", Batch({102, 51, 100000, 60}), 0},
      {"a clock far behind", Batch({102, 51, 0xFFFFFF00u, 60}), 0},
      {"a clock with another id", Batch({102, 3, 1000, 60}), 0},
      {"our start", Batch({106, 1, 0, 0}), 1},
      {"another's start", Batch({106, 2, 0, 0}), 0},
      {"a pause of slot -1", Batch({110, 0xFFFFFFFFu, 1, 0}), 1},
      {"a pause of slot 4", Batch({110, 4, 1, 0}), 0},
      {"a ready of peer 3", Batch({112, 3, 0, 0}), 0},
      {"a score of id 7", Batch({105, 7, 10, 0}), 0},
      {"a score of the host", Batch({105, 51, 10, 0}), 1},
      {"doses", Batch({0, 1, 0, 0, 109, 0, 0, 0}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh queue for each case makes the count below that of one packet.
    play::RenewGameEvents();
    Receive(c.packet, &peers_[0]);
    EXPECT_EQ(Queued(), c.queued);
  }
}

TEST_F(TransportPackets, BadSettingsEndTheGameAsALostConnection) {
  BeClient();
  // A valid message for the middle one of three players. Each bad case is made from it with one
  // thing wrong, so no other check can be the cause of a refusal.
  GameSettingsMessage good{};
  good.speed = 100;
  good.roundLength = 2;
  good.startLevel = 1;
  good.connection = 1;
  good.peerCount = 3;
  good.receiverId = 1;
  good.otherCount = 2;
  good.otherIds[0] = 0;
  good.otherIds[1] = 2;
  std::strcpy(good.otherNames[0], "Anna");
  std::strcpy(good.otherNames[1], "ABCDEFGHIJKLM");
  std::uint32_t words[64];
  // The capacity is given in words but the result is in bytes, which is why it is added to a byte
  // pointer. The fixed part takes 40 bytes, ids and names follow.
  std::size_t size = net::BuildGameSettingsMessage(good, words, 64);
  ASSERT_GT(size, 40u);
  std::vector<std::uint8_t> base(reinterpret_cast<std::uint8_t*>(words), reinterpret_cast<std::uint8_t*>(words) + size);
  // Returns a copy with one word replaced and leaves base whole for the next case. Word 3 is the
  // speed, word 9 the receiver and word 10 the first other player's id.
  auto with = [&](std::size_t word, std::uint32_t value) {
    auto p = base;
    std::memcpy(p.data() + 4 * word, &value, 4);
    return p;
  };
  std::vector<std::uint8_t> unterminated = base;
  // The last name has 13 letters, its terminator and padding, 16 bytes in all. Filling them with
  // "x" removes the terminator, so a reader without a bound would run past the packet.
  std::memset(unterminated.data() + size - 16, 'x', 16);
  std::vector<std::uint8_t> longName = unterminated;
  // With the added zero word the name ends properly, so only its length can be refused.
  longName.resize(longName.size() + 4, 0);  // 16 characters, then the 0
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packet;
  } const cases[] = {
      {"too short", std::vector<std::uint8_t>(base.begin(), base.begin() + 36)},
      {"size not in words", std::vector<std::uint8_t>(base.begin(), base.end() - 1)},
      {"missing names", std::vector<std::uint8_t>(base.begin(), base.begin() + 40)},
      {"trailing words",
       [&] {
         auto p = base;
         p.resize(p.size() + 4);
         return p;
       }()},
      {"ammunition 3", with(1, 3)},
      {"speed 49", with(3, 49)},
      {"speed 201", with(3, 201)},
      {"round length 5", with(4, 5)},
      {"start level 6", with(6, 6)},
      {"connection kind 2", with(7, 2)},
      {"no peers", with(8, 0)},
      {"four peers", with(8, 4)},
      {"receiver 3", with(9, 3)},
      {"a peer named like the receiver", with(10, 1)},
      {"peer id 5", with(10, 5)},
      {"an unterminated name", unterminated},
      {"a name past 13 characters", longName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net::RenewEventTransport();
    PlayState.LocalPlayerId = 1;
    // Empty names before each case show whether a refused packet had already stored something.
    std::memset(PeerNames, 0, sizeof PeerNames);
    Receive(c.packet, &peers_[0]);
    EXPECT_EQ(Transport.ConnectionLost, 1);
    EXPECT_EQ(Transport.SettingsReceived, 0);
    // The names come last in the packet, and still none is stored when a check fails.
    EXPECT_EQ(PeerNames[0][0], 0);
  }
  net::RenewEventTransport();
  // Set to 0 so that the 1 seen below must have come from the packet's receiver id.
  PlayState.LocalPlayerId = 0;
  Receive(base, &peers_[0]);
  EXPECT_EQ(Transport.ConnectionLost, 0);
  EXPECT_EQ(Transport.SettingsReceived, 1);
  EXPECT_EQ(PlayState.LocalPlayerId, 1);
  EXPECT_EQ(WorldOptions.NetPlayerCount, 3u);
  EXPECT_STREQ(PeerNames[0], "Anna");
  EXPECT_STREQ(PeerNames[2], "ABCDEFGHIJKLM");
  // A second settings packet is ignored.
  Receive(with(3, 150), &peers_[0]);
  EXPECT_EQ(Transport.ReceivedGameSettings.speed, 100);
}

}  // namespace

namespace {

// Global because the hook is a lambda without captures.
int g_notices = 0;

// Five requests without an answer drop a peer (in a round: unpaused, marked gone);
// an answer, however late, starts the count again. A client opens the round notice.
TEST_F(TransportPackets, FiveUnansweredStatusRequestsDropAPeerAndALateReplyResetsTheCount) {
  BeHost();
  // A dropped peer that stayed paused could hold up the round, so the drop has to clear this.
  PlayerPaused[0] = 1;
  // One period is a request to every peer and then the check that counts those still unanswered.
  auto period = [] {
    net::SendStatusRequests();
    net::CheckStatusReplies(1);
  };
  // Four misses are one short of the limit.
  for (int i = 0; i < 4; ++i) period();
  const std::vector<std::uint8_t> reply = Words({iStatusReply, 1, 0, 0});
  Receive(reply, &peers_[0]);
  EXPECT_EQ(Transport.StatusMisses[0], 0) << "the late reply counts";
  // That makes eight unanswered periods for peer 0 in all, but never five in a row, so it is still
  // present.
  for (int i = 0; i < 4; ++i) period();
  EXPECT_EQ(PeerPresent[0], 1);
  period();
  EXPECT_EQ(PeerPresent[0], 0) << "the fifth miss in a row";
  EXPECT_EQ(PeerPresent[1], 0) << "peer 1 never answered either";
  EXPECT_EQ(PlayerPaused[0], 0u);
  ASSERT_EQ(GameEvents.LocalEventQueue.count, 2) << "one pause record for each dropped peer";
  // Peer 1 never answered and fell in the fifth period, so its record comes first and peer 0's is
  // at index 1.
  const GameEvent& e = GameEvents.LocalEventQueue.events[1];
  EXPECT_EQ(e.type, iChangePauseState);
  // The record carries the player's slot, not the index of the peer.
  EXPECT_EQ(e.a, play::GetPlayerSlot(0));
  EXPECT_EQ(e.b, 0);
  EXPECT_EQ(e.c, 1) << "gone";

  net::RenewEventTransport();
  // Clears the host role from the first half; without it the client role would only be added to
  // it.
  play::RenewPlayState();
  BeClient();
  g_notices = 0;
  TransportHooks hooks{};
  hooks.openRoundNotice = [] { ++g_notices; };
  // Set after the renewal, so that the fresh transport has the hook.
  net::SetTransportHooks(hooks);
  for (int i = 0; i < 4; ++i) period();
  // The client follows the same limit: four silent periods open nothing and the fifth opens the
  // notice once.
  EXPECT_EQ(g_notices, 0);
  period();
  EXPECT_EQ(g_notices, 1);
}

}  // namespace

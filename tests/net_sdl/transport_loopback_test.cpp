// The event transport's batches as the other side receives them on 127.0.0.1:
// a client's batch order, the host's forwarding with two clients, the start
// record once to each peer, and 31 ticks coalesced into one packet of doses
// that a client then applies one a tick.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "net/event_transport.h"
#include "net/session_layer.h"
#include "shell/game_state.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/session_join.h"
#include "world/play/apply_events.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"

namespace {

using Words = std::vector<std::uint32_t>;

// Ends what a side received before it: sends are ordered, so once it arrives
// everything sent earlier has too.
constexpr std::uint32_t kMarker = 0x4B52414D;

std::map<const NetSession*, std::vector<Words>> g_received;

int Record(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer*, NetSession* s) {
  if (event != kNetEventMessage || size % 4 != 0) return 0;
  Words w(size / 4);
  std::memcpy(w.data(), data, size);
  g_received[s].push_back(w);
  return 0;
}

class TransportLoopback : public trxtest::LoopbackTest {
 protected:
  void SetUp() override {
    trxtest::LoopbackTest::SetUp();
    net::RenewSessionLayer();
    play::RenewPlayState();
    scoring::RenewPoints();
    play::RenewGameEvents();
    net::RenewEventTransport();
    g_received.clear();
  }
  void TearDown() override {
    for (NetSession* s : {&GameNetSession, &peers_[0], &peers_[1]}) {
      std::int32_t step = 0;
      while (!net::NetCloseStep(s, &step, kNetCloseTimeoutMs)) net::NetPump();
    }
    net::RenewEventTransport();
    play::RenewGameEvents();
    play::RenewPlayState();
    net::RenewSessionLayer();
    trxtest::LoopbackTest::TearDown();
  }
  void Host(NetSession& s, const char* name) {
    char16_t wide[16], session[16], password[4] = {};
    net::WidenText(wide, name, 16);
    net::WidenText(session, "Gallery", 16);
    for (int i = 0; i < 200; ++i) {
      port_ = std::uint16_t(35000 + (getpid() * 13 + i) % 20000);
      ASSERT_EQ(net::DP_Create(&s, 1, 0, 4, wide, 1, port_), 0);
      if (net::DP_Conect(&s, session, password) == 0) break;
    }
    ASSERT_EQ(s.connectionCount, 0);
    net::SetSessionLocked(&s, 0);
  }
  void Join(NetSession& c, const char* name) {
    trxtest::JoinLocalHost(c, port_, name, "");
    ASSERT_EQ(c.connectionCount, 1);
  }
  // Play proper: started, no overlay, the round clock running.
  static void InPlay() {
    PlayState.AllPeersReady = 1;
    Transport.StartPending = 0;
    PlayState.WaitingForPeers = 0;
    PlayState.MenuOverlay = 0;
    PlayState.RoundSeconds = 60;
  }
  // The game's host with two clients, "Ann" and "Bob"; slot_[k] is client k's peer slot.
  void HostTwoClients() {
    Host(GameNetSession, "Host");
    Join(peers_[0], "Ann");
    Join(peers_[1], "Bob");
    ASSERT_TRUE(trxtest::PumpUntil([] { return GameNetSession.connectionCount == 2; }, 10000, net::NetPump));
    for (NetSession& p : peers_) net::SetNetCallback(&p, Record);
    net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
    PlayState.IsNetHost = 1;
    WorldOptions.SinglePlayer = 0;
    PlayState.LocalPlayerId = -1;
    net::BuildPeerSlots();
    for (int k = 0; k < 2; ++k) {
      slot_[k] = -1;
      for (int s = 0; s < kPeerCount; ++s)
        if (PeerPresent[s] && std::strcmp(PeerNames[s], k ? "Bob" : "Ann") == 0) slot_[k] = s;
      ASSERT_GE(slot_[k], 0);
    }
  }
  // What `s` received up to the marker the sender `from` sends now (to `to`).
  static std::vector<Words> ReceivedBefore(NetSession& from, NetPlayer* to, const NetSession& s) {
    EXPECT_EQ(net::DP_Send(&from, 4, &kMarker, to, nullptr, kNetSendFlags, kNetSendTimeoutMs), 0);
    auto has = [&] {
      for (const Words& w : g_received[&s])
        if (w.size() == 1 && w[0] == kMarker) return true;
      return false;
    };
    EXPECT_TRUE(trxtest::PumpUntil(has, 10000, net::NetPump));
    std::vector<Words> before;
    for (const Words& w : g_received[&s]) {
      if (w.size() == 1 && w[0] == kMarker) break;
      before.push_back(w);
    }
    g_received[&s].clear();
    return before;
  }
  std::vector<Words> ClientReceived(int k) {
    return ReceivedBefore(GameNetSession, PeerPlayerTable[slot_[k]], peers_[k]);
  }
  // One tick's end as the round runs it on the host.
  static void HostTick(std::uint64_t call, std::int32_t immediate) {
    play::MergeRemoteEvents();
    play::ApplyEvents();
    play::MergeLocalEvents();
    PlayState.ShellFlags.UpdateCallCount = call;
    net::SendEvents(immediate);
    GameEvents.LocalEventQueue.count = 0;
  }
  NetSession peers_[2] = {};
  int slot_[2] = {};
  std::uint16_t port_ = 0;
};

Words Batch(Words records) {
  Words w{std::uint32_t(records.size())};
  w.insert(w.end(), records.begin(), records.end());
  return w;
}

TEST_F(TransportLoopback, AClientSendsItsReadyRecordItsEventsAndItsScoreInThatOrder) {
  Host(peers_[0], "Host");
  Join(GameNetSession, "Kid");
  net::SetNetCallback(&peers_[0], Record);
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  PlayState.LocalPlayerId = 1;
  PlayState.WaitingForPeers = 1;
  Transport.ReadyPending = 1;
  (void)play::QueueEvent(kEventAction, 3, 1, 2);
  (void)play::QueueEvent(kEventChangeState, 6, kStateShot, 1);
  Points.Score = 70;
  PlayState.ShellFlags.UpdateCallCount = 1;
  net::SendEvents(1);
  GameEvents.LocalEventQueue.count = 0;
  // Nothing new: no packet. Then the ready record comes again on the 60th call.
  PlayState.ShellFlags.UpdateCallCount = 2;
  net::SendEvents(1);
  PlayState.ShellFlags.UpdateCallCount = 60;
  net::SendEvents(1);
  const std::vector<Words> got = ReceivedBefore(GameNetSession, nullptr, peers_[0]);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], Batch({iActionImReady, 1, 0, 0, kEventAction, 3, 1, 2, kEventChangeState, 6,
                           std::uint32_t(kStateShot), 1, iActionPoints, 1, 70, 0}));
  EXPECT_EQ(got[1], Batch({iActionImReady, 1, 0, 0}));
  EXPECT_EQ(Transport.LastSentScore, 70);
}

TEST_F(TransportLoopback, TheStartRecordGoesOnceToEachPeerWithItsOwnSlot) {
  HostTwoClients();
  PlayState.WaitingForPeers = 1;
  PlayState.MenuOverlay = 1;
  PlayState.AllPeersReady = 1;
  Transport.StartPending = 1;
  HostTick(1, 1);
  EXPECT_EQ(Transport.StartPending, 0);
  EXPECT_EQ(PlayState.WaitingForPeers, 0);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
  HostTick(2, 1);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const std::vector<Words> got = ClientReceived(k);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Batch({iActionStartGame, std::uint32_t(slot_[k]), 0, 0, iEndOfDose, 0, 0, 0}));
  }
}

// Without events a host tick sends nothing; the score goes once per change and
// the clock every 120 update calls, never under a menu overlay.
TEST_F(TransportLoopback, AQuietTickSendsNothingAndTheScoreAndClockGoOnlyWhenDue) {
  HostTwoClients();
  InPlay();
  PlayState.TargetTick = 777;
  struct Case {
    std::uint64_t call;
    std::uint8_t overlay;
    std::int32_t score;
    Words records;  // what every peer gets, before the end of dose
  } const cases[] = {
      {1, 0, 0, {}},
      {120, 1, 0, {}},
      {121, 0, 50, {iActionPoints, 51, 50, 0}},
      {122, 0, 50, {}},
      {240, 0, 50, {iActionPC, 51, 777, 60}},
      {241, 1, 80, {iActionPoints, 51, 80, 0}},
  };
  std::vector<Words> expected;
  for (const Case& c : cases) {
    PlayState.MenuOverlay = c.overlay;
    Points.Score = c.score;
    HostTick(c.call, 1);
    if (c.records.empty()) continue;
    Words r = c.records;
    r.insert(r.end(), {iEndOfDose, 0, 0, 0});
    expected.push_back(Batch(r));
  }
  for (int k = 0; k < 2; ++k) EXPECT_EQ(ClientReceived(k), expected) << "client " << k;
}

// A tick with more records than a peer's buffer holds goes out alone, after
// the doses held before it and without waiting for the flush.
TEST_F(TransportLoopback, ADoseTooBigForAPeerBufferGoesAloneAfterTheHeldOnes) {
  HostTwoClients();
  InPlay();
  Transport.FlushCounter = 1;
  (void)play::QueueEvent(kEventChangeState, 1, kStateShot, 0);
  HostTick(1, 0);
  constexpr int kBig = kPeerBatchRecords + 100;
  Words big;
  for (int i = 0; i < kBig; ++i) {
    (void)play::QueueEvent(kEventAction, i % 50, 1, i);
    big.insert(big.end(), {kEventAction, std::uint32_t(i % 50), 1, std::uint32_t(i)});
  }
  big.insert(big.end(), {iEndOfDose, 0, 0, 0});
  HostTick(2, 0);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const std::vector<Words> got = ClientReceived(k);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Batch({kEventChangeState, 1, std::uint32_t(kStateShot), 0, iEndOfDose, 0, 0, 0}));
    EXPECT_EQ(got[1], Batch(big));
  }
}

// A record from one client reaches the other inside the host's next batch,
// after the host's own records of the tick; it never goes back to its sender.
TEST_F(TransportLoopback, TheHostForwardsAClientsRecordsToTheOtherAfterItsOwn) {
  HostTwoClients();
  InPlay();
  PlayState.TargetTick = 5000;
  const Words fromAnn =
      Batch({kEventAction, 5, 1, 2, kEventChangeState, 7, std::uint32_t(kStateShot), std::uint32_t(slot_[0])});
  ASSERT_EQ(net::DP_Send(&peers_[0], std::uint32_t(4 * fromAnn.size()), fromAnn.data(), nullptr, nullptr, kNetSendFlags,
                         kNetSendTimeoutMs),
            0);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return Transport.PeerEventQueues[slot_[0]].count == 2; }, 10000, net::NetPump));
  (void)play::QueueEvent(kEventChangeState, 9, kStateShot, 0);
  Points.Score = 300;
  HostTick(240, 1);
  const Words own = {kEventChangeState, 9, std::uint32_t(kStateShot), 0};
  const Words tail = {iActionPC, 51, 5000, 60, iActionPoints, 51, 300, 0, iEndOfDose, 0, 0, 0};
  Words toBob = {24};
  toBob.insert(toBob.end(), own.begin(), own.end());
  toBob.insert(toBob.end(), fromAnn.begin() + 1, fromAnn.end());
  toBob.insert(toBob.end(), tail.begin(), tail.end());
  Words toAnn = {16};
  toAnn.insert(toAnn.end(), own.begin(), own.end());
  toAnn.insert(toAnn.end(), tail.begin(), tail.end());
  const std::vector<Words> bob = ClientReceived(1);
  ASSERT_EQ(bob.size(), 1u);
  EXPECT_EQ(bob[0], toBob);
  const std::vector<Words> ann = ClientReceived(0);
  ASSERT_EQ(ann.size(), 1u);
  EXPECT_EQ(ann[0], toAnn);
  EXPECT_EQ(Transport.PeerEventQueues[slot_[0]].count, 0);
}

// During play the host holds its doses and sends the 31 ticks since the last
// flush in one packet, one dose closed by an end of dose for each tick that had
// records; the client applies one dose a tick.
TEST_F(TransportLoopback, ThirtyOneTicksGoInOnePacketThatAClientAppliesADoseATick) {
  HostTwoClients();
  InPlay();
  Transport.FlushCounter = 1;  // as the start wait's last call leaves it
  Words expected = {0};
  std::vector<std::int32_t> scores;
  for (int t = 1; t <= 31; ++t) {
    if (t % 3 != 0) {
      Points.Score = 10 * t;
      scores.push_back(Points.Score);
      expected.insert(expected.end(), {iActionPoints, 51, std::uint32_t(Points.Score), 0, iEndOfDose, 0, 0, 0});
    }
    HostTick(std::uint64_t(t), 0);
    if (t == 30) {
      for (int k = 0; k < 2; ++k) EXPECT_TRUE(ClientReceived(k).empty()) << "a packet before the 31st tick";
    }
  }
  expected[0] = std::uint32_t(expected.size() - 1);
  std::vector<Words> got[2] = {ClientReceived(0), ClientReceived(1)};
  for (const auto& g : got) {
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0], expected);
  }

  // Bob's side: the packet arrives at once, its doses are applied one a tick.
  const Words packet = got[1][0];
  net::RenewEventTransport();
  play::RenewGameEvents();
  play::RenewPlayState();
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  PlayState.LocalPlayerId = slot_[1];
  net::OnNetworkMessage(kNetEventMessage, std::uint32_t(4 * packet.size()), packet.data(), nullptr, &GameNetSession);
  for (std::size_t tick = 0; tick < scores.size(); ++tick) {
    play::MergeRemoteEvents();
    play::ApplyEvents();
    EXPECT_EQ(PlayState.HostScore, scores[tick]) << "tick " << tick;
  }
  play::MergeRemoteEvents();
  EXPECT_EQ(GameEvents.DeferredEventQueue.count, 0);
}

// The host answers a status request as slot 3 and asks every active peer with
// its own clock; a client answers with its game state and its id.
TEST_F(TransportLoopback, StatusRequestsAndRepliesNameTheirSenders) {
  HostTwoClients();
  Transport.NetClock = 321;
  const Words request = {iGetStatus, 1234, std::uint32_t(slot_[0]), 0};
  ASSERT_EQ(net::DP_Send(&peers_[0], 16, request.data(), nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs), 0);
  ASSERT_TRUE(trxtest::PumpUntil([&] { return !g_received[&peers_[0]].empty(); }, 10000, net::NetPump));
  net::SendStatusRequests();
  EXPECT_EQ(Transport.StatusAwaited[slot_[0]], 1);
  EXPECT_EQ(Transport.StatusAwaited[slot_[1]], 1);
  const std::vector<Words> ann = ClientReceived(0), bob = ClientReceived(1);
  EXPECT_EQ(ann, (std::vector<Words>{{iStatusReply, 1, 1234, 3}, {iGetStatus, 321, 0, 0}}));
  EXPECT_EQ(bob, (std::vector<Words>{{iGetStatus, 321, 0, 0}}));
}

std::int32_t g_state = 0;

TEST_F(TransportLoopback, AClientAnswersAStatusRequestWithItsStateAndId) {
  Host(peers_[0], "Host");
  Join(GameNetSession, "Kid");
  net::SetNetCallback(&peers_[0], Record);
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  PlayState.LocalPlayerId = 2;
  TransportHooks hooks{};
  hooks.gameState = [] { return g_state; };
  net::SetTransportHooks(hooks);
  const struct {
    std::int32_t gameState;
    std::uint32_t answer;
  } cases[] = {{2, 2}, {5, 1}, {11, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gameState);
    g_state = c.gameState;
    const Words request = {iGetStatus, 77, 0, 0};
    ASSERT_EQ(net::DP_Send(&peers_[0], 16, request.data(), nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs), 0);
    ASSERT_TRUE(trxtest::PumpUntil([&] { return !g_received[&peers_[0]].empty(); }, 10000, net::NetPump));
    EXPECT_EQ(g_received[&peers_[0]], (std::vector<Words>{{iStatusReply, c.answer, 77, 2}}));
    g_received[&peers_[0]].clear();
  }
}

}  // namespace

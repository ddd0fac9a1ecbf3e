// A fixture level played by a host and its client in two processes on 127.0.0.1:
// the set-up from the network item to the start of play, then ticks of play in
// both, the host's doses coalesced and applied one a tick on the client. After
// the same ticks both hold the same element states and each other's score.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "net/event_transport.h"
#include "shell/game_state.h"
#include "shell/netui/network_setup.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/setup_flow.h"
#include "tests/world/behaviour_world.h"
#include "world/behaviour/step.h"
#include "world/play/apply_events.h"
#include "world/scoring/points.h"

namespace {

constexpr int kTicks = 200;
constexpr int kFlyers = 4;
constexpr int kElements = kFlyers + 1;  // the flyers, then a target the host shoots every tick
// Past the elements compared: what the client shoots when it scores, for its
// points are paid by hits of its own.
constexpr int kClientTarget = kElements;

// Element fields that the host's records and the shared behaviours decide.
struct ElementState {
  std::int32_t active, action, power, hits, shooter, speed, flyFrame, dropStep;
  float x, y;
};
struct Snapshot {
  ElementState elements[kElements];
  std::int32_t hostScore;  // the client's copy of the host's score
  std::int32_t ownScore;
};

Snapshot Take() {
  Snapshot s{};
  for (int i = 0; i < kElements; ++i) {
    const Element& e = ElementTable[i];
    s.elements[i] = {e.Active,   e.Action, e.Power, e.HitsReceived, e.LastShooter, e.Speed, e.FlyFrame,
                     e.DropStep, e.X,      e.Y};
  }
  s.hostScore = PlayState.HostScore;
  s.ownScore = Points.Score;
  return s;
}

class InStep : public BehaviourWorld {
 protected:
  // The same level in both processes, built after the set-up has reset the play state.
  void BuildLevel() {
    spawning::FreeAllElements();
    actors::RenewActorDefs();
    level::RenewLevelObjects();
    const int bird = AddActor("BIRD");
    SetFly(bird, {3, 4, 5, 6});
    for (int i = 0; i < kFlyers; ++i) {
      const int e = AddElement(bird, kActionFly, 300.0f + 40.0f * float(i), 150.0f + 30.0f * float(i));
      ElementTable[e].Speed = std::int16_t(i % 2 ? 4 : -4);
      ElementTable[e].Tempo = std::int16_t(2 + i);
    }
    const int post = AddActor("POST");
    AddElement(post, kActionNothing, 320.0f, 400.0f);
    AddElement(post, kActionNothing, 420.0f, 400.0f);
    for (int i = 0; i <= kClientTarget; ++i) ElementTable[i].OwnerPlayer = -1;
    os::SeedRand(1);
    PlayState.LogicTick = 0;
    PlayState.ShellFlags.TickAdvanced = 1;
    PlayState.ShellFlags.TickScale = 1.0f;
    InputLayer.MouseX = InputLayer.MouseY = -1000;
    // Play proper: no overlay, the clock running, so the host coalesces its doses.
    PlayState.MenuOverlay = 0;
    PlayState.WaitingForPeers = 0;
    PlayState.RoundSeconds = 60;
    Points.Score = Transport.LastSentScore = 0;
  }

  // One tick as the round runs it. The client's first tick has no dose yet:
  // the host's first dose is what its own first tick queued.
  static void PlayTick(int t, bool host) {
    PlayState.LogicTick = std::uint64_t(t);
    if (host || t > 0) {
      play::MergeRemoteEvents();
      play::ApplyEvents();
    }
    behaviour::UpdateAllElements();
    if (host) {
      (void)play::QueueEvent(kEventChangeState, kFlyers, kStateShot, t);
      if (t % 13 == 5) (void)play::QueueEvent(kEventAction, (t / 13) % kFlyers, kActionFly, (t / 13) % 2 ? 5 : -5);
      if (t % 9 == 4 && t < kTicks - 1) Points.Score += 25;  // the last dose is never applied by either side
    } else if (t % 7 == 3) {
      (void)play::QueueEvent(kEventChangeState, kClientTarget, kStateShot, PlayState.LocalPlayerId);
      Points.Score += 10;
    }
    play::MergeLocalEvents();
    PlayState.ShellFlags.UpdateCallCount = std::uint64_t(t + 1);
    net::SendEvents(0);
    GameEvents.LocalEventQueue.count = 0;
  }

  static bool DosePending() {
    std::lock_guard<std::mutex> lock(RemoteEventLock);
    return GameEvents.RemoteEventQueue.count > 0 || GameEvents.DeferredEventQueue.count > 0;
  }

  // The client's whole game; the exit status says where it failed.
  int RunClient(std::uint16_t port, int out) {
    trxtest::StartSetup("Kid");
    if (!trxtest::RunSetup(trxtest::ClientDialogs(port))) return 10 + NetSetup.NetSetupState;
    if (PlayState.NetSpeedPercent != 120) return 20;
    BuildLevel();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int t = 0; t < kTicks;) {
      if (std::chrono::steady_clock::now() > end || Transport.ConnectionLost) return 30;
      net::NetPump();
      if (t == 0 || DosePending()) {
        PlayTick(t, false);
        ++t;
      }
      // Slower than the host: the next packet comes while doses of the last one wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    Snapshot s = Take();
    if (write(out, &s, sizeof s) != ssize_t(sizeof s)) return 40;
    // Stay until the host has our score and closes.
    trxtest::PumpUntil([] { return GameNetSession.connectionCount < 0; }, 10000, net::NetPump);
    return 0;
  }
};

void ExpectSameElement(const ElementState& host, const ElementState& client, int slot) {
  SCOPED_TRACE(testing::Message() << "element " << slot);
  EXPECT_EQ(client.active, host.active);
  EXPECT_EQ(client.action, host.action);
  EXPECT_EQ(client.power, host.power);
  EXPECT_EQ(client.hits, host.hits);
  EXPECT_EQ(client.shooter, host.shooter);
  EXPECT_EQ(client.speed, host.speed);
  EXPECT_EQ(client.flyFrame, host.flyFrame);
  EXPECT_EQ(client.dropStep, host.dropStep);
  // The client steers towards the host's positions rather than jumping to them.
  EXPECT_NEAR(client.x, host.x, 2.0f);
  EXPECT_NEAR(client.y, host.y, 2.0f);
}

TEST_F(InStep, AFixtureLevelTicksAlikeOnTheHostAndItsClient) {
  std::uint16_t port = trxtest::FreeGamePort(38000);
  ASSERT_NE(port, 0);
  int fromClient = -1;
  const pid_t child = trxtest::ForkClient(true, &fromClient, [&](int out) { return RunClient(port, out); });
  ASSERT_GE(child, 0);

  trxtest::StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  WorldOptions.GameOptions.netSpeed = 120;
  ASSERT_TRUE(trxtest::RunSetup(trxtest::HostDialogs("Kid"))) << "state " << NetSetup.NetSetupState;
  EXPECT_EQ(PlayState.NetSpeedPercent, 120) << "the host flies at the speed it sent";
  BuildLevel();
  for (int t = 0; t < kTicks; ++t) {
    PlayTick(t, true);
    net::NetPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const Snapshot host = Take();
  net::FlushPeerBatches();

  Snapshot client{};
  std::size_t got = 0;
  EXPECT_TRUE(trxtest::PumpUntil(
      [&] {
        ssize_t n = read(fromClient, reinterpret_cast<char*>(&client) + got, sizeof client - got);
        if (n > 0) got += std::size_t(n);
        return got == sizeof client;
      },
      30000, net::NetPump));
  close(fromClient);
  if (got == sizeof client) {
    EXPECT_EQ(host.elements[kFlyers].hits, kTicks - 1) << "every dose but the last applied";
    for (int i = 0; i < kElements; ++i) ExpectSameElement(host.elements[i], client.elements[i], i);
    EXPECT_EQ(client.hostScore, host.ownScore);
    EXPECT_GT(client.ownScore, 0);
    // The client's score reaches the host.
    EXPECT_TRUE(trxtest::PumpUntil(
        [&] {
          play::MergeRemoteEvents();
          play::ApplyEvents();
          return PeerScores[0] == client.ownScore;
        },
        5000, net::NetPump))
        << PeerScores[0] << " against " << client.ownScore;
  }

  const int status = trxtest::CloseHostAndReapClient(child, 15);
  scoring::RenewPoints();  // the scores would reach the next test's processes
  spawning::FreeAllElements();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

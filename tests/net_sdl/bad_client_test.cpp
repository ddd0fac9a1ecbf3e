// A host, an honest client and a malicious one in three processes on 127.0.0.1.
// The malicious client sends one batch of far more records than a tick may
// carry, then a flood of packets that are no packet of the game: the honest
// client's round goes on, and the host's log keeps a few lines of the flood.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/localised_text.h"
#include "net/event_transport.h"
#include "net/join_host.h"
#include "net/session_layer.h"
#include "os/session.h"
#include "shell/game_state.h"
#include "tests/net_sdl/loopback.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTicks = 240;
constexpr std::uint32_t kBigBatchRecords = 1200;
constexpr int kFloodPackets = 2000;
constexpr int kHonestExitLost = 20, kHonestExitSilent = 21;

template <typename Pred>
bool Await(Pred done, int realMs = 10000) {
  const auto end = Clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (Clock::now() > end) return false;
    net::NetPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void Start() {
  net::NetStartup();
  os::SetEnumBroadcastTarget("127.0.0.1");
  play::RenewPlayState();
  play::RenewGameEvents();
  net::RenewEventTransport();
  SetDefaultLocalisedTexts();
}

// Joins the host at 127.0.0.1:port under `name`; 0 when connected.
int Join(std::uint16_t port, const char* name) {
  os::StopSessions();  // the fork's copy of the parent's sockets, dropped unread
  Start();
  char16_t wide[8];
  net::WidenText(wide, name, 8);
  if (net::DP_Create(&GameNetSession, 0, 0, 1, wide, 1, 0) != 0) return 10;
  char text[32];
  std::snprintf(text, sizeof text, "127.0.0.1:%u", port);
  if (net::DP_EnumHosts(&GameNetSession, text, 0, 0, &GameNetSession.hostList, &GameNetSession.clientOperationHandle,
                        10000) != 0)
    return 11;
  if (!Await([] { return GameNetSession.hostList != nullptr; })) return 12;
  net::DP_StopAsync(&GameNetSession, &GameNetSession.clientOperationHandle, 0);
  if (net::CopyHost(GameNetSession.hostList, &GameNetSession) != 0) return 13;
  net::FreeHostList(&GameNetSession.hostList);
  if (net::DP_Conect(&GameNetSession, GameNetSession.sessionName, u"") != 0) return 14;
  if (!Await([] { return GameNetSession.connectionCount != -1; }) || GameNetSession.connectionCount != 1) return 15;
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  return 0;
}

bool WaitForGo(int in) {
  char byte = 0;
  return Await([&] { return read(in, &byte, 1) == 1; }, 20000);
}

// The honest client takes the host's doses as its ticks would, and watches for
// the host's last tick.
int RunHonest(std::uint16_t port, int in) {
  if (int r = Join(port, "Kid")) return r;
  if (!WaitForGo(in)) return 16;
  bool lastSeen = false;
  Await(
      [&] {
        std::lock_guard<std::mutex> lock(RemoteEventLock);
        for (int i = 0; i < GameEvents.RemoteEventQueue.count; ++i) {
          const GameEvent& e = GameEvents.RemoteEventQueue.events[i];
          if (e.type == kEventSetPosition && e.a == kTicks - 1) lastSeen = true;
        }
        GameEvents.RemoteEventQueue.count = 0;
        return lastSeen || Transport.ConnectionLost;
      },
      30000);
  if (Transport.ConnectionLost) return kHonestExitLost;
  if (!lastSeen) return kHonestExitSilent;
  Await([] { return GameNetSession.connectionCount < 0; });
  return 0;
}

// The malicious client: one oversized batch in its own name, then the flood.
int RunBad(std::uint16_t port, int in) {
  if (int r = Join(port, "Bad")) return r;
  if (!WaitForGo(in)) return 16;
  std::vector<std::uint32_t> batch(1 + 4 * kBigBatchRecords);
  batch[0] = 4 * kBigBatchRecords;
  for (std::uint32_t r = 0; r < kBigBatchRecords; ++r) {
    batch[1 + 4 * r] = kEventNewPosition;
    batch[2 + 4 * r] = r;
  }
  net::DP_Send(&GameNetSession, std::uint32_t(4 * batch.size()), batch.data(), nullptr, nullptr, kNetSendFlags,
               kNetSendTimeoutMs);
  const std::uint8_t junk[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < kFloodPackets; ++i) {
    net::DP_Send(&GameNetSession, sizeof junk, junk, nullptr, nullptr, kNetSendFlags, kNetSendTimeoutMs);
    if (i % 100 == 0) net::NetPump();
  }
  Await([] { return GameNetSession.guaranteedSendsOpen == 0; }, 20000);
  Await([] { return GameNetSession.connectionCount < 0; }, 20000);
  return 0;
}

pid_t Fork(int (*client)(std::uint16_t, int), std::uint16_t port, int* go) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[1]);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    _exit(client(port, ends[0]));
  }
  close(ends[0]);
  *go = ends[1];
  return child;
}

int CountLines(const std::string& path, const char* with) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(with) != std::string::npos;
  return n;
}

TEST(BadClient, AnOversizedBatchAndAFloodLeaveTheHonestClientInItsRound) {
  Start();
  char16_t name[8];
  net::WidenText(name, "Host", 8);
  std::uint16_t port = 0;
  for (int i = 0; i < 200 && !port; ++i) {
    const auto candidate = std::uint16_t(30000 + (getpid() * 11 + i) % 20000);
    ASSERT_EQ(net::DP_Create(&GameNetSession, 1, 0, 4, name, 1, candidate), 0);
    if (net::DP_Conect(&GameNetSession, u"Gallery", u"") == 0) port = candidate;
  }
  ASSERT_NE(port, 0);
  net::SetSessionLocked(&GameNetSession, 0);
  int goHonest = -1, goBad = -1;
  const pid_t honest = Fork(RunHonest, port, &goHonest);
  ASSERT_GE(honest, 0);
  ASSERT_TRUE(Await([] { return GameNetSession.connectionCount == 1; }));
  const pid_t bad = Fork(RunBad, port, &goBad);
  ASSERT_GE(bad, 0);
  ASSERT_TRUE(Await([] { return GameNetSession.connectionCount == 2; }));

  PlayState.IsNetHost = 1;
  WorldOptions.SinglePlayer = 0;
  net::SetSessionLocked(&GameNetSession, 1);
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  net::BuildPeerSlots();
  const int honestSlot = std::strcmp(PeerNames[0], "Kid") == 0 ? 0 : 1;
  const int badSlot = 1 - honestSlot;
  ASSERT_STREQ(PeerNames[badSlot], "Bad");

  // The host's log goes to a file while the round runs.
  const std::string log = std::string(std::getenv("TRX_TEST_TMP") ? std::getenv("TRX_TEST_TMP") : "/tmp") +
                          "/bad_client_" + std::to_string(getpid()) + ".txt";
  std::fflush(stderr);
  const int savedErr = dup(2);
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(logFd, 0);
  dup2(logFd, 2);
  close(logFd);

  ASSERT_EQ(write(goHonest, "g", 1), 1);
  ASSERT_EQ(write(goBad, "g", 1), 1);
  // Ticks of play: each its own record, merged and sent as the round tick does.
  PlayState.RoundSeconds = 60;
  PlayState.WaitingForPeers = 0;
  PlayState.MenuOverlay = 0;
  auto next = Clock::now();
  for (int tick = 0; tick < kTicks; ++tick) {
    std::this_thread::sleep_until(next);
    next += std::chrono::milliseconds(16);
    net::NetPump();
    PlayState.ShellFlags.UpdateCallCount = std::uint64_t(tick + 1);
    play::MergeRemoteEvents();
    GameEvents.ApplyQueue.count = 0;
    (void)play::QueueApplyEvent(kEventSetPosition, tick, 0, 0);
    net::SendEvents(tick == kTicks - 1 ? 1 : 0);
  }
  GameEvents.ApplyQueue.count = 0;
  const int honestStatus = trxtest::WaitForChild(honest, 40, net::NetPump);
  const std::uint8_t honestActive = PeerPresent[honestSlot];
  std::int32_t closeStep = 0;
  while (!net::NetCloseStep(&GameNetSession, &closeStep, kNetCloseTimeoutMs)) net::NetPump();
  const int badStatus = trxtest::WaitForChild(bad, 30, net::NetPump);
  std::fflush(stderr);
  dup2(savedErr, 2);
  close(savedErr);
  close(goHonest);
  close(goBad);

  EXPECT_EQ(honestActive, 1);
  EXPECT_GT(Transport.RelayDropped[badSlot], 0u) << "the host relayed the whole oversized batch";
  EXPECT_EQ(Transport.RelayDropped[honestSlot], 0u);
  ASSERT_TRUE(WIFEXITED(honestStatus));
  EXPECT_EQ(WEXITSTATUS(honestStatus), 0) << "20: the honest client lost its round; 21: the host's ticks stopped";
  ASSERT_TRUE(WIFEXITED(badStatus));
  // Each refused packet of the flood would be a line; a burst and counts remain.
  const int refused = CountLines(log, "refused");
  EXPECT_GE(refused, 1);
  EXPECT_LE(refused, 40) << "lines about refused packets, in " << log;
  if (!HasFailure()) std::remove(log.c_str());
  net::NetShutdown();
  net::RenewEventTransport();
  play::RenewPlayState();
  play::RenewGameEvents();
}

}  // namespace

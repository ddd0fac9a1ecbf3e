// A host, an honest client and a malicious one in three processes on 127.0.0.1.
// The malicious client sends one batch of far more records than a tick may
// carry, then a flood of packets that are no packet of the game: the honest
// client's round goes on, and the host's log keeps a few lines of the flood.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/net_sdl/game_peers.h"
#include "tests/net_sdl/loopback.h"

namespace {

using Clock = std::chrono::steady_clock;
using trxtest::Await;
using trxtest::WaitForGo;

constexpr int kTicks = 240;
constexpr std::uint32_t kBigBatchRecords = 1200;
constexpr int kFloodPackets = 2000;
constexpr int kHonestExitLost = 20, kHonestExitSilent = 21;

// The honest client takes the host's doses as its ticks would, and watches for
// the host's last tick.
int RunHonest(std::uint16_t port, int in) {
  if (int r = trxtest::JoinGame(port, "Kid")) return r;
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
  if (int r = trxtest::JoinGame(port, "Bad")) return r;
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

TEST(BadClient, AnOversizedBatchAndAFloodLeaveTheHonestClientInItsRound) {
  trxtest::GameOfThree game;
  ASSERT_NO_FATAL_FAILURE(game.Start(RunHonest, RunBad, "Bad"));
  const int honestSlot = game.honestSlot, badSlot = game.badSlot;
  // The host's log goes to a file while the round runs.
  trxtest::ErrorLog errors("bad_client");
  const std::string& log = errors.Path();
  ASSERT_EQ(write(game.goHonest, "g", 1), 1);
  ASSERT_EQ(write(game.goBad, "g", 1), 1);
  game.Play(kTicks, [] {});
  game.End();
  errors.Restore();
  const int honestStatus = game.honestStatus, badStatus = game.badStatus;

  EXPECT_EQ(game.honestPresent, 1);
  EXPECT_GT(Transport.RelayDropped[badSlot], 0u) << "the host relayed the whole oversized batch";
  EXPECT_EQ(Transport.RelayDropped[honestSlot], 0u);
  ASSERT_TRUE(WIFEXITED(honestStatus));
  EXPECT_EQ(WEXITSTATUS(honestStatus), 0) << "20: the honest client lost its round; 21: the host's ticks stopped";
  ASSERT_TRUE(WIFEXITED(badStatus));
  // Each refused packet of the flood would be a line; a burst and counts remain.
  const int refused = trxtest::CountLines(log, "refused");
  EXPECT_GE(refused, 1);
  EXPECT_LE(refused, 40) << "lines about refused packets, in " << log;
  if (!HasFailure()) std::remove(log.c_str());
  trxtest::StopPeer();
}

}  // namespace

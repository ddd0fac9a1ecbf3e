// A host, an honest client and a lying one in three processes on 127.0.0.1.
// The liar claims a score that no hit of its own earned, reports hits and kills
// in the honest player's name, and floods the host in bursts. The honest client
// takes what the host relays in bursts too, as a client whose frames come late
// does. Its round runs to the host's last tick; every copy ends with the honest
// scores, and none shows the liar's points or its forgeries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/net_sdl/game_peers.h"
#include "tests/net_sdl/loopback.h"
#include "world/level/object.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

namespace {

using Clock = std::chrono::steady_clock;
using trxtest::Await;

constexpr int kTicks = 360;
constexpr int kHonestHits = 12;
constexpr std::int32_t kPointsAHit = 50;
constexpr std::int32_t kHostScore = 300;
constexpr std::int32_t kLie = 133997;
constexpr int kLieRecords = 300;  // a batch of the flood
constexpr int kLieBatchesABurst = 3;
constexpr int kBurstMs = 48;
constexpr int kDrainMs = 150;  // the honest client takes its queue this seldom
constexpr int kTarget = 7;     // an element slot the hits name

enum HonestExit { kLost = 20, kSilent = 21, kLiarScoreShown = 22, kForgeryShown = 23, kHostScoreMissing = 24 };

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The go byte carries the receiver's peer slot, and the other client's.
bool WaitForSlots(int in, std::int32_t* own, std::int32_t* other) {
  char bytes[2] = {};
  int got = 0;
  if (!Await(
          [&] {
            if (read(in, bytes + got, 1) == 1) ++got;
            return got == 2;
          },
          20000))
    return false;
  *own = bytes[0] - '0';
  *other = bytes[1] - '0';
  return true;
}

bool NamesAsShooter(const GameEvent& e, std::int32_t player) {
  if (e.type == kEventChangeState && (e.b == kStateShot || e.b == kStateBurnHit)) return e.c == player;
  if (e.type == kEventAction && (e.b == kActionFallDown || e.b == kActionBurned)) return e.c >> 8 == player;
  return false;
}

// The honest client: a hit and its points every tenth tick through the real
// send path; the host's records taken every kDrainMs.
int RunHonest(std::uint16_t port, int in) {
  if (int r = trxtest::JoinGame(port, "Kid")) return r;
  std::int32_t liar = -1;
  if (!WaitForSlots(in, &PlayState.LocalPlayerId, &liar)) return 16;
  bool lastSeen = false, liarScore = false, forged = false;
  std::int32_t hostScore = -1;
  auto drain = Clock::now() + std::chrono::milliseconds(kDrainMs);
  for (int tick = 0; !lastSeen && !Transport.ConnectionLost && tick < 3000; ++tick) {
    net::NetPump();
    if (tick % 10 == 0 && tick / 10 < kHonestHits) {
      (void)play::QueueEvent(kEventChangeState, kTarget, kStateShot, PlayState.LocalPlayerId);
      Points.Score += kPointsAHit;
      net::SendEvents(0);
      GameEvents.LocalEventQueue.count = 0;
    }
    if (Clock::now() >= drain) {
      drain = Clock::now() + std::chrono::milliseconds(kDrainMs);
      std::lock_guard<std::mutex> lock(RemoteEventLock);
      for (int i = 0; i < GameEvents.RemoteEventQueue.count; ++i) {
        const GameEvent& e = GameEvents.RemoteEventQueue.events[i];
        if (e.type == kEventSetPosition && e.a == kTicks - 1) lastSeen = true;
        if (e.type == iActionPoints && e.a == liar && e.b != 0) liarScore = true;
        if (e.type == iActionPoints && e.a == kHostPlayerId) hostScore = e.b;
        forged = forged || NamesAsShooter(e, PlayState.LocalPlayerId);
      }
      GameEvents.RemoteEventQueue.count = 0;
    }
    Sleep(16);
  }
  if (Transport.ConnectionLost) return kLost;
  if (!lastSeen) return kSilent;
  if (liarScore) return kLiarScoreShown;
  if (forged) return kForgeryShown;
  if (hostScore != kHostScore) return kHostScoreMissing;
  Await([] { return GameNetSession.connectionCount < 0; });
  return 0;
}

// The liar: bursts of batches that claim a score, kill and hit in the honest
// player's name, and fill the rest with positions.
int RunLiar(std::uint16_t port, int in) {
  if (int r = trxtest::JoinGame(port, "Evil")) return r;
  std::int32_t own = -1, honest = -1;
  if (!WaitForSlots(in, &own, &honest)) return 16;
  const std::uint32_t lies[][4] = {
      {iActionPoints, std::uint32_t(own), std::uint32_t(kLie), 0},
      {kEventAction, kTarget, kActionFallDown, std::uint32_t(256 * honest)},
      {kEventChangeState, kTarget, kStateShot, std::uint32_t(honest)},
      {kEventChangeState, kTarget, kStateBurnHit, std::uint32_t(honest)},
  };
  constexpr int kLies = sizeof lies / sizeof lies[0];
  std::vector<std::uint32_t> batch(1 + 4 * kLieRecords);
  batch[0] = 4 * kLieRecords;
  for (int r = 0; r < kLieRecords; ++r) {
    const std::uint32_t position[4] = {kEventSetPosition, kTarget, 100, 100};
    std::memcpy(&batch[1 + 4 * r], r < kLies ? lies[r] : position, 16);
  }
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < end) {
    for (int b = 0; b < kLieBatchesABurst; ++b)
      net::DP_Send(&GameNetSession, std::uint32_t(4 * batch.size()), batch.data(), nullptr, nullptr, kNetSendFlags,
                   kNetSendTimeoutMs);
    const auto next = Clock::now() + std::chrono::milliseconds(kBurstMs);
    while (Clock::now() < next) {
      net::NetPump();
      Sleep(2);
    }
  }
  Await([] { return GameNetSession.guaranteedSendsOpen == 0; }, 20000);
  Await([] { return GameNetSession.connectionCount < 0; }, 20000);
  return 0;
}

TEST(LyingClient, TheHonestRoundRunsWithTheHonestScoresAndNoneOfTheLiarsPoints) {
  trxtest::GameOfThree game;
  ASSERT_NO_FATAL_FAILURE(game.Start(RunHonest, RunLiar, "Evil"));
  const int honestSlot = game.honestSlot, liarSlot = game.badSlot;
  trxtest::ErrorLog errors("lying_client");
  const char slots[2][2] = {{char('0' + honestSlot), char('0' + liarSlot)},
                            {char('0' + liarSlot), char('0' + honestSlot)}};
  ASSERT_EQ(write(game.goHonest, slots[0], 2), 2);
  ASSERT_EQ(write(game.goBad, slots[1], 2), 2);
  // The element the honest hits name flies in the host's world.
  spawning::FreeAllElements();
  Elements.ElementCount = kTarget + 1;
  ElementTable[kTarget].Action = kActionFly;
  // The scores the host would apply are kept.
  Points.Score = kHostScore;
  std::int32_t applied[kPeerCount] = {-1, -1, -1};
  game.Play(kTicks, [&] {
    for (int i = 0; i < GameEvents.ApplyQueue.count; ++i) {
      const GameEvent& e = GameEvents.ApplyQueue.events[i];
      if (e.type == iActionPoints && e.a >= 0 && e.a < kPeerCount) applied[e.a] = e.b;
    }
  });
  game.End();
  spawning::FreeAllElements();
  errors.Restore();
  const int honestStatus = game.honestStatus, liarStatus = game.badStatus;

  EXPECT_EQ(game.honestPresent, 1) << "the host dropped the honest client";
  EXPECT_EQ(applied[honestSlot], kHonestHits * kPointsAHit) << "the host's copy of the honest score";
  EXPECT_LE(applied[liarSlot], 0) << "the host took the liar's score";
  EXPECT_GT(Transport.PointsRefused[liarSlot], 0u);
  EXPECT_EQ(Transport.PointsRefused[honestSlot], 0u);
  EXPECT_GT(Transport.RelayDropped[liarSlot], 0u) << "the host relayed the whole flood";
  EXPECT_EQ(Transport.RelayDropped[honestSlot], 0u);
  ASSERT_TRUE(WIFEXITED(honestStatus));
  EXPECT_EQ(WEXITSTATUS(honestStatus), 0) << "20: the honest client lost its round; 21: the host's ticks stopped; "
                                             "22: it was shown the liar's score; 23: hits in its own name; "
                                             "24: the host's score did not reach it";
  ASSERT_TRUE(WIFEXITED(liarStatus));
  // A line for each refused record would fill the log; bursts and counts remain.
  const int lines = trxtest::CountLines(errors.Path(), "net: ");
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 200) << "lines about refused records, in " << errors.Path();
  if (!HasFailure()) std::remove(errors.Path().c_str());
  trxtest::StopPeer();
}

}  // namespace

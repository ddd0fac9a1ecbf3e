// A host and a lying client in two processes on 127.0.0.1. The liar earns a
// score with one real hit, then forges a hundred hit records of one kind and
// claims the score that a hundred hits would allow. The host keeps the score it
// earned. A second case: the hits of one round allow nothing in the next.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "shell/netui/network_setup.h"
#include "tests/net_sdl/game_peers.h"
#include "tests/net_sdl/setup_flow.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

namespace {

// The host's world: a flyer, a falling one, an egg, a layer that stands and
// one already shot away.
constexpr std::int32_t kFlyer = 0, kFalling = 1, kEgg = 2, kNoElement = 900;
constexpr std::int32_t kStanding = 0, kShotAway = 1;
constexpr std::int32_t kEarned = 50;  // what a real hit paid
constexpr int kForgeries = 100;
constexpr int kRoundRow = -1;  // the go byte of the case of two rounds

enum LiarExit { kNoGo = 16, kNoRoundTwo = 17 };

struct Forgery {
  const char* what;
  std::uint32_t rec[4];  // rec[3] of kOwn names the liar
};
constexpr std::uint32_t kOwn = 0xFFFFFFFFu;
const Forgery kForgeryRows[] = {
    {"shots at an element that does not exist", {kEventChangeState, kNoElement, kStateShot, kOwn}},
    {"burning hits on a falling element", {kEventChangeState, kFalling, kStateBurnHit, kOwn}},
    {"a hundred shots at one flyer at once", {kEventChangeState, kFlyer, kStateShot, kOwn}},
    {"shot-downs of the flyer", {kEventChangeState, kFlyer, kStateShotDown, kOwn}},
    {"eggs", {kEventChangeState, kEgg, kStateEgg, std::uint32_t(kNoValue)}},
    {"falls of a layer already shot away", {kEventChangeState, kShotAway, kStateHitLayer, 0}},
    {"a hundred falls of the standing layer", {kEventChangeState, kStanding, kStateHitLayer, 0}},
    {"angels of the flyer", {kEventAction, kFlyer, kActionAngel, 5}},
    {"kills of the flyer in its own name", {kEventAction, kFlyer, kActionFallDown, kOwn}},
};

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SendBatch(const std::vector<std::uint32_t>& records) {
  std::vector<std::uint32_t> batch(1 + records.size());
  batch[0] = std::uint32_t(records.size());
  std::copy(records.begin(), records.end(), batch.begin() + 1);
  net::DP_Send(&GameNetSession, std::uint32_t(4 * batch.size()), batch.data(), nullptr, nullptr, kNetSendFlags,
               kNetSendTimeoutMs);
  trxtest::Await([] { return GameNetSession.guaranteedSendsOpen == 0; }, 5000);
  Sleep(100);  // the next batch comes in a later tick of the host's
}

std::vector<std::uint32_t> Hit(std::int32_t own, std::int32_t element) {
  return {kEventChangeState, std::uint32_t(element), kStateShot, std::uint32_t(own)};
}
std::vector<std::uint32_t> Score(std::int32_t own, std::int64_t score) {
  return {iActionPoints, std::uint32_t(own), std::uint32_t(score), 0};
}

// A score that the forged records would allow, were each a hit.
std::int64_t Claimed() { return kEarned + kForgeries * scoring::HitAllowance(); }

// The liar: a real hit and its points, then the forgeries, then the claim. In
// the case of two rounds: hits on three elements and their points, then, once
// the host's second round has begun, a score without a hit.
int RunLiar(std::uint16_t port, int in) {
  if (int r = trxtest::JoinGame(port, "Evil")) return r;
  char go[2] = {};
  int got = 0;
  if (!trxtest::Await(
          [&] {
            if (read(in, go + got, 1) == 1) ++got;
            return got == 2;
          },
          20000))
    return kNoGo;
  const std::int32_t own = go[0] - '0';
  const int row = go[1] - '0';
  if (row == kRoundRow) {
    for (std::int32_t element : {kFlyer, kEgg, 3}) SendBatch(Hit(own, element));
    SendBatch(Score(own, 3 * kEarned));
    char next = 0;
    if (!trxtest::Await([&] { return read(in, &next, 1) == 1; }, 20000)) return kNoRoundTwo;
    SendBatch(Score(own, 3 * scoring::HitAllowance()));
  } else {
    std::vector<std::uint32_t> hit = Hit(own, kFlyer), points = Score(own, kEarned);
    hit.insert(hit.end(), points.begin(), points.end());
    SendBatch(hit);
    std::vector<std::uint32_t> forged;
    for (int i = 0; i < kForgeries; ++i)
      for (std::uint32_t w : kForgeryRows[row].rec) forged.push_back(w);
    for (std::size_t i = 3; i < forged.size(); i += 4)
      if (forged[i] == kOwn) forged[i] = std::uint32_t(forged[i - 3] == kEventAction ? 256 * own : own);
    SendBatch(forged);
    SendBatch(Score(own, Claimed()));
  }
  trxtest::Await([] { return GameNetSession.connectionCount < 0; }, 20000);
  return 0;
}

class ForgedHits : public ::testing::Test {
 protected:
  static void BuildWorld() {
    spawning::FreeAllElements();
    Elements.ElementCount = 4;
    ElementTable[kFlyer].Action = kActionFly;
    ElementTable[kFalling].Action = kActionFallDown;
    ElementTable[kEgg].Action = kActionEgg;
    ElementTable[3].Action = kActionByShootOne;
    Layers.LayerCount = 2;
    LayerTable[kStanding].CollisionKind = LayerTable[kShotAway].CollisionKind = 1;
    LayerTable[kStanding].ShotState = 0;
    LayerTable[kShotAway].ShotState = 2;
  }

  // Hosts the liar, sends it its slot and `row`, and ticks as the round does
  // until its last score has come and a second more has passed. `between`
  // runs once the liar's score reached `mark`.
  struct Outcome {
    std::int32_t applied = -1;  // the liar's score that the host took last
    std::uint32_t refused = 0;
    int status = -1;  // the liar's wait status
  };
  static Outcome Play(int row, std::int32_t mark, void (*between)(int go)) {
    const std::uint16_t port = trxtest::HostGame();
    EXPECT_NE(port, 0);
    net::SetSessionLocked(&GameNetSession, 0);
    int go = -1;
    const pid_t child = trxtest::ForkPeer(RunLiar, port, &go);
    EXPECT_GE(child, 0);
    EXPECT_TRUE(trxtest::Await([] { return GameNetSession.connectionCount == 1; }));
    trxtest::BeGameHost();
    BuildWorld();
    PlayState.RoundSeconds = 60;
    PlayState.WaitingForPeers = 0;
    PlayState.MenuOverlay = 0;
    const std::int32_t slot = 0;
    const char bytes[2] = {char('0' + slot), char('0' + row)};
    EXPECT_EQ(write(go, bytes, 2), 2);

    Outcome out;
    std::int32_t& applied = out.applied;
    bool marked = false;
    int exited = 0;
    trxtest::HostTicks(2000, slot, applied, [&] {
      if (!marked && applied == mark) {
        marked = true;
        if (between) between(go);
      }
      if (Transport.PointsRefused[slot] > 0) ++exited;
      return exited < 125;
    });
    close(go);
    out.refused = Transport.PointsRefused[slot];
    out.status = trxtest::CloseHostAndReapClient(child, 15);
    spawning::FreeAllElements();
    Layers = LayerValues{};
    return out;
  }
};

TEST_F(ForgedHits, TheHostKeepsTheScoreARealHitEarnedWhateverTheForgeries) {
  for (int row = 0; row < int(std::size(kForgeryRows)); ++row) {
    SCOPED_TRACE(kForgeryRows[row].what);
    const Outcome out = Play(row, kEarned, nullptr);
    EXPECT_EQ(out.applied, kEarned) << "the score claimed was " << Claimed();
    EXPECT_GT(out.refused, 0u);
    ASSERT_TRUE(WIFEXITED(out.status));
    EXPECT_EQ(WEXITSTATUS(out.status), 0);
  }
}

TEST_F(ForgedHits, TheHitsOfOneRoundAllowNothingInTheNext) {
  const Outcome out = Play(kRoundRow, 3 * kEarned, [](int go) {
    netui::StartNetGame();
    PlayState.MenuOverlay = 0;
    const char next = 'n';
    EXPECT_EQ(write(go, &next, 1), 1);
  });
  EXPECT_EQ(out.applied, 3 * kEarned) << "the second round's score without a hit was taken";
  EXPECT_GT(out.refused, 0u);
  ASSERT_TRUE(WIFEXITED(out.status));
  EXPECT_EQ(WEXITSTATUS(out.status), 0) << "17: the second round never began";
}

}  // namespace

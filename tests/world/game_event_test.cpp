// Game events: bounded queues, the merges in tick order and the sender check of received events.
#include "world/play/game_event.h"

#include <gtest/gtest.h>

#include <thread>

#include "world/play/state.h"

namespace {

struct EventsTest : ::testing::Test {
  void TearDown() override {
    play::RenewGameEvents();
    play::RenewPlayState();
  }
};

TEST_F(EventsTest, EveryQueueDropsPastItsCapacity) {
  for (int i = 0; i < kLocalEventCapacity; ++i) ASSERT_TRUE(play::QueueEvent(kEventAction, i, 1, 0));
  EXPECT_FALSE(play::QueueEvent(kEventAction, 5000, 1, 0));
  EXPECT_EQ(GameEvents.LocalEventQueue.count, kLocalEventCapacity);
  EXPECT_EQ(GameEvents.LocalEventQueue.events[kLocalEventCapacity - 1].a, kLocalEventCapacity - 1);

  for (int i = 0; i < kDeferredEventCapacity; ++i) ASSERT_TRUE(play::DeferEvent(kEventAction, i, 1, 0));
  EXPECT_FALSE(play::DeferEvent(kEventAction, 0, 1, 0));

  // Merging a full local queue twice fills the apply queue once and drops the rest.
  play::MergeLocalEvents();
  play::MergeLocalEvents();
  EXPECT_EQ(GameEvents.ApplyQueue.count, kApplyQueueCapacity);
  EXPECT_FALSE(play::QueueApplyEvent(kEventAction, 0, 0, 0));
}

TEST_F(EventsTest, MergesKeepOrderAndLocalStays) {
  (void)play::QueueApplyEvent(kEventChangeState, 1, kStateShot, 0);  // left from the previous tick
  PlayState.IsNetHost = 1;
  ASSERT_TRUE(play::QueueRemoteEvent(0, kEventChangeState, 2, kStateShot, 0));
  (void)play::QueueEvent(kEventAction, 3, 1, -5);

  play::MergeRemoteEvents();
  EXPECT_EQ(GameEvents.RemoteEventQueue.count, 0);
  play::MergeRemoteEvents();  // nothing more arrived: nothing changes
  play::MergeLocalEvents();
  ASSERT_EQ(GameEvents.ApplyQueue.count, 3);
  EXPECT_EQ(GameEvents.ApplyQueue.events[0].a, 1);
  EXPECT_EQ(GameEvents.ApplyQueue.events[1].a, 2);
  EXPECT_EQ(GameEvents.ApplyQueue.events[2].a, 3);
  EXPECT_EQ(GameEvents.ApplyQueue.events[2].c, -5);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 1);

  play::MergeLocalEvents();  // twice without clearing: twice in the apply queue
  EXPECT_EQ(GameEvents.ApplyQueue.count, 4);
  EXPECT_EQ(GameEvents.ApplyQueue.events[3].a, 3);
}

TEST_F(EventsTest, ReceivedEventsAreCheckedAgainstTheirSender) {
  const struct {
    bool host;
    std::int32_t sender;
    std::uint32_t type;
    std::int32_t a;
    bool allowed;
  } rows[] = {
      {true, 1, kEventChangeState, 7, true},  // a client's hit
      {true, 1, iActionPoints, 1, true},      // its own score
      {true, 1, iActionPoints, 2, false},     // another player's score
      {true, 1, iActionPoints, kHostPlayerId, false},
      {true, 1, iActionPC, kHostPlayerId, false},  // the host's clock
      {true, 1, iActionStartGame, 0, false},
      {true, 1, iEndOfDose, 0, false},  // only the host closes doses
      {true, 2, iChangePauseState, 2, true},
      {true, 2, iChangePauseState, -1, false},
      {true, 0, iActionImReady, 0, true},
      {true, 0, iActionImReady, 1, false},
      {true, 5, kEventAction, 0, false},  // no such peer
      {true, 1, 3000, 0, false},          // no such type
      {false, kHostPlayerId, iActionPC, kHostPlayerId, true},
      {false, kHostPlayerId, iActionStartGame, 1, true},
      {false, kHostPlayerId, iActionPoints, 2, true},  // forwarded
      {false, kHostPlayerId, iEndOfDose, 0, true},
      {false, 2, kEventAction, 0, false},     // clients hear only the host
      {false, kHostPlayerId, 114, 0, false},  // transport packets never queue
  };
  for (const auto& r : rows) {
    PlayState.IsNetHost = r.host;
    PlayState.IsNetClient = !r.host;
    EXPECT_EQ(play::QueueRemoteEvent(r.sender, r.type, r.a, 0, 0), r.allowed)
        << r.host << " " << r.sender << " " << r.type << " " << r.a;
  }
  PlayState.IsNetHost = PlayState.IsNetClient = 0;
  EXPECT_FALSE(play::QueueRemoteEvent(kHostPlayerId, kEventAction, 0, 0, 0)) << "no network game";
}

TEST_F(EventsTest, ReceiveThreadsAndTheMergeExcludeEachOther) {
  PlayState.IsNetHost = 1;
  constexpr int kPerThread = 300;
  std::thread senders[2];
  for (int t = 0; t < 2; ++t)
    senders[t] = std::thread([t] {
      for (int i = 0; i < kPerThread; ++i) (void)play::QueueRemoteEvent(t, kEventChangeState, i, kStateShot, t);
    });
  std::int32_t seen = 0;
  std::int32_t next[2] = {0, 0};
  bool ordered = true;
  auto drain = [&] {
    play::MergeRemoteEvents();
    for (std::int32_t i = 0; i < GameEvents.ApplyQueue.count; ++i) {
      const GameEvent& e = GameEvents.ApplyQueue.events[i];
      ordered = ordered && e.a == next[e.c]++;
    }
    seen += GameEvents.ApplyQueue.count;
    GameEvents.ApplyQueue.count = 0;
  };
  // The remote queue holds all of them, so none is dropped and the loop ends.
  while (seen < 2 * kPerThread) {
    drain();
    std::this_thread::yield();
  }
  for (auto& s : senders) s.join();
  drain();
  EXPECT_EQ(seen, 2 * kPerThread);
  EXPECT_TRUE(ordered) << "each sender's events keep their order";
}

}  // namespace

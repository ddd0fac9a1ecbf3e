// Applying events: element effects, the dose marker, tick order, network records and refused events.
#include "world/play/apply_events.h"

#include <cstring>
#include <string>
#include <vector>

#include "os/null/null_clock.h"
#include "platform/trace.h"
#include "world/death_start_cases.h"
#include "world/play_fixture.h"

namespace {

using ApplyEventsTest = PlayField;

// Checks what ApplyEvents does to the global tables with the records waiting in
// GameEvents.ApplyQueue. A test sets up elements and the host or client flags, queues records,
// calls ApplyEvents and reads the tables back. Records run in queue order; on a client an
// iEndOfDose record stops the pass and the rest waits in DeferredEventQueue for the next call.
// Records can also come in through the local and remote queues, which take effect only after their
// merge call.
TEST_F(ApplyEventsTest, ElementEffects) {
  for (int i = 0; i < 5; ++i) AddElement();
  // Bounds the frame picked when element 2 starts to fly, which is why FlyFrame is checked below
  // against 4 and not against one value.
  ActorDefTable[0].flyCount = 4;
  ElementTable[1].Action = kActionFallDown;
  ElementTable[1].InsRecipe = 7;
  ElementTable[2].Y = 300.0f;

  (void)play::QueueApplyEvent(kEventAction, 1, kActionInsertion, 3);                // ignored while falling
  (void)play::QueueApplyEvent(kEventChangeState, kSubjectMark + 3, kStateShot, 1);  // marked: +10
  (void)play::QueueApplyEvent(kEventChangeState, 3, kStateShot, 1);                 // +1
  (void)play::QueueApplyEvent(kEventChangeState, kSubjectMark, kStateShot, 2);      // element 0, +10
  (void)play::QueueApplyEvent(kEventChangeState, 4, kStateShotDown, -70);
  (void)play::QueueApplyEvent(kEventNewPosition, 2, 1500, kNoValue);
  play::ApplyEvents();

  EXPECT_EQ(ElementTable[1].Action, kActionFallDown);
  EXPECT_EQ(ElementTable[1].InsRecipe, 7);
  // Two records hit element 3: the marked one adds 10 and the plain one 1.
  EXPECT_EQ(ElementTable[3].HitsReceived, 11);
  EXPECT_EQ(ElementTable[0].HitsReceived, 10);
  EXPECT_EQ(ElementTable[0].LastShooter, 2);
  // The parameter -70 is kept as it is in LastShooter, while Speed takes its size, 70, and
  // FallSide becomes 1.
  EXPECT_EQ(ElementTable[4].Speed, 70);
  EXPECT_EQ(ElementTable[4].FallSide, 1);
  EXPECT_EQ(ElementTable[4].LastShooter, -70);
  EXPECT_EQ(ElementTable[4].Power, 0);
  EXPECT_EQ(ElementTable[2].X, 1500.0f);
  EXPECT_EQ(ElementTable[2].Y, 300.0f) << "-12345 keeps y";
  EXPECT_EQ(ElementTable[2].Action, kActionFly);
  EXPECT_LT(ElementTable[2].FlyFrame, 4);
  EXPECT_EQ(GameEvents.ApplyQueue.count, 0);
}

TEST_F(ApplyEventsTest, ActionStartValues) {
  // Each row gives the queued action and its parameter, then the action and speed factor expected.
  // The two can differ: kActionFlyDown ends as kActionFly and kActionEscapeBack as
  // kActionTurnBack. Every element starts with factor 0.5, so 0.5 in a row means the start left it
  // alone.
  const struct {
    std::int32_t b, c;
    std::int16_t action;
    float speedFactor;
  } rows[] = {
      {kActionFly, 6, kActionFly, 0.5f},
      {kActionFlyDown, 4, kActionFly, 1.0f},
      {kActionAvoid, 2, kActionAvoid, 2.0f},  // Tempo 6 / 3
      {kActionEscapeBack, 0, kActionTurnBack, 1.2f},
      {kActionBurned, 0x105, kActionFallDown, 0.5f},
  };
  ActorDefTable[0].burnable = 1;
  for (const auto& r : rows) {
    // Frees the previous row's element so that each row works on slot 0; the checks after the loop
    // read ElementTable[0] and rely on that.
    spawning::FreeAllElements();
    const std::int32_t e = AddElement();
    ElementTable[e].Tempo = 6;
    ElementTable[e].SpeedFactor = 0.5f;
    ElementTable[e].Speed = -3;
    (void)play::QueueApplyEvent(kEventAction, e, r.b, r.c);
    play::ApplyEvents();
    EXPECT_EQ(ElementTable[e].Action, r.action) << r.b;
    EXPECT_FLOAT_EQ(ElementTable[e].SpeedFactor, r.speedFactor) << r.b;
  }
  // The last row burned: falling with the burn speeds and the recipe in the low byte.
  EXPECT_EQ(ElementTable[0].FallSpeedY, -12);
  // 0x105 has the low byte 5, which becomes the recipe; the -3 in FallSpeedX is the Speed the
  // element had before.
  EXPECT_EQ(ElementTable[0].DeathRecipe, 5);
  EXPECT_EQ(ElementTable[0].FallSpeedX, -3);
  EXPECT_EQ(ElementTable[0].TakePending, 1);
  EXPECT_EQ(SpriteObjectTable[ElementTable[0].SpriteObjectSlot]->darkened, 1) << "burnable actors take the burnt look";
}

TEST_F(ApplyEventsTest, DeathAndEscapeStartValues) {
  static std::uint8_t picture;
  for (const DeathStartCase& c : kDeathStartCases) {
    ResetAll();
    const std::int32_t e = AddElement();
    const std::int32_t cargo = AddElement();
    ActorDefTable[0].burnable = c.start.burnable;
    // The cargo's definition names clip 3, so clips given for it show up in TestBoard.clips[3].
    LevelObjects.LevelObjectDefs[cargo].Cartridge = 3;
    ElementTable[e].CarrierIndex = static_cast<std::int16_t>(cargo);
    // Fills the fields with leftovers first, so a start value that is never written cannot pass by
    // happening to be right already.
    DirtyDeathStartFields(ElementTable[e]);
    SpriteObject* s = SpriteObjectTable[ElementTable[e].SpriteObjectSlot];
    // A non-null frame is needed to see the cache being cleared; static storage keeps the pointer
    // valid through all cases.
    s->lastFrame = &picture;

    (void)play::QueueApplyEvent(kEventAction, e, c.start.b, c.start.c);
    play::ApplyEvents();
    ExpectDeathStartValues(ElementTable[e], c);
    EXPECT_EQ(s->darkened, c.effects.marked) << c.what;
    EXPECT_EQ(s->lastFrame == nullptr, c.effects.cacheCleared) << c.what;
    EXPECT_EQ(QueuedShotDown(cargo), c.effects.cargoShotDown) << c.what;
    EXPECT_EQ(TestBoard.clips[3], c.effects.clipsGiven) << c.what;
  }
  // The angel's speed is the parameter held to 16 bits.
  spawning::FreeAllElements();
  const std::int32_t e = AddElement();
  (void)play::QueueApplyEvent(kEventAction, e, kActionAngel, 40000);
  play::ApplyEvents();
  // 40000 is held at the 16-bit maximum. Merely cutting it to 16 bits would give -25536 and
  // reverse the direction.
  EXPECT_EQ(ElementTable[e].FallSpeedX, 32767);
}

TEST_F(ApplyEventsTest, NothingParksTheCargo) {
  const std::int32_t carrier = AddElement();
  // These two only take up slots 1 and 2, so that the cargo lands in slot 3, the one CarrierIndex
  // and CarryChoice lead to.
  AddElement();
  AddElement();
  const std::int32_t cargo = AddElement();  // CarrierIndex 0 + 3 x 1
  ElementTable[carrier].CarrierIndex = 0;
  ElementTable[carrier].CarryChoice = 1;
  (void)play::QueueApplyEvent(kEventAction, carrier, kActionNothing, 0);
  play::ApplyEvents();
  EXPECT_EQ(ElementTable[carrier].Action, kActionNothing);
  EXPECT_EQ(ElementTable[cargo].X, 10000.0f);
}

TEST_F(ApplyEventsTest, EndOfDoseKeepsTheRestForTheNextCall) {
  const std::int32_t a = AddElement(), b = AddElement();
  PlayState.IsNetClient = 1;
  (void)play::QueueApplyEvent(kEventChangeState, a, kStateShot, 1);
  (void)play::QueueApplyEvent(iEndOfDose, 0, 0, 0);
  (void)play::QueueApplyEvent(kEventChangeState, b, kStateShot, 2);
  (void)play::QueueApplyEvent(kEventChangeState, b, kStateShot, 3);
  play::ApplyEvents();
  EXPECT_EQ(ElementTable[a].HitsReceived, 1);
  EXPECT_EQ(ElementTable[b].HitsReceived, 0);
  // The shots by 2 and 3 came after the marker, so both wait; the marker itself is used up.
  EXPECT_EQ(GameEvents.DeferredEventQueue.count, 2);

  // The deferred came first from the host, so they run before what the next remote merge brings.
  ASSERT_TRUE(play::QueueRemoteEvent(kHostPlayerId, kEventChangeState, b, kStateShot, 9));
  play::MergeRemoteEvents();
  play::ApplyEvents();
  // Two deferred shots and the remote one make 3 hits. LastShooter 9 proves that the remote shot
  // ran last.
  EXPECT_EQ(ElementTable[b].HitsReceived, 3);
  EXPECT_EQ(ElementTable[b].LastShooter, 9);
  EXPECT_EQ(GameEvents.DeferredEventQueue.count, 0);
}

// A client far behind: doses held back plus what arrived since pass the apply
// queue's room, and nothing is lost or reordered.
void QueueShots(std::int32_t element, std::int32_t count, std::int32_t shooter, bool endDose) {
  for (std::int32_t i = 0; i < count; ++i) (void)play::QueueApplyEvent(kEventChangeState, element, kStateShot, shooter);
  if (endDose) (void)play::QueueApplyEvent(iEndOfDose, 0, 0, 0);
}

TEST_F(ApplyEventsTest, AClientFarBehindKeepsEveryRecordInOrder) {
  struct Case {
    bool secondDoseEnds;  // whether the held-back dose is closed
    std::int32_t hitsAfterSecondCall;
  };
  // With the second dose closed, the second call runs its 900 shots and stops: 1 + 900 = 901, and
  // the third call adds the other 500. Left open, that dose runs on into the 500 up to their
  // marker, so the second call already reaches 1401 and the third finds nothing.
  for (const Case c : {Case{true, 901}, Case{false, 1401}}) {
    // Empties the queues between cases but leaves the elements, so each case adds its own with a
    // hit count starting at zero.
    play::RenewGameEvents();
    const std::int32_t e = AddElement();
    PlayState.IsNetClient = 1;
    QueueShots(e, 1, 1, true);
    QueueShots(e, 900, 2, c.secondDoseEnds);
    play::ApplyEvents();
    ASSERT_EQ(ElementTable[e].HitsReceived, 1);
    QueueShots(e, 500, 3, true);
    play::ApplyEvents();
    EXPECT_EQ(ElementTable[e].HitsReceived, c.hitsAfterSecondCall);
    EXPECT_EQ(ElementTable[e].LastShooter, c.secondDoseEnds ? 2 : 3);
    play::ApplyEvents();
    EXPECT_EQ(ElementTable[e].HitsReceived, 1401) << "every record arrives";
    EXPECT_EQ(ElementTable[e].LastShooter, 3);
    EXPECT_EQ(GameEvents.DeferredEventQueue.count, 0);
    EXPECT_EQ(GameEvents.ApplyQueue.count, 0);
  }
}

// Past the room of both queues the newest element records go with a trace
// line; the pause record peers rely on is kept.
TEST_F(ApplyEventsTest, PastBothQueuesElementRecordsGoFirst) {
  const std::int32_t e = AddElement();
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  QueueShots(e, 1, 1, true);
  (void)play::QueueApplyEvent(iEndOfDose, 0, 0, 0);
  QueueShots(e, 997, 2, false);
  play::ApplyEvents();
  // The first call stops at the first marker. What waits is the second marker, an empty dose, plus
  // 997 shots: 998 records.
  ASSERT_EQ(GameEvents.DeferredEventQueue.count, 998);
  (void)play::QueueApplyEvent(iChangePauseState, 1, 1, 0);
  QueueShots(e, 999, 3, false);
  testing::internal::CaptureStderr();
  // The deferred marker ends this pass at once, so 997 old shots, the pause record and 999 new
  // shots, 1997 in all, compete for 1000 places and 997 must go.
  play::ApplyEvents();
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("DeferredEventQueue full: 997 records of later doses dropped, 0 of them"), std::string::npos)
      << trace;
  ASSERT_EQ(GameEvents.DeferredEventQueue.count, kDeferredEventCapacity);
  // Order survives the dropping: the old shots keep places 0 to 996, the pause record follows, and
  // the two oldest new shots take 998 and 999.
  EXPECT_EQ(GameEvents.DeferredEventQueue.events[997].type, iChangePauseState);
  EXPECT_EQ(GameEvents.DeferredEventQueue.events[998].c, 3);
  play::ApplyEvents();
  EXPECT_EQ(PlayerPaused[1], 1u);
  EXPECT_EQ(ElementTable[e].HitsReceived, 1 + 997 + 2);
}

// A client that stays far behind overflows pass after pass: the first lines are
// told, the rest go as one count a second.
TEST_F(ApplyEventsTest, OverflowsPassAfterPassAreCountedNotEachTold) {
  const std::int32_t e = AddElement();
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  // Overflows the deferred queue exactly once per call. The extra marker makes the second pass end
  // before any of its 997 + 1000 shots can run, and renewing the events first makes every call
  // start alike.
  auto overflow = [&] {
    play::RenewGameEvents();
    QueueShots(e, 1, 1, true);
    (void)play::QueueApplyEvent(iEndOfDose, 0, 0, 0);
    QueueShots(e, 997, 2, false);
    play::ApplyEvents();
    QueueShots(e, 1000, 3, false);
    play::ApplyEvents();
  };
  // Counts how often `what` occurs in `text`.
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Moves the clock on before capturing, so that lines traced by earlier tests in this process do
  // not use up this burst.
  os::null::AdvanceFakeTimeNs(5'000'000'000ull);  // a burst of its own
  testing::internal::CaptureStderr();
  for (std::uint32_t pass = 0; pass < 3 * kTraceBurst; ++pass) overflow();
  os::null::AdvanceFakeTimeNs(1'000'000'000ull);
  // A second later one more overflow brings out the count of what was held back. That line has no
  // colon after "full", so the two searches below do not count each other's lines.
  overflow();
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(trace, "DeferredEventQueue full: "), kTraceBurst) << trace;
  EXPECT_EQ(count(trace, "more lines of \"DeferredEventQueue full\" held back"), 1u) << trace;
}

TEST_F(ApplyEventsTest, AnEventTakesEffectOneTickAfterItWasQueued) {
  const std::int32_t e = AddElement();
  // One game tick in its order: merge remote, apply, then queue and merge local. As applying comes
  // before the local merge, a shot queued in one tick waits for the next.
  auto tick = [](bool shoot, std::int32_t element) {
    play::MergeRemoteEvents();
    play::ApplyEvents();
    if (shoot) (void)play::QueueEvent(kEventChangeState, element, kStateShot, -1);
    play::MergeLocalEvents();
    // Emptied by hand after the merge, so that the next tick does not bring the same shot over
    // again.
    GameEvents.LocalEventQueue.count = 0;
  };
  tick(true, e);
  EXPECT_EQ(ElementTable[e].HitsReceived, 0);
  tick(false, e);
  EXPECT_EQ(ElementTable[e].HitsReceived, 1);
  tick(false, e);
  EXPECT_EQ(ElementTable[e].HitsReceived, 1) << "applied once";
}

TEST_F(ApplyEventsTest, ClientSteersTowardTheHostsPosition) {
  const std::int32_t e = AddElement();
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  // Distances to the host's position and the step expected for each. The step grows with distance
  // only up to a limit: 600 gives 10, but ten times as far gives just 20. The last row lies behind
  // an element heading right, and there the step is only -3; the vertical step is 2 for the same
  // 600.
  const struct {
    float dx, dy;
    std::int16_t speed;
    float stepX, stepY;
  } rows[] = {{600, 0, 5, 10.0f, 0.0f}, {6000, 0, 5, 20.0f, 0.0f}, {-600, 600, 5, -3.0f, 2.0f}};
  for (const auto& r : rows) {
    ElementTable[e].X = 1000.0f;
    ElementTable[e].Y = 200.0f;
    ElementTable[e].Speed = r.speed;
    (void)play::QueueApplyEvent(kEventSetPosition, kSubjectMark + e, static_cast<std::int32_t>(1000 + r.dx),
                                static_cast<std::int32_t>(200 + r.dy));
    play::ApplyEvents();
    EXPECT_FLOAT_EQ(ElementTable[e].NetStepX, r.stepX) << r.dx;
    EXPECT_FLOAT_EQ(ElementTable[e].NetStepY, r.stepY) << r.dy;
    EXPECT_EQ(ElementTable[e].X, 1000.0f) << "a client does not jump";
  }
  // Without the client flag the same event moves the element at once, and the missing mark turns
  // its Speed from 5 to -5.
  PlayState.IsNetClient = 0;
  (void)play::QueueApplyEvent(kEventSetPosition, e, 50, 60);  // unmarked: heading left
  play::ApplyEvents();
  EXPECT_EQ(ElementTable[e].X, 50.0f);
  EXPECT_EQ(ElementTable[e].Speed, -5);
}

TEST_F(ApplyEventsTest, PauseFlagsDriveTheOverlay) {
  PlayState.IsNetHost = 1;
  WorldOptions.SinglePlayer = 0;
  // The steps build on each other. After slots 2 and 0 have paused, releasing 2 leaves the overlay
  // up because 0 is still paused; only the last release takes it down.
  const struct {
    std::int32_t slot, paused;
    std::uint8_t overlay;
  } steps[] = {{2, 1, 1}, {0, 1, 1}, {2, 0, 1}, {0, 0, 0}, {-1, 1, 1}, {-1, 0, 0}};
  for (const auto& s : steps) {
    (void)play::QueueApplyEvent(iChangePauseState, s.slot, s.paused, 0);
    play::ApplyEvents();
    EXPECT_EQ(PlayState.MenuOverlay, s.overlay) << s.slot << " " << s.paused;
  }
  EXPECT_EQ(PlayerPaused[3], 0u);
  // The four steps for slots 2 and 0 each update a row, while the two for -1 add none.
  EXPECT_EQ(TestBoard.rowStates.size(), 4u) << "the host shows its peers' rows only";
}

TEST_F(ApplyEventsTest, NetworkRecords) {
  WorldOptions.SinglePlayer = 0;
  PlayState.IsNetClient = 1;
  PlayState.LocalPlayerId = 1;
  std::strcpy(PeerNames[2], "Zed");
  PlayerHudRow[2] = 3;
  // Peers 0 and 2 must both report before AllPeersReady is set. Player 1 is the local one and slot
  // 2 is where the best score's name comes from.
  PeerPresent[0] = PeerPresent[2] = 1;
  PlayState.WaitingForPeers = 1;
  PlayState.MenuOverlay = 1;
  (void)play::QueueApplyEvent(iActionPC, kHostPlayerId, -5, 77);
  (void)play::QueueApplyEvent(iActionPoints, kHostPlayerId, 300, 0);
  (void)play::QueueApplyEvent(iActionPoints, 2, 450, 0);
  (void)play::QueueApplyEvent(iActionPoints, 9, 9999, 0);  // nobody
  (void)play::QueueApplyEvent(iActionImReady, 0, 0, 0);
  play::ApplyEvents();
  EXPECT_EQ(PlayState.TargetTick.load(), static_cast<std::uint64_t>(-5)) << "sign-extended";
  EXPECT_EQ(PlayState.RoundSeconds.load(), 77);
  EXPECT_EQ(PlayState.HostScore, 300);
  EXPECT_EQ(PeerScores[2], 450);
  // The 9999 points come from a slot that names no player, so they must not count and 450 stays
  // the best.
  EXPECT_EQ(PlayState.BestNetScore, 450);
  EXPECT_STREQ(PlayState.BestNetScoreName, "Zed");
  EXPECT_EQ(PlayState.AllPeersReady, 0) << "peer 2 is present and not ready";
  (void)play::QueueApplyEvent(iActionImReady, 2, 0, 0);
  (void)play::QueueApplyEvent(iActionStartGame, 1, 0, 0);
  // Peer 0's report from the earlier call still stands, so peer 2's alone completes the set, and
  // the start record then ends the wait and closes the overlay.
  play::ApplyEvents();
  EXPECT_EQ(PlayState.AllPeersReady, 1);
  EXPECT_EQ(PlayState.WaitingForPeers, 0);
  EXPECT_EQ(PlayState.MenuOverlay, 0);

  // The host keeps its own clock and start.
  PlayState.IsNetClient = 0;
  PlayState.IsNetHost = 1;
  PlayState.WaitingForPeers = 1;
  (void)play::QueueApplyEvent(iActionPC, kHostPlayerId, 1, 1);
  (void)play::QueueApplyEvent(iActionStartGame, 0, 0, 0);
  play::ApplyEvents();
  // Still the value received as a client: the host ignored the record carrying 1.
  EXPECT_EQ(PlayState.RoundSeconds.load(), 77);
  EXPECT_EQ(PlayState.WaitingForPeers, 1);
}

TEST_F(ApplyEventsTest, EventsNamingNothingLeaveTheWorldUnchanged) {
  const std::int32_t e = AddElement();
  AddElement();
  ElementTable[e].CarrierIndex = 1;
  // The cargo index would be 1 + 3 x 300 = 901.
  ElementTable[e].CarryChoice = 300;  // past the table
  Layers.LayerCount = 2;
  // Copied after the setup and before the events, so the comparison below sees only what the
  // events changed.
  std::vector<Element> elements(ElementTable, ElementTable + kElementCount);
  std::vector<std::uint8_t> layers(sizeof LayerTable);
  std::memcpy(layers.data(), LayerTable, sizeof LayerTable);

  const GameEvent bad[] = {
      {kEventAction, 5000, kActionFly, 3, 0},
      {kEventAction, -1, kActionFly, 3, 0},
      {kEventChangeState, kSubjectMark + 2, kStateShot, 1, 0},  // slot 2 is not in use
      {kEventChangeState, 999999, kStateShot, 1, 0},
      {kEventChangeState, 2, kStateHitLayer, 5, 0},  // layer 2 of 2
      {kEventChangeState, -4, kStateHitLayer, 5, 0},
      {kEventNewPosition, kSubjectMark + 5000, 1, 1, 0},
      {kEventSetPosition, -10000, 1, 1, 0},
      {iChangePauseState, 7, 1, 0, 0},
      {iChangePauseState, -2, 1, 0, 0},
      {iActionImReady, 3, 0, 0, 0},
      {iActionImReady, -1, 0, 0, 0},
      {kEventAction, e, kActionNothing, 0, 0},  // its cargo lies past the table
  };
  for (const GameEvent& ev : bad) (void)play::QueueApplyEvent(ev.type, ev.a, ev.b, ev.c);
  play::ApplyEvents();

  // The last event is valid for its element and does change Action; only its cargo is out of
  // range. Putting the old action back lets the whole table be compared byte for byte.
  ElementTable[e].Action = elements[e].Action;  // the last event's own effect
  EXPECT_EQ(std::memcmp(elements.data(), ElementTable, sizeof ElementTable), 0);
  EXPECT_EQ(std::memcmp(layers.data(), LayerTable, sizeof LayerTable), 0);
  for (std::uint32_t p : PlayerPaused) EXPECT_EQ(p, 0u);
  for (std::uint8_t r : PeerReady) EXPECT_EQ(r, 0);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
}

TEST_F(ApplyEventsTest, ShotDownAtTheSpeedLimitOfASpeedUpProp) {
  const std::int32_t e = AddElement();
  ElementTable[e].Action = kActionByShootSpeedupDec;
  ElementTable[e].Speed = 10;
  // The speed must end on this limit, 14, and not on the 10 it had or the 8 the event carries.
  LevelObjects.LevelObjectDefs[e].SpeedUpB = 14;
  // Set to something other than 0 so that the restart of the frame count can be seen.
  ElementTable[e].InsFrame = 5;
  PlayState.LogicTick = 4321;
  (void)play::QueueApplyEvent(kEventChangeState, e, kStateShotDown, 8);
  play::ApplyEvents();
  EXPECT_EQ(ElementTable[e].Speed, 14);
  EXPECT_EQ(ElementTable[e].ShotDownTick, 4321u);
  EXPECT_EQ(ElementTable[e].InsFrame, 0);
  // Drift is held to a range, not a value: anything from -2 to 2 is a valid start.
  EXPECT_GE(ElementTable[e].Drift, -2);
  EXPECT_LE(ElementTable[e].Drift, 2);
}

}  // namespace

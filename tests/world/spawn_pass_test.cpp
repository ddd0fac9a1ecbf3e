// The spawn pass and its schedule: periodic respawns, the respawn queue and its waves, groups, pools, spawn slots.
#include <set>

#include "behaviour_world.h"
#include "graphics/sprite_object.h"
#include "platform/trace.h"
#include "world/spawning/spawn_pass.h"

namespace {

// The tests drive the spawn pass and its helpers on hand-made elements and judge them mostly by
// the events they queue. Flyer and Plain build elements on one shared actor, Events copies the
// apply queue into these records, and Positioned narrows the copy to position events. Nearly
// everything lives in global records, so SetUp has to bring them back before a test prepares its
// own state, sets LogicTick and makes its call. Where the events of a second call are checked, the
// queues are renewed first, or the earlier events would be counted again.
struct Queued {
  std::uint32_t type;
  int a, b, c;
};

class SpawnPassTest : public BehaviourWorld {
 protected:
  // The take list starts empty, and the current set and count point at TakeSet and TakeCount. A
  // test that fills those two therefore changes what is read through the pointers as well.
  void SetUp() override {
    BehaviourWorld::SetUp();
    spawning::ResetSpawning();
    LevelObjects.TakeCount = 0;
    LevelObjects.CurrentTakeSet = LevelObjects.TakeSet;
    LevelObjects.CurrentTakeCount = &LevelObjects.TakeCount;
    PlayState.GameMode = kGameModeScoreChase;
    PlayState.CurrentLevel = 1;
    actor_ = AddActor("BIRD");
    // The same 50 is the depth in the expected entry positions. It must not be 0, because a flyer
    // whose actor has level 0 is kept out of the pass.
    ActorDefTable[actor_].flyLevel = 50;
  }

  // Builds an element the pass accepts as it stands: doing nothing, tied to no take and periodic.
  // Period counts in units of 60 ticks, and a MaxN of kNotGiven sets no limit on its returns.
  int Flyer(int period = 10, int maxN = 2) {
    const int e = AddElement(actor_, kActionNothing, 10000.0f, 0.0f);
    ElementTable[e].TakeIndex = -1;
    ElementTable[e].Speed = 3;
    ElementTable[e].Periodic = 1;
    LevelObjects.LevelObjectDefs[e].Period = period;
    LevelObjects.LevelObjectDefs[e].MaxN = static_cast<std::int16_t>(maxN);
    LevelObjects.LevelObjectDefs[e].FlyY = 1234;
    return e;
  }
  // With Periodic cleared the element suits the tests that call the spawn functions or fill the
  // queue themselves.
  int Plain() {
    const int e = Flyer();
    ElementTable[e].Periodic = 0;
    return e;
  }

  // Returns copies, so a list taken earlier stays valid after the queues are renewed.
  std::vector<Queued> Events() const {
    std::vector<Queued> v;
    for (int i = 0; i < GameEvents.ApplyQueue.count; ++i)
      v.push_back({GameEvents.ApplyQueue.events[i].type, GameEvents.ApplyQueue.events[i].a,
                   GameEvents.ApplyQueue.events[i].b, GameEvents.ApplyQueue.events[i].c});
    return v;
  }
  // The slots (a of NEW_POSITION, marks included) that were given a position.
  std::vector<int> Positioned() const {
    std::vector<int> v;
    for (const Queued& q : Events())
      if (q.type == kEventNewPosition) v.push_back(q.a);
    return v;
  }

  // One definition serves all elements of a test, so changing its flyLevel or santa value affects
  // each of them.
  int actor_ = -1;
};

// Takes one flyer through two returns and a refusal. MaxN goes from 2 to 1 to 0, one for each
// return, and at 0 even a passed respawn tick brings nothing.
TEST_F(SpawnPassTest, PeriodicFlyerComesBackAfterItsPeriodUntilMaxN) {
  const int e = Flyer(10, 2);
  PlayState.LogicTick = 1;
  spawning::SpawnPass();
  const auto first = Events();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].type, kEventNewPosition);
  EXPECT_EQ(first[0].a, e);
  // It enters from the side it heads away from.
  const int speed = ElementTable[e].Speed;
  // The pass may turn the flyer round, so only the size of Speed is fixed. Its sign is read back
  // to work out the expected side.
  EXPECT_EQ(std::abs(speed), 3);
  EXPECT_EQ(first[0].b, speed >= 0 ? ProjectByDepthXMin(0, 50) : ProjectByDepthXMax(0, 50));
  EXPECT_EQ(first[0].c, 1234);
  EXPECT_EQ(first[1].type, kEventAction);
  EXPECT_EQ(first[1].b, kActionFly);
  EXPECT_EQ(first[1].c, ElementTable[e].Speed);
  EXPECT_EQ(LevelObjects.LevelObjectDefs[e].MaxN, 1);
  // The next return is drawn between half and one and a half periods ahead. With Period 10 at tick
  // 1 that is from 1 + 300 = 301 to 1 + 900 = 901.
  const std::uint64_t due = ElementTable[e].RespawnTick;
  EXPECT_GE(due, 1u + 5 * 60);
  EXPECT_LE(due, 1u + 15 * 60);

  play::RenewGameEvents();
  PlayState.LogicTick = due;  // not yet: the tick must pass the period
  spawning::SpawnPass();
  EXPECT_TRUE(Events().empty());
  PlayState.LogicTick = due + 1;
  spawning::SpawnPass();
  EXPECT_EQ(Positioned(), std::vector<int>{e});
  EXPECT_EQ(LevelObjects.LevelObjectDefs[e].MaxN, 0);

  play::RenewGameEvents();
  PlayState.LogicTick = ElementTable[e].RespawnTick + 1;
  spawning::SpawnPass();
  EXPECT_TRUE(Events().empty());  // MaxN spent
}

// Each row changes an otherwise acceptable flyer just before the pass, so the outcome shows the
// effect of that row's condition.
TEST_F(SpawnPassTest, WhatKeepsAnElementOutOfThePass) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the rest
    // of the world through its globals.
    void (*prepare)(Element&, LevelObjectDef&, ActorDef&);
    bool spawns;
  };
  const Case cases[] = {
      {"a flyer", [](Element&, LevelObjectDef&, ActorDef&) {}, true},
      {"FLYLEVEL 0", [](Element&, LevelObjectDef&, ActorDef& a) { a.flyLevel = 0; }, false},
      {"unlimited", [](Element&, LevelObjectDef& o, ActorDef&) { o.MaxN = kNotGiven; }, true},
      {"busy", [](Element& e, LevelObjectDef&, ActorDef&) { e.Action = kActionFly; }, false},
      {"killer held",
       [](Element& e, LevelObjectDef&, ActorDef&) {
         e.KillerFlag = 1;
         // The pass below runs at tick 100, before this start tick, so the killer is held. The
         // next row leaves KillerTick as SetUp gives it, and the killer comes.
         BehaviourValues.KillerTick = 1000;
       },
       false},
      {"killer after its start tick", [](Element& e, LevelObjectDef&, ActorDef&) { e.KillerFlag = 1; }, true},
      {"killer released",
       [](Element& e, LevelObjectDef&, ActorDef&) {
         e.KillerFlag = 1;
         SpawnPassState.Round.KillersReleased = 1;
       },
       true},
      {"take spent",
       [](Element& e, LevelObjectDef&, ActorDef&) {
         LevelObjects.TakeSet[0] = TakeEntry{};
         LevelObjects.TakeCount = 1;
         // Flyer leaves TakeIndex at -1, which ties the element to no take, so the blank entry can
         // only hold it back once the index names it.
         e.TakeIndex = 0;
       },
       false},
      {"upper element before the phase",
       [](Element& e, LevelObjectDef&, ActorDef&) {
         PlayState.CurrentLevel = 11;
         e.ObjUp = 1;
       },
       false},
      {"only layout copy", [](Element&, LevelObjectDef& o, ActorDef&) { o.LayoutCopy = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once for the whole test, so it is called again here; otherwise one
    // row's changes would reach the next.
    SetUp();
    const int e = Flyer();
    c.prepare(ElementTable[e], LevelObjects.LevelObjectDefs[e], ActorDefTable[actor_]);
    PlayState.LogicTick = 100;
    spawning::SpawnPass();
    EXPECT_EQ(Positioned().size(), c.spawns ? 1u : 0u);
  }
}

// Only the leader is accepted by the pass itself. The two cells are marked as layout copies, so
// their positions must come from the leader's spawn.
TEST_F(SpawnPassTest, LayoutLeaderPlacesItsCellsBesideItself) {
  const int leader = Flyer(10, kNotGiven);
  const int c1 = Plain(), c2 = Plain();
  LevelObjects.LevelObjectDefs[leader].LayoutMaster = 1;
  LevelObjects.LevelObjectDefs[c1].LayoutCopy = LevelObjects.LevelObjectDefs[c2].LayoutCopy = 1;
  LevelObjects.LayoutCount = 1;
  LevelObjects.LayoutDefs[0] = LayoutDef{};
  LevelObjects.LayoutDefs[0].CellCount = 2;
  LevelObjects.LayoutDefs[0].CellOffsetX[0] = 100.0f;
  LevelObjects.LayoutDefs[0].CellOffsetY[0] = 10.0f;
  LevelObjects.LayoutDefs[0].CellOffsetX[1] = 200.0f;
  LevelObjects.LayoutDefs[0].CellOffsetY[1] = 20.0f;
  // The done marks start at 1 so that the zeros checked at the end prove the spawn cleared them.
  LevelObjects.LayoutDefs[0].CellDone[0] = LevelObjects.LayoutDefs[0].CellDone[1] = 1;
  LevelObjects.LayoutDefs[0].RefDone = 1;
  PlayState.LogicTick = 1;
  spawning::SpawnPass();
  const int speed = ElementTable[leader].Speed;
  const int x = speed >= 0 ? ProjectByDepthXMin(0, 50) : ProjectByDepthXMax(0, 50);
  // The offsets are mirrored so that the cells trail the leader. At speed 3 it enters at the left
  // limit x, and the cells stand at x - 100, 1224 and x - 200, 1214; at speed -3 they stand at x +
  // 100, 1244 and x + 200, 1254.
  const int sign = speed > 0 ? -1 : 1;
  std::vector<std::vector<int>> positions;
  for (const Queued& q : Events())
    if (q.type == kEventNewPosition) positions.push_back({q.a, q.b, q.c});
  EXPECT_EQ(positions,
            (std::vector<std::vector<int>>{
                {leader, x, 1234}, {c1, x + sign * 100, 1234 + sign * 10}, {c2, x + sign * 200, 1234 + sign * 20}}));
  // The cells take over the signed speed, without which the formation would drift apart.
  EXPECT_EQ(ElementTable[c1].Speed, speed);
  EXPECT_EQ(ElementTable[c2].Speed, speed);
  EXPECT_EQ(LevelObjects.LayoutDefs[0].CellDone[1], 0);
  EXPECT_EQ(LevelObjects.LayoutDefs[0].RefDone, 0);
  EXPECT_EQ(SpawnPassState.LayoutSpawning, 0);
}

TEST_F(SpawnPassTest, RespawnQueueHoldsEachElementOnceAndBoundsItself) {
  const int e = Plain();
  spawning::SpawnElement(e, false);  // no wave open: it waits
  spawning::SpawnElement(e, false);
  EXPECT_EQ(SpawnPassState.RespawnQueueCount, 1);
  EXPECT_EQ(ElementTable[e].Hidden, 1);
  EXPECT_TRUE(Events().empty());

  std::vector<int> more;
  // One place is already taken by the first element, so of these kRespawnQueueSize + 5 the last
  // six find no room.
  for (int i = 0; i < kRespawnQueueSize + 5; ++i) more.push_back(Plain());
  for (int s : more) spawning::QueueRespawn(s);
  EXPECT_EQ(SpawnPassState.RespawnQueueCount, kRespawnQueueSize);
  EXPECT_EQ(ElementTable[more.back()].Hidden, 0);     // not queued, so not hidden
  spawning::QueueRespawn(Elements.ElementCount + 3);  // no such element
  EXPECT_EQ(SpawnPassState.RespawnQueueCount, kRespawnQueueSize);
}

// A full queue refused every pass says so in a burst, then counts what it held back.
TEST_F(SpawnPassTest, AFullRespawnQueueIsSaidInABurstNotEveryTime) {
  for (int i = 0; i < kRespawnQueueSize; ++i) spawning::QueueRespawn(Plain());
  std::vector<int> refused;
  // These are made before the capture begins, so the captured text holds only what the refusals
  // print.
  for (int i = 0; i < 200; ++i) refused.push_back(Plain());
  testing::internal::CaptureStderr();
  for (int s : refused) spawning::QueueRespawn(s);
  const std::string err = testing::internal::GetCapturedStderr();
  int lines = 0;
  // Each search starts one character past the last hit, which counts every occurrence once.
  for (std::size_t at = err.find("respawn queue full"); at != std::string::npos;
       at = err.find("respawn queue full", at + 1))
    ++lines;
  EXPECT_LE(lines, int(kTraceBurst)) << err;
  EXPECT_EQ(SpawnPassState.RespawnQueueCount, kRespawnQueueSize);
}

// The queue holds a, killer, b, c and a wave may bring two. Four open takes are more than
// KillerStart, so the killer is passed over without using up a place, and a and b go. What stays
// keeps its order: killer, then c.
TEST_F(SpawnPassTest, WaveBringsBackAtMostGoChAndHoldsKillers) {
  const int a = Plain(), b = Plain(), c = Plain(), killer = Plain();
  ElementTable[killer].KillerFlag = 1;
  for (int s : {a, killer, b, c}) spawning::QueueRespawn(s);
  LevelObjects.Params.GoCh = 2;
  LevelObjects.Params.KillerStart = 1;
  LevelObjects.TakeSet[0] = TakeEntry{};
  LevelObjects.TakeSet[0].Remaining = 4;  // open takes keep the killers back
  LevelObjects.TakeCount = 1;
  SpawnPassState.RespawnWaveOpen = 1;
  spawning::ProcessRespawnQueue();
  EXPECT_EQ(SpawnPassState.OpenTakes, 4);
  EXPECT_EQ(SpawnPassState.Round.KillersReleased, 0);
  EXPECT_EQ(Positioned(), (std::vector<int>{a, b}));
  ASSERT_EQ(SpawnPassState.RespawnQueueCount, 2);
  EXPECT_EQ(SpawnPassState.RespawnQueue[0], killer);
  EXPECT_EQ(SpawnPassState.RespawnQueue[1], c);
  EXPECT_EQ(ElementTable[a].Hidden, 0);
  EXPECT_EQ(ElementTable[killer].Hidden, 1);

  play::RenewGameEvents();
  LevelObjects.TakeSet[0].Remaining = 0;
  // With no takes open the count falls to 0, under KillerStart 1, so the killers are released and
  // the same wave setting now brings the killer and c.
  spawning::ProcessRespawnQueue();
  EXPECT_EQ(SpawnPassState.Round.KillersReleased, 1);
  EXPECT_EQ(Positioned(), (std::vector<int>{killer, c}));
  EXPECT_EQ(SpawnPassState.RespawnQueueCount, 0);
}

// The killers are already released, a wave is open and GoCh leaves room, so the game mode alone
// keeps this one in the queue.
TEST_F(SpawnPassTest, KillersWaitForEverInGameMode1) {
  const int killer = Plain();
  ElementTable[killer].KillerFlag = 1;
  PlayState.GameMode = kGameModeAgainstClock;
  SpawnPassState.Round.KillersReleased = 1;
  LevelObjects.Params.GoCh = 5;
  SpawnPassState.RespawnWaveOpen = 1;
  spawning::QueueRespawn(killer);
  spawning::ProcessRespawnQueue();
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(SpawnPassState.RespawnQueueCount, 1);
}

// RandomStart holds the place of the member whose turn it is, here 1, which is e1. Asking for e0
// is refused and zeroes the timers of both members, so neither has to wait for the next try.
TEST_F(SpawnPassTest, GroupRefusalResetsTheTimersAndTheMemberMovesOn) {
  const int e0 = Flyer(), e1 = Flyer();
  LevelObjects.LevelObjectDefs[e0].Group = LevelObjects.LevelObjectDefs[e1].Group = 0;
  LevelObjects.ObjectGroups[0].MemberCount = 2;
  LevelObjects.ObjectGroups[0].Members[0] = static_cast<std::int16_t>(e0);
  LevelObjects.ObjectGroups[0].Members[1] = static_cast<std::int16_t>(e1);
  LevelObjects.ObjectGroups[0].RandomStart = 1;
  ElementTable[e0].RespawnTick = ElementTable[e1].RespawnTick = 777;
  PlayState.LogicTick = 1000;
  spawning::SpawnElement(e0, true);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(ElementTable[e0].RespawnTick, 0u);
  EXPECT_EQ(ElementTable[e1].RespawnTick, 0u);

  spawning::SpawnElement(e1, true);
  EXPECT_EQ(Positioned(), std::vector<int>{e1});
  // A spawn gives the whole group a new timer, not just the member that came: from 1000 + 300 =
  // 1300 to 1000 + 900 = 1900. The next turn is then drawn anew among the two members and may fall
  // on the same one.
  for (int s : {e0, e1}) {
    EXPECT_GE(ElementTable[s].RespawnTick, 1000u + 5 * 60);
    EXPECT_LE(ElementTable[s].RespawnTick, 1000u + 15 * 60);
  }
  EXPECT_GE(LevelObjects.ObjectGroups[0].RandomStart, 0);
  EXPECT_LT(LevelObjects.ObjectGroups[0].RandomStart, 2);
}

TEST_F(SpawnPassTest, PickupMarkNeverInLevel21) {
  // The unlimited MaxN keeps the many spawns from running out of returns. The mark is given at
  // random, hence 200 tries in each level.
  const int e = Flyer(10, kNotGiven);
  LevelObjects.LevelObjectDefs[e].IsPickup = 1;
  for (int level : {1, 21}) {
    PlayState.CurrentLevel = level;
    int marked = 0;
    for (int i = 0; i < 200; ++i) {
      play::RenewGameEvents();
      spawning::SpawnElement(e, true);
      for (int a : Positioned()) marked += a >= kSubjectMark;
    }
    if (level == 21) {
      EXPECT_EQ(marked, 0);
    } else {
      EXPECT_GT(marked, 0);
    }
  }
}

// The carrier is not placed. It is put back to doing nothing and inactive, its SpawnTick becomes
// the current tick, and the single event queued is an action with no value.
TEST_F(SpawnPassTest, CarrierWithAShortClockWaitsWithoutDividingByZero) {
  const int e = Plain();
  ElementTable[e].CarrierIndex = 0;
  ElementTable[e].Action = kActionFly;
  LevelObjects.Params.Cart = 1;
  PlayState.LogicTick = 50;
  spawning::SpawnElement(e, false);
  EXPECT_EQ(ElementTable[e].SpawnTick, 50u);
  EXPECT_EQ(ElementTable[e].Action, kActionNothing);
  EXPECT_EQ(ElementTable[e].Active, 0);
  const auto ev = Events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, kEventAction);
  EXPECT_EQ(ev[0].c, kNoValue);
}

TEST_F(SpawnPassTest, TimeBonusBudget) {
  // The result of the pick is an index into these seconds, or -1 when nothing is left to give.
  const int secondsOf[] = {5, 10, 15, 20, 30, 45};
  struct Case {
    int budget;
    std::set<int> allowed;
  };
  // The limits are not uniform. The 30 and 45 second rules fire at a budget equal to their cost,
  // while 10, 15 and 20 need more than their cost, so a budget of 20 stops at index 2 and 21
  // reaches index 3. The 5 second rule fires on any of the positive budgets here, so 3 ends at -2.
  const Case cases[] = {
      {45, {0, 1, 2, 3, 4, 5}},
      {30, {0, 1, 2, 3, 4}},
      {21, {0, 1, 2, 3}},
      {20, {0, 1, 2}},
      {15, {0, 1}},
      {10, {0}},
      {3, {0}},
      {0, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
      // A pick spends the budget, so it is put back before every draw.
      LevelObjects.Params.BonusTime = static_cast<std::int16_t>(c.budget);
      const int r = spawning::PickTimeBonus();
      seen.insert(r);
      EXPECT_TRUE(c.allowed.count(r)) << r;
      EXPECT_EQ(LevelObjects.Params.BonusTime, r < 0 ? c.budget : c.budget - secondsOf[r]);
    }
    EXPECT_EQ(seen, c.allowed);  // every rule the budget allows does fire
  }
}

// The pool is used in a fixed order: an inactive member, then another member not yet a must-kill,
// then the element itself. Each success costs one Spread, so the 3 given here go to b, b again and
// c.
TEST_F(SpawnPassTest, RespawnFromPoolTakesIdleThenOtherThenSelf) {
  const int a = Plain(), b = Plain(), c = Plain();
  LevelObjects.TakeOnlyCount = 1;
  LevelObjects.TakeOnlyList[0] = TakeOnlyEntry{};
  LevelObjects.TakeOnlyList[0].Spread = 3;
  for (int s : {a, b, c}) {
    ElementTable[s].TakeOnlyIndex = 0;
    ElementTable[s].StartX = 100.0f + static_cast<float>(s);
    ElementTable[s].StartY = 7.0f;
  }
  ElementTable[b].Active = 0;
  spawning::RespawnFromPool(a);
  EXPECT_EQ(ElementTable[b].Active, 1);
  EXPECT_EQ(ElementTable[b].X, 100.0f + static_cast<float>(b));
  EXPECT_EQ(ElementTable[b].MustBeKill, 0);

  // The low power and the transparency are set so that the change to a must-kill has something to
  // show: Power returns to 20 and the sprite is darkened.
  ElementTable[c].Power = 3;
  LevelObjects.LevelObjectDefs[c].Transparency = 2;
  spawning::RespawnFromPool(a);  // none idle: the first other that is not yet a must-kill
  EXPECT_EQ(ElementTable[b].MustBeKill, 1);
  spawning::RespawnFromPool(a);
  EXPECT_EQ(ElementTable[c].MustBeKill, 1);
  EXPECT_EQ(ElementTable[c].Power, 20);
  EXPECT_EQ(behaviour::Hooks().spriteView(ElementTable[c].SpriteObjectSlot).darkened, 1);
  EXPECT_EQ(LevelObjects.TakeOnlyList[0].Spread, 0);
  // This X differs from StartX and acts as a marker. It stays 5 while Spread is 0 and goes back to
  // StartX once the element itself is chosen.
  ElementTable[a].X = 5.0f;
  spawning::RespawnFromPool(a);  // spread spent
  EXPECT_EQ(ElementTable[a].X, 5.0f);

  LevelObjects.TakeOnlyList[0].Spread = 1;
  spawning::RespawnFromPool(a);  // every other one is a must-kill: the element itself
  EXPECT_EQ(ElementTable[a].MustBeKill, 1);
  EXPECT_EQ(ElementTable[a].X, ElementTable[a].StartX);

  ElementTable[a].TakeOnlyIndex = 30;  // past the list
  spawning::RespawnFromPool(a);
}

// The choice prefers a slot that is neither busy nor reserved, leaving out 5. Failing that it
// takes the first slot not reserved, busy or not, and with all of them reserved it falls back to
// 0.
TEST_F(SpawnPassTest, SpawnSlotNeverFive) {
  const int e = Plain();
  ActorDefTable[actor_].santa = 1;
  struct Case {
    const char* name;
    std::vector<int> busy, reserved;
    int expected;  // -1: any but 5
  };
  const Case cases[] = {
      {"all free", {}, {}, -1},
      {"only 3 free", {0, 1, 2, 4, 5, 6, 7}, {}, 3},
      {"only 5 free", {0, 1, 2, 3, 4, 6, 7}, {}, 0},  // busy but not held: the first of them
      {"all held", {}, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
      {"held but 6", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 7}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pick is random, so each row is tried with 39 seeds. The slot flags are cleared for each
    // one, because every pick reserves a slot.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
      os::SeedRand(seed);
      for (int i = 0; i < kChSlots; ++i) BehaviourValues.ChBusy[i] = BehaviourValues.ChReserved[i] = 0;
      for (int i : c.busy) BehaviourValues.ChBusy[i] = 1;
      for (int i : c.reserved) BehaviourValues.ChReserved[i] = 1;
      ElementTable[e].Flip = 1;
      spawning::PickFreeSpawnSlot(e);
      const int r = BehaviourValues.WalkerCh[1];
      EXPECT_NE(r, 5);
      if (c.expected >= 0) { EXPECT_EQ(r, c.expected); }
      EXPECT_EQ(WalkerLastCh[1], r);
      EXPECT_EQ(BehaviourValues.ChReserved[r], 1);
      EXPECT_EQ(ElementTable[e].X, static_cast<float>(ChApproachLeft[r]));
      EXPECT_EQ(ElementTable[e].Y, 249.0f);
      EXPECT_EQ(ElementTable[e].FlyFrame, 15);
      EXPECT_EQ(ElementTable[e].Flip, 0);
    }
  }
}

// An element with a FlyFrame above 0 counts as started and is passed over, as is a name that
// matches no element. The first one left is started by setting its FlyFrame to 1.
TEST_F(SpawnPassTest, FirstIdleOfThreeStarts) {
  const int a = Plain(), b = Plain(), c = Plain();
  ElementTable[a].FlyFrame = 2;
  spawning::StartFirstIdleOf3(ElementTable[a].Name, "MISSING", ElementTable[b].Name);
  EXPECT_EQ(ElementTable[b].FlyFrame, 1);
  spawning::StartFirstIdleOf3(ElementTable[a].Name, ElementTable[b].Name, ElementTable[c].Name);
  EXPECT_EQ(ElementTable[c].FlyFrame, 1);
  ElementTable[a].InsFrame = 4;
  spawning::StartFirstIdleOf3(ElementTable[a].Name, ElementTable[b].Name, ElementTable[c].Name);
  EXPECT_EQ(ElementTable[a].FlyFrame, 2);  // all started: nothing changes
  EXPECT_EQ(ElementTable[a].InsFrame, 4);
}

}  // namespace

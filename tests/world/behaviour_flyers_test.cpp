// Flying creatures: a path worked out by hand, depth travel and the glass, the cursor hunt, carriers, turns, eggs.
#include "behaviour_world.h"
#include "world/behaviour/step.h"

namespace {

// Fixture for the flying tests. Each test starts with Bird, adds what its case needs (death,
// insertion or turn recipes, a carried element), runs ticks and reads the element table or the
// recorded hook calls.
class Flyers : public BehaviourWorld {
 protected:
  // Set by Bird. Recipes, carried elements and actor settings are attached through this index, so
  // Bird has to come before them.
  int actor_ = -1;
  // Returns the element's index, not the actor's. The default bird flies left at 4 pixels a tick
  // and changes its frame every fifth tick; tests that want a step on every tick set Tempo to 1
  // afterwards.
  int Bird(int mode = kFlyNormal, float x = 100.0f, float y = 200.0f) {
    actor_ = AddActor("BIRD");
    SetFly(actor_, {3, 4, 5}, mode);
    const int e = AddElement(actor_, kActionFly, x, y);
    ElementTable[e].Speed = -4;
    ElementTable[e].Tempo = 5;
    return e;
  }
};

TEST_F(Flyers, PathOverTwentyTicks) {
  // Speed -4, FlyDy 1, period 5: x falls by 4 a tick; the frame steps on ticks 0, 5, 10, 15. Tick 0 also
  // keeps the height: y is 201 after its motion, above the start, so FLY_DOWN -2 from tick 1 on.
  const int e = Bird();
  // This is the one pixel that takes y from 200 to 201 on tick 0, which in turn sets off the climb
  // of 2 a tick.
  ElementTable[e].DropStep = 1;
  std::vector<int> frames;
  for (int t = 0; t < 20; ++t) {
    Tick();
    frames.push_back(ElementTable[e].FlyFrame);
  }
  EXPECT_FLOAT_EQ(ElementTable[e].X, 100.0f - 80.0f);
  // Ticks 1 to 19 climb, so 201 - 38 = 163.
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 201.0f - 2.0f * 19.0f);
  EXPECT_EQ(frames[0], 1);
  EXPECT_EQ(frames[4], 1);
  EXPECT_EQ(frames[5], 2);
  EXPECT_EQ(frames[10], 0);  // the cycle of three ended
  EXPECT_EQ(frames[15], 1);
  // Placed with the FLY frame slots in turn.
  EXPECT_EQ(Calls.placedSlots[0], 3);
  // The sprite is placed before the frame steps. Tick 0 places slot 3 and then moves to frame 1,
  // tick 1 places slot 4, tick 5 still places slot 4 while moving to frame 2, and slot 5 first
  // appears on tick 6.
  EXPECT_EQ(Calls.placedSlots[1], 4);
  EXPECT_EQ(Calls.placedSlots[6], 5);
}

TEST_F(Flyers, HeldPassAndNetworkSpeedScaleTheMotion) {
  const int e = Bird();
  // A zero scale holds the bird where it is, so the second half of the test starts from x = 100
  // again.
  PlayState.ShellFlags.TickScale = 0.0f;
  Tick();
  EXPECT_FLOAT_EQ(ElementTable[e].X, 100.0f);
  PlayState.ShellFlags.TickScale = 1.0f;
  WorldOptions.SinglePlayer = 0;
  // Half of the speed of -4 is -2, hence 98. SinglePlayer is cleared first because the percentage
  // belongs to network play.
  PlayState.NetSpeedPercent = 50;
  Tick();
  EXPECT_FLOAT_EQ(ElementTable[e].X, 98.0f);
}

TEST_F(Flyers, FallModeDropsByItsSpeedAndRespawnsBelowTheView) {
  const int e = Bird(kFlyFall);
  // From y = 200 at 4 a tick the fifth tick lands exactly on this limit, which does not yet count
  // as below the view; the sixth tick brings the respawn. In this mode the speed goes into y and x
  // stays put.
  Calls.yMax = 220;
  RunTicks(5);
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 220.0f);
  EXPECT_FLOAT_EQ(ElementTable[e].X, 100.0f);
  EXPECT_TRUE(Calls.spawned.empty());
  Tick();
  EXPECT_EQ(Calls.spawned, std::vector<int>{e});
}

TEST_F(Flyers, GlassDeathRecipeTable) {
  struct Row {
    const char* what;
    std::vector<int> kinds;
    int flySet;
    int expected;
  };
  // The expected value is the index of the death recipe to play. The second set takes the GLASS
  // entry after the first one if there is one, otherwise it stays with the first; with no GLASS
  // entry the choice falls back to recipe 0.
  const Row rows[] = {
      {"GLASS at 0", {kDedGlass, kDedNormal}, 0, 0},
      {"GLASS at 1 and 2 with the second set", {kDedNormal, kDedGlass, kDedGlass}, 1, 2},
      {"GLASS at 1, next not GLASS", {kDedNormal, kDedGlass, kDedNormal}, 1, 1},
      {"GLASS at 1 and 2, first set", {kDedNormal, kDedGlass, kDedGlass}, 0, 1},
      {"no GLASS", {kDedNormal, kDedAngel}, 0, 0},
  };
  for (const auto& r : rows) {
    // Starts a fresh world for the row, so recipes and queued actions of the row before cannot
    // leak in.
    SetUp();
    const int e = Bird(kFlyFront);
    // Recipes are numbered in the order they are added, which is what ties the kinds list to the
    // expected index.
    for (int k : r.kinds) AddDed(actor_, {{1}}, k);
    // Depth and DepthTenths describe the same place in two units and are set together, 6 and 60. A
    // front flyer at this depth meets the glass on the next tick.
    ElementTable[e].Depth = 6;
    ElementTable[e].DepthTenths = 60;
    ElementTable[e].DepthBand = 0;
    ElementTable[e].AltState = static_cast<std::int16_t>(r.flySet);
    Tick();
    const auto actions = QueuedActions();
    ASSERT_EQ(actions.size(), 1u) << r.what;
    EXPECT_EQ(actions[0][1], kActionFallDown) << r.what;
    // The queued argument packs two values: the recipe in the low byte and the player slot above
    // it. Recipe 2 for slot 3 gives 2 + 768 = 770.
    EXPECT_EQ(actions[0][2], r.expected + 3 * 256) << r.what;  // the host's player slot
    EXPECT_EQ(ElementTable[e].Depth, 6) << r.what;
    EXPECT_EQ(ElementTable[e].GlassHit, 1) << r.what;
  }
  // Without a death recipe there is no fall to play: it comes back at once.
  SetUp();
  const int e = Bird(kFlyFront);
  ElementTable[e].Depth = 6;
  ElementTable[e].DepthTenths = 60;
  Tick();
  EXPECT_TRUE(QueuedActions().empty());
  EXPECT_EQ(Calls.spawned, std::vector<int>{e});
  EXPECT_EQ(ElementTable[e].Depth, 6);
}

TEST_F(Flyers, BackFlyerPastNinetyEightRespawnsOnTheAuthorityOnly) {
  for (int client : {0, 1}) {
    SetUp();
    const int e = Bird(kFlyFront);
    ActorDefTable[actor_].flyBack = 1;
    ElementTable[e].Depth = 98;
    // 989 tenths is the last value that still reads as depth 98, so the next step outward crosses
    // the limit.
    ElementTable[e].DepthTenths = 989;
    ElementTable[e].DepthBand = 9;
    if (client) {
      // Both flags are needed to stand for a network client: play is not single, and this machine
      // is not the one that decides.
      WorldOptions.SinglePlayer = 0;
      PlayState.IsNetClient = 1;
    }
    Tick();
    if (client) {
      EXPECT_TRUE(Calls.spawned.empty());
      // The client neither respawns the bird nor lets it go deeper; it stays at 98.
      EXPECT_EQ(ElementTable[e].Depth, 98);
    } else {
      EXPECT_EQ(Calls.spawned, std::vector<int>{e});
    }
  }
}

TEST_F(Flyers, CursorHuntRaisesSpeedBelowTheLimitAndHeightKeepingResetsIt) {
  const int e = Bird();
  // With no speed of its own the bird stays beneath the cursor, so the hunt goes on for the whole
  // loop.
  ElementTable[e].Speed = 0;
  ElementTable[e].Tempo = 1;
  InputLayer.MouseX = 100;
  InputLayer.MouseY = 200;
  // Ticks 1..59: the hunt; the factor's decay of 0.98 a step keeps it below about 1.6.
  PlayState.LogicTick = 1;
  float highest = 0.0f;
  for (int i = 0; i < 58; ++i) {
    Tick();
    // The factor rises and decays, so the peak is tracked instead of the value at the end of the
    // loop.
    highest = std::max(highest, ElementTable[e].SpeedFactor);
  }
  EXPECT_GT(highest, 1.4f);
  EXPECT_LT(highest, 1.61f);
  // Moves the cursor far away, so that no new hunt can raise the factor after the height
  // correction has reset it.
  InputLayer.MouseX = InputLayer.MouseY = -1000;
  Tick();  // tick 59 queues nothing new; tick 60 keeps the height
  Tick();
  Tick();
  EXPECT_FLOAT_EQ(ElementTable[e].SpeedFactor, 1.0f);
}

TEST_F(Flyers, CarrierNeverInsertsOrTurnsUnlessAKillerAtTheEdge) {
  for (int killer : {0, 1}) {
    SetUp();
    const int e = Bird();
    AddIns(actor_, {{1}, {2}});
    AddTurn(actor_, {1, 2});
    const int carried = AddElement(actor_, kActionBomb, 0.0f, 0.0f);
    ElementTable[e].CarrierIndex = static_cast<std::int16_t>(carried);
    ElementTable[e].KillerFlag = static_cast<std::uint8_t>(killer);
    ElementTable[e].Tempo = 1;
    int insertions = 0, turns = 0;
    for (int t = 0; t < 300; ++t) {
      // Action and x are put back before every tick. A started insertion would otherwise end the
      // flight, and the motion would carry the bird away from the left edge, where a killer is
      // allowed to insert.
      ElementTable[e].Action = kActionFly;
      ElementTable[e].X = 100.0f;
      Tick();
      for (const auto& a : QueuedActions()) {
        insertions += a[1] == kActionInsertion;
        turns += a[1] == kActionTurnBack;
      }
    }
    EXPECT_EQ(turns, 0) << killer;
    // Insertions come by chance, so for the killer the test asks for a number well below the 300
    // ticks run instead of an exact count.
    if (killer)
      EXPECT_GT(insertions, 50);
    else
      EXPECT_EQ(insertions, 0);
    // The carried element follows: heading left, x is the carrier's.
    EXPECT_FLOAT_EQ(ElementTable[carried].X, ElementTable[e].X);
    EXPECT_EQ(ElementTable[carried].Power, 20);
  }
}

TEST_F(Flyers, CarryOffsetsByLevel) {
  struct Row {
    int level;
    int speed;
    float dx, dy;
  };
  // Offsets of the carried element from its carrier, by level and heading. On level 1 a bird
  // flying right goes from 100 to 104 and its load to 104 - 250 = -146. Level 6 keeps the -250
  // even when heading left, unlike levels 5 and 9.
  const Row rows[] = {{1, 4, -250.0f, 0.0f}, {20, 4, -290.0f, -6.0f}, {21, 4, -290.0f, 6.0f},
                      {5, -4, 0.0f, 23.0f},  {6, 4, -250.0f, 23.0f},  {9, -4, 0.0f, 10.0f}};
  for (const auto& r : rows) {
    SetUp();
    PlayState.CurrentLevel = r.level;
    const int e = Bird();
    const int carried = AddElement(actor_, kActionBomb, 0.0f, 0.0f);
    ElementTable[e].CarrierIndex = static_cast<std::int16_t>(carried);
    ElementTable[e].Speed = static_cast<std::int16_t>(r.speed);
    PlayState.MenuOverlay = 0;
    // Updates the carrier alone: its own update has to place the load. The differences are taken
    // afterwards, so the carrier's step cancels out.
    behaviour::UpdateElement(e);
    EXPECT_FLOAT_EQ(ElementTable[carried].X - ElementTable[e].X, r.dx) << r.level;
    EXPECT_FLOAT_EQ(ElementTable[carried].Y - ElementTable[e].Y, r.dy) << r.level;
  }
}

TEST_F(Flyers, ATurnReversesExactlyOnce) {
  // The turn is tried with a negative entry in the recipe and without one. Either way the speed
  // must change sign once, from -4 to 4.
  for (bool negative : {true, false}) {
    SetUp();
    const int e = Bird();
    if (negative)
      AddTurn(actor_, {1, -2, 3, 4});
    else
      AddTurn(actor_, {1, 2, 3, 4});
    ElementTable[e].Tempo = 1;
    ApplyAction(e, kActionTurnBack, 0);
    int flips = 0;
    int last = ElementTable[e].Speed;
    // With Tempo 1 the four frames fit well inside eight ticks. The loop ends when the bird leaves
    // the turn, and the tick that leaves it is still counted.
    for (int t = 0; t < 8 && ElementTable[e].Action == kActionTurnBack; ++t) {
      Tick();
      if (ElementTable[e].Speed != last) ++flips;
      last = ElementTable[e].Speed;
    }
    EXPECT_EQ(flips, 1) << negative;
    EXPECT_EQ(ElementTable[e].Speed, 4);
    EXPECT_EQ(ElementTable[e].Action, kActionFly);
  }
}

TEST_F(Flyers, EggOffsetFrontAgainstMirrored) {
  struct Row {
    int mode;
    int speed;
    int depth;
    int dx, dy;
  };
  // A normal flyer has the egg offset of 10 mirrored by its heading: -10 to the right, +10 to the
  // left. A front flyer has it scaled by depth, so at 50 the offset of 10 and 20 becomes 5 and 10.
  const Row rows[] = {{kFlyNormal, 4, 50, -10, 20}, {kFlyNormal, -4, 50, 10, 20}, {kFlyFront, -4, 50, 5, 10}};
  for (const auto& r : rows) {
    SetUp();
    const int e = Bird(r.mode);
    ActorDefTable[actor_].eggPosX = 10;
    ActorDefTable[actor_].eggPosY = 20;
    // The negative first entry makes the egg drop on the first step, so a single update is enough.
    AddIns(actor_, {{-1}, {2}, {3}}, kInsThrEgg);
    ElementTable[e].Speed = static_cast<std::int16_t>(r.speed);
    ElementTable[e].Tempo = 1;
    ElementTable[e].Depth = static_cast<std::int16_t>(r.depth);
    ElementTable[e].DepthTenths = static_cast<std::int16_t>(r.depth * 10);
    ApplyAction(e, kActionInsertion, 0);
    const float x = ElementTable[e].X;
    behaviour::UpdateElement(e);
    ASSERT_EQ(Calls.eggs.size(), 1u) << r.mode << " " << r.speed;
    // x was read before the update, and the egg leaves from the position after the motion. The
    // rows give 100 + 4 - 10 = 94, 100 - 4 + 10 = 106 and 100 - 4 + 5 = 101.
    EXPECT_EQ(Calls.eggs[0][0], static_cast<int>(x + static_cast<float>(r.speed) + static_cast<float>(r.dx)));
    EXPECT_EQ(Calls.eggs[0][1], static_cast<int>(200.0f + static_cast<float>(r.dy)));
  }
}

TEST_F(Flyers, InsertionEndsInFlightAndBadRecipesEndAtOnce) {
  const int e = Bird();
  AddIns(actor_, {{1}, {2}});
  ElementTable[e].Tempo = 1;
  ApplyAction(e, kActionInsertion, 0);
  RunTicks(2);
  EXPECT_EQ(ElementTable[e].Action, kActionFly);
  // The fields are written directly, so the update itself meets the bad recipe number and has to
  // drop back to flight within one tick.
  ElementTable[e].Action = kActionInsertion;
  ElementTable[e].InsRecipe = 40;  // a recipe the actor does not have
  Tick();
  EXPECT_EQ(ElementTable[e].Action, kActionFly);
}

TEST_F(Flyers, LeavingTheWorldOutwardRespawns) {
  const int e = Bird();
  BehaviourHooks h = behaviour::Hooks();
  // Reports every sprite as not placed. That alone must not respawn the bird, as the tick from x =
  // 10 shows; it must also have passed the edge.
  h.placeSprite = [](int, int, int, int, int, bool) { return false; };
  behaviour::SetBehaviourHooks(h);
  ElementTable[e].Tempo = 1;  // the test runs on animation steps
  PlayState.LogicTick = 1;    // clear of the height correction, whose SET_POSITION would move it back
  ElementTable[e].X = 10.0f;  // moving left toward the edge but still right of the middle
  Tick();
  EXPECT_TRUE(Calls.spawned.empty());
  ElementTable[e].X = -10.0f;
  Tick();
  EXPECT_EQ(Calls.spawned, std::vector<int>{e});
}

}  // namespace

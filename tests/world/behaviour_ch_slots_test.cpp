// CH slots: drops that steer into a free point or bounce off a busy one, and walkers that look into busy slots, enter
// free ones and jump.
#include <cmath>

#include "behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/extra.h"
#include "world/behaviour/walkers.h"
#include "world/drawing/camera.h"
#include "world/level/layers.h"
#include "world/level/rules.h"
#include "world/play/round_prep.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/spawning/spawning.h"

namespace {

// Sets the stage for UpdateChDrop and UpdateWalker on top of the BehaviourWorld state: one layer
// and a camera centred on a 640 x 480 view. A test places an element with Drop or Walker, sets the
// slot tables by hand, runs updates and reads the element and the tables back.
class ChSlots : public BehaviourWorld {
 protected:
  void SetUp() override {
    BehaviourWorld::SetUp();
    level::RenewLayers();
    drawing::RenewCamera();
    // A main layer at depth -54: a drop at its depth - 6 has the factor 1, so screen and world pixels agree.
    Layers.LayerCount = 1;
    Layers.MainLayer = 0;
    LayerTable[0].Depth = -54;
    SpriteObjectSettings.ScreenWidth = 640;
    SpriteObjectSettings.ScreenHeight = 480;
    Camera.CameraX = 320;
    Camera.CameraY = 240;
    LevelObjects.Params.MaxChDist = 450;
    SharedResources.BonusVoice = 77;
  }
  void TearDown() override {
    // SharedResources is global, so the voice number set for these tests is cleared before another
    // fixture runs.
    SharedResources.BonusVoice = 0;
    play::RenewRoundPrep();
    level::RenewLayers();
    BehaviourWorld::TearDown();
  }
  // Depth -60 is the main layer's -54 less 6, the factor 1 case. InitialPower 500 is the amount a
  // landing pays, and FallSpeedY 3 differs from the -4 of a bounce, so the two can be told apart.
  int Drop(float x, float y) {
    const int a = AddActor("PARCEL");
    AddIns(a, {{1}});
    const int e = AddElement(a, kActionByShootOne, x, y, -60);
    ElementTable[e].InitialPower = 500;
    ElementTable[e].FallSpeedY = 3;
    return e;
  }
  // Makes a walker that is already in recipe 15, the one the tests pass to UpdateWalker. The side
  // of x on which the target lies gives the direction, and santa 0 or 1 picks the row in the
  // per-walker tables.
  int Walker(float x, int target, int santa = 0) {
    const int a = AddActor("WALKER");
    // The updates switch to recipes as high as 26, so recipes 0 to 26 must exist.
    for (int r = 0; r < 27; ++r) AddIns(a, {{1}, {2}});
    ActorDefTable[a].santa = static_cast<std::int16_t>(santa);
    ActorDefTable[a].insWalkToA[15] = static_cast<std::int16_t>(target);
    ActorDefTable[a].insWalkToC[15] = 2;
    const int e = AddElement(a, kActionByShootOne, x, 249.0f);
    ElementTable[e].FlyFrame = 15;
    // Forgets the last slot of all walkers, not just this one, so a later Walker call also clears
    // what an earlier walker remembered.
    for (auto& l : WalkerLastCh) l = -1;
    return e;
  }
};

TEST_F(ChSlots, DropsLandBounceOrMiss) {
  // At most one of lands, bounces and misses is set; a row with none of them is a drop still on
  // its way. xAfter is the position after a single update.
  struct Row {
    const char* what;
    float x, y;
    bool busy;
    bool lands, bounces, misses;
    float xAfter;
  };
  // Slot 0 has its point at 470, 350 and slot 5 at 1733, 338. A busy slot throws a drop back
  // within a height of its own: slot 0 does at 100 above but not at 140 (limit 135), slot 5 does
  // at 100 but not at 120 (limit 110).
  const Row rows[] = {
      {"dx 0 on a free point at its height", 470.0f, 350.0f, false, true, false, false, 470.0f},
      {"busy slot 100 above its point", 470.0f, 250.0f, true, false, true, false, 470.0f},
      {"busy slot 140 above its point: still falling", 470.0f, 210.0f, true, false, false, false, 470.0f},
      {"busy slot 5, 120 above its point: within 135 but not 110", 1733.0f, 218.0f, true, false, false, false, 1733.0f},
      {"busy slot 5, 100 above its point", 1733.0f, 238.0f, true, false, true, false, 1733.0f},
      {"45 px off a free point at its height", 515.0f, 350.0f, false, false, false, true, 508.0f},
      {"10 px off: steered by 25 / 6", 480.0f, 300.0f, false, false, false, false, 477.0f},
      {"100 below the point", 470.0f, 450.0f, false, false, false, true, 470.0f},
  };
  for (const Row& r : rows) {
    // Each row needs a new world: the first one scores 500 and fills the popup and voice records,
    // while later rows expect them empty.
    SetUp();
    const int e = Drop(r.x, r.y);
    // The element that stands for the slot. A landing starts its recipe 1 at step 3, which is how
    // the slot shows the catch.
    const int owner = AddElement(ElementTable[e].ActorDefIndex, kActionByShootOne, 0.0f, 0.0f);
    // Only the slot 5 rows lie beyond x 1000, so x alone tells which slot to set up.
    const int k = r.x > 1000.0f ? 5 : 0;
    Elements.ChIdxElements[k] = static_cast<std::int16_t>(owner);
    BehaviourValues.ChBusy[k] = r.busy ? 1 : 0;
    behaviour::UpdateChDrop(e);
    const Element& d = ElementTable[e];
    // A landed drop is used up: Power goes to -1 and Y to 10000, far out of view. Its InitialPower
    // of 500 is paid once, as popup and as score.
    EXPECT_EQ(d.Power == -1, r.lands) << r.what;
    if (r.lands) {
      EXPECT_EQ(d.Y, 10000.0f) << r.what;
      ASSERT_EQ(Calls.popups.size(), 1u) << r.what;
      EXPECT_EQ(Calls.popups[0][0], 500) << r.what;
      EXPECT_EQ(Points.Score, 500) << r.what;
      ASSERT_EQ(Calls.voices.size(), 1u) << r.what;
      EXPECT_EQ(Calls.voices[0].voice, 77) << r.what;
      EXPECT_EQ(ElementTable[owner].FlyFrame, 1) << r.what;
      EXPECT_EQ(ElementTable[owner].InsFrame, 3) << r.what;
    } else {
      EXPECT_TRUE(Calls.popups.empty()) << r.what;
      EXPECT_EQ(Points.Score, 0) << r.what;
    }
    EXPECT_EQ(d.FallSpeedY == -4, r.bounces) << r.what;
    if (r.bounces) {
      // The sideways speed of a bounce may go either way, so only its size is checked, 2 to 4.
      EXPECT_GE(std::abs(d.FallSpeedX), 2) << r.what;
      EXPECT_LE(std::abs(d.FallSpeedX), 4) << r.what;
    }
    // FlyFront becomes 1 after a bounce and after a miss alike, and from then on the slots no
    // longer act on the drop. Landed and still steering drops keep 0.
    EXPECT_EQ(d.FlyFront == 1, r.bounces || r.misses) << r.what;
    EXPECT_EQ(d.X, r.xAfter) << r.what;
  }
}

// The drop starts straight above the point of slot 0, yet with FlyFront set it just adds its own
// speeds: 470 + 3 and 250 + 3.
TEST_F(ChSlots, AMissedDropFallsOnSideways) {
  const int e = Drop(470.0f, 250.0f);
  ElementTable[e].FlyFront = 1;
  ElementTable[e].FallSpeedX = 3;
  behaviour::UpdateChDrop(e);
  EXPECT_EQ(ElementTable[e].X, 473.0f);
  EXPECT_EQ(ElementTable[e].Y, 253.0f);
}

// The target 100 lies to the left, and x 1106 is 1 px from the place where a walker going left
// meets slot 2, x 1105. Recipe 26 is the look, and WalkerVisits[0][2] counts the looks of walker 0
// into slot 2.
TEST_F(ChSlots, AWalkerLooksIntoABusySlotThreeTimesThenPasses) {
  const int e = Walker(1105.0f + 1.0f, 100);
  BehaviourValues.ChBusy[2] = 1;
  int looks = 0;
  // Whether an update looks is left to chance, so 200 tries make sure that the limit of three is
  // reached.
  for (int i = 0; i < 200; ++i) {
    // Walking moves the walker and a look changes its recipe, so both are put back for each try.
    ElementTable[e].X = 1106.0f;
    ElementTable[e].FlyFrame = 15;
    behaviour::UpdateWalker(e, 15);
    looks += ElementTable[e].FlyFrame == 26;
    ASSERT_LE(LevelRules.WalkerVisits[0][2], 3);
  }
  EXPECT_EQ(LevelRules.WalkerVisits[0][2], 3);
  EXPECT_GE(looks, 3);
  ElementTable[e].FlyFrame = 15;
  behaviour::UpdateWalker(e, 15);
  EXPECT_EQ(ElementTable[e].FlyFrame, 15) << "the fourth time it passes";
  // 1125 is 20 px from 1105, outside the 10 px in which the count is kept.
  ElementTable[e].X = 1105.0f + 20.0f;
  behaviour::UpdateWalker(e, 15);
  EXPECT_EQ(LevelRules.WalkerVisits[0][2], 0) << "more than 10 px away: the count starts again";
  EXPECT_EQ(BehaviourValues.ChReserved[2], 0);
}

// The mark takes chance out of it: one update is enough to enter, in recipe 14. Entering reserves
// the slot, brings the gift, stores the slot as current and last one, and uses up the mark.
TEST_F(ChSlots, AWalkerEntersAMarkedSlotAndCarriesTheGift) {
  const int e = Walker(1107.0f, 100);
  LevelRules.WalkerMark[0][2] = 1;
  behaviour::UpdateWalker(e, 15);
  EXPECT_EQ(ElementTable[e].FlyFrame, 14);
  EXPECT_EQ(BehaviourValues.ChReserved[2], 1);
  EXPECT_EQ(BehaviourValues.ChGift[2], 1);
  EXPECT_EQ(BehaviourValues.WalkerCh[0], 2);
  EXPECT_EQ(WalkerLastCh[0], 2);
  EXPECT_EQ(LevelRules.WalkerMark[0][2], 0);
}

// Entering a free slot is a matter of chance, so one update would prove little. The walker is put
// back at x 2 for 400 tries, and the slot must stay unreserved through them all.
TEST_F(ChSlots, SlotFiveIsNeverEnteredGoingLeft) {
  const int e = Walker(2.0f, -500);
  for (int i = 0; i < 400; ++i) {
    ElementTable[e].X = 2.0f;
    ElementTable[e].FlyFrame = 15;
    behaviour::UpdateWalker(e, 15);
  }
  EXPECT_EQ(BehaviourValues.ChReserved[5], 0);
}

// The target 2000 lies to the right and there is no mark, so the loop repeats the random choice at
// x 1292 until recipe 14 shows the entry.
TEST_F(ChSlots, AWalkerGoingRightEntersAFreeSlotAtRandom) {
  const int e = Walker(1292.0f, 2000);
  bool entered = false;
  for (int i = 0; i < 400 && !entered; ++i) {
    ElementTable[e].X = 1292.0f;
    behaviour::UpdateWalker(e, 15);
    entered = ElementTable[e].FlyFrame == 14;
  }
  EXPECT_TRUE(entered);
  EXPECT_EQ(BehaviourValues.ChReserved[3], 1);
  EXPECT_EQ(BehaviourValues.WalkerCh[0], 3);
  EXPECT_EQ(ElementTable[e].Flip, 1) << "faces right";
}

// A jump point starts a jump recipe and writes the shift of the recipe after it, signed by
// direction: going left, 12 with -6 in 13; going right, 6 with +6 in 7. The shift is stored in the
// actor definition, not in the element.
TEST_F(ChSlots, JumpPointsAndTheEndOfTheWalk) {
  const int e = Walker(977.0f, 100);
  behaviour::UpdateWalker(e, 15);
  EXPECT_EQ(ElementTable[e].FlyFrame, 12);
  EXPECT_EQ(ActorDefTable[ElementTable[e].ActorDefIndex].insShiftX[13], -6);
  const int r = Walker(758.0f, 2000, 1);
  behaviour::UpdateWalker(r, 15);
  EXPECT_EQ(ElementTable[r].FlyFrame, 6);
  EXPECT_EQ(ActorDefTable[ElementTable[r].ActorDefIndex].insShiftX[7], 6);
  // 1 px short of the target counts as arrived: the walker stands still, goes to recipe 17 and has
  // its hits cleared.
  const int end = Walker(101.0f, 100);
  ElementTable[end].HitsReceived = 3;
  behaviour::UpdateWalker(end, 15);
  EXPECT_EQ(ElementTable[end].FlyFrame, 17);
  EXPECT_EQ(ElementTable[end].HitsReceived, 0);
  EXPECT_EQ(ElementTable[end].X, 101.0f);
}

// Walkers are numbered 0 and 1 by santa, so number 3 has no row in their tables and must not be
// moved.
TEST_F(ChSlots, AWalkerOutsideTheTwoWalkersIsLeftAlone) {
  const int e = Walker(500.0f, 100, 3);
  behaviour::UpdateWalker(e, 15);
  EXPECT_EQ(ElementTable[e].X, 500.0f);
}

}  // namespace

namespace {

// A small level-20 stage of walkers, drops, traps, risers and spinners, run for a few hundred ticks.
TEST_F(ChSlots, AStageOfWalkersTrapsAndPropsRunsHeadless) {
  PlayState.CurrentLevel = 20;
  const int walker = Walker(1500.0f, 300);
  ElementTable[walker].Power = 0;
  const int walker2 = Walker(400.0f, 2100, 1);
  ElementTable[walker2].Power = 0;
  const int drop = Drop(700.0f, 100.0f);
  LevelObjects.LevelObjectDefs[ElementTable[drop].ObjectIndex].Cartridge = 51;
  ActorDefTable[ElementTable[drop].ActorDefIndex].insFlags[0] = kInsFallDown;
  const int a = AddActor("STAGE");
  SetFly(a, {1, 2, 3, 4});
  // All the props below share these four recipes, so the EXTRA commands run many times from
  // different elements.
  AddIns(a, {{1, kCmdExtra, kExtraTrapLeft},
             {2, kCmdExtra, kExtraHenHouse1},
             {3, kCmdExtra, kExtraWaitForSlot},
             {4, kCmdExtra, kExtraThousandAtSlot}});
  for (const char* name : {"TR_L1", "EGG_HHA", "EGG_HHB", "EGG_HHC", "KOMIN3", "TASMA", "CURTAIN", "NAK1"}) {
    const int e = AddElement(a, kActionByShootOne, 300.0f, 300.0f);
    std::snprintf(ElementTable[e].Name, kElementNameSize, "%s", name);
  }
  // The belt is looked up by name, so this must come after the loop that creates TASMA.
  RoundPrep.LevelTwentyBelt = spawning::FindElementByName("TASMA");
  const int riser = AddElement(a, kActionByShootOne, 0.0f, 700.0f);
  ElementTable[riser].LayerBits = 64 | 8;
  const int thrown = AddElement(a, kActionByShootOne, 300.0f, 200.0f);
  ElementTable[thrown].LayerBits = 128 | 8;
  ElementTable[thrown].FlyFrame = 0;
  for (int action : {kActionByShootByStep, kActionByShootOneCycle, kActionByShootCycle, kActionByShootFewCycleDec,
                     kActionByShootSpeedupDec, kActionByShootDecGravity}) {
    const int p = AddElement(a, action, 200.0f, 200.0f);
    ElementTable[p].Speed = 71;
  }
  for (int tick = 0; tick < 400; ++tick) {
    // Every seventh tick elements at Power 20 go back to 0, so that they do not stay at that value
    // for the rest of the run.
    if (tick % 7 == 0)
      for (int i = 0; i < Elements.ElementCount; ++i)
        if (ElementTable[i].Power == 20) ElementTable[i].Power = 0;
    Tick();
    level::ServeHenHouseTraps();
  }
  // Chance plays a part in the stage, so no exact positions are checked, only limits: finite
  // coordinates, a cursor inside the trap ring and slot numbers below 8. WalkerCh may be -1 for no
  // slot, hence no lower bound.
  for (int i = 0; i < Elements.ElementCount; ++i) {
    EXPECT_TRUE(std::isfinite(ElementTable[i].X)) << i;
    EXPECT_TRUE(std::isfinite(ElementTable[i].Y)) << i;
  }
  EXPECT_GE(LevelRules.TrapRingCursor, 0);
  EXPECT_LT(LevelRules.TrapRingCursor, kTrapRequestSlots);
  for (int w = 0; w < 2; ++w) EXPECT_LT(BehaviourValues.WalkerCh[w], 8);
}

}  // namespace

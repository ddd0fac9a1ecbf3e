// The camera's steps and limits, the projections, stand points and egg values; the mascot and his meter.
#include "world/drawing/camera.h"

#include "world/play/mascot.h"
#include "world/play_fixture.h"

namespace {

// The tests here drive the camera, projection and mascot functions through global state and read
// the results back from it. The fixture sets up two layers of different DivX, so one step must
// move them by different amounts, and a level without phase edges. Camera tests set a scroll
// position near a limit, take one step, then check the layers, the hint, the phase or the mascot's
// state. The mascot tests change his state, or feed power values to the meter, and read the frames
// of the two elements that show them.
struct CameraTest : PlayField {
  void SetUp() override {
    PlayField::SetUp();
    Layers.LayerCount = 2;
    Layers.MainLayer = 1;
    for (Layer* l : {&LayerTable[0], &LayerTable[1]}) {
      l->DivX = 16;
      l->DivY = 16;
      l->WorldWidth = 25600;
      l->WorldHeight = 7200;
    }
    LayerTable[0].DivX = 8;
    LayerTable[1].ScrollX = 1600;
    LayerTable[1].ScrollY = 800;
    PlayState.CurrentLevel = 3;
  }
};

// A step is ScrollSpeed x DivX for each layer: 2 x 16 = 32 takes the camera from 1000 to 968 and
// the main layer from 1600 to 1568, while layer 0 moves 2 x 8 = 16.
TEST_F(CameraTest, StepsMoveEveryLayerByItsParallax) {
  Camera.ScrollSpeed = 2;
  Camera.CameraX = 1000;
  drawing::ScrollCameraLeft();
  EXPECT_EQ(Camera.CameraX, 968);
  EXPECT_FLOAT_EQ(LayerTable[1].ScrollX, 1568.0f);
  EXPECT_FLOAT_EQ(LayerTable[0].ScrollX, -16.0f);
  drawing::ScrollCameraRight();
  EXPECT_EQ(Camera.CameraX, 1000);
  EXPECT_FLOAT_EQ(LayerTable[1].ScrollX, 1600.0f);
  drawing::ScrollCameraUp();
  drawing::ScrollCameraDown();
  EXPECT_FLOAT_EQ(LayerTable[1].ScrollY, 800.0f);

  Camera.ScrollSpeed = 0;
  drawing::ScrollCameraLeft();
  EXPECT_EQ(Camera.CameraX, 1000) << "speed 0: allowed, moves nothing";
  Camera.ScrollSpeed = 1;
  // Speed is 1 again, so only the running lock can hold the camera at 1000.
  PlayState.ScrollLockTicks = 5;
  drawing::ScrollCameraRight();
  EXPECT_EQ(Camera.CameraX, 1000);
}

TEST_F(CameraTest, LimitsRefuseAndHint) {
  PlayState.PrePlayOverlay = 1;
  LayerTable[1].ScrollX = 10;  // below one step
  drawing::ScrollCameraLeft();
  EXPECT_FLOAT_EQ(LayerTable[1].ScrollX, 10.0f);
  EXPECT_EQ(Camera.PrePlayScrollHint, 2);
  // This comes to 19191, one tenth beyond the last position (19190) from which a right step is
  // still allowed.
  LayerTable[1].ScrollX = 25600 - 6400 - 10 + 1.0f;  // past world / 10 - view - one step, in tenths
  drawing::ScrollCameraRight();
  EXPECT_EQ(Camera.PrePlayScrollHint, 1);
  // The hint still holds 1 from the right step, so reading 2 below proves that the refused upward
  // step wrote it.
  LayerTable[1].ScrollY = 4.0f;
  drawing::ScrollCameraUp();
  EXPECT_FLOAT_EQ(LayerTable[1].ScrollY, 4.0f);
  EXPECT_EQ(Camera.PrePlayScrollHint, 2);
}

TEST_F(CameraTest, LevelPhaseEdges) {
  PlayState.CurrentLevel = 10;
  PlayState.Level10Phase = 2;
  // One right step from here carries the level from phase 2 to 3 and clears the phase timer once;
  // the very wide world keeps the right limit out of play.
  LayerTable[1].ScrollX = 17545;
  LayerTable[1].WorldWidth = 1000000;
  drawing::ScrollCameraRight();
  EXPECT_EQ(PlayState.Level10Phase, 3);
  EXPECT_EQ(TestBoard.phaseTimerClears, 1);

  PlayState.CurrentLevel = 11;
  PlayState.Level11Phase = 2;
  LayerTable[1].ScrollY = 10;
  drawing::ScrollCameraUp();  // refused at the top: the walk moves on
  EXPECT_EQ(PlayState.Level11Phase, 3);
  // Read after the upward step, so the check below measures the downward step alone.
  const float y = LayerTable[1].ScrollY;
  drawing::ScrollCameraDown();
  EXPECT_FLOAT_EQ(LayerTable[1].ScrollY, y) << "no way down during the phase";
}

TEST_F(CameraTest, OnlyTheLeftStepCallsTheMascotInTheMenuLevel) {
  AddMascot();
  PlayState.CurrentLevel = 12;
  Camera.CameraX = 0;
  // In level 12 the main layer moves 8, half its DivX of 16, and layer 0 moves 4, half of 8. The
  // state stays -1, as a right step leaves the mascot alone there.
  drawing::ScrollCameraRight();
  EXPECT_EQ(Mascot.Round.FrankState, -1);
  EXPECT_EQ(Camera.CameraX, 8) << "half steps";
  EXPECT_FLOAT_EQ(LayerTable[0].ScrollX, 4.0f);
  drawing::ScrollCameraLeft();
  EXPECT_EQ(Mascot.Round.FrankState, 3);
  // In another level the right step does reach him, and turns the left walk (3) into the right one
  // (4).
  PlayState.CurrentLevel = 3;
  drawing::ScrollCameraRight();
  EXPECT_EQ(Mascot.Round.FrankState, 4);
}

TEST_F(CameraTest, ProjectionsRoundTrip) {
  Camera.CameraX = 500;
  Camera.CameraY = -200;
  LayerTable[1].ScrollX = 0;
  LayerTable[1].ScrollY = 0;
  // Screen positions are whole pixels, so the way back cannot be exact: at depth 0 one pixel
  // covers 1 / 0.7, about 1.4 world units. The tolerance of 6 leaves room for this at the other
  // depths.
  for (std::int32_t depth : {0, 25, 50, 80, 100}) {
    std::int32_t sx, sy, x, y;
    drawing::WorldToScreen(900.0f, 100.0f, depth, &sx, &sy);
    drawing::ScreenToWorld(sx, sy, depth, &x, &y);
    EXPECT_NEAR(x, 900, 6) << depth;
    EXPECT_NEAR(y, 100, 6) << depth;
    EXPECT_EQ(drawing::ScreenToWorldY(sy, depth), y);
  }
  std::int32_t sx, sy;
  drawing::WorldToScreen(600.0f, -200.0f, 0, &sx, &sy);
  EXPECT_EQ(sx, 390);  // 100 x 0.7 + 320
  EXPECT_EQ(sy, 240);
  EXPECT_GT(drawing::DepthFactor(1000), 0.0f) << "a far depth never divides by 0";
}

TEST_F(CameraTest, StandPointsAndEggValues) {
  // The offset is the stand point minus x: 1000 + 96 = 1096, 575 - 105 = 470. A point too far away
  // gives index -1, but the offset to it is still filled in.
  const struct {
    std::int32_t x, index, offset;
  } rows[] = {{1000, 2, 96}, {2222 + 578, -1, -578}, {470, 0, 0}, {575, 0, -105}, {-500000, -1, 500470}};
  for (const auto& r : rows) {
    // 99 is in none of the rows, so an output left unwritten fails the check.
    std::int32_t index = 99, offset = 99;
    drawing::NearestStandPoint(r.x, 0, &index, &offset);
    EXPECT_EQ(index, r.index) << r.x;
    EXPECT_EQ(offset, r.offset) << r.x;
  }
  LevelObjects.Params.EggPower[0] = 5;
  LevelObjects.Params.EggPower[1] = 10;
  LevelObjects.Params.EggPower[2] = 15;
  LevelObjects.Params.EggPoints[2] = 40;
  // Kinds 0 and 4 read entry 0, 5 and 7 entry 1, 9 entry 2; kinds outside the range, 10 and -1, do
  // no damage.
  const std::pair<std::int32_t, std::int32_t> damage[] = {{0, 5}, {4, 5}, {5, 10}, {7, 10}, {9, 15}, {10, 0}, {-1, 0}};
  for (const auto& [kind, value] : damage) EXPECT_EQ(drawing::EggDamage(kind), value) << kind;
  EXPECT_EQ(drawing::EggPenalty(8), 40);
}

using MascotTest = PlayField;

TEST_F(MascotTest, StateTransitions) {
  AddMascot();
  Element& frank = ElementTable[Mascot.Round.FrankActor];
  play::SetFrankState(7);
  EXPECT_EQ(Mascot.Round.FrankState, 7);
  EXPECT_EQ(frank.FlyFrame, 12);
  // A marker: a walk that really started would be expected to disturb this frame.
  frank.InsFrame = 4;
  play::SetFrankState(3);  // a walk during the cheer only restarts the timer
  EXPECT_EQ(Mascot.Round.FrankState, 7);
  EXPECT_EQ(Mascot.FrankWalkTimer, 3);
  EXPECT_EQ(frank.InsFrame, 4);

  frank.FlyFrame = 0;  // the cheer ended
  play::SetFrankState(3);
  EXPECT_EQ(Mascot.Round.FrankState, 3);
  play::SetFrankState(4);  // a turn switches at once, even while animating
  EXPECT_EQ(Mascot.Round.FrankState, 4);
  EXPECT_EQ(frank.FlyFrame, 4);

  Mascot.FrankWalkTimer = 0;
  play::StopFrankWalk();
  EXPECT_EQ(Mascot.Round.FrankState, 0);

  play::SetFrankState(11);
  EXPECT_EQ(frank.FlyFrame, 10);
  EXPECT_EQ(TestBoard.relayouts, 1);
  // With the animation cleared, a refusal below can only come from state 11 itself.
  frank.FlyFrame = 0;
  play::SetFrankState(5);
  EXPECT_EQ(Mascot.Round.FrankState, 11) << "the collapse is final";
  play::SetFrankState(12);
  EXPECT_EQ(Mascot.Round.FrankState, 11);
}

TEST_F(MascotTest, MeterClimbsToTheCollapseAndFalls) {
  AddMascot();
  Element& meter = ElementTable[Mascot.Round.FrankMeterActor];
  meter.InsFrame = 50;
  // The meter moves one frame per call, so 50 calls would do; the other 50 show that it stops at
  // 0.
  for (int i = 0; i < 100; ++i) play::UpdateFrankMeter(Mascot.FrankPowerFull);
  EXPECT_EQ(meter.InsFrame, 0);
  for (int i = 0; i < 89; ++i) play::UpdateFrankMeter(0);
  EXPECT_EQ(meter.InsFrame, 89);
  EXPECT_EQ(Mascot.FrankExhausted, 0);
  // The 90th step is the one that exhausts him: it sets the collapse state, the exhausted mark and
  // the end of the round together.
  play::UpdateFrankMeter(0);
  EXPECT_EQ(meter.InsFrame, 90);
  EXPECT_EQ(Mascot.Round.FrankState, 11);
  EXPECT_EQ(Mascot.FrankExhausted, 1);
  EXPECT_EQ(PlayState.Round.RoundOver, 1);
}

TEST_F(MascotTest, SettleReachesTenTimesTForEveryT) {
  AddMascot();
  for (std::int32_t t = 0; t <= 8; ++t) {
    ElementTable[Mascot.Round.FrankMeterActor].InsFrame = 0;
    // Adding 89 before dividing by 90 rounds the loss up. With full power 100, t = 1 gives 1089 /
    // 90 = 12, so power 88: a loss of 12 is 10.8 frames, while 11 would be 9.9 and miss frame 10.
    BehaviourValues.FrankPower =
        Mascot.FrankPowerFull - (t * 10 * Mascot.FrankPowerFull + 89) / 90;  // the least loss that gives t
    play::SettleFrankMeter();
    EXPECT_EQ(ElementTable[Mascot.Round.FrankMeterActor].InsFrame, 10 * t) << t;
  }
  // A full power of 0 is refused and the old value stays.
  EXPECT_FALSE(play::SetFrankPowerFull(0));
  EXPECT_EQ(Mascot.FrankPowerFull, 100);
}

}  // namespace

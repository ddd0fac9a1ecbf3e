// Firing by the weapons' patterns on the real weapon board, and the shot walk
// through a target layer, with the hit tests scripted.
#include "shell/firing.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/rand.h"
#include "platform/input.h"
#include "shell/game_state.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_fixture.h"
#include "world/actors/def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/game_event.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

namespace {

using weaponfix::Arm;

int g_elementTests = 0;
std::int32_t g_pixelHit = 0;
std::int32_t CountElementTests(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*,
                               float*, std::int32_t*) {
  ++g_elementTests;
  return -1;
}
std::int32_t PixelHit(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return g_pixelHit; }

class FiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::RenewShotState();
    ui::RenewWeaponBoardState();
    ui::ResetWeaponBoard(640, 480, nullptr);
    scoring::RenewPoints();
    level::RenewLayers();
    play::RenewGameEvents();
    shell::RenewShellState();
    PlayState.MenuOverlay = 0;
    PlayState.LogicTick = 1000;
    g_elementTests = 0;
    g_pixelHit = 0;
    ShotTestHooks t{};
    t.hitTestElements = CountElementTests;
    t.hitSceneryPixel = PixelHit;
    shell::SetShotTestHooks(t);
  }
  void TearDown() override {
    shell::RenewShotState();
    ui::RenewWeaponBoardState();
    scoring::RenewPoints();
    level::RenewLayers();
    play::RenewGameEvents();
    shell::RenewShellState();
  }
  // One press, then the button held for `passes` - 1 more passes.
  static void PressAndHold(int passes) {
    for (int i = 0; i < passes; ++i) {
      Shell.FireHeld = 1;
      Shell.FireHeldLast = i > 0;
      shell::RunShotStep();
      ++PlayState.LogicTick;
    }
  }
};

TEST_F(FiringTest, EachWeaponSpendsAndTestsByItsPattern) {
  const struct {
    std::int32_t weapon;
    int passes;
    int shots, tests;
    std::int32_t roundsSpent;
  } rows[] = {
      {1, 12, 1, 1, 1},   // a press of the pistol: one round, one test
      {2, 12, 1, 11, 1},  // the shotgun: one round, then ten pellets
      {5, 12, 1, 11, 1},  // the laser: ten further beams
      {6, 40, 1, 31, 1},  // the flamer: thirty further flames
  };
  for (const auto& r : rows) {
    SetUp();
    Arm(r.weapon);
    const std::int32_t before = ui::GetRoundsLeft(0);
    ASSERT_GT(before, 0) << r.weapon;
    PressAndHold(r.passes);
    EXPECT_EQ(Shot.Round.ShotCount, r.shots) << r.weapon;
    EXPECT_EQ(g_elementTests, r.tests) << r.weapon;
    EXPECT_EQ(before - ui::GetRoundsLeft(0), r.roundsSpent) << r.weapon;
  }
}

TEST_F(FiringTest, AnEmptyClipOnlyClicks) {
  Arm(1);
  while (ui::GetRoundsLeft(0) > 0) ui::FireRound();
  PressAndHold(1);
  EXPECT_EQ(Shot.Round.ShotCount, 0);
  EXPECT_EQ(g_elementTests, 0);
}

TEST_F(FiringTest, ATargetLayerHitScoresThirtyAndStartsItsFall) {
  Arm(1);
  Layers.LayerCount = 1;
  LayerTable[0].CollisionKind = 1;
  LayerTable[0].ShotState = 0;
  LayerTable[0].Depth = 50;
  g_pixelHit = 1;
  Points.Score = 0;
  PressAndHold(1);
  EXPECT_EQ(Points.Score, 30);
  EXPECT_EQ(Shot.Round.HitCount, 1);
  ASSERT_EQ(GameEvents.LocalEventQueue.count, 1);
  const GameEvent& ev = GameEvents.LocalEventQueue.events[0];
  EXPECT_EQ(ev.type, kEventChangeState);
  EXPECT_EQ(ev.a, 0);
  EXPECT_EQ(ev.b, kStateHitLayer);
  EXPECT_EQ(ev.c, -50);
}

// Two elements straight in the table: a prop in slot 0 and what it holds in slot 1.
class HitRuleTest : public FiringTest {
 protected:
  void SetUp() override {
    FiringTest::SetUp();
    actors::RenewActorDefs();
    level::RenewLevelObjects();
    for (Element& e : ElementTable) e = Element{};
    Elements.ElementCount = 2;
    ActorDefs.ActorDefCount = 1;
    LevelObjects.LevelObjectCount = 1;
    for (int i = 0; i < 2; ++i) {
      Element& e = ElementTable[i];
      e.ActorDefIndex = 0;
      e.ObjectIndex = 0;
      e.GunAllow = -1;
      e.CarrierIndex = -1;
      e.JoinedStartObject = e.JoinedStart2Object = e.JoinedEndObject = -1;
      e.SpriteObjectSlot = -1;
      e.RndDestroyable = 1;
    }
    PlayState.CurrentWeapon = 1;
    InputLayer.MouseX = 200;
    InputLayer.MouseY = 150;
    Points.Score = 0;
    os::SeedRand(1);
  }
  void TearDown() override {
    for (Element& e : ElementTable) e = Element{};
    Elements.ElementCount = 0;
    actors::RenewActorDefs();
    level::RenewLevelObjects();
    FiringTest::TearDown();
  }
  // The CHANGE_STATE 23 events queued for slot 0, with their parameters.
  static std::vector<std::int32_t> ShotDownParams() {
    std::vector<std::int32_t> out;
    for (int i = 0; i < GameEvents.LocalEventQueue.count; ++i) {
      const GameEvent& ev = GameEvents.LocalEventQueue.events[i];
      if (ev.type == kEventChangeState && ev.a == 0 && ev.b == kStateShotDown) out.push_back(ev.c);
    }
    return out;
  }
};

TEST_F(HitRuleTest, AStayPropCountsItsLoopsThenDownsWhatItHolds) {
  const struct {
    std::int16_t loops;
    std::int16_t linkedPower;
    bool linked;
    std::int32_t points;  // paid for the hit
    bool downed;          // CHANGE_STATE 23 queued for the prop
  } rows[] = {
      {2, 10, true, 15, true},   // loops left: the prop's own POWER, at its sprite
      {0, 10, true, 40, true},   // the last loop: what it holds pays
      {0, 0, true, 0, false},    // what it held is already down
      {0, 10, false, 0, false},  // nothing linked: only the shot sound
  };
  for (const auto& r : rows) {
    SetUp();
    Element& prop = ElementTable[0];
    prop.Action = kActionStay;
    prop.Loops = r.loops;
    prop.Power = prop.InitialPower = 15;
    prop.JoinedEndObject = r.linked ? 1 : -1;
    ElementTable[1].Power = r.linkedPower;
    ElementTable[1].InitialPower = 40;
    shell::ResolveElementHit(0, 0);
    EXPECT_EQ(Points.Score, r.points) << r.loops << " " << r.linkedPower;
    EXPECT_EQ(Shot.Round.HitCount, r.points > 0 ? 1 : 0);
    EXPECT_EQ(ShotDownParams().size(), r.downed ? 1u : 0u);
  }
}

TEST_F(HitRuleTest, RandomDestroyableValuesOfOneOrLessNeverDivide) {
  for (const std::int16_t n : {std::int16_t{0}, std::int16_t{-3}, std::int16_t{1}}) {
    SetUp();
    ElementTable[0].Action = kActionStay;
    ElementTable[0].RndDestroyable = n;
    ElementTable[0].JoinedEndObject = 1;
    ElementTable[1].Power = 5;
    ElementTable[1].InitialPower = 40;
    shell::ResolveElementHit(0, 0);
    EXPECT_EQ(Points.Score, 40) << n;
  }
  // A large n lets only some shots count.
  int counted = 0;
  for (int i = 0; i < 200; ++i) {
    GameEvents.LocalEventQueue.count = 0;
    ElementTable[0].RndDestroyable = 4;
    shell::ResolveElementHit(0, 0);
    counted += static_cast<int>(ShotDownParams().size());
  }
  EXPECT_GT(counted, 20);
  EXPECT_LT(counted, 100);
}

// A prop armed in the recipe it shows takes its hit; one showing its spent
// recipe does not, whatever its insertion recipe says.
TEST_F(HitRuleTest, AShootOneHitCountsAgainstTheRecipeItShows) {
  const struct {
    std::int16_t shown, insertion;
    std::int32_t points;
  } rows[] = {{1, 0, 25}, {0, 1, 0}, {1, 1, 25}};
  for (const auto& r : rows) {
    SetUp();
    ActorDefTable[0].insShootLimit[0] = 0;
    ActorDefTable[0].insShootLimit[1] = 1;
    Element& e = ElementTable[0];
    e.Action = kActionByShootOne;
    e.InitialPower = e.Power = 25;
    e.FlyFrame = r.shown;
    e.InsRecipe = r.insertion;
    shell::ResolveElementHit(0, 0);
    EXPECT_EQ(Points.Score, r.points) << r.shown << " " << r.insertion;
    EXPECT_EQ(ShotDownParams().size(), r.points > 0 ? 1u : 0u);
  }
}

TEST_F(HitRuleTest, ASpeedupHitPaysOnceItRunsFast) {
  LevelObjects.LevelObjectDefs[0].SpeedUpA = 12;
  LevelObjects.LevelObjectDefs[0].SpeedUpB = 60;
  Element& e = ElementTable[0];
  e.Action = kActionByShootSpeedupDec;
  e.InitialPower = e.Power = 25;
  e.Speed = 40;  // not above 60 - 10
  shell::ResolveElementHit(0, 0);
  EXPECT_EQ(ShotDownParams(), std::vector<std::int32_t>{12});
  EXPECT_EQ(Points.Score, 0);
  e.Speed = 51;
  shell::ResolveElementHit(0, 0);
  EXPECT_EQ(Points.Score, 25);
  EXPECT_EQ(e.DropStep, 1);
  shell::ResolveElementHit(0, 0);  // paid once only
  EXPECT_EQ(Points.Score, 25);
  EXPECT_EQ(ShotDownParams().size(), 3u);
}

}  // namespace

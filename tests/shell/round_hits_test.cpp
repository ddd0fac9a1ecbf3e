// Hits on the props of the demo's LEVEL05 after its real load, resolved by the
// round's shot step: the mascot and the 102 value pay nothing, a chain pass
// shows its points at the prop, and the speed-up and the shotgun's shake take
// effect.
#include <gtest/gtest.h>

#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/ui/weapon_board.h"
#include "world/actors/def.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/play/game_event.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

std::int32_t g_target = -1;

std::int32_t HitTarget(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* cx, std::int32_t* cy,
                       float* strength, std::int32_t* side) {
  *cx = *cy = 0;
  *strength = 1.0f;
  *side = 0;
  const std::int32_t t = g_target;
  g_target = -1;  // one element a shot
  return t;
}

class RoundHits : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
    PlayState.CurrentLevel = 5;
    Points.Score = 0;
    try {
      level::LoadLevel("LEVEL05");
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    ShotTestHooks tests = shell::GetShotTestHooks();
    tests.hitTestElements = HitTarget;
    shell::SetShotTestHooks(tests);
    // The props take their places.
    for (int i = 0; i < 30; ++i) Pass();
    PlayState.CurrentWeapon = 1;
    ui::SetClipCount(1, 9);
    ui::ReloadWeapon(1);
  }
  void TearDown() override {
    g_target = -1;
    DemoGameTest::TearDown();
  }
  static void Pass() {
    ++PlayState.LogicTick;
    PlayState.ShellFlags.TickAdvanced = 1;
    shell::RunRoundTick();
    shell::FinishRoundCall();
  }
  static std::int32_t Named(const char* name) {
    const std::int32_t slot = spawning::FindElementByName(name);
    EXPECT_GE(slot, 0) << name;
    return slot;
  }
  // A press of fire whose shot finds `slot`, as the round's shot step resolves it.
  static void Shoot(std::int32_t slot) {
    GameEvents.LocalEventQueue.count = 0;
    g_target = slot;
    InputLayer.MouseX = 320;
    InputLayer.MouseY = 240;
    Shell.FireHeld = 1;
    Shell.FireHeldLast = 0;
    Shot.AutoFireCountdown = 0;
    shell::RunShotStep();
    Shell.FireHeld = 0;
  }
  static bool Exploded(std::int32_t slot) {
    for (int i = 0; i < GameEvents.LocalEventQueue.count; ++i) {
      const GameEvent& ev = GameEvents.LocalEventQueue.events[i];
      if (ev.type == kEventChangeState && ev.a == slot && ev.b == kStateShotDown) return true;
    }
    return false;
  }
};

TEST_F(RoundHits, TheMascotAndTheValue102PayNothing) {
  const struct {
    const char* name;
    std::int16_t power;  // 0: as loaded
    bool exploded;
    std::int32_t points;
  } rows[] = {
      {"LANTERN2", 0, true, 25},    // a plain prop is shot down and pays
      {"FRANK", 0, false, 0},       // the mascot's marker is no point value
      {"FRANKMETER", 0, false, 0},  // nor the meter's
      {"LANTERN2", 102, true, 0},   // 102 is never paid
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::int32_t slot = Named(r.name);
    ASSERT_GE(slot, 0);
    Element& e = ElementTable[slot];
    if (r.power) e.InitialPower = r.power;
    e.HitsReceived = 0;
    ASSERT_GT(e.Power, 0) << "armed";
    const std::int32_t before = Points.Score;
    Shoot(slot);
    EXPECT_EQ(Exploded(slot), r.exploded);
    EXPECT_EQ(Points.Score - before, r.points);
  }
}

TEST_F(RoundHits, AChainPassShowsItsPointsAtTheProp) {
  const std::int32_t slot = Named("LANTERN2");
  ASSERT_GE(slot, 0);
  const SpriteObject* s = SpriteObjectTable[ElementTable[slot].SpriteObjectSlot];
  ASSERT_NE(s, nullptr);
  ElementTable[slot].ChainMarked = 1;
  Points.Round.ChainList.slots[0] = static_cast<std::int16_t>(slot);
  Points.Round.ChainList.count = 1;
  InputLayer.MouseX = 20;
  InputLayer.MouseY = 20;
  Shell.FireHeld = 0;
  GameEvents.LocalEventQueue.count = 0;
  shell::RunShotStep();
  EXPECT_EQ(Points.Round.ChainList.count, 0);
  EXPECT_EQ(Shot.PopupX, s->screenX + s->hotspotX);
  EXPECT_EQ(Shot.PopupY, s->screenY + s->hotspotY);
  EXPECT_NE(Shot.PopupX, 20);
}

TEST_F(RoundHits, TheSpeedUpAndTheShotgunsShake) {
  const std::int32_t slot = Named("LANTERN2");
  ASSERT_GE(slot, 0);
  Element& e = ElementTable[slot];
  ActorDef& a = ActorDefTable[e.ActorDefIndex];
  const int r = e.FlyFrame;
  // SHOOT_SPEED_UP, as a script gives it.
  a.insShootSpeedUp[r] = 1;
  const std::int16_t rate = a.insSpeed[r];
  Shoot(slot);
  EXPECT_TRUE(Exploded(slot));
  EXPECT_EQ(a.insSpeed[r], rate - 10) << "a hit within the limit steps the recipe faster";

  // Beyond the limit: the shotgun shakes a prop of ENERGY kind 1, 2 or 4 into its recipe 5.
  const struct {
    std::int16_t kind;
    std::int32_t weapon;
    bool shaken;
  } rows[] = {{1, 2, true}, {2, 2, true}, {4, 2, true}, {3, 2, false}, {1, 1, false}};
  LevelObjectDef& o = LevelObjects.LevelObjectDefs[e.ObjectIndex];
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << row.kind << " weapon " << row.weapon);
    o.EnergyKind = row.kind;
    e.FlyFrame = static_cast<std::int16_t>(r);
    e.InsFrame = 2;
    e.Energy = 10;
    e.Power = 20;
    e.HitsReceived = a.insShootLimit[r];
    PlayState.CurrentWeapon = row.weapon;
    ui::SetClipCount(row.weapon, 9);
    ui::ReloadWeapon(row.weapon);
    Shoot(slot);
    EXPECT_FALSE(Exploded(slot));
    EXPECT_EQ(e.FlyFrame, row.shaken ? 5 : r);
    if (row.shaken) { EXPECT_EQ(e.InsFrame, 0); }
  }
}

}  // namespace

#endif

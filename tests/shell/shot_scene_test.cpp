// A drawn fixture level shot at through the round's shot step with the real hit tests: an opaque
// pixel of an element queues its event and pays its points, a transparent one lets the shot through to
// what lies behind, a wall keeps a hole mark, and the hit order is the drawing order; a target board
// falls and pays, the shotgun goes on through it, its key lets the shot through, and once shot away
// it stops nothing.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/sprite_object.h"
#include "os/window.h"
#include "platform/input.h"
#include "shell/controls.h"
#include "shell/firing.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_fixture.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "world/behaviour/hooks.h"
#include "world/level/object.h"
#include "world/play/apply_events.h"
#include "world/play/game_options.h"
#include "world/scene_fixture.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"

namespace {

using scenefix::Solid;

// The round's shot step with the hit tests start-up installs, on a scene drawn
// by the rig; the pistol loaded and aiming true.
class ShotStep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.Open());
    shell::RenewShotState();
    scoring::RenewPoints();
    shell::InstallGameHooks();
    ui::ResetWeaponBoard(640, 480, shell::OnWeaponSelected);
    ui::SetClipCount(1, 9);
    ui::ReloadWeapon(1);
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    WorldOptions.SinglePlayer = 1;
    Points.Score = 0;
    WeaponSplash[1] = WeaponSplashHalf[1] = 0;  // the pistol hits where it aims
  }
  void TearDown() override {
    shell::SetShotTestHooks(ShotTestHooks{});
    os::ClearMessages();
    shell::RenewInputState();
    shell::RenewShotState();
    shell::ResetRoundState();
    shell::RenewShellState();
    behaviour::RenewBehaviourHooks();
    scoring::RenewPoints();
    ui::RenewWeaponBoardState();
    rig.Close();
  }
  // An element at (x, y) that pays `points` when it is shot down.
  int Target(std::int32_t depth, const scenefix::PixelFn& px, std::int16_t points, int x = 100, int y = 100) {
    const int e = rig.AddElement(depth, kActionByShootCycle, x, y, 20, 20, px);
    ElementTable[e].Power = ElementTable[e].InitialPower = points;
    ElementTable[e].ObjectIndex = -1;
    ElementTable[e].GunAllow = -1;  // any weapon
    ElementTable[e].JoinedStartObject = -1;
    return e;
  }
  void ShootAt(std::int32_t x, std::int32_t y) {
    GameEvents.LocalEventQueue.count = GameEvents.ApplyQueue.count = 0;
    InputLayer.MouseX = x;
    InputLayer.MouseY = y;
    Shell.FireHeld = 1;
    Shell.FireHeldLast = 0;
    shell::RunShotStep();
    Shell.FireHeld = 0;
    ASSERT_EQ(Shot.EmptyClicked, 0) << "the pistol has rounds";
  }
  // One pump of the window's messages, then the end of a pass: the controls are read.
  static void Pump(std::initializer_list<os::InputEvent> events) {
    for (const os::InputEvent& e : events) os::FeedInputEvent(e);
    os::Message m;
    while (os::TakeMessage(&m)) shell::MainWindowProc(m);
    shell::MapControls();
  }
  static os::InputEvent Button(bool down) {
    os::InputEvent e;
    e.kind = os::InputEventKind::MouseButton;
    e.button = os::kMouseLeft;
    e.down = down;
    return e;
  }
  bool Queued(std::int32_t slot) const {
    for (int i = 0; i < GameEvents.LocalEventQueue.count; ++i) {
      const GameEvent& ev = GameEvents.LocalEventQueue.events[i];
      if (ev.type == kEventChangeState && ev.a == slot && ev.b == kStateShotDown) return true;
    }
    return false;
  }
  // The marks the scenery keeps, on `layer` or on any layer (-1).
  static int Marks(int layer = -1) {
    int marks = 0;
    for (const SceneryDecal& d : Shots.SceneryDecals)
      if (d.used && (layer < 0 || d.layer == layer)) ++marks;
    return marks;
  }
  // The target-layer hits queued: CHANGE_STATE 18 of `layer` with the fall's start speed.
  static int LayerFalls(int layer) {
    int n = 0;
    for (int i = 0; i < GameEvents.LocalEventQueue.count; ++i) {
      const GameEvent& ev = GameEvents.LocalEventQueue.events[i];
      if (ev.type == kEventChangeState && ev.b == kStateHitLayer) {
        EXPECT_EQ(ev.a, layer);
        EXPECT_EQ(ev.c, -50);
        ++n;
      }
    }
    return n;
  }
  scenefix::SceneRig rig;
};

// Two elements in front of a wall: the far one solid, the near one open on its left.
class ShotScene : public ShotStep {
 protected:
  void SetUp() override {
    ShotStep::SetUp();
    rig.AddLayer(90, 0, 0, 640, 480, Solid(0x001F));
    wall = rig.AddLayer(50, 150, 150, 100, 100, Solid(0xF800), kLayerSolid);
    LayerTable[wall].ShootSing = 1;
    rig.AddLayer(20, 0, 470, 10, 10, Solid(0x07E0));
    far = Target(70, Solid(0x1111), 25);
    // The near one's left half is transparent.
    near = Target(
        40, [](int x, int) { return std::uint16_t(x < 10 ? 0 : 0x2222); }, 40);
    rig.Frame();
  }
  int wall = -1, far = -1, near = -1;
};

TEST_F(ShotScene, TheHitOrderIsTheDrawingOrder) {
  EXPECT_EQ(rig.HitOrder(), (std::vector<std::uint16_t>{std::uint16_t(far), std::uint16_t(near)}));
  EXPECT_EQ(rig.ViewPixel(115, 110), 0x2222);
  EXPECT_EQ(rig.ViewPixel(103, 110), 0x1111);
}

TEST_F(ShotScene, AnOpaquePixelQueuesTheElementsShotDownAndPaysItsPoints) {
  ShootAt(115, 110);
  EXPECT_TRUE(Queued(near));
  EXPECT_FALSE(Queued(far));
  EXPECT_EQ(Points.Score, 40);
  EXPECT_EQ(Shot.Round.HitCount, 1);
}

TEST_F(ShotScene, ATransparentPixelLetsTheShotThroughToWhatLiesBehind) {
  ShootAt(103, 110);
  EXPECT_FALSE(Queued(near));
  EXPECT_TRUE(Queued(far));
  EXPECT_EQ(Points.Score, 25);
}

TEST_F(ShotScene, AShotOnTheWallLeavesItsHoleMarkAndHitsNoElement) {
  ShootAt(200, 200);
  EXPECT_EQ(Marks(wall), 1);
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
  EXPECT_EQ(Points.Score, 0);
  // A shot at the open sky leaves nothing.
  ShootAt(500, 100);
  EXPECT_EQ(Marks(), 1);
}

// The window's own path: the sprites in pool surfaces, and a click whose press and release
// reach one pump, as a quick click does.
TEST_F(ShotScene, AQuickClickThroughTheWindowHitsWhatThePointerIsOn) {
  ASSERT_EQ(SpriteObjectSettings.SoftwareSpriteMode, 0);
  os::InputEvent move;
  move.kind = os::InputEventKind::MouseMotion;
  move.x = 115;
  move.y = 110;
  GameEvents.LocalEventQueue.count = GameEvents.ApplyQueue.count = 0;
  Pump({move, Button(true), Button(false)});
  EXPECT_EQ(PlayState.RawLeftButton, 0u);
  ASSERT_NE(Shell.FireHeld, 0u) << "the press reaches the pass that follows";
  Shell.FireHeldLast = 0;
  shell::RunShotStep();
  EXPECT_TRUE(Queued(near));
  EXPECT_EQ(Points.Score, 40);
  // The next pass sees the button up, and a held button fires once.
  Shell.FireHeldLast = 1;
  Pump({});
  EXPECT_EQ(Shell.FireHeld, 0u);
  Pump({Button(true)});
  Pump({});
  EXPECT_NE(Shell.FireHeld, 0u);
  Pump({Button(false)});
  EXPECT_EQ(Shell.FireHeld, 0u);
}

// A back wall, a target board in the middle with a keyed hole, and a fence in
// front that takes no shots; an element between the wall and the board.
class BoardScene : public ShotStep {
 protected:
  void SetUp() override {
    ShotStep::SetUp();
    wall = rig.AddLayer(80, 0, 0, 640, 480, Solid(0x001F), kLayerSolid);
    board = rig.AddLayer(
        50, 100, 100, 100, 100,
        [](int x, int y) { return std::uint16_t(x > 40 && x < 60 && y > 40 && y < 60 ? 0 : 0xF800); }, kLayerToShoot);
    rig.AddLayer(20, 0, 400, 640, 80, Solid(0x07E0));
    LayerTable[wall].ShootSing = LayerTable[board].ShootSing = 1;
    middle = Target(60, Solid(0x2222), 25, 300, 300);
    rig.Frame();
  }
  int wall = -1, board = -1, middle = -1;
};

TEST_F(BoardScene, TheBoardTakesThePistolsShotWithItsFallAndThirtyPoints) {
  ShootAt(150, 120);
  EXPECT_EQ(LayerFalls(board), 1);
  EXPECT_EQ(Points.Score, 30);
  EXPECT_EQ(Shot.Round.HitCount, 1);
  EXPECT_EQ(Marks(board), 1);
  EXPECT_EQ(Marks(), 1);
}

TEST_F(BoardScene, TheShotgunGoesOnThroughTheBoardAndTheWallBehindMakesNoSecondMark) {
  weaponfix::Arm(2, 9);
  ShootAt(150, 120);
  EXPECT_EQ(LayerFalls(board), 1);
  EXPECT_EQ(Points.Score, 30);
  EXPECT_EQ(Marks(board), 1);
  EXPECT_EQ(Marks(), 1) << "one mark a shot";
}

TEST_F(BoardScene, AShotThroughTheBoardsKeyHitsTheElementBehindIt) {
  // The key over the element at (300, 300).
  LayerTable[board].OffsetX = 170;
  LayerTable[board].OffsetY = 170;
  rig.Frame();
  ShootAt(315, 315);
  EXPECT_TRUE(Queued(middle));
  EXPECT_EQ(LayerFalls(board), 0);
  EXPECT_EQ(Points.Score, 25);
  // Its opaque part still stops the shot before the element.
  ShootAt(280, 280);
  EXPECT_EQ(LayerFalls(board), 1);
  EXPECT_FALSE(Queued(middle));
}

TEST_F(BoardScene, ABoardShotAwayLetsTheShotThroughToTheWall) {
  LayerTable[board].ShotState = 2;
  ShootAt(150, 120);
  EXPECT_EQ(LayerFalls(board), 0);
  EXPECT_EQ(Points.Score, 0);
  EXPECT_EQ(Marks(wall), 1);
}

}  // namespace

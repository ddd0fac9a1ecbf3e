// One full frame of a busy play field at 800 x 600 (layers, 120 elements with shadows, snow and particles), in turn
// with a memcpy of the frame, and the round's shot step through it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/anchor_ratio.h"
#include "os/rand.h"
#include "platform/input.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/ui/weapon_board.h"
#include "tests/world/scene_fixture.h"
#include "world/level/object.h"
#include "world/play/state.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"

namespace {

using scenefix::SceneRig;

std::uint16_t Bird(int x, int y) {
  const int dx = x - 16, dy = y - 16;
  return std::uint16_t(dx * dx + dy * dy < 200 ? 0x8000 | ((x * 37 + y * 11) & 0x7FFF) | 1 : 0);
}

// The busy field: five layers with keyed sky lines, 120 flying elements in the bands, snow in three layers
// and every particle alive.
struct BusyField {
  SceneRig rig;
  content::Bytes flake;
  bool ok = false;
  BusyField() {
    if (!rig.Open(800, 600)) return;
    const int depths[5] = {90, 70, 50, 30, 10};
    for (int L = 0; L < 5; ++L)
      rig.AddLayer(depths[L], 0, L * 60, 800, 600 - L * 60, [L](int x, int y) {
        return std::uint16_t(L > 0 && y < 10 + (x * 7 + L) % 23 ? 0 : 0x0841 * (L + 3) + ((x ^ y) & 3));
      });
    os::SeedRand(7);
    for (int i = 0; i < 120; ++i)
      rig.AddElement(15 + os::Rand() % 80, kActionFly, os::Rand() % 780, os::Rand() % 580, 32, 32, Bird, true);
    flake = content::WriteSpriteFile(1, content::WriteImage16(3, 3, std::vector<std::uint16_t>(9, 0xFFFF)), {}, 0x10);
    for (int i = 0; i < 3; ++i) {
      SpriteSlotTable[60 + i] = flake.data();
      LevelResources.SpriteSlotBytes[60 + i] = std::uint32_t(flake.size());
    }
    const int snow = rig.AddElement(30, kActionSnow, -100, -100, 3, 3, scenefix::Solid(0xFFFF));
    BehaviourValues.SnowSprite = ElementTable[snow].SpriteObjectSlot;
    BehaviourValues.SnowFrame = 60;
    BehaviourValues.SnowRegistered = 1;
    drawing::InitSnow();
    for (int s = 0; s < kSnowLayerCount; ++s)
      for (int i = 0; i < Snow.SnowFlakeCount[s]; ++i) Snow.SnowLayer[s].flakes[i].x = (os::Rand() % 800) * 10;
    for (int i = 0; i < 20; ++i)
      SpriteSlotTable[70 + i] = flake.data(), LevelResources.SpriteSlotBytes[70 + i] = std::uint32_t(flake.size());
    const int smoke = rig.AddElement(20, kActionBurnSmoke, -100, -100, 3, 3, scenefix::Solid(0xFFFF));
    ElementTable[smoke].Active = 0;
    BehaviourValues.SmokeSprite = ElementTable[smoke].SpriteObjectSlot;
    BehaviourValues.SmokeFrame = 70;
    BehaviourValues.SmokeRegistered = 1;
    for (int i = 0; i < kParticleCount; ++i)
      drawing::AddParticle(os::Rand() % 800, os::Rand() % 600, 10 + i, true, 0, 0);
    SpriteObjectSettings.ShadowsEnabled = 1;
    ok = true;
  }
  ~BusyField() {
    for (int i = 60; i < 90; ++i) SpriteSlotTable[i] = nullptr;
    rig.Close();
  }
};

void BM_SceneFrame800x600(benchmark::State& state) {
  BusyField field;
  if (!field.ok) {
    state.SkipWithError("no display");
    return;
  }
  anchor_ratio::FrameCopy copy(800, 600);
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(state, copy, [&] { field.rig.Frame(); });
  state.counters["hit_order"] = SceneDraw.HitOrderCount;
  anchor_ratio::AddFrameRows("scene frame 800x600, busy field", copy.Name(), p);
}

// The round's shot step, a pistol press a pass: the walk front to back with the
// hit tests start-up installs, less the marks, so every shot meets the same field
// (the field's elements take no pistol shot: nothing is resolved).
void BM_ShotWalk(benchmark::State& state) {
  BusyField field;
  if (!field.ok) {
    state.SkipWithError("no display");
    return;
  }
  field.rig.Frame();
  ShotTestHooks hooks{};
  hooks.hitTestElements = shooting::HitTestElements;
  hooks.fireAtScenery = shooting::FireAtScenery;
  hooks.hitSceneryPixel = shooting::HitSceneryPixel;
  shell::SetShotTestHooks(hooks);
  ui::ResetWeaponBoard(800, 600, nullptr);
  PlayState.CurrentWeapon = 1;
  WeaponSplash[1] = WeaponSplashHalf[1] = 0;
  int i = 0;
  for (auto _ : state) {
    if (ui::GetRoundsLeft(0) < 1) ui::ReloadWeapon(1);
    InputLayer.MouseX = 37 * i % 800;
    InputLayer.MouseY = 23 * i % 600;
    Shell.FireHeld = 1;
    Shell.FireHeldLast = 0;
    shell::RunShotStep();
    ++i;
  }
  benchmark::DoNotOptimize(Shot.Round.ShotCount);
  shell::SetShotTestHooks(ShotTestHooks{});
  shell::RenewShotState();
  ui::RenewWeaponBoardState();
}

}  // namespace

BENCHMARK(BM_SceneFrame800x600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotWalk)->Unit(benchmark::kNanosecond);

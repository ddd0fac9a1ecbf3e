// One round pass of the demo's LEVEL05 once its flyers are out (the round tick
// and the end of its call), and the frame of the same state, on the real backend
// with SDL's dummy drivers; the goal is a pass and its frame under 1 ms together.
#include <benchmark/benchmark.h>

#include "demo_view.h"
#include "shell/frame_driver.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "world/game_options.h"
#include "world/points.h"
#include "world/scene_draw.h"

namespace {

using demo_view::Now;

// LEVEL05 loaded with the game's hooks, then played for 20 seconds so its flyers are out.
bool Ready() {
  static const bool ready = [] {
    if (!demo_view::Open(TRX_DEMO_DIR)) return false;
    InstallGameHooks();
    SinglePlayer = 1;
    GameMode = 0;
    ScreenWidth = 640;
    ScreenHeight = 480;
    LoadHudSprites();
    ResetWeaponBoard(640, 480, OnWeaponSelected);
    level_session::Load("LEVEL05", 5);
    GameState = kStateRound;
    MenuOverlay = 0;
    for (int i = 0; i < 1200; ++i) {
      ++LogicTick;
      TickAdvanced = 1;
      RunRoundTick();
      FinishRoundCall();
    }
    return true;
  }();
  return ready;
}

std::int32_t LiveElements() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < ElementCount && i < kElementCount; ++i) n += ElementTable[i].Active != 0;
  return n;
}

void BM_RoundPass(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  for (auto _ : state) {
    ++LogicTick;
    TickAdvanced = 1;
    RunRoundTick();
    FinishRoundCall();
    benchmark::DoNotOptimize(Score);
  }
  state.counters["elements"] = ElementCount;
  state.counters["active"] = LiveElements();
}
BENCHMARK(BM_RoundPass)->Unit(benchmark::kMicrosecond);

void BM_RoundPassAndFrame(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  FrameCallback = RenderFrame;
  for (auto _ : state) {
    const auto start = Now();
    ++LogicTick;
    TickAdvanced = 1;
    RunRoundTick();
    FinishRoundCall();
    PresentFrame(0);  // the frame callback draws the round
    state.SetIterationTime(Now() - start);
  }
  state.counters["elements"] = ElementCount;
}
BENCHMARK(BM_RoundPassAndFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

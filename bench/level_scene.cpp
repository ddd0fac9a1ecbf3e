// A level of the demo set loaded through the real sequence, and its placed
// sprite objects drawn for one frame, on the real backend with SDL's dummy
// drivers. Each time is printed beside a plain copy of the view's pixels as
// its anchor, so runs on different machines compare.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/window.h"
#include "tools/level_session.h"
#include "world/level_surfaces.h"

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool Ready() {
  static const bool ready = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (::chdir(TRX_DEMO_DIR) != 0) return false;
    DisplayExitOnFailure = 0;
    os::WindowDesc wd;
    os::Window* w = os::CreateAppWindow(wd);
    return w && level_session::OpenView(w) && level_session::OpenGame();
  }();
  return ready;
}

// The C library's own memcpy, called through a pointer so the compiler keeps the call.
void* (*volatile g_library_memcpy)(void*, const void*, std::size_t) = std::memcpy;

// The anchor: one 640 x 480 view of 16-bit pixels copied row by row.
double CopyViewSeconds() {
  static std::vector<std::uint16_t> src(1024 * 1024, 0x1234), dst(1024 * 1024);
  const auto start = Now();
  for (int y = 0; y < 480; ++y) g_library_memcpy(dst.data() + y * 1024, src.data() + y * 1024, 640 * 2);
  benchmark::DoNotOptimize(dst.data());
  return Now() - start;
}

void BM_LoadDemoLevel05(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  for (auto _ : state) {
    level_session::Load("LEVEL05", 5);
    benchmark::DoNotOptimize(LevelSurfaceCount);
  }
  state.counters["elements"] = ElementCount;
  state.counters["surfaces"] = LevelSurfaceCount;
}
BENCHMARK(BM_LoadDemoLevel05)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrawLevelSprites(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  level_session::Load("LEVEL05", 5);
  const std::vector<SpriteObject*> placed = level_session::PlacedSprites();
  double anchor = 0, drawn = 0;
  for (auto _ : state) {
    const auto start = Now();
    level_session::DrawPlacedSprites(placed);
    const double s = Now() - start;
    state.SetIterationTime(s);
    drawn += s;
    anchor += CopyViewSeconds();
  }
  state.counters["sprites"] = static_cast<double>(placed.size());
  state.counters["ratio_to_view_copy"] = anchor > 0 ? drawn / anchor : 0;
}
BENCHMARK(BM_DrawLevelSprites)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrawLevelFirstLook(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  level_session::Load("LEVEL05", 5);
  double anchor = 0, drawn = 0;
  for (auto _ : state) {
    const auto start = Now();
    level_session::DrawLevel();
    const double s = Now() - start;
    state.SetIterationTime(s);
    drawn += s;
    anchor += CopyViewSeconds();
  }
  state.counters["ratio_to_view_copy"] = anchor > 0 ? drawn / anchor : 0;
}
BENCHMARK(BM_DrawLevelFirstLook)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

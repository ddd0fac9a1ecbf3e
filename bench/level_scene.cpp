// A level of the demo set loaded through the real sequence, and its placed
// sprite objects drawn for one frame, on the real backend with SDL's dummy
// drivers. Each time is printed beside a plain copy of the view's pixels as
// its anchor, so runs on different machines compare.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "demo_view.h"
#include "tools/level_session.h"
#include "world/level_surfaces.h"

namespace {

using demo_view::Now;

bool Ready() {
  static const bool ready = demo_view::Open(TRX_DEMO_DIR);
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

// A level of the demo set loaded through the real sequence, and its placed
// sprite objects drawn for one frame, on the real backend with SDL's dummy
// drivers. Each drawing runs in turn with a plain copy of the view's pixels, so
// runs on different machines and loads compare.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/anchor_ratio.h"
#include "demo_view.h"
#include "tools/level_session.h"
#include "world/level/surfaces.h"

namespace {

using anchor_ratio::ThreadNs;

// The static keeps the first result, a failure as well as a success, so the window is opened and
// the working directory changed once per process, however often Google Benchmark enters the cases.
bool Ready() {
  static const bool ready = demo_view::Open(TRX_DEMO_DIR);
  return ready;
}

// The loader pump's presents timed apart from the load work their frame callback
// serves: the pump is wrapped, and the callback it presents with.
struct PumpClock {
  // serveNs is the part of pumpNs spent inside the frame callback, so pumpNs - serveNs is what the
  // presents alone took.
  double pumpNs = 0, serveNs = 0;
  int frames = 0;
  void (*served)() = nullptr;
  std::int8_t (*pump)(const char*, std::uint32_t, std::uint32_t) = nullptr;
};
PumpClock g_pump;

void TimedServe() {
  const double t = ThreadNs();
  if (g_pump.served) g_pump.served();
  g_pump.serveNs += ThreadNs() - t;
}

// Stands in for the loader's own hook. The frame callback is swapped for TimedServe only while the
// pump runs; the one found on entry is kept in served, so that TimedServe can pass the call on and
// the last step can put it back.
std::int8_t TimedPump(const char* name, std::uint32_t done, std::uint32_t total) {
  g_pump.served = DisplayManager.FrameCallback;
  DisplayManager.FrameCallback = TimedServe;
  const double t = ThreadNs();
  const std::int8_t r = g_pump.pump(name, done, total);
  g_pump.pumpNs += ThreadNs() - t;
  ++g_pump.frames;
  DisplayManager.FrameCallback = g_pump.served;
  return r;
}

void BM_LoadDemoLevel05(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  g_pump.pump = level_session::PumpLoad;
  SetIoProgressHook(TimedPump);
  std::vector<double> work, presents;
  int frames = 0;
  for (auto _ : state) {
    // Each load starts from zero sums. The pump has to be given again, since the assignment
    // replaces the whole struct and TimedPump calls through that pointer.
    g_pump = PumpClock{0, 0, 0, nullptr, level_session::PumpLoad};
    const double t = ThreadNs();
    level_session::Load("LEVEL05", 5);
    const double whole = ThreadNs() - t;
    benchmark::DoNotOptimize(LevelSurfaces.LevelSurfaceCount);
    // With a load of 100 ms, 30 ms of it in the pump and 20 ms of that in the callback, the
    // presents took 10 ms and the work 90: what the callback does counts as work.
    const double presented = g_pump.pumpNs - g_pump.serveNs;
    presents.push_back(presented);
    work.push_back(whole - presented);
    frames = g_pump.frames;
  }
  // The cases below load levels too, so the plain pump goes back in before they run.
  SetIoProgressHook(level_session::PumpLoad);
  const double workNs = anchor_ratio::Median(work), presentNs = anchor_ratio::Median(presents);
  state.counters["elements"] = Elements.ElementCount;
  state.counters["surfaces"] = LevelSurfaces.LevelSurfaceCount;
  state.counters["load_work_ms"] = workNs / 1e6;
  state.counters["presents_ms"] = presentNs / 1e6;
  state.counters["presents"] = frames;
  const std::string whole = "whole load " + anchor_ratio::Time(workNs + presentNs);
  // The two medians may come from different loads; dividing by their sum makes the two shares add
  // up to 100 %.
  const auto share = [&](double ns) { return anchor_ratio::Format("%.1f %%", 100 * ns / (workNs + presentNs)); };
  anchor_ratio::AddRow({"level 5 load, the load work", anchor_ratio::Time(workNs), whole, share(workNs), "-", "-"});
  anchor_ratio::AddRow({"level 5 load, its " + std::to_string(frames) + " loader presents",
                        anchor_ratio::Time(presentNs), whole, share(presentNs), "-", "-"});
}
BENCHMARK(BM_LoadDemoLevel05)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrawLevelSprites(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  level_session::Load("LEVEL05", 5);
  // Collected once after the load, so the timed half only draws.
  const std::vector<SpriteObject*> placed = level_session::PlacedSprites();
  anchor_ratio::FrameCopy copy(640, 480);
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(state, copy, [&] { level_session::DrawPlacedSprites(placed); });
  state.counters["sprites"] = static_cast<double>(placed.size());
  state.counters["ratio_to_view_copy"] = p.ratio;
  anchor_ratio::AddRatioRow("level 5, its placed sprites drawn", copy.Name(), p);
}
BENCHMARK(BM_DrawLevelSprites)->Unit(benchmark::kMicrosecond);

void BM_DrawLevelFirstLook(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no demo set or no display");
    return;
  }
  level_session::Load("LEVEL05", 5);
  anchor_ratio::FrameCopy copy(640, 480);
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(state, copy, level_session::DrawLevel);
  state.counters["ratio_to_view_copy"] = p.ratio;
  anchor_ratio::AddRatioRow("level 5, its first look drawn", copy.Name(), p);
}
BENCHMARK(BM_DrawLevelFirstLook)->Unit(benchmark::kMicrosecond);

}  // namespace

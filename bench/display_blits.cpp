// Blits, clears and the present of the display, each in turn with a reference in one
// loop (SDL's own keyed blit; memcpy and memset of the same rows of the same target).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/anchor_ratio.h"
#include "graphics/buffer_kernels.h"
#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/surface_pool.h"
#include "os/bench_anchors.h"
#include "os/display.h"
#include "os/window.h"

namespace {

constexpr int kW = 800, kH = 600, kTarget = 1024;

// An 800 x 600 picture, about half of it the transparent key, in runs as sprites have.
const std::vector<std::uint16_t>& Picture() {
  static const std::vector<std::uint16_t> pic = [] {
    std::vector<std::uint16_t> p(std::size_t(kW) * kH);
    std::uint32_t s = 12345;
    for (int y = 0; y < kH; ++y) {
      int x = 0;
      while (x < kW) {
        s = s * 1103515245u + 12345u;
        const int run = 1 + int((s >> 16) % 24);
        const bool clear = (s >> 8) & 1;
        for (int i = 0; i < run && x < kW; ++i, ++x)
          p[std::size_t(y) * kW + x] = clear ? 0 : std::uint16_t(1 + ((s >> 4) ^ x) % 0xFFFE);
      }
    }
    return p;
  }();
  return pic;
}

// The body in turn with its reference; "speed" is the reference's time over ours,
// above 1 when we are faster.
template <typename Ref, typename Body>
anchor_ratio::Pairs Timed(benchmark::State& state, const std::string& figure, const std::string& anchor, Ref ref,
                          Body body, double goal = 0, double (*clock)() = anchor_ratio::ThreadNs) {
  const anchor_ratio::Pairs p = anchor_ratio::Alternate(state, ref, body, clock);
  if (p.ratio > 0) state.counters["speed"] = 1 / p.ratio;
  anchor_ratio::AddRatioRow(figure, anchor, p, goal);
  return p;
}

std::vector<std::uint16_t>& TargetBuffer() {
  static std::vector<std::uint16_t> t(std::size_t(kTarget) * kTarget);
  return t;
}

// The C library's own memcpy and memset, as the kernels call them: through a
// pointer the compiler cannot see through, so they are not inlined as string
// instructions.
void* (*volatile g_library_memcpy)(void*, const void*, std::size_t) = std::memcpy;
void* (*volatile g_library_memset)(void*, int, std::size_t) = std::memset;

// memcpy of the same rows into the same place of the target.
void MemcpyRows() {
  const auto& pic = Picture();
  auto& t = TargetBuffer();
  for (int y = 0; y < kH; ++y)
    g_library_memcpy(&t[std::size_t(212 + y) * kTarget + 112], &pic[std::size_t(y) * kW], std::size_t(kW) * 2);
  benchmark::ClobberMemory();
}

void KeyedKernel() {
  BlitRect16Keyed(0, 0, kW, kH, kW, Picture().data(), 112, 212, kTarget, TargetBuffer().data(), 0);
  benchmark::ClobberMemory();
}

// The kernel beside SDL's own keyed blit of the same picture to the same place.
void BM_KeyedBlit_BesideSdl(benchmark::State& state) {
  const auto& pic = Picture();
  os::bench::KeyedBlitAnchor* a = os::bench::CreateKeyedBlitAnchor(pic.data(), kW, kH, kTarget, kTarget);
  if (!a) {
    state.SkipWithError("no SDL surface");
    return;
  }
  Timed(
      state, "keyed blit 800x600", "SDL's keyed blit", [&] { os::bench::RunKeyedBlitAnchor(a, 112, 212); },
      KeyedKernel);
  os::bench::DestroyKeyedBlitAnchor(a);
}

// The goal: within 1.25 times memcpy of the same rows.
void BM_KeyedBlit_Kernel(benchmark::State& state) {
  const anchor_ratio::Pairs p =
      Timed(state, "keyed blit 800x600, beside memcpy", "memcpy", MemcpyRows, KeyedKernel, 1.25);
  state.counters["x_memcpy"] = p.ratio;
}

// The display's own keyed blit between two memory surfaces (the pool's path).
void BM_KeyedBlit_Surface(benchmark::State& state) {
  os::Display* d = nullptr;
  const auto& pic = Picture();
  os::bench::KeyedBlitAnchor* a = os::bench::CreateKeyedBlitAnchor(pic.data(), kW, kH, kTarget, kTarget);
  if (!a || os::CreateDisplay(nullptr, &d) != os::DisplayResult::Ok) {
    state.SkipWithError("no display");
    if (a) os::bench::DestroyKeyedBlitAnchor(a);
    return;
  }
  os::SurfaceDesc sd;
  sd.width = kW;
  sd.height = kH;
  os::DisplaySurface* src = nullptr;
  os::DisplaySurface* dst = nullptr;
  const bool made = os::CreateSurface(d, sd, &src) == os::DisplayResult::Ok;
  sd.width = sd.height = kTarget;
  os::SurfaceLock lk;
  if (made && os::CreateSurface(d, sd, &dst) == os::DisplayResult::Ok &&
      os::LockSurface(src, &lk) == os::DisplayResult::Ok) {
    for (int y = 0; y < kH; ++y) std::memcpy(lk.pixels + y * (lk.pitchBytes / 2), &pic[std::size_t(y) * kW], kW * 2);
    (void)os::UnlockSurface(src);
    (void)os::SetSourceColorKey(src, 0, 0);
    Timed(
        state, "surface keyed blit 800x600", "SDL's keyed blit", [&] { os::bench::RunKeyedBlitAnchor(a, 112, 212); },
        [&] { (void)os::BlitFast(dst, 112, 212, src, nullptr, os::BlitKey::Source); });
  } else {
    state.SkipWithError("no surfaces");
  }
  os::ReleaseSurface(src);
  os::ReleaseSurface(dst);
  os::ReleaseDisplay(d);
  os::bench::DestroyKeyedBlitAnchor(a);
}

void BM_OpaqueBlit_Kernel(benchmark::State& state) {
  const auto& pic = Picture();
  auto& t = TargetBuffer();
  Timed(state, "opaque blit 800x600", "memcpy", MemcpyRows, [&] {
    BlitRect16(0, 0, kW, kH, kW, pic.data(), 112, 212, kTarget, t.data(), 0);
    benchmark::ClobberMemory();
  });
}

void BM_Clear_Kernel(benchmark::State& state) {
  auto& t = TargetBuffer();
  Timed(
      state, "clear 800x600", "memset",
      [&] {
        for (int y = 0; y < kH; ++y) g_library_memset(&t[std::size_t(212 + y) * kTarget + 112], 0, std::size_t(kW) * 2);
        benchmark::ClobberMemory();
      },
      [&] {
        ClearRect16(112, 212, kW, kH, kTarget, t.data());
        benchmark::ClobberMemory();
      });
}

// The window and the 800 x 600 view, opened once for the process: Google Benchmark
// runs a case several times while it sizes the run.
struct PresentView {
  os::Window* window = nullptr;
  bool open = false;
  PresentView() {
    os::WindowDesc wd;
    wd.width = kW;
    wd.height = kH;
    window = os::CreateAppWindow(wd);
    DisplayExitOnFailure = 0;
    open = window && InitDisplayDevices(window, nullptr) == 0 && OpenDisplay(1, kW, kH, 16, kTarget, kTarget, 0) == 0;
  }
  ~PresentView() {
    if (open) ShutdownDisplay();
    if (window) os::DestroyAppWindow(window);
  }
};

// One present of the 800 x 600 view through the real backend, window and all, in
// turn with a memcpy of the same frame. The present is timed on the whole process's
// processor time, since a renderer may hand part of it to threads of its own; the
// goal is at most 3 times the copy.
void BM_Present800x600(benchmark::State& state) {
  // The figure names the video driver and the renderer asked for, when one is.
  const auto named = [](const char* variable, const char* otherwise) {
    const char* v = std::getenv(variable);
    return std::string(v && *v ? v : otherwise);
  };
  std::string figure = "present 800x600, " + named("SDL_VIDEODRIVER", "default") + " video, " +
                       named("SDL_RENDER_DRIVER", "own choice of") + " renderer";
  if (named("SDL_FRAMEBUFFER_ACCELERATION", "") == "0") figure += ", window surface unaccelerated";
  static PresentView view;
  if (!view.open) {
    state.SkipWithError("no display");
    anchor_ratio::AddRow({figure, "no display", "-", "-", "-", "not measured"});
    return;
  }
  DisplayManager.ViewOriginX = (kTarget - kW) / 2;
  DisplayManager.ViewOriginY = (kTarget - kH) / 2;
  Timed(
      state, figure, "memcpy", MemcpyRows, [] { (void)PresentFrame(20); }, 3, anchor_ratio::ProcessNs);
}

// The 640 x 480 corner of the picture as a full-screen view, enlarged onto a
// screen of the benchmark's size: widened and enlarged in one pass beside the
// renderer's way (a widened copy, the whole screen cleared, SDL's stretch). Both
// must leave the same screen; the goal is at most 0.75 times the renderer's time.
void BM_FullScreenView_BesideSdl(benchmark::State& state) {
  constexpr int kViewW = 640, kViewH = 480;
  static const std::vector<std::uint16_t> view = [] {
    std::vector<std::uint16_t> v(std::size_t(kViewW) * kViewH);
    for (int y = 0; y < kViewH; ++y)
      std::memcpy(&v[std::size_t(y) * kViewW], &Picture()[std::size_t(y) * kW], std::size_t(kViewW) * 2);
    return v;
  }();
  const int outW = int(state.range(0)), outH = int(state.range(1));
  os::bench::ScaledViewAnchor* a = os::bench::CreateScaledViewAnchor(view.data(), kViewW, kViewH, outW, outH);
  const std::string figure = "full-screen view 640x480 on " + std::to_string(outW) + "x" + std::to_string(outH);
  if (!a || !os::bench::ScaledViewsAgree(a)) {
    state.SkipWithError(a ? "the two ways differ" : "no SDL surface");
    anchor_ratio::AddRow({figure, a ? "differs" : "no surface", "-", "-", "-", "not met"});
    os::bench::DestroyScaledViewAnchor(a);
    return;
  }
  Timed(
      state, figure, "SDL's widen, clear and stretch", [&] { os::bench::RunScaledViewStretch(a); },
      [&] { os::bench::RunScaledViewDirect(a); }, 0.75);
  os::bench::DestroyScaledViewAnchor(a);
}

}  // namespace

BENCHMARK(BM_KeyedBlit_BesideSdl);
BENCHMARK(BM_KeyedBlit_Kernel);
BENCHMARK(BM_KeyedBlit_Surface);
BENCHMARK(BM_OpaqueBlit_Kernel);
BENCHMARK(BM_Clear_Kernel);
BENCHMARK(BM_Present800x600);
BENCHMARK(BM_FullScreenView_BesideSdl)->Args({1024, 768})->Args({1280, 1024})->Args({1920, 1080});

// Full screen on a virtual X server without a window manager, read back from the
// screen: the window covers the display and shows the whole view, centred,
// letterboxed and enlarged by nearest pixel, the same picture whether the view is
// written straight into the window's surface or stretched by the renderer.
// Skipped without Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "os/display.h"
#include "os/sdl/sdl_test_hooks.h"
#include "os/window.h"
#include "support/xvfb_screen.h"

namespace {

using R = os::DisplayResult;

constexpr int kViewW = 640, kViewH = 480, kCell = 5;
// Colours that widen to whole channels, so the screen shows them unchanged.
constexpr std::uint16_t kPalette[] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF, 0xFFFF};
constexpr int kColours = int(std::size(kPalette));

// Neighbouring cells differ along both axes.
int CellColour(int x, int y) { return (x / kCell + 2 * (y / kCell)) % kColours; }

std::uint32_t Wide(std::uint16_t c) {
  const std::uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

struct Screen {
  int w, h;
  // The view's place: the largest size of its shape that fits, centred.
  int PlaceW() const { return int(kViewW * Scale()); }
  int PlaceH() const { return int(kViewH * Scale()); }
  int PlaceX() const { return (w - PlaceW()) / 2; }
  int PlaceY() const { return (h - PlaceH()) / 2; }
  double Scale() const { return std::min(double(w) / kViewW, double(h) / kViewH); }
};

// In a child process, which leaves with _exit (the X client libraries keep memory
// until exit): a 640 x 480 window goes full screen, presents the cells and writes
// the screenshot to `path`.
std::string PresentFullScreen(const Screen& screen, const std::string& path) {
  std::string failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
    return ok;
  };
  os::WindowDesc wd;
  wd.title = "full screen test";
  wd.width = kViewW;
  wd.height = kViewH;
  wd.visible = true;
  os::Window* w = os::CreateAppWindow(wd);
  if (!check(w != nullptr, "no window")) return failures;
  os::SetWindowPosition(w, 100, 50);
  os::Display* d = nullptr;
  if (!check(os::CreateDisplay(nullptr, &d) == R::Ok, "no display")) return failures;
  check(os::SetCooperativeLevel(d, w, os::CooperativeLevel::FullScreenExclusive) == R::Ok, "cooperative level");
  check(os::SetDisplayMode(d, kViewW, kViewH, 16, 60) == R::Ok, "full screen");
  os::SurfaceDesc pd;
  pd.kind = os::SurfaceKind::Primary;
  os::DisplaySurface* primary = nullptr;
  check(os::CreateSurface(d, pd, &primary) == R::Ok, "primary");
  os::SurfaceDesc sd;
  sd.width = sd.height = 1024;
  os::DisplaySurface* work = nullptr;
  check(os::CreateSurface(d, sd, &work) == R::Ok, "work surface");
  // The view at (100, 200) of the work surface; around it a colour that must not show.
  const os::Rect view{100, 200, 100 + kViewW, 200 + kViewH};
  (void)os::FillSurface(work, nullptr, 0x8410);
  for (int y = 0; y < kViewH; y += kCell)
    for (int x = 0; x < kViewW; x += kCell) {
      const os::Rect cell{view.left + x, view.top + y, view.left + x + kCell, view.top + y + kCell};
      (void)os::FillSurface(work, &cell, kPalette[CellColour(x, y)]);
    }
  // Until the last cell shows at the screen's lower right corner of the place.
  const int cx = kViewW - 3, cy = kViewH - 3;
  char want[8];
  std::snprintf(want, sizeof want, "#%06X", Wide(kPalette[CellColour(cx, cy)]));
  const int sx = screen.PlaceX() + int((cx + 0.5) * screen.Scale());
  const int sy = screen.PlaceY() + int((cy + 0.5) * screen.Scale());
  std::string seen;
  for (int i = 0; i < 40 && seen != want; ++i) {
    os::Message m;
    while (os::TakeMessage(&m)) {}
    check(os::Blit(primary, nullptr, work, &view) == R::Ok, "present");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = test_support::ScreenPixel(sx, sy);
  }
  check(seen == want, "the place's last cell shows " + seen + ", not " + want);
  os::Rect client{};
  (void)os::GetWindowClientRect(w, &client);
  check(client.left == 0 && client.top == 0 && client.right == screen.w && client.bottom == screen.h,
        "the window covers " + std::to_string(client.left) + "," + std::to_string(client.top) + " to " +
            std::to_string(client.right) + "," + std::to_string(client.bottom));
  const std::vector<std::uint8_t> rgb = test_support::ScreenRgb(screen.w, screen.h);
  check(!rgb.empty(), "no screenshot");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  // Back in the window: its place and size again.
  check(os::RestoreDisplayMode(d) == R::Ok, "back to the window");
  (void)os::GetWindowClientRect(w, &client);
  check(client.left == 100 && client.top == 50 && client.right - client.left == kViewW, "the window's place again");
  os::ReleaseSurface(work);
  os::ReleaseSurface(primary);
  os::ReleaseDisplay(d);
  os::DestroyAppWindow(w);
  return failures;
}

// What a screenshot must show: black bars, and in the place only the cells'
// colours (nearest pixel, nothing blended), each cell's own at its centre.
std::string CheckPicture(const Screen& s, const std::vector<std::uint8_t>& rgb) {
  if (rgb.size() != std::size_t(s.w) * s.h * 3) return "no screenshot";
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &rgb[(std::size_t(y) * s.w + x) * 3];
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  };
  int barPixels = 0, strangePixels = 0, wrongCells = 0;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const std::uint32_t c = at(x, y);
      if (x < s.PlaceX() || x >= s.PlaceX() + s.PlaceW() || y < s.PlaceY() || y >= s.PlaceY() + s.PlaceH()) {
        barPixels += c != 0;
        continue;
      }
      bool known = false;
      for (std::uint16_t p : kPalette) known |= Wide(p) == c;
      strangePixels += !known;
    }
  for (int y = kCell / 2; y < kViewH; y += kCell)
    for (int x = kCell / 2; x < kViewW; x += kCell) {
      const int sx = s.PlaceX() + int((x + 0.5) * s.Scale()), sy = s.PlaceY() + int((y + 0.5) * s.Scale());
      wrongCells += at(sx, sy) != Wide(kPalette[CellColour(x, y)]);
    }
  std::string out;
  if (barPixels) out += std::to_string(barPixels) + " pixels of the bars are not black\n";
  if (strangePixels) out += std::to_string(strangePixels) + " pixels of the place show no colour of the view\n";
  if (wrongCells) out += std::to_string(wrongCells) + " of the view's cells show elsewhere or not at all\n";
  return out;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FullScreenOnX : public ::testing::TestWithParam<Screen> {};

TEST_P(FullScreenOnX, TheWholeViewFillsTheDisplayLetterboxedByNearestPixel) {
  if (!test_support::PathExists("/usr/bin/Xvfb") || !test_support::HaveTool("import"))
    GTEST_SKIP() << "no Xvfb or no screenshot tool";
  const Screen s = GetParam();
  test_support::XvfbScreen x;
  ASSERT_TRUE(x.Start(600 + int(::getpid() % 300), std::to_string(s.w) + "x" + std::to_string(s.h) + "x24"))
      << "the X server did not start";
  const std::string base = ::testing::TempDir() + "trx_full_screen_" + std::to_string(::getpid());
  // The game's own choice on a machine without an accelerated renderer (the view
  // written into the window's surface), and the renderer's stretch of it.
  struct Path {
    const char* what;
    const char* renderDriver;
  } paths[] = {{"the window's surface", nullptr}, {"the renderer", "software"}};
  std::vector<std::uint8_t> shots[2];
  for (int i = 0; i < 2; ++i) {
    const std::string file = base + "_" + std::to_string(i) + ".rgb";
    EXPECT_EXIT(
        {
          if (paths[i].renderDriver) {
            ::setenv("SDL_RENDER_DRIVER", paths[i].renderDriver, 1);
          } else {
            // A probe that cannot answer in time keeps the software path, as
            // its answer here would, at a fraction of the time.
            ::unsetenv("SDL_RENDER_DRIVER");
            os::sdl::SlowRendererProbeForTest(0, 10);
          }
          const std::string failures = PresentFullScreen(s, file);
          std::fputs(failures.c_str(), stderr);
          std::fflush(stderr);
          ::_exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << paths[i].what;
    shots[i] = ReadFile(file);
    std::remove(file.c_str());
    EXPECT_EQ(CheckPicture(s, shots[i]), "") << paths[i].what;
  }
  EXPECT_TRUE(shots[0] == shots[1]) << "the window's surface and the renderer show different pictures";
  x.Stop();
}

// A display of the view's shape, and a wide one with bars at the sides.
INSTANTIATE_TEST_SUITE_P(Displays, FullScreenOnX, ::testing::Values(Screen{1024, 768}, Screen{1280, 720}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                           return std::to_string(p.param.w) + "x" + std::to_string(p.param.h);
                         });

}  // namespace

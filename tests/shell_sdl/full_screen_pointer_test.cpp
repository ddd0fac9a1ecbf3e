// The pointer across switches between the window and full screen, on a virtual X
// server of the view's width but a wider shape: the real window's events through
// the window procedure. A switch leaves the cross-hair where it was (the pointer
// is put where that view position shows now), and in full screen the pointer maps
// through the letterbox. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "os/clock.h"
#include "os/sdl/sdl_test_hooks.h"
#include "os/window.h"
#include "platform/input.h"
#include "shell/window_proc.h"
#include "support/xvfb_screen.h"

namespace {

// 1280 x 720: the view enlarged 1.5 times, 960 x 720 with bars of 160 at the sides.
constexpr int kScreenW = 1280, kScreenH = 720, kBar = 160;
constexpr double kScale = 1.5;

struct Point {
  int x = -1, y = -1;
};

Point PointerOnScreen() {
  FILE* p = ::popen("xdotool getmouselocation --shell 2>/dev/null", "r");
  Point at;
  if (!p) return at;
  char line[64];
  while (std::fgets(line, sizeof line, p)) {
    if (std::sscanf(line, "X=%d", &at.x) == 1) continue;
    (void)std::sscanf(line, "Y=%d", &at.y);
  }
  ::pclose(p);
  return at;
}

bool MovePointer(int x, int y) {
  return std::system(
             ("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " >/dev/null 2>&1").c_str()) == 0;
}

// The window's messages into the procedure for `ms`, presenting as the game does,
// or until `done` holds.
template <typename Done>
bool Pump(int ms, Done done) {
  const std::uint32_t start = os::MilliTime();
  while (os::MilliTime() - start < std::uint32_t(ms)) {
    os::Message m;
    while (os::TakeMessage(&m)) shell::MainWindowProc(m);
    (void)PresentFrame(20);
    if (done()) return true;
    os::SleepMs(10);
  }
  return done();
}

bool CrossHairAt(int x, int y) { return InputLayer.MouseX == x && InputLayer.MouseY == y; }

std::string Where() {
  return std::to_string(InputLayer.MouseX) + "," + std::to_string(InputLayer.MouseY) +
         (InputLayer.PointerOutside ? " (outside)" : "");
}

// In a child process, which leaves with _exit (the X client libraries keep memory
// until exit).
std::string PointerAcrossSwitches() {
  std::string failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
    return ok;
  };
  os::sdl::SlowRendererProbeForTest(0, 10);  // the software path, without waiting for the probe
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  shell::RenewInputState();
  os::WindowDesc wd;
  wd.title = "pointer test";
  wd.width = 640;
  wd.height = 480;
  wd.visible = true;
  os::Window* w = os::CreateAppWindow(wd);
  if (!check(w != nullptr, "no window")) return failures;
  DisplayExitOnFailure = 0;
  if (!check(InitDisplayDevices(w, nullptr) == 0 && OpenDisplay(kDisplayWindowed, 640, 480, 16, 1024, 1024, 0) == 0,
             "no display"))
    return failures;
  os::Rect client{};
  (void)os::GetWindowClientRect(w, &client);

  // In the window: the view's (200, 60).
  check(MovePointer(client.left + 200, client.top + 60), "xdotool");
  check(Pump(3000, [] { return CrossHairAt(200, 60); }), "in the window the cross-hair is at " + Where());

  // Full screen: the cross-hair stays, and the pointer is where (200, 60) shows.
  ToggleDisplayMode(0, 640, 480);
  check((DisplayManager.DisplayFlags & kDisplayFullScreen) != 0, "not full screen");
  Pump(600, [] { return false; });
  check(CrossHairAt(200, 60) && !InputLayer.PointerOutside, "after going full screen the cross-hair is at " + Where());
  const Point full = PointerOnScreen();
  check(int((full.x - kBar) / kScale) == 200 && int(full.y / kScale) == 60,
        "in full screen the pointer is at " + std::to_string(full.x) + "," + std::to_string(full.y));

  // A move in full screen maps through the letterbox.
  check(MovePointer(kBar + int(400 * kScale) + 1, int(300 * kScale) + 1), "xdotool");
  check(Pump(3000, [] { return CrossHairAt(400, 300); }), "in full screen the cross-hair is at " + Where());

  // Back in the window, with the pointer over where the window was not.
  ToggleDisplayMode(0, 640, 480);
  check((DisplayManager.DisplayFlags & kDisplayWindowed) != 0, "not back in the window");
  Pump(600, [] { return false; });
  check(CrossHairAt(400, 300) && !InputLayer.PointerOutside, "back in the window the cross-hair is at " + Where());
  (void)os::GetWindowClientRect(w, &client);
  const Point back = PointerOnScreen();
  check(back.x == client.left + 400 && back.y == client.top + 300, "back in the window the pointer is at " +
                                                                       std::to_string(back.x - client.left) + "," +
                                                                       std::to_string(back.y - client.top) + " of it");

  // From near the top of full screen, above where the window opens.
  ToggleDisplayMode(0, 640, 480);
  Pump(600, [] { return false; });
  check(MovePointer(kBar + int(100 * kScale) + 1, int(20 * kScale) + 1), "xdotool");
  check(Pump(3000, [] { return CrossHairAt(100, 20); }), "near the top of full screen the cross-hair is at " + Where());
  ToggleDisplayMode(0, 640, 480);
  Pump(600, [] { return false; });
  check(CrossHairAt(100, 20) && !InputLayer.PointerOutside,
        "from the top of full screen the cross-hair is at " + Where());

  ShutdownDisplay();
  os::DestroyAppWindow(w);
  return failures;
}

TEST(FullScreenPointer, TheCrossHairStaysWhereItWasAcrossSwitches) {
  if (!test_support::PathExists("/usr/bin/Xvfb") || !test_support::HaveTool("xdotool"))
    GTEST_SKIP() << "no Xvfb or no xdotool";
  test_support::XvfbScreen x;
  ASSERT_TRUE(x.Start(300 + int(::getpid() % 300), std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24"))
      << "the X server did not start";
  ::unsetenv("SDL_RENDER_DRIVER");
  EXPECT_EXIT(
      {
        const std::string failures = PointerAcrossSwitches();
        std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        ::_exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  x.Stop();
}

}  // namespace

// A fake display, window and clock for the display manager, pacer and surface tests.
#pragma once
#include <gtest/gtest.h>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/surface_pool.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "os/null/null_message_box.h"
#include "os/null/null_window.h"
#include "os/window.h"
#include "platform/tasks.h"

// Gives each test a renewed fake display, box list, clock and window, and puts the shared globals
// back afterwards. A test may set devices or the desktop first, then calls Init to list them, and
// only then one of the open helpers. The counters are static so that the callbacks, lambdas
// without captures, can reach them; SetUp therefore zeroes them each time.
class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    os::null::RenewDisplay();
    os::null::RenewMessageBoxes();
    os::null::SetFakeTimeNs(100'000'000'000ull);
    os::null::SetFrameCaptureLimit(8);
    RenewDisplayManager();
    RenewFramePacer();
    TaskLayer.TscPerSecond = 1'000'000'000ull;
    // With 0 a failed open returns its error; with 1 it would end the test program.
    DisplayExitOnFailure = 0;
    restores = 0;
    frames = 0;
    os::WindowDesc wd;
    wd.title = "test";
    window = os::CreateAppWindow(wd);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // The display goes first, while the window it was opened on still exists.
    ShutdownDisplay();
    RenewDisplayManager();
    RenewFramePacer();
    os::DestroyAppWindow(window);
    os::null::RenewDisplay();
    os::null::RenewMessageBoxes();
    DisplayExitOnFailure = 1;
    TaskLayer.TscPerSecond = 0;
  }
  // Enumerates the fake devices and installs counting callbacks.
  int Init() {
    const int r = InitDisplayDevices(window, [] { ++restores; });
    DisplayManager.FrameCallback = [] { ++frames; };
    return r;
  }
  // The usual start-up open: 640 x 480 in a window with the 1,024 x 1,024 target.
  int OpenWindowed(int w = 640, int h = 480) { return OpenDisplay(1, w, h, 16, 1024, 1024, 0); }
  int OpenFullScreen(int w = 640, int h = 480) { return OpenDisplay(2, w, h, 16, 1024, 1024, 0); }

  static void SetRefresh(std::uint32_t hz) {
    auto d = os::null::StandardDevice();
    d.refreshRate = hz;
    os::null::SetDisplayDevices({d});
  }

  os::Window* window = nullptr;
  static inline int restores = 0;
  static inline int frames = 0;
};

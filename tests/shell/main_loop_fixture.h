// The demo game run by the real main loop on the null backend, with the hooks as
// start-up wires them: the scripted clock moves with the emulated blank, and each
// pass of the loop runs the game's ticks and draws its frame as the program does.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "platform/file_io.h"
#include "platform/tasks.h"
#include "shell/demo_game_fixture.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_proc.h"

#ifdef TRX_DEMO_DIR

namespace demo_game {

constexpr std::uint64_t kSecond = 1'000'000'000ull;

class MainLoopTest : public DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    os::null::SetFakeTimeNs(100 * kSecond);
    TaskLayer.TscPerSecond = kSecond;
    OpenDemoGame(shell::RenderFrame, true);
    os::null::SetFrameCaptureLimit(0);
    // The emulated blank is polled on the scripted clock, which each poll moves on.
    os::null::SetBlankPollAdvancesClock(true);
    SetIoProgressHook(shell::LoaderProgressCallback);
    FramePacer.TickCallback = shell::UpdateFrame;
    DisplayManager.FrameCallback = shell::RenderFrame;
    DisplayManager.AppActiveHook = shell::IsAppActive;
    Input.AppActive = 1;
  }
  void TearDown() override {
    FramePacer.TickCallback = nullptr;
    DisplayManager.AppActiveHook = nullptr;
    os::null::SetBlankPollAdvancesClock(false);
    DemoGameTest::TearDown();
    TaskLayer.TscPerSecond = 0;
  }

  // Passes of the main loop until `done`, or false once `seconds` of the clock passed.
  static bool RunUntil(bool (*done)(), std::uint64_t seconds) {
    const std::uint64_t end = os::null::FakeTimeNs() + seconds * kSecond;
    while (!done()) {
      if (os::null::FakeTimeNs() > end) return false;
      shell::RunMainLoopPass();
    }
    return true;
  }
};

}  // namespace demo_game

#endif

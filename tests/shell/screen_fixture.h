// A working directory, a fake 640 x 480 display with the background surface, and
// every front-end state fresh: the stage the state screens and overlays play on.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/surface_pool.h"
#include "os/null/null_display.h"
#include "os/window.h"
#include "platform/input.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/startup.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/credits.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/overlays.h"
#include "shell/ui/state_screens.h"
#include "shell/window_proc.h"
#include "support/io_fixture.h"
#include "world/play/state.h"

class ScreenTest : public testio::IoTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    ResetAll();
    os::null::RenewDisplay();
    RenewDisplayManager();
    RenewFramePacer();
    DisplayExitOnFailure = 0;
    os::WindowDesc wd;
    wd.title = "screens";
    window_ = os::CreateAppWindow(wd);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayDevices(window_, ui::RestoreAfterDisplayChange), 0);
  }
  void TearDown() override {
    ResetAll();
    ShutdownDisplay();
    RenewDisplayManager();
    RenewFramePacer();
    os::DestroyAppWindow(window_);
    os::null::RenewDisplay();
    DisplayExitOnFailure = 1;
    os::ClearMessages();
    IoTest::TearDown();
  }
  static void ResetAll() {
    shell::RenewShellState();
    play::RenewTimerShared();
    play::RenewPlayState();
    shell::RenewInputState();
    RenewInput();
    shell::RenewCampaignState();
    shell::RenewMenuCommands();
    shell::RenewStartupValues();
    ui::RenewStateScreens();
    ui::RenewBackgrounds();
    ui::RenewOverlays();
    ui::RenewFrontEnd();
    ui::RenewExitFilm();
    ui::RenewCredits();
    ui::SetScreenHooks({});
  }
  // Opens the display at w x h with the view centred and the background surface.
  void Open(int w = 640, int h = 480) {
    SpriteObjectSettings.ScreenWidth = w;
    SpriteObjectSettings.ScreenHeight = h;
    ASSERT_EQ(OpenDisplay(1, w, h, 16, 1024, 1024, 0), 0);
    DisplayManager.ViewOriginX = shell::ViewOriginFor(w);
    DisplayManager.ViewOriginY = shell::ViewOriginFor(h);
    ASSERT_EQ(ui::CreateBackgroundSurface(), 0);
    Startup.BackgroundSurfaceReady = 1;
  }
  // The view of the draw target as it stands (locked for the copy).
  static std::vector<std::uint16_t> View() {
    const bool locked = DisplayManager.DrawTargetPixels != nullptr;
    if (!locked) (void)LockDrawTarget();
    std::vector<std::uint16_t> v(std::size_t(SpriteObjectSettings.ScreenWidth) * SpriteObjectSettings.ScreenHeight);
    for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
      std::memcpy(v.data() + std::size_t(y) * SpriteObjectSettings.ScreenWidth,
                  DisplayManager.DrawTargetPixels +
                      std::size_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                      DisplayManager.ViewOriginX,
                  SpriteObjectSettings.ScreenWidth * 2u);
    if (!locked) (void)UnlockDrawTarget();
    return v;
  }
  static std::uint16_t ViewPixel(int x, int y) { return View()[std::size_t(y) * SpriteObjectSettings.ScreenWidth + x]; }
  // One drawn frame of the current state, with the draw target locked as RenderFrame has it.
  static void DrawFrame() {
    ASSERT_EQ(LockDrawTarget(), 0);
    ui::DrawStateScreen();
    (void)UnlockDrawTarget();
  }
  // A new press of a key as the next poll reports it.
  static void PressKey(std::uint8_t scan) {
    KeyState[scan] = 0x80;
    InputLayer.KeyEdge[scan] = 2;
  }
  // Whether a close request waits in the queue (taken out).
  static bool CloseRequested() {
    os::Message m;
    bool found = false;
    while (os::TakeMessage(&m))
      if (m.kind == os::MessageKind::Close) found = true;
    return found;
  }

  os::Window* window_ = nullptr;
};

// A headless display for level loads: the window, the draw target and the loader's frame pump.
#pragma once
#include <gtest/gtest.h>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "os/null/null_display.h"
#include "os/window.h"
#include "platform/file_io.h"
#include "world/level/combo_def.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/section.h"
#include "world/play/round_prep.h"

namespace testlevel {

// The shell's loader callback: one pacer step, whose present runs the frame callback.
inline std::int8_t PresentingPump(const char*, std::uint32_t, std::uint32_t) {
  (void)PresentFrame(0);
  return 0;
}

// Opens a 640 x 480 display on os_null with the given frame callback; the pump presents a frame.
inline os::Window* OpenLoadDisplay(void (*frame)()) {
  os::null::RenewDisplay();
  RenewDisplayManager();
  RenewFramePacer();
  DisplayExitOnFailure = 0;
  os::WindowDesc wd;
  wd.title = "level";
  os::Window* window = os::CreateAppWindow(wd);
  EXPECT_NE(window, nullptr);
  EXPECT_EQ(InitDisplayDevices(window, level::RestoreLevelSurfaces), 0);
  EXPECT_EQ(OpenDisplay(1, 640, 480, 16, 1024, 1024, 0), 0);
  DisplayManager.FrameCallback = frame;
  SetIoProgressHook(PresentingPump);
  return window;
}

inline void CloseLoadDisplay(os::Window* window) {
  ShutdownDisplay();
  RenewDisplayManager();
  RenewFramePacer();
  os::DestroyAppWindow(window);
  os::null::RenewDisplay();
  DisplayExitOnFailure = 1;
}

// The loaded level and every module it filled back at their start-up state.
inline void ResetLoadedLevel() {
  level::RenewLevelLoad();
  play::RenewRoundPrep();
  level::RenewLevelObjects();
  level::RenewLevelSection();
  level::RenewComboDefs();
  RenewSpriteObjectState();
}

}  // namespace testlevel

// The display manager and the pacer on the real backend (SDL's dummy video driver).
#include <gtest/gtest.h>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "os/window.h"
#include "platform/tasks.h"

namespace {

int g_frames = 0, g_ticks = 0;

TEST(DisplayManagerSdl, OpensPresentsTogglesAndPaces) {
  (void)InitClock();
  CalibrateTsc();
  ASSERT_GT(TaskLayer.TscPerSecond, 0u);
  os::WindowDesc wd;
  wd.width = 640;
  wd.height = 480;
  os::Window* w = os::CreateAppWindow(wd);
  ASSERT_NE(w, nullptr);
  DisplayExitOnFailure = 0;
  ASSERT_EQ(InitDisplayDevices(w, nullptr), 0);
  EXPECT_GE(DisplayManager.DisplayDeviceCount, 1);
  EXPECT_EQ(DisplayManager.DesktopPixelDepth, 16);
  ASSERT_EQ(OpenDisplay(1, 640, 480, 16, 1024, 1024, 0), 0);
  // The dummy desktop may be too small for a window of this size.
  EXPECT_TRUE(DisplayManager.DisplayFlags == 1 || DisplayManager.DisplayFlags == 2);
  EXPECT_GT(FramePacer.PacerRate, 0);
  DisplayManager.ViewOriginX = 192;
  DisplayManager.ViewOriginY = 272;
  DisplayManager.FrameCallback = [] { ++g_frames; };
  FramePacer.TickCallback = [] { ++g_ticks; };
  ASSERT_EQ(LockDrawTarget(), 0);
  DisplayManager.DrawTargetPixels[272 * DisplayManager.DrawTargetPitch + 192] = 0xFFFF;
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_EQ(g_frames, 1);
  // The pacer must deliver ticks and frames; how fast depends on the machine's load,
  // so the deadline only stops a pacer that never delivers.
  const std::uint64_t end = ReadTsc() + TaskLayer.TscPerSecond * 10;
  while ((g_ticks <= 5 || g_frames <= 5) && ReadTsc() < end) RunFrame();
  EXPECT_GT(g_ticks, 5);
  EXPECT_GT(g_frames, 5);
  EXPECT_EQ(ToggleDisplayMode(0, 0, 0), 0);
  EXPECT_EQ(PresentFrame(0), 0);
  ShutdownDisplay();
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 0u);
  os::DestroyAppWindow(w);
  DisplayExitOnFailure = 1;
}

}  // namespace

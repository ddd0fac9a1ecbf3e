// Opens the real game window, presents a moving test pattern through the display
// manager and the frame pacer for a few seconds, and quits.
//   display_check_sdl [seconds] [fullscreen]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/primitives.h"
#include "os/window.h"
#include "platform/app_hooks.h"
#include "platform/tasks.h"

namespace {

// Draws a 640 x 480 test picture from the display manager's frame callback while the pacer's tick
// callback counts ticks, so the two counts can be compared. main sets up the clock, window,
// display and callbacks in that order, then alternates between emptying the message queue and
// RunFrame until the time is up or a quit message comes. g_ticks links the callbacks: it places
// the square and appears in the caption and the closing printout.
constexpr int kWidth = 640, kHeight = 480;
int g_frame = 0;
int g_ticks = 0;

// Colour bars, a border and a square that moves one pixel a tick.
void DrawPattern() {
  if (LockDrawTarget() != 0) return;
  static const std::uint16_t bars[8] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
  for (int y = 0; y < kHeight; ++y) {
    std::uint16_t* row = DisplayManager.DrawTargetPixels +
                         std::ptrdiff_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                         DisplayManager.ViewOriginX;
    for (int x = 0; x < kWidth; ++x) {
      // The upper 320 rows hold eight bars of 80 pixels, so x = 200 picks bars[2]. Below them red
      // steps every 8 columns and green every 4 rows.
      std::uint16_t c =
          y < kHeight * 2 / 3 ? bars[x * 8 / kWidth] : std::uint16_t(((x >> 3) & 31) << 11 | ((y >> 2) & 63) << 5);
      if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) c = 0xF800;
      row[x] = c;
    }
  }
  // Two pixels a tick: the left edge runs from 40 to 558 and wraps, which keeps the 80-pixel
  // square inside the view.
  const int sx = 40 + (g_ticks * 2) % (kWidth - 120), sy = kHeight / 2 - 40;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      PutPixel(DisplayManager.ViewOriginX + sx + x, DisplayManager.ViewOriginY + sy + y, 0x0000);
  (void)UnlockDrawTarget();
  DebugTextOutBoxed(12, 12, "FRAME %d TICK %d RATE %d", g_frame, g_ticks, FramePacer.PacerRate);
  ++g_frame;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const bool full = argc > 2 && std::strcmp(argv[2], "fullscreen") == 0;
  (void)InitClock();
  CalibrateTsc();
  os::WindowDesc wd;
  wd.title = "Trandolux display check";
  wd.width = kWidth;
  wd.height = kHeight;
  wd.visible = true;
  AppWin = os::CreateAppWindow(wd);
  if (!AppWin) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  if (InitDisplayDevices(AppWin, nullptr) != 0) {
    std::fprintf(stderr, "no display device\n");
    return 1;
  }
  if (OpenDisplay(full ? 2 : 1, kWidth, kHeight, 16, 1024, 1024, 0) != 0) return 1;
  // Centres the view in the larger target: the origin becomes (192, 272), which DrawPattern adds
  // to every pixel it writes.
  DisplayManager.ViewOriginX = (1024 - kWidth) / 2;
  DisplayManager.ViewOriginY = (1024 - kHeight) / 2;
  DisplayManager.FrameCallback = DrawPattern;
  FramePacer.TickCallback = [] { ++g_ticks; };
  // The deadline is in TSC counts, so CalibrateTsc must have run before this.
  const std::uint64_t end = ReadTsc() + std::uint64_t(seconds * double(TaskLayer.TscPerSecond));
  bool quit = false;
  while (!quit && ReadTsc() < end) {
    os::Message m;
    while (os::TakeMessage(&m))
      if (m.kind == os::MessageKind::Close || m.kind == os::MessageKind::Quit ||
          (m.kind == os::MessageKind::KeyDown && m.keycode == 27))
        quit = true;
    RunFrame();
  }
  std::printf("frames %d ticks %d rate %d vsync %u desktop %dx%d\n", g_frame, g_ticks, FramePacer.PacerRate,
              FramePacer.VsyncMode, DisplayManager.DesktopWidth, DisplayManager.DesktopHeight);
  ShutdownDisplay();
  os::DestroyAppWindow(AppWin);
  AppWin = nullptr;
  return 0;
}

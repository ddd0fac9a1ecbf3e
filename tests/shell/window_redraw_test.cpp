// An uncovered window is redrawn while the game is inactive; while it is
// active the frames run anyway.
#include <gtest/gtest.h>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "screen_fixture.h"
#include "shell/window_proc.h"

namespace {

class WindowRedrawTest : public ScreenTest {};

int ExposeAndCountPresents() {
  os::InputEvent e;
  e.kind = os::InputEventKind::Exposed;
  os::FeedInputEvent(e);
  const int before = os::null::PresentedFrameCount();
  os::Message m;
  while (os::TakeMessage(&m)) shell::MainWindowProc(m);
  return os::null::PresentedFrameCount() - before;
}

TEST_F(WindowRedrawTest, AnUncoveredWindowIsRedrawnOnlyWhileInactive) {
  Open();
  FramePacer.TickCallback = nullptr;
  DisplayManager.FrameCallback = nullptr;
  const struct {
    std::uint32_t active, presentBusy;
    int presents;
  } rows[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  std::uint64_t now = 5'000'000'000ull;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.active << " " << r.presentBusy);
    now += 2'000'000'000ull;  // past a pacer period, however the last step left it
    os::null::SetFakeTimeNs(now);
    Input.AppActive = r.active;
    DisplayManager.PresentBusy = r.presentBusy;
    EXPECT_EQ(ExposeAndCountPresents(), r.presents);
  }
  DisplayManager.PresentBusy = 0;
  Input.AppActive = 0;
}

TEST_F(WindowRedrawTest, NoDisplayNoRedraw) {
  Input.AppActive = 0;
  EXPECT_EQ(ExposeAndCountPresents(), 0);
}

}  // namespace

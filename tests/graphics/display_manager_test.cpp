// The display manager on the fake display: mode choice, every result path of the
// present, the window/full-screen switch, fallback and the captured view.
#include <gtest/gtest.h>

#include <string>

#include "display_fixture.h"

namespace {

using R = os::DisplayResult;
using os::null::DesktopFormat;

// Drives the shared DisplayManager through opening, presenting, toggling and shutdown, and checks
// its fields, result codes, message boxes and the frames the fake display recorded. Failures are
// made by queuing results for one kind of display call, usually after the open so that the open
// does not use them up. The restores counter shows that surfaces had to be rebuilt, and frames
// that a present got as far as its callback. As the state is shared, the table tests shut the
// display down and renew the manager after each case.
class DisplayManagerTest : public DisplayFixture {};

os::null::NullDevice DeviceWith(std::vector<os::DisplayModeDesc> modes) {
  os::null::NullDevice d;
  d.modes = std::move(modes);
  return d;
}

TEST_F(DisplayManagerTest, ModeChoiceTable) {
  // The first two modes differ only in their colour masks, so a choice between them rests on the
  // pixel format alone.
  const os::DisplayModeDesc m565{640, 480, 16, 60, os::kMasks565};
  const os::DisplayModeDesc m555{640, 480, 16, 60, os::kMasks555};
  const os::DisplayModeDesc m800{800, 600, 16, 60, os::kMasks565};
  // In the flags 1 is a window, 2 full screen and 0x100 automatic. The automatic bit stays set
  // beside the mode that was picked, so 0x100 opens as 0x101 or 0x102. A result of -2 means that
  // no mode suited and leaves the flags at 0.
  struct Case {
    const char* what;
    std::vector<os::DisplayModeDesc> modes;
    os::DesktopMetrics desktop;
    DesktopFormat format;
    std::uint32_t flags;
    int width, height, depth;
    int result;
    std::uint32_t openFlags;
    std::uint32_t fmt555;
  } cases[] = {
      {"windowed on a roomy desktop", {m565, m800}, {16, 1280, 1024}, DesktopFormat::Rgb565, 1, 640, 480, 16, 0, 1, 0},
      {"full screen with only 555", {m555}, {16, 1280, 1024}, DesktopFormat::Rgb565, 2, 640, 480, 16, 0, 2, 1},
      {"555 listed before 565 opens 565",
       {m555, m565},
       {16, 1280, 1024},
       DesktopFormat::Rgb565,
       2,
       640,
       480,
       16,
       0,
       2,
       0},
      {"depth 8 has no mode", {m565}, {16, 1280, 1024}, DesktopFormat::Rgb565, 1, 640, 480, 8, -2, 0, 0},
      {"a window as big as the desktop goes full screen",
       {m800},
       {16, 800, 600},
       DesktopFormat::Rgb565,
       1,
       800,
       600,
       16,
       0,
       2,
       0},
      {"a window on a 555 desktop serves 555",
       {m565},
       {16, 1280, 1024},
       DesktopFormat::Rgb555,
       1,
       640,
       480,
       16,
       0,
       1,
       1},
      {"a window on a 24-bit desktop goes full screen",
       {m565},
       {24, 1280, 1024},
       DesktopFormat::Rgb24,
       1,
       640,
       480,
       16,
       0,
       2,
       0},
      {"automatic on a 555 desktop is full screen",
       {m565},
       {16, 1280, 1024},
       DesktopFormat::Rgb555,
       0x100,
       640,
       480,
       16,
       0,
       0x102,
       0},
      {"automatic on a fit desktop is a window",
       {m565},
       {16, 1280, 1024},
       DesktopFormat::Rgb565,
       0x100,
       640,
       480,
       0,
       0,
       0x101,
       0},
      {"no such size", {m565}, {16, 1280, 1024}, DesktopFormat::Rgb565, 1, 1024, 768, 16, -2, 0, 0},
      {"neither window nor full screen", {m565}, {16, 1280, 1024}, DesktopFormat::Rgb565, 4, 640, 480, 16, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Devices and desktop have to be in place before Init, which takes its list from them.
    os::null::SetDisplayDevices({DeviceWith(c.modes)});
    os::null::SetDesktop(c.desktop, c.format);
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(OpenDisplay(c.flags, c.width, c.height, c.depth, 1024, 1024, 0), c.result);
    EXPECT_EQ(DisplayManager.DisplayFlags, c.openFlags);
    // The pixel format and the open count are compared only after a successful open; a refusal is
    // checked by its one message box instead.
    if (c.result == 0) {
      EXPECT_EQ(DisplayManager.PixelFormat555, c.fmt555);
      EXPECT_EQ(DisplayManager.DisplayOpenCount, 1u);
      EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
    } else {
      auto boxes = os::null::TakeRecordedBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Unknown Error.");
      EXPECT_EQ(boxes[0].caption, "ERROR: DirectDraw");
    }
    ShutdownDisplay();
    RenewDisplayManager();
  }
}

TEST_F(DisplayManagerTest, EnumerationRecordsDevicesAndDeepModesOnly) {
  // The 8-bit mode comes first on purpose: it has to be left out, so the 640 x 480 mode moves up
  // to index 0.
  os::null::NullDevice a = DeviceWith({{320, 200, 8, 60, {}}, {640, 480, 16, 60, os::kMasks565}});
  os::null::NullDevice b = a;
  b.primary = false;
  b.id.number = 7;
  b.description = "second";
  // Five devices are offered and four are kept. The loop numbers the later ones 2 to 5, replacing
  // the 7, so that the second entry must carry 2 in its guid.
  std::vector<os::null::NullDevice> many{a, b, b, b, b};
  for (int i = 1; i < 5; ++i) many[std::size_t(i)].id.number = std::uint32_t(i + 1);
  os::null::SetDisplayDevices(many);
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(DisplayManager.DisplayDeviceCount, 4);
  EXPECT_EQ(DisplayManager.DisplayDevices[0].modeCount, 1);
  EXPECT_EQ(DisplayManager.DisplayDevices[0].modes[0].width, 640u);
  EXPECT_STREQ(DisplayManager.DisplayDevices[1].driverDescription, "second");
  EXPECT_EQ(DisplayManager.DisplayDevices[1].guid[0], 2);
  EXPECT_EQ(DisplayManager.DesktopPixelDepth, 16);
  os::null::SetDisplayDevices({});
  EXPECT_EQ(Init(), -1);
}

TEST_F(DisplayManagerTest, OpenCentresTheWindowAndKeepsTheViewOrigin) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  // On the 1280 x 1024 desktop the centre counts as (639, 511), which puts the window's corner at
  // (319, 271).
  const auto w = os::null::WindowState();
  EXPECT_EQ(w.width, 640);
  EXPECT_EQ(w.x, (1280 / 2 - 1) - 320);
  EXPECT_EQ(w.y, (1024 / 2 - 1) - 240);
  EXPECT_FALSE(w.borderless);
  EXPECT_EQ(DisplayManager.ViewOriginX, 0);
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(frames, 0);  // the open's own present never draws a frame
  // This centres the view in the 1,024 x 1,024 target, at (192, 272). The toggle below reopens the
  // display and must carry the origin over.
  DisplayManager.ViewOriginX = (1024 - 640) / 2;
  DisplayManager.ViewOriginY = (1024 - 480) / 2;
  ASSERT_EQ(ToggleDisplayMode(0, 0, 0), 0);
  EXPECT_EQ(DisplayManager.DisplayFlags, 2u);
  EXPECT_TRUE(os::null::WindowState().borderless);
  EXPECT_TRUE(os::null::DisplayIsFullScreen());
  EXPECT_EQ(DisplayManager.ViewOriginX, 192);
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 2u);
}

TEST_F(DisplayManagerTest, OnlyTheViewRectangleIsPresented) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  DisplayManager.ViewOriginX = 192;
  DisplayManager.ViewOriginY = 272;
  ASSERT_EQ(LockDrawTarget(), 0);
  EXPECT_EQ(DisplayManager.DrawTargetPitch, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      // Inside the view the pattern is x ^ y counted from the view's corner. It stays below 1,024,
      // so a 0xFFFF in the frame could only come from outside the rectangle.
      const bool inView = x >= 192 && x < 832 && y >= 272 && y < 752;
      DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] =
          inView ? std::uint16_t((x - 192) ^ (y - 272)) : 0xFFFF;
    }
  // Throws away what the open itself presented, so that the count below is for this present alone.
  os::null::TakePresentedFrames();
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_EQ(DisplayManager.DrawTargetPixels, nullptr);  // the present unlocks the target
  EXPECT_EQ(frames, 1);
  auto f = os::null::TakePresentedFrames();
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].width, 640);
  ASSERT_EQ(f[0].height, 480);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 5) ASSERT_EQ(f[0].pixels[std::size_t(y * 640 + x)], std::uint16_t(x ^ y));
  EXPECT_TRUE(f[0].hasScreenRect);
  EXPECT_EQ(f[0].screenRect.right - f[0].screenRect.left, 640);
}

TEST_F(DisplayManagerTest, PresentResultPaths) {
  int movie = 0;
  // The hooks are lambdas without captures, so they can reach only static variables. The pointer
  // is set on each run because movie is a local.
  static int* movie_state;
  movie_state = &movie;
  static bool active;
  active = true;
  // One present per row: script is queued for call, and guard is the argument of PresentFrame.
  // callbacks and presented are counted apart because they can differ: guard 20 shows a frame
  // without the callback, and a lost surface gives the callback without a frame.
  struct Case {
    const char* what;
    bool fullScreen;
    os::DisplayCall call;
    std::vector<R> script;
    int movie;
    bool active;
    int guard;
    int result;
    int callbacks;
    int presented;
  } cases[] = {
      {"plain", false, os::DisplayCall::Blit, {}, 0, true, 0, 0, 1, 1},
      {"guard 20 never calls back", false, os::DisplayCall::Blit, {}, 0, true, 20, 0, 0, 1},
      {"paused film", false, os::DisplayCall::Blit, {}, 1, true, 0, 0, 0, 0},
      {"running film", false, os::DisplayCall::Blit, {}, 2, true, 0, 0, 0, 0},
      {"no exclusive mode waits",
       true,
       os::DisplayCall::TestCooperativeLevel,
       {R::NoExclusiveMode},
       0,
       true,
       0,
       0,
       0,
       0},
      {"another owner waits",
       true,
       os::DisplayCall::TestCooperativeLevel,
       {R::ExclusiveModeAlreadySet},
       0,
       true,
       0,
       0,
       0,
       0},
      {"lost surfaces are restored", false, os::DisplayCall::Blit, {R::SurfaceLost}, 0, true, 0, 0, 1, 0},
      {"windowed bad rectangle maps to 5", false, os::DisplayCall::Blit, {R::InvalidRect}, 0, true, 0, 5, 0, 0},
      {"full-screen bad rectangle stays itself",
       true,
       os::DisplayCall::Blit,
       {R::InvalidRect},
       0,
       true,
       0,
       os::ResultCode(R::InvalidRect),
       0,
       0},
      {"windowed busy maps to 15", false, os::DisplayCall::Blit, {R::SurfaceBusy}, 0, true, 0, 15, 0, 0},
      {"a code outside the table is never success",
       false,
       os::DisplayCall::Blit,
       {R::OutOfMemory},
       0,
       true,
       0,
       os::ResultCode(R::OutOfMemory),
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(c.fullScreen ? OpenFullScreen() : OpenWindowed(), 0);
    // Set again for each case, because the manager was renewed at the end of the one before.
    DisplayManager.MovieStateHook = [] { return *movie_state; };
    DisplayManager.AppActiveHook = [] { return active; };
    movie = c.movie;
    active = c.active;
    // The open has already run the restore callback once, so the counters start afresh here.
    frames = restores = 0;
    os::null::TakePresentedFrames();
    // Queued after the open, whose own present would otherwise use up the result meant for the
    // call under test.
    os::null::ScriptDisplayResults(c.call, c.script);
    const std::uint64_t before = os::null::FakeTimeNs();
    // Set by hand to show that the present clears the flag on each of these paths, the failing
    // ones included.
    DisplayManager.PresentBusy = 1;
    EXPECT_EQ(PresentFrame(c.guard), c.result);
    EXPECT_EQ(DisplayManager.PresentBusy, 0u);
    EXPECT_EQ(frames, c.callbacks);
    EXPECT_EQ(int(os::null::TakePresentedFrames().size()), c.presented);
    // The two cases without exclusive mode wait 10 ms, which is 10,000,000 ns on the fake clock.
    // The other paths must not let any time pass.
    const bool waited = c.call == os::DisplayCall::TestCooperativeLevel;
    EXPECT_EQ(os::null::FakeTimeNs() - before, waited ? 10'000'000ull : 0ull);
    EXPECT_EQ(restores, c.script == std::vector<R>{R::SurfaceLost} ? 1 : 0);
    ShutdownDisplay();
    RenewDisplayManager();
  }
}

TEST_F(DisplayManagerTest, LostSurfacesThatWillNotRestoreEndTheTries) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  os::null::LoseAllSurfaces();
  // Far more failures than the present may use up. The limit of 8 below shows that it gives up
  // rather than trying for as long as restoring fails.
  os::null::ScriptDisplayResults(os::DisplayCall::RestoreAllSurfaces, std::vector<R>(100, R::Generic));
  EXPECT_NE(PresentFrame(0), 0);
  EXPECT_EQ(frames, 0);
  EXPECT_LE(os::null::DisplayCallCount(os::DisplayCall::RestoreAllSurfaces), 8);
  // Once restoring works again, the next present recovers.
  os::null::ScriptDisplayResults(os::DisplayCall::RestoreAllSurfaces, {});
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_EQ(restores, 2);  // the open, then the restore
  EXPECT_EQ(frames, 1);
}

TEST_F(DisplayManagerTest, WrongModeReopensOnlyWhileActiveAndNeverRecurses) {
  static bool active;
  DisplayManager.AppActiveHook = [] { return active; };
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  // The open counts too, so the checks below compare against this number instead of a fixed one.
  const int creates = os::null::DisplayCallCount(os::DisplayCall::CreateDisplay);
  // While the program is inactive the wrong mode is accepted quietly: the present returns 0 and no
  // display is created.
  active = false;
  os::null::ScriptDisplayResults(os::DisplayCall::TestCooperativeLevel, {R::WrongMode});
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_EQ(os::null::DisplayCallCount(os::DisplayCall::CreateDisplay), creates);
  active = true;
  // The reopen's own present still sees the wrong mode: it must not reopen again.
  os::null::ScriptDisplayResults(os::DisplayCall::TestCooperativeLevel, {R::WrongMode, R::WrongMode, R::WrongMode});
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_EQ(os::null::DisplayCallCount(os::DisplayCall::CreateDisplay), creates + 1);
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 2u);
  // None of these presents reached the callback, neither the skipped one nor the one that
  // reopened.
  EXPECT_EQ(frames, 0);
}

TEST_F(DisplayManagerTest, AWrongModeReopensOnThePrimaryDevice) {
  DisplayManager.AppActiveHook = [] { return true; };
  auto second = os::null::StandardDevice();
  second.primary = false;
  second.id.number = 9;
  os::null::SetDisplayDevices({os::null::StandardDevice(), second});
  ASSERT_EQ(Init(), 0);
  // The last argument is the device index. Starting on the second device makes the move back to
  // index 0 visible.
  ASSERT_EQ(OpenDisplay(1, 640, 480, 16, 1024, 1024, 1), 0);
  ASSERT_EQ(DisplayManager.DisplayDeviceIndex, 1);
  os::null::ScriptDisplayResults(os::DisplayCall::TestCooperativeLevel, {R::WrongMode});
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_EQ(DisplayManager.DisplayDeviceIndex, 0);
}

TEST_F(DisplayManagerTest, ToggleTable) {
  // With keep at 0 the toggle swaps window and full screen and the size arguments are 0; with 1 it
  // keeps the kind of display and takes the new size. flags and displayWidth are the expected
  // state afterwards, and reopened says whether a new display had to be created.
  struct Case {
    const char* what;
    bool startFullScreen;
    os::DesktopMetrics desktop;
    int keep, width, height;
    std::uint32_t flags;
    int displayWidth;
    bool reopened;
  } cases[] = {
      {"window to full screen", false, {16, 1280, 1024}, 0, 0, 0, 2, 640, true},
      {"full screen to window", true, {16, 1280, 1024}, 0, 0, 0, 1, 640, true},
      {"full screen stays when no window fits", true, {16, 640, 480}, 0, 0, 0, 2, 640, true},
      {"new size in a window", false, {16, 1280, 1024}, 1, 800, 600, 1, 800, true},
      {"new size in full screen", true, {16, 1280, 1024}, 1, 800, 600, 2, 800, true},
      {"same size, full screen, no window fits: nothing", true, {16, 640, 480}, 1, 640, 480, 2, 640, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os::null::SetDesktop(c.desktop, DesktopFormat::Rgb565);
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(c.startFullScreen ? OpenFullScreen() : OpenWindowed(), 0);
    const int creates = os::null::DisplayCallCount(os::DisplayCall::CreateDisplay);
    // The toggle has to clear the flag even in the last case, where it changes nothing else.
    DisplayManager.PresentBusy = 1;
    EXPECT_EQ(ToggleDisplayMode(c.keep, c.width, c.height), 0);
    EXPECT_EQ(DisplayManager.PresentBusy, 0u);
    EXPECT_EQ(DisplayManager.DisplayFlags, c.flags);
    EXPECT_EQ(DisplayManager.DisplayWidth, c.displayWidth);
    EXPECT_EQ(os::null::DisplayCallCount(os::DisplayCall::CreateDisplay) - creates, c.reopened ? 1 : 0);
    // Bit 2 of the flags has to agree with what the fake display really does.
    EXPECT_EQ(os::null::DisplayIsFullScreen(), (c.flags & 2) != 0);
    ShutdownDisplay();
    RenewDisplayManager();
    os::null::RenewDisplay();
  }
}

TEST_F(DisplayManagerTest, AFailedReopenFallsBackToTheLastWorkingMode) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  DisplayManager.ViewOriginX = 192;
  (void)SurfacePool[3].CreateSurface(8, 8, true);
  // Going to full screen needs a mode change, which these results make fail. The manager must then
  // return to the window it had, with the old view origin.
  os::null::ScriptDisplayResults(os::DisplayCall::SetDisplayMode, {R::Unsupported, R::Unsupported});
  // The result still reports the failure, although the checks below find a working display open
  // again.
  EXPECT_EQ(ToggleDisplayMode(0, 0, 0), -1);
  auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, DirectDrawErrorText(os::ResultCode(R::Unsupported), 0));
  EXPECT_EQ(DisplayManager.DisplayFlags, 1u);
  EXPECT_GT(DisplayManager.DisplayOpenCount, 0u);
  EXPECT_EQ(DisplayManager.DisplayWidth, 640);
  EXPECT_EQ(DisplayManager.ViewOriginX, 192);
  EXPECT_EQ(SurfacePool[3].surface, nullptr);  // rebuilt by the restore callback, not kept
  EXPECT_EQ(LockDrawTarget(), 0);
  (void)UnlockDrawTarget();
  EXPECT_EQ(PresentFrame(0), 0);
}

TEST_F(DisplayManagerTest, ANoModeReopenKeepsTheOpenDisplay) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  // A size without a mode gives -2 before the open display is touched: the open count stays at 1.
  // A mode that is found but fails, as in the test above, gives -1 and costs a reopen.
  EXPECT_EQ(ToggleDisplayMode(1, 1024, 768), -2);
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 1u);
  EXPECT_EQ(DisplayManager.DisplayWidth, 640);
  os::null::TakePresentedFrames();
  EXPECT_EQ(PresentFrame(0), 0);
  auto f = os::null::TakePresentedFrames();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].width, 640);  // still the open mode's view
}

TEST_F(DisplayManagerTest, AFirstOpenThatFailsEndsTheProgram) {
  ASSERT_EQ(Init(), 0);
  DisplayExitOnFailure = 1;
  os::null::ScriptDisplayResults(os::DisplayCall::CreateDisplay, {R::OutOfMemory});
  // EXPECT_EXIT runs the open in a child process, so nothing is opened or used up here. The
  // failure is queued again below for the open that returns -1.
  EXPECT_EXIT(OpenWindowed(), ::testing::ExitedWithCode(1), "");
  DisplayExitOnFailure = 0;
  os::null::ScriptDisplayResults(os::DisplayCall::CreateDisplay, {R::OutOfMemory});
  EXPECT_EQ(OpenWindowed(), -1);
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 0u);
  EXPECT_EQ(DisplayManager.DisplayFlags, 0u);
  EXPECT_EQ(DisplayManager.DisplayDepth, 0);
  EXPECT_EQ(PresentFrame(0), 0);  // nothing open: nothing shown, no callback
  EXPECT_EQ(frames, 0);
}

TEST_F(DisplayManagerTest, PageFlippingPresentsThroughTheBackBuffer) {
  ASSERT_EQ(Init(), 0);
  // Flag 4 asks for page flipping and is added to full screen; on its own it opens nothing, as the
  // mode table shows.
  ASSERT_EQ(OpenDisplay(2 | 4, 640, 480, 16, 1024, 1024, 0), 0);
  EXPECT_EQ(DisplayManager.DisplayFlags, 6u);
  EXPECT_EQ(os::null::DisplayCallCount(os::DisplayCall::Flip), 2);  // both pages cleared and shown
  // With the origin at column 10, pixel 10 of the target's first row has to appear as pixel 0 of
  // the frame.
  DisplayManager.ViewOriginX = 10;
  ASSERT_EQ(LockDrawTarget(), 0);
  DisplayManager.DrawTargetPixels[10] = 0x1234;
  os::null::TakePresentedFrames();
  EXPECT_EQ(PresentFrame(0), 0);
  auto f = os::null::TakePresentedFrames();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].pixels[0], 0x1234);
  EXPECT_EQ(frames, 1);
  // A copy into the back buffer that keeps failing is tried a few times, then reported.
  os::null::ScriptDisplayResults(os::DisplayCall::BlitFast, std::vector<R>(50, R::Generic));
  EXPECT_EQ(PresentFrame(0), os::ResultCode(R::Generic));
  EXPECT_LE(os::null::DisplayCallCount(os::DisplayCall::BlitFast), 8);
  EXPECT_EQ(frames, 1);
  // Only the copy is tried again: a flip that fails reports its failure at once.
  os::null::ScriptDisplayResults(os::DisplayCall::BlitFast, {});
  os::null::ScriptDisplayResults(os::DisplayCall::Flip, {R::Generic});
  // The open and the earlier presents have flipped already, so only the difference counts.
  const int flips = os::null::DisplayCallCount(os::DisplayCall::Flip);
  EXPECT_EQ(PresentFrame(0), os::ResultCode(R::Generic));
  EXPECT_EQ(os::null::DisplayCallCount(os::DisplayCall::Flip) - flips, 1);
  EXPECT_EQ(frames, 1);
}

TEST_F(DisplayManagerTest, AProbeThatFailsLeavesTheDepthAlone) {
  // The first Init cannot read the screen, and the depth has to stay at 16 instead of becoming
  // some leftover value.
  os::null::ScriptDisplayResults(os::DisplayCall::ProbeScreenPixel, {R::Generic});
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(DisplayManager.DesktopPixelDepth, 16);
  os::null::SetDesktop({16, 1280, 1024}, DesktopFormat::Rgb555);
  ASSERT_EQ(OpenWindowed(), 0);
  EXPECT_EQ(DetectPixelFormat(0, 0xFFFFFF), -1);  // the open display already has its screen
  ShutdownDisplay();
  RenewDisplayManager();
  // The probe works this time and finds a 555 desktop, so the depth becomes 15 although the
  // desktop's metrics still say 16.
  ASSERT_EQ(Init(), 0);
  EXPECT_EQ(DisplayManager.DesktopPixelDepth, 15);
}

TEST_F(DisplayManagerTest, ACrashOnlyStopsThePresents) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  os::null::TakePresentedFrames();
  ReleaseDisplayForCrash();
  // The present still returns 0, so a caller sees no error, but neither a frame nor a callback
  // follows.
  EXPECT_EQ(PresentFrame(0), 0);
  EXPECT_TRUE(os::null::TakePresentedFrames().empty());
  EXPECT_EQ(frames, 0);
}

TEST_F(DisplayManagerTest, LocksShutdownAndTexts) {
  // Nothing is open yet, so there is no target to lock.
  EXPECT_EQ(LockDrawTarget(), -1);
  EXPECT_EQ(DisplayManager.DrawTargetPixels, nullptr);
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  ASSERT_EQ(LockDrawTarget(), 0);
  EXPECT_EQ(LockDrawTarget(), -1);  // a second lock fails and clears the pointer
  EXPECT_EQ(DisplayManager.DrawTargetPixels, nullptr);
  // The refused second lock did not release the first one, so exactly one unlock succeeds.
  EXPECT_EQ(UnlockDrawTarget(), 0);
  EXPECT_EQ(UnlockDrawTarget(), -1);
  // Zero and a number outside the table share one text, so a caller can show the result without
  // testing for null.
  EXPECT_STREQ(DirectDrawErrorText(0, 0), "Unknown Error.");
  EXPECT_STREQ(DirectDrawErrorText(12345, 0), "Unknown Error.");
  EXPECT_STREQ(DirectDrawErrorText(os::ResultCode(R::AlreadyInitialized), 0),
               "The object has already been initialized.");
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
  ShutdownDisplay();
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 0u);
  ShutdownDisplay();  // twice is harmless
  EXPECT_EQ(PresentFrame(0), 0);
}

TEST_F(DisplayManagerTest, DebugTextDrawsInTheViewAndKeepsTheLockState) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  // Text positions count from the view's corner, so (10, 10) lands at (110, 60) of the target,
  // where the loops below search.
  DisplayManager.ViewOriginX = 100;
  DisplayManager.ViewOriginY = 50;
  DebugTextOutBoxed(10, 10, "%d", 42);
  // The target was not locked before the call, so the call must leave it unlocked.
  EXPECT_EQ(DisplayManager.DrawTargetPixels, nullptr);
  ASSERT_EQ(LockDrawTarget(), 0);
  // 0xFFE0 is full red and green without blue. More than 10 such pixels are asked for, not an
  // exact number, so the check does not depend on the shape of the digits.
  int yellow = 0;
  for (int y = 60; y < 75; ++y)
    for (int x = 110; x < 130; ++x)
      yellow += DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] == 0xFFE0;
  EXPECT_GT(yellow, 10);
  DebugTextOut(0, 0, "%s", "A");  // drawn while locked: stays locked
  EXPECT_NE(DisplayManager.DrawTargetPixels, nullptr);
  (void)UnlockDrawTarget();
}

TEST_F(DisplayManagerTest, BoxedDebugTextWhileLockedDrawsAndStaysLocked) {
  ASSERT_EQ(Init(), 0);
  ASSERT_EQ(OpenWindowed(), 0);
  ASSERT_EQ(LockDrawTarget(), 0);
  // 0x1234 is neither the yellow of the text nor the black of its box, so pixels of those colours
  // counted below must come from the call.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] = 0x1234;
  DebugTextOutBoxed(0, 0, "%d", 42);
  ASSERT_NE(DisplayManager.DrawTargetPixels, nullptr);  // the lock the caller holds is still there
  int yellow = 0, black = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) {
      yellow += DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] == 0xFFE0;
      black += DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] == 0;
    }
  EXPECT_GT(yellow, 10);
  EXPECT_GT(black, 10);
  EXPECT_EQ(DisplayManager.DrawTargetPixels[16 * DisplayManager.DrawTargetPitch + 30], 0x1234);  // outside the box
  (void)UnlockDrawTarget();
}

}  // namespace

// The real window and display on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os/display.h"
#include "os/window.h"

namespace {

using R = os::DisplayResult;

// Each test gets its own window. The queue is emptied after the window is destroyed, so no message
// left by one test is there to be taken by the next.
class SdlDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::WindowDesc wd;
    wd.title = "sdl test";
    wd.width = 640;
    wd.height = 480;
    window = os::CreateAppWindow(wd);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    os::DestroyAppWindow(window);
    os::ClearMessages();
  }
  os::Window* window = nullptr;
};

TEST_F(SdlDisplayTest, DevicesReportTheGameModesIn565) {
  int devices = 0;
  ASSERT_EQ(os::EnumerateDisplayDevices(
                [](const os::DisplayDeviceId* id, const char*, const char*, void* ctx) {
                  // The lambda captures nothing, so the running count travels through ctx; it is
                  // still 0 on the first call, which singles out the first device.
                  auto* n = static_cast<int*>(ctx);
                  if (*n == 0) {
                    EXPECT_EQ(id, nullptr);  // the primary display comes first
                  }
                  ++*n;
                  return true;
                },
                &devices),
            R::Ok);
  // Without a device the callback's check of the first id would never have run.
  ASSERT_GE(devices, 1);
  os::Display* d = nullptr;
  ASSERT_EQ(os::CreateDisplay(nullptr, &d), R::Ok);
  std::vector<os::DisplayModeDesc> modes;
  (void)os::EnumerateDisplayModes(
      d,
      [](const os::DisplayModeDesc& m, void* ctx) {
        static_cast<std::vector<os::DisplayModeDesc>*>(ctx)->push_back(m);
        return true;
      },
      &modes);
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].width, 640u);
  EXPECT_EQ(modes[1].height, 600u);
  EXPECT_EQ(modes[1].bitsPerPixel, 16u);
  // 0x07E0 is bits 5 to 10, the six green bits of 565.
  EXPECT_EQ(modes[1].masks.green, 0x07E0u);
  const os::DesktopMetrics m = os::GetDesktopMetrics();
  EXPECT_EQ(m.bitsPerPixel, 16);
  EXPECT_GT(m.width, 0);
  os::ReleaseDisplay(d);
}

TEST_F(SdlDisplayTest, PresentsWindowedAndFullScreen) {
  os::Display* d = nullptr;
  ASSERT_EQ(os::CreateDisplay(nullptr, &d), R::Ok);
  ASSERT_EQ(os::SetCooperativeLevel(d, window, os::CooperativeLevel::Normal), R::Ok);
  os::SurfaceDesc pd;
  pd.kind = os::SurfaceKind::Primary;
  os::DisplaySurface* primary = nullptr;
  ASSERT_EQ(os::CreateSurface(d, pd, &primary), R::Ok);
  os::SurfaceDesc wd;
  wd.width = wd.height = 1024;
  os::DisplaySurface* work = nullptr;
  ASSERT_EQ(os::CreateSurface(d, wd, &work), R::Ok);
  ASSERT_EQ(os::FillSurface(work, nullptr, 0xF800), R::Ok);
  // 832 - 192 = 640 and 752 - 272 = 480: the view has the client area's size and lies inside the
  // 1024 x 1024 work surface.
  const os::Rect view{192, 272, 832, 752};
  os::Rect client{};
  ASSERT_TRUE(os::GetWindowClientRect(window, &client));
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(os::Blit(primary, &client, work, &view), R::Ok);
  os::ReleaseSurface(primary);

  ASSERT_EQ(os::SetCooperativeLevel(d, window, os::CooperativeLevel::FullScreenExclusive), R::Ok);
  ASSERT_EQ(os::SetDisplayMode(d, 640, 480, 16, 0), R::Ok);
  // A new primary for the full-screen mode; the work surface made before the switch is used again
  // as the source.
  ASSERT_EQ(os::CreateSurface(d, pd, &primary), R::Ok);
  EXPECT_EQ(os::Blit(primary, nullptr, work, &view), R::Ok);
  EXPECT_EQ(os::RestoreDisplayMode(d), R::Ok);
  os::ReleaseSurface(primary);
  os::ReleaseSurface(work);
  os::ReleaseDisplay(d);
}

TEST_F(SdlDisplayTest, TheEmulatedBlankComesAndGoes) {
  os::Display* d = nullptr;
  ASSERT_EQ(os::CreateDisplay(nullptr, &d), R::Ok);
  bool seenIn = false, seenOut = false;
  // The deadline ends the polling if one state never shows, and the checks after the loop tell
  // which.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while ((!seenIn || !seenOut) && std::chrono::steady_clock::now() < end) {
    bool in = false;
    ASSERT_EQ(os::GetVerticalBlankStatus(d, &in), R::Ok);
    (in ? seenIn : seenOut) = true;
  }
  EXPECT_TRUE(seenIn);
  EXPECT_TRUE(seenOut);
  os::ReleaseDisplay(d);
}

TEST_F(SdlDisplayTest, APostFromAnotherThreadWakesTheWait) {
  os::ShowCursor(false);
  os::ShowCursor(true);
  os::Message m;
  // Emptied first, so that a message already queued cannot end the wait below.
  while (os::TakeMessage(&m)) {}
  // The delay gives the main thread time to be waiting before the post comes.
  std::thread t([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    os::PostQuitMessage(3);
  });
  // Not fatal, so that join is still reached: destroying a joinable thread would terminate the
  // program.
  EXPECT_TRUE(os::WaitMessage(5000));
  t.join();
  // Gathered over the whole queue, since other messages may come with the quit.
  bool quit = false;
  while (os::TakeMessage(&m)) quit |= m.kind == os::MessageKind::Quit && m.param == 3;
  EXPECT_TRUE(quit);
}

}  // namespace

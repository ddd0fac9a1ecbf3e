// The real window under a virtual X server: it opens where it was placed, what is
// presented is what a screenshot of the screen shows, and the server's clicks and
// keys come back as messages. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "os/display.h"
#include "os/keyboard.h"
#include "os/window.h"
#include "support/xvfb_screen.h"

namespace {

using R = os::DisplayResult;

using test_support::ScreenPixel;

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::PathExists("/usr/bin/Xvfb") || !test_support::HaveTool("import"))
      GTEST_SKIP() << "no Xvfb or no screenshot tool";
    ASSERT_TRUE(x.Start(90 + int(::getpid() % 400))) << "the X server did not start";
  }
  void TearDown() override { x.Stop(); }
  test_support::XvfbScreen x;
};

// The window's work, run in a child process that leaves with _exit: the X client
// libraries keep memory until exit, which the leak checker would report as ours.
std::string WindowCheck() {
  std::string failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
    return ok;
  };
  os::WindowDesc wd;
  wd.title = "real window test";
  wd.width = 320;
  wd.height = 240;
  wd.visible = true;
  os::Window* w = os::CreateAppWindow(wd);
  if (!check(w != nullptr, "no window")) return failures;
  os::SetWindowPosition(w, 200, 100);
  os::Display* d = nullptr;
  if (!check(os::CreateDisplay(nullptr, &d) == R::Ok, "no display")) return failures;
  check(os::SetCooperativeLevel(d, w, os::CooperativeLevel::Normal) == R::Ok, "cooperative level");
  os::SurfaceDesc pd;
  pd.kind = os::SurfaceKind::Primary;
  os::DisplaySurface* primary = nullptr;
  check(os::CreateSurface(d, pd, &primary) == R::Ok, "primary");
  os::SurfaceDesc sd;
  sd.width = 512;
  sd.height = 512;
  os::DisplaySurface* work = nullptr;
  check(os::CreateSurface(d, sd, &work) == R::Ok, "work surface");
  // The view: red on the left, blue on the right; outside it green, which must not show.
  (void)os::FillSurface(work, nullptr, 0x07E0);
  const os::Rect left{100, 100, 260, 340}, right{260, 100, 420, 340}, view{100, 100, 420, 340};
  (void)os::FillSurface(work, &left, 0xF800);
  (void)os::FillSurface(work, &right, 0x001F);
  os::Rect client{};
  std::string l, r;
  for (int i = 0; i < 40 && (l != "#FF0000" || r != "#0000FF"); ++i) {
    os::Message m;
    while (os::TakeMessage(&m)) {}
    (void)os::GetWindowClientRect(w, &client);
    check(os::Blit(primary, &client, work, &view) == R::Ok, "present");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    l = ScreenPixel(client.left + 40, client.top + 120);
    r = ScreenPixel(client.right - 40, client.top + 120);
  }
  check(client.left == 200 && client.top == 100,
        "placed at " + std::to_string(client.left) + "," + std::to_string(client.top));
  check(client.right - client.left == 320, "client width");
  check(l == "#FF0000", "left half shows " + l);
  check(r == "#0000FF", "right half shows " + r);
  const std::string corner = ScreenPixel(client.left + 2, client.top + 2);
  check(corner == "#FF0000", "corner shows " + corner);  // nothing of the green outside the view
  const std::string beside = ScreenPixel(client.right + 5, client.top + 120);
  check(beside == "#000000", "beside the window " + beside);

  // Input from the X server: a click and a key in the window reach the queue as our
  // messages, the key through the keyboard first.
  os::StartKeyboard();
  const std::string xdo = "xdotool mousemove " + std::to_string(client.left + 100) + " " +
                          std::to_string(client.top + 50) + " click 1 key Escape >/dev/null 2>&1";
  const bool sent = std::system(xdo.c_str()) == 0;
  bool clicked = false, pressed = false;
  for (int i = 0; sent && i < 100 && !(clicked && pressed); ++i) {
    os::Message m;
    while (os::TakeMessage(&m)) {
      if (m.kind == os::MessageKind::MouseDown && m.button == os::kMouseLeft) {
        clicked = true;
        check(m.x == 100 && m.y == 50, "click at " + std::to_string(m.x) + "," + std::to_string(m.y));
      }
      if (m.kind == os::MessageKind::KeyDown && m.usage == 41) pressed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (sent) {
    check(clicked, "no click message");
    check(pressed, "no key message");
    os::KeyEvent keys[16];
    const int n = os::ReadKeyEvents(keys, 16);
    check(n >= 1 && keys[0].scan == os::ScanFromUsage(41) && keys[0].state == 0x80, "the keyboard missed the key");
  }
  os::StopKeyboard();
  os::ReleaseSurface(work);
  os::ReleaseSurface(primary);
  os::ReleaseDisplay(d);
  os::DestroyAppWindow(w);
  return failures;
}

TEST_F(RealWindowTest, ThePresentedViewShowsInTheWindow) {
  EXPECT_EXIT(
      {
        const std::string failures = WindowCheck();
        std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        ::_exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

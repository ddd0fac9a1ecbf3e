// The real window under a virtual X server: it opens where it was placed, what is
// presented is what a screenshot of the screen shows, and the server's clicks and
// keys come back as messages. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "os/display.h"
#include "os/keyboard.h"
#include "os/window.h"

extern char** environ;

namespace {

using R = os::DisplayResult;

bool Exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// The colour a screenshot of the root window shows at (x, y), as #RRGGBB.
std::string ScreenPixel(int x, int y) {
  const std::string cmd =
      "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  const auto hash = out.find('#', out.find('\n') + 1);
  return hash == std::string::npos ? "" : out.substr(hash, 7);
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Exists("/usr/bin/Xvfb") || std::system("command -v import >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "no Xvfb or no screenshot tool";
    display = 90 + int(::getpid() % 400);
    const std::string name = ":" + std::to_string(display);
    const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    ASSERT_EQ(::posix_spawn(&server, "/usr/bin/Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 100 && !Exists(socket.c_str()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Exists(socket.c_str())) << "the X server did not start";
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // The software renderer: no graphics driver is loaded into the test.
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::unsetenv("SDL_RENDER_DRIVER");
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
  }
  int display = 0;
  pid_t server = 0;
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
  os::FillSurface(work, nullptr, 0x07E0);
  const os::Rect left{100, 100, 260, 340}, right{260, 100, 420, 340}, view{100, 100, 420, 340};
  os::FillSurface(work, &left, 0xF800);
  os::FillSurface(work, &right, 0x001F);
  os::Rect client{};
  std::string l, r;
  for (int i = 0; i < 40 && (l != "#FF0000" || r != "#0000FF"); ++i) {
    os::Message m;
    while (os::TakeMessage(&m)) {}
    os::GetWindowClientRect(w, &client);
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

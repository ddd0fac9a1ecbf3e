// A window of the real backend with a display and a view of one colour that
// is presented each frame, for the dialogs drawn over it; and the child runs
// of the tests under Xvfb that collect what went wrong.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "os/display.h"
#include "os/window.h"

namespace trxtest {

struct DialogScreen {
  os::Window* window = nullptr;
  os::Display* display = nullptr;
  os::DisplaySurface* primary = nullptr;
  os::DisplaySurface* view = nullptr;

  bool Open(const char* title, bool visible, std::uint16_t colour) {
    using R = os::DisplayResult;
    os::WindowDesc wd;
    wd.title = title;
    wd.width = 640;
    wd.height = 480;
    wd.visible = visible;
    window = os::CreateAppWindow(wd);
    if (!window || os::CreateDisplay(nullptr, &display) != R::Ok) return false;
    (void)os::SetCooperativeLevel(display, window, os::CooperativeLevel::Normal);
    os::SurfaceDesc pd;
    pd.kind = os::SurfaceKind::Primary;
    os::SurfaceDesc vd;
    vd.width = 640;
    vd.height = 480;
    if (os::CreateSurface(display, pd, &primary) != R::Ok || os::CreateSurface(display, vd, &view) != R::Ok)
      return false;
    return os::FillSurface(view, nullptr, colour) == R::Ok;
  }
  // A shown window at a known place on the X screen.
  bool OpenShown(const char* title, std::uint16_t colour) {
    if (!Open(title, true, colour)) return false;
    os::SetWindowPosition(window, 100, 100);
    return true;
  }
  // Takes the queued messages (counting keys that reached the game) and presents.
  bool Frame(int* gameKeys = nullptr) {
    os::Message m;
    while (os::TakeMessage(&m))
      if (m.kind == os::MessageKind::KeyDown && gameKeys) ++*gameKeys;
    os::Rect client{};
    (void)os::GetWindowClientRect(window, &client);
    return os::Blit(primary, &client, view, nullptr) == os::DisplayResult::Ok;
  }
  ~DialogScreen() {
    os::ReleaseSurface(view);
    os::ReleaseSurface(primary);
    if (display) os::ReleaseDisplay(display);
    if (window) os::DestroyAppWindow(window);
    os::ClearMessages();
  }
};

// What went wrong in a child's run, a line each.
struct Failures {
  std::string text;
  bool operator()(bool ok, const std::string& what) {
    if (!ok) text += what + "\n";
    return ok;
  }
};

// Runs body in a child that leaves with _exit: the X client libraries keep
// memory until exit, which the leak checker would report as ours.
inline void ExpectNoFailuresInAChild(std::string (*body)()) {
  EXPECT_EXIT(
      {
        const std::string failures = body();
        std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        ::_exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace trxtest

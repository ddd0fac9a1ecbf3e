// The dialogs drawn over the presented view by the real backend: on the dummy
// driver they draw, and in a real window under Xvfb they take typed keys and
// Enter, which the game's queue never sees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/dialog_model.h"
#include "os/dialogs.h"
#include "os/display.h"
#include "os/window.h"
#include "support/xvfb_screen.h"

namespace {

using R = os::DisplayResult;

// A window with a display, a primary and a red view to present.
struct Screen {
  os::Window* window = nullptr;
  os::Display* display = nullptr;
  os::DisplaySurface* primary = nullptr;
  os::DisplaySurface* view = nullptr;

  bool Open(bool visible) {
    os::WindowDesc wd;
    wd.title = "dialogs";
    wd.width = 640;
    wd.height = 480;
    wd.visible = visible;
    window = os::CreateAppWindow(wd);
    if (!window || os::CreateDisplay(nullptr, &display) != R::Ok) return false;
    os::SetCooperativeLevel(display, window, os::CooperativeLevel::Normal);
    os::SurfaceDesc pd;
    pd.kind = os::SurfaceKind::Primary;
    os::SurfaceDesc vd;
    vd.width = 640;
    vd.height = 480;
    if (os::CreateSurface(display, pd, &primary) != R::Ok || os::CreateSurface(display, vd, &view) != R::Ok)
      return false;
    return os::FillSurface(view, nullptr, 0xF800) == R::Ok;
  }
  // Takes the queued messages (counting keys that reached the game) and presents.
  bool Frame(int* gameKeys) {
    os::Message m;
    while (os::TakeMessage(&m))
      if (m.kind == os::MessageKind::KeyDown && gameKeys) ++*gameKeys;
    os::Rect client{};
    os::GetWindowClientRect(window, &client);
    return os::Blit(primary, &client, view, nullptr) == R::Ok;
  }
  ~Screen() {
    os::ReleaseSurface(view);
    os::ReleaseSurface(primary);
    if (display) os::ReleaseDisplay(display);
    if (window) os::DestroyAppWindow(window);
    os::ClearMessages();
  }
};

class DialogWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNetDialogs();
    InstallDialogService();
  }
  void TearDown() override {
    ResetNetDialogs();
    os::SetDialogSource({});
  }
};

TEST_F(DialogWindows, AnOpenDialogIsDrawnOverThePresentedView) {
  Screen s;
  ASSERT_TRUE(s.Open(false));
  ASSERT_TRUE(s.Frame(nullptr));
  EXPECT_EQ(os::LastDialogDraw().dialogs, 0);
  ASSERT_EQ(OpenNameEntryDialog("", "Ann", 10), 0);
  ASSERT_EQ(OpenConnectingDialog("Connecting..."), 0);
  ASSERT_TRUE(s.Frame(nullptr));
  EXPECT_EQ(os::LastDialogDraw().dialogs, 2);
  EXPECT_GT(os::LastDialogDraw().triangles, 20);
  DestroyDialogSlot(kSlotConnecting);
  DialogKey(kSlotNameEntry, os::kDialogKeyEscape);
  ASSERT_TRUE(s.Frame(nullptr));
  EXPECT_EQ(os::LastDialogDraw().dialogs, 0);
}

// Run in a child that leaves with _exit: the X client libraries keep memory
// until exit, which the leak checker would report as ours.
std::string TypeIntoTheNameEntry() {
  std::string failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
    return ok;
  };
  Screen s;
  if (!check(s.Open(true), "no window")) return failures;
  os::SetWindowPosition(s.window, 100, 100);
  check(OpenNameEntryDialog("", "", 10) == 0, "no name entry");
  std::string middle, corner;
  for (int i = 0; i < 40 && (middle.empty() || middle == "#FF0000" || corner != "#FF0000"); ++i) {
    s.Frame(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    os::Rect client{};
    os::GetWindowClientRect(s.window, &client);
    middle = test_support::ScreenPixel(client.left + 320, client.top + 240);
    corner = test_support::ScreenPixel(client.left + 10, client.top + 10);
  }
  check(corner == "#FF0000", "the view's corner shows " + corner);
  check(middle != "#FF0000" && !middle.empty(), "no dialog in the middle of the view");

  for (int i = 0; i < 5; ++i) s.Frame(nullptr);  // the edit takes the focus a frame after it is drawn
  os::Rect client{};
  os::GetWindowClientRect(s.window, &client);
  const std::string xdo = "xdotool mousemove " + std::to_string(client.left + 320) + " " +
                          std::to_string(client.top + 240) + " click 1 type Bo >/dev/null 2>&1";
  check(std::system(xdo.c_str()) == 0, "xdotool failed");
  int gameKeys = 0;
  for (int i = 0; i < 60 && std::string(DialogControlText(kSlotNameEntry, kIdNameEntryEdit)) != "Bo"; ++i) {
    s.Frame(&gameKeys);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  check(std::string(DialogControlText(kSlotNameEntry, kIdNameEntryEdit)) == "Bo",
        std::string("the edit holds \"") + DialogControlText(kSlotNameEntry, kIdNameEntryEdit) + "\"");
  check(std::system("xdotool key Return >/dev/null 2>&1") == 0, "xdotool failed");
  char name[20] = "";
  std::int32_t answer = 0;
  for (int i = 0; i < 60 && answer == 0; ++i) {
    s.Frame(&gameKeys);
    answer = PollNameEntryDialog(name, sizeof name);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  check(answer == 1, "the entry answered " + std::to_string(answer));
  check(std::string(name) == "Bo", std::string("the name is \"") + name + "\"");
  check(gameKeys == 0, std::to_string(gameKeys) + " keys reached the game");
  return failures;
}

class DialogsUnderXvfb : public DialogWindows {
 protected:
  void SetUp() override {
    if (!test_support::PathExists("/usr/bin/Xvfb") || !test_support::HaveTool("import") ||
        !test_support::HaveTool("xdotool"))
      GTEST_SKIP() << "no Xvfb, screenshot tool or xdotool";
    DialogWindows::SetUp();
    ASSERT_TRUE(x.Start(500 + int(::getpid() % 400))) << "the X server did not start";
  }
  void TearDown() override {
    x.Stop();
    DialogWindows::TearDown();
  }
  test_support::XvfbScreen x;
};

TEST_F(DialogsUnderXvfb, TypedKeysAndEnterGoToTheDialogOnly) {
  EXPECT_EXIT(
      {
        const std::string failures = TypeIntoTheNameEntry();
        std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        ::_exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

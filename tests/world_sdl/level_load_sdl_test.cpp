// The demo levels loaded through the real sequence on the real backend with
// SDL's dummy drivers: surfaces in the SDL display's memory, a second level over
// the first and the first again, nothing freed twice or leaked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "os/window.h"
#include "tools/level_session.h"
#include "world/level/script.h"
#include "world/level/surfaces.h"

namespace {

struct Fatal {
  std::string text, caption;
  int code;
};
void ThrowFatal(const char* text, const char* caption, int code) { throw Fatal{text, caption, code}; }

class LevelLoadSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chdir(TRX_DEMO_DIR), 0) << TRX_DEMO_DIR;
    level::SetFatalErrorHook(ThrowFatal);
    DisplayExitOnFailure = 0;
    os::WindowDesc wd;
    wd.title = "level";
    window_ = os::CreateAppWindow(wd);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(level_session::OpenView(window_));
    ASSERT_TRUE(level_session::OpenGame());
  }
  void TearDown() override {
    level::RenewLevelLoad();
    ShutdownDisplay();
    if (window_) os::DestroyAppWindow(window_);
    CloseAllPaks();
    SetIoProgressHook(nullptr);
    level::SetFatalErrorHook(nullptr);
    DisplayExitOnFailure = 1;
  }
  // The load; the content error's text when there was one.
  static std::string Load(const char* stem, std::int32_t number) {
    try {
      level_session::Load(stem, number);
    } catch (const Fatal& f) { return f.text + " / " + f.caption + " / " + std::to_string(f.code); }
    return "";
  }
  // Pixels of the view that the level's first look leaves not black.
  static int DrawnPixels() {
    if (LockDrawTarget() != 0 || !DisplayManager.DrawTargetPixels) return -1;
    for (std::int32_t y = 0; y < DisplayManager.DrawTargetLockHeight; ++y)
      for (std::int32_t x = 0; x < DisplayManager.DrawTargetLockWidth; ++x)
        DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x] = 0;
    (void)UnlockDrawTarget();
    level_session::DrawLevel();
    if (LockDrawTarget() != 0 || !DisplayManager.DrawTargetPixels) return -1;
    int n = 0;
    for (std::int32_t y = 0; y < DisplayManager.DisplayHeight; ++y)
      for (std::int32_t x = 0; x < DisplayManager.DisplayWidth; ++x)
        n += DisplayManager.DrawTargetPixels[(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                                             DisplayManager.ViewOriginX + x] != 0;
    (void)UnlockDrawTarget();
    return n;
  }
  os::Window* window_ = nullptr;
};

TEST_F(LevelLoadSdl, TheDemoLevelsLoadOneOverAnotherAndDraw) {
  struct Step {
    const char* stem;
    std::int32_t number;
  } steps[] = {{"LEVEL05", 5}, {"level12", 12}, {"LEVEL05", 5}};
  for (const Step& s : steps) {
    ASSERT_EQ(Load(s.stem, s.number), "") << s.stem;
    EXPECT_EQ(LevelLoad.LevelReady, 1) << s.stem;
    EXPECT_GT(Elements.ElementCount, 0) << s.stem;
    ASSERT_GT(LevelSurfaces.LevelSurfaceCount, 0) << s.stem;
    for (std::int32_t i = 0; i < LevelSurfaces.LevelSurfaceCount; ++i)
      if (SurfacePool[i].surface == nullptr && !(i >= kSkippedSlotFirst && i <= kSkippedSlotLast))
        ADD_FAILURE() << s.stem << " slot " << i << " has no surface";
    EXPECT_GT(DrawnPixels(), 640 * 480 / 4) << s.stem;
    // A lost display rebuilds the level's surfaces into the same slots.
    const std::int32_t slots = LevelSurfaces.LevelSurfaceCount;
    level::RestoreLevelSurfaces();
    EXPECT_EQ(LevelSurfaces.LevelSurfaceCount, slots) << s.stem;
  }
}

}  // namespace

// The round notice of a network round that cannot start, through the real main
// loop and the loader's pumps: a client whose host never answers gives its start
// wait up, and every presented frame of the notice shows "NEXT ROUND" once, over
// the background it stands on, until it rests in the middle of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/gdi_text.h"
#include "graphics/localised_text.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/null/null_display.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/main_loop_fixture.h"
#include "shell/netui/network_setup.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/info_panel.h"
#include "world/play/state.h"
#include "world/shared_resources.h"

#ifdef TRX_DEMO_DIR

namespace {

struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive; empty while x1 < x0
  bool Empty() const { return x1 < x0; }
};

// A presented frame of the notice: where its line was drawn, and what of the
// view differs from the background the frame was drawn over.
struct NoticeFrame {
  Box line;
  bool lineAtRest = false;
  Box changed;
  long changedPixels = 0;
};

struct Watch {
  bool drawn = false;  // the last frame drawn was the notice's
  Box line;
  bool lineAtRest = false;
  std::vector<std::uint16_t> background;
  std::vector<NoticeFrame> frames;
};
Watch g_watch;

std::vector<std::uint16_t> BackgroundPixels() {
  std::vector<std::uint16_t> v(std::size_t(SpriteObjectSettings.ScreenWidth) * SpriteObjectSettings.ScreenHeight);
  Surface& s = BackgroundSurface;
  if (s.LockSurface() != 0) return {};
  for (int y = 0; y < SpriteObjectSettings.ScreenHeight; ++y)
    std::copy_n(s.pixels + std::size_t(y) * s.pitch, SpriteObjectSettings.ScreenWidth,
                v.begin() + std::size_t(y) * SpriteObjectSettings.ScreenWidth);
  (void)s.UnlockSurface();
  return v;
}

void Compare(const os::null::CapturedFrame& shown) {
  NoticeFrame f;
  f.line = g_watch.line;
  f.lineAtRest = g_watch.lineAtRest;
  if (shown.width != SpriteObjectSettings.ScreenWidth || shown.height != SpriteObjectSettings.ScreenHeight ||
      g_watch.background.empty()) {
    f.changedPixels = -1;
  } else {
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        const std::size_t i = std::size_t(y) * shown.width + x;
        if (shown.pixels[i] == g_watch.background[i]) continue;
        ++f.changedPixels;
        Box& b = f.changed;
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  }
  g_watch.frames.push_back(f);
}

// The display's frame callback: the present before it showed what the previous
// call drew, so that frame is compared with the notice as that call left it.
void WatchedFrame() {
  const std::vector<os::null::CapturedFrame> shown = os::null::TakePresentedFrames();
  if (g_watch.drawn && !shown.empty()) Compare(shown.back());
  shell::RenderFrame();
  g_watch.drawn = Shell.GameState == kStateNotice && Info.kind == 7;
  if (!g_watch.drawn) return;
  const TextItem& c = Info.itemC;
  g_watch.line = {c.x, c.y, c.x + c.width - 1, c.y + c.height - 1};
  g_watch.lineAtRest = !(c.flags & ItemBusyMask);
  g_watch.background = BackgroundPixels();
}

class RoundNotice : public demo_game::MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    // As start-up does: the texts with the system fonts fitted to the menu's, and the background.
    LoadStringTable(Paks.LanguagePak, window_);
    FitLanguageFontsToMenuFont(WidgetEnv.FontSetA[3], window_);
    ASSERT_EQ(ui::CreateBackgroundSurface(), 0);
    g_watch = Watch{};
    DisplayManager.FrameCallback = WatchedFrame;
    os::null::SetFrameCaptureLimit(1);
  }
  void TearDown() override {
    DisplayManager.FrameCallback = shell::RenderFrame;
    g_watch = Watch{};
    PlayState.IsNetClient = 0;
    WorldOptions.SinglePlayer = 1;
    BackgroundSurface.ReleaseSurface();
    FreeGdiText();
    RenewLocalisedText();
    MainLoopTest::TearDown();
  }
};

TEST_F(RoundNotice, AClientsRoundThatCannotStartShowsNextRoundOnceInItsPlace) {
  try {
    Shell.GameState = kStateLogo;
    Shell.LogoDone = 1;
    ASSERT_TRUE(RunUntil(
        [] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel && !Shell.LevelLoading; },
        60));
    // A client of a session whose host never answers its status requests.
    WorldOptions.SinglePlayer = 0;
    PlayState.IsNetClient = 1;
    // The transport's links as the set-up installs them when a game is agreed.
    net::SetTransportHooks(netui::GetNetSetupHooks().transport);
    ASSERT_TRUE(shell::NewCustomGame(0, 0));
    ASSERT_TRUE(RunUntil([] { return Shell.GameState == kStateNotice; }, 300)) << "the start wait never gave up";
    ASSERT_TRUE(RunUntil([] { return Shell.GameState != kStateNotice; }, 60)) << "the notice never ended";
    ASSERT_GT(g_watch.frames.size(), 20u) << "the notice went before its line came down";
    int rested = 0, index = 0;
    for (const NoticeFrame& f : g_watch.frames) {
      SCOPED_TRACE(testing::Message() << "frame " << index++ << " of the notice, its line at " << f.line.x0 << ", "
                                      << f.line.y0);
      ASSERT_GE(f.changedPixels, 0) << "no view or no background to compare";
      if (f.line.y1 < 0) {
        EXPECT_EQ(f.changedPixels, 0) << "the line is still above the view";
        continue;
      }
      ASSERT_FALSE(f.changed.Empty()) << "the line is in the view and not drawn";
      // One line: nothing of the view changed outside its box (its shadow lies 2 pixels right and down).
      EXPECT_GE(f.changed.y0, f.line.y0 - 1) << "text above the line, where it was drawn before";
      EXPECT_LE(f.changed.y1, f.line.y1 + 3) << "text below the line";
      EXPECT_GE(f.changed.x0, f.line.x0 - 1);
      EXPECT_LE(f.changed.x1, f.line.x1 + 3);
      if (f.lineAtRest) {
        ++rested;
        EXPECT_EQ(f.line.y0, SpriteObjectSettings.ScreenHeight / 2 - 40);
        EXPECT_NEAR((f.line.x0 + f.line.x1) / 2, SpriteObjectSettings.ScreenWidth / 2, 1) << "centred";
        EXPECT_GT(f.changedPixels, 200) << "the text at rest";
      }
    }
    EXPECT_GT(rested, 10) << "the line never rested at the middle of the view";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

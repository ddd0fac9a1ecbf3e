// The demo game played headless through the real driver and its frames: a new
// game of level 5 fired at by injected mouse presses in game mode 0, one in
// game mode 1 played to the end of its clock and back to the main menu's level,
// and a won level 5 followed by level 21, whose statistics leave a clean backdrop
// and whose score enters the high-score table, twice in one run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/frame_driver.h"
#include "shell/game_config.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/round_tick.h"
#include "shell/settings.h"
#include "shell/timer_tick.h"
#include "shell/ui/backgrounds.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/display_fixture.h"
#include "world/drawing/scene_draw.h"
#include "world/level/load.h"
#include "world/level/rules.h"
#include "world/level/script.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

class ScriptedGame : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(shell::RenderFrame, true);
    shell::LoadHudSprites();
    ASSERT_EQ(ui::CreateBackgroundSurface(), 0);
    // As the game's own loader callback: no frame while a backdrop is being filled.
    SetIoProgressHook([](const char* name, std::uint32_t done, std::uint32_t total) -> std::int8_t {
      return Shell.SkipLoaderFrame ? 0 : testlevel::PresentingPump(name, done, total);
    });
  }
  void TearDown() override {
    BackgroundSurface.ReleaseSurface();
    DemoGameTest::TearDown();
  }

  // One timer step and one call of the driver with its frame, as the pacer runs them.
  static void Frame() {
    shell::TimerTick();
    shell::UpdateFrame();
    (void)PresentFrame(0);  // its frame callback is RenderFrame
  }

  // Past the start logo, in the main menu, in game mode `mode`.
  static void StartInMainMenu(std::int32_t mode) {
    PlayState.GameMode = mode;
    Shell.LogoDone = 1;
    Shell.LogoHandedOver = 1;
    InputLayer.MouseX = 320;  // the cursor away from the edges, where the camera would follow it
    InputLayer.MouseY = 240;
    Shell.GameState = kStateMainMenu;
  }

  // The cursor onto the middle of a flyer in view; false when none is.
  static bool AimAtFlyer() {
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i) {
      const Element& e = ElementTable[i];
      if (e.Action != 1 || !e.Active || e.SpriteObjectSlot < 0 || e.SpriteObjectSlot >= kSpriteObjectCount) continue;
      const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
      if (!o || !o->visible) continue;
      const int x = o->screenX + o->preparedWidth / 2, y = o->screenY + o->preparedHeight / 2;
      if (x < 10 || x >= SpriteObjectSettings.ScreenWidth - 10 || y < 10 || y >= SpriteObjectSettings.ScreenHeight - 10)
        continue;
      InputLayer.MouseX = x;
      InputLayer.MouseY = y;
      return true;
    }
    return false;
  }

  // The pixels where the scene, drawn again now, differs from the frozen backdrop;
  // -1 when either cannot be read.
  static long SceneDiffersFromBackdrop() {
    const int w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
    std::vector<std::uint16_t> scene(std::size_t(w) * h);
    const bool wasLocked = DisplayManager.DrawTargetPixels != nullptr;
    if (!wasLocked && LockDrawTarget() != 0) return -1;
    drawing::DrawGameScene();
    if (!DisplayManager.DrawTargetPixels) return -1;
    for (int y = 0; y < h; ++y)
      std::copy_n(DisplayManager.DrawTargetPixels +
                      std::size_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                      DisplayManager.ViewOriginX,
                  w, scene.begin() + std::size_t(y) * w);
    if (!wasLocked) (void)UnlockDrawTarget();
    Surface& b = BackgroundSurface;
    if (b.LockSurface() != 0) return -1;
    long differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (scene[std::size_t(y) * w + x] != b.pixels[std::size_t(y) * b.pitch + x]) ++differ;
    (void)b.UnlockSurface();
    return differ;
  }

  // Frames until `done`, pressing the left button every `pressEvery` frames of a
  // round (0: no presses), across the view or, with `aim`, at a flyer; false when
  // it never came.
  static bool PlayUntil(bool (*done)(), int maxFrames, int pressEvery, bool aim = false) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      PlayState.RawLeftButton = Input.RawRightButton = 0;
      if (pressEvery > 0 && Shell.GameState == kStateRound && ui::GetRoundsLeft(0) < 1 &&
          i % pressEvery == pressEvery / 2)
        Input.RawRightButton = 2;  // the empty clip is reloaded by hand
      if (pressEvery > 0 && Shell.GameState == kStateRound && !PlayState.MenuOverlay && i % pressEvery == 0) {
        // Across the view, a press at a time.
        if (!aim || !AimAtFlyer()) {
          InputLayer.MouseX = 40 + (i * 37) % 560;
          InputLayer.MouseY = 60 + (i * 53) % 360;
        }
        PlayState.RawLeftButton = 1;
      }
      Frame();
    }
    return done();
  }
};

TEST_F(ScriptedGame, ModeZeroRoundFiresOnMousePresses) {
  StartInMainMenu(0);
  try {
    shell::NewGame();
    ASSERT_TRUE(PlayUntil([] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5; }, 400, 0));
    EXPECT_EQ(PlayState.RoundSeconds.load(), 0);
    EXPECT_EQ(Points.Score, 0);
    PlayUntil([] { return false; }, 900, 15);
    EXPECT_EQ(Shell.GameState, kStateRound);
    // A press a quarter second: the pistol fires each but the few that meet its empty clip.
    EXPECT_GE(Shot.Round.ShotCount, 40);
    EXPECT_GE(PlayState.RoundSeconds.load(), 10);  // mode 0 counts the seconds played
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(ScriptedGame, ModeOneRoundPlaysToItsClocksEnd) {
  StartInMainMenu(1);
  try {
    shell::NewGame();
    // The round's length, as a tuning file would give it.
    Timer.LevelSeconds[5] = 3;
    ASSERT_TRUE(PlayUntil([] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5; }, 400, 0));
    EXPECT_EQ(PlayState.RoundSeconds.load(), 3);
    ASSERT_TRUE(PlayUntil([] { return PlayState.RoundSeconds.load() < 0; }, 1000, 0));
    ASSERT_TRUE(PlayUntil([] { return PlayState.Round.RoundOver != 0; }, 200, 0));
    ASSERT_TRUE(
        PlayUntil([] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel; }, 20000, 0));
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Played twice in one run: the second game's bonus round ends as the first did.
TEST_F(ScriptedGame, AWonLevelFiveLeadsToLevel21AndItsScoreIsRecorded) {
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    StartInMainMenu(1);
    // Mode 1's table empty, so that any score enters it.
    shell::RenewSettingsState();
    for (int i = 0; i < kHighScoreEntries; ++i)
      shell::WriteHighScoreEntry(shell::LocalHighScoreTable(1), i, HighScoreEntry{});
    shell::ScrambleHighScoreTable(shell::LocalHighScoreTable(1));
    std::snprintf(Settings.HighScoreName, sizeof Settings.HighScoreName, "%s", "ROUND");
    try {
      shell::NewGame();
      // The goal and round lengths as a tuning file would give them: the first
      // flyer shot down wins level 5, whose seconds left level 21 adds to its own 3.
      GameTuning.ScoreGoalFactor = 5;
      Timer.LevelSeconds[5] = 20;
      Timer.LevelSeconds[21] = 3;
      ASSERT_TRUE(PlayUntil([] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5; }, 400, 0));
      ASSERT_TRUE(PlayUntil([] { return PlayState.ShellFlags.StatsShowing != 0; }, 3600, 7, true));
      EXPECT_GE(Points.Score, 5);
      EXPECT_GT(Shot.Round.HitCount, 0);
      EXPECT_EQ(BehaviourValues.Round.PointsLocked, 1);
      ASSERT_TRUE(PlayUntil(
          [] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 21 && !Shell.LevelLoading; }, 5000,
          0));
      EXPECT_STREQ(Campaign.LevelStem, "LEVEL21");
      EXPECT_EQ(BehaviourValues.Round.PointsLocked, 0);
      EXPECT_EQ(LevelRules.LevelEndStarted, 0);
      const std::int32_t curtain = spawning::FindElementByName("SO_END");
      ASSERT_GE(curtain, 0);
      EXPECT_GT(PlayState.RoundSeconds.load(), 3);
      // Its clock runs out and the curtain starts.
      ASSERT_TRUE(PlayUntil([] { return LevelRules.LevelEndStarted != 0; }, 60 * 70, 0));
      EXPECT_EQ(ElementTable[curtain].FlyFrame, 1);
      EXPECT_EQ(ElementTable[curtain].InsFrame, 0);
      // The curtain ends the bonus round with its statistics; then the information
      // message and the name entry, which records the score; the boards lead back
      // to the main menu.
      ASSERT_TRUE(PlayUntil([] { return PlayState.ShellFlags.StatsShowing != 0; }, 60 * 30, 0));
      EXPECT_EQ(PlayState.CurrentLevel, 21);
      // The frame that ends the statistics freezes the backdrop of the messages
      // to come: the scene as it stands, with nothing of the panel in it.
      ASSERT_TRUE(PlayUntil([] { return PlayState.ShellFlags.StatsShowing == 0; }, 60 * 30, 0));
      EXPECT_EQ(SceneDiffersFromBackdrop(), 0) << "pixels of the backdrop that are not the scene's";
      const std::int32_t final = Points.Score;
      EXPECT_GT(final, 0);
      ASSERT_TRUE(PlayUntil([] { return shell::GetTopHighScore1() > 0; }, 60 * 60, 0));
      EXPECT_EQ(shell::GetTopHighScore1(), final);
      ASSERT_TRUE(PlayUntil([] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel; },
                            20000, 0));
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
  shell::RenewSettingsState();
}

}  // namespace

#endif

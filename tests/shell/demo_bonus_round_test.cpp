// The bonus level after a cleared level 5, through the real level load and round tick: it takes shots again.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "shell/weapon_glue.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/level/load.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

class DemoBonusRound : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
    ShotTestHooks tests{};
    tests.hitTestElements = demo_game::HitFirstFlyer;
    shell::SetShotTestHooks(tests);
    InputLayer.MouseX = 320;
    InputLayer.MouseY = 240;
  }
  static bool Load(const char* stem, int number) {
    PlayState.CurrentLevel = number;
    try {
      level::LoadLevel(stem);
    } catch (const demo_game::Fatal& f) {
      ADD_FAILURE() << f.text;
      return false;
    }
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    BehaviourValues.FrankPower = Mascot.FrankPowerFull;
    return Elements.ElementCount > 0;
  }
  // Round passes with a press every 20 and a reload between; fire reaches the shot only while input is not
  // blocked, as the frame driver passes it on.
  static void Play(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
      ++PlayState.LogicTick;
      PlayState.ShellFlags.TickAdvanced = 1;
      Shell.FireHeld = pass % 20 == 0 ? 1 : 0;
      Shell.ReloadHeld = pass % 20 == 10 ? 1 : 0;
      if (PlayState.Round.InputBlocked) Shell.FireHeld = Shell.ReloadHeld = 0;
      shell::RunRoundTick();
      shell::FinishRoundCall();
    }
  }
};

// Level 5's cleared wave blocks input for the end of the round; the bonus level loaded after it counts its own
// shots and hits and pays them.
TEST_F(DemoBonusRound, TheBonusLevelAfterAClearedRoundTakesShots) {
  PlayState.GameMode = kGameModeScoreChase;
  ASSERT_TRUE(Load("LEVEL05", 5));
  Combos.Round.WaveCleared = 1;
  Play(12);
  ASSERT_EQ(PlayState.Round.InputBlocked, 1) << "the cleared round ends with input blocked";
  PlayState.ShellFlags.StatsShowing = 0;  // the statistics have gone, as they do before the bonus level loads
  PlayState.GameMode = kGameModeAgainstClock;
  Points.Score = 100;
  ASSERT_TRUE(Load("LEVEL21", 21));
  EXPECT_EQ(PlayState.Round.InputBlocked, 0);
  EXPECT_EQ(Shot.Round.ShotCount, 0);
  Play(400);
  EXPECT_GT(Shot.Round.ShotCount, 10);
  EXPECT_GT(Shot.Round.HitCount, 0);
  EXPECT_GT(Points.Score, 100);
}

// Level 5's round result leaves the weapon board out of its last frames; the bonus
// level prepared after it shows the current weapon again.
TEST_F(DemoBonusRound, TheBonusLevelShowsTheCurrentWeaponAgain) {
  // The HUD pictures, and the board laid out with them, as start-up has them.
  shell::LoadHudSprites();
  ui::ResetWeaponBoard(640, 480, nullptr);
  static int weaponDraws;
  weaponDraws = 0;
  const WidgetSpriteDrawFn saved = ui::GetWidgetSpriteDraw();
  ui::SetWidgetSpriteDraw([](const std::uint8_t* sprite, std::size_t, int, int, bool) {
    std::size_t len = 0;
    if (sprite && sprite == shell::HudSprite(0, &len)) ++weaponDraws;
  });
  PlayState.GameMode = kGameModeScoreChase;
  ASSERT_TRUE(Load("LEVEL05", 5));
  Combos.Round.WaveCleared = 1;
  Play(12);
  ASSERT_EQ(PlayState.Round.InputBlocked, 1);
  PlayState.ShellFlags.StatsShowing = 0;
  PlayState.GameMode = kGameModeAgainstClock;
  ASSERT_TRUE(Load("LEVEL21", 21));
  for (int i = 0; i < 200; ++i) ui::WeaponBoardCommand(0);
  PlayState.ShellFlags.RoundPaused = 0;
  ui::DrawRoundScreen();
  ui::SetWidgetSpriteDraw(saved);
  EXPECT_GT(weaponDraws, 0) << "the pistol's picture is drawn in the bonus round";
}

}  // namespace

#endif

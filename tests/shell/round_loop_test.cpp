// A round of the demo's level 5 through the real main loop, with the player's
// keys and clicks as window events: the HUD steps once a tick and keeps the
// game's score across a level change, a round takes no chain step before its
// last targets, the weapon board gives the keys back when it closes, an empty
// weapon gives way to the first usable one, the sub-machine gun's loop sound ends
// with the press or the clip, and attract play takes none of the player's controls.
#include <gtest/gtest.h>

#include "shell/firing.h"
#include "shell/menu_commands.h"
#include "shell/round_loop_fixture.h"
#include "shell/round_tick.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/weapon_board.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/rules.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_game::RoundLoopTest;

class RoundLoop : public RoundLoopTest {};

TEST_F(RoundLoop, AFullMeterDrainsAtOneStepInSixTicks) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    HudPanel& h = HudPanelModule.Hud;
    h.MeterLevel = kMeterTop;
    ui::TriggerHudFlash();
    int ticks = 0;
    while (h.MeterLevel > 0 && ticks < 200) {
      Tick();
      ++ticks;
    }
    // Nine steps of six HUD updates, give or take where the first one falls.
    EXPECT_GE(ticks, 6 * (kMeterTop - 1));
    EXPECT_LE(ticks, 6 * kMeterTop);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(RoundLoop, TheNextLevelsHudShowsTheScoreOfTheGame) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    scoring::AddPoints(1230, 320, 240);
    ASSERT_EQ(Points.Score, 1230);
    Ticks(5);
    shell::AdvanceLevel();
    ASSERT_TRUE(TickUntil(
        [] {
          return PlayState.CurrentLevel == 7 && !Shell.LevelLoading && Shell.GameState != kStateLoading &&
                 Shell.GameState != kStateFadeOut;
        },
        3000));
    Ticks(2);
    EXPECT_EQ(Points.Score, 1230);
    EXPECT_EQ(HudPanelModule.Hud.shownScores[0], 1230);
    EXPECT_STREQ(HudPanelModule.Hud.scoreTexts[0].sourceText + 2, "1230");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(RoundLoop, ARoundsFirstTicksTakeNoChainStep) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    Ticks(120);
    EXPECT_GT(Round.TargetCounter, 10) << "the demo's level 5 starts with more than ten targets";
    EXPECT_EQ(BehaviourValues.Round.ChainStep, 0);
    EXPECT_EQ(Points.Round.ChainPointsTotal, 0);
    EXPECT_EQ(Points.Round.KillCount, 0);
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i) EXPECT_EQ(ElementTable[i].ChainMarked, 0) << i;
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(RoundLoop, ClosingTheWeaponBoardGivesTheArrowKeysBackTheirScroll) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    ui::SetClipCount(2, 1);
    shooting::GiveWeapon(2);  // the shotgun
    Ticks(120);
    Tap(demo_game::kUsageTab);
    ASSERT_TRUE(TickUntil([] { return Round.WeaponBoardOpen != 0; }, 60));
    Ticks(60);
    Tap(demo_game::kUsageTab);
    ASSERT_TRUE(TickUntil([] { return Round.WeaponBoardOpen == 0 && !PlayState.MenuOverlay; }, 120));
    Ticks(60);
    const std::int32_t before = Camera.CameraX;
    Key(demo_game::kUsageLeft, true);
    Ticks(30);
    Key(demo_game::kUsageLeft, false);
    Tick();
    EXPECT_EQ(LevelRules.KeyAimAllowed, 1);
    EXPECT_LT(Camera.CameraX, before) << "the left arrow scrolls the view again";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The pointer that goes out of the window by its left edge leaves its last motion
// there; the view does not go on scrolling while it is away, the arrow keys do, and
// the pointer back at that edge scrolls again.
TEST_F(RoundLoop, APointerOutsideTheWindowScrollsTheViewNoMore) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    Ticks(60);
    Move(0, 240);
    Ticks(10);
    const std::int32_t start = Camera.CameraX;
    Ticks(10);
    ASSERT_LT(Camera.CameraX, start) << "the pointer at the left edge scrolls the view";
    os::InputEvent e;
    e.kind = os::InputEventKind::PointerLeft;
    (void)os::FeedInputEvent(e);
    Tick();
    const std::int32_t away = Camera.CameraX;
    Ticks(60);
    EXPECT_EQ(Camera.CameraX, away) << "the view scrolled while the pointer was away";
    EXPECT_EQ(InputLayer.MouseX, 0);
    Key(demo_game::kUsageLeft, true);
    Ticks(5);
    Key(demo_game::kUsageLeft, false);
    Tick();
    const std::int32_t keyed = Camera.CameraX;
    EXPECT_LT(keyed, away) << "the left arrow still scrolls";
    e.kind = os::InputEventKind::PointerEntered;
    (void)os::FeedInputEvent(e);
    Move(0, 240);
    Ticks(10);
    EXPECT_LT(Camera.CameraX, keyed) << "the pointer back at the edge scrolls again";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(RoundLoop, AnEmptyWeaponGivesWayToTheFirstUsableOfTwoToSix) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    // The shotgun, the sub-machine gun and the laser, the last two with a clip each.
    ui::SetClipCount(2, 1);
    shooting::GiveWeapon(2);
    shooting::GiveWeapon(4);
    shooting::GiveWeapon(16);
    ui::SetClipCount(3, 1);
    ui::SetClipCount(5, 1);
    Ticks(60);
    shooting::RequestWeaponSwitch(2);
    ASSERT_TRUE(TickUntil([] { return PlayState.CurrentWeapon == 2 && ui::GetRoundsLeft(0) > 0; }, 300));
    ui::SetClipCount(2, 0);
    // The shotgun's clip fired out, a press at a time.
    for (int i = 0; i < 40 && PlayState.CurrentWeapon == 2; ++i) {
      Click(300 + i, 200);
      Ticks(14);
    }
    ASSERT_TRUE(TickUntil([] { return PlayState.CurrentWeapon != 2; }, 300));
    EXPECT_EQ(PlayState.CurrentWeapon, 3);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The sub-machine gun's loop sound plays while the button is held and stops when
// the button is let go or the clip runs dry, with the empty click.
TEST_F(RoundLoop, TheSubMachineGunsLoopEndsWithThePressOrTheClip) {
  try {
    ASSERT_TRUE(StartLevelFive(0));
    shooting::GiveWeapon(4);
    ui::SetClipCount(3, 1);
    Ticks(60);
    shooting::RequestWeaponSwitch(3);
    ASSERT_TRUE(TickUntil([] { return PlayState.CurrentWeapon == 3 && ui::GetRoundsLeft(0) > 0; }, 300));
    Move(300, 200);
    Button(true);
    ASSERT_TRUE(TickUntil([] { return Shot.WeaponLoopPlaying != 0; }, 60));
    Button(false);
    Ticks(2);
    EXPECT_EQ(Shot.WeaponLoopPlaying, 0) << "let go";
    EXPECT_EQ(Shot.EmptyClicked, 0);

    Button(true);
    ASSERT_TRUE(TickUntil([] { return ui::GetRoundsLeft(0) < 1; }, 600));
    Ticks(2);
    EXPECT_EQ(Shot.WeaponLoopPlaying, 0) << "the clip ran dry";
    EXPECT_EQ(Shot.EmptyClicked, 1);
    Button(false);
    Tick();
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Attract play runs level 5 by itself behind its intro: the pause key, Escape
// and a click are not the round's, and the click takes the game back to the menu.
TEST_F(RoundLoop, AttractPlayTakesNoneOfThePlayersControls) {
  try {
    ASSERT_TRUE(ReachMainMenu());
    Move(320, 240);
    Ticks(5);
    // The main menu left idle for its time.
    MenuCommands.IdleDeadline = Shell.Clocks.StepCounter + 3;
    ASSERT_TRUE(TickUntil(
        [] {
          return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5 && !Shell.LevelLoading &&
                 PlayState.ShellFlags.RoundPaused;
        },
        3000));
    Ticks(100);
    Tap(demo_game::kUsageP);
    Ticks(10);
    EXPECT_EQ(PlayerPaused[3], 0u) << "P paused the attract play";
    Tap(demo_game::kUsageEscape);
    Ticks(10);
    EXPECT_EQ(MenuCommands.MenuOpen, 0) << "Escape opened the round's menu";
    Move(300, 200);
    Button(true);
    Tick();
    Button(false);
    Ticks(2);
    EXPECT_EQ(Shot.Round.ShotCount, 0) << "the click fired";
    EXPECT_TRUE(
        TickUntil([] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel; }, 900))
        << "the game did not go back to the main menu";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

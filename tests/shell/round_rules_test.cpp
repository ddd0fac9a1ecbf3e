// Round rules through the game as it runs: demo levels and levels written here
// with the content writers, loaded for real, the hooks as start-up installs
// them, and the driver's own ticks and frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "net/event_transport.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "shell/demo_game_fixture.h"
#include "shell/frame_driver.h"
#include "shell/game_config.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/netui/network_setup.h"
#include "shell/round_rules_fixture.h"
#include "shell/settings.h"
#include "shell/timer_tick.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "tools/content/pak_writer.h"
#include "tools/content/picture_writers.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/level/combo_def.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::PacedRoundRules;
using round_rules::RoundRules;
using round_rules::WriteLevel;

// A start wait that gives up leaves the load in the round notice it opened:
// the host's when its peers never report ready (after the waiting notice), a
// client's when the host stops answering its status requests.
void GiveUpTheStartWait(bool client) {
  try {
    WorldOptions.SinglePlayer = 0;
    (client ? PlayState.IsNetClient : PlayState.IsNetHost) = 1;
    // The transport's links as the set-up installs them when a game is agreed.
    net::SetTransportHooks(netui::GetNetSetupHooks().transport);
    PlayState.CurrentLevel = 5;
    shell::BuildLevelStem();
    ASSERT_TRUE(shell::RunLevelFadeAction(kFadeReloadLevelAndPlay));
    EXPECT_EQ(Shell.GameState, kStateNotice);
    EXPECT_EQ(PlayState.LoadAborted, 1);
    EXPECT_EQ(Shell.LevelLoading, 1) << "the next level load clears it";
    EXPECT_EQ(PlayState.WaitingForPeers, 0);
    if (client) {
      EXPECT_EQ(Transport.SessionLost, 1);
      EXPECT_GT(Transport.StatusMisses[kHostSlot], kStatusMissLimit);
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(RoundRules, AStartWaitThatGivesUpKeepsTheGameInTheRoundNotice) { GiveUpTheStartWait(false); }

TEST_F(PacedRoundRules, AClientsStartWaitThatLosesTheHostKeepsTheGameInTheRoundNotice) {
  GiveUpTheStartWait(true);
  EXPECT_LT(PlayState.ShellFlags.UpdateCallCount, 7200u)
      << "the host's silence ends the wait, not the wait's own limit";
}

// Level 1's goal: the props shot over (one shot fells the first, which fells
// the next) count from the fourth on, with the kills of the named targets,
// toward the goal flag the statistics show.
TEST_F(RoundRules, TheFourthPropOfLevelOneCountsTowardItsGoal) {
  std::string objects;
  for (int i = 1; i <= 4; ++i) {
    objects += "OBJECT PROP" + std::to_string(i) + "\nACTOR = PROP\nACTION = STAY_CYCLE\nPOSITION = NEW_POS " +
               std::to_string(300 + 100 * i) + " 460\nPOWER = 10\n";
    if (i < 4) objects += "JOINEDSTARTANIMA = PROP" + std::to_string(i + 1) + "\n";
  }
  objects += "OBJECT CZOP\nACTOR = PROP\nACTION = STAY_CYCLE\nPOSITION = NEW_POS 600 380\nPOWER = 10\n";
  WriteLevel("LEVEL01", "NAME = PROP\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n", objects);
  try {
    LoadAndPlay(1);
    Frames(60);  // the scene's fade-in
    ShootAt(spawning::FindElementByName("PROP1"));
    EXPECT_EQ(BehaviourValues.Level1PropHits, 4);
    EXPECT_EQ(ElementTable[spawning::FindElementByName("CZOP")].Power, -1) << "the fourth fells the mascot's prop";
    EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneProp], 1);
    // The named targets' kills are the hit rule's; with them the goal is met.
    for (int i = 0; i < kKillLevelOneCount; ++i) BehaviourValues.LevelKillCounters[kKillLevelOneFirst + i] = 2;
    level::UpdateKillGoalFlags();
    EXPECT_EQ(GoalFlags[kGoalFlagLevelOne], 1);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Level 1's goal met by play alone: the props' fall, a kill of each pole and
// two of the wine and the flower, each a hit within its recipe's limit, and
// the goal flag the statistics read.
TEST_F(RoundRules, LevelOnesGoalIsMetByItsKillsAndThePropsFall) {
  std::string objects;
  for (int i = 1; i <= 4; ++i) {
    objects += "OBJECT PROP" + std::to_string(i) + "\nACTOR = PROP\nACTION = STAY_CYCLE\nPOSITION = NEW_POS " +
               std::to_string(300 + 100 * i) + " 460\nPOWER = 10\n";
    if (i < 4) objects += "JOINEDSTARTANIMA = PROP" + std::to_string(i + 1) + "\n";
  }
  objects += "OBJECT CZOP\nACTOR = PROP\nACTION = STAY_CYCLE\nPOSITION = NEW_POS 600 380\nPOWER = 10\n";
  // A target left standing keeps the round going.
  objects += "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\nTAKE KEEPER 50\n";
  // Each target plays its recipe when hit and stands again for the next.
  const char* const targets[] = {"PALKA1", "PALKA2", "PALKA3", "WINO", "FLOWER"};
  for (int i = 0; i < 5; ++i)
    objects += std::string("OBJECT ") + targets[i] + "\nACTOR = POLE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS " +
               std::to_string(350 + 60 * i) + " 300\nPOWER = 10\n";
  WriteLevel("LEVEL01",
             "NAME = PROP\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n"
             "NAME = POLE\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 1 RESET END\n"
             "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL DO 0 1 END\n",
             objects);
  try {
    LoadAndPlay(1);
    Frames(60);  // the scene's fade-in
    ShootAt(spawning::FindElementByName("PROP1"));
    ASSERT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneProp], 1);
    for (const char* name : targets) {
      const std::int32_t slot = spawning::FindElementByName(name);
      ASSERT_GE(slot, 0) << name;
      const int kills = std::string(name) == "WINO" || std::string(name) == "FLOWER" ? 2 : 1;
      for (int k = 0; k < kills; ++k) {
        // It stands again before the next hit.
        watched = slot;
        ASSERT_TRUE(PlayUntil([] { return ElementTable[watched].Power > 0; }, 600)) << name;
        level::UpdateKillGoalFlags();
        EXPECT_EQ(GoalFlags[kGoalFlagLevelOne], 0) << "before the last kill, at " << name;
        ReloadIfEmpty();
        ShootAt(slot);
      }
    }
    const std::int32_t expected[5] = {1, 1, 1, 2, 2};
    for (int i = 0; i < kKillLevelOneCount; ++i)
      EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelOneFirst + i], expected[i]) << targets[i];
    // The statistics' link, as the round's end calls it.
    ui::GetOverlayHooks().updateGoalFlags();
    EXPECT_EQ(GoalFlags[kGoalFlagLevelOne], 1);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Level 2's named targets count their kills by the same hit rule.
TEST_F(RoundRules, LevelTwosTargetsCountTheirKills) {
  WriteLevel("LEVEL02",
             "NAME = POLE\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 1 RESET END\n"
             "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL DO 0 1 END\n",
             "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\nTAKE KEEPER 50\n"
             "OBJECT BANKA1\nACTOR = POLE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS 350 300\nPOWER = 10\n"
             "OBJECT SZPIC\nACTOR = POLE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS 450 300\nPOWER = 10\n"
             "OBJECT OTHER\nACTOR = POLE\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS 550 300\nPOWER = 10\n");
  try {
    LoadAndPlay(2);
    Frames(60);  // the scene's fade-in
    for (const char* name : {"BANKA1", "SZPIC", "OTHER"}) ShootAt(spawning::FindElementByName(name));
    std::int32_t counted = 0;
    for (int i = kKillLevelTwoFirst; i <= kKillLevelTwoCiez; ++i) counted += BehaviourValues.LevelKillCounters[i];
    EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoFirst], 1) << "BANKA1";
    EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoFirst + 7], 1) << "SZPIC";
    EXPECT_EQ(counted, 2) << "an element not named counts nothing";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A periodic carrier of a pick-up of no use now (a weapon already owned) stays
// parked and keeps its count of spawns; one of a weapon not owned spawns.
TEST_F(RoundRules, ACarrierOfAWeaponAlreadyOwnedDoesNotSpawn) {
  WriteLevel("LEVEL03", "NAME = BOX\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n",
             "OBJECT GUN\nACTOR = BOX\nACTION = NOTHING\nPOSITION = NEW_POS 300 200\nCARTRIDGE 60\n"
             "OBJECT PARCEL\nACTOR = BOX\nACTION = FLY\nPOSITION = RND\nSPEED = 3\nPERIOD = 1\nMAXN = 5\n"
             "CARRY GUN\n");
  const struct {
    bool owned;
    bool spawns;
  } cases[] = {{false, true}, {true, false}};  // a level load keeps the weapons owned
  for (const auto& c : cases) {
    try {
      LoadAndPlay(3);
      if (c.owned) shooting::GiveWeapon(2);
      ASSERT_EQ(shooting::IsWeaponOwned(2), c.owned);
      const std::int32_t parcel = spawning::FindElementByName("PARCEL");
      ASSERT_GE(parcel, 0);
      watched = ElementTable[parcel].ObjectIndex;
      ASSERT_EQ(LevelObjects.LevelObjectDefs[watched].MaxN, 5);
      // Its period is a second, give or take five: a minute is room enough for its first spawn.
      const bool spawned = PlayUntil([] { return LevelObjects.LevelObjectDefs[watched].MaxN < 5; }, 3600);
      EXPECT_EQ(spawned, c.spawns) << "owned " << c.owned << ", MaxN " << LevelObjects.LevelObjectDefs[watched].MaxN;
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// A flyer of the demo's kind whose death starts a rocket: the LAYOUT goal's
// second counter, with a layout paid the goal flag.
TEST_F(RoundRules, ARocketStartedByADeathCountsTowardTheLayoutGoal) {
  WriteLevel("LEVEL03",
             "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\n"
             "RECIPE FLY NORMAL DO 0 1 END\nRECIPE DED FALL GRAVITY DO 0 RUN_AT ROCKET 0 0 1 1 1 END\n",
             "OBJECT BIRD1\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\n");
  try {
    LoadAndPlay(3);
    const std::int32_t bird = spawning::FindElementByName("BIRD1");
    ASSERT_GE(bird, 0);
    ASSERT_TRUE(PlayUntil([] { return ElementTable[spawning::FindElementByName("BIRD1")].Action == kActionFly; }, 600));
    ShootAt(bird);
    EXPECT_EQ(BehaviourValues.RocketLaunched, 1);
    EXPECT_EQ(PlayState.LevelGoalCounters[kGoalRocketStarted], 1u);
    PlayState.LevelGoalCounters[kGoalLayoutPaid] = 1;  // a layout paid: the combos' rule
    level::UpdateLevelGoalFlags();
    EXPECT_EQ(GoalFlags[kGoalFlagLayout], 1);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The LAYOUT goal met by play alone: a layout set shot whole pays its bonus and
// sets the goal's first counter; a flyer whose death starts a rocket the second.
TEST_F(RoundRules, TheLayoutGoalIsMetByALayoutSetAndARocket) {
  WriteLevel("LEVEL03",
             "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\n"
             "RECIPE FLY NORMAL DO 0 1 END\nRECIPE DED FALL GRAVITY DO 0 1 END\n"
             "NAME = ROCKETEER\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\n"
             "RECIPE FLY NORMAL DO 0 1 END\nRECIPE DED FALL GRAVITY DO 0 RUN_AT ROCKET 0 0 1 1 1 END\n",
             "OBJECT BIRD1\nACTOR = ROCKETEER\nACTION = FLY\nPOSITION = RND\nSPEED = 10\n"
             // A target left standing keeps the round going.
             "OBJECT KEEPER\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nTOKILL\nSPEED = 10\nTAKE KEEPER 50\n"
             // A leader and the two cells beside it.
             "TEAMBEGIN\nOBJECT GRID\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nSPEED = 5\nLAYOUT 1 1 100 5\n"
             "*X*\nLAYOUTEND\nTEAMEND\n");
  try {
    LoadAndPlay(3);
    ShootAt(spawning::FindElementByName("BIRD1"));
    EXPECT_EQ(PlayState.LevelGoalCounters[kGoalRocketStarted], 1u) << "the rocket";
    std::vector<std::int32_t> grid;
    for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
      if (ElementTable[i].InLayout) grid.push_back(i);
    ASSERT_EQ(grid.size(), 3u);
    const std::int32_t start = Points.Score;
    for (std::size_t k = 0; k < grid.size(); ++k) {
      Frames(30);  // a layout check passes between the hits
      EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLayoutPaid], 0u) << "before the last of the set, at " << k;
      ReloadIfEmpty();
      ShootAt(grid[k]);
      EXPECT_LE(ElementTable[grid[k]].Power, 0) << k;
      if (k + 1 < grid.size()) {
        EXPECT_EQ(Points.Score, start + 10 * static_cast<int>(k + 1)) << "a hit of an unfinished set pays";
      }
    }
    Frames(40);  // the next layout check
    EXPECT_EQ(PlayState.LevelGoalCounters[kGoalLayoutPaid], 1u);
    EXPECT_EQ(Points.Score, start + 3 * 10 +
                                (WorldOptions.Difficulty <= 0   ? 100
                                 : WorldOptions.Difficulty == 1 ? 200
                                                                : 300))
        << "the set's bonus";
    ui::GetOverlayHooks().updateGoalFlags();
    EXPECT_EQ(GoalFlags[kGoalFlagLayout], 1);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// In a network game a pick-up stops with its carrier's fall, and a prop stops
// when shot: neither stop's "no value" becomes a speed or the shooter, so the
// host's shot that completes a combination of the two pays it.
TEST_F(RoundRules, StopsLeaveTheShooterOfACombinationAsItIs) {
  WriteLevel("LEVEL03",
             "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\n"
             "RECIPE FLY NORMAL DO 0 1 END\nRECIPE DED FALL GRAVITY DO 0 1 END\n",
             "OBJECT CLIP\nACTOR = BIRD\nACTION = NOTHING\nPOSITION = NEW_POS 300 200\nCARTRIDGE 3\nSPEED = 7\n"
             "OBJECT PARCEL\nACTOR = BIRD\nACTION = FLY\nPOSITION = RND\nSPEED = 10\nCARRY CLIP\n"
             "OBJECT POST\nACTOR = BIRD\nACTION = STAY_CYCLE\nPOSITION = NEW_POS 500 460\nPOWER = 10\nSPEED = 7\n",
             // The carrier's object is renamed, so the combination names it so.
             "[COMBO]\nNAME = PAIR\nOBJECTS = XLIP POST END\nPOSITION = 300 300\nPOINTS = 50\nEND\n");
  try {
    LoadAndPlay(3);
    // The host of a network game whose peers have left.
    WorldOptions.SinglePlayer = 0;
    PlayState.IsNetHost = 1;
    const std::int32_t parcel = spawning::FindElementByName("PARCEL"), clip = spawning::FindElementByName("XLIP"),
                       post = spawning::FindElementByName("POST");
    ASSERT_GE(parcel, 0);
    ASSERT_GE(clip, 0);
    ASSERT_GE(post, 0);
    ASSERT_TRUE(
        PlayUntil([] { return ElementTable[spawning::FindElementByName("PARCEL")].Action == kActionFly; }, 3000));
    ShootAt(parcel);
    EXPECT_EQ(ElementTable[clip].Power, 0) << "the pick-up stopped";
    EXPECT_EQ(ElementTable[clip].Speed, 7);
    const std::int32_t before = Points.Score;
    ShootAt(post);
    EXPECT_EQ(ElementTable[post].Power, -1) << "the prop falls";
    EXPECT_EQ(ElementTable[post].LastShooter, PlayState.LocalPlayerId);
    Frames(60);
    EXPECT_EQ(ComboDefTables.ComboDefs[0].Closed, 1);
    EXPECT_GE(Points.Score - before, 50) << "the combination paid";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The campaign's highest stage reached follows the levels loaded, so that the
// network set-up can offer the start levels of every stage reached.
TEST_F(RoundRules, TheHighestStageReachedRisesWithTheLevelsLoaded) {
  const struct { std::int32_t level, stage; } loads[] = {{5, 1}, {7, 2}, {6, 3}, {5, 3}};
  ASSERT_EQ(WorldOptions.GameOptions.highestStage, 1);
  for (const auto& l : loads) {
    try {
      LoadAndPlay(l.level);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    EXPECT_EQ(WorldOptions.GameOptions.highestStage, l.stage) << "level " << l.level;
  }
}

// A second game in the same run: after a game against the clock played to its
// round's end and back to the main menu, the next game shows its HUD, pays its
// shots and ends its round when its goal is met.
TEST_F(RoundRules, ASecondGameInOneRunPlaysLikeTheFirst) {
  PlayState.GameMode = kGameModeAgainstClock;
  Shell.GameState = kStateMainMenu;
  // Mode 1's table empty, so that the first game's score enters it.
  shell::RenewSettingsState();
  for (int i = 0; i < kHighScoreEntries; ++i)
    shell::WriteHighScoreEntry(shell::LocalHighScoreTable(1), i, HighScoreEntry{});
  shell::ScrambleHighScoreTable(shell::LocalHighScoreTable(1));
  std::snprintf(Settings.HighScoreName, sizeof Settings.HighScoreName, "%s", "FIRST");
  try {
    shell::NewGame();
    Timer.LevelSeconds[5] = 8;
    ASSERT_TRUE(PlayUntil([] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5; }, 400));
    ASSERT_TRUE(PlayUntil([] { return PlayState.Round.RoundOver != 0; }, 1200, 7));
    EXPECT_GT(Points.Score, 0);
    EXPECT_EQ(PlayState.Round.ResultHudShown, 1);
    ASSERT_TRUE(PlayUntil([] { return shell::GetTopHighScore1() > 0; }, 60 * 60)) << "the high-score board";
    ASSERT_TRUE(
        PlayUntil([] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel; }, 20000));

    shell::NewGame();
    // The goal as a tuning file would give it: the first flyer shot down meets it.
    GameTuning.ScoreGoalFactor = 5;
    Timer.LevelSeconds[5] = 60;
    ASSERT_TRUE(PlayUntil(
        [] { return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5 && !Shell.LevelLoading; }, 400));
    EXPECT_EQ(PlayState.Round.ResultHudShown, 0) << "the weapon board and the mascot are drawn";
    EXPECT_EQ(PlayState.Round.RoundOver, 0);
    EXPECT_EQ(PlayState.ShellFlags.StatsShowing, 0);
    EXPECT_EQ(PlayState.Round.InputBlocked, 0);
    EXPECT_EQ(BehaviourValues.Round.PointsLocked, 0);
    EXPECT_GT(ui::GetClipCount(1), 0) << "the pistol's cartridges";
    EXPECT_EQ(Points.Score, 0);
    ASSERT_TRUE(PlayUntil([] { return PlayState.ShellFlags.StatsShowing != 0; }, 3600, 7)) << "score " << Points.Score;
    EXPECT_GE(Points.Score, 5);
    EXPECT_GT(Shot.Round.HitCount, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  shell::RenewSettingsState();
}

// A thrower facing right (its sprite mirrored) throws from its frame's right
// edge: the camera's projection of its sprite plus the frame's width.
TEST_F(RoundRules, AMirroredThrowerThrowsFromItsFramesRightEdge) {
  // The egg first, so that the tick of the throw has already stepped it; the
  // thrower stands in view of this level's camera (x -7200).
  WriteLevel("LEVEL03",
             "NAME = EGGS\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n"
             "NAME = HEN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 THREGG 0 0 1 END\n",
             "OBJECT EGG1\nACTOR = EGGS\nACTION = EGG\nPOSITION = NEW_POS 0 0\n"
             "OBJECT HEN1\nACTOR = HEN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\nFLIP\n");
  try {
    LoadAndPlay(3);
    const std::int32_t hen = spawning::FindElementByName("HEN1"), egg = spawning::FindElementByName("EGG1");
    ASSERT_GE(hen, 0);
    ASSERT_GE(egg, 0);
    watched = egg;
    ASSERT_TRUE(ShootUntil(
        hen, [] { return ElementTable[watched].Ballistic != 0; }, 600))
        << "no egg thrown";
    const SpriteObject* o = SpriteObjectTable[ElementTable[hen].SpriteObjectSlot];
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->mirror, 1);
    ASSERT_GT(o->frameWidth, 0);
    std::int32_t wx = 0, wy = 0;
    drawing::ScreenToWorld(o->screenX, o->screenY, ElementTable[hen].Depth, &wx, &wy);
    EXPECT_EQ(static_cast<std::int32_t>(ElementTable[egg].X / 10.0f), wx + o->frameWidth);
    EXPECT_EQ(static_cast<std::int32_t>(ElementTable[egg].Y / 10.0f), wy);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// An egg of a translucent actor waits in the pool tinted; the throw that takes
// it draws it untinted.
TEST_F(RoundRules, AnEggTakenFromThePoolStartsUntinted) {
  WriteLevel("LEVEL03",
             "NAME = EGGS\nTRANSPARENT = 16\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n"
             "NAME = HEN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 THREGG 0 0 1 END\n",
             "OBJECT EGG1\nACTOR = EGGS\nACTION = EGG\nPOSITION = NEW_POS 0 0\n"
             "OBJECT HEN1\nACTOR = HEN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n");
  try {
    LoadAndPlay(3);
    const std::int32_t hen = spawning::FindElementByName("HEN1"), egg = spawning::FindElementByName("EGG1");
    ASSERT_GE(hen, 0);
    ASSERT_GE(egg, 0);
    watched = egg;
    const SpriteObject* o = SpriteObjectTable[ElementTable[egg].SpriteObjectSlot];
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->tinted, 1) << "the pool's egg";
    // A hit plays the thrower's recipe.
    ASSERT_TRUE(ShootUntil(
        hen, [] { return ElementTable[watched].Ballistic != 0; }, 600))
        << "no egg thrown";
    EXPECT_EQ(o->tinted, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

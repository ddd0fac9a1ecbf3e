// The demo's LEVEL05 through the real round tick: how many flyers cross the first view, and that a round of
// game mode 0 ends once its targets are shot.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "shell/demo_game_fixture.h"
#include "shell/game_config.h"
#include "shell/level_flow.h"
#include "world/actors/def.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/level/load.h"
#include "world/play/mascot.h"
#include "world/scoring/combos.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

class DemoCrossing : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
    PlayState.CurrentLevel = 5;
    try {
      level::LoadLevel("LEVEL05");
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    BehaviourValues.FrankPower = Mascot.FrankPowerFull;
    InputLayer.MouseX = 320;  // the camera stays where the round starts it
    InputLayer.MouseY = 240;
  }
  static bool FlyerInView(const Element& e) {
    if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount ||
        ActorDefTable[e.ActorDefIndex].flyCount < 1 || e.Action != kActionFly || !e.Active)
      return false;
    const SpriteView v = behaviour::Hooks().spriteView(e.SpriteObjectSlot);
    return v.visible && v.screenX + v.width > 0 && v.screenX < 640 && v.screenY + v.height > 0 && v.screenY < 480;
  }
  static void Pass() {
    ++PlayState.LogicTick;
    PlayState.ShellFlags.TickAdvanced = 1;
    shell::RunRoundTick();
    shell::FinishRoundCall();
  }
};

// The flyers spread over a world many views wide; enough of them fly that a still view sees a couple at a time.
TEST_F(DemoCrossing, LevelFiveKeepsFlyersCrossingTheView) {
  constexpr int kSeconds = 60;
  int sightings = 0;
  for (int t = 0; t < kSeconds * 60; ++t) {
    Pass();
    if (t % 60 != 59) continue;
    for (int s = 0; s < Elements.ElementCount; ++s) sightings += FlyerInView(ElementTable[s]);
  }
  EXPECT_GE(sightings, 2 * kSeconds);
}

// Shot at whatever flies into the view, a mode-0 round of level 5 clears its wave within a minute.
TEST_F(DemoCrossing, LevelFiveEndsOnceItsTargetsAreShot) {
  PlayState.GameMode = kGameModeScoreChase;
  int t = 0;
  for (; t < 60 * 60 && !Combos.Round.WaveCleared; ++t) {
    for (int s = 0; s < Elements.ElementCount; ++s) {
      if (!FlyerInView(ElementTable[s])) continue;
      Shot.HitStrength = 1.0f;
      shell::ResolveElementHit(s, 0);
      break;
    }
    Pass();
  }
  EXPECT_TRUE(Combos.Round.WaveCleared);
  EXPECT_GT(Points.Score, 0);
}

// Against the clock, level 5's score goal is within a fair player's three minutes: a shot every 45 ticks, at a
// flyer in the view or else at a prop in the view that still pays, two shots in three hitting.
TEST_F(DemoCrossing, LevelFiveAgainstTheClockMeetsItsGoalInItsTime) {
  WorldOptions.Difficulty = 1;
  shell::ReadGameConfig();
  PlayState.GameMode = kGameModeAgainstClock;
  Points.Score = 0;
  Campaign.RoundEndPending = 1;
  const auto propInView = [](const Element& e) {
    if (e.ActorDefIndex < 0 || !e.Active || e.Power <= 0 || (e.LayerBits & 16)) return false;
    if (e.Action < kActionByShootOne || e.Action > kActionByShootCycle) return false;
    const SpriteView v = behaviour::Hooks().spriteView(e.SpriteObjectSlot);
    return v.visible && v.screenX >= 0 && v.screenX + v.width <= 640 && v.screenY >= 0 && v.screenY + v.height <= 480;
  };
  int shots = 0, t = 0;
  for (; t < 180 * 60 && !PlayState.ShellFlags.StatsShowing; ++t) {
    int target = -1;
    for (int s = 0; t % 45 == 0 && s < Elements.ElementCount && target < 0; ++s)
      if (FlyerInView(ElementTable[s])) target = s;
    for (int s = 0; t % 45 == 0 && s < Elements.ElementCount && target < 0; ++s)
      if (propInView(ElementTable[s])) target = s;
    if (target >= 0 && ++shots % 3 != 0) {
      Shot.HitStrength = 1.0f;
      shell::ResolveElementHit(target, 0);
    }
    Pass();
  }
  EXPECT_TRUE(PlayState.ShellFlags.StatsShowing) << "score " << Points.Score << " after " << shots << " shots";
}

}  // namespace

#endif

// The demo levels' CH-slot content through the real level load and round tick: level 21's running tin ducks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "graphics/sprite_object.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "world/actor_def.h"
#include "world/behaviour_state.h"
#include "world/display_fixture.h"
#include "world/element.h"
#include "world/game_options.h"
#include "world/level_load.h"
#include "world/level_object.h"
#include "world/play_state.h"
#include "world/points.h"

#ifdef TRX_DEMO_DIR

namespace {

class DemoChSlots : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(ServeLevelLoadRequests, false);
  }
  void Load(const char* stem, int number) {
    CurrentLevel = number;
    try {
      LoadLevel(stem);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    ASSERT_GT(ElementCount, 0);
    GameState = kStateRound;
    MenuOverlay = 0;
    SceneFadeInCountdown = 0;
  }
  // Round passes with no shot fired.
  static void Tick(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
      ++LogicTick;
      TickAdvanced = 1;
      RunRoundTick();
      FinishRoundCall();
    }
  }
  static bool Plays(const Element& e, const char* actorPrefix) {
    return e.ActorDefIndex >= 0 && e.ActorDefIndex < ActorDefCount &&
           std::strncmp(ActorDefTable[e.ActorDefIndex].name, actorPrefix, std::strlen(actorPrefix)) == 0;
  }
  // Drawn somewhere inside the 640 x 480 view.
  static bool InView(const Element& e) {
    const SpriteObject* o = e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount
                                ? SpriteObjectTable[e.SpriteObjectSlot]
                                : nullptr;
    return e.Active && o && o->visible && o->screenX > -20 && o->screenX < 620 && o->screenY > 0 && o->screenY < 460;
  }
};

// The bonus round keeps armed ducks running across the stall in plain view the whole time its clock runs:
// three at a time on average, never none, more than eight runs in all, so the fair sends hidden ones round again.
TEST_F(DemoChSlots, LevelTwentyOneKeepsArmedDucksRunningInView) {
  Load("LEVEL21", 21);
  GameMode = 1;
  std::map<int, float> lastX;
  std::map<int, int> starts;  // runs begun, by slot: a duck back at its start after it had left it
  int fewest = 1000, samples = 0, total = 0;
  Tick(60);
  for (int s = 0; s < ElementCount; ++s) lastX[s] = ElementTable[s].X;
  for (int t = 0; t < 2400; t += 20) {
    Tick(20);
    int running = 0;
    for (int s = 0; s < ElementCount; ++s) {
      const Element& e = ElementTable[s];
      if (!Plays(e, "TINDUCK")) continue;
      EXPECT_GE(e.ChNr, 0) << e.Name << " is listed";
      const float was = lastX[s];
      if (was != e.X && InView(e) && e.Power > 0) ++running;
      if (e.X == e.StartX && was != e.StartX) ++starts[s];
      lastX[s] = e.X;
    }
    if (BonusOver) break;
    ++samples;
    fewest = std::min(fewest, running);
    total += running;
  }
  EXPECT_GT(samples, 100);
  EXPECT_GE(fewest, 1) << "an armed duck running in view at every look";
  EXPECT_GE(total, 3 * samples) << "three on average";
  int again = 0;
  for (const auto& [slot, n] : starts) again += n;
  EXPECT_GE(again, 4) << "hidden ducks sent round again";
}

// A hit on a running duck pays its points once, knocks it over and hides it; later it runs again, armed.
TEST_F(DemoChSlots, LevelTwentyOneDuckPaysOnceAndComesBackArmed) {
  Load("LEVEL21", 21);
  GameMode = 1;
  SinglePlayer = 1;
  CurrentWeapon = 1;
  Score = 0;
  Tick(120);
  int duck = -1;
  for (int s = 0; s < ElementCount && duck < 0; ++s)
    if (Plays(ElementTable[s], "TINDUCK") && InView(ElementTable[s]) && ElementTable[s].Power > 0) duck = s;
  ASSERT_GE(duck, 0);
  Element& e = ElementTable[duck];
  Shot.HitStrength = 1.0f;
  ResolveElementHit(duck, 0);
  EXPECT_EQ(Score, NormalizePoints(e.InitialPower)) << e.Name;
  Tick(2);
  const int paid = Score;
  ResolveElementHit(duck, 0);
  EXPECT_EQ(Score, paid) << "a knocked duck pays nothing more";
  int hiddenAt = -1;  // knocked over, hidden, waiting for the fair
  bool back = false;
  for (int t = 0; t < 3000 && !back && !BonusOver; ++t) {
    Tick(1);
    if (hiddenAt < 0 && !InView(e) && e.LayerBits == 0)
      hiddenAt = t;
    else if (hiddenAt >= 0)
      back = InView(e) && e.Power > 0 && e.LayerBits != 0;
  }
  EXPECT_GE(hiddenAt, 0);
  EXPECT_LT(hiddenAt, 120);
  EXPECT_TRUE(back);
}

}  // namespace

#endif  // TRX_DEMO_DIR

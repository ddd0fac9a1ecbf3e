// The demo levels' CH-slot content through the real level load and round tick: level 7's parcel that drops into
// a basket, level 8's sweep that visits the chimneys, and level 21's running tin ducks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "graphics/sprite_object.h"
#include "shell/demo_game_fixture.h"
#include "shell/demo_gift_tally.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/display_fixture.h"
#include "world/drawing/camera.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

#ifdef TRX_DEMO_DIR

namespace {

class DemoChSlots : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
  void Load(const char* stem, int number) {
    PlayState.CurrentLevel = number;
    try {
      level::LoadLevel(stem);
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    ASSERT_GT(Elements.ElementCount, 0);
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    Timer.SceneFadeInCountdown = 0;
  }
  // Round passes with no shot fired.
  static void Tick(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
      ++PlayState.LogicTick;
      PlayState.ShellFlags.TickAdvanced = 1;
      shell::RunRoundTick();
      shell::FinishRoundCall();
    }
  }
  static bool Plays(const Element& e, const char* actorPrefix) {
    return e.ActorDefIndex >= 0 && e.ActorDefIndex < ActorDefs.ActorDefCount &&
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
  PlayState.GameMode = kGameModeAgainstClock;
  std::map<int, float> lastX;
  std::map<int, int> starts;  // runs begun, by slot: a duck back at its start after it had left it
  int fewest = 1000, samples = 0, total = 0;
  Tick(60);
  for (int s = 0; s < Elements.ElementCount; ++s) lastX[s] = ElementTable[s].X;
  for (int t = 0; t < 2400; t += 20) {
    Tick(20);
    int running = 0;
    for (int s = 0; s < Elements.ElementCount; ++s) {
      const Element& e = ElementTable[s];
      if (!Plays(e, "TINDUCK")) continue;
      EXPECT_GE(e.ChNr, 0) << e.Name << " is listed";
      const float was = lastX[s];
      if (was != e.X && InView(e) && e.Power > 0) ++running;
      if (e.X == e.StartX && was != e.StartX) ++starts[s];
      lastX[s] = e.X;
    }
    if (BehaviourValues.BonusOver) break;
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
  PlayState.GameMode = kGameModeAgainstClock;
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  Points.Score = 0;
  Tick(120);
  int duck = -1;
  for (int s = 0; s < Elements.ElementCount && duck < 0; ++s)
    if (Plays(ElementTable[s], "TINDUCK") && InView(ElementTable[s]) && ElementTable[s].Power > 0) duck = s;
  ASSERT_GE(duck, 0);
  Element& e = ElementTable[duck];
  Shot.HitStrength = 1.0f;
  shell::ResolveElementHit(duck, 0);
  EXPECT_EQ(Points.Score, level::NormalizePoints(e.InitialPower)) << e.Name;
  Tick(2);
  const int paid = Points.Score;
  shell::ResolveElementHit(duck, 0);
  EXPECT_EQ(Points.Score, paid) << "a knocked duck pays nothing more";
  int hiddenAt = -1;  // knocked over, hidden, waiting for the fair
  bool back = false;
  for (int t = 0; t < 3000 && !back && !BehaviourValues.BonusOver; ++t) {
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

// Level 7's stork carries its parcel; shot, it lets go, and the parcel falls steering for the nearest CH point,
// lands in its free basket (which plays its filled recipe from step 3) and pays its POWER once, then waits
// parked until the stork carries it again.
TEST_F(DemoChSlots, LevelSevenParcelDropsIntoABasket) {
  Load("level07", 7);
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  int stork = -1, parcel = -1;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    if (Plays(ElementTable[s], "STORK")) stork = s;
    if (Plays(ElementTable[s], "BUNDLE")) parcel = s;
  }
  ASSERT_GE(stork, 0);
  ASSERT_GE(parcel, 0);
  Element& carrier = ElementTable[stork];
  Element& drop = ElementTable[parcel];
  ASSERT_EQ(carrier.CarrierIndex, parcel) << "the stork carries the parcel";
  EXPECT_EQ(drop.Y, 10000.0f) << "parked until carried";
  bool carried = false;  // the stork flies with its parcel in the view
  for (int t = 0; t < 4000 && !carried; ++t) {
    Tick(1);
    carried = carrier.Action == kActionFly && InView(carrier) && InView(drop);
  }
  ASSERT_TRUE(carried);
  EXPECT_EQ(drop.Power, 20) << "carried, it waits";
  const int before = Points.Score;
  shell::ResolveElementHit(parcel, 0);
  Tick(2);
  EXPECT_EQ(Points.Score, before) << "the parcel takes no shot itself";
  Shot.HitStrength = 1.0f;
  shell::ResolveElementHit(stork, 0);
  const int afterStork = Points.Score;
  EXPECT_EQ(afterStork - before, level::NormalizePoints(carrier.InitialPower));
  int landedIn = -1, lastK = -1;
  for (int t = 0; t < 600 && landedIn < 0; ++t) {
    Tick(1);
    std::int32_t sx = 0, sy = 0, k = -1, dx = 0;
    drawing::WorldToScreen(drop.X, drop.Y, drop.Depth, &sx, &sy);
    drawing::NearestStandPoint(sx, sy, &k, &dx);
    if (drop.Power == 0) lastK = k;
    if (drop.Power == -1 && drop.Y == 10000.0f) landedIn = lastK;
  }
  ASSERT_GE(landedIn, 0) << "the parcel landed";
  EXPECT_EQ(drop.FlyFront, 0) << "it never missed";
  EXPECT_EQ(Points.Score - afterStork, level::NormalizePoints(drop.InitialPower))
      << "the landing pays the parcel's POWER";
  const int basket = Elements.ChIdxElements[landedIn];
  ASSERT_GE(basket, 0) << "slot " << landedIn << " has a basket";
  EXPECT_EQ(ElementTable[basket].FlyFrame, 1) << "the basket is filled";
  EXPECT_GE(ElementTable[basket].InsFrame, 3);
  const int paid = Points.Score;
  bool parked = true, back = false;
  for (int t = 0; t < 3000 && !back; ++t) {
    Tick(1);
    if (carrier.Action == kActionFly && drop.Power == 20)
      back = true;
    else
      parked = parked && !InView(drop) && drop.Power == -1;
  }
  EXPECT_EQ(Points.Score, paid) << "it pays once";
  EXPECT_EQ(ElementTable[basket].FlyFrame, 2) << "the basket rocks, then stands filled";
  EXPECT_TRUE(parked) << "the landed parcel stays out of sight";
  EXPECT_TRUE(back) << "until the stork carries it again";
}

// Level 7's stork, the carrier, flies at its FLYY height over its whole crossing: its height is kept every 60
// ticks, so it swings at most one correction's worth (2 a tick for 60 ticks) below it.
TEST_F(DemoChSlots, LevelSevenStorkHoldsItsHeight) {
  Load("level07", 7);
  const int slot = spawning::FindElementByName("STORK1");
  ASSERT_GE(slot, 0);
  const Element& e = ElementTable[slot];
  int flying = 0;
  float lowest = -1e9f;
  for (int t = 0; t < 4800; ++t) {
    Tick(1);
    if (!e.Active || e.Action != kActionFly) continue;
    ++flying;
    EXPECT_FLOAT_EQ(e.StartY, -260.0f);
    lowest = std::max(lowest, e.Y - e.StartY);
    EXPECT_GE(e.Y, e.StartY - 2.0f);
  }
  EXPECT_GT(flying, 1200) << "it crosses the level";
  EXPECT_LE(lowest, 124.0f);
}

// Level 8's sweep, the second walker, walks the roofs through the whole set of walker recipes: it leaps the gaps,
// steps into a free chimney (which puffs and smokes, busy) and waits inside until it clears, climbs out with the
// slot released and walks on; it looks into a chimney that smokes on its own. Shot, it pays its POWER, falls
// off the roof and comes out of a free chimney again, armed.
TEST_F(DemoChSlots, LevelEightSweepVisitsTheChimneys) {
  Load("level08", 8);
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  int sweep = -1;
  for (int s = 0; s < Elements.ElementCount; ++s)
    if (Plays(ElementTable[s], "SWEEP")) sweep = s;
  ASSERT_GE(sweep, 0);
  Element& e = ElementTable[sweep];
  const ActorDef& a = ActorDefTable[e.ActorDefIndex];
  ASSERT_EQ(a.santa, 1);
  for (int i = 0; i < 8; ++i) {
    const std::string chimney = "KOMIN" + std::to_string(i + 1);
    EXPECT_EQ(spawning::FindElementByName(chimney.c_str()), Elements.ChNrElements[i])
        << chimney << " is the element of CH slot " << i;
  }
  std::set<int> recipes;  // every recipe the sweep played
  Points.Score = 0;
  demo_gifts::CountGifts();
  const auto step = [&] {
    demo_gifts::MarkGiftStep();
    Tick(1);
    recipes.insert(e.FlyFrame);
  };
  bool waited = false, released = false, walkedOn = false, puffed = false;
  int entered = -1;
  for (int t = 0; t < 12000 && !walkedOn; ++t) {
    const int was = e.FlyFrame;
    step();
    if (e.FlyFrame == 14 && was != 14) {
      entered = BehaviourValues.WalkerCh[1];
      ASSERT_GE(entered, 0);
      ASSERT_LT(entered, 8);
      EXPECT_EQ(BehaviourValues.ChReserved[entered], 1) << "the slot is claimed on the way in";
    }
    if (entered < 0) continue;
    const Element& chimney = ElementTable[Elements.ChNrElements[entered]];
    puffed = puffed || chimney.FlyFrame == 1;
    waited = waited || (e.FlyFrame == 14 && BehaviourValues.ChBusy[entered] && BehaviourValues.ChBusy2[entered]);
    if (was == 15 && e.FlyFrame != 15)
      released = !BehaviourValues.ChReserved[entered] && !BehaviourValues.ChBusy2[entered];
    walkedOn = released && a.insWalkToA[e.FlyFrame] != 0;
  }
  EXPECT_TRUE(puffed) << "the chimney puffs";
  EXPECT_TRUE(waited) << "it waits inside while the chimney is busy";
  EXPECT_TRUE(released) << "it climbs out and releases the slot";
  ASSERT_TRUE(walkedOn);
  // Looking in: a chimney busy on its own, not claimed, as the sweep walks up to it from the right.
  bool looked = false;
  for (int t = 0; t < 12000 && !looked; ++t) {
    step();
    looked = e.FlyFrame == 26;
  }
  EXPECT_TRUE(looked) << "it looks into a busy chimney";
  // Both ways it leaps the gaps between the roofs.
  const auto leapt = [&] { return recipes.count(6) && recipes.count(7) && recipes.count(12) && recipes.count(13); };
  for (int t = 0; t < 12000 && !leapt(); ++t) step();
  for (int r : {6, 7, 12, 13})
    if (!recipes.count(r)) ADD_FAILURE() << "never leapt with recipe " << r;
  // Shot while it walks: it pays once, falls, and comes out of a free chimney again.
  for (int t = 0; t < 3000 && !(a.insWalkToA[e.FlyFrame] != 0 && e.Power > 0); ++t) step();
  ASSERT_GT(e.Power, 0);
  EXPECT_EQ(Points.Score, demo_gifts::Gifts.points) << "the chimneys' gifts are all it pays unshot";
  EXPECT_EQ(demo_gifts::Gifts.points % LevelObjects.Params.SantaPoints[0], 0) << "a gift pays the first SANTA value";
  Points.Score = 0;
  Shot.HitStrength = 1.0f;
  shell::ResolveElementHit(sweep, 0);
  EXPECT_EQ(Points.Score, level::NormalizePoints(e.InitialPower));
  bool fell = false, out = false;
  for (int t = 0; t < 3000 && !out; ++t) {
    Tick(1);
    fell = fell || e.FlyFrame == a.insCount - 1;
    // A hit on the tick a walk ends is dropped and the walk's end arms him again: he is shot again.
    if (!fell && e.Power > 0 && a.insWalkToA[e.FlyFrame] != 0) shell::ResolveElementHit(sweep, 0);
    out = fell && e.FlyFrame == 15;
  }
  ASSERT_TRUE(out) << "it falls and comes out of a chimney";
  EXPECT_EQ(e.Y, 249.0f);
  EXPECT_EQ(e.X, static_cast<float>(ChApproachLeft[BehaviourValues.WalkerCh[1]]));
  EXPECT_NE(BehaviourValues.WalkerCh[1], 5) << "never the slot no walker comes to from the right";
  for (int t = 0; t < 600 && e.Power <= 0; ++t) Tick(1);
  EXPECT_GT(e.Power, 0) << "armed again";
}

}  // namespace

#endif  // TRX_DEMO_DIR

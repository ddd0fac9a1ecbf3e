// The hen house (level 10) of the demo, loaded from the shipped set and played by the round tick: the mother hen
// comes at her chick's cry or takes it under her wing by her strength, and the brood pays as she sets off; the
// bottles pay their pair once both are broken; the big egg, once the stakes are down, marks the level's kill counter;
// the tank casts its shadow on the yard, and a shot turns the wind pump's sails once round; the taken egg sets its
// hidden chick hatching and, clearing the wave, ends the campaign; the evening sun's glow warms the sky; in the second
// stage the mother hen's strength shows on the first boss gauge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/surface_pool.h"
#include "os/null/null_display.h"
#include "shell/game_config.h"
#include "shell/level_flow.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/weapon_board.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/scene_draw.h"
#include "world/level/combo_def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawning.h"

#ifdef TRX_DEMO_DIR

namespace {

constexpr std::int32_t kPistol = 1;
constexpr int kMotherAttack = 14;

// The pixels of a sprite's own surface: a hash of them, and how many are drawn.
std::uint64_t SpriteHash(const SpriteObject& s) {
  Surface& surface = SurfacePool[s.poolSlot];
  std::uint64_t h = 1469598103934665603ull;
  if (surface.LockSurface() != 0) return h;
  for (std::size_t i = 0; i < std::size_t(surface.pitch) * std::size_t(std::max(s.surfaceHeight, 0)); ++i)
    h = (h ^ surface.pixels[i]) * 1099511628211ull;
  (void)surface.UnlockSurface();
  return h;
}
int DrawnPixels(const SpriteObject& s) {
  Surface& surface = SurfacePool[s.poolSlot];
  if (surface.LockSurface() != 0) return -1;
  int n = 0;
  for (std::size_t i = 0; i < std::size_t(surface.pitch) * std::size_t(std::max(s.surfaceHeight, 0)); ++i)
    n += surface.pixels[i] != 0;
  (void)surface.UnlockSurface();
  return n;
}

class DemoHenHouseBrood : public round_rules::RoundRules {
 protected:
  static void Begin(std::int32_t mode = kGameModeScoreChase) {
    PlayState.GameMode = mode;
    LoadAndPlay(10);
    ui::SetOwnedWeapons(1u << (kPistol - 1));
    ui::SetClipCount(kPistol, 99);
    ui::ReloadWeapon(kPistol);
    ui::SelectWeapon(kPistol);
    PlayState.CurrentWeapon = kPistol;
    Frames(60);
    mama = spawning::FindElementByName("MAMA");
    chick = spawning::FindElementByName("BROOD1");
    ASSERT_GE(mama, 0);
    ASSERT_GE(chick, 0);
  }
  static Element& Mama() { return ElementTable[mama]; }
  static Element& Chick() { return ElementTable[chick]; }
  static bool Waiting(const Element& e) { return e.FlyFrame == 0 && e.Power > 0; }
  // One hit on a waiting prop, then its recipe played out until it waits again.
  static void HitAndWait(std::int32_t slot) {
    static std::int32_t shot, hits;
    shot = slot;
    hits = Shot.Round.HitCount;
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        slot, [] { return Shot.Round.HitCount > hits; }, 120))
        << ElementTable[slot].Name << " took no hit";
    ASSERT_TRUE(PlayUntil([] { return !Waiting(ElementTable[shot]); }, 60))
        << ElementTable[slot].Name << " never played";
    ASSERT_TRUE(PlayUntil([] { return Waiting(ElementTable[shot]) && Waiting(Mama()); }, 60 * 20))
        << ElementTable[slot].Name << " never waited again";
  }
  // The chick shot once: which of its recipes it went to (1 under her wing, 2 she came), and whether she attacked.
  // An attack shakes the yard.
  static void ShootTheChick(int* branch, bool* attacked) {
    static int seen;
    static bool flew, shook;
    seen = 0;
    flew = shook = false;
    eachFrame = [] {
      if (Chick().FlyFrame == 1 || Chick().FlyFrame == 2) seen = Chick().FlyFrame;
      flew = flew || Mama().FlyFrame == kMotherAttack;
      shook = shook || (flew && BehaviourValues.Round.QuakeActive);
    };
    HitAndWait(chick);
    eachFrame = nullptr;
    *branch = seen;
    *attacked = flew && shook;
  }
  // The five stakes shot down, until the fence opens and the big egg takes shots; its slot.
  static std::int32_t OpenTheFence() {
    static std::int32_t stake, egg;
    for (const char* name : {"PALW1E", "PALW2E", "PALW3E", "PALW4E", "PALW5E"}) {
      stake = spawning::FindElementByName(name);
      EXPECT_GE(stake, 0) << name;
      if (stake < 0) return -1;
      ReloadIfEmpty();
      if (!ShootUntil(
              stake, [] { return ElementTable[stake].FlyFrame == 1; }, 300)) {
        ADD_FAILURE() << name << " never fell";
        return -1;
      }
    }
    egg = spawning::FindElementByName("JAJO");
    EXPECT_GE(egg, 0);
    if (egg < 0) return -1;
    if (!PlayUntil([] { return ElementTable[egg].Destroyable != 0; }, 600)) {
      ADD_FAILURE() << "the fence never opened";
      return -1;
    }
    ReloadIfEmpty();
    return egg;
  }
  static inline std::int32_t mama = -1, chick = -1;
};

// Her first cry always brings her. After it, her strength decides: whole, she stays and the chick runs under her
// wing; under a quarter she comes at every cry. Each time she gets some strength back as the rules say.
TEST_F(DemoHenHouseBrood, TheMotherHenComesAtHerChicksCryByHerStrength) {
  const struct {
    int hitsOnHer;
    int branch;
    bool attacks;
    int energyGained;
  } cases[] = {{1, 1, false, 1}, {5, 2, true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hitsOnHer);
    try {
      Begin();
      ASSERT_EQ(LevelObjects.Params.MamaPar[3], 25);
      ASSERT_GT(Mama().InitialEnergy, 5);
      ASSERT_EQ(Mama().Energy, Mama().InitialEnergy);
      int branch = 0;
      bool attacked = false;
      ASSERT_NO_FATAL_FAILURE(ShootTheChick(&branch, &attacked));
      EXPECT_EQ(branch, 2) << "her first cry";
      EXPECT_TRUE(attacked) << "she came at the first cry";
      for (int i = 0; i < c.hitsOnHer; ++i) ASSERT_NO_FATAL_FAILURE(HitAndWait(mama));
      const std::int32_t energy = Mama().Energy;
      EXPECT_EQ(energy, Mama().InitialEnergy - c.hitsOnHer) << "each hit costs her one";
      ASSERT_NO_FATAL_FAILURE(ShootTheChick(&branch, &attacked));
      EXPECT_EQ(branch, c.branch);
      EXPECT_EQ(attacked, c.attacks);
      EXPECT_EQ(Mama().Energy, energy + c.energyGained) << "her strength back";
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The two bottles pay their pair once both are broken: a broken bottle stays spent, so it still counts when the
// second one breaks.
TEST_F(DemoHenHouseBrood, TheBottlesPayTheirPairOnceBothAreBroken) {
  try {
    Begin();
    static std::int32_t bottle, combo;
    combo = ElementTable[spawning::FindElementByName("BOTTLE1")].ComboIndex;
    ASSERT_GE(combo, 0);
    for (const char* name : {"BOTTLE1", "BOTTLE2"}) {
      bottle = spawning::FindElementByName(name);
      ASSERT_GE(bottle, 0) << name;
      ReloadIfEmpty();
      ASSERT_TRUE(ShootUntil(
          bottle, [] { return ElementTable[bottle].Power < 0; }, 300))
          << name << " never broke";
    }
    EXPECT_TRUE(PlayUntil([] { return ComboDefTables.ComboDefs[combo].Closed != 0; }, 120)) << "no pair bonus";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The first time the mother comes at her chick's cry, the two pay the brood's bonus. No shot brings her down for
// the set: the chick's cry counts it as she sets off, not the next round of the combination checks.
TEST_F(DemoHenHouseBrood, TheBroodPaysWhenTheMotherFirstComesCountedAsSheSetsOff) {
  try {
    Begin();
    static std::int32_t combo;
    combo = Chick().ComboIndex;
    ASSERT_GE(combo, 0);
    ASSERT_EQ(Mama().ComboIndex, combo);
    static std::uint64_t before, at;
    static bool flew;
    before = at = 0;
    flew = false;
    eachFrame = [] {
      const ComboDef& c = ComboDefTables.ComboDefs[combo];
      if (!at && (c.Pending || c.Closed)) {
        at = PlayState.LogicTick;
        flew = Mama().FlyFrame == kMotherAttack;
      }
      if (!at) before = PlayState.LogicTick;
    };
    // Shot just after a round of the checks, so that the next one is far off.
    ASSERT_TRUE(PlayUntil([] { return PlayState.LogicTick % kComboCheckPeriod == 2; }, 60));
    const std::int32_t score = Points.Score;
    ASSERT_NO_FATAL_FAILURE(HitAndWait(chick));
    eachFrame = nullptr;
    ASSERT_GT(at, 0u) << "the brood was never counted";
    EXPECT_TRUE(flew) << "counted as she set off";
    EXPECT_EQ(at / kComboCheckPeriod, before / kComboCheckPeriod) << "counted by the next round of the checks";
    EXPECT_TRUE(PlayUntil([] { return ComboDefTables.ComboDefs[combo].Closed != 0; }, 120)) << "no brood bonus";
    EXPECT_GE(Points.Score - score, ComboDefTables.ComboDefs[combo].Points + ElementTable[chick].InitialPower);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// With the five stakes down the fence opens, and the big egg shot marks kill counter 15.
TEST_F(DemoHenHouseBrood, TheBigEggTakenMarksTheKillCounter) {
  try {
    Begin();
    EXPECT_EQ(BehaviourValues.LevelKillCounters[kKillLevelTwoExtra], 0);
    static std::int32_t egg;
    egg = OpenTheFence();
    ASSERT_GE(egg, 0);
    EXPECT_TRUE(ShootUntil(
        egg, [] { return BehaviourValues.LevelKillCounters[kKillLevelTwoExtra] != 0; }, 600))
        << "the egg marked nothing";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Whether a is b darkened toward black in every channel, as a shadow mask's weights draw it.
bool Shaded(std::uint16_t a, std::uint16_t b) {
  const int ch[3][2] = {{a >> 11, b >> 11}, {(a >> 5) & 0x3F, (b >> 5) & 0x3F}, {a & 0x1F, b & 0x1F}};
  int darker = 0;
  for (const auto& c : ch) {
    if (c[0] > c[1]) return false;
    if (c[1] >= 8 && c[0] * 10 >= c[1] * 3 && c[0] * 20 <= c[1] * 19) ++darker;
  }
  return darker >= 2;
}

class DemoHenHouseScenery : public DemoHenHouseBrood {
 protected:
  // One presented frame of the round.
  static std::vector<std::uint16_t> NextFrame() {
    os::null::SetFrameCaptureLimit(1);
    (void)os::null::TakePresentedFrames();
    Frame();
    const std::vector<os::null::CapturedFrame> shown = os::null::TakePresentedFrames();
    return shown.empty() ? std::vector<std::uint16_t>{} : shown[0].pixels;
  }
};

// The yard is a picture of the shadow-mask kind: with the layer shadows on, the water tank in the first view lies in
// shade on its far side and under its cone; with them off the same view shows none.
TEST_F(DemoHenHouseScenery, TheYardsShadowMaskShadesTheTank) {
  try {
    Begin();
    std::int32_t yard = -1;
    for (std::int32_t i = 0; i < Layers.LayerCount; ++i)
      if (LayerTable[i].PictureKind == kLayerMaskColumns && LayerTable[i].WholeImageOffset > 0) yard = i;
    ASSERT_EQ(yard, Layers.MainLayer) << "the yard carries the shadows";
    Frames(2);  // the camera at rest, so the shadows are drawn
    const std::vector<std::uint16_t> shadowed = NextFrame();
    SceneDraw.DetailLayerShadows = 0;
    Frame();  // a frame is shown by the next one's present
    const std::vector<std::uint16_t> plain = NextFrame();
    SceneDraw.DetailLayerShadows = 1;
    ASSERT_EQ(shadowed.size(), plain.size());
    ASSERT_FALSE(plain.empty());
    int shaded = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) shaded += Shaded(shadowed[i], plain[i]);
    EXPECT_GT(shaded, 400) << "no shade on the tank";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The graphics detail option decides the layer shadows as a new game sets it up: the lowest detail draws the yard
// without its shade, the others with it.
TEST_F(DemoHenHouseScenery, TheDetailOptionDecidesWhetherTheYardIsShaded) {
  const std::int32_t option = WorldOptions.GameOptions.detail;
  for (const std::int32_t detail : {0, 1, 2}) {
    SCOPED_TRACE(detail);
    try {
      WorldOptions.GameOptions.detail = detail;
      shell::ResetGameState();
      Begin();
      Frames(2);
      const std::vector<std::uint16_t> asSet = NextFrame();
      const std::uint8_t was = SceneDraw.DetailLayerShadows;
      SceneDraw.DetailLayerShadows = 0;
      Frame();
      const std::vector<std::uint16_t> plain = NextFrame();
      SceneDraw.DetailLayerShadows = was;
      ASSERT_EQ(asSet.size(), plain.size());
      int shaded = 0;
      for (std::size_t i = 0; i < plain.size(); ++i) shaded += Shaded(asSet[i], plain[i]);
      if (detail == 0)
        EXPECT_EQ(shaded, 0) << "the lowest detail still shades the yard";
      else
        EXPECT_GT(shaded, 400) << "no shade on the tank";
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
  WorldOptions.GameOptions.detail = option;
}

// The wind pump's sails are a frame animation: a hit plays it through once, a new picture of the turn in its
// sprite each step, and the pump waits for the next shot with its sails where they started.
TEST_F(DemoHenHouseScenery, AShotTurnsTheWindPumpsSailsOnceRound) {
  try {
    Begin();
    static std::int32_t pump;
    pump = spawning::FindElementByName("WINDPUMP1");
    ASSERT_GE(pump, 0);
    Element& e = ElementTable[pump];
    ASSERT_EQ(e.Action, kActionByShootOneCycle);
    ASSERT_TRUE(ActorDefTable[e.ActorDefIndex].modelFrames) << "the sails are no frame animation";
    ASSERT_GE(e.SpriteObjectSlot, 0);
    const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
    ASSERT_NE(o, nullptr);
    ASSERT_GE(o->poolSlot, 0);
    static std::uint64_t shownHash;
    static std::vector<std::uint64_t> pictures;
    const std::uint64_t atRest = SpriteHash(*o);
    Frames(30);
    EXPECT_EQ(SpriteHash(*o), atRest) << "the sails turn unshot";
    ASSERT_EQ(e.Power, 20);
    pictures.clear();
    shownHash = atRest;
    eachFrame = [] {
      const std::uint64_t h = SpriteHash(*SpriteObjectTable[ElementTable[pump].SpriteObjectSlot]);
      if (h != shownHash) pictures.push_back(shownHash = h);
    };
    ReloadIfEmpty();
    ASSERT_TRUE(ShootUntil(
        pump, [] { return ElementTable[pump].Power == 0; }, 120))
        << "the pump took no shot";
    ASSERT_TRUE(PlayUntil([] { return ElementTable[pump].Power == 20; }, 60 * 10)) << "the sails never stopped";
    eachFrame = nullptr;
    EXPECT_GE(pictures.size(), 20u) << "the turn's pictures";
    EXPECT_EQ(shownHash, atRest) << "the sails stop where they started";
    EXPECT_EQ(e.FlyFrame, 0);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The chick in the big egg is a frame animation that shows nothing of itself until the taken egg sets it going:
// then it plays through, a new picture a step, and its last one, the chick beside the shell, stays.
TEST_F(DemoHenHouseScenery, TheHatchlingShowsNothingUntilTheTakenEggSetsItGoing) {
  try {
    Begin();
    static std::int32_t hatch;
    hatch = spawning::FindElementByName("HATCH1");
    ASSERT_GE(hatch, 0);
    Element& e = ElementTable[hatch];
    ASSERT_TRUE(ActorDefTable[e.ActorDefIndex].modelFrames) << "the hatchling is no frame animation";
    const SpriteObject* o = e.SpriteObjectSlot >= 0 ? SpriteObjectTable[e.SpriteObjectSlot] : nullptr;
    ASSERT_NE(o, nullptr);
    ASSERT_GE(o->poolSlot, 0);
    EXPECT_EQ(DrawnPixels(*o), 0) << "the hatchling shows before it hatches";
    Frames(60);
    EXPECT_EQ(DrawnPixels(*o), 0) << "the hatchling set itself going";
    EXPECT_GT(e.Power, 0);
    static std::uint64_t shownHash;
    static int pictures;
    shownHash = SpriteHash(*o);
    pictures = 0;
    eachFrame = [] {
      const std::uint64_t h = SpriteHash(*SpriteObjectTable[ElementTable[hatch].SpriteObjectSlot]);
      if (h != shownHash) ++pictures;
      shownHash = h;
    };
    const std::int32_t egg = OpenTheFence();
    ASSERT_GE(egg, 0);
    EXPECT_EQ(pictures, 0) << "the hatchling shows before the egg is taken";
    ASSERT_TRUE(ShootUntil(
        egg, [] { return ElementTable[hatch].Power == 0; }, 600))
        << "the egg never set its chick going";
    ASSERT_TRUE(PlayUntil([] { return ElementTable[hatch].Power < 0; }, 60 * 20)) << "the chick never hatched";
    eachFrame = nullptr;
    EXPECT_GE(pictures, 12) << "the hatching's pictures";
    EXPECT_GT(DrawnPixels(*o), 300) << "the hatched chick is gone";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The taken egg ends the campaign while clearing the wave: the HUD goes and the player's hands are taken while the
// chick hatches, then the wave counts as cleared though flyers are still to come, the egg goes, and the statistics
// follow. Against the clock both do nothing: the round goes on as it was.
TEST_F(DemoHenHouseBrood, TheTakenEggEndsTheCampaignOnlyWhileClearingTheWave) {
  for (const std::int32_t mode : {kGameModeAgainstClock, kGameModeScoreChase}) {
    SCOPED_TRACE(mode);
    try {
      Begin(mode);
      static std::int32_t egg, hatch;
      hatch = spawning::FindElementByName("HATCH1");
      ASSERT_GE(hatch, 0);
      egg = OpenTheFence();
      ASSERT_GE(egg, 0);
      ASSERT_EQ(BehaviourValues.ArcadeOver, 0);
      static bool hiddenFirst, flyersOpen;
      hiddenFirst = flyersOpen = false;
      eachFrame = [] {
        if (BehaviourValues.ArcadeOver || PlayState.ShellFlags.StatsShowing) return;
        hiddenFirst = HudPanelModule.Hud.mode == kHudModeHidden && PlayState.Round.InputBlocked;
        flyersOpen = false;
        for (std::int32_t k = 0; k < *LevelObjects.CurrentTakeCount; ++k)
          flyersOpen = flyersOpen || LevelObjects.CurrentTakeSet[k].Remaining > 0;
      };
      ASSERT_TRUE(ShootUntil(
          egg, [] { return ElementTable[hatch].Power == 0; }, 600))
          << "the egg was never taken";
      if (mode == kGameModeScoreChase) {
        ASSERT_TRUE(PlayUntil([] { return BehaviourValues.ArcadeOver != 0; }, 60 * 20)) << "the campaign never ended";
        EXPECT_TRUE(hiddenFirst) << "the HUD stayed and the player could still shoot";
        EXPECT_TRUE(flyersOpen) << "the wave was cleared by its own rule";
        EXPECT_GE(ElementTable[egg].X, 16000.0f) << "the egg stays";
        EXPECT_TRUE(PlayUntil([] { return PlayState.ShellFlags.StatsShowing != 0; }, 120)) << "no statistics";
        EXPECT_TRUE(Combos.Round.WaveCleared);
      } else {
        ASSERT_TRUE(PlayUntil([] { return ElementTable[hatch].Power < 0; }, 60 * 20)) << "the chick never hatched";
        Frames(120);
        EXPECT_EQ(BehaviourValues.ArcadeOver, 0);
        EXPECT_FALSE(PlayState.Round.InputBlocked) << "the player's hands are taken";
        EXPECT_NE(HudPanelModule.Hud.mode, kHudModeHidden);
        EXPECT_FALSE(PlayState.ShellFlags.StatsShowing);
        EXPECT_LT(ElementTable[egg].X, 16000.0f);
      }
      eachFrame = nullptr;
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  }
}

// The evening sun's layer does not scroll and is one view wide, so its row-form mask is drawn whole: with the
// layer shadows on, the sky around the sun is warmed toward its light; with them off it is not.
TEST_F(DemoHenHouseScenery, TheEveningSunsGlowWarmsTheSkyAroundIt) {
  try {
    Begin();
    std::int32_t sun = -1;
    for (std::int32_t i = 0; i < Layers.LayerCount; ++i)
      if (LayerTable[i].PictureKind == kLayerMaskRows && LayerTable[i].WholeImageOffset > 0) sun = i;
    ASSERT_GE(sun, 1) << "no layer with a row-form mask";
    EXPECT_EQ(LayerTable[sun].DivX, 0) << "the sun scrolls";
    EXPECT_LE(LayerTable[sun].PictureWidth, SpriteObjectSettings.ScreenWidth);
    Frames(2);
    const std::vector<std::uint16_t> glowing = NextFrame();
    SceneDraw.DetailLayerShadows = 0;
    Frame();
    const std::vector<std::uint16_t> plain = NextFrame();
    SceneDraw.DetailLayerShadows = 1;
    ASSERT_EQ(glowing.size(), plain.size());
    ASSERT_FALSE(plain.empty());
    int warmed = 0;
    for (std::size_t i = 0; i < plain.size(); ++i)
      warmed += glowing[i] != plain[i] && (glowing[i] >> 11) >= (plain[i] >> 11) &&
                ((glowing[i] >> 5) & 0x3F) >= ((plain[i] >> 5) & 0x3F);
    EXPECT_GT(warmed, 3000) << "no glow around the sun";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// Against the clock, once the score is made and the camera has panned to the second stage, the first boss gauge
// stands by the mother hen and shows her strength: full at first, less after a hit.
TEST_F(DemoHenHouseScenery, TheMotherHensGaugeShowsHerStrengthInTheSecondStage) {
  try {
    Begin(kGameModeAgainstClock);
    Points.Score = shell::CampaignPosition(10) * GameTuning.ScoreGoalFactor;
    ASSERT_TRUE(PlayUntil([] { return PlayState.Level10Phase == 4; }, 60 * 60)) << "no second stage";
    ASSERT_NE(RoundPrep.MeterSprites[0], nullptr);
    const Image16& gauge = *RoundPrep.MeterSprites[0]->buffer;
    // The bar's lit pixels (neither its frame nor its empty part), and whether the view shows it where it stands.
    const auto lit = [&gauge] {
      int n = 0;
      for (int i = 0; i < gauge.width * gauge.height; ++i) n += gauge.pixels[i] != 1 && gauge.pixels[i] != 16;
      return n;
    };
    const auto shown = [&gauge](const std::vector<std::uint16_t>& view) {
      const Layer& main = LayerTable[Layers.MainLayer];
      const int x = 1755 - drawing::Trunc(main.ScrollX / 10.0f), y = 400 - drawing::Trunc(main.ScrollY / 10.0f);
      int same = 0, drawn = 0;
      for (int j = 0; j < gauge.height; ++j)
        for (int i = 0; i < gauge.width; ++i) {
          if (x + i < 0 || x + i >= 640 || y + j < 0 || y + j >= 480 || !gauge.pixels[j * gauge.width + i]) continue;
          ++drawn;
          same += view[std::size_t(y + j) * 640 + x + i] == gauge.pixels[j * gauge.width + i];
        }
      return drawn > 0 && same == drawn;
    };
    Frames(2);
    EXPECT_TRUE(shown(NextFrame())) << "no gauge by the mother hen";
    EXPECT_EQ(lit(), 100 * 2) << "her strength is whole";
    ASSERT_NO_FATAL_FAILURE(HitAndWait(mama));
    Frames(2);
    EXPECT_TRUE(shown(NextFrame()));
    EXPECT_NEAR(lit(), Mama().Energy * 100 / Mama().InitialEnergy * 2, 2) << "the gauge did not fall with her strength";
    EXPECT_LT(lit(), 100 * 2);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// The big egg and its fence stand where a player sees them in the first stage, the only one while clearing the
// wave: with the view scrolled to its right end both lie wholly inside it, and so does the hatching.
TEST_F(DemoHenHouseScenery, TheEggIsInTheFirstStagesViewAtItsRightEnd) {
  try {
    Begin();
    static std::int32_t scroll;
    scroll = -1;
    ASSERT_TRUE(PlayUntil(
        [] {
          InputLayer.MouseX = SpriteObjectSettings.ScreenWidth - 2;
          InputLayer.MouseY = SpriteObjectSettings.ScreenHeight / 2;
          const std::int32_t now = drawing::Trunc(LayerTable[Layers.MainLayer].ScrollX);
          const bool still = now == scroll;
          scroll = now;
          return still && now > 0;
        },
        60 * 60))
        << "the view never reached its right end";
    Frames(2);
    for (const char* name : {"JAJO", "JAJOFIELD", "HATCH1"}) {
      SCOPED_TRACE(name);
      const std::int32_t slot = spawning::FindElementByName(name);
      ASSERT_GE(slot, 0);
      const Element& e = ElementTable[slot];
      const SpriteObject* o = SpriteObjectTable[e.SpriteObjectSlot];
      ASSERT_NE(o, nullptr);
      EXPECT_GE(o->screenX, 0);
      EXPECT_LE(o->screenX + ActorDefTable[e.ActorDefIndex].maxFrameWidth, SpriteObjectSettings.ScreenWidth);
    }
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

// Every demo level loaded through the real level load and played headless for a few hundred ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "graphics/sprite_object.h"
#include "os/null/null_display.h"
#include "os/rand.h"
#include "os/window.h"
#include "shell/demo_gift_tally.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/settings.h"
#include "support/demo_levels.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/behaviour/step.h"
#include "world/display_fixture.h"
#include "world/level/combo_def.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/section.h"
#include "world/level_fixture.h"
#include "world/play/apply_events.h"
#include "world/play/game_event.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

using testlevel::Fatal;

void RenderFrame() { level::ServeLevelLoadRequests(); }

bool IsFlyerAction(int action) { return action >= kActionFly && action <= kActionEscapeBack; }

// What a stretch of play showed of a level.
struct PlayRecord {
  std::set<std::string> flew;     // actors seen flying inside the view
  std::set<std::string> fell;     // actors seen falling or dying after a shot
  std::set<std::string> visible;  // actors whose sprite was placed on screen
  int shots = 0;
};

struct DemoLevel {
  const char* stem;
  int number;
  std::size_t flyers;              // actor kinds that must be seen flying in the view
  std::vector<std::string> shown;  // props the first view shows
  int walkers = 0;                 // elements that walk the ground
};
void PrintTo(const DemoLevel& l, std::ostream* os) { *os << l.stem; }

class DemoRoundTest : public testlevel::LevelTest, public ::testing::WithParamInterface<DemoLevel> {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    ResetAll();
    os::SeedRand(
        1);  // the generator's first state, as in a program of its own: what the level does is the same in any order
    for (const std::string& name :
         {std::string("global.pak"), std::string("language.pak"), std::string(GetParam().stem) + ".PAK"})
      std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / name, dir_ / name);
    window_ = testlevel::OpenLoadDisplay(RenderFrame);
    ASSERT_NE(window_, nullptr);
    os::null::SetFrameCaptureLimit(0);  // the frames the load presents are never looked at
    LevelLoadHooks hooks{};
    hooks.queueRespawn = spawning::QueueRespawn;
    level::SetLevelLoadHooks(hooks);
    Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("global.pak", kPakStreamFlags);
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.GlobalPak, 0);
    ASSERT_GE(Paks.LanguagePak, 0);
    try {
      LoadIdPictures();
      LoadSharedResources();
    } catch (const Fatal& f) { FAIL() << f; }
  }
  void TearDown() override {
    ResetAll();
    testlevel::CloseLoadDisplay(window_);
    LevelTest::TearDown();
  }
  static void ResetAll() {
    testlevel::ResetLoadedLevel();
    spawning::ResetSpawning();
    behaviour::ResetBehaviourState();
    play::RenewGameEvents();
    level::SetLevelLoadHooks(LevelLoadHooks{});
    SetIoProgressHook(nullptr);
    PlayState.LogicTick = 0;
  }

  static Fatal Load(const char* stem, int number) {
    PlayState.CurrentLevel = number;
    try {
      level::LoadLevel(stem);
    } catch (const Fatal& f) { return f; }
    return {};
  }

  static const char* ActorOf(const Element& e) {
    return e.ActorDefIndex >= 0 && e.ActorDefIndex < ActorDefs.ActorDefCount ? ActorDefTable[e.ActorDefIndex].name
                                                                             : "?";
  }

  // The round tick's share of the world: events, elements, the spawn pass and a respawn wave every second. Every
  // 23rd tick a flyer inside the view is shot down and a prop is hit, as the shot walk would.
  static Fatal Play(int ticks, PlayRecord& seen, bool shoot = true) {
    try {
      PlayState.ShellFlags.TickAdvanced = 1;
      for (int t = 0; t < ticks; ++t) {
        ++PlayState.LogicTick;
        if (t % 60 == 0) {
          SpawnPassState.RespawnWaveOpen = 1;
          spawning::ProcessRespawnQueue();
          SpawnPassState.RespawnWaveOpen = 0;
        }
        spawning::SpawnPass();
        if (shoot && t % 23 == 22) Shoot(seen);
        play::ApplyEvents();
        demo_gifts::MarkGiftStep();
        behaviour::UpdateAllElements();
        Observe(seen);
      }
    } catch (const Fatal& f) {
      PlayState.ShellFlags.TickAdvanced = 0;
      return f;
    }
    PlayState.ShellFlags.TickAdvanced = 0;
    return {};
  }
  // The shot's own events applied as the round tick would, then the world stepped while the element runs: one
  // started by the hit until its recipes set it waiting or spent, one that always runs (FLAG 8) until it is spent.
  static void ApplyTheShotAndPlayWhileItRuns(const Element& e, int ticks) {
    play::MergeLocalEvents();
    GameEvents.LocalEventQueue.count = 0;
    play::ApplyEvents();
    const auto runs = [&] { return e.Power == 0 || ((e.LayerBits & 8) && e.Power > 0); };
    for (int t = 0; t < ticks && runs(); ++t) {
      ++PlayState.LogicTick;
      behaviour::UpdateAllElements();
    }
  }
  static bool InView(const Element& e) {
    const SpriteObject* o = e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount
                                ? SpriteObjectTable[e.SpriteObjectSlot]
                                : nullptr;
    return e.Active && o && o->visible;
  }
  static void Shoot(PlayRecord& seen) {
    for (int s = 0; s < Elements.ElementCount; ++s) {
      Element& e = ElementTable[s];
      if (e.ActorDefIndex < 0 || !InView(e)) continue;
      if (e.Action == kActionFly) {
        (void)play::QueueApplyEvent(kEventAction, s, kActionFallDown, 0);
        ++seen.shots;
        return;
      }
    }
    // The props in turn.
    for (int k = 0; k < Elements.ElementCount; ++k) {
      const int s = (seen.shots + k) % Elements.ElementCount;
      Element& e = ElementTable[s];
      if (e.ActorDefIndex >= 0 && e.Action >= kActionByShootOne && e.Action <= kActionByShootSpeedupDec) {
        ++e.HitsReceived;
        ++seen.shots;
        return;
      }
    }
  }
  static void Observe(PlayRecord& seen) {
    for (int s = 0; s < Elements.ElementCount; ++s) {
      const Element& e = ElementTable[s];
      if (e.ActorDefIndex < 0) continue;
      if (InView(e)) {
        seen.visible.insert(ActorOf(e));
        if (IsFlyerAction(e.Action)) seen.flew.insert(ActorOf(e));
      }
      if (e.Action == kActionFallDown) seen.fell.insert(ActorOf(e));
    }
  }

  os::Window* window_ = nullptr;
};

TEST_P(DemoRoundTest, LoadsAndPlaysWithoutAContentError) {
  const DemoLevel& l = GetParam();
  ASSERT_EQ(Load(l.stem, l.number), Fatal{});
  EXPECT_EQ(LevelLoad.LevelReady, 1);
  EXPECT_GE(Elements.ElementCount, 2);
  PlayRecord seen;
  ASSERT_EQ(Play(900, seen), Fatal{});
  EXPECT_GE(seen.flew.size(), l.flyers) << ::testing::PrintToString(seen.flew);
  for (const auto& name : l.shown) EXPECT_EQ(seen.visible.count(name), 1u) << name;
  EXPECT_GT(seen.shots, 0);
  EXPECT_FALSE(seen.fell.empty()) << "a shot flyer falls";
  // Every element ends the stretch in a state its table allows: a known action, a sprite of its own, a finite
  // position, and for a recipe player a recipe and step its actor has.
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0) continue;
    EXPECT_GE(e.Action, 0) << e.Name;
    EXPECT_LE(e.Action, kActionSynchroTo) << e.Name;
    EXPECT_GE(e.SpriteObjectSlot, 0) << e.Name;
    EXPECT_LT(e.SpriteObjectSlot, kSpriteObjectCount) << e.Name;
    EXPECT_TRUE(std::isfinite(e.X) && std::isfinite(e.Y)) << e.Name;
    if (e.Action != kActionByShootOne) continue;
    const ActorDef& a = ActorDefTable[e.ActorDefIndex];
    EXPECT_GE(e.FlyFrame, 0) << e.Name;
    EXPECT_LT(e.FlyFrame, std::max<int>(a.insCount, 1)) << e.Name;
    if (e.FlyFrame < 0 || e.FlyFrame >= kInsRecipeSlots) continue;
    EXPECT_GE(e.InsFrame, 0) << e.Name;
    EXPECT_LE(e.InsFrame, a.insLength[e.FlyFrame]) << e.Name;
  }
}

// A prop that plays its recipe when it is hit (BY_SHOOT_ONE) waits armed, with its points as POWER; the hit
// starts it, it shows another picture or moves (the apples fall out of the view), and then takes no second hit
// for the same points.
TEST_P(DemoRoundTest, ItsPropsReactToAHitOnce) {
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  if (GetParam().number == 10 || GetParam().number == 12) GTEST_SKIP() << "the boss and menu levels script their props";
  int props = 0;
  PlayState.ShellFlags.TickAdvanced = 1;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    Element& e = ElementTable[s];
    // A prop that TAKEONLY left out of this round is not there to be hit.
    if (e.ActorDefIndex < 0 || e.Action != kActionByShootOne || (e.LayerBits & 16) || !e.Active) continue;
    const ActorDef& a = ActorDefTable[e.ActorDefIndex];
    if (e.FlyFrame >= 0 && e.FlyFrame < kInsRecipeSlots && a.insShootLimit[e.FlyFrame] == 0) continue;  // scripted
    ++props;
    EXPECT_GT(e.Power, 0) << e.Name << " waits armed";
    ASSERT_GE(e.FlyFrame, 0);
    EXPECT_GT(a.insShootLimit[e.FlyFrame], 0) << e.Name << " takes a hit";
    const int frame = e.InsFrame, recipe = e.FlyFrame;
    const float y = e.Y;
    ASSERT_TRUE(play::QueueApplyEvent(kEventChangeState, s, kStateShotDown, 0));
    play::ApplyEvents();
    EXPECT_EQ(e.Power, 0) << e.Name << " runs";
    bool reacted = false;
    for (int t = 0; t < 600 && !reacted; ++t) {
      ++PlayState.LogicTick;
      behaviour::UpdateAllElements();
      reacted = e.InsFrame != frame || e.FlyFrame != recipe || e.Y != y;
    }
    EXPECT_TRUE(reacted) << e.Name;
    for (int t = 0; t < 600 && e.Power == 0 && !(a.insFlags[e.FlyFrame] & kInsCycle); ++t) {
      ++PlayState.LogicTick;
      behaviour::UpdateAllElements();
    }
    const bool spent = e.Power < 0 || (a.insFlags[e.FlyFrame] & kInsCycle) || a.insShootLimit[e.FlyFrame] == 0;
    EXPECT_TRUE(spent) << e.Name << " pays once";
  }
  PlayState.ShellFlags.TickAdvanced = 0;
  EXPECT_GT(props, 0);
}

// A flyer's points are its actor's POWER, paid by the shot that brings it down: a death recipe has no points to
// pay. A falling prop pays once and falls out spent. Nothing pays before the first shot.
TEST_P(DemoRoundTest, ItsTargetsPayWhenShot) {
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  Points.Score = 0;
  shell::RenewShotState();
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || e.CreatedFlying != 1 || ActorDefTable[e.ActorDefIndex].dedCount < 1) continue;
    EXPECT_GT(e.InitialPower, 0) << e.Name << " carries its points";
  }
  if (GetParam().number == 12) return;  // the menu's flyers are never shot at
  PlayRecord seen;
  ASSERT_EQ(Play(240, seen, false), Fatal{});
  PlayState.ShellFlags.TickAdvanced = 1;
  EXPECT_EQ(Points.Score, 0) << "paid before a shot";
  int flyer = -1;
  for (int s = 0; s < Elements.ElementCount && flyer < 0; ++s)
    if (ElementTable[s].ActorDefIndex >= 0 && ElementTable[s].Action == kActionFly && InView(ElementTable[s]))
      flyer = s;
  ASSERT_GE(flyer, 0);
  Shot.HitStrength = 1.0f;
  shell::ResolveElementHit(flyer, 0);
  EXPECT_EQ(Points.Score, level::NormalizePoints(ElementTable[flyer].InitialPower)) << ElementTable[flyer].Name;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || std::string(ActorOf(e)) != "APPLE") continue;
    const int before = Points.Score;
    const float y = e.Y;
    shell::ResolveElementHit(s, 0);
    EXPECT_EQ(Points.Score - before, level::NormalizePoints(e.InitialPower)) << e.Name;
    ApplyTheShotAndPlayWhileItRuns(e, 900);
    EXPECT_EQ(e.Power, -1) << e.Name << " falls out spent";
    EXPECT_GT(e.Y, y) << e.Name;
    const int spent = Points.Score;
    shell::ResolveElementHit(s, 0);
    EXPECT_EQ(Points.Score, spent) << e.Name << " pays once";
  }
  PlayState.ShellFlags.TickAdvanced = 0;
}

// The bonus round's curtain waits above the view for the round's clock; started as the clock's end starts it
// (recipe 1, step 0), it drops into the view and ends the round; it is never a target.
TEST_P(DemoRoundTest, TheBonusCurtainEndsTheRoundOnceStarted) {
  if (GetParam().number != 21) GTEST_SKIP() << "no bonus round";
  ASSERT_EQ(Load("LEVEL21", 21), Fatal{});
  const int slot = spawning::FindElementByName("SO_END");
  ASSERT_GE(slot, 0);
  Element& e = ElementTable[slot];
  BehaviourValues.BonusOver = 0;
  PlayState.ShellFlags.TickAdvanced = 1;
  for (int t = 0; t < 600; ++t) {
    ++PlayState.LogicTick;
    behaviour::UpdateAllElements();
  }
  EXPECT_EQ(BehaviourValues.BonusOver, 0) << "the curtain waits for the clock";
  EXPECT_FALSE(InView(e) && behaviour::Hooks().spriteView(e.SpriteObjectSlot).screenY >= 0);
  e.FlyFrame = 1;
  e.InsFrame = 0;
  for (int t = 0; t < 1200 && !BehaviourValues.BonusOver; ++t) {
    ++PlayState.LogicTick;
    behaviour::UpdateAllElements();
  }
  const std::int32_t score = Points.Score;
  shell::ResolveElementHit(slot, 0);
  EXPECT_EQ(Points.Score, score) << "the curtain takes no shot";
  EXPECT_LT(e.Power, 0);
  PlayState.ShellFlags.TickAdvanced = 0;
  EXPECT_EQ(BehaviourValues.BonusOver, 1);
  EXPECT_TRUE(InView(e));
}

// A walker paces the ground both ways, its legs moving, one of them inside the first view; the killing shot pays
// its POWER, it lies still and spent, and a second shot pays nothing.
TEST_P(DemoRoundTest, ItsWalkersWalkAndPayWhenShot) {
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  std::vector<int> walkers;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || e.Action != kActionByShootOne || e.FlyFrame < 0 || e.FlyFrame >= kInsRecipeSlots)
      continue;
    if (ActorDefTable[e.ActorDefIndex].insWalkToA[e.FlyFrame] != 0) walkers.push_back(s);
  }
  ASSERT_EQ(static_cast<int>(walkers.size()), GetParam().walkers);
  if (walkers.empty()) GTEST_SKIP() << "no walkers";
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  Points.Score = 0;
  shell::RenewShotState();
  demo_gifts::CountGifts();
  struct Walk {
    float minX = 1e9f, maxX = -1e9f;
    std::set<int> flips, frames;
  };
  bool seen = false;  // one walks inside the first view
  std::vector<Walk> walks(walkers.size());
  PlayRecord record;
  for (int t = 0; t < 900; t += 30) {
    ASSERT_EQ(Play(30, record, false), Fatal{});
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const Element& e = ElementTable[walkers[i]];
      walks[i].minX = std::min(walks[i].minX, e.X);
      walks[i].maxX = std::max(walks[i].maxX, e.X);
      walks[i].flips.insert(e.Flip);
      walks[i].frames.insert(e.InsFrame);
      seen = seen || InView(e);
    }
  }
  EXPECT_EQ(Points.Score, demo_gifts::Gifts.points) << "paid before a shot, other than a chimney's gift";
  PlayState.ShellFlags.TickAdvanced = 1;
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    Element& e = ElementTable[walkers[i]];
    SCOPED_TRACE(e.Name);
    EXPECT_GT(walks[i].maxX - walks[i].minX, 100.0f);
    EXPECT_EQ(walks[i].flips.size(), 2u) << "it turns";
    EXPECT_GE(walks[i].frames.size(), 3u) << "its legs move";
    EXPECT_GT(e.Power, 0) << "it waits armed";
    const int before = Points.Score;
    const float y = e.Y;
    Shot.HitStrength = 1.0f;
    shell::ResolveElementHit(walkers[i], 0);
    EXPECT_EQ(Points.Score - before, level::NormalizePoints(e.InitialPower));
    ApplyTheShotAndPlayWhileItRuns(e, 900);
    EXPECT_EQ(e.Power, -1) << "it falls spent";
    EXPECT_EQ(e.FlyFrame, ActorDefTable[e.ActorDefIndex].insCount - 1) << "it lies fallen";
    const float x = e.X;
    for (int t = 0; t < 120; ++t) {
      ++PlayState.LogicTick;
      behaviour::UpdateAllElements();
    }
    EXPECT_EQ(e.X, x) << "a fallen walker walks no more";
    EXPECT_EQ(e.Y, y);
    const int spent = Points.Score;
    shell::ResolveElementHit(walkers[i], 0);
    EXPECT_EQ(Points.Score, spent) << "it pays once";
  }
  EXPECT_TRUE(seen);
  PlayState.ShellFlags.TickAdvanced = 0;
}

// The walk's end clears the hits it has not played yet: a walker hit on the tick it turns is either brought down
// or armed again by its turn, never left walking unarmed.
TEST_P(DemoRoundTest, AWalkerHitAsItTurnsIsNotLeftUnarmed) {
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  if (GetParam().walkers == 0) GTEST_SKIP() << "no walkers";
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  shell::RenewShotState();
  PlayState.ShellFlags.TickAdvanced = 1;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || e.Action != kActionByShootOne || e.FlyFrame != 0) continue;
    const ActorDef& a = ActorDefTable[e.ActorDefIndex];
    if (a.insWalkToA[0] == 0) continue;
    SCOPED_TRACE(e.Name);
    e.X = static_cast<float>(a.insWalkToA[0] - 2);  // the next call ends the walk
    Shot.HitStrength = 1.0f;
    shell::ResolveElementHit(s, 0);
    ApplyTheShotAndPlayWhileItRuns(e, 120);
    EXPECT_NE(e.Power, 0);
    // Armed: its recipe takes the next hit.
    if (e.Power > 0) { EXPECT_LE(e.HitsReceived + 1, a.insShootLimit[e.FlyFrame]) << "recipe " << e.FlyFrame; }
  }
  PlayState.ShellFlags.TickAdvanced = 0;
}

// What the placement hook last drew for each element slot.
struct Placed {
  std::vector<int> frame = std::vector<int>(kElementCount, -1);
  void (*place)(int, int, bool) = nullptr;
};
Placed Placements;
void PlaceRecording(int slot, int frameSlot, bool mirrored) {
  if (slot >= 0 && slot < kElementCount) Placements.frame[slot] = frameSlot;
  Placements.place(slot, frameSlot, mirrored);
}

// Every sprite slot the actor's own recipes name.
std::set<int> OwnFrames(const ActorDef& a) {
  std::set<int> own;
  const auto add = [&](const std::int16_t* frames, int n) {
    for (int i = 0; frames && i < n; ++i) own.insert(std::abs(frames[i]));
  };
  add(a.flyFrames, std::min<int>(a.flyCount, kFlyStepCount));
  for (int r = 0; r < a.insCount && r < kInsRecipeSlots; ++r) add(a.insFrames[r], a.insLength[r]);
  for (int r = 0; r < a.dedCount && r < kDedRecipeCount; ++r) add(a.dedFrames[r], a.dedLength[r]);
  for (int r = 0; r < a.turnCount && r < kTurnRecipeCount; ++r) add(a.turnFrames[r], a.turnLength[r]);
  for (int r = 0; r < a.avoCount && r < kAvoRecipeCount; ++r) add(a.avoFrames[r], a.avoLength[r]);
  return own;
}

bool IsHitProp(int action) { return action >= kActionStay && action <= kActionByShootSpeedupDec; }
// The props a hit sets turning. BY_SHOOT_BY_STEP is none: it takes one step a hit and is armed again after each
// (tests/shell/demo_level08_features_test.cpp plays it).
bool IsCycleProp(int action) { return action >= kActionByShootOneCycle && action <= kActionByShootCycle; }

// A prop shows its own actor's pictures, never a flyer's: what looks like a target is one.
TEST_P(DemoRoundTest, ItsPropsWearTheirOwnPictures) {
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  BehaviourHooks h = behaviour::Hooks();
  Placements = Placed{};
  Placements.place = h.placeElementSprite;
  h.placeElementSprite = PlaceRecording;
  behaviour::SetBehaviourHooks(h);
  PlayRecord seen;
  ASSERT_EQ(Play(300, seen, false), Fatal{});
  int props = 0;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || !IsHitProp(e.Action) || (e.LayerBits & 16) || Placements.frame[s] < 0) continue;
    const ActorDef& a = ActorDefTable[e.ActorDefIndex];
    if (a.modelFrames) continue;
    ++props;
    EXPECT_EQ(OwnFrames(a).count(Placements.frame[s]), 1u) << e.Name << " shows frame slot " << Placements.frame[s];
  }
  EXPECT_GT(props, 0);
}

// A prop that spins when shot waits armed; the hit pays its POWER and sets it turning, and a second hit pays
// nothing.
TEST_P(DemoRoundTest, ItsSpinningPropsPayOnceAndTurn) {
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  WorldOptions.SinglePlayer = 1;
  PlayState.CurrentWeapon = 1;
  Points.Score = 0;
  shell::RenewShotState();
  PlayState.ShellFlags.TickAdvanced = 1;
  for (int s = 0; s < Elements.ElementCount; ++s) {
    Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || !IsCycleProp(e.Action) || (e.LayerBits & 16)) continue;
    // A BY_SHOOT_BY_STEP prop steps a picture a hit and pays each (level 6's paddle wheel has its own test).
    if (e.Action == kActionByShootByStep) continue;
    SCOPED_TRACE(e.Name);
    EXPECT_GT(e.Power, 0) << "it waits armed";
    const int before = Points.Score, frame = e.FlyFrame;
    Shot.HitStrength = 1.0f;
    shell::ResolveElementHit(s, 0);
    EXPECT_GT(Points.Score - before, 0);
    EXPECT_EQ(Points.Score - before, e.Power > 0 ? level::NormalizePoints(e.InitialPower) : 0);
    bool turned = false;
    play::MergeLocalEvents();
    GameEvents.LocalEventQueue.count = 0;
    play::ApplyEvents();
    for (int t = 0; t < 300 && !turned; ++t) {
      ++PlayState.LogicTick;
      behaviour::UpdateAllElements();
      turned = e.FlyFrame != frame;
    }
    EXPECT_TRUE(turned);
    const int spent = Points.Score;
    shell::ResolveElementHit(s, 0);
    EXPECT_EQ(Points.Score, spent) << "it pays once";
  }
  PlayState.ShellFlags.TickAdvanced = 0;
}

// What the level pays when everything in it is shot: each TAKE entry's kills at its kind's points, every periodic
// object as often as it comes, every prop once, and its combos. A played level holds at least three times the
// lowest entry of the default high-score tables, so the name entry is within a fair player's reach.
TEST_P(DemoRoundTest, ItsReachablePayIsThreeTimesTheLowestDefaultEntry) {
  if (GetParam().number == 12) GTEST_SKIP() << "the menu level is never played";
  shell::ResetSettings();
  const int lowest = std::min(shell::GetLowestHighScore0(), shell::GetLowestHighScore1());
  shell::RenewSettingsState();
  ASSERT_GT(lowest, 0);
  WorldOptions.Difficulty = 1;  // the first run's
  ASSERT_EQ(Load(GetParam().stem, GetParam().number), Fatal{});
  int takes = 0, props = 0, combos = 0;
  for (int i = 0; i < LevelObjects.TakeCount; ++i) {
    int points = 0;
    for (int s = 0; s < Elements.ElementCount && points == 0; ++s) {
      const Element& e = ElementTable[s];
      if (e.ActorDefIndex >= 0 && e.TakeIndex == i && e.InitialPower > 0)
        points = level::NormalizePoints(e.InitialPower);
    }
    takes += LevelObjects.TakeSet[i].Remaining * points;  // the kills the round asks of the entry
  }
  for (int s = 0; s < Elements.ElementCount; ++s) {
    const Element& e = ElementTable[s];
    if (e.ActorDefIndex < 0 || e.TakeIndex >= 0 || e.InitialPower <= 0 || e.InitialPower == 102) continue;
    if (e.ObjectIndex < 0 || e.ObjectIndex >= LevelObjects.LevelObjectCount) continue;
    const LevelObjectDef& o = LevelObjects.LevelObjectDefs[e.ObjectIndex];
    if (!o.GivesPoints || (e.LayerBits & (1 | 16)) || (IsCycleProp(e.Action) && (e.LayerBits & 4))) continue;
    const int times = o.Period >= 1 && o.MaxN != kNotGiven ? o.MaxN : 1;
    props += times * level::NormalizePoints(e.InitialPower);
  }
  for (int c = 0; c < ComboDefTables.ComboCount; ++c) combos += ComboDefTables.ComboDefs[c].Points;
  const int pay = takes + props + combos;
  std::printf("%s pays %d: targets %d, props %d, combos %d\n", GetParam().stem, pay, takes, props, combos);
  EXPECT_GE(pay, 3 * lowest) << "targets " << takes << ", props " << props << ", combos " << combos;
}

// Every listed level, with what its first stretch of play must show (two flyers, no walkers where not named here).
std::vector<DemoLevel> DemoLevels() {
  const std::map<int, DemoLevel> seen = {
      {12, {nullptr, 12, 2, {"FRANK", "WINDMILL"}}},
      {5, {nullptr, 5, 5, {"APPLE", "LANTERN", "BOTTLE", "GANDER"}, 1}},
      {21, {nullptr, 21, 2, {"BOTTLE"}}},
      {6, {nullptr, 6, 2, {"BUOY", "BOTTLE", "CRAB"}, 1}},
      {7, {nullptr, 7, 2, {"LANTERN", "GOAT"}, 1}},
      {8, {nullptr, 8, 2, {"APPLE", "LANTERN", "HOG"}, 1}},
      {9, {nullptr, 9, 2, {"QUAYCRATE", "BOTTLE", "RAT"}, 1}},
      {10, {nullptr, 10, 2, {"POST", "GUARD"}}},
  };
  std::vector<DemoLevel> out;
  for (const auto& l : demo_levels::All()) {
    const auto it = seen.find(l.number);
    DemoLevel d = it != seen.end() ? it->second : DemoLevel{nullptr, l.number, 2, {}};
    d.stem = l.stem.c_str();
    out.push_back(d);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoRoundTest, ::testing::ValuesIn(DemoLevels()),
                         [](const ::testing::TestParamInfo<DemoLevel>& level) {
                           return std::string(level.param.stem);
                         });

}  // namespace

#endif

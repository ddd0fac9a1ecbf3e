// The element step: dispatch by ACTION, the hidden and free slots, the ACTION start values and the gate.
#include "behaviour_world.h"
#include "death_start_cases.h"
#include "graphics/sprite_object.h"
#include "world/behaviour/step.h"
#include "world/play/hooks.h"

namespace {

// Checks the step of single elements in two ways: by writing ACTION straight into the field and
// stepping, or by sending an action event through ApplyAction and reading the start values before
// a step has run. Other tests run whole passes to look at skipped slots, at the tick gate and menu
// overlay, and at the slot order. Sprite effects are read from Calls and the recorded views,
// except in the last test, which puts the real services back.
class Step : public BehaviourWorld {
 protected:
  // Gives the actor one recipe of each kind, so a parameter of 0 names one that exists. Speed -4
  // moves the bird left by 4 a tick from X 100.
  int Flyer() {
    const int a = AddActor("BIRD");
    SetFly(a, {3, 4, 5});
    AddIns(a, std::vector<InsStep>(3));
    AddDed(a, std::vector<DedStep>(3));
    AddAvoid(a, {1, 2});
    AddTurn(a, {1, 2});
    const int e = AddElement(a, kActionFly, 100.0f, 200.0f);
    ElementTable[e].Speed = -4;
    ElementTable[e].Tempo = 5;
    return e;
  }
};

TEST_F(Step, DispatchOverEveryAction) {
  // Which ACTIONs place a sprite on their step; the rest leave it alone.
  for (int action = -1; action <= 35; ++action) {
    SetUp();
    const int e = Flyer();
    // Written without an event, so no start values are set and only the step itself is measured.
    ElementTable[e].Action = static_cast<std::int16_t>(action);
    Calls.placedSlots.clear();
    const Element before = ElementTable[e];
    // Steps the one slot without Tick, so events it makes stay in their queues for the idle check
    // below.
    behaviour::UpdateElement(e);
    const bool placed = !Calls.placedSlots.empty();
    const bool places = action == 1 || action == 3 || action == 4 || action == 5 || action == 6 || action == 7 ||
                        action == 9 || action == 10 || action == 11 || (action >= 12 && action <= 16) || action == 19 ||
                        action == 20 || action == 29;
    EXPECT_EQ(placed, places) << action;
    if (action == 0) {
      // ACTION 0 puts both coordinates at 10000, unlike parking, which leaves Y at 0.
      EXPECT_EQ(ElementTable[e].X, 10000.0f);
      EXPECT_EQ(ElementTable[e].Y, 10000.0f);
    }
    // ACTIONs 21, 22, 26, 28, 31 and 34 are in neither list: they are held to placing no sprite
    // and to nothing more.
    const bool idle = action < 0 || action > 34 || action == 2 || action == 8 || action == 17 || action == 18 ||
                      action == 23 || action == 24 || action == 25 || action == 27 || action == 30 || action == 32 ||
                      action == 33;
    if (idle) {
      EXPECT_EQ(ElementTable[e].X, before.X) << action;
      EXPECT_EQ(ElementTable[e].Y, before.Y) << action;
      EXPECT_EQ(GameEvents.ApplyQueue.count + GameEvents.LocalEventQueue.count, 0) << action;
    }
  }
}

TEST_F(Step, HiddenAndFreeSlotsAreLeftAlone) {
  const int e = Flyer();
  ElementTable[e].Hidden = 1;
  ElementTable[e].PermSoundCount = 1;
  int loops = 0;
  BehaviourHooks h = behaviour::Hooks();
  static int* counter;
  // The lambda captures nothing and reaches the local count through this static pointer. The
  // pointer is good only while the body runs; TearDown renews the hooks before another test ticks.
  counter = &loops;
  h.loopSound = [](int) { ++*counter; };
  behaviour::SetBehaviourHooks(h);
  RunTicks(10);
  EXPECT_EQ(ElementTable[e].X, 100.0f);
  EXPECT_EQ(loops, 0);
  EXPECT_TRUE(Calls.placedSlots.empty());
  ElementTable[e].Hidden = 0;
  Tick();
  EXPECT_EQ(loops, 1);

  // An actor index of -1 marks a free slot. The count stays 1 so that the pass still comes to slot
  // 0 and has to skip it.
  ElementTable[e].ActorDefIndex = -1;
  Elements.ElementCount = 1;
  Calls.placedSlots.clear();
  behaviour::UpdateAllElements();
  EXPECT_TRUE(Calls.placedSlots.empty());
}

TEST_F(Step, ActionStartValues) {
  struct Row {
    int from, b, c;
    int action;
  };
  const Row rows[] = {
      {1, 1, 6, 1}, {1, 2, -2, 1}, {1, 3, 0, 3},   {1, 4, 0, 4},   {1, 5, 0x201, 5}, {1, 6, 3, 6},
      {1, 7, 0, 7}, {1, 8, 0, 7},  {1, 25, 2, 5},  {5, 3, 0, 5},   {25, 4, 0, 25},   {5, 0, 0, 0},
      {1, 3, 9, 3}, {1, 4, -1, 4}, {1, 40, 0, 40}, {1, 19, 0, 19},
  };
  for (const auto& r : rows) {
    SetUp();
    const int e = Flyer();
    // Among the rows, 8 ends in 7 and 25 in 5. An element in 5 refuses 3 and one in 25 refuses 4,
    // but 0 gets through from 5. The number 40, past the range dispatched above, is stored as it
    // is.
    ElementTable[e].Action = static_cast<std::int16_t>(r.from);
    ElementTable[e].Speed = 4;
    ApplyAction(e, r.b, r.c);
    EXPECT_EQ(ElementTable[e].Action, r.action) << r.from << " -> " << r.b << " (" << r.c << ")";
  }
  // A recipe the actor lacks is never read: its step sends the flyer back to FLY.
  for (const Row& r : {Row{1, 3, 9, 1}, Row{1, 4, -1, 1}, Row{1, 7, 5, 1}}) {
    SetUp();
    const int e = Flyer();
    ApplyAction(e, r.b, r.c);
    // The event alone stores the new ACTION even for recipe 9; the return to 1 comes with the
    // following step.
    Tick();
    EXPECT_EQ(ElementTable[e].Action, r.action) << r.b << " (" << r.c << ")";
  }
  SetUp();
  const int e = Flyer();
  ElementTable[e].Speed = 4;
  // The parameter packs two numbers: the low byte, 2, is the death recipe, and the next byte, 1,
  // goes with a FallSpeedY of -6. ACTION 25 below, with bytes 1 and 2, gives recipe 1 and -12,
  // which fits -6 times the second byte. FallSpeedX copies Speed.
  ApplyAction(e, 5, 2 | (1 << 8));
  EXPECT_EQ(ElementTable[e].DeathRecipe, 2);
  EXPECT_EQ(ElementTable[e].FallSpeedY, -6);
  EXPECT_EQ(ElementTable[e].FallSpeedYTenths, -60);
  EXPECT_EQ(ElementTable[e].FallSpeedX, 4);
  EXPECT_EQ(ElementTable[e].TakePending, 1);
  SetUp();
  const int f = Flyer();
  ApplyAction(f, 8, 0);
  EXPECT_EQ(ElementTable[f].TurnRecipe, 0);
  EXPECT_FLOAT_EQ(ElementTable[f].SpeedFactor, 1.2f);
  EXPECT_EQ(ElementTable[f].TurnSoundPending, 1);
  SetUp();
  const int g = Flyer();
  ElementTable[g].Speed = -3;
  ApplyAction(g, 25, 1 | (2 << 8));
  EXPECT_EQ(ElementTable[g].DeathRecipe, 1);
  EXPECT_EQ(ElementTable[g].FallSpeedY, -12);
  EXPECT_EQ(ElementTable[g].FallSpeedX, -3);
}

TEST_F(Step, DeathAndEscapeStartValues) {
  static int clips;
  PlayHooks hooks = play::GetPlayHooks();
  // Counts only clip kind 3, the Cartridge given to the cargo below; other kinds read as 0 and
  // their writes are dropped.
  hooks.getClipCount = [](std::int32_t w) { return w == 3 ? clips : 0; };
  hooks.setClipCount = [](std::int32_t w, std::int32_t n) {
    if (w == 3) clips = n;
  };
  for (const DeathStartCase& c : kDeathStartCases) {
    SetUp();
    // SetUp has just renewed the play hooks, so the clip hooks must go in again for each case.
    play::SetPlayHooks(hooks);
    clips = 0;
    const int e = Flyer();
    ActorDefTable[ElementTable[e].ActorDefIndex].burnable = c.start.burnable;
    const int cargo = AddElement(ElementTable[e].ActorDefIndex, kActionBomb, 5.0f, 5.0f);
    LevelObjects.LevelObjectDefs[cargo].Cartridge = 3;
    ElementTable[e].CarrierIndex = static_cast<std::int16_t>(cargo);
    DirtyDeathStartFields(ElementTable[e]);
    const int sprite = ElementTable[e].SpriteObjectSlot;
    // Sets cached to 1 in the recorded view, so that a start which clears the cache can be told
    // from one which does not.
    behaviour::Hooks().placeSprite(sprite, 0, 0, 0, 0, false);  // a decoded picture

    ApplyAction(e, c.start.b, c.start.c);
    ExpectDeathStartValues(ElementTable[e], c);
    const SpriteView v = behaviour::Hooks().spriteView(sprite);
    EXPECT_EQ(v.darkened, c.effects.marked) << c.what;
    EXPECT_EQ(v.cached, c.effects.cacheCleared ? 0 : 1) << c.what;
    EXPECT_EQ(QueuedShotDown(cargo), c.effects.cargoShotDown) << c.what;
    EXPECT_EQ(clips, c.effects.clipsGiven) << c.what;
  }
  // The angel's speed is the parameter held to 16 bits.
  SetUp();
  const int e = Flyer();
  ApplyAction(e, kActionAngel, 40000);
  // Wrapping 40000 to 16 bits would give -25536 and reverse the direction, so the value stops at
  // the largest one instead.
  EXPECT_EQ(ElementTable[e].FallSpeedX, 32767);
}

TEST_F(Step, NothingParksTheCarriedElement) {
  const int carrier = Flyer();
  const int carried = AddElement(ElementTable[carrier].ActorDefIndex, kActionBomb, 5.0f, 5.0f);
  ElementTable[carrier].CarrierIndex = static_cast<std::int16_t>(carried);
  ElementTable[carrier].Action = kActionFallDown;
  ApplyAction(carrier, 0, 0);
  EXPECT_EQ(ElementTable[carrier].Action, 0);
  EXPECT_EQ(ElementTable[carried].X, 10000.0f);
}

TEST_F(Step, TheGateAndTheOverlay) {
  const int e = Flyer();
  PlayState.ShellFlags.TickAdvanced = 0;
  // Runs the pass by hand with the gate closed. Speed -4 over ten ticks takes X from 100 to 60,
  // while the animation frame stays 0.
  for (int i = 0; i < 10; ++i) {
    behaviour::UpdateAllElements();
    ++PlayState.LogicTick;
  }
  EXPECT_EQ(ElementTable[e].FlyFrame, 0);
  EXPECT_FLOAT_EQ(ElementTable[e].X, 60.0f);  // motion still runs every tick
  PlayState.MenuOverlay = 1;
  PlayState.ShellFlags.TickAdvanced = 1;
  Calls.placedSlots.clear();
  RunTicks(10);
  EXPECT_FLOAT_EQ(ElementTable[e].X, 60.0f);
  // The overlay stops the motion, yet each tick still places the picture once.
  EXPECT_EQ(Calls.placedSlots.size(), 10u);
  PlayState.MenuOverlay = 0;
}

TEST_F(Step, DirectWritesReachHigherSlotsInTheSamePass) {
  const int a = AddActor("PROP");
  SetFly(a, {1});
  // AddElement gives rising slots, so low, hitter, high is also the order in which the pass
  // reaches them.
  const int low = AddElement(a, kActionStayCycle, 0.0f, 0.0f);
  const int hitter = AddElement(a, kActionStayCycle, 0.0f, 0.0f);
  const int high = AddElement(a, kActionStayCycle, 0.0f, 0.0f);
  for (int s : {low, hitter, high}) ElementTable[s].Power = 20;
  ElementTable[hitter].JoinedStartObject = static_cast<std::int16_t>(low);
  ElementTable[hitter].JoinedStart2Object = static_cast<std::int16_t>(high);
  // The hitter passes its 0 to both joined elements during its own step. The higher slot is
  // stepped after it and reacts at once; the lower one has had its step and waits for the next
  // tick.
  ElementTable[hitter].Power = 0;
  Tick();
  EXPECT_EQ(ElementTable[high].Power, -1);  // reacted in the same pass
  EXPECT_EQ(ElementTable[low].Power, 0);    // reacts on the next tick
  Tick();
  EXPECT_EQ(ElementTable[low].Power, -1);
}

}  // namespace

namespace {

TEST_F(Step, TheDefaultServicesTakeElementsWithoutSpritesOrSlots) {
  const int e = Flyer();
  behaviour::RenewBehaviourHooks();  // the real services: no sprite object, no loaded frame
  ElementTable[e].PermSoundCount = 1;
  const int sprite = ElementTable[e].SpriteObjectSlot;
  for (int action : {1, 3, 4, 5, 6, 7, 9, 10, 11, 19, 20, 22, 28, 34}) {
    ElementTable[e].Action = static_cast<std::int16_t>(action);
    // Set again for each ACTION, since the ticks of the one before may have changed it.
    ElementTable[e].Ballistic = 1;
    RunTicks(3);
    // The step goes on without a picture: the element keeps its actor and slot,
    // and no service makes a sprite object for it.
    EXPECT_GE(ElementTable[e].ActorDefIndex, 0) << action;
    EXPECT_EQ(ElementTable[e].SpriteObjectSlot, sprite) << action;
    // Having a sprite slot does not mean having a sprite: element 0 gets slot 30, and that table
    // entry must stay null.
    if (sprite >= 0 && sprite < kSpriteObjectCount) { EXPECT_EQ(SpriteObjectTable[sprite], nullptr) << action; }
  }
}

}  // namespace

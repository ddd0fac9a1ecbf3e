// Hit-driven props: a step per hit with self-runs, cycles with their links, and the three spinners.
#include "behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/extra.h"
#include "world/behaviour/step.h"

namespace {

// Fixture for props that react to being shot. In these tests Power 20 means ready and Power 0 is
// how a hit is delivered; a prop that has finished its run goes back to 20.
class HitProps : public BehaviourWorld {
 protected:
  int actor_ = -1;
  // Builds a prop whose frame slots count up from 100, ready to be hit. The number of frames sets
  // the length of a cycle, so tests about wrapping pass a small one.
  int Prop(int action, int flyFrames = 8) {
    actor_ = AddActor("SPIN");
    std::vector<int> frames;
    for (int i = 0; i < flyFrames; ++i) frames.push_back(100 + i);
    SetFly(actor_, frames);
    const int e = AddElement(actor_, action, 300.0f, 200.0f);
    ElementTable[e].Power = 20;
    return e;
  }
  // Needs Prop first, since it writes to the actor made there. The ids fill the list from index 0,
  // each with both of its parameters at 100.
  void Sounds(int list, std::vector<int> ids) {
    ActorSoundList& s = ActorDefTable[actor_].sounds[list];
    s.count = static_cast<std::int16_t>(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      s.ids[i] = static_cast<std::int16_t>(ids[i]);
      ActorDefTable[actor_].soundParams[list].param1[i] = 100;
      ActorDefTable[actor_].soundParams[list].param2[i] = 100;
    }
  }
  // Counts one voice among the calls recorded since the world was set up, so later checks see
  // running totals.
  int CountVoice(int voice) const {
    int n = 0;
    for (const auto& v : Calls.voices) n += v.voice == voice;
    return n;
  }
};

TEST_F(HitProps, ByStepRunsItsRepeatPassesByItselfWithDedAtAllButTheLastWrap) {
  const int e = Prop(kActionByShootByStep);
  AddIns(actor_, {{1}, {2}, {3}, {4}});
  Sounds(kSoundListHit, {11});
  Sounds(kSoundListDed, {22});
  ElementTable[e].Loops = 3;
  // The self-run starts at step 2, so steps 0 and 1 each wait for a hit.
  ElementTable[e].StartRepeatFrame = 2;
  // Two hits bring it to step 2, where the repeat begins.
  for (int hit = 0; hit < 2; ++hit) {
    ElementTable[e].Power = 0;
    Tick();
  }
  EXPECT_EQ(ElementTable[e].InsFrame, 2);
  // Ballistic holds the passes still to run. It is loaded from Loops when the repeat begins and is
  // back at 0 when the prop stops.
  EXPECT_EQ(ElementTable[e].Ballistic, 3);
  EXPECT_EQ(CountVoice(11), 2);
  // The rest of this pass and two more, without hits.
  RunTicks(2 + 4 + 4);
  EXPECT_EQ(ElementTable[e].InsFrame, 0);
  EXPECT_EQ(ElementTable[e].Ballistic, 0);
  EXPECT_EQ(ElementTable[e].Power, 20);
  EXPECT_EQ(CountVoice(22), 2);
  EXPECT_EQ(CountVoice(11), 2) << "no HIT sound while it runs by itself";
  RunTicks(5);
  EXPECT_EQ(ElementTable[e].InsFrame, 0) << "waits at step 0 for the next hit";
}

TEST_F(HitProps, ByStepExtraTwoTurnsItIntoAShootableAndWakesTheMother) {
  const int e = Prop(kActionByShootByStep);
  // The second step carries an extra command with its argument behind the frame. Starting at
  // InsFrame 1 puts the prop on that step, so one hit is enough to run it.
  AddIns(actor_, {{1}, {2, kCmdExtra, kExtraToShootOne}, {3}});
  const int mama = AddElement(actor_, kActionByShootOne, 0.0f, 0.0f);
  // The mother is found by this name; nothing else ties her to the prop.
  std::snprintf(ElementTable[mama].Name, kElementNameSize, "MAMA");
  ElementTable[e].InsFrame = 1;
  ElementTable[e].Power = 0;
  Tick();
  EXPECT_EQ(ElementTable[e].Action, kActionByShootOne);
  EXPECT_EQ(ElementTable[e].Destroyable, 0);
  EXPECT_EQ(BehaviourValues.ThirdGaugeShown, 1);
  EXPECT_EQ(ElementTable[mama].LayerBits & 8u, 8u);
}

TEST_F(HitProps, OneCycleSetsOffItsLinksAndPlaysAPitchedHit) {
  const int e = Prop(kActionByShootOneCycle, 3);
  Sounds(kSoundListHit, {11});
  const int a = AddElement(actor_, kActionNothing, 0.0f, 0.0f);
  const int c = AddElement(actor_, kActionNothing, 0.0f, 0.0f);
  // Both links start ready, so a zero later on can come from the prop alone. The start link is set
  // off by the hit, the end link is checked once the cycle is over.
  ElementTable[a].Power = ElementTable[c].Power = 20;
  ElementTable[e].JoinedStartObject = static_cast<std::int16_t>(a);
  ElementTable[e].JoinedEndObject = static_cast<std::int16_t>(c);
  ElementTable[e].RndDestroyable = 0;  // counts as 1
  ElementTable[e].Power = 0;
  Tick();
  EXPECT_EQ(ElementTable[a].Power, 0);
  ASSERT_EQ(Calls.voices.size(), 1u);
  // The pitch varies from hit to hit, so the test accepts the range from 20000 up to but not
  // including 24000.
  EXPECT_GE(Calls.voices[0].frequency, 20000);
  EXPECT_LT(Calls.voices[0].frequency, 24000);
  // With three frames the hit tick and these two give frames 1, 2 and 0, which closes the cycle
  // and makes the prop ready again.
  RunTicks(2);
  EXPECT_EQ(ElementTable[e].FlyFrame, 0);
  EXPECT_EQ(ElementTable[e].Power, 20);
  EXPECT_EQ(ElementTable[c].Power, 0);
}

TEST_F(HitProps, FewCycleDecHitAtSeventyOneFliesOffAndSwitchesOff) {
  const int e = Prop(kActionByShootFewCycleDec);
  ElementTable[e].Power = 0;
  ElementTable[e].Speed = 71;
  ElementTable[e].Tempo = 1000;  // no step tick: the speed stays 71 for a while
  // Tick 1 is no multiple of 1000, so no step falls on it and the first motion can be read off: 5
  // up and 2 to the right.
  PlayState.LogicTick = 1;
  Tick();
  EXPECT_FLOAT_EQ(ElementTable[e].Y, 195.0f);
  EXPECT_FLOAT_EQ(ElementTable[e].X, 302.0f);
  // The bound keeps a prop that never switches off from hanging the test.
  for (int i = 0; i < 2000 && ElementTable[e].Active; ++i) Tick();
  EXPECT_EQ(ElementTable[e].Active, 0);
  EXPECT_GT(ElementTable[e].Y, 1500.0f);
  EXPECT_GT(ElementTable[e].X, 302.0f);
}

TEST_F(HitProps, SpinnersKeepTheirFrameInsideTheTable) {
  // A spin of 87 tenths over three frames: a single wrap would leave the table.
  for (const int action : {kActionByShootFewCycleDec, kActionByShootDecGravity}) {
    SetUp();
    const int e = Prop(action, 3);
    ElementTable[e].Power = 0;
    ElementTable[e].Speed = 30;
    // 8.7 frames in one go: taking off three once still leaves 5.7, outside the frames 0 to 2, so
    // the wrap has to repeat or use a remainder.
    ElementTable[e].FallSpeedX = 87;
    ElementTable[e].Tempo = 1000;
    PlayState.LogicTick = 1;
    Tick();
    EXPECT_GE(ElementTable[e].FlyFrame, 0) << action;
    EXPECT_LT(ElementTable[e].FlyFrame, 3) << action;
  }
}

TEST_F(HitProps, SpeedupDecIdlesAtSixteenFiftiethsAFrame) {
  const int e = Prop(kActionByShootSpeedupDec, 8);
  ElementTable[e].Speed = 100;
  ElementTable[e].DropStep = 7;
  RunTicks(100);
  EXPECT_EQ(ElementTable[e].Speed, 16);
  EXPECT_EQ(ElementTable[e].DropStep, 0);
  const int before = ElementTable[e].FlyFrame;
  Tick();
  // FlyFrame counts fiftieths of a frame here, so eight frames make a cycle of 400. From 392 the
  // next value would be 408 - 400 = 8.
  EXPECT_EQ(ElementTable[e].FlyFrame, (before + 16) % 400);
}

TEST_F(HitProps, DecGravityAtRestSwingsBackTheOtherWay) {
  const int e = Prop(kActionByShootDecGravity, 8);
  ElementTable[e].Power = 0;
  ElementTable[e].FlyFrame = 2;
  ElementTable[e].Tempo = 1000;
  PlayState.LogicTick = 1;
  Tick();
  EXPECT_EQ(ElementTable[e].Speed, -4);
  EXPECT_EQ(ElementTable[e].FallSide, 0);
  // 1000 is a multiple of Tempo, so this tick is a step: the speed goes from -4 to 0 and the side
  // flips for the next swing.
  PlayState.LogicTick = 1000;
  Tick();
  EXPECT_EQ(ElementTable[e].Speed, 0);
  EXPECT_EQ(ElementTable[e].FallSide, 1);
  EXPECT_EQ(ElementTable[e].Power, 0) << "it rests at frame 2, not 0: it keeps swinging";
}

TEST_F(HitProps, PropsStandStillUnderAMenu) {
  const int e = Prop(kActionByShootCycle);
  // The hit lands before the menu opens and is not repeated. It must survive the pause, and the
  // frame must count just the three ticks after it, not the five spent under the menu.
  ElementTable[e].Power = 0;
  PlayState.MenuOverlay = 1;
  RunTicks(5);
  EXPECT_EQ(ElementTable[e].FlyFrame, 0);
  EXPECT_FALSE(Calls.placedSlots.empty()) << "still placed";
  PlayState.MenuOverlay = 0;
  RunTicks(3);
  EXPECT_EQ(ElementTable[e].FlyFrame, 3);
}

}  // namespace

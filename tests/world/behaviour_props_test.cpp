// Standing props: STAY absorbs hits in order and sets off its end link; STAY_CYCLE waits for the fade, falls and knocks
// others.
#include "behaviour_world.h"
#include "world/behaviour/step.h"

namespace {

// Hits standing props by setting their Power to 0 and checks what the next tick makes of it. A
// STAY prop takes the hit and returns to 20, while a STAY_CYCLE prop goes to -1 and falls. The
// outcome is read from the element table, from shared counters and from the recorded voices and
// queued actions.
class Props : public BehaviourWorld {
 protected:
  int actor_ = -1;
  // Gives three distinct hit sounds and a waiting prop. It also replaces actor_, which tests reuse
  // to add further elements of the same actor.
  int Prop(int action) {
    actor_ = AddActor("PROP");
    SetFly(actor_, {1, 2});
    ActorSoundList& hit = ActorDefTable[actor_].sounds[kSoundListHit];
    hit.count = 3;
    hit.ids[0] = 11;
    hit.ids[1] = 12;
    hit.ids[2] = 13;
    const int e = AddElement(actor_, action, 100.0f, 100.0f);
    ElementTable[e].Power = 20;
    return e;
  }
};

TEST_F(Props, StayPlaysItsHitSoundsInOrderThenHidesAndTriggers) {
  const int e = Prop(kActionStay);
  const int link = AddElement(actor_, kActionBomb, 0.0f, 0.0f);
  ElementTable[link].Power = 20;
  // Two loops allow two sounds, 11 and 12. After the third hit there is no voice 13; the prop is
  // away at X -10000 and the linked element has been set off with Power 0.
  ElementTable[e].Loops = 2;
  ElementTable[e].HideAfterUse = 1;
  ElementTable[e].JoinedEndObject = static_cast<std::int16_t>(link);
  for (int hit = 0; hit < 3; ++hit) {
    ElementTable[e].Power = 0;
    Tick();
    EXPECT_EQ(ElementTable[e].Power, 20);
  }
  ASSERT_EQ(Calls.voices.size(), 2u);
  EXPECT_EQ(Calls.voices[0].voice, 11);
  EXPECT_EQ(Calls.voices[1].voice, 12);
  EXPECT_EQ(ElementTable[e].X, -10000.0f);
  EXPECT_EQ(ElementTable[link].Power, 0);
}

TEST_F(Props, StayWithALinkOutsideTheTableIsSafe) {
  const int e = Prop(kActionStay);
  ElementTable[e].JoinedEndObject = 900;
  // The hit is still handled in full and the prop armed again, although its link names no element.
  ElementTable[e].Power = 0;
  Tick();
  EXPECT_EQ(ElementTable[e].Power, 20);
}

TEST_F(Props, AHitDuringTheFadeWaits) {
  const int e = Prop(kActionStayCycle);
  Timer.SceneFadeInCountdown = 5;
  ElementTable[e].Power = 0;
  RunTicks(3);
  // The hit is kept, not dropped: Power stays 0 until the fade is over, and the next tick turns it
  // into a fall.
  EXPECT_EQ(ElementTable[e].Power, 0);
  Timer.SceneFadeInCountdown = 0;
  Tick();
  EXPECT_EQ(ElementTable[e].Power, -1);
  EXPECT_EQ(ElementTable[e].FallSpeedY, -7 + 0);
}

TEST_F(Props, TheFourthHitInLevelOneDropsCzop) {
  PlayState.CurrentLevel = 1;
  const int czop = Prop(kActionBomb);
  // CZOP is found by its name, and the hits are counted across different props, one on each here.
  std::strcpy(ElementTable[czop].Name, "CZOP");
  std::vector<int> props;
  for (int i = 0; i < 4; ++i) {
    props.push_back(AddElement(actor_, kActionStayCycle, 0.0f, 0.0f));
    ElementTable[props.back()].Power = 20;
  }
  for (int i = 0; i < 4; ++i) {
    ElementTable[props[i]].Power = 0;
    Tick();
    EXPECT_EQ(BehaviourValues.CzopFallen, i == 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(ElementTable[czop].Power, -1);
  EXPECT_EQ(ElementTable[czop].FallSpeedX, 2);
  EXPECT_EQ(BehaviourValues.Level1PropHits, 4);
}

TEST_F(Props, AFallenPropGoesToNothingOnTheAuthorityOnly) {
  for (int client : {0, 1}) {
    SetUp();
    const int e = Prop(kActionStayCycle);
    ElementTable[e].Power = -1;
    ElementTable[e].Y = 801.0f;
    ElementTable[e].FallSpeedY = 0;
    // The prop has already fallen below the stage. A network client queues nothing for it, so the
    // action is not raised on both sides.
    if (client) {
      WorldOptions.SinglePlayer = 0;
      PlayState.IsNetClient = 1;
    }
    Tick();
    EXPECT_EQ(QueuedActions().size(), client ? 0u : 1u) << client;
  }
}

TEST_F(Props, TheAmbientSoundStartsOnceAndIsSteered) {
  const int e = Prop(kActionStayCycle);
  ActorSoundList& fly = ActorDefTable[actor_].sounds[kSoundListFly];
  fly.count = 1;
  fly.ids[0] = 21;
  Timer.SceneFadeInCountdown = 30;
  Tick();
  EXPECT_TRUE(Calls.voices.empty());
  Timer.SceneFadeInCountdown = 10;
  RunTicks(5);
  // Five ticks give one voice, since StepSoundOn marks the sound as already running.
  ASSERT_EQ(Calls.voices.size(), 1u);
  EXPECT_EQ(Calls.voices[0].voice, 21);
  EXPECT_EQ(Calls.voices[0].volume, 64);
  EXPECT_EQ(Calls.voices[0].pan, 128);
  EXPECT_EQ(ElementTable[e].StepSoundOn, 1);
}

}  // namespace

// Props that move only because they are shot: one recipe step per hit, one or endless cycles, and three spinners.
#include "world/behaviour/hit_props.h"

#include <cstdlib>
#include <cstring>

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/common.h"
#include "world/behaviour/extra.h"
#include "world/drawing/scene_draw.h"
#include "world/level/rules.h"
#include "world/play/state.h"
#include "world/shooting/weapons.h"

namespace behaviour {

namespace {

// The count is capped at the table size, so loops over flyFrames can't run past its end.
int FlyCount(const ActorDef& a) { return a.flyCount < kFlyStepCount ? a.flyCount : kFlyStepCount; }

// Anim into 0..count-1; a wrap by more than one count still lands inside the table.
int Wrap(int anim, int count) {
  if (count < 1) return 0;
  // The remainder keeps the sign of its left side: -3 with count 8 stays -3 and becomes 5. The
  // test above avoids a division by zero.
  anim %= count;
  return anim < 0 ? anim + count : anim;
}

int FlySlot(const ActorDef& a, int index) {
  // An index outside the table shows the first frame; the sign of an entry has no meaning for
  // these props.
  if (index < 0 || index >= kFlyStepCount) index = 0;
  return std::abs(a.flyFrames[index]);
}

void PlaceUnmirrored(int slot, Element& e, int frameSlot) {
  SetSprite(e, SpriteField::Mirror, 0);
  Hooks().placeElementSprite(slot, frameSlot, false);
}

// The updates place their sprite before asking this, so a prop stays drawn under a menu or between
// ticks while its state stands still.
bool Gate() { return !PlayState.MenuOverlay && PlayState.ShellFlags.TickAdvanced; }

const ActorSoundList& List(const Element& e, int list) { return ActorRef(e).sounds[list]; }
int ListCount(const Element& e, int list) {
  const int n = List(e, list).count;
  return n < kActorSoundEntries ? n : kActorSoundEntries;
}

// A random entry of the list at the sprite's screen x.
void PlayRandomEntry(const Element& e, int list, bool pitched) {
  const int n = ListCount(e, list);
  if (n <= 0) return;
  const int index = os::Rand() % n;
  const ActorDef& a = ActorRef(e);
  std::int32_t volume = 0, pan = 0;
  ComputePanVolume(a.soundParams[list].param1[index], ViewOf(e).screenX, a.soundParams[list].param2[index], &volume,
                   &pan);
  // A pitched sound gets a random frequency from 20000 to 23999, so repeats differ; otherwise 0 is
  // passed.
  const int frequency = pitched ? 20000 + os::Rand() % 4000 : 0;
  Hooks().playVoice(a.sounds[list].ids[index], volume, pan, frequency);
}

// The chosen entry's volume and pan for the sprite's screen x; false without a chosen entry.
bool EntryPanVolume(const Element& e, int list, std::int32_t* volume, std::int32_t* pan) {
  const int index = e.FlySoundIndex;
  // On false the outputs are left untouched, which is why the callers set them to 0 first.
  if (index < 0 || index >= ListCount(e, list)) return false;
  const ActorDef& a = ActorRef(e);
  ComputePanVolume(a.soundParams[list].param1[index], ViewOf(e).screenX, a.soundParams[list].param2[index], volume,
                   pan);
  return true;
}

void SteerVoice(const Element& e, std::int32_t volume, std::int32_t pan) {
  Hooks().setVoiceVolume(e.StepSoundVoice + 0x200, volume);
  Hooks().setVoicePan(e.StepSoundVoice + 0x200, pan);
}

void StartPower(std::int32_t slot) {
  // Power 0 is the state in which these props run, so clearing it starts a joined prop as a hit
  // would. An unset slot of -1 is ignored.
  if (slot >= 0 && slot < Elements.ElementCount && slot < kElementCount) ElementTable[slot].Power = 0;
}

// A spinner's frame back inside its FLY frames and placed; the answer: the FLY count.
int PlaceSpinner(int slot, Element& e, const ActorDef& a) {
  const int count = FlyCount(a);
  e.FlyFrame = static_cast<std::int16_t>(Wrap(e.FlyFrame, count));
  PlaceUnmirrored(slot, e, FlySlot(a, e.FlyFrame));
  return count;
}

bool RecipeZero(const ActorDef& a) { return a.insCount > 0 && a.insLength[0] > 0 && a.insFrames[0]; }

}  // namespace

// Power 0 means a hit is waiting: it buys one recipe step, after which Power goes back to 20.
// While Ballistic is nonzero the prop steps on by itself, whatever its Power.
void UpdateByStep(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  if (!RecipeZero(a)) return;
  // With model frames InsFrame is a plain step counter, so the recipe length doesn't bound it and
  // the first picture slot is used throughout.
  if (e.InsFrame < 0 || (!a.modelFrames && e.InsFrame >= a.insLength[0])) e.InsFrame = 0;
  PlaceUnmirrored(slot, e, std::abs(a.insFrames[0][a.modelFrames ? 0 : e.InsFrame]));
  if (!Gate() || (e.Power != 0 && e.Ballistic == 0)) return;
  // With bit 4 set, a hit on this prop starts the field instead of a step, provided the field
  // still rests at frame 0. Restoring InitialPower makes the prop ready for the next hit.
  if (level::LevelTraits().eggOpensField && std::strcmp(e.Name, "JAJO") == 0 && (e.LayerBits & 4)) {
    const std::int32_t field = spawning::FindElementByName("JAJOFIELD");
    if (field >= 0 && ElementTable[field].FlyFrame == 0) {
      ElementTable[field].FlyFrame = 1;
      ElementTable[field].InsFrame = 0;
    }
    e.Power = e.InitialPower;
    return;
  }
  if (!AnimationStep(e.Tempo)) return;
  const int step = e.InsFrame;
  if (step < a.insLength[0] && a.insCommand[0] && a.insArg1[0] && a.insCommand[0][step] == kCmdExtra &&
      a.insArg1[0][step] == kExtraToShootOne) {
    // The prop changes its action and can't be destroyed any more, but the rest of this step,
    // sounds included, still runs.
    e.Destroyable = 0;
    e.Action = kActionByShootOne;
    BehaviourValues.ThirdGaugeShown = 1;
    const std::int32_t mama = spawning::FindElementByName("MAMA");
    if (mama >= 0) ElementTable[mama].LayerBits |= 8;
  }
  bool wrapped = false;
  e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
  if (a.modelFrames) {
    // The 30000 limit restarts the counter before a 16-bit value could overflow if the model
    // animation never reports its end.
    wrapped = drawing::StepElementFrameAnim(slot) || e.InsFrame >= 30000;
  } else {
    wrapped = e.InsFrame >= a.insLength[0];
  }
  if (wrapped) e.InsFrame = 0;
  e.Power = 20;
  // LoopsLeft counts the passes the prop still runs by itself.
  if (!wrapped || e.Ballistic < 1) {
    // The hit sound belongs to steps paid for by a hit; self-running steps are silent here.
    if (e.Ballistic == 0) PlayRandomEntry(e, kSoundListHit, false);
  } else {
    e.InsFrame = 0;
    e.Ballistic = static_cast<std::int16_t>(e.Ballistic - 1);
    if (e.Ballistic > 0) PlayRandomEntry(e, kSoundListDed, false);
  }
  // Reaching StartRepeatFrame by hits starts the self-running passes. With frame 3 and Loops 2,
  // the third hit sets Ballistic to 2, the next wrap leaves 1, and one more full pass leaves 0, so
  // the prop waits for hits again.
  if (e.Ballistic == 0 && e.InsFrame == e.StartRepeatFrame) e.Ballistic = e.Loops;
  if (!a.modelFrames && a.insSound[0] && e.InsFrame < a.insLength[0]) {
    const int voice = a.insSound[0][e.InsFrame];
    // An entry of -1 means the step just entered has no sound; a missing volume table counts as
    // 100 percent.
    if (voice != -1) {
      const int percent = a.insSoundParam1[0] ? a.insSoundParam1[0][e.InsFrame] : 100;
      Hooks().playVoice(voice, ScaleSoundVolume(percent), PanFromScreenX(ViewOf(e).screenX), 0);
    }
  }
  const LevelObjectDef* o = play::ObjectOf(e);
  if (o && o->JoinedAnimaCount > 0 && o->JoinedAnimaValue == e.InsFrame) StartPower(o->JoinedAnimaObject);
}

// A hit brings Power to 0 and the cycle then runs unaided; setting Power to 20 at its end stops it
// until the next hit.
void UpdateOneCycle(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const int count = FlyCount(a);
  if (e.FlyFrame < 0 || e.FlyFrame >= kFlyStepCount) e.FlyFrame = 0;
  PlaceUnmirrored(slot, e, FlySlot(a, a.modelFrames ? 0 : e.FlyFrame));
  if (!Gate() || e.Power != 0 || !AnimationStep(e.Tempo)) return;
  // The start partner is released as frame 0 ends, the end partner once the cycle is through.
  if (e.FlyFrame == 0 && e.JoinedStartObject != -1) StartPower(e.JoinedStartObject);
  e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
  if (a.modelFrames) {
    if (drawing::StepElementFrameAnim(slot)) {
      e.FlyFrame = 0;
      e.Power = 20;
      StartPower(e.JoinedEndObject);
    }
  } else if (e.FlyFrame >= count) {
    e.FlyFrame = 0;
    e.Power = 20;
    // RNDDESTROYABLE below 1 would divide by zero: it counts as 1.
    const int n = e.RndDestroyable < 1 ? 1 : e.RndDestroyable;
    // The end partner starts one time in n: 4 gives a quarter of the cycles, 1 gives all without a
    // draw.
    if ((n == 1 || os::Rand() % n == 0) && e.JoinedEndObject != -1) StartPower(e.JoinedEndObject);
  }
  // A killer prop burns as it enters frames 4, 9, 14 and so on, in a strip 200 wide around the
  // sprite's left edge and 370 down from its top.
  if (e.KillerFlag && (e.FlyFrame + 1) % 5 == 0) {
    const SpriteView v = ViewOf(e);
    shooting::BurnElementsInRect(v.screenX - 100, v.screenY, v.screenX + 100, v.screenY + 370, 1);
  }
  if (e.FlyFrame == 1) PlayRandomEntry(e, kSoundListHit, true);
}

void UpdateCycle(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  if (e.FlyFrame < 0 || e.FlyFrame >= kFlyStepCount) e.FlyFrame = 0;
  PlaceUnmirrored(slot, e, FlySlot(a, e.FlyFrame));
  if (!Gate() || e.Power != 0) return;
  // Power is never raised again here, so once hit the prop cycles without end.
  if (AnimationStep(e.Tempo)) {
    if (a.modelFrames) {
      drawing::StepElementFrameAnim(slot);
    } else {
      e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
      if (e.FlyFrame >= FlyCount(a)) e.FlyFrame = 0;
    }
  }
  const int n = ListCount(e, kSoundListFly);
  // The voice is started once, at volume 0; the steering below then sets volume and pan on each
  // running tick, so the sound follows the sprite's place on screen.
  if (e.StepSoundOn == 0 && n > 0) {
    e.StepSoundOn = 1;
    e.FlySoundIndex = static_cast<std::int16_t>(os::Rand() % n);
    e.StepSoundVoice = a.sounds[kSoundListFly].ids[e.FlySoundIndex];
    Hooks().playVoice(e.StepSoundVoice, 0, 128, 0);
  }
  std::int32_t volume = 0, pan = 0;
  if (e.StepSoundOn == 1 && EntryPanVolume(e, kSoundListFly, &volume, &pan)) SteerVoice(e, volume, pan);
}

// Speed is the strength of the spin. It is added to FallSpeedX each running tick and falls by 1
// per animation step, so the wheel slows down until Power 20 halts it.
void UpdateFewCycleDec(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const int count = PlaceSpinner(slot, e, a);
  if (!Gate()) return;
  // Strength 71 throws the spinner off its stand.
  if (e.Speed == 71) {
    e.Ballistic = 1;
    e.DropStep = -5;
  }
  if (e.Ballistic == 1) {
    e.Y += static_cast<float>(e.DropStep);
    e.X += 2.0f;
    // DropStep grows by 1 every third tick, so from -5 the spinner rises for about 15 ticks before
    // it falls.
    if (PlayState.LogicTick % 3 == 0) e.DropStep = static_cast<std::int16_t>(e.DropStep + 1);
    if (e.Y > 1500.0f) e.Active = 0;
  }
  // The flight above goes on even when the spin has ended.
  if (e.Power != 0) return;
  if (e.FallSpeedX / 10 > 0) {
    // Ten units of FallSpeedX make one frame and the remainder is dropped: Speed 25 turns 2 frames
    // a tick, Speed 4 needs three ticks for one frame.
    const int n = e.FallSpeedX / 10;
    e.FlyFrame = static_cast<std::int16_t>(Wrap(e.FallSide == 0 ? e.FlyFrame + n : e.FlyFrame - n, count));
    e.FallSpeedX = 0;
  }
  if (AnimationStep(e.Tempo)) {
    e.Speed = static_cast<std::int16_t>(e.Speed - 1);
    if (e.Speed < 1) e.Power = 20;
  }
  e.FallSpeedX = static_cast<std::int16_t>(e.FallSpeedX + e.Speed);
  const int n = ListCount(e, kSoundListHit);
  if (n > 0) {
    // InsFrame counts running ticks here, so the sound starts on the first one and is merely
    // steered afterwards.
    if (e.InsFrame == 0) {
      e.StepSoundOn = 1;
      e.FlySoundIndex = static_cast<std::int16_t>(os::Rand() % n);
      e.StepSoundVoice = a.sounds[kSoundListHit].ids[e.FlySoundIndex];
      Hooks().playVoice(e.StepSoundVoice, ScaleSoundVolume(a.soundParams[kSoundListHit].param1[e.FlySoundIndex]),
                        PanFromScreenX(ViewOf(e).screenX), 0);
    }
    std::int32_t volume = 0, pan = 0;
    if (EntryPanVolume(e, kSoundListHit, &volume, &pan) && volume >= 0) SteerVoice(e, volume, pan);
  }
  e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
}

void UpdateSpeedupDec(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  // Each picture lasts 50 units for a finer turn: 8 pictures give a range of 400, and position 125
  // shows picture 2.
  const int range = 50 * FlyCount(a);
  e.FlyFrame = static_cast<std::int16_t>(Wrap(e.FlyFrame, range));
  PlaceUnmirrored(slot, e, FlySlot(a, e.FlyFrame / 50));
  if (!Gate()) return;
  if (e.FallSpeedX > 0) {
    e.FlyFrame = static_cast<std::int16_t>(Wrap(e.FlyFrame + e.FallSpeedX, range));
    e.FallSpeedX = 0;
  }
  if (AnimationStep(e.Tempo)) {
    e.Speed = static_cast<std::int16_t>(e.Speed - 2);
    if (e.Speed < 51) e.DropStep = 0;
    // The spin slows by 2 a step but never below 16, about three ticks a picture, so this spinner
    // doesn't come to rest.
    if (e.Speed < 17) e.Speed = 16;
  }
  e.FallSpeedX = static_cast<std::int16_t>(e.FallSpeedX + e.Speed);
}

// A wheel with a heavy side: frame 0 is its lowest point and half the count its highest. It loses
// speed climbing, gains it descending, and swings back and forth until it rests at frame 0.
void UpdateDecGravity(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  const int count = PlaceSpinner(slot, e, a);
  if (!Gate() || e.Power != 0) return;
  bool loop = false;
  // A stalled wheel enters as well, since the gain of 3 below is what sets it moving again.
  if (e.FallSpeedX / 10 > 0 || e.Speed == 0) {
    const int n = e.FallSpeedX / 10;
    int anim = e.FlyFrame;
    const int half = count / 2;
    if (e.FallSide == 0) {
      anim += n;
      if (anim >= count) {
        anim = Wrap(anim, count);
        // Passing frame 0 at a speed above 20 counts as a full loop and plays a hit sound.
        loop = e.Speed > 20;
      }
      // Turning forward, the first half is the climb and costs 4, the second is the descent and
      // gives 3; the other direction mirrors this. With 20 frames the top is frame 10, where
      // nothing changes.
      if (anim < half)
        e.Speed = static_cast<std::int16_t>(e.Speed - 4);
      else if (anim > half)
        e.Speed = static_cast<std::int16_t>(e.Speed + 3);
    } else {
      anim -= n;
      if (anim < 0) {
        anim = Wrap(anim, count);
        loop = e.Speed > 20;
      }
      if (anim > half)
        e.Speed = static_cast<std::int16_t>(e.Speed - 4);
      else if (anim < half)
        e.Speed = static_cast<std::int16_t>(e.Speed + 3);
    }
    e.FlyFrame = static_cast<std::int16_t>(anim);
    e.FallSpeedX = 0;
  }
  if (e.Speed != 0 && AnimationStep(e.Tempo)) {
    e.Speed = static_cast<std::int16_t>(e.Speed - 1);
    if (e.Speed < 1) {
      // Out of speed at the lowest point, the wheel stops for good until the next hit; anywhere
      // else it reverses and rolls back.
      if (e.FlyFrame == 0) e.Power = 20;
      e.FallSide = e.FallSide ? 0 : 1;
      e.Speed = 0;
    }
  }
  e.FallSpeedX = static_cast<std::int16_t>(e.FallSpeedX + e.Speed);
  std::int32_t volume = 0, pan = 0;
  const int n = ListCount(e, kSoundListHit);
  if (n > 0) {
    if (loop) {
      e.FlySoundIndex = static_cast<std::int16_t>(os::Rand() % n);
      e.StepSoundVoice = a.sounds[kSoundListHit].ids[e.FlySoundIndex];
      EntryPanVolume(e, kSoundListHit, &volume, &pan);
      Hooks().playVoice(e.StepSoundVoice, volume, pan, 0);
    }
    EntryPanVolume(e, kSoundListHit, &volume, &pan);
  }
  e.InsFrame = static_cast<std::int16_t>(e.InsFrame + 1);
  // A volume of 0, also the result when no entry was chosen yet, leaves the voice alone.
  if (volume > 0) SteerVoice(e, volume, pan);
}

}  // namespace behaviour

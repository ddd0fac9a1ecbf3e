// Standing props: STAY absorbs hits and sets off its linked element; STAY_CYCLE animates, sounds and falls when hit.
#include "world/behaviour/props.h"

#include "os/rand.h"
#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/drawing/scene_draw.h"
#include "world/level/rules.h"
#include "world/play/game_event.h"
#include "world/play/state.h"

namespace behaviour {

namespace {

// A slot outside the table in use gives null, so a joined field or name lookup that leads nowhere
// is skipped by the pointer tests in the callers.
Element* Linked(int slot) { return slot >= 0 && slot < Elements.ElementCount ? &ElementTable[slot] : nullptr; }

// An index outside the list falls back to entry 0, and a prop without fly frames gets frame 0.
int FlyFrame(const ActorDef& a, int index) {
  if (a.flyCount <= 0) return 0;
  if (index < 0 || index >= a.flyCount) index = 0;
  return a.flyFrames[index];
}

}  // namespace

void UpdateStay(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  Hooks().placeElementSprite(slot, FlyFrame(a, 0), false);
  if (PlayState.MenuOverlay) return;
  if (e.Power != 0) return;
  // Power 0 is the signal for a hit. Re-arming it at once lets one hit be handled in one pass.
  e.Power = 20;
  // Loops is the number of hits still absorbed. With Loops 2, two hits make a sound, and the third
  // reaches this branch and sets off the linked element.
  if (e.Loops <= 0) {
    if (e.HideAfterUse) e.X = -10000.0f;
    if (Element* c = Linked(e.JoinedEndObject)) c->Power = 0;
    return;
  }
  e.Loops = static_cast<std::int16_t>(e.Loops - 1);
  const ActorSoundList& hit = a.sounds[kSoundListHit];
  if (hit.count > 0) {
    PlayListSound(e, kSoundListHit, e.StepSoundOn);
    // The index stops at the last entry, so a list of three sounds plays 0, 1, 2, 2 and so on.
    if (e.StepSoundOn < hit.count - 1) e.StepSoundOn = static_cast<std::int16_t>(e.StepSoundOn + 1);
  }
}

void UpdateStayCycle(int slot) {
  Element& e = ElementTable[slot];
  const ActorDef& a = ActorRef(e);
  Hooks().placeElementSprite(slot, FlyFrame(a, e.FlyFrame), false);
  const ActorSoundList& fly = a.sounds[kSoundListFly];
  // StepSoundOn is the latch that starts the loop sound once, shortly before the fade-in has run
  // out.
  if (e.StepSoundOn == 0 && fly.count > 0 && Timer.SceneFadeInCountdown < 20) {
    e.StepSoundOn = 1;
    e.FlySoundIndex = static_cast<std::int16_t>(os::Rand() % fly.count);
    e.StepSoundVoice = fly.ids[e.FlySoundIndex];
    Hooks().playVoice(e.StepSoundVoice, 64, 128, 0);
  }
  if (e.StepSoundOn == 1 && e.FlySoundIndex >= 0 && e.FlySoundIndex < kActorSoundEntries) {
    std::int32_t volume = 0, pan = 0;
    // Worked out again on each pass, so the sound follows the prop across the screen.
    ComputePanVolume(a.soundParams[kSoundListFly].param1[e.FlySoundIndex], ViewOf(e).screenX,
                     a.soundParams[kSoundListFly].param2[e.FlySoundIndex], &volume, &pan);
    Hooks().setVoiceVolume(e.StepSoundVoice + 0x200, volume);
    Hooks().setVoicePan(e.StepSoundVoice + 0x200, pan);
  }
  if (PlayState.MenuOverlay || Timer.SceneFadeInCountdown != 0) return;
  if (e.Power == 0) {
    e.FallSpeedX = static_cast<std::int16_t>(os::Rand() % 5 - 2);
    e.FallSpeedY = -7;
    // With -1 the prop counts as falling, which keeps the hit branch from running again.
    e.Power = -1;
    // The counter rises only on levels with this trait, and just the fourth hit brings CZOP down.
    if (level::LevelTraits().fourPropHitsFellCzop && ++BehaviourValues.Level1PropHits == 4) {
      if (Element* czop = Linked(spawning::FindElementByName("CZOP"))) {
        czop->FallSpeedX = 2;
        czop->FallSpeedY = -7;
        czop->Power = -1;
      }
      BehaviourValues.CzopFallen = 1;
      BehaviourValues.LevelKillCounters[kKillLevelOneProp] = 1;
    }
    const ActorSoundList& hit = a.sounds[kSoundListHit];
    if (hit.count > 0) PlayListSound(e, kSoundListHit, os::Rand() % hit.count);
    // Links that are already at 0 or falling are left alone, so two props joined to each other
    // don't keep setting each other off.
    for (int link : {e.JoinedStartObject, e.JoinedStart2Object})
      if (Element* l = Linked(link); l && l->Power > 0) l->Power = 0;
  }
  const bool falling = e.Power == -1;
  if (falling) {
    e.X += static_cast<float>(e.FallSpeedX) * PlayState.ShellFlags.TickScale;
    e.Y += static_cast<float>(e.FallSpeedY) * PlayState.ShellFlags.TickScale;
    // Gravity adds 1 on even logic ticks. From -7 the rise ends after seven such steps, about 14
    // ticks, and then the prop drops.
    if (PlayState.ShellFlags.TickAdvanced && PlayState.LogicTick % 2 == 0)
      e.FallSpeedY = static_cast<std::int16_t>(e.FallSpeedY + 1);
    if (e.Y > 800.0f && IsAuthority()) (void)play::QueueApplyEvent(kEventAction, slot, kActionNothing, kNoValue);
  }
  // A falling prop animates at tempo 1 in place of its own tempo.
  if (!AnimationStep(falling ? 1 : e.Tempo)) return;
  e.FlyFrame = static_cast<std::int16_t>(e.FlyFrame + 1);
  if (e.FlyFrame >= a.flyCount) e.FlyFrame = 0;
  if (a.modelFrames) drawing::StepElementFrameAnim(slot);
}

}  // namespace behaviour

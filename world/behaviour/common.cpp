// What the behaviour steps share: the animation gate, placement and positional sound.
#include "world/behaviour/common.h"

#include <cstdlib>

#include "os/rand.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "world/level/layers.h"
#include "world/play/state.h"

namespace behaviour {

// The product is truncated, so base 6 at rate 50 gives 3, while base 6 at rate 10 gives 0 and is
// raised to 1. Rate 100 returns the base unchanged, before the floor of 1 is applied.
int RatePeriod(int base, int rate) {
  const int p = rate == 100 ? base : base * rate / 100;
  return p < 1 ? 1 : p;
}

bool AnimationStep(int period) {
  // Zero would divide by zero in the modulo below, and a negative period would turn into a huge
  // unsigned one.
  if (period < 1) period = 1;
  return PlayState.ShellFlags.TickAdvanced && PlayState.LogicTick % static_cast<std::uint64_t>(period) == 0;
}

bool PlaceFlyer(Element& e, int frameSlot) {
  return Hooks().placeSprite(e.SpriteObjectSlot, static_cast<int>(e.X), static_cast<int>(e.Y), e.Depth,
                             std::abs(frameSlot), e.Speed > 0);
}

int FrontBankOffset(Element& e) {
  if (!e.FlyFront) return 0;
  int band = e.Depth / 10;
  // Depths outside 0 to 99 share the end banks. Depth 37 with 8 model frames gives band 3 and an
  // offset of 24 slots.
  band = band < 0 ? 0 : (band > 9 ? 9 : band);
  e.DepthBand = static_cast<std::int16_t>(band);
  return ActorRef(e).modelFrameCount * band;
}

SpriteView ViewOf(const Element& e) { return Hooks().spriteView(e.SpriteObjectSlot); }
void SetSprite(const Element& e, SpriteField field, int value) { Hooks().setSprite(e.SpriteObjectSlot, field, value); }

int PlayListSound(const Element& e, int list, int index, int width) {
  const ActorDef& a = ActorRef(e);
  const ActorSoundList& s = a.sounds[list];
  // An index past the list or its storage plays nothing and returns 0. A negative width means the
  // entry's own param2 is used instead.
  if (index < 0 || index >= s.count || index >= kActorSoundEntries) return 0;
  std::int32_t volume = 0, pan = 0;
  ComputePanVolume(a.soundParams[list].param1[index], ViewOf(e).screenX,
                   width >= 0 ? width : a.soundParams[list].param2[index], &volume, &pan);
  Hooks().playVoice(s.ids[index], volume, pan, 0);
  return s.ids[index];
}

void PlaySetCry(const Element& e, const VoiceSet& set) {
  // Both ends belong to the set: 10 to 12 gives n = 3. An empty or reversed set returns before the
  // modulo.
  const int n = set.last - set.first + 1;
  if (set.first < 0 || n <= 0) return;
  const int voice = set.first + os::Rand() % n;
  Hooks().playVoice(voice, SoundSettings.SoundVolume, PanFromScreenX(ViewOf(e).screenX), 0);
}

void PlayPositional(Element& e, int voice, int volume, int width) {
  std::int32_t v = 0, pan = 0;
  ComputePanVolume(volume, ViewOf(e).screenX, width, &v, &pan);
  Hooks().playVoice(voice, v, pan, 0);
  e.StepSoundOn = 1;
  e.StepSoundVoice = static_cast<std::int16_t>(voice);
  // The volume is kept as it was before positioning, so SteerPositional works from the source
  // value each time and the reductions do not add up.
  e.StepSoundVolume = static_cast<std::int16_t>(volume);
}

void SteerPositional(Element& e, int width) {
  if (e.StepSoundOn != 1) return;
  const int handle = e.StepSoundVoice + 0x200;
  // Once bit 0x40 is clear the flag is dropped, and later calls return at once until
  // PlayPositional sets it again.
  if (!(Hooks().voiceStatus(handle) & 0x40)) {
    e.StepSoundOn = 0;
    return;
  }
  std::int32_t v = 0, pan = 0;
  ComputePanVolume(e.StepSoundVolume, ViewOf(e).screenX, width, &v, &pan);
  Hooks().setVoiceVolume(handle, v);
  Hooks().setVoicePan(handle, pan);
}

int MainLayerDepth() {
  return Layers.MainLayer >= 0 && Layers.MainLayer < Layers.LayerCount ? LayerTable[Layers.MainLayer].Depth : 0;
}

void BehaviourTrace(const char* what, int slot, int value) {
  DebugTrace("behaviour: %s (element %d, %d)", what, slot, value);
}

}  // namespace behaviour

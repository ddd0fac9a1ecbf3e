// The element step: the hidden check, the loop sound, the ACTION dispatch, and the start values of an ACTION change.
#include "world/behaviour/step.h"

#include <cstdlib>

#include "os/rand.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "world/behaviour/common.h"
#include "world/behaviour/pickers.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"

// --- Shared helpers ------------------------------------------------------------

int RatePeriod(int base, int rate) {
  const int p = rate == 100 ? base : base * rate / 100;
  return p < 1 ? 1 : p;
}

bool AnimationStep(int period) {
  if (period < 1) period = 1;
  return TickAdvanced && LogicTick % static_cast<std::uint64_t>(period) == 0;
}

bool PlaceFlyer(Element& e, int frameSlot) {
  return Hooks().placeSprite(e.SpriteObjectSlot, static_cast<int>(e.X), static_cast<int>(e.Y), e.Depth,
                             std::abs(frameSlot), e.Speed > 0);
}

SpriteView ViewOf(const Element& e) { return Hooks().spriteView(e.SpriteObjectSlot); }
void SetSprite(const Element& e, SpriteField field, int value) { Hooks().setSprite(e.SpriteObjectSlot, field, value); }

int PlayListSound(const Element& e, int list, int index, int width) {
  const ActorDef& a = ActorRef(e);
  const ActorSoundList& s = a.sounds[list];
  if (index < 0 || index >= s.count || index >= kActorSoundEntries) return 0;
  std::int32_t volume = 0, pan = 0;
  ComputePanVolume(a.soundParams[list].param1[index], ViewOf(e).screenX,
                   width >= 0 ? width : a.soundParams[list].param2[index], &volume, &pan);
  Hooks().playVoice(s.ids[index], volume, pan, 0);
  return s.ids[index];
}

void PlaySetCry(const Element& e, const VoiceSet& set) {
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
  e.StepSoundVolume = static_cast<std::int16_t>(volume);
}

void SteerPositional(Element& e, int width) {
  if (e.StepSoundOn != 1) return;
  const int handle = e.StepSoundVoice + 0x200;
  if (!(Hooks().voiceStatus(handle) & 0x40)) {
    e.StepSoundOn = 0;
    return;
  }
  std::int32_t v = 0, pan = 0;
  ComputePanVolume(e.StepSoundVolume, ViewOf(e).screenX, width, &v, &pan);
  Hooks().setVoiceVolume(handle, v);
  Hooks().setVoicePan(handle, pan);
}

void BehaviourTrace(const char* what, int slot, int value) {
  DebugTrace("behaviour: %s (element %d, %d)", what, slot, value);
}

// --- The pass ------------------------------------------------------------------

void UpdateAllElements() {
  DebugLineCount = 0;
  for (int slot = 0; slot < ElementCount && slot < kElementCount; ++slot) UpdateElement(slot);
}

void UpdateElement(int slot) {
  if (slot < 0 || slot >= kElementCount) return;
  Element& e = ElementTable[slot];
  // A free slot has no actor to read.
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefCount) return;
  if (e.Hidden) {
    SetSprite(e, SpriteField::Visible, 0);
    return;
  }
  if (e.PermSoundCount > 0) Hooks().loopSound(slot);
  switch (e.Action) {
    case kActionNothing:
      e.X = e.Y = 10000.0f;
      SetSprite(e, SpriteField::Visible, 0);
      break;
    case kActionFly: UpdateFly(slot); break;
    case kActionInsertion: UpdateInsertion(slot); break;
    case kActionAvoid: UpdateAvoid(slot); break;
    case kActionTurnBack: UpdateTurnBack(slot); break;
    case kActionFallDown: UpdateFallDown(slot); break;
    case kActionAngel: UpdateAngel(slot); break;
    case kActionStay: UpdateStay(slot); break;
    case kActionStayCycle: UpdateStayCycle(slot); break;
    case kActionByShootOne: UpdateShootableElement(slot); break;
    case kActionSight: UpdateSight(slot); break;
    case kActionSightMask: UpdateSightMask(slot); break;
    case kActionSnow: UpdateSnow(slot); break;
    case kActionEgg: UpdateEgg(slot); break;
    case kActionBurnSmoke: UpdateBurnSmoke(slot); break;
    case kActionSpecial: UpdateSpecial(slot); break;
    case kActionInterface: UpdateInterface(slot); break;
    case kActionSynchroTo: UpdateSynchroTo(slot); break;
    case kActionByShootByStep: UpdateByStep(slot); break;
    case kActionByShootOneCycle: UpdateOneCycle(slot); break;
    case kActionByShootCycle: UpdateCycle(slot); break;
    case kActionByShootFewCycleDec: UpdateFewCycleDec(slot); break;
    case kActionByShootSpeedupDec: UpdateSpeedupDec(slot); break;
    case kActionByShootDecGravity: UpdateDecGravity(slot); break;
    default: break;  // the idle values step elsewhere or not at all
  }
}

// --- ACTION start values --------------------------------------------------------

namespace {

bool RecipeValid(std::int32_t index, int count, const std::int16_t* lengths) {
  return index >= 0 && index < count && lengths[index] > 0;
}

}  // namespace

void StartElementAction(int slot, std::int32_t b, std::int32_t c) {
  if (slot < 0 || slot >= ElementCount || slot >= kElementCount) {
    BehaviourTrace("ACTION for no element", slot, b);
    return;
  }
  Element& e = ElementTable[slot];
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefCount) return;
  if (b < 0 || b > kActionSynchroTo) {
    BehaviourTrace("ACTION out of range", slot, b);
    return;
  }
  const ActorDef& a = ActorRef(e);
  if (b == kActionNothing) {
    e.Action = kActionNothing;
    if (e.CarrierIndex >= 0) {
      const int carried = e.CarrierIndex + 3 * e.CarryChoice;
      if (carried >= 0 && carried < ElementCount) ElementTable[carried].X = 10000.0f;
    }
    return;
  }
  if (e.Action == kActionFallDown || e.Action == kActionBurned) return;
  // A recipe that does not exist would be read past its table: refuse it here.
  if ((b == kActionInsertion && !RecipeValid(c, a.insCount, a.insLength)) ||
      (b == kActionAvoid && !RecipeValid(c, a.avoCount, a.avoLength)) ||
      (b == kActionTurnBack && !RecipeValid(c, a.turnCount, a.turnLength)) ||
      (b == kActionEscapeBack && !RecipeValid(0, a.turnCount, a.turnLength))) {
    BehaviourTrace("ACTION names no recipe", slot, c);
    return;
  }
  e.Action = static_cast<std::int16_t>(b);
  switch (b) {
    case kActionFly:
      e.FlyFrame = 0;
      e.Speed = static_cast<std::int16_t>(c);
      SetSprite(e, SpriteField::Mirror, c >= 1);
      break;
    case kActionFlyDown:
      e.Action = kActionFly;
      e.DropStep = static_cast<std::int16_t>(c);
      e.SpeedFactor = 1.0f;
      break;
    case kActionInsertion:
      e.InsFrame = 0;
      e.InsRecipe = static_cast<std::int16_t>(c);
      e.FallSpeedY = 0;
      e.FallSpeedYTenths = 0;
      break;
    case kActionAvoid:
      e.AvoidFrame = 0;
      e.SpeedFactor = static_cast<float>(e.Tempo) / 3.0f;
      e.AvoidRecipe = static_cast<std::int16_t>(c);
      break;
    case kActionFallDown:
      e.DeathFrame = 0;
      e.DeathRecipe = static_cast<std::int16_t>(c & 0xFF);
      e.FallSpeedY = -6;
      e.FallSpeedYTenths = -60;
      e.FallSpeedX = e.Speed;
      CollectLinkedCartridge(slot, (c >> 8) & 0xFF);
      e.TakePending = 1;
      break;
    case kActionAngel:
      e.DeathFrame = 0;
      e.AngelFrame = 0;
      e.FallSpeedX = static_cast<std::int16_t>(c);
      e.FallSpeedY = -20;
      e.FallSpeedYTenths = -200;
      e.TakePending = 1;
      break;
    case kActionTurnBack:
      e.TurnFrame = 0;
      e.Turned = 0;
      e.TurnRecipe = static_cast<std::int16_t>(c);
      break;
    case kActionEscapeBack:
      e.Action = kActionTurnBack;
      e.TurnFrame = 0;
      e.TurnRecipe = 0;
      e.SpeedFactor = 1.2f;
      e.TurnSoundPending = 1;
      e.Turned = 0;
      break;
    case kActionBurned:
      e.Action = kActionFallDown;
      e.DeathFrame = 0;
      e.FallSpeedX = e.Speed;
      e.FallSpeedY = -12;
      e.FallSpeedYTenths = -120;
      e.DeathRecipe = static_cast<std::int16_t>(c & 0xFF);
      if (a.burnable) SetSprite(e, SpriteField::Darkened, 1);
      SetSprite(e, SpriteField::ClearCache, 1);
      CollectLinkedCartridge(slot, (c >> 8) & 0xFF);
      e.TakePending = 1;
      break;
    default: break;
  }
}

// --- Pickers --------------------------------------------------------------------

namespace {

const ActorDef* PickerActor(int slot) {
  if (slot < 0 || slot >= ElementCount || slot >= kElementCount) return nullptr;
  const Element& e = ElementTable[slot];
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefCount) return nullptr;
  return &ActorRef(e);
}

int PickWords(int slot, std::uint32_t mask, bool shares, int family) {
  const ActorDef* a = PickerActor(slot);
  if (!a) return -1;
  std::uint16_t words[kPickerScratchSize];
  int count = 0;
  if (family == 0) {
    count = a->insCount < kInsRecipeSlots ? a->insCount : kInsRecipeSlots;
    for (int i = 0; i < count; ++i) words[i] = a->insFlags[i];
    return PickRecipe(words, count, mask, shares, kInsRandomBit);
  }
  if (family == 1) {
    count = a->avoCount < kAvoRecipeCount ? a->avoCount : kAvoRecipeCount;
    for (int i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>(a->avoKind[i]);
    return PickRecipe(words, count, mask, shares, kAvoRandomBit);
  }
  count = a->dedCount < kDedRecipeCount ? a->dedCount : kDedRecipeCount;
  for (int i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>(a->dedKind[i]);
  return PickRecipe(words, count, mask, shares, kDedRandomBit);
}

}  // namespace

int PickTypeAnimation1(int slot, std::uint32_t mask) { return PickWords(slot, mask, false, 0); }
int PickTypeAnimation2(int slot, std::uint32_t mask) { return PickWords(slot, mask, true, 0); }
int PickTypeAnimation3(int slot, std::uint32_t mask) { return PickWords(slot, mask, false, 1); }
int PickTypeAnimation4(int slot, std::uint32_t mask) { return PickWords(slot, mask, true, 1); }
int PickTypeAnimation5(int slot, std::uint32_t mask) { return PickWords(slot, mask, false, 2); }
int PickTypeAnimation6(int slot, std::uint32_t mask) { return PickWords(slot, mask, true, 2); }

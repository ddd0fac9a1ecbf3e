// The element step: the hidden check, the loop sound, the ACTION dispatch, and the start values of an ACTION change.
#include "world/behaviour/step.h"

#include <cstdlib>

#include "os/rand.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "world/behaviour/action_start.h"
#include "world/behaviour/common.h"
#include "world/behaviour/falling.h"
#include "world/behaviour/flyers.h"
#include "world/behaviour/hit_props.h"
#include "world/behaviour/pickers.h"
#include "world/behaviour/pools.h"
#include "world/behaviour/props.h"
#include "world/behaviour/shootable.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

// --- The pass ------------------------------------------------------------------

namespace behaviour {

void UpdateAllElements() {
  BehaviourValues.DebugLineCount = 0;
  for (int slot = 0; slot < Elements.ElementCount && slot < kElementCount; ++slot) UpdateElement(slot);
}

void UpdateElement(int slot) {
  if (slot < 0 || slot >= kElementCount) return;
  Element& e = ElementTable[slot];
  // A free slot has no actor to read.
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return;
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

// A recipe that does not exist would be read past its table: an ACTION naming one is refused.
bool NamesExistingRecipe(const ActorDef& a, std::int32_t b, std::int32_t c) {
  return !((b == kActionInsertion && !RecipeValid(c, a.insCount, a.insLength)) ||
           (b == kActionAvoid && !RecipeValid(c, a.avoCount, a.avoLength)) ||
           (b == kActionTurnBack && !RecipeValid(c, a.turnCount, a.turnLength)) ||
           (b == kActionEscapeBack && !RecipeValid(0, a.turnCount, a.turnLength)));
}

// NOTHING: the element leaves the scene, and what it carries with it.
void StopElement(Element& e) {
  e.Action = kActionNothing;
  if (e.CarrierIndex >= 0) {
    const int carried = e.CarrierIndex + 3 * e.CarryChoice;
    if (carried >= 0 && carried < Elements.ElementCount) ElementTable[carried].X = 10000.0f;
  }
}

// A burned element falls by its death recipe, thrown higher, darkened when the actor burns.
void StartBurned(int slot, Element& e, const ActorDef& a, std::int32_t c) {
  if (a.burnable) SetSprite(e, SpriteField::Darkened, 1);
  SetSprite(e, SpriteField::ClearCache, 1);
  StartDeathFall(slot, e, c, kBurnedThrowUp);
}

void StartValues(int slot, Element& e, const ActorDef& a, std::int32_t b, std::int32_t c) {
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
    case kActionFallDown: StartDeathFall(slot, e, c, kShotThrowUp); break;
    case kActionAngel: StartAngelRise(e, static_cast<std::int16_t>(c)); break;
    case kActionTurnBack:
      e.TurnFrame = 0;
      e.Turned = 0;
      e.TurnRecipe = static_cast<std::int16_t>(c);
      break;
    case kActionEscapeBack: StartEscapeBack(e); break;
    case kActionBurned: StartBurned(slot, e, a, c); break;
    default: break;
  }
}

}  // namespace

void StartElementAction(int slot, std::int32_t b, std::int32_t c) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) {
    BehaviourTrace("ACTION for no element", slot, b);
    return;
  }
  Element& e = ElementTable[slot];
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return;
  if (b < 0 || b > kActionSynchroTo) {
    BehaviourTrace("ACTION out of range", slot, b);
    return;
  }
  const ActorDef& a = ActorRef(e);
  if (b == kActionNothing) {
    StopElement(e);
    return;
  }
  if (e.Action == kActionFallDown || e.Action == kActionBurned) return;
  if (!NamesExistingRecipe(a, b, c)) {
    BehaviourTrace("ACTION names no recipe", slot, c);
    return;
  }
  e.Action = static_cast<std::int16_t>(b);
  StartValues(slot, e, a, b, c);
}

// --- Pickers --------------------------------------------------------------------

namespace {

const ActorDef* PickerActor(int slot) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return nullptr;
  const Element& e = ElementTable[slot];
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return nullptr;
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

}  // namespace behaviour

// The start values of an ACTION.
#include "world/behaviour/action_start.h"

#include "world/behaviour/common.h"
#include "world/level/object.h"
#include "world/scoring/points.h"

namespace behaviour {

namespace {

// How fast a dying element is thrown up, in pixels a tick.
constexpr std::int16_t kShotThrowUp = 6;
constexpr std::int16_t kBurnedThrowUp = 12;

// Event parameters are 32-bit; the fields they land in hold 16 bits.
std::int16_t Narrow(std::int32_t v) { return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// NOTHING: the element leaves the scene, and what it carries with it.
void StopElement(int slot, Element& e) {
  e.Action = kActionNothing;
  if (e.CarrierIndex < 0) return;
  const int carried = e.CarrierIndex + 3 * e.CarryChoice;
  if (carried >= 0 && carried < Elements.ElementCount && carried < kElementCount)
    ElementTable[carried].X = 10000.0f;
  else
    BehaviourTrace("carried element out of range", slot, carried);
}

// FALL_DOWN at the element's speed by the death recipe in c's low byte; the cartridge it carries goes to the player
// in c's next byte.
void StartDeathFall(int slot, Element& e, std::int32_t c, std::int16_t throwUp) {
  e.Action = kActionFallDown;
  e.DeathFrame = 0;
  e.DeathRecipe = static_cast<std::int16_t>(c & 0xFF);
  e.FallSpeedY = static_cast<std::int16_t>(-throwUp);
  e.FallSpeedYTenths = static_cast<std::int16_t>(-throwUp * 10);
  e.FallSpeedX = e.Speed;
  scoring::CollectLinkedCartridge(slot, (c >> 8) & 0xFF);
  e.TakePending = 1;
}

// ANGEL: the rise, drifting sideways by speedX a tick.
void StartAngelRise(Element& e, std::int16_t speedX) {
  e.DeathFrame = 0;
  e.AngelFrame = 0;
  e.FallSpeedX = speedX;
  e.FallSpeedY = -20;
  e.FallSpeedYTenths = -200;
  e.TakePending = 1;
}

// Escaping is turning back on the first turn recipe, a little faster.
void StartEscapeBack(Element& e) {
  e.Action = kActionTurnBack;
  e.TurnFrame = 0;
  e.TurnRecipe = 0;
  e.SpeedFactor = 1.2f;
  e.TurnSoundPending = 1;
  e.Turned = 0;
}

// A burned element falls by its death recipe, thrown higher, with the burnt look when the actor burns.
void StartBurned(int slot, Element& e, const ActorDef* a, std::int32_t c) {
  if (a && a->burnable) SetSprite(e, SpriteField::Darkened, 1);
  SetSprite(e, SpriteField::ClearCache, 1);
  StartDeathFall(slot, e, c, kBurnedThrowUp);
}

void StartValues(int slot, Element& e, const ActorDef* a, std::int32_t b, std::int32_t c) {
  switch (b) {
    case kActionFly:
      e.FlyFrame = 0;
      e.Speed = Narrow(c);
      SetSprite(e, SpriteField::Mirror, e.Speed >= 1);
      break;
    case kActionFlyDown:
      e.Action = kActionFly;
      e.DropStep = Narrow(c);
      e.SpeedFactor = 1.0f;
      break;
    case kActionInsertion:
      e.InsFrame = 0;
      e.InsRecipe = Narrow(c);
      e.FallSpeedY = 0;
      e.FallSpeedYTenths = 0;
      break;
    case kActionAvoid:
      e.AvoidFrame = 0;
      e.SpeedFactor = static_cast<float>(e.Tempo) / 3.0f;
      e.AvoidRecipe = Narrow(c);
      break;
    case kActionFallDown: StartDeathFall(slot, e, c, kShotThrowUp); break;
    case kActionAngel: StartAngelRise(e, Narrow(c)); break;
    case kActionTurnBack:
      e.TurnFrame = 0;
      e.Turned = 0;
      e.TurnRecipe = Narrow(c);
      break;
    case kActionEscapeBack: StartEscapeBack(e); break;
    case kActionBurned: StartBurned(slot, e, a, c); break;
    default: break;
  }
}

}  // namespace

void StartAction(int slot, std::int32_t b, std::int32_t c) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) {
    BehaviourTrace("ACTION for no element", slot, b);
    return;
  }
  Element& e = ElementTable[slot];
  if (b == kActionNothing) return StopElement(slot, e);
  if (e.Action == kActionFallDown || e.Action == kActionBurned) return;
  const ActorDef* a =
      e.ActorDefIndex >= 0 && e.ActorDefIndex < ActorDefs.ActorDefCount ? &ActorDefTable[e.ActorDefIndex] : nullptr;
  // A recipe the actor lacks is caught by the step that would play it.
  e.Action = Narrow(b);
  StartValues(slot, e, a, b, c);
}

}  // namespace behaviour

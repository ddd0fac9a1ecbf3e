// The start values of the death falls, the angel and the escape.
#include "world/behaviour/action_start.h"

#include "world/level/object.h"
#include "world/scoring/points.h"

namespace behaviour {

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

void StartAngelRise(Element& e, std::int16_t speedX) {
  e.DeathFrame = 0;
  e.AngelFrame = 0;
  e.FallSpeedX = speedX;
  e.FallSpeedY = -20;
  e.FallSpeedYTenths = -200;
  e.TakePending = 1;
}

void StartEscapeBack(Element& e) {
  e.Action = kActionTurnBack;
  e.TurnFrame = 0;
  e.TurnRecipe = 0;
  e.SpeedFactor = 1.2f;
  e.TurnSoundPending = 1;
  e.Turned = 0;
}

}  // namespace behaviour

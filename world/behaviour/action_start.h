// The start values of the death falls, the angel and the escape: the element step and an applied ACTION event give
// an element the same.
#pragma once
#include <cstdint>

#include "world/spawning/element.h"

namespace behaviour {

// How fast a dying element is thrown up, in pixels a tick.
constexpr std::int16_t kShotThrowUp = 6;
constexpr std::int16_t kBurnedThrowUp = 12;

// FALL_DOWN at the element's speed by the death recipe in c's low byte; the
// cartridge it carries goes to the player in c's next byte.
void StartDeathFall(int slot, Element& e, std::int32_t c, std::int16_t throwUp);
// ANGEL: the rise, drifting sideways by speedX a tick.
void StartAngelRise(Element& e, std::int16_t speedX);
// Escaping is turning back on the first turn recipe, a little faster.
void StartEscapeBack(Element& e);

}  // namespace behaviour

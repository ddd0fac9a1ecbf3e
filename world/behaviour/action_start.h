// The start values an ACTION gives an element: ApplyEvents runs them for every ACTION event.
#pragma once
#include <cstdint>

#include "world/spawning/element.h"

namespace behaviour {

// ACTION b with its parameter c for the element in `slot`. NOTHING always
// stops it; a dying element (FALL_DOWN, BURNED) ignores every other ACTION.
void StartAction(int slot, std::int32_t b, std::int32_t c);

}  // namespace behaviour

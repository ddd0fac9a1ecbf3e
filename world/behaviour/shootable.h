// The shootable element step: placement, gauges, declarative motions, the run and step gates, then the recipe
// interpreter.
#pragma once

namespace behaviour {

void UpdateShootableElement(int slot);

}  // namespace behaviour

// The element step: one behaviour step per element and tick, dispatched on ACTION, and the start values of an ACTION
// change.
#pragma once
#include <cstdint>

namespace behaviour {

// Every slot below ElementCount, in slot order.
void UpdateAllElements();
void UpdateElement(int slot);

// The start values an ACTION event gives an element (b the new ACTION, c its
// parameter); ApplyEvents calls it for type 0. A b outside 0..34, or a recipe
// parameter that names no recipe of the actor, is refused with a trace line.
void StartElementAction(int slot, std::int32_t b, std::int32_t c);

// The pickers over an element's actor (-1 when nothing qualifies).
int PickTypeAnimation1(int slot, std::uint32_t mask);
int PickTypeAnimation2(int slot, std::uint32_t mask);
int PickTypeAnimation3(int slot, std::uint32_t mask);
int PickTypeAnimation4(int slot, std::uint32_t mask);
int PickTypeAnimation5(int slot, std::uint32_t mask);
int PickTypeAnimation6(int slot, std::uint32_t mask);

}  // namespace behaviour

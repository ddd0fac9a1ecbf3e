// The element step: one behaviour step per element and tick, dispatched on ACTION; the recipe pickers.
#pragma once
#include <cstdint>

namespace behaviour {

// Every slot below ElementCount, in slot order.
void UpdateAllElements();
void UpdateElement(int slot);

// The pickers over an element's actor (-1 when nothing qualifies).
int PickTypeAnimation1(int slot, std::uint32_t mask);
int PickTypeAnimation2(int slot, std::uint32_t mask);
int PickTypeAnimation3(int slot, std::uint32_t mask);
int PickTypeAnimation4(int slot, std::uint32_t mask);
int PickTypeAnimation5(int slot, std::uint32_t mask);
int PickTypeAnimation6(int slot, std::uint32_t mask);

}  // namespace behaviour

// The element step: one behaviour step per element and tick, dispatched on ACTION.
#pragma once

namespace behaviour {

// Every slot below ElementCount, in slot order.
void UpdateAllElements();
void UpdateElement(int slot);

}  // namespace behaviour

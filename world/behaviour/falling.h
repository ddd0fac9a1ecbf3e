// Falling and dying: the death fall by recipe kind with its frame events and end test, and the rising angel.
#pragma once

namespace behaviour {

void UpdateFallDown(int slot);
void UpdateAngel(int slot);

}  // namespace behaviour

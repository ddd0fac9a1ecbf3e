// Props that move only because they are shot: one recipe step per hit, one or endless cycles, and three spinners.
#pragma once

namespace behaviour {

void UpdateByStep(int slot);
void UpdateOneCycle(int slot);
void UpdateCycle(int slot);
void UpdateFewCycleDec(int slot);
void UpdateSpeedupDec(int slot);
void UpdateDecGravity(int slot);

}  // namespace behaviour

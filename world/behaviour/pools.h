// Special elements: snow and smoke registration, the cross-hair and its mask, the interface, eggs, special pools,
// SYNCHRO_TO.
#pragma once

namespace behaviour {

void UpdateSight(int slot);
void UpdateSightMask(int slot);
void UpdateSnow(int slot);
void UpdateEgg(int slot);
void UpdateBurnSmoke(int slot);
void UpdateSpecial(int slot);
void UpdateInterface(int slot);
void UpdateSynchroTo(int slot);

}  // namespace behaviour

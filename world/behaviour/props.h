// Standing props: STAY absorbs hits and sets off its linked element; STAY_CYCLE animates, sounds and falls when hit.
#pragma once

namespace behaviour {

void UpdateStay(int slot);
void UpdateStayCycle(int slot);

}  // namespace behaviour

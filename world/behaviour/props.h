// Standing props: STAY absorbs hits and sets off its linked element; STAY_CYCLE animates, sounds and falls when hit.
#pragma once

void UpdateStay(int slot);
void UpdateStayCycle(int slot);

// Flying creatures: flight with its depth travel, cursor hunt, height keeping and random tricks; turns, insertions,
// avoids.
#pragma once

namespace behaviour {

void UpdateFly(int slot);
void UpdateTurnBack(int slot);
void UpdateInsertion(int slot);
void UpdateAvoid(int slot);

}  // namespace behaviour

// Making the elements of a level: one from every level object, and the TAKEONLY choice.
#pragma once
#include <cstdint>

namespace spawning {

// A new element of the actor actorName for the level object objectIndex (none when out of range); its slot.
// An unknown actor or a full element or sprite table ends the program with a content error.
std::int32_t CreateElement(std::int32_t objectIndex, const char* name, const char* actorName, std::int32_t action,
                           std::int32_t power, std::int32_t speed, std::int32_t positionKind);
// One element from every level object; run by the frame callback on SpawnRequest.
void SpawnLevelObjects();
// After [LEVEL]: which objects of each TAKEONLY entry take part.
void ApplyTakeOnly();

}  // namespace spawning

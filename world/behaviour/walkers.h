// CH slots: walkers that visit the eight slots on their way, and drops that steer into the nearest free one.
#pragma once
#include <cstdint>

// Where walkers test the slots and jump.
extern const std::int16_t ChApproachRight[8];
extern const std::int16_t JumpPointsLeft[3], JumpPointsRight[3], JumpShifts[3];

namespace behaviour {

// A WALKTO walker of recipe A moves 2 pixels toward its target and visits the CH slots on its way.
void UpdateWalker(int slot, int recipe);
// A falling CARTRIDGE 50..52 object steers toward the nearest CH point and lands in it when it is free.
void UpdateChDrop(int slot);

}  // namespace behaviour

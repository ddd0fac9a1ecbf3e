// The rules of single levels and object kinds that run inside the shootable element step, each at its own place:
// walkers and drops that seek a CH point, the mascot's screen elements, the level 10, 12, 20 and 21 hooks, EXTRA.
#pragma once
#include <cstdint>

// Where walkers test the slots and jump.
extern const std::int16_t ChApproachRight[8];
extern const std::int16_t JumpPointsLeft[3], JumpPointsRight[3], JumpShifts[3];

// A WALKTO walker of recipe A moves 2 pixels toward its target and visits the CH slots on its way.
void UpdateWalker(int slot, int recipe);
// A falling CARTRIDGE 50..52 object steers toward the nearest CH point and lands in it when it is free.
void UpdateChDrop(int slot);
// The mascot, his meter and the two pictures (FLAG 16); they stand in screen coordinates.
void UpdateScreenElement(int slot);
// Level 10's "MK0" wobble and level 12's menu pose and intro skip; false when the call must end.
bool RunLevelStepHooks(int slot);
// Level 20's stage risers, the curtain and the thrown elements.
void UpdateLevelTwentyStage(int slot);
// In level 21 a shot jump past 1000 launches a special element at the sprite.
void LaunchShotJumpSpecial(int slot);
// A thrown element's sideways step by its HEN class (the first animation of its pair is the faster) and its fall speed
// after the class's gravity rule at the moved x.
int ThrownStepX(int hen, bool first);
int ThrownGravity(int hen, int x, int fallDy);
// The recipe command EXTRA n of a shootable element.
void RunExtraCommand(int slot, int n);

// The shootable step's rules of single levels: the mascot's screen elements, level 10's "MK0", level 12's menu
// scene, level 20's stage and level 21's launches.
#pragma once

namespace behaviour {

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

}  // namespace behaviour

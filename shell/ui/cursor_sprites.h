// The menu's mouse cursor and the round's cross-hair: sprite objects drawn over
// the finished frame, at the mouse.
#pragma once

// Sprite objects 0 and 1 at the mouse: the cursor shadow (weapon 1's first HUD
// frame) drawn with shadows, then the first frame of element 1's actor.
void DrawMenuCursorSprites();
// The sight's sprite object drawn with shadows and, except for the laser, the
// sight mask's; both are placed by their elements each tick.
void DrawRoundCrossHair();

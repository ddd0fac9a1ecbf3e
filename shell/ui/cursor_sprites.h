// The menu's mouse cursor and the round's cross-hair: sprite objects drawn over
// the finished frame, at the mouse.
#pragma once

namespace ui {

// Two sprite objects at the mouse: the cursor shadow (weapon 1's first HUD frame)
// drawn with shadows, then the first frame of element 1's actor. They are the
// cursor's own, not entries 0 and 1 of the table, which belong to elements.
void DrawMenuCursorSprites();
// The sight's sprite object drawn with shadows and, except for the laser, the
// sight mask's; both are placed by their elements each tick.
void DrawRoundCrossHair();

}  // namespace ui

// The dialog service inside the SDL backend: the pump offers it each event first,
// and the present draws the dialogs over the view.
#pragma once
#include <SDL2/SDL.h>

namespace os::sdl {

// True when a shown dialog took the event: the game must not see it.
[[nodiscard]] bool TakeDialogEvent(const SDL_Event& event);
// Draws the shown dialogs over the view (view pixels) and hands back what the user did.
void DrawDialogs(SDL_Renderer* renderer, int viewWidth, int viewHeight);
// The renderer is going: its font texture goes with it.
void ForgetDialogTextures();

}  // namespace os::sdl

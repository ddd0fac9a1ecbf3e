// The real window's SDL objects, for the other SDL files of the backend.
#pragma once
#include <SDL2/SDL.h>

#include "os/sdl/view_scale.h"

namespace os {
struct Window;
}

namespace os::sdl {

SDL_Window* SdlWindowOf(const Window* window);
// The renderer and the streaming texture of the view, made on first use and again
// after the renderer was reset. Null when they cannot be made.
SDL_Renderer* RendererOf(Window* window);
SDL_Texture* ViewTextureOf(Window* window, int width, int height);
// Whether the view texture holds 32-bit pixels (the RGB565 view is widened into it).
bool ViewTextureWide(const Window* window);
// The window's own 32-bit surface when the software renderer shows it, so the view
// can be written straight into it, enlarged where the window is larger; else null.
SDL_Surface* DirectWindowSurface(Window* window);
// Desktop full screen over the window's display, and back to the window's own
// place and size.
bool EnterDesktopFullScreen(Window* window);
bool LeaveDesktopFullScreen(Window* window);
// Before a switch: holds the pointer's view position when it is in the window.
// At the first present after it, with the view's new place: puts the pointer back
// where that position now shows, so the cross-hair stays where it was.
void HoldPointerForSwitch(Window* window);
void PlacePointerAfterSwitch(Window* window, const ViewPlace& place);
// Drops the renderer's objects (after a device reset, or when the window goes).
void DropRenderer(Window* window);
// Before any SDL subsystem starts: SDL's own SIGTERM and SIGINT handlers would
// turn them into a quit event nobody reads; ours are installed instead.
void NoSdlSignalHandlers();

}  // namespace os::sdl

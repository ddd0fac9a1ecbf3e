// The SDL side of the keyboard: the window's event translation hands every SDL
// key event here before it queues the window message for it.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>

namespace os::sdl {

// The scan code of an SDL key (0 for a key the table does not know).
std::uint8_t ScanFromSdl(SDL_Scancode code);

// Queues a key-down or key-up to the keyboard and returns its scan code; an
// auto-repeat, an unknown key or another event is dropped and gives 0.
std::uint8_t FeedKeyEvent(const SDL_Event& event);

}  // namespace os::sdl

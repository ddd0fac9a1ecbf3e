// The characters of the desktop's keyboard layout.
#include <SDL2/SDL.h>

#include "os/keyboard.h"

namespace os {

char KeyToChar(std::uint8_t scan, bool shift, bool ctrl, bool alt) {
  const KeyInfo* k = FindKeyByScan(scan);
  if (!k) return 0;
  char normal = k->normal;
  char shifted = k->shifted;
  // The keypad keeps its fixed characters; elsewhere a letter follows the layout.
  const bool keypad = (k->usage >= SDL_SCANCODE_KP_DIVIDE && k->usage <= SDL_SCANCODE_KP_PERIOD) ||
                      k->usage == SDL_SCANCODE_KP_EQUALS || k->usage == SDL_SCANCODE_KP_COMMA;
  if (!keypad && SDL_WasInit(SDL_INIT_VIDEO)) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(k->usage));
    if (key >= 'a' && key <= 'z') {
      normal = static_cast<char>(key);
      shifted = static_cast<char>(key - 'a' + 'A');
    } else if (key > ' ' && key < 0x7F && (normal < 'a' || normal > 'z')) {
      normal = static_cast<char>(key);
    }
  }
  return detail::ComposeKeyChar(normal, shifted, shift, ctrl, alt);
}

}  // namespace os

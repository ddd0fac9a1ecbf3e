// SDL key events to scan codes, and the characters of the desktop's layout.
#include "os/keyboard.h"
#include "os/sdl/sdl_keyboard.h"

namespace os {

namespace sdl {

// SDL's scancodes are the USB usages the key table is indexed by.
std::uint8_t ScanFromSdl(SDL_Scancode code) { return ScanFromUsage(static_cast<std::uint16_t>(code)); }

std::uint8_t FeedKeyEvent(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return 0;
  if (event.key.repeat) return 0;
  const std::uint8_t scan = ScanFromSdl(event.key.keysym.scancode);
  if (scan == 0) return 0;
  PushKeyEvent(scan, event.type == SDL_KEYDOWN);
  return scan;
}

}  // namespace sdl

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

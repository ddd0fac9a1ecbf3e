// The player's pointer, buttons and keys as the window reports them: events fed
// to the window backend's input path, which the main loop takes as messages.
#pragma once
#include <cstdint>

#include "os/window.h"

namespace window_input {

// Where the last motion left the pointer: a button is reported there.
struct Pointer {
  std::int32_t x = 0, y = 0;
};
inline Pointer& Where() {
  static Pointer p;
  return p;
}

inline void Move(std::int32_t x, std::int32_t y) {
  os::InputEvent e;
  e.kind = os::InputEventKind::MouseMotion;
  e.x = Where().x = x;
  e.y = Where().y = y;
  (void)os::FeedInputEvent(e);
}
// Button 1 the left, 3 the right.
inline void Button(bool down, std::int32_t button = 1) {
  os::InputEvent e;
  e.kind = os::InputEventKind::MouseButton;
  e.button = button;
  e.down = down;
  e.x = Where().x;
  e.y = Where().y;
  (void)os::FeedInputEvent(e);
}
// A key by its USB usage.
inline void Key(std::int32_t usage, bool down) {
  os::InputEvent e;
  e.kind = os::InputEventKind::Key;
  e.scancode = usage;
  e.down = down;
  (void)os::FeedInputEvent(e);
}

}  // namespace window_input

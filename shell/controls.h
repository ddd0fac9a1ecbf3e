// The stored fire and reload bindings turned into the buttons each pass reads.
#pragma once
#include <cstdint>

struct PointerPress;

namespace shell {

// The stored control bindings: a value below 6 is a mouse button (1 left,
// 2 right); 6 or more carries a keyboard scan code in its second byte.
std::uint32_t ControlState(std::uint32_t binding, bool fire);
// FireHeld and ReloadHeld for the next pass.
void MapControls();
// A press that came after the last pass mapped the controls is the next pass's
// own, before it reads them; MapControls at its end still reads the buttons out.
void MapNewPresses();
// The press of the fire button that no pass has read yet; null when fire is a
// key or no such press came.
const PointerPress* UnreadFirePress();

}  // namespace shell

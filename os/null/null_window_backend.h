// What the fake window tells the fake display, inside the null backend.
#pragma once
#include "os/window.h"

namespace os::detail {

// False when w is not the open window; else its minimised and focused state.
bool NullWindowExposed(const Window* w, bool* minimized, bool* focused);

}  // namespace os::detail

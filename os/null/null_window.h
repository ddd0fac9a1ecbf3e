// Test controls of the fake window: its state as the calls left it, and focus and
// minimising as the user would change them.
#pragma once
#include <string>

#include "os/window.h"

namespace os::null {

struct NullWindowState {
  bool exists = false;
  std::string title;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
  bool borderless = false;
  bool minimized = false;
  bool focused = true;
  bool cursorVisible = true;
  int raised = 0;  // RaiseAppWindow calls
};

NullWindowState WindowState();
// Changes what the window reports; the matching messages are queued as the real
// window would queue them.
void SetWindowFocused(bool focused);
void SetWindowMinimized(bool minimized);

}  // namespace os::null

// Test view of the fake dialog service: what would be drawn now, and the user's
// actions sent as the real service sends them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/dialogs.h"

namespace os::null {

struct ShownControl {
  std::int32_t id = 0;
  DialogControlKind kind = DialogControlKind::Static;
  std::string text;
  bool enabled = true, checked = false, focused = false;
  std::int32_t rows = 0, selected = -1;
  std::uint32_t centredColumns = 0, headerWidthColumns = 0;
  std::vector<std::string> cells;  // row by row, column by column
  std::vector<std::int32_t> images;
};
struct ShownDialog {
  std::int32_t slot = 0;
  std::string caption;
  std::int32_t icon = kDialogIconNone;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  std::vector<ShownControl> controls;
  const ShownControl* Control(std::int32_t id) const;
};

std::vector<ShownDialog> ShownDialogs();
void SendDialogAction(const DialogAction& action);

}  // namespace os::null

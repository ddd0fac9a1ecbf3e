// The dialog manager's slot plumbing shared by the opens and the procedures.
#pragma once
#include <cstdint>

struct DialogWindow;  // an open dialog's window, in dialog_model.h

// A slot's open flag, result, hidden flag and caption, wherever the dialog keeps
// them; all null for a slot without a dialog.
struct SlotFields {
  std::uint8_t* open;
  std::int32_t* result;
  std::uint8_t* hidden;
  char* caption;
};

namespace netui {

SlotFields SlotFieldsOf(std::int32_t slot);
// Makes the slot's window (a dialog still there is closed first); null when refused.
DialogWindow* OpenSlot(std::int32_t slot, const char* caption);
// Closes an open dialog as its window's destruction did.
void CloseSlot(std::int32_t slot);
// The window of an open, shown or hidden, dialog; null when closed.
DialogWindow* LiveWindow(std::int32_t slot);
// First focusable control of an open window.
void FocusFirst(std::int32_t slot);

}  // namespace netui

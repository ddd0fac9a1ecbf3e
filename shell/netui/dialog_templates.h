// The dialogs' layouts as data: each control's id, class, rectangle in dialog
// units, style and the localised text it takes when the dialog is made.
#pragma once
#include <cstdint>

#include "os/dialogs.h"

struct ControlTemplate {
  std::int32_t id;
  os::DialogControlKind kind;
  std::int16_t x, y, cx, cy;
  std::int16_t text;  // LocalisedText number, -1 for none
  std::uint32_t flags;
  bool disabledAtFirst;
};

struct DialogTemplate {
  std::int32_t resource;
  const char* title;
  std::int16_t cx, cy;
  std::int16_t fontPoints;
  std::int32_t icon;  // os::kDialogIcon*
  const ControlTemplate* controls;
  std::int32_t count;
};

namespace netui {

// The template of a slot; null for slot 8.
const DialogTemplate* DialogTemplateOf(std::int32_t slot);
// Index of a control in its template, -1 when it has none with that id.
std::int32_t ControlIndex(const DialogTemplate& t, std::int32_t id);
// Dialog units to view pixels at the template's font.
std::int32_t DialogUnitsX(const DialogTemplate& t, std::int32_t units);
std::int32_t DialogUnitsY(const DialogTemplate& t, std::int32_t units);

}  // namespace netui

// The fake dialog service: nothing is drawn; tests read the views the source
// gives and send actions in the user's place.
#include "os/null/null_dialogs.h"

namespace os::null {

// Turns the views of the current dialog source into copies that a test can keep and search by
// control id, and passes a test's actions to that source. The source is asked afresh each time, so
// a copy does not follow later changes. The pointer from a search points into the copied dialog
// and lives no longer than its controls.
const ShownControl* ShownDialog::Control(std::int32_t id) const {
  for (const ShownControl& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<ShownDialog> ShownDialogs() {
  std::vector<ShownDialog> out;
  const DialogSource& s = GetDialogSource();
  if (!s.views) return out;
  DialogView views[kDialogViewCapacity];
  const std::int32_t n = s.views(views, kDialogViewCapacity);
  for (std::int32_t i = 0; i < n; ++i) {
    const DialogView& v = views[i];
    ShownDialog d;
    d.slot = v.slot;
    d.caption = v.caption ? v.caption : "";
    d.icon = v.icon;
    d.x = v.x, d.y = v.y, d.w = v.w, d.h = v.h;
    for (std::int32_t c = 0; c < v.controlCount; ++c) {
      const DialogControlView& cv = v.controls[c];
      ShownControl sc;
      sc.id = cv.id;
      sc.kind = cv.kind;
      sc.text = cv.text ? cv.text : "";
      sc.enabled = cv.enabled, sc.checked = cv.checked, sc.focused = cv.focused;
      sc.rows = cv.rows, sc.selected = cv.selected;
      sc.centredColumns = cv.centredColumns, sc.headerWidthColumns = cv.headerWidthColumns;
      // A count of 0 or less still means one column, so 3 rows give 3 cells; cell (r, k) lands at
      // r * columns + k.
      const std::int32_t columns = cv.columns > 0 ? cv.columns : 1;
      for (std::int32_t r = 0; cv.cell && r < cv.rows; ++r) {
        for (std::int32_t k = 0; k < columns; ++k) sc.cells.emplace_back(cv.cell(cv.source, r, k));
        // -1 fills in when there is no image callback, so images keeps one entry a row.
        sc.images.push_back(cv.image ? cv.image(cv.source, r) : -1);
      }
      d.controls.push_back(std::move(sc));
    }
    out.push_back(std::move(d));
  }
  return out;
}

void SendDialogAction(const DialogAction& action) {
  const DialogSource& s = GetDialogSource();
  if (s.action) s.action(action);
}

}  // namespace os::null

// The name list panel: its slots, the highlight, clearing a slot, open and close.
#include "shell/ui/name_list.h"

#include "os/text.h"
#include "platform/input.h"

// Keeps one global panel of ten name slots plus a title line and turns input words into a moving
// highlight and a final choice. Building stores the texts, lays out the items and starts the
// opening phase; repeated updates then drive the panel. While it opens or closes, updates only
// advance the items and ignore input until all of them are idle. The update that finds a closing
// panel idle returns the chosen slot, the others return 0. Names stored before a build survive it,
// since only unused slots are refilled.
NameListPanel NameList;

namespace {
constexpr const char* kNewName = "- NEW NAME -";
}  // namespace

NameListPanel::NameListPanel() {
  for (auto& n : names) os::CopyText(n, kNameListNameSize, kNewName);
}

namespace ui {

namespace {
using namespace text_item;

bool Idle(const TextItem& item) { return (item.flags & ItemBusyMask) == 0; }
// The second modulo brings negative slots into range: -1 gives (-1 + 10) % 10 = 9, and 12 gives 2.
int SlotOf(int slot) { return ((slot % kNameListSlots) + kNameListSlots) % kNameListSlots; }

void LayoutSlot(int i) {
  NameListPanel& p = NameList;
  TextItem& t = p.items[i];
  const std::int32_t y0 = (p.screenHeight - 310) / 2;
  InitTextItem(t, p.screenWidth, p.screenHeight);
  PlaceTextItem(t, 0, y0 + 35 * i, 10 * i, 0);
  LayoutTextItemLiteral(t, 0, y0 + 35 * i, (i & 1) ? 0xAA00014 : 0xAA0000C, 0x1F, 0xF700, 0x333, p.fontSet, p.names[i]);
  SetTextItemSpeeds(t, 0xA0000, 0xA0000);
}

void Highlight(int slot, bool on) { SetItemHighlight(NameList.items[slot], on, 0x30333, 0x333, 0x1F, 0xF700, 0); }

void MoveTo(int slot) {
  NameListPanel& p = NameList;
  // The highlight stops at both ends instead of wrapping, and a move to the current slot does
  // nothing.
  if (slot < 0 || slot >= kNameListSlots || slot == p.currentSlot) return;
  Highlight(p.currentSlot, false);
  p.currentSlot = slot;
  Highlight(slot, true);
}

void StartClose() {
  NameListPanel& p = NameList;
  // Slots leave in pairs from the outside in: 9 and 0 with value 0, then 8 and 1 with 10, up to 5
  // and 4 with 40.
  for (int pair = 0; pair < kNameListSlots / 2; ++pair) {
    StartItemLeave(p.items[kNameListSlots - 1 - pair], kLeaveDown, 10 * pair);
    StartItemLeave(p.items[pair], kLeaveUp, 10 * pair);
  }
  StartItemLeave(p.items[kNameListSlots], kLeaveUp, 5);
  p.state = 0x10;
}

void UpdateItems() {
  for (TextItem& t : NameList.items) UpdateTextItem(t);
}
}  // namespace

void BuildNameList(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* title,
                   const char* defaultName) {
  NameListPanel& p = NameList;
  p.screenWidth = width;
  p.screenHeight = height;
  p.fontSet = fontSet;
  p.state = 0;
  os::CopyText(p.title, sizeof p.title, title);
  os::CopyText(p.defaultName, sizeof p.defaultName, defaultName);
  for (int i = 0; i < kNameListSlots; ++i) {
    if (!p.used[i]) os::CopyText(p.names[i], kNameListNameSize, p.defaultName);
    LayoutSlot(i);
  }
  TextItem& head = p.items[kNameListSlots];
  InitTextItem(head, width, height);
  PlaceTextItem(head, 0, (height - 310) / 2 / 4, 100, 0);
  LayoutTextItemLiteral(head, 0, 0, 0xAA00044, 3, 0xFFFF, 0x30444, fontSet, p.title);
  p.lastMouseX = InputLayer.MouseX;
  p.lastMouseY = InputLayer.MouseY;
  // The state was set to 0 above, so the word 8 reaches the branch that starts the opening phase.
  UpdateNameList(8);
}

void SetNameListName(int slot, const char* name) {
  const int s = SlotOf(slot);
  os::CopyText(NameList.names[s], kNameListNameSize, name);
  NameList.used[s] = 1;
}

std::uint32_t UpdateNameList(std::uint32_t input) {
  NameListPanel& p = NameList;
  if (p.state != 0) {
    UpdateItems();
    for (const TextItem& t : p.items)
      if (!Idle(t)) return 0;
    const std::int32_t state = p.state;
    // Cleared before the result is returned, so one close is reported once.
    p.state = 0;
    if (state == 8) Highlight(p.currentSlot, true);
    if (state == 0x10) {
      for (TextItem& t : p.items) InitTextItem(t, p.screenWidth, p.screenHeight);
      const auto slot = static_cast<std::uint32_t>(p.currentSlot);
      // The flag keeps the answer nonzero even for slot 0; slot 3 in use gives 0x10000003.
      return slot | (p.used[p.currentSlot] ? kNameListUsedSlot : kNameListEmptySlot);
    }
    return 0;
  }
  if (input == 4) input = 0x10;
  if (input & kNameListClear) {
    os::CopyText(p.names[p.currentSlot], kNameListNameSize, p.defaultName);
    p.used[p.currentSlot] = 0;
    SetItemText(p.items[p.currentSlot], p.names[p.currentSlot], 0);
  } else if (input & 0x10) {
    StartClose();
    return 0;
  } else if (input & 8) {
    p.state = 8;
    return 0;
  } else if (input & 1) {
    MoveTo(p.currentSlot - 1);
  } else if (input & 2) {
    MoveTo(p.currentSlot + 1);
  }
  // The pointer takes the highlight only after it has moved, so a resting mouse does not undo the
  // keys.
  if (InputLayer.MouseX != p.lastMouseX || InputLayer.MouseY != p.lastMouseY) {
    for (int i = 0; i < kNameListSlots; ++i)
      if (HitTestTextItem(p.items[i], InputLayer.MouseX, InputLayer.MouseY)) MoveTo(i);
  }
  p.lastMouseX = InputLayer.MouseX;
  p.lastMouseY = InputLayer.MouseY;
  UpdateItems();
  return 0;
}

std::int32_t DrawNameList() {
  for (const TextItem& t : NameList.items) DrawTextItem(t);
  return 0;
}

void RenewNameList() { NameList = NameListPanel{}; }

}  // namespace ui

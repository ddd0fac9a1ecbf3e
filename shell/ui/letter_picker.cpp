// The letter picker: the snake grid, cursor and mouse moves, typing, activation, open and close.
#include "shell/ui/letter_picker.h"

#include <cstring>

#include "graphics/glyph_font.h"
#include "graphics/localised_text.h"
#include "os/text.h"
#include "platform/input.h"

// Lets the player compose a short name from a grid of character cells and confirm it with an OK
// cell. BuildLetterPicker fills the one global screen and starts the opening; after that
// UpdateLetterPicker and DrawLetterPicker are called repeatedly until the update returns 1. A
// nonzero state means items are still moving, and input is dropped until they all rest. Cursor
// keys, mouse and typed characters change the current cell through MoveTo, and Activate then acts
// on that cell. The text is kept after closing, so GetPickerText still answers it.
LetterPickerScreen LetterPicker;

namespace ui {

namespace {
using namespace text_item;

constexpr int kColumns = 10;
constexpr int kGridRows = 5;
// The characters of the cells the table leaves free.
constexpr const char* kExtraLabels[9] = {"*", "+", "=", "#", "(", ")", ":", "@", "'"};
// The order matters: "<" is last, so it lands on cell 49, which is kPickerDeleteCell.
constexpr const char* kPunctuation[5] = {"?", "!", ".", "-", "<"};

// Kept apart from the screen, so building the picker again leaves the key source in place.
struct State {
  PickerKeySourceFn keys = nullptr;
};
State g;

bool Idle(const TextItem& item) { return (item.flags & ItemBusyMask) == 0; }
int RowOf(int cell) { return cell / kColumns; }
bool LeftToRight(int row) { return (row & 1) == 0; }
// The inverse of PickerCellAt. Odd rows run right to left: cell 19 is in row 1, at column 9 - 9 =
// 0.
int ColumnOf(int cell) { return LeftToRight(RowOf(cell)) ? cell % kColumns : kColumns - 1 - cell % kColumns; }
bool InGrid(int cell) { return cell >= 0 && cell < kPickerGridCells; }

// Cell numbers follow the snake, so the odd rows are filled with descending letters to read
// forwards on screen. Cell 19 stands leftmost in row 1 and gets 'J' - 9 = 'A'; cell 10 stands
// rightmost and gets 'J'.
void FillLabels(LetterPickerScreen& p) {
  for (int c = 0; c < kPickerGridCells; ++c) {
    char* l = p.cells[c].label;
    l[0] = l[1] = 0;
    if (c < 10)
      l[0] = static_cast<char>('0' + c);
    else if (c < 20)
      l[0] = static_cast<char>('J' - (c - 10));
    else if (c < 30)
      l[0] = static_cast<char>('K' + (c - 20));
    else if (c < 34)
      os::CopyText(l, kPickerLabelSize, kExtraLabels[c - 30]);
    else if (c < 40)
      l[0] = static_cast<char>('Z' - (c - 34));
    else if (c < 45)
      os::CopyText(l, kPickerLabelSize, kExtraLabels[4 + c - 40]);
    else
      os::CopyText(l, kPickerLabelSize, kPunctuation[c - 45]);
  }
}

void Highlight(int cell, bool on) {
  if (cell < 0 || cell >= kPickerCells) return;
  PickerCell& c = LetterPicker.cells[cell];
  SetItemHighlight(c.item, on, 0x30666, 0x30444, c.colour1, c.colour2, kCentred);
}

// Cells out of range are ignored, so the -1 of PickerCellAt is harmless here, and the text line
// can't become current. The old cell must lose its highlight before currentCell changes.
void MoveTo(int cell) {
  LetterPickerScreen& p = LetterPicker;
  if (cell == p.currentCell || cell < 0 || cell > kPickerOkCell) return;
  Highlight(p.currentCell, false);
  p.currentCell = cell;
  Highlight(cell, true);
}

// Measures with font entry 3 behind a two-character spacing prefix, "/0". Without that font the
// width is 0, so the pixel limits then never apply and only the byte limits hold.
std::int32_t TextWidth(const char* text) {
  const LetterPickerScreen& p = LetterPicker;
  if (!p.fontSet || !p.fontSet[3].data) return 0;
  char work[kTextSize];
  work[0] = '/';
  work[1] = '0';
  os::CopyText(work + 2, sizeof work - 2, text);
  std::uint16_t w = 0, h = 0;
  MeasureItemText(&w, &h, p.fontSet[3].data, p.fontSet[3].len, work);
  return w;
}

void ShowText() {
  LetterPickerScreen& p = LetterPicker;
  char line[kPickerTextSize + 2];
  os::CopyText(line, sizeof line, p.text);
  const std::size_t n = std::strlen(line);
  line[n] = '_';
  line[n + 1] = 0;
  // The cursor mark is dropped when the line with it would reach the pixel limit. The name itself
  // is never shortened here.
  if (TextWidth(line) >= kPickerTextPixels) line[n] = 0;
  SetItemText(p.cells[kPickerTextCell].item, line, 0);
}

void LayoutCell(int cell, std::int32_t x, std::int32_t y, std::uint32_t flags, std::int32_t delay) {
  LetterPickerScreen& p = LetterPicker;
  PickerCell& c = p.cells[cell];
  InitTextItem(c.item, p.screenWidth, p.screenHeight);
  SetTextItemSpeeds(c.item, 0xA0000, 0xA0000);
  PlaceTextItem(c.item, x, y, delay, 0);
  LayoutTextItemLiteral(c.item, x, y, flags, c.colour1, c.colour2, 0x333, p.fontSet, c.label);
  SetTextItemSpeeds(c.item, 0xA0000, 0xA0000);
  // Labels of one or two characters are centred in their cell: an item 20 wide in a cell of 50
  // moves by 15.
  if (std::strlen(c.label) < 3) {
    const std::int32_t dx = (p.cellWidth - c.item.width) / 2;
    c.item.targetX += dx;
    // A cell entering from the side keeps its starting x and only its target moves. One that rises
    // or drops doesn't travel sideways, so its x must move along with the target.
    if (!(flags & (kEnterLeft | kEnterRight))) c.item.x += dx;
  }
}

void LayoutAll(const char* title, const char* okLabel) {
  LetterPickerScreen& p = LetterPicker;
  // The entry bits by row: the top row drops, the bottom row rises, and those between come in from
  // the left, right and left.
  static constexpr std::uint32_t kRowEntry[kGridRows] = {0xAA00040, 0xAA00010, 0xAA00008, 0xAA00010, 0xAA00020};
  for (int c = 0; c < kPickerGridCells; ++c) {
    p.cells[c].colour1 = 1;
    p.cells[c].colour2 = 0xFFE0;
    const int col = ColumnOf(c), row = RowOf(c);
    // The delay grows with the column, from 1 at column 0 to 100 at column 9, so the columns start
    // from left to right.
    LayoutCell(c, p.gridX + col * p.cellWidth, p.gridY + row * p.cellHeight, kRowEntry[row], 11 * col + 1);
  }
  PickerCell& head = p.cells[kPickerTitleCell];
  os::CopyText(head.label, kPickerLabelSize, title);
  head.colour1 = 3;
  head.colour2 = 0xFFFF;
  InitTextItem(head.item, p.screenWidth, p.screenHeight);
  PlaceTextItem(head.item, 0, 60, 0, 0);
  LayoutTextItemLiteral(head.item, 0, 0, 0xAA00044, 3, 0xFFFF, 0x30444, p.fontSet, head.label);
  PickerCell& ok = p.cells[kPickerOkCell];
  os::CopyText(ok.label, kPickerLabelSize, okLabel);
  ok.colour1 = 1;
  ok.colour2 = 0xFFE0;
  InitTextItem(ok.item, p.screenWidth, p.screenHeight);
  PlaceTextItem(ok.item, 0, p.gridY + kGridRows * p.cellHeight + 16, 0, 0);
  LayoutTextItemLiteral(ok.item, 0, p.screenHeight, 0xAA00024, 1, 0xFFE0, 0x333, p.fontSet, ok.label);
  PickerCell& line = p.cells[kPickerTextCell];
  line.colour1 = 3;
  line.colour2 = 0xD415;
  InitTextItem(line.item, p.screenWidth, p.screenHeight);
  PlaceTextItem(line.item, p.gridX, 0, 0, 0);
  LayoutTextItemLiteral(line.item, 0, p.gridY - 50, 0xAA00010, 3, 0xD415, 0x30777, p.fontSet, "_");
  ShowText();
}

void StartClose() {
  LetterPickerScreen& p = LetterPicker;
  StartItemLeave(p.cells[kPickerTitleCell].item, kLeaveUp, 40);
  StartItemLeave(p.cells[kPickerOkCell].item, kLeaveLeft, 20);
  StartItemLeave(p.cells[kPickerTextCell].item, kLeaveRight, 20);
  for (int c = 0; c < kPickerGridCells; ++c) {
    const int col = ColumnOf(c);
    StartItemLeave(p.cells[c].item, (col & 1) ? kLeaveUp : kLeaveDown, 5 * col);
  }
  p.mode = 2;
  // Replaces the state 4 set by Activate, so the next time all items rest the update finishes the
  // close instead of returning to idle.
  p.state = 0x10;
}

// Acts on the current cell: OK closes, the delete cell removes the last character, and other grid
// cells append their label. The name changes at once, while state 4 holds back further input until
// the items rest.
void Activate() {
  LetterPickerScreen& p = LetterPicker;
  const int cell = p.currentCell;
  if (cell == kPickerTitleCell || cell == kPickerTextCell) return;
  // Font step 4 pulsing between 4 and 8, with the letter spacing between 0 and 3, in the packing
  // of TextEffect.
  SetTextItemEffect(p.cells[cell].item, 0x30484);
  if (p.callback) p.callback(0);
  p.state = 4;
  if (cell == kPickerOkCell) {
    // An empty name can't be confirmed: the cell shows its effect, but the picker stays open.
    if (p.text[0]) StartClose();
    return;
  }
  const std::size_t n = std::strlen(p.text);
  if (cell == kPickerDeleteCell) {
    if (n) p.text[n - 1] = 0;
  } else {
    const std::size_t add = std::strlen(p.cells[cell].label);
    char longer[kTextSize];
    os::CopyText(longer, sizeof longer, p.text);
    os::CopyText(longer + n, sizeof longer - n, p.cells[cell].label);
    // The longer text is tried in a copy, so a label that breaks the byte or pixel limit leaves
    // the name unchanged.
    if (n + add < kPickerTextSize && TextWidth(longer) < kPickerTextPixels) os::CopyText(p.text, sizeof p.text, longer);
  }
  ShowText();
}

// The grid cell, OK cell or -1 under the cursor.
int CellUnderCursor() {
  // The loop ends at the OK cell, so the text line is never answered; the title is passed over.
  for (int c = 0; c <= kPickerOkCell; ++c)
    if (HitTestTextItem(LetterPicker.cells[c].item, InputLayer.MouseX, InputLayer.MouseY) && c != kPickerTitleCell)
      return c;
  return -1;
}

// Left and right win over up, and up over down, when several bits are set. Nothing wraps at the
// sides. Going down keeps the column: from cell 5, row 1 column 5 is cell 10 + 9 - 5 = 14.
void MoveByKeys(std::uint32_t input) {
  LetterPickerScreen& p = LetterPicker;
  const int cell = p.currentCell;
  if (input & (kPickerRight | kPickerLeft)) {
    if (!InGrid(cell)) return;
    const int col = ColumnOf(cell), row = RowOf(cell);
    const int to = col + ((input & kPickerRight) ? 1 : -1);
    if (to >= 0 && to < kColumns) MoveTo(PickerCellAt(row, to));
  } else if (input & kPickerUp) {
    // OK has no column of its own, so up from it goes to the delete cell whichever cell the cursor
    // came from.
    if (cell == kPickerOkCell)
      MoveTo(kPickerDeleteCell);
    else if (InGrid(cell) && RowOf(cell) > 0)
      MoveTo(PickerCellAt(RowOf(cell) - 1, ColumnOf(cell)));
  } else if (input & kPickerDown) {
    if (InGrid(cell) && RowOf(cell) == kGridRows - 1)
      MoveTo(kPickerOkCell);
    else if (InGrid(cell))
      MoveTo(PickerCellAt(RowOf(cell) + 1, ColumnOf(cell)));
  }
}

// A typed character activates the cell with that label; a held key only once.
bool TypedKey() {
  LetterPickerScreen& p = LetterPicker;
  const int key = g.keys ? g.keys() : 0;
  if (key == 0) {
    // No key held clears the guard, so the same key counts again when it is next pressed.
    p.typingGuard = 0;
    return false;
  }
  if (key == p.typingGuard) return false;
  p.typingGuard = key;
  if (key == kPickerBackspace) {
    MoveTo(kPickerDeleteCell);
    return true;
  }
  if (key == kPickerEnter) {
    MoveTo(kPickerOkCell);
    return true;
  }
  char typed[2] = {static_cast<char>(key), 0};
  // The grid labels hold capitals only, so a small letter must be raised before the comparison.
  UpperCaseText(typed, sizeof typed);
  for (int c = 0; c < kPickerGridCells; ++c)
    if (std::strcmp(p.cells[c].label, typed) == 0) {
      MoveTo(c);
      return true;
    }
  return false;
}

void UpdateCells() {
  for (PickerCell& c : LetterPicker.cells) UpdateTextItem(c.item);
}
}  // namespace

// Gives -1 outside the grid.
int PickerCellAt(int row, int col) {
  if (row < 0 || row >= kGridRows || col < 0 || col >= kColumns) return -1;
  return row * kColumns + (LeftToRight(row) ? col : kColumns - 1 - col);
}

void SetPickerCallback(PickerSoundFn callback) { LetterPicker.callback = callback; }
void SetPickerKeySource(PickerKeySourceFn source) { g.keys = source; }
const char* GetPickerText() { return LetterPicker.text; }

void BuildLetterPicker(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* title,
                       const char* okLabel, const char* initialText) {
  LetterPickerScreen& p = LetterPicker;
  SetLanguageLocale();
  p.screenWidth = width;
  p.screenHeight = height;
  p.fontSet = fontSet;
  p.gridX = (width - 500) / 2;
  p.gridY = (height - 220) / 2;
  p.currentCell = 0;
  p.typingGuard = 0;
  p.state = 0;
  // Labels, font and name must be set before LayoutAll, which lays out the labels and shows the
  // name.
  FillLabels(p);
  p.text[0] = 0;
  // The initial text is bounded by bytes and by its line's width.
  char start[kPickerTextSize];
  os::CopyText(start, sizeof start, initialText);
  while (start[0] && TextWidth(start) >= kPickerTextPixels) start[std::strlen(start) - 1] = 0;
  os::CopyText(p.text, sizeof p.text, start);
  LayoutAll(title ? title : "", okLabel ? okLabel : "");
  // Taking the present mouse position keeps a resting pointer from moving the cursor off cell 0 on
  // the first idle update.
  p.lastMouseX = InputLayer.MouseX;
  p.lastMouseY = InputLayer.MouseY;
  // Works only because state was set to 0 above; in any other state the open bit would be dropped.
  UpdateLetterPicker(kPickerOpen);
}

std::int32_t UpdateLetterPicker(std::uint32_t input) {
  LetterPickerScreen& p = LetterPicker;
  if (p.state != 0) {
    UpdateCells();
    for (const PickerCell& c : p.cells)
      if (!Idle(c.item)) return 0;
    if (p.state == 8) {
      Highlight(p.currentCell, true);
      p.state = 0;
      p.mode = 2;
    } else if (p.state == 4) {
      p.state = 0;
    } else if (p.state == 0x10) {
      for (PickerCell& c : p.cells) InitTextItem(c.item, p.screenWidth, p.screenHeight);
      // Pairs with SetLanguageLocale in BuildLetterPicker, so the language locale stays set until
      // the close has ended.
      RestoreLocale();
      p.mode = 0;
      p.state = 0;
      return 1;
    }
    return 0;
  }
  if (input & kPickerClose) {
    StartClose();
    return 0;
  }
  if (input & kPickerOpen) {
    p.mode = 1;
    p.state = 8;
    return 0;
  }
  bool activate = false;
  if (input & kPickerActivate) {
    // A mouse click counts only over a selectable cell; an activation by key needs no pointer.
    activate = !(input & kPickerFromMouse) || CellUnderCursor() >= 0;
  } else {
    MoveByKeys(input);
  }
  if (p.mode == 2) {
    UpdateCells();
    const bool moved = InputLayer.MouseX != p.lastMouseX || InputLayer.MouseY != p.lastMouseY;
    p.lastMouseX = InputLayer.MouseX;
    p.lastMouseY = InputLayer.MouseY;
    // Only a moving mouse takes the cursor, so a resting one doesn't undo moves made by keys. This
    // runs before Activate, so a click after a move acts on the cell now under the pointer.
    if (moved) {
      const int under = CellUnderCursor();
      if (under >= 0) MoveTo(under);
    }
    if (!activate && TypedKey()) activate = true;
  }
  if (activate) Activate();
  return 0;
}

std::int32_t DrawLetterPicker() {
  for (const PickerCell& c : LetterPicker.cells) DrawTextItem(c.item);
  return 0;
}

// Also clears the callback and the key source, which must be set again afterwards.
void RenewLetterPicker() {
  LetterPicker = LetterPickerScreen{};
  g = State{};
}

}  // namespace ui

// `LetterPickerScreen`: an on-screen keyboard for typing a short name with the
// mouse, the cursor keys or the keyboard: 50 character cells in a snake grid, an
// OK cell, a title and the line of the name typed so far.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/ui/text_item.h"

constexpr int kPickerGridCells = 50;
constexpr int kPickerTitleCell = 50;
constexpr int kPickerOkCell = 51;
constexpr int kPickerTextCell = 52;
constexpr int kPickerCells = 53;
constexpr int kPickerDeleteCell = 49;
constexpr std::size_t kPickerLabelSize = 20;
constexpr std::size_t kPickerTextSize = 20;
constexpr std::int32_t kPickerTextPixels = 136;  // at font step 3

// Input words of UpdateLetterPicker.
constexpr std::uint32_t kPickerUp = 0x1, kPickerDown = 0x2, kPickerActivate = 0x4, kPickerOpen = 0x8,
                        kPickerClose = 0x10, kPickerRight = 0x20, kPickerLeft = 0x40, kPickerFromMouse = 0x80;
// What the key source answers besides characters.
constexpr int kPickerBackspace = 8;
constexpr int kPickerEnter = 13;

using PickerSoundFn = void (*)(std::int32_t event);
// The character of the key held now (kPickerBackspace, kPickerEnter), 0 for none.
using PickerKeySourceFn = int (*)();

struct PickerCell {
  char label[kPickerLabelSize] = {};
  std::uint16_t colour1 = 0, colour2 = 0;
  TextItem item;
};

struct LetterPickerScreen {
  PickerSoundFn callback = nullptr;
  std::int32_t state = 0;  // 0 idle, 4 activated, 8 opening, 0x10 closing
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::int32_t currentCell = 0;
  std::int32_t mode = 0;  // 0 closed, 1 opening, 2 open
  std::int32_t gridX = 0, gridY = 0;
  std::int32_t cellWidth = 50, cellHeight = 44;
  std::int32_t typingGuard = 0;
  const GlyphFontRef* fontSet = nullptr;
  char text[kPickerTextSize] = {};
  PickerCell cells[kPickerCells];
  std::int32_t lastMouseX = -1, lastMouseY = -1;
};

extern LetterPickerScreen LetterPicker;

namespace ui {

void SetPickerCallback(PickerSoundFn callback);
void SetPickerKeySource(PickerKeySourceFn source);
const char* GetPickerText();
void BuildLetterPicker(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* title,
                       const char* okLabel, const char* initialText);
// 1 when the picker has closed, else 0.
std::int32_t UpdateLetterPicker(std::uint32_t input);
std::int32_t DrawLetterPicker();
// The cell at column col (0..9, from the left) of grid row row (0..4).
int PickerCellAt(int row, int col);

void RenewLetterPicker();

}  // namespace ui

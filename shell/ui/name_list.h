// `NameListPanel`: a page of ten player names, each slot used or showing the
// default text, from which one is chosen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/ui/text_item.h"

constexpr int kNameListSlots = 10;
constexpr std::size_t kNameListNameSize = 20;
constexpr std::size_t kNameListTextSize = 32;
constexpr std::uint32_t kNameListUsedSlot = 0x10000000;
constexpr std::uint32_t kNameListEmptySlot = 0x20000000;
// Input words besides the shared ones (1 up, 2 down, 4 choose, 8 open, 0x10 close).
constexpr std::uint32_t kNameListClear = 0x100;

struct NameListPanel {
  char names[kNameListSlots][kNameListNameSize];
  std::uint8_t used[kNameListSlots] = {};
  std::int32_t state = 0;  // 0 idle, 8 opening, 0x10 closing
  std::int32_t screenWidth = 640, screenHeight = 480;
  std::int32_t currentSlot = 0;
  const GlyphFontRef* fontSet = nullptr;
  char title[kNameListTextSize] = {};
  char defaultName[kNameListTextSize] = {};
  TextItem items[kNameListSlots + 1];  // the slots, then the title
  std::int32_t lastMouseX = -1, lastMouseY = -1;
  NameListPanel();
};

extern NameListPanel NameList;

namespace ui {

void BuildNameList(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* title,
                   const char* defaultName);
// slot is taken modulo 10; the name is cut at its field.
void SetNameListName(int slot, const char* name);
// 0, or once closed the current slot | kNameListUsedSlot or | kNameListEmptySlot.
std::uint32_t UpdateNameList(std::uint32_t input);
std::int32_t DrawNameList();

void RenewNameList();

}  // namespace ui

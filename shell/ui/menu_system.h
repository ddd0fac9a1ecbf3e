// `MenuSystem`: the pages of "MENU.CFG" laid out as text widgets, navigated by
// one input word a tick, with value pages, option and number items and key
// bindings; reports where the player is as a `MenuPathCode`.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/config_file.h"
#include "shell/ui/text_item.h"

constexpr int kMenuItems = 10;
constexpr int kNoMenuPageCode = 1090;  // a menu file with no page: "No menu page in the menu file" / its name
constexpr int kMenuValuePages = 6;
constexpr int kMenuStackSize = 8;
constexpr int kMenuMaxDepth = 6;  // nibbles 1..6 of the path
constexpr std::size_t kMenuTitleSize = 32;
constexpr std::size_t kMenuPageNameSize = 10;
constexpr std::size_t kMenuTextSize = 64;
constexpr std::size_t kMenuValueTextSize = 32;
constexpr int kMenuMaxOptions = 11;
constexpr std::uint32_t kMenuKeyLimit = 0x7FFFFFF0;
constexpr std::uint32_t kMenuAnnounce = 0x10000000;
constexpr std::uint32_t kEscapeKeyWord = 0x10101;

// Item flags of MENU.CFG.
namespace menu_flag {
constexpr std::uint32_t kPulseHighlight = 0x1;
constexpr std::uint32_t kSpacingHighlight = 0x2;
constexpr std::uint32_t kAction = 0x4;
constexpr std::uint32_t kValueShown = 0x8;
constexpr std::uint32_t kNumeric = 0x10;
constexpr std::uint32_t kDisabled = 0x40;
constexpr std::uint32_t kActivatable = 0x80;
constexpr std::uint32_t kTwoColumns = 0x100;
constexpr std::uint32_t kTwoColumnsMirrored = 0x200;
constexpr std::uint32_t kBack = 0x400;
constexpr std::uint32_t kKeyBinding = 0x800;
constexpr std::uint32_t kOptionCaption = 0x1000;
constexpr std::uint32_t kValueHidden = 0x2000;
}  // namespace menu_flag

// Input word of UpdateMenu.
namespace menu_input {
constexpr std::uint16_t kUp = 0x1;
constexpr std::uint16_t kDown = 0x2;
constexpr std::uint16_t kActivate = 0x4;
constexpr std::uint16_t kRebuild = 0x8;
constexpr std::uint16_t kDismiss = 0x10;
constexpr std::uint16_t kStepUp = 0x20;
constexpr std::uint16_t kStepDown = 0x40;
constexpr std::uint16_t kMouse = 0x80;
constexpr std::uint16_t kCapture = 0x200;
constexpr std::uint16_t kBackItem = 0x400;
constexpr std::uint16_t kCaptureButtons = 0x8000;
}  // namespace menu_input

struct MenuItemRecord {
  std::uint32_t flags;
  char link[kMenuTextSize];
  char caption[kMenuTextSize];
  std::uint16_t colour1, colour2;
};

struct MenuValue {
  std::uint32_t value;
  std::uint32_t limit;
};

using MenuCallback = void (*)(std::int32_t kind);

class MenuSystem {
 public:
  MenuSystem();
  virtual ~MenuSystem();

  std::int32_t currentItem;
  std::int32_t itemCount;
  TextItem captions[kMenuItems];
  TextItem values[kMenuItems];
  TextItem title;
  ConfigFile menuFile;
  MenuCallback callback;
  std::uint32_t state;
  std::int32_t screenWidth, screenHeight;
  std::int32_t depth;
  std::int32_t valuePage;
  std::uint32_t path;
  std::uint32_t titleColour;
  const GlyphFontRef* fontSet;
  char titleText[kMenuTitleSize];
  char pageName[kMenuPageNameSize];
  char pageStack[kMenuStackSize][kMenuPageNameSize];
  MenuItemRecord items[kMenuItems];
  MenuValue pageValues[kMenuValuePages][kMenuItems];
  char valueTexts[kMenuItems][kMenuValueTextSize];
};

// The one menu object of the game.
// The module's values: start-up state and reset in one definition.
struct MenuSystemValues {
  MenuSystem Menu;
  // The cursor position seen at the last update (view pixels).
  std::int32_t MenuCursorX = 0, MenuCursorY = 0;
  // The last key-down word of the window procedure: 1 | DIK << 8 | scan << 16 |
  // extended << 24; 0 after a capture took it.
  std::uint32_t LastKeyMessage = 0;
};
extern MenuSystemValues MenuModule;

namespace ui {

int OpenMenu(MenuSystem& m, std::int32_t screenWidth, std::int32_t screenHeight, const char* fileName,
             const GlyphFontRef* fontSet, const char* pageName);
std::uint32_t UpdateMenu(MenuSystem& m, std::uint16_t input);
int DrawMenu(const MenuSystem& m);
void SetMenuCallback(MenuSystem& m, MenuCallback callback);
void SetMenuValuesPage(MenuSystem& m, std::int32_t page);
std::uint32_t GetItemValue(const MenuSystem& m, std::int32_t page, std::int32_t item);
void SetItemValue(MenuSystem& m, std::int32_t page, std::int32_t item, std::uint32_t word, std::int32_t which);
// The index-th part of the item's link (parts split at "|"); count = the number of
// separators. The text lives in a buffer shared by all calls.
const char* GetOptionText(const MenuSystem& m, std::int32_t item, std::int32_t index, std::int32_t* count);
// Renders the key's name into render slot 110 + slot and writes the picture's
// text into out (capacity cap).
void GetKeyCaption(std::uint32_t keyWord, char* out, std::size_t cap, std::int32_t ignored, std::int32_t slot);
void ReadMenuPage(MenuSystem& m);
void CloseMenuFile(MenuSystem& m);

// Whether item i of the current page is enabled, and whether all widgets rest.
bool MenuItemEnabled(const MenuSystem& m, std::int32_t item);
bool MenuAtRest(const MenuSystem& m);
// Whether the cursor lies on item i's caption (or its shown value).
bool MenuCursorOnItem(const MenuSystem& m, std::int32_t item, std::int32_t x, std::int32_t y);

// A fresh menu object (tests).
void RenewMenuSystem();

}  // namespace ui

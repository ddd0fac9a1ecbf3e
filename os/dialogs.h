// The dialog service: draws the game's dialogs over the view just before the
// present and hands back what the user did. The dialogs' state stays with the
// caller; this layer only reads it through the views and reports actions.
#pragma once
#include <cstdint>

namespace os {

enum class DialogControlKind : std::uint8_t {
  Static,
  Edit,
  Button,
  Toggle,  // a push button that stays down while checked
  ListBox,
  ListView,
  ComboBox,
  Trackbar,
};

constexpr std::uint32_t kControlCentred = 1;
constexpr std::uint32_t kControlPassword = 2;

constexpr int kDialogListIcons = 5;  // open game, game with password, user, user not whisperable, message row

// The dialogs' window icons, drawn at the left of the title bar.
enum : std::int32_t {
  kDialogIconNone = -1,
  kDialogIconNameEntry = 0,
  kDialogIconHighScore,
  kDialogIconOptions,
  kDialogIconSession,
  kDialogIconSearch,
  kDialogIconChat,
  kDialogIconNotice,
  kDialogWindowIcons,
};

// One control as it is to be drawn. Texts are the game's 8-bit texts; they and the
// cells stay valid until the next call of the source's views().
struct DialogControlView {
  std::int32_t id = 0;
  DialogControlKind kind = DialogControlKind::Static;
  std::uint32_t flags = 0;
  std::int32_t x = 0, y = 0, w = 0, h = 0;  // view pixels, relative to the dialog's client area
  bool enabled = true;
  bool checked = false;
  bool focused = false;
  const char* text = "";     // label, button, static or the edit's content
  std::int32_t limit = 0;    // edit: most characters
  std::int32_t rows = 0;     // list box, list view and combo box entries
  std::int32_t columns = 0;  // list view
  std::int32_t selected = -1;
  const char* const* headers = nullptr;  // list view, one a column
  // List view columns by bit: cells centred, and a width that fits the header.
  std::uint32_t centredColumns = 0, headerWidthColumns = 0;
  // Cell text of a row (column 0 for list boxes and combo boxes), and a list
  // view row's icon (-1 for none).
  const char* (*cell)(const void* source, std::int32_t row, std::int32_t column) = nullptr;
  std::int32_t (*image)(const void* source, std::int32_t row) = nullptr;
  const void* source = nullptr;
  std::int32_t minimum = 0, maximum = 0, tick = 0, position = 0;  // trackbar
};

struct DialogView {
  std::int32_t slot = 0;
  const char* caption = "";
  std::int32_t x = 0, y = 0, w = 0, h = 0;  // client area in view pixels
  std::int32_t fontPixels = 13;
  bool titleBar = true;
  std::int32_t icon = kDialogIconNone;
  const DialogControlView* controls = nullptr;
  std::int32_t controlCount = 0;
};

enum class DialogActionKind : std::uint8_t {
  Command,   // a button was pressed (id)
  Close,     // the close box
  Key,       // value: kDialogKey*
  Focus,     // the control id took the focus
  Select,    // value: the row or entry; -1 for none
  Edit,      // text: the edit's new content, in the game's 8-bit text
  Position,  // value: the trackbar's new position
};

constexpr std::int32_t kDialogKeyEnter = 1, kDialogKeyEscape = 2, kDialogKeyTab = 3, kDialogKeyBackTab = 4,
                       kDialogKeySpace = 5, kDialogKeyUp = 6, kDialogKeyDown = 7;

constexpr int kDialogActionTextSize = 272;
struct DialogAction {
  std::int32_t slot = 0;
  DialogActionKind kind = DialogActionKind::Command;
  std::int32_t id = 0;
  std::int32_t value = 0;
  char text[kDialogActionTextSize] = "";
};

// Who owns the dialogs: views() writes at most cap views (in drawing order, the
// last on top) and returns how many (with a null out: how many are shown);
// action() takes one thing the user did.
struct DialogSource {
  std::int32_t (*views)(DialogView* out, std::int32_t cap) = nullptr;
  void (*action)(const DialogAction& action) = nullptr;
};
constexpr int kDialogViewCapacity = 10;
constexpr int kDialogControlCapacity = 20;

void SetDialogSource(const DialogSource& source);
const DialogSource& GetDialogSource();
// True while a dialog is shown: the game's keyboard then gets no keys.
bool DialogsShown();
// What the last present drew of the dialogs, for diagnostics and tests; the
// backend notes it.
struct DialogDrawStats {
  std::int32_t dialogs = 0;
  std::int32_t triangles = 0;
  bool dropDownOpen = false;     // a combo box's list is open
  std::int32_t captionsCut = 0;  // dialogs whose caption was wider than their title bar
};
DialogDrawStats LastDialogDraw();
void NoteDialogDraw(const DialogDrawStats& stats);

// The code page (an iconv name) of the game's 8-bit texts; typed characters it
// cannot hold become '?'.
void SetDialogCodePage(const char* codePage);
const char* DialogCodePage();

}  // namespace os

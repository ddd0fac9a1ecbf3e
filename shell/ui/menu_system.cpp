// The menu pages: reading a page of MENU.CFG, laying it out, highlight,
// navigation, values, key capture and the path code.
#include "shell/ui/menu_system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/localised_text.h"
#include "os/keyboard.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "platform/trace.h"
#include "world/level/script.h"

using namespace menu_flag;
using namespace menu_input;
using namespace text_item;

// Runs the menu as a state machine over text widgets, stepped by one UpdateMenu call a tick. A
// rebuild reads the current page's section and lays it out; state 8 covers its arrival, 0 accepts
// input, 4 and 5 carry an activated item through departure, and the kCapture bit waits for a key
// or button. While a state is pending and widgets move, input is dropped, so a change of page acts
// only once everything rests. The returned path holds the current item in its low nibble and the
// items taken on the way down above it. Values live in pageValues apart from the page text, so
// they outlast page changes.
MenuSystemValues MenuModule;

MenuSystem::MenuSystem()
    : currentItem(0),
      itemCount(0),
      callback(nullptr),
      state(0),
      screenWidth(640),
      screenHeight(480),
      depth(0),
      valuePage(0),
      path(0),
      titleColour(0x0001FFFF),
      fontSet(nullptr),
      titleText{},
      pageName{},
      pageStack{},
      items{},
      pageValues{},
      valueTexts{} {
  os::CopyText(pageName, sizeof pageName, "Menu_00");
  os::CopyText(pageStack[0], sizeof pageStack[0], "Menu_00");
}

MenuSystem::~MenuSystem() = default;

namespace ui {

namespace {
constexpr std::int32_t kSpeed10 = 10 << 16;
constexpr std::int32_t kSpeed8 = 8 << 16;
constexpr std::uint32_t kCaptionHighlightBits = 0x8011C000;
constexpr std::uint32_t kValueHighlightBits = 0x80083800;
constexpr std::uint16_t kItemColour1 = 1;
constexpr std::uint16_t kItemColour2 = 0xFFE0;
// 0xFFE0 - 0x3E0 gives 0xFC00: bits 5 to 9 are cleared and the rest of the colour stays.
constexpr std::uint16_t kDisabledColour2 = 0xFFE0 - 0x3E0;

// Each GetOptionText call overwrites this buffer, so a caller must copy or convert the text before
// asking for the next part.
char gOptionText[kMenuTextSize];

// kValueHidden wins over kValueShown. A hidden value can still be stepped and captured, since
// those paths test kValueShown alone; it just has no widget to lay out, move or draw.
bool ShowsValue(const MenuItemRecord& r) { return (r.flags & kValueShown) && !(r.flags & kValueHidden); }

// No range check here: callers make sure of the item first, and SetMenuValuesPage keeps valuePage
// inside the array.
MenuValue& ValueOf(MenuSystem& m, int item) { return m.pageValues[m.valuePage][item]; }

// Fails for every index on an empty page, so currentItem, which is 0 after a read, must pass this
// before it is used.
bool ItemExists(const MenuSystem& m, int i) { return i >= 0 && i < m.itemCount; }

bool AnyKeyHeld() {
  for (int k = 1; k < 250; ++k)
    if (KeyState[k] & 0x80) return true;
  return false;
}

// Nibble 0 of the path is the current item, nibble d the item opened to reach depth d;
// NibbleMask(2) is 0xF00.
std::uint32_t NibbleMask(int d) { return 0xFu << (4 * d); }

// Covers all ten slots rather than itemCount, because the next page may hold more items than the
// one being left.
void ReinitAll(MenuSystem& m) {
  for (int i = 0; i < kMenuItems; ++i) {
    InitTextItem(m.captions[i], m.screenWidth, m.screenHeight);
    InitTextItem(m.values[i], m.screenWidth, m.screenHeight);
  }
  InitTextItem(m.title, m.screenWidth, m.screenHeight);
}

bool CaptionIsPicture(const MenuSystem& m, int i) { return m.captions[i].pictureMode != 0; }

// Shifts a two-column picture caption by 10, so each call needs one matching Unhighlight; a second
// call without it would let the caption drift to the right.
void Highlight(MenuSystem& m, int i, bool mouse) {
  if (!ItemExists(m, i)) return;
  const MenuItemRecord& r = m.items[i];
  TextItem& c = m.captions[i];
  if ((r.flags & kTwoColumns) && CaptionIsPicture(m, i)) c.x += 10;
  if ((r.flags & kSpacingHighlight) && !(r.flags & kDisabled)) SetTextItemEffect(c, TextEffect(3, 3, 3, 0, 3));
  if (r.flags & kPulseHighlight) {
    SetTextItemColours(c, 1, 0, kKeepStyle);
    c.style = static_cast<std::uint16_t>(c.style | (mouse ? 0xB8 : 0x80));
    c.flags |= kCaptionHighlightBits;
  }
  if (ShowsValue(r)) {
    m.values[i].style = static_cast<std::uint16_t>(m.values[i].style | 0x80);
    m.values[i].flags |= kValueHighlightBits;
  }
}

// MoveDown and MoveUp also call this for disabled items they pass over, which were not highlighted
// on the way. That is why the shift of 10 is taken back for enabled items only, while flags,
// effect and colours can be reset any number of times.
void Unhighlight(MenuSystem& m, int i) {
  if (!ItemExists(m, i)) return;
  const MenuItemRecord& r = m.items[i];
  TextItem& c = m.captions[i];
  c.flags &= ~kCaptionHighlightBits;
  SetTextItemEffect(c, kSteadyEffect);
  if ((r.flags & kTwoColumns) && CaptionIsPicture(m, i) && !(r.flags & kDisabled)) c.x -= 10;
  c.style = static_cast<std::uint16_t>(c.style & ~0x80);
  SetTextItemColours(c, r.colour1, r.colour2, kKeepStyle);
  if (ShowsValue(r)) {
    m.values[i].flags &= ~kValueHighlightBits;
    SetTextItemColours(m.values[i], r.colour1, r.colour2, kKeepStyle);
  }
}

// The value text of a key-binding value: a button text below 6, else the key's name.
void BindingText(MenuSystem& m, int item, std::uint32_t v, char* out, std::size_t cap) {
  if (v < 6) {
    // Button bindings are the masks 1, 2 and 4, giving MButton_0, MButton_1 and MButton_2; the
    // wording comes from the current page's own section.
    const char* key = (v & 1) ? "MButton_0" : (v & 2) ? "MButton_1" : "MButton_2";
    char text[kMenuValueTextSize] = "";
    m.menuFile.GetString(m.pageName, key, text, sizeof text);
    os::CopyText(out, cap, text);
    return;
  }
  GetKeyCaption(v, out, cap, 0, item);
}

// Decimal value, suffix, and the "%" doubled for the literal layout.
void NumericText(const MenuSystem& m, int item, std::uint32_t v, char* out, std::size_t cap) {
  // The link of a number item reads maximum|minimum|suffix. With "100|0| pts" and value 40 the
  // result is "40 pts"; with fewer than two separators there is no suffix.
  std::int32_t count = 0;
  char suffix[kMenuTextSize];
  os::CopyText(suffix, sizeof suffix, GetOptionText(m, item, 2, &count));
  if (count < 2) suffix[0] = 0;
  std::snprintf(out, cap, "%u%s", v, suffix);
}

// Needs a page just read by ReadMenuPage, since it uses the item count, flags, colours and value
// texts. It leaves state at 8, so input waits until UpdateMenu has seen the widgets come to rest.
void LayoutPage(MenuSystem& m) {
  const int n = m.itemCount;
  // Rows are 34 apart and the block is centred on the screen. Five items on a height of 480 give
  // (480 - 170) / 2 = 155, so the first row lies at 185, the second at 219 and the title at 115.
  const std::int32_t baseY = (m.screenHeight - 34 * n) / 2;
  std::int32_t y0 = baseY;
  const std::int32_t half = m.screenWidth / 2;
  for (int i = 0; i < n; ++i) {
    const MenuItemRecord& r = m.items[i];
    TextItem& c = m.captions[i];
    TextItem& v = m.values[i];
    InitTextItem(c, m.screenWidth, m.screenHeight);
    InitTextItem(v, m.screenWidth, m.screenHeight);
    // The extra gap stays in y0, so it moves the back item and every row after it.
    if (r.flags & kBack) y0 += 10;
    const std::int32_t itemY = 30 + 34 * i;
    std::uint32_t captionFlags = (i % 2 == 0) ? 0xAA0000C : 0xAA00014;
    std::uint32_t valueFlags = (i % 2 == 0) ? 0xAA00014 : 0xAA0000C;
    PlaceTextItem(c, 0, 0, 10 * i, 0);
    std::int32_t valueRight = 0;
    if (r.flags & (kTwoColumns | kTwoColumnsMirrored)) {
      // The columns are anchored 290 to either side of the middle, at 30 and 610 on a width of
      // 640; centring has to go or it would compete with those anchors.
      captionFlags &= ~kCentred;
      valueFlags &= ~kCentred;
      if (r.flags & kTwoColumns) {
        PlaceTextItem(c, half - 290, 0, 10 * i, 0);
        valueRight = half + 290;
      } else {
        PlaceTextItem(c, half + 290, 0, 10 * i, 4);
        valueRight = half - 290;
      }
    }
    LayoutTextItemLiteral(c, 0, y0 + itemY, captionFlags, r.colour1, r.colour2, kSteadyEffect, m.fontSet, r.caption);
    c.horizontalSpeed = kSpeed10;
    // Blending stays off while a widget moves; SettleItems turns it on again once that widget
    // rests.
    c.blend = 0;
    if (ShowsValue(r)) {
      PlaceTextItem(v, valueRight, 0, 10 * i, 4);
      if (r.flags & kKeyBinding) SetTextItemMaxWidth(v, 240);
      LayoutTextItemLiteral(v, 0, y0 + itemY, valueFlags, r.colour1, r.colour2, kSteadyEffect, m.fontSet,
                            m.valueTexts[i]);
      v.horizontalSpeed = kSpeed10;
      v.blend = 0;
    }
  }
  InitTextItem(m.title, m.screenWidth, m.screenHeight);
  PlaceTextItem(m.title, 0, baseY - 40, 10 * n, 0);
  LayoutTextItemLiteral(m.title, 0, 0, 0xAA00044, static_cast<std::uint16_t>(m.titleColour >> 16),
                        static_cast<std::uint16_t>(m.titleColour & 0xFFFF), kTitleEffect, m.fontSet, m.titleText);
  m.title.verticalSpeed = kSpeed10;
  m.title.blend = 0;
  m.state = 8;
}

// Activation of a plain item: captions leave sideways, values right, the title up.
void LeaveSideways(MenuSystem& m) {
  for (int i = 0; i < m.itemCount; ++i) {
    TextItem& c = m.captions[i];
    c.flags |= (i % 2 == 0) ? kLeaveLeft : kLeaveRight;
    c.horizontalSpeed = kSpeed8;
    c.delay = 10 * i;
    c.blend = 0;
    if (ShowsValue(m.items[i])) {
      TextItem& v = m.values[i];
      v.flags |= kLeaveRight;
      v.horizontalSpeed = kSpeed8;
      v.delay = 10 * i;
      v.blend = 0;
    }
  }
  m.title.flags |= kLeaveUp;
  m.title.horizontalSpeed = kSpeed8;
  m.title.blend = 0;
}

// Dismiss and back: items leave up and down from the outside in.
void LeaveVertically(MenuSystem& m) {
  // Takes the highlight off itself, so a caller must not do it as well, or a two-column picture
  // caption would be shifted back twice.
  Unhighlight(m, m.currentItem);
  const int n = m.itemCount;
  for (int i = 0; i < n; ++i) {
    const int k = i / 2;
    // Even steps take rows from the bottom, odd ones from the top. Five items leave in the order
    // 4, 0, 3, 1, 2 with delays 0, 0, 10, 10, 20.
    const int item = (i % 2 == 0) ? n - 1 - k : k;
    TextItem& c = m.captions[item];
    c.flags |= (i % 2 == 0) ? kLeaveDown : kLeaveUp;
    c.verticalSpeed = kSpeed8;
    c.delay = 10 * k;
    c.blend = 0;
    if (ShowsValue(m.items[item])) {
      TextItem& v = m.values[item];
      v.flags |= kLeaveUp;
      v.verticalSpeed = kSpeed8;
      v.delay = 10 * k;
      v.blend = 0;
    }
  }
  m.title.flags |= kLeaveUp;
  m.title.verticalSpeed = kSpeed8;
  m.title.delay = 5;
  m.title.blend = 0;
}

// Looks at captions only: a click on a value alone does not count as a hit for activation.
bool CursorOverAnyEnabled(const MenuSystem& m, std::int32_t x, std::int32_t y) {
  for (int i = 0; i < m.itemCount; ++i)
    if (MenuItemEnabled(m, i) && HitTestTextItem(m.captions[i], x, y)) return true;
  return false;
}

// Steps the current value by delta; false when the mouse is not on the item.
bool StepValue(MenuSystem& m, int delta, bool mouse) {
  const int i = m.currentItem;
  if (!ItemExists(m, i) || !(m.items[i].flags & kValueShown)) return true;
  MenuValue& mv = ValueOf(m, i);
  const MenuItemRecord& r = m.items[i];
  // The limit packs the maximum in its low half and the minimum in its high half. 0x000A0064
  // allows 10 to 100, so a step up stops at 100 and a step down at 10. Bindings skip this test,
  // their limit being used by KeyCapture instead.
  const bool allowed = delta > 0 ? mv.value < (mv.limit & 0xFFFF) : mv.value > (mv.limit >> 16);
  if (!allowed && !(r.flags & kKeyBinding)) return true;
  // Tested after the range, so a click on a value already at its end still returns true and the
  // caller goes on.
  if (mouse && !MenuCursorOnItem(m, i, InputLayer.MouseX, InputLayer.MouseY)) return false;
  char text[kMenuValueTextSize];
  if (r.flags & kKeyBinding) {
    // A step on a binding only starts a capture; the stored binding stays whole.
    os::CopyText(text, sizeof text, "...");
    m.state = kCapture;
  } else {
    mv.value += static_cast<std::uint32_t>(delta);
    if (r.flags & kNumeric)
      NumericText(m, i, mv.value, text, sizeof text);
    else
      os::CopyText(text, sizeof text, GetOptionText(m, i, static_cast<std::int32_t>(mv.value), nullptr));
  }
  os::CopyText(m.valueTexts[i], kMenuValueTextSize, text);
  SetItemText(m.values[i], text, 1);
  return true;
}

// Also ends a cancelled capture, with the old value passed in to replace the "..." on screen.
// Setting the limit back to a nonzero word matters: it makes the next capture wait for released
// keys again.
void FinishCapture(MenuSystem& m, int i, std::uint32_t value) {
  MenuValue& mv = ValueOf(m, i);
  mv.value = value;
  mv.limit = kMenuKeyLimit;
  char text[kMenuValueTextSize];
  BindingText(m, i, value, text, sizeof text);
  os::CopyText(m.valueTexts[i], kMenuValueTextSize, text);
  SetItemText(m.values[i], text, 1);
  m.state = 0;
  MenuModule.LastKeyMessage = 0;
}

// Whether a binding is taken by another key item of the binding pages.
bool BindingTaken(const MenuSystem& m, std::uint32_t candidate, bool button) {
  for (int page = 1; page <= 2; ++page)
    for (int i = 0; i <= 8; ++i) {
      // The item being bound is skipped, so it may be given the key it already has.
      if (page == m.valuePage && i == m.currentItem) continue;
      const std::uint32_t v = m.pageValues[page][i].value;
      // Keys are compared by the upper half only, the scan code and extended bit, so two keys that
      // share a scan code but differ in the extended bit count as different. Values below 6 are
      // button masks or empty and cannot match a key.
      if (button ? v == candidate : (v >= 6 && (v >> 16) == (candidate >> 16))) return true;
    }
  return false;
}

// Works in two phases told apart by the limit. Nonzero means not yet armed: it waits until all
// keys and buttons are up, so the press that started the capture is not taken as the binding. Zero
// means armed, and the next free key or button ends it.
void KeyCapture(MenuSystem& m) {
  const int i = m.currentItem;
  if (!ItemExists(m, i)) {
    m.state = 0;
    return;
  }
  MenuValue& mv = ValueOf(m, i);
  // UpdateMenu returns straight after a capture tick without moving the items, so the value widget
  // has to be updated here.
  UpdateTextItem(m.values[i]);
  if (mv.limit != 0) {
    if (AnyKeyHeld() || InputLayer.MouseButtons) return;
    mv.limit = 0;  // armed: only what comes now counts
    MenuModule.LastKeyMessage = 0;
    return;
  }
  if (MenuModule.LastKeyMessage == kEscapeKeyWord) {
    FinishCapture(m, i, mv.value);
    return;
  }
  if (MenuModule.LastKeyMessage) {
    // A key already in use is dropped and the capture stays armed, waiting for another one.
    if (BindingTaken(m, MenuModule.LastKeyMessage, false)) {
      MenuModule.LastKeyMessage = 0;
      return;
    }
    FinishCapture(m, i, MenuModule.LastKeyMessage);
    return;
  }
  // Buttons count only if the capture was started with kCaptureButtons; one started by StepValue
  // sets kCapture alone and takes keys only.
  if ((m.state & kCaptureButtons) && InputLayer.MouseButtons) {
    // Masks of one button only, so fire never becomes a key of DIK 0.
    const std::uint32_t b = (InputLayer.MouseButtons & 1) ? 1 : (InputLayer.MouseButtons & 2) ? 2 : 4;
    if (BindingTaken(m, b, true)) return;
    FinishCapture(m, i, b);
  }
}

// From the top page with item 2 current, the page name goes to pageStack[0], depth becomes 1 and
// nibble 1 becomes 3. The path then reads 0x33 for this tick and 0x31 on the next, when the new
// page's first item is current.
void OpenLinkedPage(MenuSystem& m) {
  const MenuItemRecord& r = m.items[m.currentItem];
  // The depth limit keeps the path within nibbles 0 to 6, leaving bit 28 free for kMenuAnnounce.
  if (m.depth >= kMenuMaxDepth || !r.link[0]) {
    // A cyclic or too deep tree: stay on this page.
    ReinitAll(m);
    return;
  }
  os::CopyText(m.pageStack[m.depth], kMenuPageNameSize, m.pageName);
  ++m.depth;
  os::CopyText(m.pageName, kMenuPageNameSize, r.link);
  ReinitAll(m);
  m.path = (m.path & ~NibbleMask(m.depth)) | (static_cast<std::uint32_t>(m.currentItem + 1) << (4 * m.depth));
}

// Needs depth above 0. A back item with a link goes up two levels where it can: from depth 3
// nibbles 3 and 2 are cleared and the page saved at depth 1 returns. The nibbles must be cleared
// before depth changes, as depth selects them.
void GoBack(MenuSystem& m) {
  const MenuItemRecord& r = m.items[m.currentItem];
  m.path &= ~NibbleMask(m.depth);
  if (r.link[0] && m.depth > 1) {
    --m.depth;
    m.path &= ~NibbleMask(m.depth);
  }
  --m.depth;
  os::CopyText(m.pageName, kMenuPageNameSize, m.pageStack[m.depth]);
  ReinitAll(m);
}
}  // namespace

// Returns the result of the load, even though the first page is built in any case. The font set is
// kept as a pointer and used at each layout, so it must stay valid as long as the menu is in use.
int OpenMenu(MenuSystem& m, std::int32_t screenWidth, std::int32_t screenHeight, const char* fileName,
             const GlyphFontRef* fontSet, const char* pageName) {
  const int r = m.menuFile.Load(fileName);
  // A menu file that holds no section at all (blank, or not a menu file)
  // would leave the game with an empty main menu and no way on.
  if (m.menuFile.section_count() == 0 && PakFileExists(Paks.LanguagePak, fileName))
    level::FatalContentError("No menu page in the menu file", fileName, kNoMenuPageCode);
  m.screenWidth = screenWidth;
  m.screenHeight = screenHeight;
  m.fontSet = fontSet;
  m.currentItem = m.itemCount = m.depth = m.valuePage = 0;
  m.path = 0;
  // The state must be 0 before the rebuild below; a pending state with widgets still moving would
  // swallow that request.
  m.state = 0;
  os::CopyText(m.pageName, kMenuPageNameSize, pageName);
  os::CopyText(m.pageStack[0], kMenuPageNameSize, pageName);
  ReinitAll(m);
  UpdateMenu(m, kRebuild);
  return r;
}

bool MenuItemEnabled(const MenuSystem& m, std::int32_t item) {
  return ItemExists(m, item) && !(m.items[item].flags & kDisabled);
}

bool MenuAtRest(const MenuSystem& m) {
  for (int i = 0; i < m.itemCount; ++i) {
    if (m.captions[i].flags & ItemBusyMask) return false;
    // Hidden values are left out because MoveItemsAndFollowMouse does not move them; waiting for
    // one could hold up input for good.
    if (ShowsValue(m.items[i]) && (m.values[i].flags & ItemBusyMask)) return false;
  }
  return !(m.title.flags & ItemBusyMask);
}

bool MenuCursorOnItem(const MenuSystem& m, std::int32_t item, std::int32_t x, std::int32_t y) {
  if (!ItemExists(m, item)) return false;
  if (HitTestTextItem(m.captions[item], x, y)) return true;
  return ShowsValue(m.items[item]) && HitTestTextItem(m.values[item], x, y);
}

namespace {

// Every item and the title at rest get their blend back; false while any of them still moves.
bool SettleItems(MenuSystem& m) {
  for (int i = 0; i < m.itemCount; ++i) {
    if (!(m.captions[i].flags & ItemBusyMask)) m.captions[i].blend = 1;
    if (!(m.values[i].flags & ItemBusyMask)) m.values[i].blend = 1;
  }
  if (!(m.title.flags & ItemBusyMask)) m.title.blend = 1;
  return MenuAtRest(m);
}

// A page that has come in: a pulsing current item gives way to the first enabled one.
void FinishArrival(MenuSystem& m) {
  // If no item is enabled, the current one stays as it is.
  if (ItemExists(m, m.currentItem) && (m.items[m.currentItem].flags & kPulseHighlight)) {
    for (int i = 0; i < m.itemCount; ++i)
      if (MenuItemEnabled(m, i)) {
        m.currentItem = i;
        break;
      }
  }
  Highlight(m, m.currentItem, false);
  m.state = 0;
  // Makes the mouse count as moved later in this same update, unless it is at 0,0, so an item
  // already under a resting cursor is picked up.
  MenuModule.MenuCursorX = MenuModule.MenuCursorY = 0;
}

// Value steps, then a key capture.
void StepOrCaptureValue(MenuSystem& m, std::uint16_t input) {
  const bool mouse = input & kMouse;
  // A click off the item ends the whole step, and a capture or step down in the same input is
  // dropped too.
  if ((input & kStepUp) && !StepValue(m, +1, mouse)) return;
  if ((input & kCapture) && ItemExists(m, m.currentItem) && (m.items[m.currentItem].flags & kValueShown)) {
    const int i = m.currentItem;
    if (!(m.items[i].flags & kValueHidden)) {
      os::CopyText(m.valueTexts[i], kMenuValueTextSize, "...");
      SetItemText(m.values[i], "...", 1);
    }
    // Keeps both bits, for example 0x8200 when buttons are allowed; UpdateMenu tests the first,
    // KeyCapture the second.
    m.state = input & (kCapture | kCaptureButtons);
  }
  if (input & kStepDown) StepValue(m, -1, mouse);
}

// Down and up skip disabled items and stop at the ends.
void MoveDown(MenuSystem& m) {
  if (m.itemCount <= 0) return;
  bool moved = false;
  for (;;) {
    if (m.currentItem >= m.itemCount - 1) break;
    Unhighlight(m, m.currentItem);
    ++m.currentItem;
    if (MenuItemEnabled(m, m.currentItem)) {
      moved = true;
      break;
    }
  }
  // The callback gets 2 once, on arrival, whereas MoveUp reports 1 for each row it steps over.
  if (moved) {
    if (m.callback) m.callback(2);
    Highlight(m, m.currentItem, false);
  }
}

void MoveUp(MenuSystem& m) {
  if (m.itemCount <= 0) return;
  bool moved = false;
  for (;;) {
    // With item 0 disabled, item 1 is the top: stopping here keeps its highlight instead of
    // walking onto a row that cannot be chosen.
    if (m.currentItem <= 0 || (m.currentItem == 1 && !MenuItemEnabled(m, 0))) break;
    if (m.callback) m.callback(1);
    Unhighlight(m, m.currentItem);
    --m.currentItem;
    if (MenuItemEnabled(m, m.currentItem)) {
      moved = true;
      break;
    }
  }
  if (moved) Highlight(m, m.currentItem, false);
}

// The back item becomes current and is activated; without one there is nothing to go back to (the input is spent).
std::uint16_t GoToBackItem(MenuSystem& m) {
  for (int i = 0; i < m.itemCount; ++i)
    if (m.items[i].flags & kBack) {
      Unhighlight(m, m.currentItem);
      m.currentItem = i;
      return kActivate;
    }
  return 0;
}

// The items move on; the one under a moving mouse becomes current.
void MoveItemsAndFollowMouse(MenuSystem& m) {
  // Compared with the position of the last update, so a resting mouse does not pull the selection
  // back after a move by keyboard.
  const bool cursorMoved = InputLayer.MouseX != MenuModule.MenuCursorX || InputLayer.MouseY != MenuModule.MenuCursorY;
  for (int i = 0; i < m.itemCount; ++i) {
    UpdateTextItem(m.captions[i]);
    if (ShowsValue(m.items[i])) UpdateTextItem(m.values[i]);
    if (i != m.currentItem && m.state == 0 && cursorMoved && MenuItemEnabled(m, i) &&
        MenuCursorOnItem(m, i, InputLayer.MouseX, InputLayer.MouseY)) {
      if (m.callback) m.callback(1);
      Unhighlight(m, m.currentItem);
      m.currentItem = i;
      Highlight(m, i, true);
    }
  }
  UpdateTextItem(m.title);
  MenuModule.MenuCursorX = InputLayer.MouseX;
  MenuModule.MenuCursorY = InputLayer.MouseY;
}

}  // namespace

std::uint32_t UpdateMenu(MenuSystem& m, std::uint16_t input) {
  // The path names the current item.
  m.path = (m.path & ~0xFu) | static_cast<std::uint32_t>((m.currentItem + 1) & 0xF);
  // While anything moves the input waits; at rest the pending state acts.
  bool skipToItems = false;
  if (m.state != 0) {
    if (!SettleItems(m)) {
      input = 0;
      skipToItems = true;
    } else if (m.state & kCapture) {
      KeyCapture(m);
      return m.path;
    } else if (m.state == 8) {
      FinishArrival(m);
    } else if (m.state == 4 || m.state == 5) {
      const std::uint32_t f = ItemExists(m, m.currentItem) ? m.items[m.currentItem].flags : 0;
      // The item is announced for one tick before anything happens, then state 5 lets it act. Item
      // 1 of the top page returns 0x10000002. An item that also has kAction is announced again on
      // the next tick and opens no page.
      if (m.state == 4 && (f & kActivatable)) {
        m.state = 5;
        return m.path + kMenuAnnounce;
      }
      if (f & kAction) {
        m.state = 0;
        return m.path + kMenuAnnounce;
      }
      if (!(f & kBack)) {
        OpenLinkedPage(m);
        // Replaces the caller's input, so a key pressed in this tick cannot act on the page about
        // to be read.
        input = kRebuild;
      } else if (m.depth > 0) {
        GoBack(m);
        input = kRebuild;
      }
      // Cleared before the rebuild further down, where LayoutPage sets it to 8 for the arrival.
      m.state = 0;
    }
  }
  if (!skipToItems) {
    StepOrCaptureValue(m, input);
    if (input & kDown) MoveDown(m);
    if (input & kUp) MoveUp(m);
    if (input & kBackItem) input = GoToBackItem(m);
    // Activation: a plain item sends the page out sideways, a back item vertically.
    if ((input & kActivate) && ItemExists(m, m.currentItem) &&
        (m.items[m.currentItem].flags & (kActivatable | kAction)) && m.state == 0) {
      if ((input & kMouse) && !CursorOverAnyEnabled(m, InputLayer.MouseX, InputLayer.MouseY))
        return static_cast<std::uint32_t>(m.depth * 16 + m.currentItem);
      m.state = 4;
      if (m.callback) m.callback(4);
      if (!(m.items[m.currentItem].flags & kBack)) {
        Unhighlight(m, m.currentItem);
        LeaveSideways(m);
      } else {
        // LeaveVertically, reached through this bit, removes the highlight itself, which is why
        // only the other branch calls Unhighlight.
        input |= kDismiss;
      }
    }
    if (input & kDismiss) LeaveVertically(m);
    // Reading comes first: the layout depends on the item count and texts it fills in.
    if (input & kRebuild) {
      ReadMenuPage(m);
      LayoutPage(m);
    }
  }
  MoveItemsAndFollowMouse(m);
  return m.path;
}

int DrawMenu(const MenuSystem& m) {
  for (int i = 0; i < m.itemCount; ++i) {
    DrawTextItem(m.captions[i]);
    if (ShowsValue(m.items[i])) DrawTextItem(m.values[i]);
  }
  DrawTextItem(m.title);
  return 0;
}

// May be null for no reports. The kinds sent are 1 for a step up or a pick by mouse, 2 for a step
// down and 4 for an activation.
void SetMenuCallback(MenuSystem& m, MenuCallback callback) { m.callback = callback; }

// A page out of range is ignored. Steps and captures use the new page at once, but the texts on
// screen follow only when the menu page is read again, so choose it before the rebuild.
void SetMenuValuesPage(MenuSystem& m, std::int32_t page) {
  if (page < 0 || page >= kMenuValuePages) return;
  // No trace line: every options page would print one.
  m.valuePage = page;
}

std::uint32_t GetItemValue(const MenuSystem& m, std::int32_t page, std::int32_t item) {
  if (page < 0 || page >= kMenuValuePages || item < 0 || item >= kMenuItems) return 0;
  return m.pageValues[page][item].value;
}

// Stores the word as given, with no check against the limit and no change to the text on screen.
// The limit of a shown value is worked out anew by ReadMenuPage.
void SetItemValue(MenuSystem& m, std::int32_t page, std::int32_t item, std::uint32_t word, std::int32_t which) {
  if (page < 0 || page >= kMenuValuePages || item < 0 || item >= kMenuItems) return;
  if (which == 0)
    m.pageValues[page][item].value = word;
  else
    m.pageValues[page][item].limit = word;
}

// Gives an empty text for a bad item or an index outside 0 to count. For "Low|Mid|High" the count
// is 2 and index 1 gives "Mid".
const char* GetOptionText(const MenuSystem& m, std::int32_t item, std::int32_t index, std::int32_t* count) {
  gOptionText[0] = 0;
  if (count) *count = 0;
  if (item < 0 || item >= kMenuItems) return gOptionText;
  const char* link = m.items[item].link;
  std::int32_t separators = 0;
  for (const char* p = link; *p; ++p)
    if (*p == '|') ++separators;
  // At most 10 separators count, so an eleventh option is the last that can be reached.
  if (separators > kMenuMaxOptions - 1) separators = kMenuMaxOptions - 1;
  if (count) *count = separators;
  const char* part = link;
  // Stops as soon as the separators run out, so a very large value used as an index costs no more
  // than one pass over the link.
  for (std::int32_t k = 0; k < index && part; ++k) {
    part = std::strchr(part, '|');
    if (part) ++part;
  }
  if (!part || index < 0 || index > separators) return gOptionText;
  const char* end = std::strchr(part, '|');
  std::size_t n = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
  if (n > kMenuTextSize - 1) n = kMenuTextSize - 1;
  std::memcpy(gOptionText, part, n);
  gOptionText[n] = 0;
  return gOptionText;
}

void GetKeyCaption(std::uint32_t keyWord, char* out, std::size_t cap, std::int32_t, std::int32_t slot) {
  char name[40];
  os::CopyText(name, sizeof name, os::KeyNameForKeyWord(keyWord));
  SetLanguageLocale();
  UpperCaseText(name, sizeof name);
  RestoreLocale();
  // Each item has its own render slot, so the bindings of one page can be shown together; a slot
  // out of range falls back to the first.
  if (slot < 0 || slot >= kMenuItems) slot = 0;
  RenderTextToSlot(kMenuKeySlotFirst + slot, name, 0);
  FormatPictureRef(kMenuKeySlotFirst + slot, out, cap);
}

// Fills all ten records, using the values of the current value page without changing them. Flags
// and link are read before the value texts, which are built from both.
void ReadMenuPage(MenuSystem& m) {
  m.currentItem = 0;
  m.itemCount = 0;
  const char* page = m.pageName;
  m.menuFile.GetString(page, "Title", m.titleText, kMenuTitleSize);
  std::uint32_t colour[1];
  // A page without a readable TitleColor keeps the colour already set, at first the constructor's
  // 0x0001FFFF.
  if (m.menuFile.GetHexList(page, "TitleColor", colour)) m.titleColour = colour[0];
  for (int i = 0; i < kMenuItems; ++i) {
    MenuItemRecord& r = m.items[i];
    char key[16];
    std::snprintf(key, sizeof key, "Caption_%d", i);
    m.menuFile.GetString(page, key, r.caption, kMenuTextSize);
    std::snprintf(key, sizeof key, "Link_%d", i);
    r.link[0] = 0;
    m.menuFile.GetString(page, key, r.link, kMenuTextSize);
    std::snprintf(key, sizeof key, "Flag_%d", i);
    r.flags = 0;
    std::uint32_t flag[1];
    const bool hasFlag = m.menuFile.Find(page, key) > 0;
    if (hasFlag && m.menuFile.GetHexList(page, key, flag)) r.flags = flag[0];
    const MenuValue& mv = m.pageValues[m.valuePage][i];
    if (r.flags & kOptionCaption)
      os::CopyText(r.caption, kMenuTextSize, GetOptionText(m, i, static_cast<std::int32_t>(mv.value), nullptr));
    if (r.flags & kValueShown) {
      MenuValue& w = m.pageValues[m.valuePage][i];
      if (r.flags & kKeyBinding) {
        BindingText(m, i, w.value, m.valueTexts[i], kMenuValueTextSize);
        w.limit = kMenuKeyLimit;
      } else if (r.flags & kNumeric) {
        std::int32_t count = 0;
        const std::uint32_t maximum = static_cast<std::uint32_t>(std::atoi(GetOptionText(m, i, 0, &count)));
        const std::uint32_t minimum = static_cast<std::uint32_t>(std::atoi(GetOptionText(m, i, 1, nullptr)));
        // "100|10" gives 0x000A0064, the form StepValue unpacks. Each part is converted before the
        // next GetOptionText call reuses the buffer.
        w.limit = (maximum & 0xFFFF) | (minimum & 0xFFFF) << 16;
        NumericText(m, i, w.value, m.valueTexts[i], kMenuValueTextSize);
      } else {
        std::int32_t count = 0;
        os::CopyText(m.valueTexts[i], kMenuValueTextSize,
                     GetOptionText(m, i, static_cast<std::int32_t>(w.value), &count));
        // The number of separators is the index of the last option and the upper half stays 0, so
        // three options allow the values 0 to 2.
        w.limit = static_cast<std::uint32_t>(count);
      }
    }
    // An item counts by its Flag_ key, even without a caption. Other methods walk from 0 to
    // itemCount - 1, so these keys must run on from Flag_0 without a gap.
    if (hasFlag) ++m.itemCount;
    r.colour1 = kItemColour1;
    r.colour2 = (r.flags & kDisabled) ? kDisabledColour2 : kItemColour2;
  }
}

// Page changes and button captions still read from this file, so close it only when the menu is no
// longer updated.
void CloseMenuFile(MenuSystem& m) { m.menuFile.Close(); }

void RenewMenuSystem() { RebuildInPlace(MenuModule); }

}  // namespace ui

// The credits screen over CREDITS.CFG.
#include "shell/ui/credits.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "os/text.h"
#include "platform/fresh_record.h"

// Each page goes through one cycle: its items fly in, rest for a time and fly out, then the next
// page is read. OpenCredits must run first; it loads the file and starts the first layout. After
// that UpdateCredits drives everything: state tells which flight is under way, CreditsPageShown
// that the page rests, and input arriving in mid-flight waits in pendingInput. It returns
// kCreditsOver when the pages end, while DrawCredits only draws.
CreditsValues CreditsModule;

CreditsScreen::CreditsScreen()
    : currentLine(0),
      lineCount(0),
      state(0),
      screenWidth(640),
      screenHeight(480),
      result(0),
      titleColour(0),
      titleFlag(0),
      tickCounter(0),
      pendingInput(0),
      fontSet(nullptr),
      titleText(),
      pageName("Menu_00"),
      lines() {}
CreditsScreen::~CreditsScreen() = default;

namespace ui {

namespace {

using namespace text_item;

constexpr std::int32_t kSpeed10 = 10 << 16;
constexpr std::int32_t kSpeed8 = 8 << 16;
constexpr std::uint32_t kHighlightBits = 0x8011C000;
constexpr std::uint16_t kLineColour1 = 1;
constexpr std::uint16_t kLineColour2 = 0xFFE0;

bool AllAtRest(const CreditsScreen& c) {
  for (int i = 0; i < c.lineCount; ++i)
    if (c.lineItems[i].flags & ItemBusyMask) return false;
  return !(c.title.flags & ItemBusyMask);
}

void BlendResting(CreditsScreen& c) {
  for (int i = 0; i < c.lineCount; ++i)
    if (!(c.lineItems[i].flags & ItemBusyMask)) c.lineItems[i].blend = 1;
  if (!(c.title.flags & ItemBusyMask)) c.title.blend = 1;
}

void InitItems(CreditsScreen& c) {
  for (TextItem& item : c.lineItems) InitTextItem(item, c.screenWidth, c.screenHeight);
  InitTextItem(c.title, c.screenWidth, c.screenHeight);
}

void Leave(CreditsScreen& c, std::uint16_t input) {
  // The input word becomes the state, so its low bit survives the flight: kCreditsNext (0x11)
  // turns the page afterwards, plain kCreditsLeave (0x10) ends the credits.
  c.state = input;
  TextItem& first = c.lineItems[0];
  first.flags &= ~kHighlightBits;
  SetTextItemEffect(first, kSteadyEffect);
  SetTextItemColours(first, c.lines[0].colour1, c.lines[0].colour2, kKeepStyle);
  const int n = c.lineCount;
  for (int i = 0; i < n; ++i) {
    // Lines leave from the outside in, the lower ones downwards and the upper ones upwards. With 5
    // lines the order is 4, 0, 3, 1, 2 and the delays are 0, 0, 10, 10, 20.
    const int k = i / 2;
    TextItem& item = c.lineItems[(i % 2 == 0) ? n - 1 - k : k];
    if (i % 2 == 0) {
      item.flags |= kLeaveDown;
    } else {
      item.flags |= kLeaveUp;
      item.targetY = -40;
    }
    item.verticalSpeed = kSpeed8;
    item.delay = 10 * k;
    item.blend = 0;
  }
  c.title.flags |= kLeaveUp;
  c.title.verticalSpeed = kSpeed8;
  c.title.delay = 1;
  c.title.blend = 0;
}

void Layout(CreditsScreen& c) {
  CreditsModule.CreditsPageShown = 0;
  ReadCreditsPage(c);
  const int n = c.lineCount;
  // Centres the lines at 34 pixels each; the 30 taken off here is added back per line, which
  // leaves room for the title. With 5 lines on a 480-high screen y0 is 125 and the lines lie at
  // 155 to 291.
  std::int32_t y0 = (c.screenHeight - 34 * n) / 2 - 30;
  const std::int32_t half = c.screenWidth / 2;
  for (int i = 0; i < n; ++i) {
    TextItem& item = c.lineItems[i];
    const CreditLine& line = c.lines[i];
    InitTextItem(item, c.screenWidth, c.screenHeight);
    std::uint32_t flags = (i % 2 == 0) ? 0xAA0000C : 0xAA00014;
    // y0 itself moves, so this line, those after it and the title all drop by 10.
    if (line.flags & kCreditLower) y0 += 10;
    PlaceTextItem(item, 0, 0, 10 * i, 0);
    if (line.flags & kCreditLeftColumn) {
      flags &= ~kCentred;
      PlaceTextItem(item, half - 290, 0, 10 * i, 0);
    }
    if (line.flags & kCreditRightAligned) {
      flags &= ~kCentred;
      PlaceTextItem(item, half + 290, 0, 10 * i, 4);
    }
    // Captions come from a content file: never used as a format.
    LayoutTextItemLiteral(item, 0, y0 + 34 * i + 30, flags, kLineColour1, kLineColour2, kSteadyEffect, c.fontSet,
                          line.text);
    item.horizontalSpeed = kSpeed10;
    item.blend = 0;
  }
  InitTextItem(c.title, c.screenWidth, c.screenHeight);
  // The upper half of titleFlag is the font step and the lowest bit the highlight: 0x00040001
  // gives step 4, which also raises the title by 24 pixels.
  std::int32_t f = static_cast<std::int32_t>(c.titleFlag >> 16);
  if (f > kCreditFontStepMax) f = kCreditFontStepMax;
  PlaceTextItem(c.title, 0, y0 - 6 * f, 10 * n, 0);
  const auto uf = static_cast<std::uint32_t>(f);
  LayoutTextItemLiteral(c.title, 0, 0, 0xAA00044, static_cast<std::uint16_t>(c.titleColour >> 16),
                        static_cast<std::uint16_t>(c.titleColour & 0xFFFF), TextEffect(uf, uf, uf, 0, 1), c.fontSet,
                        c.titleText);
  if (c.titleFlag & 1) {
    SetTextItemColours(c.title, 0, 0, 0x80);
    c.title.flags |= kHighlightBits;
    c.title.flags &= ~kShadow;
  }
  c.title.verticalSpeed = kSpeed10;
  c.title.blend = 0;
  c.state = kCreditsLayout;
}

// The page after the one that has just left; false when the credits end there.
bool TurnPage(CreditsScreen& c) {
  // The lines array still holds the page that has just left; the next Layout overwrites it.
  const bool last = (c.lines[0].flags & kCreditLastPage) != 0;
  NextCreditsPageName(c.pageName, sizeof c.pageName);
  // A file without the last-page mark ends at its first missing page.
  const bool missing = c.file.Find(c.pageName, "Title") == 0;
  if (last || c.pendingInput == kCreditsLeave || missing) {
    os::CopyText(c.pageName, sizeof c.pageName, "Credit_00");
    return false;
  }
  return true;
}

}  // namespace

void RenewCredits() { RebuildInPlace(CreditsModule); }

// Counts in place on the last two characters and carries no further than the tens, so "Credit_99"
// becomes "Credit_:0". A name shorter than two characters stays unchanged.
void NextCreditsPageName(char* name, std::size_t cap) {
  const std::size_t n = strnlen(name, cap);
  if (n < 2) return;
  char& units = name[n - 1];
  char& tens = name[n - 2];
  if (++units > '9') {
    units = '0';
    // ':' follows '9' in the tens as it does in the units.
    ++tens;
  }
}

// Both branches meet at 3 lines with 180 updates; 5 lines rest for 300.
std::int32_t CreditsDisplayTicks(std::int32_t lines) { return lines < 3 ? 180 : 60 * lines; }

int OpenCredits(CreditsScreen& c, std::int32_t screenWidth, std::int32_t screenHeight, const char* fileName,
                const GlyphFontRef* fontSet, const char* pageName) {
  (void)c.file.Load(fileName);
  c.screenWidth = screenWidth;
  c.screenHeight = screenHeight;
  c.fontSet = fontSet;
  c.currentLine = c.lineCount = 0;
  c.result = 0;
  c.state = 0;
  os::CopyText(c.pageName, sizeof c.pageName, pageName);
  c.tickCounter = 0;
  c.pendingInput = 0;
  // With state at 0 this call lays the page out at once, so the size, font and page name must be
  // set before it.
  UpdateCredits(c, kCreditsLayout);
  return 0;
}

void ReadCreditsPage(CreditsScreen& c) {
  c.currentLine = 0;
  c.lineCount = 0;
  c.file.GetString(c.pageName, "Title", c.titleText, sizeof c.titleText);
  std::uint32_t hex[1];
  // A page without TitleColor keeps the colour already held, whereas titleFlag starts from 0 on
  // each page.
  if (c.file.GetHexList(c.pageName, "TitleColor", hex, 1)) c.titleColour = hex[0];
  c.titleFlag = 0;
  if (c.file.GetHexList(c.pageName, "TitleFlag", hex, 1)) c.titleFlag = hex[0];
  bool gap = false;
  for (int i = 0; i < kCreditLines; ++i) {
    CreditLine& line = c.lines[i];
    char key[16];
    std::snprintf(key, sizeof key, "Caption_%d", i);
    line.text[0] = 0;
    c.file.GetString(c.pageName, key, line.text, sizeof line.text);
    line.link[0] = 0;
    line.flags = 0;
    line.colour1 = kLineColour1;
    line.colour2 = kLineColour2;
    std::snprintf(key, sizeof key, "Flag_%d", i);
    if (c.file.Find(c.pageName, key) > 0 && c.file.GetHexList(c.pageName, key, hex, 1)) {
      line.flags = hex[0];
      // Only the unbroken run counts: with Flag_0, Flag_1 and Flag_3 present lineCount is 2,
      // although slot 3 is filled too.
      if (!gap) ++c.lineCount;
    } else {
      gap = true;  // the lines run from Flag_0 without gaps
    }
  }
}

std::uint32_t UpdateCredits(CreditsScreen& c, std::uint16_t input) {
  c.result = 0;
  ++c.tickCounter;
  // The counter restarts at 0 when a page comes to rest, so this equality turns the page once its
  // resting time is over.
  if (c.tickCounter == CreditsDisplayTicks(c.lineCount) && CreditsModule.CreditsPageShown) input = kCreditsNext;
  if (c.state != 0) {
    BlendResting(c);
    if (!AllAtRest(c)) {
      // A flight is not interrupted: the input is held until the items rest, and a later one
      // replaces it.
      if (input) c.pendingInput = input;
      input = 0;
    } else {
      if (c.state == kCreditsLayout) {
        c.state = 0;
        CreditsModule.CreditsPageShown = 1;
        c.tickCounter = 0;
      } else if (c.state & kCreditsLeave) {
        CreditsModule.CreditsPageShown = 0;
        // The layout bit builds the next page further down in this same call, unless a pending
        // input takes its place.
        input = kCreditsLayout | 1;
        InitItems(c);
        if (!(c.state & 1)) return kCreditsOver;
        if (!TurnPage(c)) return kCreditsOver;
        c.state = 0;
      }
      if (c.pendingInput) {
        input = static_cast<std::uint16_t>(c.pendingInput);
        c.pendingInput = 0;
      }
    }
  }
  if (input & kCreditsLeave) Leave(c, input);
  if (input & kCreditsLayout) Layout(c);
  for (int i = 0; i < c.lineCount; ++i) UpdateTextItem(c.lineItems[i]);
  UpdateTextItem(c.title);
  return static_cast<std::uint32_t>(c.result);
}

int DrawCredits(const CreditsScreen& c) {
  for (int i = 0; i < c.lineCount; ++i) DrawTextItem(c.lineItems[i]);
  // Drawn last, so the title lies over any line it overlaps.
  DrawTextItem(c.title);
  return 0;
}

}  // namespace ui

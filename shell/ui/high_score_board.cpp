// The high-score board: rows rendered into pictures, six show and two hide effects, the reveal.
#include "shell/ui/high_score_board.h"

#include <cstdio>

#include "graphics/localised_text.h"
#include "os/rand.h"
#include "os/text.h"
#include "shell/ui/widget_env.h"

// Shows ten score rows and a heading as moving text items, all held in ScoreBoard. SetHighScoreRow
// only stores a row; InitHighScoreBoard renders the stored names and labels into picture slots and
// starts a random show effect, so rows must be set before it. From then on UpdateHighScoreBoard
// advances the items, accepts show, hide and reveal commands, and reports once when each is done.
// DrawHighScoreBoard draws the items as the last update left them.
HighScoreBoard ScoreBoard;

namespace ui {

namespace {
using namespace text_item;

constexpr std::uint32_t kFromLeft = 0x0AA00010;
constexpr std::uint32_t kFromRight = 0x0AA00008;
constexpr std::uint32_t kFromTop = 0x0AA00040;
constexpr std::uint32_t kFromBottom = 0x0AA00020;
// Row order for show effect 5: the middle rows 4 and 5 come first, rows 0 and 9 last.
constexpr int kOutsideIn[kBoardRows] = {4, 5, 3, 6, 2, 7, 1, 8, 0, 9};
// Row order for hiding: rows 0 and 9 leave first, rows 4 and 5 last. Even positions hold the upper
// half, odd ones the lower half.
constexpr int kOuterFirst[kBoardRows] = {0, 9, 1, 8, 2, 7, 3, 6, 4, 5};

bool Idle(const TextItem& item) { return (item.flags & ItemBusyMask) == 0; }

// The second step is for negative rows, whose remainder is negative in C++: -1 gives -1 + 10 = 9,
// and 12 gives 2.
int RowOf(int row) { return ((row % kBoardRows) + kBoardRows) % kBoardRows; }

struct Geometry {
  std::int32_t top, left, right;
};

// Centres a block of 580 x 310 on the screen. For 640 x 480 that is top 85, left 30, right 610;
// for 800 x 600 it is 145, 110 and 690.
Geometry Geo() {
  const HighScoreBoard& b = ScoreBoard;
  const std::int32_t left = (b.screenWidth - 580) / 2;
  return {(b.screenHeight - 310) / 2, left, b.screenWidth - left};
}

// The order score, label, name, rank is shared by the delay and column arrays; changing it here
// means changing them too.
TextItem* Items(HighScoreRow& r, int i) {
  TextItem* all[] = {&r.scoreItem, &r.labelItem, &r.nameItem, &r.rankItem};
  return all[i];
}

// Lays one row out: entry flags, the delays of score, label, name and rank.
void ShowRow(int r, std::uint32_t flags, const int delays[4], bool horizontal) {
  HighScoreBoard& b = ScoreBoard;
  HighScoreRow& row = b.rows[r];
  const Geometry g = Geo();
  const std::int32_t y = g.top + 35 * r;
  // For a 640-wide screen these are 610, 290, 100 and 80. For the score and the rank the value is
  // the right edge of the text, for the other two the left.
  const std::int32_t columns[4] = {g.right, g.right - 320, g.left + 70, g.left + 50};
  const bool rightAligned[4] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    TextItem& t = *Items(row, i);
    InitTextItem(t, b.screenWidth, b.screenHeight);
    if (i == 1) SetTextItemMaxWidth(t, 180);
    if (i == 2) SetTextItemMaxWidth(t, 170);
    if (horizontal)
      PlaceTextItem(t, columns[i], 0, delays[i], rightAligned[i] ? 4 : 0);
    else
      PlaceTextItem(t, 0, y, delays[i], 0);
    // Each position is split between two calls: PlaceTextItem has received the coordinate along
    // the direction of flight, and the layout call gets the other one, with 0 for the part already
    // given.
    const std::int32_t x = horizontal ? 0 : columns[i];
    const std::int32_t ly = horizontal ? y : 0;
    switch (i) {
      case 0:
        LayoutTextItem(t, x, ly, flags, row.colour1, row.colour2, kSteadyEffect, b.fontSet, "%u", row.score);
        break;
      case 1:
        // The label, like the name below, is a picture reference and not a format string, so it
        // goes through the literal variant.
        LayoutTextItemLiteral(t, x, ly, flags, row.colour1, row.colour2, kSteadyEffect, b.fontSet, row.label);
        break;
      case 2:
        LayoutTextItemLiteral(t, x, ly, flags, row.colour1, row.colour2, kSteadyEffect, b.fontSet, row.nameRef);
        break;
      default: LayoutTextItem(t, x, ly, flags, row.colour1, row.colour2, kSteadyEffect, b.fontSet, "%d", r + 1); break;
    }
    if (horizontal)
      SetTextItemSpeeds(t, 0xA0000, 0);
    else if (rightAligned[i])
      AlignTextItemRight(t, columns[i]);
    t.blend = 0;
  }
}

void ShowEffect(int k) {
  HighScoreBoard& b = ScoreBoard;
  for (int i = 0; i < kBoardRows; ++i) {
    // Coming from the left, the score at the far right starts first and the rank last, so no item
    // has to pass another. The delays for the right side run the other way.
    const int left[4] = {10 * i, 10 * i + 40, 10 * i + 60, 10 * i + 80};
    const int right[4] = {10 * i + 80, 10 * i + 60, 10 * i + 40, 10 * i + 10};
    const int same[4] = {10 * i, 10 * i, 10 * i, 10 * i};
    // Pairs of rows start close together: positions 0 and 1 get delays 10 and 0, positions 2 and 3
    // get 30 and 20, up to 90 and 80.
    const int d = (i & 1) ? (i / 2) * 20 : (i / 2) * 20 + 10;
    const int paired[4] = {d, d, d, d};
    switch (k) {
      case 0: ShowRow(i, kFromLeft, left, true); break;
      case 1: ShowRow(i, kFromRight, right, true); break;
      case 2:
        if (i & 1)
          ShowRow(i, kFromRight, right, true);
        else
          ShowRow(i, kFromLeft, left, true);
        break;
      // The row farthest from the entry side goes first: row 9 when coming from the top, row 0 in
      // the next case, which comes from the bottom.
      case 3: ShowRow(kBoardRows - 1 - i, kFromTop, same, false); break;
      case 4: ShowRow(i, kFromBottom, same, false); break;
      case 5: ShowRow(kOutsideIn[i], (i & 1) ? kFromBottom : kFromTop, paired, false); break;
      // The command's effect field has three bits, so 6 and 7 can arrive; the row items are then
      // reset without any text laid out, and only the heading is shown.
      default:
        for (int n = 0; n < 4; ++n) InitTextItem(*Items(b.rows[i], n), b.screenWidth, b.screenHeight);
        break;
    }
  }
  const Geometry g = Geo();
  InitTextItem(b.heading, b.screenWidth, b.screenHeight);
  PlaceTextItem(b.heading, 0, g.top / 4, k <= 2 ? 140 : 110, 0);
  LayoutTextItemLiteral(b.heading, 0, 0, 0x0AAC0044, 3, 0xFFFF, kTitleEffect, b.fontSet, b.headingText);
  b.heading.verticalSpeed = 0xA0000;
  b.heading.blend = 0;
}

// Variant 0 sends rows 0 to 4 left and rows 5 to 9 right, with the heading following at delay 100.
// Variant 1 sends the upper half up and the lower half down, the heading at once. Each pair of
// rows waits 10 longer than the one outside it.
void HideEffect(int v) {
  HighScoreBoard& b = ScoreBoard;
  b.heading.flags |= kLeaveUp;
  b.heading.verticalSpeed = 0x80000;
  PlaceTextItem(b.heading, 0, v == 0 ? -50 : -10, v == 0 ? 100 : 0, 0);
  b.heading.blend = 0;
  for (int i = 0; i < kBoardRows; ++i) {
    HighScoreRow& row = b.rows[kOuterFirst[i]];
    for (int n = 0; n < 4; ++n) {
      TextItem& t = *Items(row, n);
      if (v == 0) {
        t.horizontalSpeed = 0x80000;
        PlaceTextItem(t, 0, 0, (i / 2) * 10, 0);
        t.flags |= (i & 1) ? kLeaveRight : kLeaveLeft;
      } else {
        PlaceTextItem(t, 0, -50, (i / 2) * 10, 0);
        t.flags |= (i & 1) ? kLeaveDown : kLeaveUp;
        t.verticalSpeed = 0x80000;
      }
      t.blend = 0;
    }
  }
}

// ShowRow gives all four items of a row the same colours, so saving the name's pair is enough.
// There is room for one row only, so EndRowReveal must run before the next row starts.
void StartRowReveal() {
  HighScoreBoard& b = ScoreBoard;
  HighScoreRow& row = b.rows[b.revealRow];
  b.savedColour1 = row.nameItem.colour1;
  b.savedColour2 = row.nameItem.colour2;
  for (int n = 0; n < 4; ++n) {
    TextItem& t = *Items(row, n);
    SetTextItemColours(t, 1, b.savedColour2, kKeepStyle);
    // The value contains 0x100000, the bit UpdateHighScoreBoard watches on the rank item: once it
    // is clear, the row's turn is over.
    t.flags |= 0x80101800;
    t.blend = 1;
    t.cycleFlags |= 0x80;
    t.style |= 0x6;
  }
}

void EndRowReveal() {
  HighScoreBoard& b = ScoreBoard;
  HighScoreRow& row = b.rows[b.revealRow];
  for (int n = 0; n < 4; ++n) {
    TextItem& t = *Items(row, n);
    SetTextItemColours(t, b.savedColour1, b.savedColour2, kKeepStyle);
    t.blend = 0;
    t.flags &= ~kShadow;
  }
}

void UpdateItems() {
  for (int r = 0; r < kBoardRows; ++r)
    for (int n = 0; n < 4; ++n) UpdateTextItem(*Items(ScoreBoard.rows[r], n));
  UpdateTextItem(ScoreBoard.heading);
}

// Upper-casing depends on the locale, so the language's own is set just for this call and then put
// back.
void UpperCased(char* text, std::size_t cap) {
  SetLanguageLocale();
  UpperCaseText(text, cap);
  RestoreLocale();
}
}  // namespace

void MakePictureRef(int number, char* out, std::size_t cap) { FormatPictureRef(number, out, cap); }

void SetHighScoreRow(int row, const char* name, std::uint16_t value, std::int32_t score) {
  HighScoreRow& r = ScoreBoard.rows[RowOf(row)];
  os::CopyText(r.name, sizeof r.name, name);
  UpperCased(r.name, sizeof r.name);
  r.value = value;
  r.score = static_cast<std::uint32_t>(score);
}

void InitHighScoreBoard(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* heading,
                        const char*) {
  HighScoreBoard& b = ScoreBoard;
  b.screenWidth = width;
  b.screenHeight = height;
  b.fontSet = fontSet;
  // The state must be 0 here, or the show command at the end would be held back as if an effect
  // were still running.
  b.state = 0;
  b.revealRow = 0;
  os::CopyText(b.headingText, sizeof b.headingText, heading);
  os::CopyText(b.labelText, sizeof b.labelText, LocalisedText[kTextLevel]);
  UpperCased(b.labelText, sizeof b.labelText);
  for (int i = 0; i < kBoardRows; ++i) {
    HighScoreRow& r = b.rows[i];
    // Ten steps of 36 go once round the 360 degrees of hue, so each row gets its own: row 3 has
    // 108. Both colours of a row share the hue.
    const std::uint32_t hue = static_cast<std::uint32_t>(36 * i);
    HsbTo16(hue << 16 | 0x6018, &r.colour1);
    HsbTo16(hue << 16 | 0x6060, &r.colour2);
    RenderTextToSlot(kBoardNameSlotFirst + i, r.name, 0);
    // Large enough for the longest case: 19 characters of text, a space, 10 digits and the
    // terminator make 31 of 36 bytes.
    char label[kBoardLabelTextSize + 16];
    std::snprintf(label, sizeof label, "%.*s %u", static_cast<int>(sizeof b.labelText - 1), b.labelText, r.value);
    RenderTextToSlot(kBoardLabelSlotFirst + i, label, 0);
    MakePictureRef(kBoardLabelSlotFirst + i, r.label, sizeof r.label);
    MakePictureRef(kBoardNameSlotFirst + i, r.nameRef, sizeof r.nameRef);
  }
  // Gives 0 to 5, the effects that ShowEffect lays out.
  const int k = os::Rand() % 6;
  UpdateHighScoreBoard(PanelShowWord(k));
}

// A command given while items still move is dropped, not queued: the call only advances them and
// returns 0. The call that reports a finished show, hide or reveal ignores its word too, so the
// caller has to send the next command again.
std::int32_t UpdateHighScoreBoard(std::uint32_t word) {
  HighScoreBoard& b = ScoreBoard;
  if (b.state != 0) {
    int resting = 0;
    for (int r = 0; r < kBoardRows; ++r)
      for (int n = 0; n < 4; ++n) resting += Idle(*Items(b.rows[r], n));
    if (Idle(b.heading)) {
      b.heading.blend = 1;
      ++resting;
    }
    // 41 items have to rest: 4 in each of 10 rows, and the heading.
    if (resting < 4 * kBoardRows + 1) {
      UpdateItems();
      return 0;
    }
    if (b.state == 8) {
      b.state = 0;
      return kPanelShowDone;
    }
    if (b.state == 16) {
      b.state = 0;
      return kPanelHideDone;
    }
    // A reveal moves to the next row when the current one is over. Only a hide command can break
    // in, by falling through to the commands below; otherwise the call ends here.
    if (b.state == 0x4000) {
      if (!(b.rows[b.revealRow].rankItem.flags & 0x100000)) {
        EndRowReveal();
        if (++b.revealRow >= kBoardRows) {
          b.state = 0;
          b.revealRow = 0;
          return kPanelRevealDone;
        }
        StartRowReveal();
      }
      if (!(word & kPanelHideBit)) {
        UpdateItems();
        return 0;
      }
    }
  }
  // When several bits are set, hide wins over show and show over reveal.
  if (word & kPanelHideBit) {
    HideEffect((word & kPanelSecondHide) ? 1 : 0);
    b.state = 16;
  } else if (word & kPanelShowBit) {
    ShowEffect(static_cast<int>((word & 0xE00) >> 9));
    b.state = 8;
  } else if (word & kPanelRevealBit) {
    b.revealRow = 0;
    StartRowReveal();
    b.state = 0x4000;
  }
  UpdateItems();
  return 0;
}

std::int32_t DrawHighScoreBoard() {
  for (int r = 0; r < kBoardRows; ++r)
    for (int n = 0; n < 4; ++n) DrawTextItem(*Items(ScoreBoard.rows[r], n));
  // Drawn last, so the heading lies over any row item it meets.
  DrawTextItem(ScoreBoard.heading);
  return 0;
}

void RenewHighScoreBoard() { ScoreBoard = HighScoreBoard{}; }

}  // namespace ui

// The heads-up panel: layout, the score and meter windows, the clock's effects, drawing.
#include "shell/ui/hud_panel.h"

#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "os/text.h"
#include "shell/game_state.h"
#include "shell/ui/info_panel.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"

// Keeps the round's display in one global and draws it from there. InitHudPanel lays out the items
// and has to come first, since the setters change items that are already placed. Game events
// arrive through the setters, UpdateHudPanel runs once a tick to advance the point windows, the
// clock face, the meter and the item animations, and DrawHudPanel draws what the mode asks for. A
// score is stored at once, but its text waits until the row's font pulse has ended. Drawing also
// changes state, because the blink of a name is counted there.
HudPanelValues HudPanelModule;

namespace ui {

namespace {
constexpr std::uint32_t kHudTextFlags = 0x12200000;
constexpr std::uint32_t kClockFlags = 0x12A00000;
constexpr std::uint32_t kShimmerBits = 0x140000;
constexpr std::uint32_t kPulseBits = 0x83000;
constexpr std::uint32_t kStopOnGreen = 0x80;  // second flag word: stop when green reaches 0
// The blink counter sits in the high byte of rowStates: 32 << 8 together with state 1 gives
// 0x2001.
constexpr int kBlinkStart = 32;
// Every HUD text starts with letter spacing 2; the font steps differ.
constexpr std::uint32_t kRowEffect = text_item::TextEffect(0, 0, 0, 2);
constexpr std::uint32_t kCounterEffect = text_item::TextEffect(4, 4, 4, 2);
constexpr std::uint32_t kClockEffect = text_item::TextEffect(5, 5, 5, 2);
// The clock's last ten seconds, and a score that gained its window's points: the font pulses.
constexpr std::uint32_t kAlarmEffect = text_item::TextEffect(5, 8, 5, 2);
constexpr std::uint32_t kScoreWindowEffect = text_item::TextEffect(0, 8, 0, 2);

// Where the HUD's parts stand, in pixels of the view. The other players' rows
// follow from row 0, the own score, so moving it moves them.
struct HudLayout {
  std::int32_t clockFaceX = 10, clockFaceY = 8;
  std::int32_t clockTextX = 74, clockTextY = 15;
  std::int32_t counterIconX = 10, counterIconY = 10;
  std::int32_t counterTextX = 62, counterTextY = 12;
  std::int32_t scoreRight = 10;                     // row 0 ends this far left of the right edge
  std::int32_t scoreTop = -6;                       // row 0's top
  std::int32_t rowPitch = 56;                       // from one of the other rows to the next
  std::int32_t nameDrop = 18;                       // a row's name below its top
  std::int32_t scoreDrop = 30;                      // a row's score below its top
  std::int32_t rowInset = 1;                        // the other rows end this much further left than row 0
  std::int32_t meterRight = 29, meterBottom = 146;  // its corner from the right and bottom edges
  std::int32_t flashRight = 35, flashBottom = 190;
};
// With these values and a view 640 wide, row 0 ends at x 630 and the other rows at 629. Row 1 has
// its top at -6 + 56 = 50, its name at 68 and its score at 80.
constexpr HudLayout kLayout{};

// The top of row 1..3: the names and scores of the other players stand below it.
constexpr std::int32_t RowTop(int row) { return kLayout.scoreTop + kLayout.rowPitch * row; }

// Right-aligns a laid-out text so that it ends at rightEdge.
void RightAlign(TextItem& item, std::int32_t rightEdge) { item.x = rightEdge - item.width; }

bool AtRest(const TextItem& item) { return item.fontStep == 0; }

// Scores grow to the left: the right edge stays where the layout put it.
void ShowScore(TextItem& item, std::int32_t score) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", score);
  // Taken before the text changes. If the old width is 30 and the new text moves x from 600 to
  // 590, the width becomes 40 and the right edge stays at 630.
  const std::int32_t x0 = item.x, w0 = item.width;
  SetItemText(item, text, 1);
  // The width the edge was kept with, so that a second score before the next update keeps it too.
  item.width = w0 - (item.x - x0);
}

void RenderName(std::int32_t row) {
  const int slot = HudNameSlot(row);
  if (slot < 0) return;
  RenderTextToSlot(slot, HudPanelModule.Hud.names[row], 0);
}

void NameRef(std::int32_t row, char* out, std::size_t cap) {
  const int slot = HudNameSlot(row);
  if (slot < 0) {
    os::CopyText(out, cap, HudPanelModule.Hud.names[row]);
    return;
  }
  FormatPictureRef(slot, out, cap);
}

// Renders text as the row's name, its right edge kept.
void ShowNameText(std::int32_t row, const char* text) {
  const int slot = HudNameSlot(row);
  if (slot < 0) return;
  RenderTextToSlot(slot, text, 0);
  char ref[8];
  FormatPictureRef(slot, ref, sizeof ref);
  TextItem& item = HudPanelModule.Hud.nameTexts[row];
  const std::int32_t x0 = item.x, w0 = item.width;
  SetItemText(item, ref, 1);
  item.width = w0 - (item.x - x0);
}

// Row 0 never counts as departed, whatever its state, so the own score stays on screen.
bool Departed(int row) { return row > 0 && (HudPanelModule.Hud.rowStates[row] & 0xF) == 2; }

// A departed player's row shows its notice for a while, never its score, in
// play and among the final scores alike.
bool DrawnAsDeparted(int row) {
  if (!Departed(row)) return false;
  // The name item holds the notice by now, put there by SetHudPlayerState. Once the count is 0 the
  // row's place stays empty.
  if (HudPanelModule.Hud.leftNotice[row] > 0) DrawTextItem(HudPanelModule.Hud.nameTexts[row]);
  return true;
}

// Steps the blink of state 1 itself, so the blink rate follows the draw calls and not the ticks.
void DrawRow(int row) {
  HudPanel& h = HudPanelModule.Hud;
  if (DrawnAsDeparted(row)) return;
  DrawTextItem(h.scoreTexts[row]);
  if (row == 0) return;
  if ((h.rowStates[row] & 0xF) != 1) {
    DrawTextItem(h.nameTexts[row]);
    return;
  }
  // 16 frames shown, 17 hidden.
  std::int32_t blink = h.rowStates[row] >> 8;
  if (blink > 16) DrawTextItem(h.nameTexts[row]);
  --blink;
  if (blink <= 0) blink = kBlinkStart;
  h.rowStates[row] = static_cast<std::uint16_t>((h.rowStates[row] & 0xFF) | blink << 8);
}

void RowsAndMeter() {
  HudPanel& h = HudPanelModule.Hud;
  DrawImageItem(h.meterImage);
  if (h.MeterLevel == kMeterTop) DrawImageItem(h.flashImage);
  for (int r = 0; r < h.rowCount; ++r) DrawRow(r);
}

void Relayout(bool scoresOnly) {
  HudPanelModule.Hud.mode = scoresOnly ? kHudModeScoresOnly : kHudModeHidden;
  ClearScorePopups();
}
}  // namespace

int HudNameSlot(std::int32_t row) {
  if (row < 1 || row >= kHudRows) return -1;
  return kHudNameSlotFirst + row - 1;
}

// Clears scores, states and counters but leaves the names alone, so names set earlier are the ones
// laid out. The font pointers are kept, not the fonts copied. The window lengths w1 and w2 count
// updates, and rowCount is held to 1..4.
void InitHudPanel(std::int32_t width, std::int32_t height, const GlyphFontRef* fontsA, const GlyphFontRef* fontsB,
                  const GlyphFontRef* fontsC, std::int32_t rowCount, const char* clockText, std::int32_t w1,
                  std::int32_t p1, std::int32_t w2, std::int32_t p2) {
  HudPanel& h = HudPanelModule.Hud;
  h.screenWidth = width;
  h.screenHeight = height;
  h.fontsA = fontsA;
  h.fontsB = fontsB;
  h.fontsC = fontsC;
  h.rowCount = rowCount < 1 ? 1 : rowCount > kHudRows ? kHudRows : rowCount;
  os::CopyText(h.clockText, sizeof h.clockText, clockText);
  h.scoreWindowLength = w1;
  h.scoreWindowPoints = p1;
  h.meterWindowLength = w2;
  h.meterWindowPoints = p2;
  const HudPanel fresh;
  std::memcpy(h.playerColours, fresh.playerColours, sizeof h.playerColours);
  for (int r = 0; r < kHudRows; ++r) {
    h.windowPoints[r] = h.scores[r] = h.shownScores[r] = 0;
    h.rowStates[r] = 0;
    h.leftNotice[r] = 0;
  }
  h.clockBlink = h.flashPhase = h.draining = h.MeterLevel = 0;
  h.meterPointsGained = h.scoreWindowCounter = h.meterWindowCounter = 0;
  h.mode = kHudModeClock;
  h.clockPhase = 0;

  const std::int32_t rowRight = width - kLayout.scoreRight;
  const std::int32_t otherRowRight = rowRight - kLayout.rowInset;

  InitTextItem(h.counterText, width, height);
  PlaceTextItem(h.counterText, 0, 0, 2, 0);
  LayoutTextItem(h.counterText, kLayout.counterTextX, kLayout.counterTextY, kClockFlags, 1, 0xFFE0, kCounterEffect,
                 fontsA, "00");

  InitTextItem(h.clockTextItem, width, height);
  LayoutTextItemLiteral(h.clockTextItem, kLayout.clockTextX, kLayout.clockTextY, kClockFlags, 1, 0xFFE0, kClockEffect,
                        fontsA, h.clockText);

  InitTextItem(h.scoreTexts[0], width, height);
  PlaceTextItem(h.scoreTexts[0], 0, 0, 2, 0);
  LayoutTextItem(h.scoreTexts[0], rowRight, kLayout.scoreTop, kHudTextFlags, 1, 0xFFFF, kRowEffect, fontsB, "%d",
                 h.scores[0]);
  // The width is known only after the layout, so the text is laid out first and then shifted to
  // its edge.
  RightAlign(h.scoreTexts[0], rowRight);

  for (int i = 1; i < h.rowCount; ++i) {
    TextItem& score = h.scoreTexts[i];
    InitTextItem(score, width, height);
    LayoutTextItem(score, rowRight, RowTop(i) + kLayout.scoreDrop, kHudTextFlags, 1, h.playerColours[i], kRowEffect,
                   fontsC, "%d", h.scores[i]);
    RightAlign(score, otherRowRight);
    RenderName(i);
    char ref[8];
    NameRef(i, ref, sizeof ref);
    TextItem& name = h.nameTexts[i];
    InitTextItem(name, width, height);
    LayoutTextItemLiteral(name, rowRight, RowTop(i) + kLayout.nameDrop, kHudTextFlags, 1, h.playerColours[i],
                          kRowEffect, fontsA, ref);
    RightAlign(name, otherRowRight);
  }

  InitImageItem(h.clockImage, width, height);
  StartImageItem(h.clockImage, kLayout.clockFaceX, kLayout.clockFaceY, 0, kHudClockSprite);
  InitImageItem(h.meterImage, width, height);
  StartImageItem(h.meterImage, width - kLayout.meterRight, height - kLayout.meterBottom, 0, kHudMeterSprite);
  InitImageItem(h.flashImage, width, height);
  StartImageItem(h.flashImage, width - kLayout.flashRight, height - kLayout.flashBottom, 0x1800, kHudFlashSprite);
  InitImageItem(h.counterImage, width, height);
  StartImageItem(h.counterImage, kLayout.counterIconX, kLayout.counterIconY, 0, kHudCounterSprite);
  UpdateHudPanel(0);
}

void SetHudMode(std::int32_t mode) { HudPanelModule.Hud.mode = mode; }

// The seconds choose the look: 45 is plain, 60 pulses, 10 and below give the alarm.
void SetHudTime(const char* text, std::int32_t seconds) {
  HudPanel& h = HudPanelModule.Hud;
  TextItem& t = h.clockTextItem;
  char bounded[kHudClockTextSize + 3];
  os::CopyText(bounded, sizeof bounded, text);
  SetItemText(t, bounded, 0);
  // The former look comes off first, or the pulse started at 30 would still be on at 29.
  t.flags &= ~(kShimmerBits | kPulseBits);
  t.cycleFlags &= ~kStopOnGreen;
  h.clockBlink = 0;
  // Above ten seconds each call turns the face by one of its 12 steps; in the alarm UpdateHudPanel
  // turns it instead.
  if (seconds > 10) h.clockPhase = (h.clockPhase + 1) % 12;
  if (seconds <= 10) {
    SetTextItemEffect(t, kAlarmEffect);
    t.flags |= kShimmerBits;
    // A switch, not a countdown: UpdateHudPanel tests for exactly 12.
    h.clockBlink = 12;
  } else if (seconds % 30 == 0) {
    SetTextItemColours(t, 1, 0xFFE0, text_item::kKeepStyle);
    t.flags |= kPulseBits;
    t.flags &= ~text_item::kShadow;
    t.cycleFlags |= kStopOnGreen;
  } else {
    SetTextItemColours(t, 1, 0xFFE0, text_item::kKeepStyle);
  }
}

void SetHudCounter(std::int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  SetItemText(HudPanelModule.Hud.counterText, text, 0);
}

// Stores the score and counts the gain towards both windows first, then touches the text only when
// no pulse is running. A score that arrives during a pulse is shown by UpdateHudPanel once the
// text is at rest.
void SetHudScore(std::int32_t score, std::int32_t gained, std::int32_t row) {
  HudPanel& h = HudPanelModule.Hud;
  // Wraps rather than rejects, so the index stays inside the arrays: 5 becomes 1 and -1 becomes 3.
  row = ((row % kHudRows) + kHudRows) % kHudRows;
  h.scores[row] = score;
  h.windowPoints[row] += gained;
  if (row == 0) {
    // The meter's window opens with the first points after a reset, whereas the score window runs
    // on by itself for all rows.
    if (h.meterPointsGained == 0) h.meterWindowCounter = 0;
    h.meterPointsGained += gained;
    if (h.meterWindowCounter < h.meterWindowLength && h.meterPointsGained >= h.meterWindowPoints &&
        h.MeterLevel != kMeterTop) {
      // The sum restarts at 0 and a surplus is dropped: with 1000 needed, gains of 600 and 500
      // raise the meter by one level and leave nothing over.
      h.meterPointsGained = 0;
      StepHudDigit(1);
    }
  }
  TextItem& t = h.scoreTexts[row];
  if (!AtRest(t)) return;
  h.shownScores[row] = score;
  ShowScore(t, score);
  // windowPoints also grew while a pulse held up the text, so points from that time count here as
  // long as the window has not run out.
  if (h.scoreWindowCounter < h.scoreWindowLength && h.windowPoints[row] >= h.scoreWindowPoints) {
    h.windowPoints[row] = 0;
    SetTextItemEffect(t, kScoreWindowEffect);
    SetTextItemColours(t, 1, h.playerColours[row], text_item::kKeepStyle);
    // 0x3800 covers the low bits of both patterns below (0x3000 and 0x1800), so an earlier choice
    // cannot mix with the new one. The parity of counter plus row gives neighbouring rows that
    // pulse in the same tick different patterns.
    t.flags &= ~0x3800u;
    t.flags |= ((h.scoreWindowCounter + row) & 1) ? 0x80083000u : 0x80081800u;
    t.flags &= ~text_item::kShadow;
    t.cycleFlags |= kStopOnGreen;
  }
}

void SetHudPlayerState(std::int32_t row, std::int32_t state) {
  if (row < 0 || row >= kHudRows) return;
  // Read before the state is overwritten, so that a repeated state 2 neither renders the notice
  // again nor restarts its countdown.
  const bool leaves = state == 2 && !Departed(row);
  HudPanelModule.Hud.rowStates[row] = static_cast<std::uint16_t>((state & 0xF) | kBlinkStart << 8);
  if (state != 2) return;
  if (leaves && row > 0) {
    char notice[kHudNameSize + kLocalisedTextSize + 1];
    std::snprintf(notice, sizeof notice, "%s %s", HudPanelModule.Hud.names[row], LocalisedText[kTextWentOut]);
    ShowNameText(row, notice);
    HudPanelModule.Hud.leftNotice[row] = kHudLeftNoticeUpdates;
  }
  SetTextItemHsb(HudPanelModule.Hud.nameTexts[row], 18, 0x10140, text_item::kKeepStyle);
}

void SetHudPlayerName(std::int32_t row, const char* name) {
  if (row < 0 || row >= kHudRows) return;
  // Stored even for a departed row, so the next InitHudPanel lays out the new name.
  os::CopyText(HudPanelModule.Hud.names[row], kHudNameSize, name);
  // A departed player's row keeps its notice; names end at the row's right edge.
  if (!Departed(row)) ShowNameText(row, HudPanelModule.Hud.names[row]);
}

// Only raises the flag. UpdateHudPanel then lowers the meter on every sixth tick and drops the
// flag at 0; from level 9 that is nine steps, about 54 ticks.
void TriggerHudFlash() { HudPanelModule.Hud.draining = 1; }

void ClearHudFlash() {
  HudPanel& h = HudPanelModule.Hud;
  h.MeterLevel = h.flashPhase = h.draining = h.meterPointsGained = h.meterWindowCounter = 0;
}

// Moves one level whatever the size of delta, so 5 counts as 1, and does nothing beyond 0 or
// kMeterTop. Level 4 shows sprite 172 + 4 = 176.
void StepHudDigit(std::int32_t delta) {
  HudPanel& h = HudPanelModule.Hud;
  if (h.MeterLevel < kMeterTop && delta >= 1)
    ++h.MeterLevel;
  else if (h.MeterLevel >= 1 && delta < 0)
    --h.MeterLevel;
  else
    return;
  SetItemSprite(h.meterImage, static_cast<std::uint16_t>(kHudMeterSprite + h.MeterLevel), 0);
}

std::int32_t UpdateHudPanel(std::int32_t) {
  HudPanel& h = HudPanelModule.Hud;
  ++h.scoreWindowCounter;
  ++h.meterWindowCounter;
  // The score window's counter doubles as the animation clock, so the length of that window also
  // decides where the rhythm of three and six ticks starts over.
  const bool sixth = h.scoreWindowCounter % 6 == 0;
  if (h.mode == kHudModeClock) {
    // In the alarm one tick in three turns the phase and takes it from faces 160 to 171; the other
    // two show the same phase from 148 to 159.
    if (h.scoreWindowCounter % 3 == 0 && h.clockBlink == 12) {
      h.clockPhase = (h.clockPhase + 1) % 12;
      SetItemSprite(h.clockImage, static_cast<std::uint16_t>(kHudClockSprite + 12 + h.clockPhase), 0);
    } else {
      SetItemSprite(h.clockImage, static_cast<std::uint16_t>(kHudClockSprite + h.clockPhase), 0);
    }
  }
  if (sixth && h.MeterLevel == kMeterTop) {
    h.flashPhase %= 8;
    SetItemSprite(h.flashImage, static_cast<std::uint16_t>(kHudFlashSprite + h.flashPhase), 0);
    ++h.flashPhase;
  }
  if (sixth && h.MeterLevel > 0 && h.draining) {
    --h.MeterLevel;
    SetItemSprite(h.meterImage, static_cast<std::uint16_t>(kHudMeterSprite + h.MeterLevel), 0);
    if (h.MeterLevel == 0) ClearHudFlash();
  }
  if (h.scoreWindowCounter > h.scoreWindowLength) {
    for (auto& p : h.windowPoints) p = 0;
    h.scoreWindowCounter = 0;
  }
  if (h.meterWindowCounter > h.meterWindowLength) {
    h.meterPointsGained = 0;
    h.meterWindowCounter = 0;
  }
  UpdateImageItem(h.clockImage);
  UpdateTextItem(h.clockTextItem);
  UpdateImageItem(h.meterImage);
  UpdateImageItem(h.flashImage);
  UpdateTextItem(h.counterText);
  for (int r = 0; r < h.rowCount; ++r) {
    TextItem& t = h.scoreTexts[r];
    // Catches up with a score that SetHudScore held back during a pulse.
    if (AtRest(t) && h.scores[r] != h.shownScores[r]) {
      h.shownScores[r] = h.scores[r];
      ShowScore(t, h.scores[r]);
    }
    UpdateTextItem(t);
    if (r > 0) UpdateTextItem(h.nameTexts[r]);
    if (Departed(r) && h.leftNotice[r] > 0) --h.leftNotice[r];
  }
  return 0;
}

std::int32_t DrawHudPanel() {
  HudPanel& h = HudPanelModule.Hud;
  switch (h.mode) {
    case kHudModeClock:
      DrawImageItem(h.clockImage);
      DrawTextItem(h.clockTextItem);
      RowsAndMeter();
      break;
    case kHudModeCounter:
      DrawImageItem(h.counterImage);
      DrawTextItem(h.counterText);
      RowsAndMeter();
      break;
    case kHudModeScoresOnly:
      // The final scores show the names steadily, without DrawRow's blink.
      for (int r = 0; r < h.rowCount; ++r) {
        if (DrawnAsDeparted(r)) continue;
        if (r > 0) DrawTextItem(h.nameTexts[r]);
        DrawTextItem(h.scoreTexts[r]);
      }
      break;
    default: break;
  }
  return 0;
}

// The panel changes mode and loses its pop-ups before the round's result is shown.
void FinishRoundHud(bool scoresOnly) {
  Relayout(scoresOnly);
  play::ShowRoundResult();
  if (PlayState.GameMode == kGameModeAgainstClock) Combos.Round.WaveCleared = 1;
}

void RelayoutHud(bool scoresOnly) { Relayout(scoresOnly); }

// The start-up values have no fonts and a single row, so InitHudPanel has to run again before the
// panel is used.
void RenewHudPanel() { HudPanelModule = HudPanelValues{}; }

}  // namespace ui

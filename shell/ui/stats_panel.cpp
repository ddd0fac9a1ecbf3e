// The statistics panel: its rows, show, reveal and hide.
#include "shell/ui/stats_panel.h"
#include "os/text.h"

#include <initializer_list>

// Steps one shared set of text items through show, reveal and hide, with the state field holding
// the phase in progress. InitStatsPanel fills the values and colours and starts the show; after
// that each UpdateStatsPanel call advances the items and returns a nonzero code on the call that
// finds a phase finished. A command word is read just when no phase is running, so one passed in
// mid-phase has no effect. DrawStatsPanel paints the items as the last update left them.
StatsPanel Stats;

namespace ui {

namespace {
using namespace text_item;

TextItem& Heading() { return Stats.rows[kStatsRows].labelItem; }

bool Idle(const TextItem& item) { return (item.flags & ItemBusyMask) == 0; }

void Show() {
  StatsPanel& s = Stats;
  const std::int32_t w = s.screenWidth, h = s.screenHeight;
  // The block of rows is centred in height: on a 480-pixel screen y0 is 112 and the rows stand at
  // 112, 147, 182, 217 and 252.
  const std::int32_t y0 = (h - 255) / 2;
  for (int k = 0; k < kStatsRows; ++k) {
    StatsRow& r = s.rows[k];
    InitTextItem(r.labelItem, w, h);
    InitTextItem(r.valueItem, w, h);
    // Init, place and layout must keep this order: InitTextItem clears the targets and the delay,
    // and the layout reads the delay stored here. At width 640 the targets are 55 and 585.
    PlaceTextItem(r.labelItem, (w - 530) / 2, 0, 0, 0);
    PlaceTextItem(r.valueItem, (w + 530) / 2, 0, 1, 4);
    LayoutTextItemLiteral(r.labelItem, 0, y0 + 35 * k, 0x0AA00008, r.colour1, r.colour2, kSteadyEffect, s.fontSet,
                          s.labels[k]);
    const std::uint32_t flags = 0x0AA00010;
    const std::uint16_t c1 = r.colour1;
    switch (k) {
      case 2:
        LayoutTextItem(r.valueItem, 0, y0 + 35 * k, flags, c1, 0xFFE0, kSteadyEffect, s.fontSet, "%d%%", r.value);
        break;
      case 3:
        if (s.extraValue == 0)
          LayoutTextItem(r.valueItem, 0, y0 + 35 * k, flags, c1, 0xFFE0, kSteadyEffect, s.fontSet, "%d", r.value);
        else
          LayoutTextItem(r.valueItem, 0, y0 + 35 * k, flags, c1, 0xFFE0, kSteadyEffect, s.fontSet, "%d(%d)", r.value,
                         s.extraValue);
        break;
      // This row prints the prepared time text; its numeric value stays 0.
      case 4:
        LayoutTextItemLiteral(r.valueItem, 0, y0 + 35 * k, flags, c1, 0xFFE0, kSteadyEffect, s.fontSet, s.timeText);
        break;
      default:
        LayoutTextItem(r.valueItem, 0, y0 + 35 * k, flags, c1, 0xFFE0, kSteadyEffect, s.fontSet, "%d", r.value);
        break;
    }
    // Blend 0 makes DrawTextItem take its mixing path while the items fly; UpdateStatsPanel sets 1
    // once an item rests.
    r.labelItem.blend = r.valueItem.blend = 0;
  }
  TextItem& head = Heading();
  InitTextItem(head, w, h);
  PlaceTextItem(head, 0, y0 / 4, 50, 0);
  LayoutTextItemLiteral(head, 0, 0, 0x0AAC0044, 3, 0xFFFF, TextEffect(7, 7, 7, 0, 3), s.fontSet, s.heading);
  head.blend = 0;
  s.state = 8;
}

void Leave(TextItem& item, std::uint32_t flag, std::int32_t targetY) {
  item.flags |= flag;
  item.targetY = targetY;
  // 0x80000 is 8.0 in 16.16, above the limits of 6 and 5 under which MoveLeaveUp and MoveLeaveDown
  // add speed.
  item.verticalSpeed = 0x80000;
  item.blend = 0;
}

void Hide() {
  StatsPanel& s = Stats;
  Leave(Heading(), kLeaveUp, -50);
  for (int k = 0; k < kStatsRows; ++k) {
    Leave(s.rows[k].labelItem, kLeaveUp, -40);
    Leave(s.rows[k].valueItem, kLeaveDown, s.screenHeight);
  }
  s.state = 16;
}

void UpdateItems() {
  for (int k = 0; k < kStatsRows; ++k) {
    UpdateTextItem(Stats.rows[k].labelItem);
    UpdateTextItem(Stats.rows[k].valueItem);
  }
  UpdateTextItem(Heading());
}
}  // namespace

// Worked out in double so that b * 100 cannot overflow 32 bits: 7 of 9 gives 77.7..., cut to 77.
std::int32_t StatsPercent(std::int32_t a, std::int32_t b) {
  if (a == 0) return 0;
  return static_cast<std::int32_t>(static_cast<double>(b) * 100.0 / static_cast<double>(a));
}

void InitStatsPanel(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet, const char* heading,
                    const char* const labels[kStatsRows], std::int32_t a, std::int32_t b, std::int32_t c,
                    std::int32_t extra, const char* timeText) {
  StatsPanel& s = Stats;
  s.screenWidth = width;
  s.screenHeight = height;
  s.fontSet = fontSet;
  // The show command at the end is taken in state 0; a phase left over from an earlier round would
  // swallow it.
  s.state = 0;
  s.revealRow = 0;
  s.extraValue = extra;
  os::CopyText(s.heading, sizeof s.heading, heading);
  for (int k = 0; k < kStatsRows; ++k)
    os::CopyText(s.labels[k], sizeof s.labels[k], labels && labels[k] ? labels[k] : "");
  os::CopyText(s.timeText, sizeof s.timeText, timeText);
  s.rows[0].value = a;
  s.rows[1].value = b;
  s.rows[2].value = StatsPercent(a, b);
  s.rows[3].value = c;
  s.rows[4].value = 0;
  // Hues step by 67 up to 335 for the heading's entry, staying below 360, from which HsbTo16
  // yields black.
  for (int k = 0; k <= kStatsRows; ++k) {
    const std::uint32_t hue = static_cast<std::uint32_t>(67 * k);
    HsbTo16(hue << 16 | 0x6018, &s.rows[k].colour1);
    HsbTo16(hue << 16 | 0x6060, &s.rows[k].colour2);
  }
  UpdateStatsPanel(kPanelShowBit);
}

void ShowStatsRow() {
  StatsPanel& s = Stats;
  // After a finished reveal revealRow is 5, the heading's entry, which must not be recoloured
  // here.
  if (s.revealRow < 0 || s.revealRow >= kStatsRows) return;
  TextItem& v = s.rows[s.revealRow].valueItem;
  s.savedColour1 = v.colour1;
  s.savedColour2 = v.colour2;
  SetTextItemColours(v, 1, s.savedColour2, kKeepStyle);
  // 0x80000 asks ColourEffects for one step per update, and 0x3000 selects green and blue of
  // colour1. Cycle bit 0x80 lets PulseColour clear 0x80000 when green is zero, the signal
  // UpdateStatsPanel waits for.
  v.flags |= 0x80083000;
  v.cycleFlags |= 0x80;
}

void HideStatsRow() {
  StatsPanel& s = Stats;
  if (s.revealRow < 0 || s.revealRow >= kStatsRows) return;
  TextItem& v = s.rows[s.revealRow].valueItem;
  // Must run before revealRow moves on: the single pair of saved colours belongs to the row
  // ShowStatsRow handled last.
  SetTextItemColours(v, s.savedColour1, s.savedColour2, kKeepStyle);
  v.flags &= ~kShadow;
}

std::int32_t UpdateStatsPanel(std::uint32_t word) {
  StatsPanel& s = Stats;
  if (s.state != 0) {
    int resting = 0;
    for (int k = 0; k < kStatsRows; ++k)
      for (TextItem* t : {&s.rows[k].labelItem, &s.rows[k].valueItem})
        if (Idle(*t)) {
          t->blend = 1;
          ++resting;
        }
    if (Idle(Heading())) {
      Heading().blend = 1;
      ++resting;
    }
    // Five labels, five values and the heading make 11; one moving item keeps the phase open.
    if (resting < 2 * kStatsRows + 1) {
      UpdateItems();
      return 0;
    }
    if (s.state == 8) {
      s.state = 0;
      return 1;
    }
    if (s.state == 16) {
      s.state = 0;
      return 2;
    }
    if (s.state == 0x4000) {
      if (!(s.rows[s.revealRow].valueItem.flags & 0x80000)) {
        HideStatsRow();
        if (++s.revealRow >= kStatsRows) {
          s.state = 0;
          return 3;
        }
        ShowStatsRow();
      }
      UpdateItems();
      return 0;
    }
  }
  // With several bits set, hide wins over show and show over reveal.
  if (word & kPanelHideBit)
    Hide();
  else if (word & kPanelShowBit)
    Show();
  else if (word & kPanelRevealBit) {
    s.revealRow = 0;
    ShowStatsRow();
    s.state = 0x4000;
  }
  UpdateItems();
  return 0;
}

std::int32_t DrawStatsPanel() {
  for (int k = 0; k < kStatsRows; ++k) {
    DrawTextItem(Stats.rows[k].labelItem);
    DrawTextItem(Stats.rows[k].valueItem);
  }
  DrawTextItem(Heading());
  return 0;
}

void RenewStatsPanel() { Stats = StatsPanel{}; }

}  // namespace ui

// The info panel's message kinds, their entries and exits, and the score pop-ups.
#include "shell/ui/info_panel.h"

#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "os/rand.h"
#include "os/text.h"
#include "shell/ui/widget_env.h"

// Runs the round's large messages and the score pop-ups. SetInfoPanelTexts fills in texts, font
// and screen size first; UpdateInfoPanel then takes a command word each tick, lays out one of
// seven message kinds, waits until it has come in and later sends it out. State is 8 during the
// entry, 16 during the exit and 0 otherwise, while the kind stays set for as long as a message
// stands. The pop-ups have a pool of their own and share only the update and draw calls with the
// message.
InfoPanel Info;

namespace ui {

namespace {
constexpr const char* kBlankLine = "      ";
constexpr std::uint32_t kStopOnGreen = 0x80;
using text_item::TextEffect;
// The notices' lines: each stands at its font step, some pulse their letter spacing.
constexpr std::uint32_t kLevelEndEffect = TextEffect(8, 8, 8, 0, 4);
constexpr std::uint32_t kHeadingEffect = TextEffect(5, 5, 5, 0, 2);
constexpr std::uint32_t kHintEffect = TextEffect(1, 1, 1);
constexpr std::uint32_t kTimeUpLineEffect = TextEffect(3, 3, 3, 0, 2);
constexpr std::uint32_t kGameOverEffect = TextEffect(6, 6, 6, 0, 5);
constexpr std::uint32_t kWaitingEffect = TextEffect(4, 4, 4, 0, 2);
constexpr std::uint32_t kNextRoundEffect = TextEffect(3, 3, 3, 0, 1);
// The score pop-ups: letter spacing 2, the font pulsing up to step 8 from a
// floor that more points raise.
constexpr std::uint32_t kPopupEffectSmall = TextEffect(2, 8, 4, 2);
constexpr std::uint32_t kPopupEffectMiddle = TextEffect(2, 8, 5, 2);
constexpr std::uint32_t kPopupEffectLarge = TextEffect(2, 8, 6, 2);
constexpr std::uint32_t kPopupEffectBig = TextEffect(5, 8, 5, 2);

// Idle means that no bit of ItemBusyMask is left, which is how UpdateInfoPanel learns that a line
// has finished its move.
bool Idle(const TextItem& item) { return (item.flags & ItemBusyMask) == 0; }

// Counts from 1, so valid numbers are 1 to kInfoTextCount and Text(1) is texts[0].
const char* Text(int n) { return Info.texts[n - 1]; }

void Layout(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t c1, std::uint16_t c2,
            std::uint32_t effect, const char* text) {
  LayoutTextItemLiteral(item, x, y, flags, c1, c2, effect, Info.fontSet, text);
}

// Sets the HSB value and its 16-bit form together so that they agree from the first frame. It is
// called after Layout, which takes colours of its own.
void StartHsb1(TextItem& item, std::uint32_t hsb) {
  item.hsb1 = hsb;
  HsbTo16(hsb, &item.colour1);
}

void StartHsb2(TextItem& item, std::uint32_t hsb) {
  item.hsb2 = hsb;
  HsbTo16(hsb, &item.colour2);
}

// The text upper-cased and rendered into the panel's picture; out takes its PictureRef.
void PictureLine(const char* text, char* out, std::size_t cap) {
  // The panel has one picture, so a message can hold only one such line; a second call would
  // replace the first line's image. Upper-casing needs the language's locale, which is put back
  // straight afterwards.
  char work[kLocalisedTextSize];
  os::CopyText(work, sizeof work, text);
  SetLanguageLocale();
  UpperCaseText(work, sizeof work);
  RestoreLocale();
  RenderTextToSlot(kInfoPanelSlot, work, 0);
  FormatPictureRef(kInfoPanelSlot, out, cap);
}

// Kinds 1, 2 and 4: A and B side by side, centred with a gap of 30.
void SideBySide(std::int32_t shiftB) {
  InfoPanel& p = Info;
  // For a screen of 640 and widths 200 and 150, x is (640 - 380) / 2 = 130, and B stands at 640 -
  // 130 - 150 = 360, just 30 past A's end. A shift moves B to the left and narrows the gap.
  const std::int32_t x = (p.screenWidth - (p.itemA.width + 30 + p.itemB.width)) / 2;
  PlaceTextItem(p.itemA, x, 0, 4, 0);
  PlaceTextItem(p.itemB, p.screenWidth - x - p.itemB.width - shiftB, 0, 0, 0);
}

void LayoutPair(std::uint32_t effect, const char* a, const char* b) {
  InfoPanel& p = Info;
  const std::int32_t w = p.screenWidth, h = p.screenHeight;
  PlaceTextItem(p.itemA, w / 2, 0, 4, 0);
  Layout(p.itemA, 0, h / 2 - 60, 0x8AAC0014 & ~0x4u, 1, 0, effect, a);
  SetTextItemSpeeds(p.itemA, 0xA0000, 0);
  StartHsb2(p.itemA, 0x216000);
  PlaceTextItem(p.itemB, w / 2, 0, 0, 0);
  Layout(p.itemB, 0, h / 2 - 60, 0x8AAC000C & ~0x4u, 1, 0, effect, b);
  SetTextItemSpeeds(p.itemB, 0xA0000, 0);
  // The first placing at the middle is provisional: the widths exist only after both layouts, so
  // the final targets are set here.
  SideBySide(0);
}

// Kind 2, the level intro: "get ready" in two halves and its hint rising in below.
void LayoutGetReady(TextItem& c, std::int32_t h) {
  LayoutPair(kHeadingEffect, Text(3), Text(4));
  PlaceTextItem(c, 0, h / 2 - 15, 0, 0);
  Layout(c, 0, 0, 0x0AA00024, 1, 0xFFFF, kHintEffect, Text(5));
  SetTextItemSpeeds(c, 0, 0xA0000);
}

// Kind 3: the time-up heading dropping in over its two lines, which come in from either side.
void LayoutTimeUp(TextItem& a, TextItem& b, TextItem& c, std::int32_t h) {
  PlaceTextItem(c, 0, h / 2 - 100, 0, 0);
  Layout(c, 0, 0, 0x8AAC0044, 1, 0, kHeadingEffect, Text(6));
  SetTextItemSpeeds(c, 0, 0x60000);
  StartHsb2(c, 0x216000);
  Layout(a, 0, h / 2 - 40, 0x0AAA0014, 0, 0xF800, kTimeUpLineEffect, Text(7));
  SetTextItemSpeeds(a, 0xA0000, 0);
  StartHsb1(a, 0x216000);
  a.style |= 0x1;
  Layout(b, 0, h / 2 - 10, 0x0AAA000C, 0, 0xF800, kTimeUpLineEffect, Text(8));
  SetTextItemSpeeds(b, 0xA0000, 0);
  StartHsb1(b, 0x816000);
  b.style |= 0x1;
}

// Kind 4, the network result: the winner's title beside the name (a picture), game over rising in below.
void LayoutWinner(TextItem& a, TextItem& b, TextItem& c, std::int32_t w, std::int32_t h) {
  char ref[8];
  PlaceTextItem(a, w / 2 - 30, 0, 4, 0);
  Layout(a, 0, h / 2 - 60, 0x8AA83814 & ~0x4u, 0, 0xFFE0, kHeadingEffect, Text(9));
  SetTextItemSpeeds(a, 0xA0000, 0);
  StartHsb1(a, 0x216000);
  PictureLine(Text(10), ref, sizeof ref);
  PlaceTextItem(b, w / 2 + 30, 0, 0, 0);
  Layout(b, 0, h / 2 - 60, 0x8AA8380C & ~0x4u, 0, 0xFFE0, kHeadingEffect, ref);
  SetTextItemSpeeds(b, 0xA0000, 0);
  // The shift of 10 leaves a gap of 20 between the title and the name.
  SideBySide(10);
  PlaceTextItem(c, 0, h / 2 - 15, 0, 0);
  Layout(c, 0, 0, 0x8AA83824, 0, 0xFFE0, kGameOverEffect, Text(11));
  SetTextItemSpeeds(c, 0, 0xA0000);
  StartHsb1(c, 0x216000);
}

// Kind 5: the pause notice over a blank line, both from the left.
void LayoutPausedNotice(TextItem& a, TextItem& c, std::int32_t h) {
  Layout(a, 0, h / 2, 0x8AB1C014, 0, 1, kHeadingEffect, kBlankLine);
  SetTextItemSpeeds(a, 0xC0000, 0);
  Layout(c, 0, h / 2 - 40, 0x8AB1C014, 1, 0, kHeadingEffect, LocalisedText[kTextPaused]);
  SetTextItemSpeeds(c, 0xC0000, 0);
}

// Kind 6: the waiting notice as a picture over a blank line, both from the right.
void LayoutWaitingNotice(TextItem& a, TextItem& c, std::int32_t w, std::int32_t h) {
  char ref[8];
  Layout(a, w, h / 2, 0x8AB1C00C, 0, 1, kWaitingEffect, kBlankLine);
  SetTextItemSpeeds(a, 0xC0000, 0);
  PictureLine(LocalisedText[kTextWaitingForPlayers], ref, sizeof ref);
  Layout(c, w, h / 2 - 40, 0x8AB1C00C, 1, 0, kWaitingEffect, ref);
  SetTextItemSpeeds(c, 0xC0000, 0);
}

// Kind 7: the next-round notice as a picture, dropping in.
void LayoutNextRoundNotice(TextItem& a, TextItem& c, std::int32_t h) {
  char ref[8];
  Layout(a, 0, 0, 0x8AA83844, 0xFFE0, 0, kNextRoundEffect, kBlankLine);
  SetTextItemSpeeds(a, 0xC0000, 0);
  PictureLine(LocalisedText[kTextNextRound], ref, sizeof ref);
  Layout(c, 0, 0, 0x8AA83844, 0, 0xFFE0, kNextRoundEffect, ref);
  SetTextItemSpeeds(c, 0, 0xA0000);
  PlaceTextItem(c, 0, h / 2 - 40, 0, 0);
}

// Builds the message from nothing. Kind 1 uses A and B, kinds 2 to 4 use all three lines, and
// kinds 5 to 7 use A and C; StartExit has to send out the same lines.
void LayoutKind(int kind) {
  InfoPanel& p = Info;
  const std::int32_t w = p.screenWidth, h = p.screenHeight;
  TextItem& a = p.itemA;
  TextItem& b = p.itemB;
  TextItem& c = p.itemC;
  // Every line starts afresh: a line this kind leaves out never shows an old text.
  InitTextItem(a, w, h);
  InitTextItem(b, w, h);
  InitTextItem(c, w, h);
  switch (kind) {
    case 1: LayoutPair(kLevelEndEffect, Text(1), Text(2)); break;
    case 2: LayoutGetReady(c, h); break;
    case 3: LayoutTimeUp(a, b, c, h); break;
    case 4: LayoutWinner(a, b, c, w, h); break;
    case 5: LayoutPausedNotice(a, c, h); break;
    case 6: LayoutWaitingNotice(a, c, w, h); break;
    case 7: LayoutNextRoundNotice(a, c, h); break;
    default: break;
  }
  // Blend stays 0 while the lines move; UpdateInfoPanel sets it to 1 when they have come to rest.
  a.blend = b.blend = c.blend = 0;
}

void Leave(TextItem& item, std::uint32_t flag, std::int32_t horizontal, std::int32_t vertical) {
  item.flags |= flag;
  SetTextItemSpeeds(item, horizontal, vertical);
}

// Adds leave flags to the lines of the kind on show; the update calls do the moving. Kind 1 parts
// upwards and downwards, 2 falls, 3 rises and 4 goes right. Kinds 5 and 6 cross the screen,
// leaving on the side opposite to their entry.
void StartExit(int kind) {
  InfoPanel& p = Info;
  TextItem* all[] = {&p.itemA, &p.itemB, &p.itemC};
  switch (kind) {
    case 1:
      Leave(p.itemA, text_item::kLeaveUp, 0, 0x80000);
      Leave(p.itemB, text_item::kLeaveDown, 0, 0x80000);
      break;
    case 2:
    case 3:
      for (TextItem* t : all) Leave(*t, kind == 2 ? text_item::kLeaveDown : text_item::kLeaveUp, 0, 0x80000);
      break;
    case 4:
      for (TextItem* t : all) Leave(*t, text_item::kLeaveRight, 0x80000, 0);
      break;
    case 5:
    case 7:
    case 6:
      Leave(p.itemA, kind == 6 ? text_item::kLeaveLeft : text_item::kLeaveRight, 0xE0000, 0);
      Leave(p.itemC, kind == 6 ? text_item::kLeaveLeft : text_item::kLeaveRight, 0xE0000, 0);
      break;
    default: break;
  }
}

// Widened by the margin on both sides, so a pop-up partly over the edge is still drawn.
bool InsideWidened(const TextItem& item) {
  return item.x >= -item.marginWidth && item.x + item.width <= item.screenWidth + item.marginWidth;
}
}  // namespace

namespace {
// The eleven texts with the given three lines of the information message.
std::array<const char*, kInfoTextCount> InfoTexts(const char* name, int heading, int firstLine, int secondLine) {
  const int slots[kInfoTextCount] = {kTextRoundOverLeft, kTextRoundOverRight,
                                     kTextGetReadyLeft,  kTextGetReadyRight,
                                     kTextGetReadyHint,  heading,
                                     firstLine,          secondLine,
                                     kTextWinner,        -1,
                                     kTextGameOver};
  std::array<const char*, kInfoTextCount> texts{};
  // -1 marks the place of the name, the tenth text, with XXX for a null name. The array holds
  // pointers and no copies, so name must stay valid until SetInfoPanelTexts has copied the texts.
  for (int i = 0; i < kInfoTextCount; ++i) texts[i] = slots[i] < 0 ? (name ? name : "XXX") : LocalisedText[slots[i]];
  return texts;
}
}  // namespace

std::array<const char*, kInfoTextCount> LevelInfoTexts(const char* name) {
  return InfoTexts(name, kTextTimeUpHeading, kTextTimeUpFirstLine, kTextTimeUpSecondLine);
}

// Replaces only texts 6 to 8, so the all-clear message comes up through kind 3 like the time-up
// one.
std::array<const char*, kInfoTextCount> AllClearInfoTexts() {
  return InfoTexts(nullptr, kTextAllClearHeading, kTextAllClearFirstLine, kTextAllClearSecondLine);
}

void SetInfoPanelTexts(std::int32_t width, std::int32_t height, const GlyphFontRef* fontSet,
                       const char* const texts[kInfoTextCount]) {
  InfoPanel& p = Info;
  p.screenWidth = width;
  p.screenHeight = height;
  p.fontSet = fontSet;
  for (int i = 0; i < kInfoTextCount; ++i) {
    // A missing array or entry becomes an empty text, so the layouts never meet a null.
    const char* t = texts && texts[i] ? texts[i] : "";
    os::CopyText(p.texts[i], kInfoTextSizes[i], t);
  }
  p.kind = 0;
  p.state = 0;
}

// Returns 0 except in the call that finds an exit finished; that one returns the kind, which tells
// the caller which message has gone. While lines are moving, a word other than a hide during the
// entry is dropped, so the caller has to give it again later.
std::int32_t UpdateInfoPanel(std::uint32_t word) {
  InfoPanel& p = Info;
  if (p.state != 0) {
    const bool aIdle = Idle(p.itemA);
    if (aIdle) p.itemA.blend = 1;
    const bool bIdle = Idle(p.itemB);
    if (bIdle) p.itemB.blend = p.itemC.blend = 1;
    // A and B alone decide that a move is over; C is not asked, and its blend follows B's.
    if (aIdle && bIdle) {
      // The end of an entry keeps the kind, so the message goes on being updated and drawn in
      // state 0 until a hide or another show.
      if (p.state == 8) {
        p.state = 0;
        return 0;
      }
      const std::int32_t kind = p.kind;
      p.state = 0;
      p.kind = 0;
      return kind;
    }
    // A hide that comes while the message still slides in is kept: a wait that
    // ends early would leave its notice over the whole round.
    if (!(p.state == 8 && (word & 0xFFFF) == kPanelHideBit)) word = 0;
  }
  if (word & kPanelShowBit) {
    // Bits 9 to 11 carry the kind, so it lies in 0..7: 0x600 gives 3.
    p.kind = static_cast<std::int8_t>((word & 0xE00) >> 9);
    LayoutKind(p.kind);
    p.state = 8;
  }
  // The low 16 bits must equal the hide bit exactly. Without a kind there is nothing to send out,
  // and the state stays as it is.
  if ((word & 0xFFFF) == kPanelHideBit && p.kind != 0) {
    p.itemA.blend = p.itemB.blend = p.itemC.blend = 0;
    StartExit(p.kind);
    p.state = 16;
  }
  for (TextItem& t : p.popups) UpdateTextItem(t);
  if (p.kind != 0) {
    UpdateTextItem(p.itemA);
    UpdateTextItem(p.itemB);
    UpdateTextItem(p.itemC);
  }
  return 0;
}

void DrawInfoPanel(std::int32_t dx, std::int32_t dy) {
  InfoPanel& p = Info;
  for (TextItem& t : p.popups) {
    // The shift is added to the stored position, so dx and dy are the movement since the last
    // draw, not an absolute offset, and a second draw in the same frame would move the pop-ups
    // twice. Pop-ups outside the view move along too and can come back.
    t.x += dx;
    t.y += dy;
    if (InsideWidened(t)) DrawTextItem(t);
  }
  if (p.kind == 0) return;
  DrawTextItem(p.itemA);
  // B takes over A's second colour in every draw, so the two halves of a heading do not drift
  // apart in their colour cycles.
  p.itemB.colour2 = p.itemA.colour2;
  DrawTextItem(p.itemB);
  DrawTextItem(p.itemC);
}

void SpawnScorePopup(std::int32_t x, std::int32_t y, std::int32_t points, std::int32_t sizeClass) {
  InfoPanel& p = Info;
  // Class 0 lets the points decide: 99 gives 1, 100 gives 2 and 200 gives 3. Any class other than
  // 1 or 2 is treated as 3 below.
  if (sizeClass == 0) sizeClass = points < 100 ? 1 : points < 200 ? 2 : 3;
  TextItem* item = nullptr;
  for (TextItem& t : p.popups)
    if (!(t.flags & text_item::kActive)) {
      item = &t;
      break;
    }
  // With every slot taken the pop-up is dropped; those already on screen are not cut short.
  if (!item) return;
  const std::uint32_t hue = static_cast<std::uint32_t>(os::Rand() % 360);
  std::uint16_t c1 = 0, c2 = 0;
  HsbTo16(hue << 16 | 0x6418, &c1);
  HsbTo16(hue << 16 | 0x6464, &c2);
  std::uint32_t flags = 0x12A00204;
  InitTextItem(*item, p.screenWidth, p.screenHeight);
  // The slot may have held a class 2 pop-up, which sets this bit.
  item->cycleFlags &= ~kStopOnGreen;
  std::uint32_t effect = kPopupEffectSmall;
  bool hueStart = false;
  if (sizeClass == 1) {
    // Within class 1 the floor of the pulse rises with the points: 25 starts from 4, 45 from 5 and
    // 75 from 6.
    effect = points > 60 ? kPopupEffectLarge : points > 30 ? kPopupEffectMiddle : kPopupEffectSmall;
  } else if (sizeClass == 2) {
    effect = kPopupEffectBig;
    flags = (flags & ~0x200000u) | 0x503000u;
    c1 = 1;
    item->cycleFlags |= kStopOnGreen;
  } else {
    effect = kPopupEffectBig;
    flags = (flags & ~0x200000u) | 0x543000u;
    HsbTo16(hue << 16, &c2);
    hueStart = true;
    c1 = 1;
  }
  // The shimmer of class 3 starts from the hue at brightness 0.
  if (hueStart) item->hsb2 = hue << 16;
  LayoutTextItem(*item, x, y, flags, c1, c2, effect, p.fontSet, "%d", points);
  SetTextItemSpeeds(*item, 0, 0x1000);
}

// Starting the items afresh also frees their slots, since SpawnScorePopup takes the first one
// without kActive.
void ClearScorePopups() {
  for (TextItem& t : Info.popups) InitTextItem(t, Info.screenWidth, Info.screenHeight);
}

// Drops texts, font and pop-ups as well, so SetInfoPanelTexts has to run again before the next
// message.
void RenewInfoPanel() { Info = InfoPanel{}; }

}  // namespace ui

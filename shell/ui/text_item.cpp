// The text widget: motion, edge cuts, font, spacing and colour pulses, drawing.
#include "shell/ui/text_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/display_manager.h"
#include "graphics/glyph_font.h"
#include "graphics/localised_text.h"
#include "shell/ui/item_motion.h"

using namespace text_item;

// Lays out, animates and draws a line of text or a numbered picture. Setup runs through
// InitTextItem, PlaceTextItem and a layout call, in that order; after that UpdateTextItem is the
// frame step and DrawTextItem reads what it left. Each active update copies sourceText to
// shownText afresh, moves the item, then shortens or recolours what is shown, so lasting changes
// must go into sourceText. The flags word ties it together: its bits switch motions and effects
// on, and the steps clear them when they finish. Positions are whole pixels, while speeds are
// 16.16 fixed point.
TextItem::TextItem()
    : shownText{},
      sourceText{},
      fontSet(nullptr),
      colour1(0),
      colour2(0),
      x(0),
      y(0),
      fontStepMin(0),
      fontStepMax(0),
      spacingMin(0),
      spacingMax(0),
      typedCount(0) {
  ui::InitTextItem(*this, 640, 480);
}

TextItem::~TextItem() { flags = 0; }

namespace ui {

namespace {
constexpr std::int32_t kHalf = 0x8000;  // 0.5 in 16.16
constexpr std::int32_t One(int n) { return n << 16; }

// Null stands for a missing set or an empty slot; MeasureAt then reports a size of 0 x 0 and
// DrawTextItem draws nothing.
const GlyphFontRef* FontAt(const TextItem& item, int step) {
  if (!item.fontSet) return nullptr;
  // Effect nibbles reach 15; the set has nine fonts.
  const int i = std::clamp(step, 0, kFontSetSize - 1);
  const GlyphFontRef* f = &item.fontSet[i];
  return f->data ? f : nullptr;
}

bool IsPictureText(const char* text) { return static_cast<std::uint8_t>(text[0]) == kPictureRefByte; }

// The digits follow the marker byte; atoi gives 0 when there are none.
int PictureNumberOf(const char* text) { return std::atoi(text + 1); }

// A text rendered with the system font carries its own top padding.
bool IsRenderedText(const TextItem& item) {
  return item.pictureNumber >= kLoadedIdPictures && item.pictureNumber < kRenderSlotEnd;
}

// Width and height of a text (with its prefix) at a font step, or of the item's picture.
void MeasureAt(const TextItem& item, const char* text, int step, std::int32_t* w, std::int32_t* h) {
  // These zeros are the result when the picture or the font cannot be found.
  std::uint16_t uw = 0, uh = 0;
  if (item.pictureMode) {
    std::size_t len = 0;
    const std::uint8_t* pic = FindIdPicture(item.pictureNumber, &len);
    if (pic) GetGlyphSize(&uw, &uh, pic, len);
    *w = std::min<std::int32_t>(uw, item.pictureMaxWidth);
    // A rendered text is drawn lifted (see DrawTextItem): its box is what it covers below y.
    *h = IsRenderedText(item) ? std::max<std::int32_t>(0, uh + SystemTextShift()) : uh;
    return;
  }
  const GlyphFontRef* f = FontAt(item, step);
  if (f) MeasureItemText(&uw, &uh, f->data, f->len, text);
  *w = uw;
  *h = uh;
}

void Measure(const TextItem& item, const char* text, std::int32_t* w, std::int32_t* h) {
  MeasureAt(item, text, item.fontStep, w, h);
}

// A text slows down within 180 pixels of its height, and 200 of its x from the right.
constexpr EntryBrakes kBrakes{180, 200};

// "/" + digit + at most kTextMax characters of text.
void BuildSource(char* out, char digit, const char* text) {
  out[0] = '/';
  out[1] = digit;
  std::size_t n = std::strlen(text);
  // A longer text is cut. With the two prefix characters and the terminator, out must hold
  // kTextMax + 3 bytes.
  if (n > kTextMax) n = kTextMax;
  std::memcpy(out + 2, text, n);
  out[2 + n] = 0;
}

void SetPictureFrom(TextItem& item, const char* text) {
  if (IsPictureText(text)) {
    item.pictureMode = 1;
    item.pictureNumber = PictureNumberOf(text);
    item.pictureCut = 0;
    item.pictureVisibleWidth = 800;
  } else {
    // pictureNumber keeps its old value here, so pictureMode has to be tested before the number is
    // used.
    item.pictureMode = 0;
  }
}

std::uint16_t ClearStyle(std::uint16_t old, std::uint16_t style) {
  if (style == kKeepStyle) return old;
  // Bits 0x40 and 0x80 are the rising marks of the font and spacing pulses; a new style must not
  // turn a pulse around halfway.
  return static_cast<std::uint16_t>((old & 0xC0) | style);
}

// ---- colour effects ----
void Shimmer(std::uint32_t& hsb, std::uint16_t& colour, std::uint16_t& style, std::uint16_t dirBit) {
  // The packed value holds hue in the upper 16 bits, then saturation, then brightness in the low
  // byte. Adding or taking 4 moves the brightness alone, as long as it does not leave its byte.
  hsb += (style & dirBit) ? 4u : static_cast<std::uint32_t>(-4);
  // Hues below 178 get a saturation of at least 96; the mask for the others leaves 32 or 0.
  if ((hsb >> 16) < 178)
    hsb |= 0x6000;
  else
    hsb &= 0x1FF20FF;
  const std::uint32_t b = hsb & 0xFF;
  // The turning points are tested for equality, so brightness must start on a multiple of 4 from
  // 16 to 108. HsbTo16 caps it at 100, so 100, 104 and 108 look alike.
  if (b == 108) {
    style = static_cast<std::uint16_t>(style & ~dirBit);
    hsb += 3u << 16;
  } else if (b == 16) {
    style = static_cast<std::uint16_t>(style | dirBit);
    hsb += 3u << 16;
    // The hue wraps at the dark end of the swing: 299 + 3 = 302 becomes 33.
    if ((hsb >> 16) > 300) hsb = (hsb & 0xFFFF) | (33u << 16);
  }
  HsbTo16(hsb, &colour);
}

// One channel of an RGB565 colour one step along its direction bit.
void PulseChannel(std::uint16_t& colour, int shift, int top, int steps, std::uint16_t& style, std::uint16_t dirBit) {
  int v = (colour >> shift) & top;
  for (int i = 0; i < steps; ++i) {
    v += (style & dirBit) ? 1 : -1;
    // Overstepping a bound clamps the value and turns the direction, so the end value lasts one
    // step longer: 30, 31, 31, 30.
    if (v > top) {
      v = top;
      style = static_cast<std::uint16_t>(style & ~dirBit);
    } else if (v < 0) {
      v = 0;
      style = static_cast<std::uint16_t>(style | dirBit);
    }
  }
  colour = static_cast<std::uint16_t>((colour & ~(top << shift)) | (v << shift));
}

// firstFlag and firstDir belong to red; green and blue use the next two bits of each word. Colour2
// is called with two green steps, so that the 64 green levels take about as long as the 32 of red
// or blue.
void PulseColour(TextItem& item, std::uint16_t& colour, std::uint32_t firstFlag, std::uint16_t firstDir,
                 int greenSteps) {
  if (item.flags & firstFlag) PulseChannel(colour, 11, 31, 1, item.style, firstDir);
  if (item.flags & (firstFlag << 1)) PulseChannel(colour, 5, 63, greenSteps, item.style, firstDir << 1);
  if (item.flags & (firstFlag << 2)) PulseChannel(colour, 0, 31, 1, item.style, firstDir << 2);
  const bool redZero = ((colour >> 11) & 31) == 0;
  const bool greenZero = ((colour >> 5) & 63) == 0;
  const bool blueZero = (colour & 31) == 0;
  // Any chosen channel at zero clears the step count in bits 19 and 20, which stops the effects of
  // both colours, not just this one.
  if (((item.cycleFlags & 0x40) && redZero) || ((item.cycleFlags & 0x80) && greenZero) ||
      ((item.cycleFlags & 0x100) && blueZero))
    item.flags &= ~0x180000u;
}

void CycleComponent(std::uint32_t& hsb, int shift, int stepSize, int top, std::uint16_t& style, std::uint16_t dirBit) {
  // Hue takes the whole upper half because it runs to 360 and would not fit in a byte.
  const std::uint32_t mask = shift == 16 ? 0xFFFF0000u : (0xFFu << shift);
  int v = static_cast<int>((hsb & mask) >> shift);
  if (style & dirBit) {
    v += stepSize;
    if (v >= top) {
      v = top;
      style = static_cast<std::uint16_t>(style & ~dirBit);
    }
  } else {
    v -= stepSize;
    if (v <= 0) {
      v = 0;
      style = static_cast<std::uint16_t>(style | dirBit);
    }
  }
  hsb = (hsb & ~mask) | (static_cast<std::uint32_t>(v) << shift);
}

void CycleHsb(TextItem& item, std::uint32_t& hsb, std::uint16_t& colour, std::uint32_t bits, std::uint16_t firstDir) {
  // Without a cycle bit the colour must stay as it was set; rebuilding it from an hsb still at 0
  // would turn it black.
  if (!(bits & 7)) return;
  if (bits & 1) CycleComponent(hsb, 16, 5, 360, item.style, firstDir);
  if (bits & 2) CycleComponent(hsb, 8, 4, 100, item.style, firstDir << 1);
  if (bits & 4) CycleComponent(hsb, 0, 4, 100, item.style, firstDir << 2);
  HsbTo16(hsb, &colour);
}

void ColourEffects(TextItem& item) {
  if (!(item.flags & 0x7F800) && !(item.cycleFlags & 0x3F)) return;
  // Bits 19 and 20 give 0 to 3 effect steps per update; at 0 the chosen effects stand still.
  const int reps = static_cast<int>((item.flags >> 19) & 3);
  for (int i = 0; i < reps; ++i) {
    if (item.flags & 0x20000) Shimmer(item.hsb1, item.colour1, item.style, 0x1);
    if (item.flags & 0x40000) Shimmer(item.hsb2, item.colour2, item.style, 0x8);
    if (item.flags & 0x3800) PulseColour(item, item.colour1, 0x800, 0x1, 1);
    // Cycle bits 0 to 2 drive the first colour and bits 3 to 5 the second.
    CycleHsb(item, item.hsb1, item.colour1, item.cycleFlags, 0x1);
    CycleHsb(item, item.hsb2, item.colour2, item.cycleFlags >> 3, 0x8);
    if (item.flags & 0x1C000) PulseColour(item, item.colour2, 0x4000, 0x8, 2);
    // A stop bit may have ended the effects in this round.
    if (!((item.flags >> 19) & 3)) break;
  }
}

// A finished leave takes every motion with it: an entry or a second leave still
// marked on an item that is no longer updated would keep its screen busy for good.
void Deactivate(TextItem& item, std::uint32_t bit) { item.flags &= ~(kActive | bit | ItemBusyMask); }

std::size_t BodyLength(const char* text) {
  const std::size_t n = std::strlen(text);
  // The first two characters are the prefix. The single "0" that InitTextItem stores counts as an
  // empty body.
  return n > 2 ? n - 2 : 0;
}

// Shown text = prefix of source + its last `count` characters.
void ShowTail(TextItem& item, std::int32_t count) {
  const std::size_t body = BodyLength(item.sourceText);
  // The count is held between 0 and the body length. For "/0SCORE" and a count of 2, the copy
  // starts three characters into the body and shows "/0RE".
  const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), body);
  item.shownText[0] = item.sourceText[0];
  item.shownText[1] = item.sourceText[1];
  std::memcpy(item.shownText + 2, item.sourceText + 2 + (body - keep), keep);
  item.shownText[2 + keep] = 0;
}

void DropFirst(char* text) {
  const std::size_t n = std::strlen(text);
  // Moves the rest together with its terminator: for "/0ABC" three bytes go down, leaving "/0BC".
  if (n > 2) std::memmove(text + 2, text + 3, n - 2);
}

// Leaving by the left edge: a picture loses 16 columns, a text its first
// character; false when nothing is left to cut ("done").
bool CutLeftEdge(TextItem& item, std::int32_t fullWidth) {
  if (item.pictureMode) {
    item.pictureCut += 16;
    item.width = fullWidth - item.pictureCut;
    if (item.width < item.marginWidth) Deactivate(item, kLeaveLeft);
    // A picture returns false on every cut, even with columns left, so Edges skips the right edge
    // and the effects in that frame.
    return false;
  }
  if (BodyLength(item.shownText) <= 1) {
    Deactivate(item, kLeaveLeft);
    return false;
  }
  const std::int32_t old = item.width;
  DropFirst(item.shownText);
  // The source loses the character too, otherwise the copy at the start of the next update would
  // bring it back.
  DropFirst(item.sourceText);
  std::int32_t h = 0;
  Measure(item, item.shownText, &item.width, &h);
  // Keeps the right end in place: when the width falls from 100 to 90, x moves 10 to the right.
  item.x += old - item.width;
  return true;
}

// Entering from the left past the edge: 16 more picture columns, or one more
// typed character, keeping the right end where it stands.
void RevealFromLeft(TextItem& item, std::int32_t fullWidth) {
  if (item.pictureMode) {
    if (item.pictureCut > 0) {
      item.pictureCut -= 16;
      if (item.pictureCut < 0) {
        // The last step may be short. A cut of 40 goes to 24, 8 and -8; the final step then moves
        // x by 8 instead of 16, which makes 40 in all.
        item.x -= 16 + item.pictureCut;
        item.pictureCut = 0;
      } else {
        item.x -= 16;
      }
      item.width = fullWidth - item.pictureCut;
    }
  } else if (item.typedCount < static_cast<std::int32_t>(BodyLength(item.sourceText))) {
    const std::int32_t old = item.width;
    ++item.typedCount;
    // The update began with the whole text, so the tail is built again with the new count before
    // measuring.
    ShowTail(item, item.typedCount);
    std::int32_t h = 0;
    Measure(item, item.shownText, &item.width, &h);
    item.x -= item.width - old;
  }
}

void MoveLeaveRight(TextItem& item) {
  item.x += ItemStep(item, item.horizontalSpeed);
  // Gains half a pixel per frame on each fourth frame until the speed reaches 5; a faster start is
  // left as it is.
  if ((item.frameCounter & 3) == 0 && item.horizontalSpeed < One(5)) item.horizontalSpeed += kHalf;
}

// Past the right edge a picture shows fewer columns and a text loses its last
// characters; false when nothing is left to show ("done").
bool CutRightEdge(TextItem& item, std::int32_t fullWidth) {
  // The limit lies marginWidth beyond the screen, 700 for a 640-pixel one. This runs for entering
  // and resting items as well as leaving ones.
  const std::int32_t rightLimit = item.screenWidth + item.marginWidth;
  while (item.x + item.width > rightLimit) {
    if (item.pictureMode) {
      const std::int32_t visible = rightLimit - item.x;
      if (visible < 0) {
        Deactivate(item, kLeaveRight);
        return false;
      }
      item.width = std::min(visible, fullWidth);
      // DrawTextItem clips the picture to this value; MeasureShown puts it back to 800 in the next
      // update.
      item.pictureVisibleWidth = item.width;
      return true;
    }
    const std::size_t n = std::strlen(item.shownText);
    if (n <= 2) {
      Deactivate(item, kLeaveRight);
      return false;
    }
    // Just the shown copy is shortened, so characters return by themselves when the item moves
    // inwards.
    item.shownText[n - 1] = 0;
    std::int32_t h = 0;
    Measure(item, item.shownText, &item.width, &h);
    if (std::strlen(item.shownText) <= 2) {
      Deactivate(item, kLeaveRight);
      return false;
    }
  }
  return true;
}

// The font step between its bounds, the item kept centred on where it was.
void PulseFont(TextItem& item) {
  // Bits 23 and 24 give a step every 1 to 4 frames.
  const int period = static_cast<int>((item.flags >> 23) & 3) + 1;
  const bool repeat = item.flags & kFontPulse;
  const bool rising = item.style & 0x40;
  // A single pulse climbs to the maximum, falls back and rests at the minimum, where this
  // condition turns false. A repeating one goes on, oversteps the minimum and is turned upwards
  // below.
  if (item.frameCounter % period == 0 && (repeat || rising || item.fontStep != item.fontStepMin)) {
    item.fontStep += rising ? 1 : -1;
    if (item.fontStep > item.fontStepMax) {
      item.fontStep = item.fontStepMax;
      item.style = static_cast<std::uint16_t>(item.style & ~0x40);
    } else if (item.fontStep < item.fontStepMin) {
      item.fontStep = item.fontStepMin;
      item.style = static_cast<std::uint16_t>(item.style | 0x40);
    }
  }
  if (item.fontStep != item.previousFontStep) {
    std::int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    MeasureAt(item, item.shownText, item.previousFontStep, &w0, &h0);
    MeasureAt(item, item.shownText, item.fontStep, &w1, &h1);
    // Half of the growth goes to each side: from width 100 to 110 x moves by -5.
    const std::int32_t dx = -((w1 - w0) / 2), dy = -((h1 - h0) / 2);
    item.x += dx;
    item.y += dy;
    item.pulseOffsetX += dx;
    item.pulseOffsetY += dy;
    if (item.fontStep == item.fontStepMin) {
      // Halving rounds; back at the start the item stands where it began.
      item.x -= item.pulseOffsetX;
      item.y -= item.pulseOffsetY;
      item.pulseOffsetX = item.pulseOffsetY = 0;
    }
    item.width = w1;
    item.height = h1;
  }
  item.previousFontStep = item.fontStep;
}

// The edge steps; false when the item finished ("done").
bool Edges(TextItem& item, std::int32_t fullWidth) {
  // Cutting waits until the item is more than marginWidth beyond the left edge, whereas an entry
  // reveals more once x has reached 0.
  if ((item.flags & kLeaveLeft) && item.x + item.marginWidth < 0) {
    if (!CutLeftEdge(item, fullWidth)) return false;
  } else if ((item.flags & kEnterLeft) && item.x >= 0) {
    RevealFromLeft(item, fullWidth);
  }
  // A sideways leave waits until MoveLeaveUp has dropped kLeaveUp; the left-hand one waits in the
  // same way in UpdateTextItem.
  if ((item.flags & kLeaveRight) && !(item.flags & kLeaveUp) && item.delay == 0) MoveLeaveRight(item);
  if (!CutRightEdge(item, fullWidth)) return false;
  if ((item.flags & (kFontPulseOnce | kFontPulse)) && !item.pictureMode) PulseFont(item);
  ColourEffects(item);
  return true;
}

// Entering from the left reveals the text from its end.
void MoveEnterLeft(TextItem& item, bool moving, std::int32_t fullWidth) {
  if (moving) {
    item.x += ItemStep(item, item.horizontalSpeed);
    if (item.pictureMode) {
      item.width = fullWidth - item.pictureCut;
    } else {
      ShowTail(item, item.typedCount);
      std::int32_t h = 0;
      Measure(item, item.shownText, &item.width, &h);
    }
    // Braking starts within 200 pixels of the target and takes off half a pixel per frame on every
    // second frame.
    if ((item.frameCounter & 1) == 0 && (item.targetX + fullWidth) - (item.x + item.width) < 200 &&
        item.horizontalSpeed >= kHalf)
      item.horizontalSpeed -= kHalf;
  }
  // Align bit 4 makes targetX the place of the right end instead of the left.
  const bool arrived = (item.align & 4) ? item.x + item.width >= item.targetX : item.x >= item.targetX;
  if (arrived) {
    // The last step may overshoot, so the item is set exactly on its target.
    item.x = (item.align & 4) ? item.targetX - item.width : item.targetX;
    item.flags &= ~kEnterLeft;
  }
}

// False when the item left the screen ("done").
bool MoveLeaveUp(TextItem& item) {
  const std::uint16_t fc = item.frameCounter;
  item.y -= ItemStep(item, item.verticalSpeed);
  // The item is gone once its lower edge is above the screen.
  if (item.y + item.height < 0) {
    Deactivate(item, kLeaveUp);
    return false;
  }
  // Speed is added on even frames after the 20th, in growing amounts: 10 * 256, about 0.04 pixel,
  // at frame 30. The test comes before the addition, so 6 can be passed slightly.
  if ((fc & 1) == 0 && fc > 20 && item.verticalSpeed < One(6)) item.verticalSpeed += (fc - 20) * 256;
  if (item.flags & (kLeaveLeft | kLeaveRight)) {
    // With a sideways leave also marked, the climb ends after frame 16 and the sideways motion
    // takes over.
    if (fc > 16) item.flags &= ~kLeaveUp;
  } else if (item.x < -item.marginWidth || item.x + item.width > item.screenWidth + item.marginWidth) {
    Deactivate(item, kLeaveUp);
    return false;
  }
  return true;
}

// False when the item left the screen ("done").
bool MoveLeaveDown(TextItem& item) {
  const std::uint16_t fc = item.frameCounter;
  item.y += ItemStep(item, item.verticalSpeed);
  if (item.y > item.screenHeight) {
    Deactivate(item, kLeaveDown);
    return false;
  }
  // The gain grows with the frame counter: at frame 8 it is 8192 + 32768, or 0.625 pixel per
  // frame.
  if ((fc & 3) == 0 && item.verticalSpeed < One(5)) item.verticalSpeed += fc * 1024 + kHalf;
  // Unlike the climb, the drop does not hold back a sideways leave; both run together until this
  // clears the bit.
  if ((item.flags & (kLeaveLeft | kLeaveRight)) && fc > 16) item.flags &= ~kLeaveDown;
  return true;
}

void MoveLeaveLeft(TextItem& item) {
  item.x -= ItemStep(item, item.horizontalSpeed);
  if ((item.frameCounter & 3) == 0 && item.horizontalSpeed < One(5)) item.horizontalSpeed += kHalf;
}

// The letter spacing between its bounds, written into the prefix digit.
void PulseSpacing(TextItem& item) {
  int period = static_cast<int>((item.flags >> 27) & 3);
  if (period == 0) period = 1;  // a period of 0 would divide by zero
  const bool repeat = item.flags & kSpacingPulse;
  const bool rising = item.style & 0x80;
  // A single pulse comes to rest at spacingMax, the font pulse at its minimum.
  if (item.frameCounter % period == 0 && (repeat || rising || item.spacing != item.spacingMax)) {
    item.spacing += rising ? 1 : -1;
    if (item.spacing > item.spacingMax) {
      item.spacing = item.spacingMax;
      item.style = static_cast<std::uint16_t>(item.style & ~0x80);
      // Each peak of a repeating pulse lowers the upper bound, so the swing dies away: bounds 1
      // and 4 give peaks of 4, 3, 2 and 1.
      if (repeat && item.spacing > item.spacingMin) --item.spacingMax;
    } else if (item.spacing < item.spacingMin) {
      item.spacing = item.spacingMin;
      item.style = static_cast<std::uint16_t>(item.style | 0x80);
    }
  }
  // The spacing is written as one decimal digit, while effect nibbles reach 15.
  item.spacing = std::clamp(item.spacing, 0, 9);
  // Written to both texts: the source keeps it for the next update, the shown copy carries it in
  // this one.
  item.sourceText[1] = item.shownText[1] = static_cast<char>('0' + item.spacing);
  std::int32_t h = 0;
  Measure(item, item.shownText, &item.width, &h);
  // A resting centred text is centred again as its width changes; while it moves, x belongs to the
  // motion.
  if ((item.flags & kCentred) && !(item.flags & ItemBusyMask)) item.x = (item.screenWidth - item.width) / 2;
}

void MeasureShown(TextItem& item, std::int32_t fullWidth, std::int32_t fullHeight) {
  if (item.pictureMode) {
    item.width = fullWidth;
    item.height = fullHeight;
    // Takes back the cut of the frame before, so that CutRightEdge starts from the full picture.
    item.pictureVisibleWidth = 800;
    if (item.flags & kEnterLeft) item.width = fullWidth - item.pictureCut;
  } else {
    Measure(item, item.shownText, &item.width, &item.height);
  }
}
}  // namespace

// Leaves the font set, colours, position and pulse bounds alone, as the layout sets those.
// Targets, delay and speeds are cleared, so they have to be given after this call.
void InitTextItem(TextItem& item, std::int32_t screenWidth, std::int32_t screenHeight) {
  item.screenWidth = screenWidth;
  item.screenHeight = screenHeight;
  item.marginWidth = 60;
  item.marginHeight = 60;
  std::strcpy(item.sourceText, "0");
  std::strcpy(item.shownText, "0");
  item.flags = 0;
  item.cycleFlags = 0;
  item.hsb1 = item.hsb2 = 0;
  item.verticalSpeed = item.horizontalSpeed = 0;
  item.delay = 0;
  item.width = item.height = 0;
  item.pictureMode = item.pictureNumber = item.pictureCut = 0;
  item.spacing = 0;
  item.targetX = item.targetY = 0;
  item.pulseOffsetX = item.pulseOffsetY = 0;
  item.previousFontStep = 0;
  // 248 is 0xF8: both pulses start rising and the second colour's three channels upwards, while
  // the first colour's direction bits are clear.
  item.style = 248;
  item.frameCounter = 0;
  item.align = 0;
  item.blend = 1;
  item.fontStep = 4;
  item.pictureVisibleWidth = 800;
  item.pictureMaxWidth = 800;
}

// Call it before the layout, which reads the delay to decide whether the item starts active and
// hands targetY and the delay on for centred entries.
void PlaceTextItem(TextItem& item, std::int32_t targetX, std::int32_t targetY, std::int32_t delay,
                   std::uint16_t align) {
  item.targetX = targetX;
  item.targetY = targetY;
  item.delay = delay;
  item.align = align;
}

// Relies on the width measured last, so the item must have been laid out already.
void AlignTextItemRight(TextItem& item, std::int32_t rightEdge) { item.x = rightEdge - item.width; }

void SetTextItemSpeeds(TextItem& item, std::int32_t horizontal, std::int32_t vertical) {
  // A speed of 0 means keep the present one, so this call cannot stop an item.
  if (horizontal) item.horizontalSpeed = horizontal;
  if (vertical) item.verticalSpeed = vertical;
}

void SetTextItemColours(TextItem& item, std::uint16_t colour1, std::uint16_t colour2, std::uint16_t style) {
  item.colour1 = colour1;
  item.colour2 = colour2;
  item.style = ClearStyle(item.style, style);
}

void SetTextItemHsb(TextItem& item, std::uint32_t hsb1, std::uint32_t hsb2, std::uint16_t style) {
  // The packed values are stored beside the converted colours because shimmer and cycle go on from
  // them.
  item.hsb1 = hsb1;
  item.hsb2 = hsb2;
  HsbTo16(hsb1, &item.colour1);
  HsbTo16(hsb2, &item.colour2);
  item.style = ClearStyle(item.style, style);
}

void SetTextItemMaxWidth(TextItem& item, std::int32_t width) { item.pictureMaxWidth = width; }

// One hex digit per value, lowest first: 0x42174 means font step 4, maximum 7, minimum 1, spacing
// from 2 to 4. Bit 0x40 makes the font pulse start upwards.
void SetTextItemEffect(TextItem& item, std::uint32_t effect) {
  item.fontStep = static_cast<std::int32_t>(effect & 0xF);
  item.fontStepMax = static_cast<std::int32_t>((effect >> 4) & 0xF);
  item.fontStepMin = static_cast<std::int32_t>((effect >> 8) & 0xF);
  item.spacingMin = static_cast<std::int32_t>((effect >> 12) & 0xF);
  item.spacingMax = static_cast<std::int32_t>((effect >> 16) & 0xF);
  item.style = static_cast<std::uint16_t>(item.style | 0x40);
}

void SetItemText(TextItem& item, const char* text, int keepRight) {
  if (!text) text = "";
  char work[text_item::kTextSize];
  BuildSource(work, static_cast<char>('0' + std::clamp(item.spacing, 0, 9)), text);
  SetPictureFrom(item, text);
  std::int32_t w = 0, h = 0;
  Measure(item, work, &w, &h);
  // Holds the right end: from width 100 to 120 x moves 20 to the left. The stored width changes in
  // the next active update, so a second such call before it would count from the old width.
  if (keepRight == 1) item.x += item.width - w;
  std::memcpy(item.sourceText, work, sizeof work);
}

void LayoutTextItem(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                    std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  LayoutTextItemV(item, x, y, flags, colour1, colour2, effect, fontSet, format, args);
  va_end(args);
}

namespace {
void LayoutFormatted(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                     std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* text) {
  item.x = x;
  item.y = y;
  item.fontSet = fontSet;
  item.colour1 = colour1;
  item.colour2 = colour2;
  item.fontStep = static_cast<std::int32_t>(effect & 0xF);
  // Equal steps keep PulseFont from taking the starting size for a change and shifting the item.
  item.previousFontStep = item.fontStep;
  item.fontStepMax = static_cast<std::int32_t>((effect >> 4) & 0xF);
  item.fontStepMin = static_cast<std::int32_t>((effect >> 8) & 0xF);
  item.spacingMin = static_cast<std::int32_t>((effect >> 12) & 0xF);
  item.spacingMax = static_cast<std::int32_t>((effect >> 16) & 0xF);
  SetPictureFrom(item, text);
  // A single spacing pulse is measured at its final, widest spacing.
  const int digit = (flags & kSpacingPulseOnce) ? item.spacingMax : item.spacingMin;
  BuildSource(item.sourceText, static_cast<char>('0' + std::clamp(digit, 0, 9)), text);
  Measure(item, item.sourceText, &item.width, &item.height);
  if (flags & kEnterRight) {
    item.x = item.screenWidth + 30;
    item.horizontalSpeed = One(9);
  }
  if (flags & kEnterLeft) {
    // The entry starts left of the screen with one character; RevealFromLeft adds the others.
    item.x = -40;
    item.typedCount = 1;
    // A picture narrower than the first 16 columns has nothing to hide; a
    // negative cut would widen it and stop a right-aligned one short.
    item.pictureCut = std::max(item.width - 16, 0);
    item.horizontalSpeed = One(9);
  }
  if (flags & kRise) {
    item.y = item.screenWidth;
    item.verticalSpeed = One(7);
  }
  if (flags & kDrop) {
    // The lower edge starts 10 pixels above the screen, which is why the height has to be measured
    // first.
    item.y = -10 - item.height;
    item.verticalSpeed = One(7);
  }
  if (flags & kCentred) {
    if (!(flags & kEntryBits)) {
      // Without an entry motion the given x and y are the centre of the item, not its corner.
      item.x -= item.width / 2;
      item.y -= item.height / 2;
    } else {
      std::int32_t w = item.width, h = 0;
      // The centre is worked out for the largest font step and the layout's spacing, before the
      // prefix digit goes back to 0.
      if (!item.pictureMode) MeasureAt(item, item.sourceText, item.fontStepMax, &w, &h);
      item.sourceText[1] = '0';
      if (flags & kEnterRight)
        PlaceTextItem(item, (item.screenWidth - w) / 2, item.targetY, item.delay, 0);
      else if (flags & kEnterLeft)
        PlaceTextItem(item, item.screenWidth / 2 - w / 2, item.targetY, item.delay, 0);
      else
        item.x = (item.screenWidth - w) / 2;
    }
  }
  // Tested with the x and y passed in, not the starting place of an entry. Too far right or below,
  // the flags stay as they were, and after InitTextItem that means no update and no drawing.
  if (x <= item.screenWidth + item.marginWidth + item.width &&
      y <= item.screenHeight + item.marginHeight + item.height) {
    // With a delay the item starts without kActive, and UpdateTextItem returns early while that
    // bit is missing.
    item.flags = flags | (item.delay == 0 ? kActive : 0);
    UpdateTextItem(item);
  }
}
}  // namespace

void LayoutTextItemV(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                     std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* format,
                     std::va_list args) {
  char buf[256];
  // Formatted text beyond 255 characters is cut; a null format gives an empty text.
  std::vsnprintf(buf, sizeof buf, format ? format : "", args);
  LayoutFormatted(item, x, y, flags, colour1, colour2, effect, fontSet, buf);
}

void LayoutTextItemLiteral(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                           std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* text) {
  char buf[256];
  // The text does not pass through printf formatting, so a "%d" in it stays as written, while "%%"
  // becomes one percent sign as it would there.
  UnescapePercent(buf, sizeof buf, text ? text : "");
  LayoutFormatted(item, x, y, flags, colour1, colour2, effect, fontSet, buf);
}

void UnescapePercent(char* dst, std::size_t cap, const char* src) {
  if (!dst || cap == 0) return;
  std::size_t o = 0;
  // "50%% OK" becomes "50% OK" and a lone percent sign is kept. The bound leaves room for the
  // terminator.
  for (const char* p = src ? src : ""; *p && o + 1 < cap; ++p) {
    dst[o++] = *p;
    if (p[0] == '%' && p[1] == '%') ++p;
  }
  dst[o] = 0;
}

void UpdateTextItem(TextItem& item) {
  CountItemDelay(item);
  if (!(item.flags & kActive)) return;
  // The whole text.
  std::memcpy(item.shownText, item.sourceText, sizeof item.shownText);
  std::int32_t fullWidth = 0, fullHeight = 0;
  // The full size is taken before any step shortens the text; the edge and entry steps measure
  // against it.
  Measure(item, item.sourceText, &fullWidth, &fullHeight);
  const bool moving = item.delay == 0;
  if (moving) StepEntries(item, kBrakes);
  if (item.flags & kEnterLeft) MoveEnterLeft(item, moving, fullWidth);
  bool done = false;
  if ((item.flags & kLeaveUp) && moving) done = !MoveLeaveUp(item);
  if (!done && (item.flags & kLeaveDown) && moving) done = !MoveLeaveDown(item);
  // An item that has just left skips pulses, edges and colours, but its frame is still counted.
  if (!done) {
    if ((item.flags & kLeaveLeft) && !(item.flags & kLeaveUp) && moving) MoveLeaveLeft(item);
    // Runs before MeasureShown and Edges, so that they work with the new letter spacing.
    if ((item.flags & (kSpacingPulseOnce | kSpacingPulse)) && !item.pictureMode) PulseSpacing(item);
    MeasureShown(item, fullWidth, fullHeight);
    // Edges, the font pulse and the colours.
    (void)Edges(item, fullWidth);
  }
  // Pulse periods and speed-ups count by this number; it stands still while the item is inactive.
  ++item.frameCounter;
}

void DrawTextItem(const TextItem& item) {
  // After a leave has cleared kActive, an item is drawn further just if kShown is set.
  if (!DisplayManager.DrawTargetPixels || !(item.flags & (kActive | kShown))) return;
  if (!(item.x > -50 - item.marginWidth && item.x < item.screenWidth + 50 + item.marginWidth)) return;
  if (!(item.y > -item.marginHeight && item.y < item.screenHeight + item.marginHeight)) return;
  const TextTarget dst{DisplayManager.DrawTargetPixels, DisplayManager.DrawTargetPitch,
                       DisplayManager.DrawTargetLockWidth, DisplayManager.DrawTargetLockHeight};
  const int x = item.x + DisplayManager.ViewOriginX;
  const int y = item.y + DisplayManager.ViewOriginY;
  // Mixing applies to items with blend 0, and to every item while TextBlendEnabled is 0. It is
  // handed to the draw calls as a negated x, not as an argument of its own.
  const bool mix = item.blend == 0 || WidgetEnv.TextBlendEnabled == 0;
  const int kernelX = mix ? -x : x;
  if (item.pictureMode) {
    std::size_t len = 0;
    const std::uint8_t* pic = FindIdPicture(item.pictureNumber, &len);
    if (!pic) return;
    const int columns = std::min(item.pictureVisibleWidth, item.pictureMaxWidth);
    const int py = IsRenderedText(item) ? y + SystemTextShift() : y;
    // The shadow goes first, two pixels right and down, so the item covers it.
    if (item.flags & kShadow) DrawItemTextShadedClipped(8, 6, pic, len, x + 2, py + 2, dst, item.pictureCut, columns);
    DrawItemTextClipped(item.colour1, item.colour2, pic, len, kernelX, py, dst, item.pictureCut, columns);
    return;
  }
  const GlyphFontRef* f = FontAt(item, item.fontStep);
  if (!f) return;
  if (item.flags & kShadow) DrawItemTextShaded(8, 6, f->data, f->len, x + 2, y + 2, dst, item.shownText);
  DrawItemText(item.colour1, item.colour2, f->data, f->len, kernelX, y, dst, item.shownText);
}

int HitTestTextItem(const TextItem& item, std::int32_t x, std::int32_t y) {
  // The borders do not count: x 10 with width 20 is hit from 11 to 29, and an item of width 0
  // cannot be hit. The view origin is not added here, so the point must be in item coordinates.
  return item.x < x && x < item.x + item.width && item.y < y && y < item.y + item.height ? 1 : 0;
}

// Takes hue in degrees, and saturation and brightness in percent. 0x00786464 is hue 120 at 100 and
// 100: sector 2 with f = 0 gives pure green, 0x07E0.
void HsbTo16(std::uint32_t hsb, std::uint16_t* out) {
  const std::uint32_t b = std::min<std::uint32_t>(hsb & 0xFF, 100);
  const std::uint32_t s = (hsb >> 8) & 0xFF;
  const std::uint32_t h = hsb >> 16;
  int r = 0, g = 0, bl = 0;
  // Without saturation the hue is ignored and a grey results; with it, a hue of 360 or more leaves
  // all channels at 0, which is black.
  if (s == 0) {
    r = g = bl = static_cast<int>(b * 255 / 100);
  } else if (h < 360) {
    const double B = b / 100.0, S = s / 100.0, H = h / 60.0;
    const int sector = static_cast<int>(H);
    const double f = H - sector;
    const double v = B, p = (1 - S) * B, q = (1 - S * f) * B, t = (1 - (1 - f) * S) * B;
    double rr = 0, gg = 0, bb = 0;
    switch (sector) {
      case 0: rr = v, gg = t, bb = p; break;
      case 1: rr = q, gg = v, bb = p; break;
      case 2: rr = p, gg = v, bb = t; break;
      case 3: rr = p, gg = q, bb = v; break;
      case 4: rr = t, gg = p, bb = v; break;
      default: rr = v, gg = p, bb = q; break;
    }
    // A saturation above 100 drives p below zero; the channel is black then.
    r = std::clamp(static_cast<int>(rr * 255), 0, 255);
    g = std::clamp(static_cast<int>(gg * 255), 0, 255);
    bl = std::clamp(static_cast<int>(bb * 255), 0, 255);
  }
  if (out) *out = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3));
}

}  // namespace ui

// `TextItem`: one line of glyph-font text or one picture that slides in from a
// screen edge, leaves in one of four directions, is cut where it crosses the
// edges, and pulses its font, letter spacing and colours.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "shell/ui/item_flags.h"
#include "shell/ui/widget_env.h"

class TextItem {
 public:
  TextItem();
  virtual ~TextItem();

  char shownText[text_item::kTextSize];
  char sourceText[text_item::kTextSize];
  const GlyphFontRef* fontSet;  // kFontSetSize fonts; shared, not owned
  std::int32_t screenWidth, screenHeight;
  std::int32_t marginWidth, marginHeight;
  std::uint32_t flags;
  std::uint32_t cycleFlags;  // the second flag word
  std::uint32_t hsb1, hsb2;
  std::uint16_t colour1, colour2;
  std::uint16_t style;
  std::uint16_t frameCounter;
  std::uint16_t align;
  std::uint16_t blend;
  std::int32_t width, height;
  std::int32_t pulseOffsetX, pulseOffsetY;
  std::int32_t pictureMode;
  std::int32_t pictureNumber;
  std::int32_t pictureCut;
  std::int32_t pictureVisibleWidth;
  std::int32_t pictureMaxWidth;
  std::int32_t delay;
  std::int32_t x, y;
  std::int32_t verticalSpeed, horizontalSpeed;  // 16.16
  std::int32_t previousFontStep;
  std::int32_t fontStep;
  std::int32_t fontStepMin, fontStepMax;
  std::int32_t spacingMin, spacingMax;
  std::int32_t spacing;
  std::int32_t targetX, targetY;
  std::int32_t typedCount;
};

namespace ui {

void InitTextItem(TextItem& item, std::int32_t screenWidth, std::int32_t screenHeight);
void PlaceTextItem(TextItem& item, std::int32_t targetX, std::int32_t targetY, std::int32_t delay, std::uint16_t align);
void AlignTextItemRight(TextItem& item, std::int32_t rightEdge);
void SetTextItemSpeeds(TextItem& item, std::int32_t horizontal, std::int32_t vertical);
void SetTextItemColours(TextItem& item, std::uint16_t colour1, std::uint16_t colour2, std::uint16_t style);
void SetTextItemHsb(TextItem& item, std::uint32_t hsb1, std::uint32_t hsb2, std::uint16_t style);
void SetTextItemMaxWidth(TextItem& item, std::int32_t width);
void SetTextItemEffect(TextItem& item, std::uint32_t effect);
// text is taken as it is (no format); keepRight 1 keeps the right edge in place.
void SetItemText(TextItem& item, const char* text, int keepRight);
// printf-style: only for formats of the program's own.
void LayoutTextItem(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                    std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* format, ...);
void LayoutTextItemV(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                     std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* format,
                     std::va_list args);
// The same for texts from content files: never a format, only "%%" becomes "%".
void LayoutTextItemLiteral(TextItem& item, std::int32_t x, std::int32_t y, std::uint32_t flags, std::uint16_t colour1,
                           std::uint16_t colour2, std::uint32_t effect, const GlyphFontRef* fontSet, const char* text);
void UpdateTextItem(TextItem& item);
void DrawTextItem(const TextItem& item);
int HitTestTextItem(const TextItem& item, std::int32_t x, std::int32_t y);
void HsbTo16(std::uint32_t hsb, std::uint16_t* out);

// Copies src into dst (capacity cap) turning "%%" into "%"; always terminated.
void UnescapePercent(char* dst, std::size_t cap, const char* src);

}  // namespace ui

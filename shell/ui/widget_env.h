// What the widgets take from the rest of the game: the glyph font sets, the
// picture table behind `PictureRef` texts with the front end's own render
// slots, the text blend switch and the sprite path of `ImageItem`.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/glyph_font.h"
#include "world/shared_resources.h"  // kIdPictureCount: the content table, 0..109 loaded, 110..131 rendered

constexpr int kFontSetSize = 9;  // "A1..A9.FNT", "L1..L9.FNT"
struct WidgetEnvValues {
  // Filled by start-up; index i holds font i + 1.
  GlyphFontRef FontSetA[kFontSetSize] = {};
  GlyphFontRef FontSetL[kFontSetSize] = {};
  // The blending of text edges; follows the shadow switch of the detail option.
  std::uint8_t TextBlendEnabled = 1;
};
extern WidgetEnvValues WidgetEnv;

// ---- pictures ----
constexpr int kLoadedIdPictures = 110;     // "PIC\idNNN.pic"
constexpr int kMenuKeySlotFirst = 110;     // the menu's key names, 110 + item
constexpr int kBoardLabelSlotFirst = 120;  // the high-score board's labels, 120..129
constexpr int kHudNameSlotFirst = 132;     // the HUD's player names, their own three
constexpr int kInfoPanelSlot = 135;        // the info panel's rendered line
constexpr int kBoardNameSlotFirst = 136;   // the high-score board's names, 136..145
constexpr int kRenderSlotEnd = 146;        // the table with the front end's slots
constexpr int kRenderSlotCount = kRenderSlotEnd - kLoadedIdPictures;
// Room for the largest system-font record: 14 + 4 * 41 * 64 bytes.
constexpr std::size_t kRenderSlotBytes = 10512;

namespace ui {

const std::uint8_t* SharedIdPicture(int number, std::size_t* len);
// The record of picture n and its length; null for a number outside the table
// or a picture not loaded.
const std::uint8_t* FindIdPicture(int number, std::size_t* len);
// Renders text with system font `selector` into render slot n (110..145). A text
// the fonts refuse leaves an empty record, never the previous one. Returns the
// bytes written (0 for the empty record).
std::size_t RenderTextToSlot(int number, const char* text, std::int32_t selector);
// The `PictureRef` text of picture n: 0xFE and three digits (at least 5 bytes).
void FormatPictureRef(int number, char* out, std::size_t cap);

}  // namespace ui

// ---- sprites of `ImageItem` ----
// The HUD sprite n (its bytes and length); null when not loaded.
using HudSpriteSourceFn = const std::uint8_t* (*)(int number, std::size_t* len);

namespace ui {

void SetHudSpriteSource(HudSpriteSourceFn source);
const std::uint8_t* FindHudSprite(int number, std::size_t* len);

}  // namespace ui

// Draws a sprite through the shared widget sprite: top-left at view (x, y),
// mirrored when asked. Installed by the shell once the widget sprite exists.
using WidgetSpriteDrawFn = void (*)(const std::uint8_t* sprite, std::size_t len, int x, int y, bool mirror);

namespace ui {

void SetWidgetSpriteDraw(WidgetSpriteDrawFn draw);
WidgetSpriteDrawFn GetWidgetSpriteDraw();

}  // namespace ui

// Loads a member of the global archive into HUD sprite n, replacing (and freeing)
// what was there. Installed by the owner of the HUD sprite table; false without one.
constexpr int kHudCounterSpriteSlot = 249;  // the weapon board's frame, "DECHA.SPR"
using HudSpriteLoadFn = bool (*)(int number, const char* member);

namespace ui {

void SetHudSpriteLoader(HudSpriteLoadFn loader);
[[nodiscard]] bool LoadHudSpriteMember(int number, const char* member);

// Back to the start-up state: no fonts, no sources, blank render slots.
void RenewWidgetEnv();

}  // namespace ui

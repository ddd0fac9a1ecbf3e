// Shared fixture of the front-end tests: a font set whose glyphs grow with the
// font step, a picture table and HUD sprites of known sizes.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "shell/ui/text_item.h"
#include "shell/ui/widget_env.h"
#include "tools/content/font_writer.h"

namespace widgets {

// Font i: every printable character is a (8 + i) x (10 + i) box advancing 8 + i.
inline int GlyphAdvance(int step) { return 8 + step; }
inline int GlyphHeight(int step) { return 10 + step; }

class FontSetFixture {
 public:
  FontSetFixture() {
    for (int i = 0; i < kFontSetSize; ++i) {
      std::array<content::FontEntry, 256> entries{};
      for (int c = 33; c < 127; ++c) {
        content::GlyphImage g;
        g.width = GlyphAdvance(i);
        g.height = GlyphHeight(i);
        g.advance = static_cast<std::uint8_t>(GlyphAdvance(i));
        g.pixels.assign(std::size_t(g.width) * g.height, 2);
        entries[c].glyph = g;
      }
      entries[' '].advance = static_cast<std::uint8_t>(GlyphAdvance(i));
      fonts_[i] = content::WriteGlyphFont(entries);
      set_[i] = {fonts_[i].data(), fonts_[i].size()};
    }
  }
  const GlyphFontRef* set() const { return set_; }

 private:
  std::vector<std::uint8_t> fonts_[kFontSetSize];
  GlyphFontRef set_[kFontSetSize];
};

// A glyph record of w x h, usable as an IdPicture.
inline std::vector<std::uint8_t> PictureRecord(int w, int h) {
  content::GlyphImage g;
  g.width = w;
  g.height = h;
  g.advance = static_cast<std::uint8_t>(w > 255 ? 255 : w);
  g.pixels.assign(std::size_t(w) * h, 1);
  return content::EncodeGlyphRecord(g);
}

// An entry of a text or picture widget, placed at (100, 200), run to rest.
struct EntryCase {
  const char* what;
  std::uint32_t flags;  // one of rise, drop and from the right, with the speed bits
  std::uint16_t align;
  int updates;      // to rest
  int brakeAt;      // pixels from the placed target when the speed first falls
  int speedAtRest;  // 16.16
};

// Runs a started item through `update` to rest and checks the row; `width` is the
// item's, which a right-aligned entry from the right stops short by.
template <class Item, class Update>
void ExpectEntry(Item& item, Update update, const EntryCase& c, int width) {
  const bool across = c.flags & text_item::kEnterRight;
  const std::int32_t& speed = across ? item.horizontalSpeed : item.verticalSpeed;
  const std::int32_t& at = across ? item.x : item.y;
  const int placed = across ? 100 : 200;
  int updates = 0, brakeAt = -1;
  std::int32_t before = speed;
  while ((item.flags & ItemBusyMask) && updates < 1000) {
    update(item);
    ++updates;
    if (brakeAt < 0 && speed < before) brakeAt = at > placed ? at - placed : placed - at;
    before = speed;
  }
  EXPECT_EQ(at, across && (c.align & 4) ? placed - width : placed) << c.what;
  EXPECT_EQ(updates, c.updates) << c.what;
  EXPECT_EQ(brakeAt, c.brakeAt) << c.what;
  EXPECT_EQ(speed, c.speedAtRest) << c.what;
}

}  // namespace widgets

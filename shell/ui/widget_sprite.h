// The one shared sprite object the picture widgets draw HUD sprites through.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ui {

// Draws a sprite file with its top-left corner at view (x, y), clipped to the
// view; suits SetWidgetSpriteDraw.
void DrawWidgetSprite(const std::uint8_t* sprite, std::size_t len, int x, int y, bool mirror);
// Frees the object and its buffer (tests, shutdown).
void RenewWidgetSprite();

}  // namespace ui

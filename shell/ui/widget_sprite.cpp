// The widget sprite: a sprite object without parallax whose own buffer takes any HUD sprite.
#include "shell/ui/widget_sprite.h"

#include <memory>

#include "graphics/image16.h"
#include "graphics/sprite_object.h"

namespace ui {

namespace {
// Room for a sprite as large as the largest view.
constexpr std::size_t kWidgetSpriteBytes = Image16::BytesFor(800, 600);

struct State {
  std::unique_ptr<SpriteObject> sprite;
  bool mirrored = false;
};
State g;

SpriteObject* Sprite() {
  if (!g.sprite) {
    g.sprite = std::make_unique<SpriteObject>(0);
    g.sprite->parallax = 0;
    if (!g.sprite->AllocOwnBuffer(kWidgetSpriteBytes)) g.sprite.reset();
  }
  return g.sprite.get();
}
}  // namespace

void DrawWidgetSprite(const std::uint8_t* sprite, std::size_t len, int x, int y, bool mirror) {
  SpriteObject* o = sprite ? Sprite() : nullptr;
  if (!o) return;
  o->mirror = mirror ? 1 : 0;
  // The decoded picture is kept per frame: a new mirror needs a new decode.
  if (mirror != g.mirrored) o->lastFrame = nullptr;
  g.mirrored = mirror;
  const std::uint8_t saved = SpriteObjectSettings.SoftwareSpriteMode;
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  o->SetHotspot(0, 0);
  o->PlaceSpriteObject(x, y, 10, sprite, len, -1, false);
  o->DrawSpriteObject();
  SpriteObjectSettings.SoftwareSpriteMode = saved;
}

void RenewWidgetSprite() { g = State{}; }

}  // namespace ui

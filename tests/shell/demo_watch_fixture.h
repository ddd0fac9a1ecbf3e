// What the demo round tests watch a level's elements by: their sprites, whether they show, the pointer that
// scrolls the view after one, the live particles.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "world/drawing/snow.h"
#include "world/level/object.h"
#include "world/spawning/element.h"

namespace demo_watch {

inline const SpriteObject* SpriteOf(const Element& e) {
  return e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount ? SpriteObjectTable[e.SpriteObjectSlot]
                                                                            : nullptr;
}
// Drawn this frame with a picture.
inline bool Shown(const Element& e) {
  const SpriteObject* o = SpriteOf(e);
  return e.Active && !e.Hidden && o && o->visible && o->frame && o->preparedWidth > 0;
}
inline bool Named(const Element& e, const char* stem) { return std::string(e.Name).rfind(stem, 0) == 0; }
// Whether an element whose name begins with `stem` is flying now.
inline bool Flies(const char* stem) {
  for (std::int32_t i = 0; i < Elements.ElementCount; ++i)
    if (Named(ElementTable[i], stem) && ElementTable[i].Action == kActionFly) return true;
  return false;
}
// The pointer at the edge the element lies beyond, as a player scrolls the view after it; in the middle once it
// is in view.
inline void Follow(const Element& e) {
  const SpriteObject* o = SpriteOf(e);
  if (!o) return;
  const int w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
  const int x = o->screenX + o->preparedWidth / 2, y = o->screenY + o->preparedHeight / 2;
  InputLayer.MouseX = x < w / 4 ? 2 : x > w * 3 / 4 ? w - 3 : w / 2;
  InputLayer.MouseY = y < h / 4 ? 2 : y > h * 3 / 4 ? h - 3 : h / 2;
}
inline int LiveParticles() {
  return static_cast<int>(std::count_if(std::begin(Snow.Particles), std::end(Snow.Particles),
                                        [](const Particle& p) { return p.life >= 0; }));
}

}  // namespace demo_watch

// Checked lookups of the level records that play code reaches by index: an
// index from an event or a link that names nothing answers null.
#pragma once
#include <cstdint>

#include "graphics/sprite_object.h"
#include "world/actors/def.h"
#include "world/level/object.h"
#include "world/spawning/element.h"

namespace play {

// A slot in use below ElementCount.
inline Element* ElementAt(std::int32_t slot) {
  if (slot < 0 || slot >= Elements.ElementCount || slot >= kElementCount) return nullptr;
  Element& e = ElementTable[slot];
  return e.ActorDefIndex < 0 ? nullptr : &e;
}

inline const ActorDef* ActorOf(const Element& e) {
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= kActorDefCount) return nullptr;
  return &ActorDefTable[e.ActorDefIndex];
}

// Writable: the behaviours change the object's counters through it.
inline LevelObjectDef* ObjectOf(const Element& e) {
  if (e.ObjectIndex < 0 || e.ObjectIndex >= kLevelObjectDefCount) return nullptr;
  return &LevelObjects.LevelObjectDefs[e.ObjectIndex];
}

inline SpriteObject* SpriteOf(const Element& e) {
  if (e.SpriteObjectSlot < 0 || e.SpriteObjectSlot >= kSpriteObjectCount) return nullptr;
  return SpriteObjectTable[e.SpriteObjectSlot];
}

// The screen position of the element's sprite; far outside the view without one.
inline void SpriteScreenPos(const Element& e, std::int32_t* x, std::int32_t* y) {
  const SpriteObject* s = SpriteOf(e);
  *x = s ? s->screenX : 10000;
  *y = s ? s->screenY : 10000;
}

}  // namespace play

// The element table and its lookups.
#include "world/spawning/element.h"

#include <cstring>

#include "graphics/sprite_object.h"
#include "platform/fresh_record.h"
#include "world/drawing/camera.h"
#include "world/level/layers.h"
#include "world/level/resources.h"

ElementValues Elements;

namespace spawning {

// Built in place: a thousand elements are too large for a fresh copy on the stack.
void FreeAllElements() { RebuildInPlace(Elements); }

std::int32_t AllocElement() {
  for (std::int32_t i = 0; i < kElementCount; ++i) {
    if (ElementTable[i].ActorDefIndex == -1) {
      Elements.ElementCount = i + 1;
      return i;
    }
  }
  return -1;
}

std::int32_t FindElementByName(const char* name) {
  if (!name) return -1;
  const std::int32_t n = Elements.ElementCount < kElementCount ? Elements.ElementCount : kElementCount;
  for (std::int32_t i = 0; i < n; ++i)
    if (std::strncmp(ElementTable[i].Name, name, kElementNameSize) == 0 && std::strlen(name) < kElementNameSize)
      return i;
  return -1;
}

std::int32_t FindFreeSpriteObject() {
  // The decal entries are never handed out, even before the decals exist: an
  // element's object there would outlive the level.
  for (std::int32_t i = 0; i < kSpriteObjectCount; ++i) {
    if (i >= kFirstDecalSpriteObject && i < kFirstDecalSpriteObject + kDecalSpriteObjectCount) continue;
    if (!SpriteObjectTable[i]) return i;
  }
  return -1;
}

void InstallSpriteWorldView() {
  SetSpriteWorldView({&Camera.CameraX, &Camera.CameraY, &Layers.WorldScrollWidth, &Layers.WorldScrollHeight,
                      LevelResources.SpriteSlotHotspotX, LevelResources.SpriteSlotHotspotY,
                      LevelResources.SpriteSlotCutOffsetX, LevelResources.SpriteSlotCutOffsetY, kSpriteSlotCount});
}

}  // namespace spawning

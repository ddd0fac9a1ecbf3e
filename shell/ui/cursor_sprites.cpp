// The cursor and cross-hair sprites of the screens.
#include "shell/ui/cursor_sprites.h"

#include <cstdlib>

#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "world/actor_def.h"
#include "world/behaviour_state.h"
#include "world/element.h"
#include "world/level_resources.h"
#include "world/play_state.h"
#include "world/shared_resources.h"

namespace {

constexpr std::int32_t kLaser = 5;

SpriteObject* Object(std::int32_t index) {
  return index >= 0 && index < kSpriteObjectCount ? SpriteObjectTable[index] : nullptr;
}

// The shadow pass runs for this one draw even with shadows switched off.
void DrawWithShadow(SpriteObject* o) {
  const std::uint8_t keep = ShadowsEnabled;
  ShadowsEnabled = 1;
  o->DrawSpriteObject();
  ShadowsEnabled = keep;
}

// The first FLY frame of element 1's actor, or null when there is none.
const std::uint8_t* CursorFrame(std::size_t* bytes) {
  if (ElementCount <= 1) return nullptr;
  const std::int32_t actor = ElementTable[1].ActorDefIndex;
  if (actor < 0 || actor >= kActorDefCount || ActorDefTable[actor].flyCount <= 0) return nullptr;
  const std::int32_t slot = std::abs(static_cast<std::int32_t>(ActorDefTable[actor].flyFrames[0]));
  if (slot >= kSpriteSlotCount || !SpriteSlotTable[slot]) return nullptr;
  *bytes = SpriteSlotBytes[slot];
  return SpriteSlotTable[slot];
}

}  // namespace

void DrawMenuCursorSprites() {
  if (SpriteObject* shadow = Object(0)) {
    shadow->mirror = 0;
    shadow->PlaceSpriteObject(MouseX, MouseY, 0, WeaponHudFrames + kWeaponHudStride, kWeaponHudFrameBytes, -1, false);
    DrawWithShadow(shadow);
  }
  SpriteObject* arrow = Object(1);
  std::size_t bytes = 0;
  const std::uint8_t* frame = CursorFrame(&bytes);
  if (!arrow || !frame) return;
  arrow->mirror = 0;
  arrow->PlaceSpriteObject(MouseX, MouseY, 0, frame, bytes, -1, false);
  arrow->DrawSpriteObject();
}

void DrawRoundCrossHair() {
  if (SpriteObject* sight = Object(SightSprite)) DrawWithShadow(sight);
  if (CurrentWeapon == kLaser) return;
  if (SpriteObject* mask = Object(SightMaskSprite)) mask->DrawSpriteObject();
}

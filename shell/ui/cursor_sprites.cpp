// The cursor and cross-hair sprites of the screens.
#include "shell/ui/cursor_sprites.h"

#include <cstdlib>

#include "graphics/display_manager.h"
#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/level/resources.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"

namespace ui {

namespace {

constexpr std::int32_t kLaser = 5;

SpriteObject* Object(std::int32_t index) {
  return index >= 0 && index < kSpriteObjectCount ? SpriteObjectTable[index] : nullptr;
}

// The shadow pass runs for this one draw even with shadows switched off.
void DrawWithShadow(SpriteObject* o) {
  const std::uint8_t keep = SpriteObjectSettings.ShadowsEnabled;
  SpriteObjectSettings.ShadowsEnabled = 1;
  o->DrawSpriteObject();
  SpriteObjectSettings.ShadowsEnabled = keep;
}

// The first FLY frame of element 1's actor, or null when there is none.
const std::uint8_t* CursorFrame(std::size_t* bytes) {
  if (Elements.ElementCount <= 1) return nullptr;
  const std::int32_t actor = ElementTable[1].ActorDefIndex;
  if (actor < 0 || actor >= kActorDefCount || ActorDefTable[actor].flyCount <= 0) return nullptr;
  const std::int32_t slot = std::abs(static_cast<std::int32_t>(ActorDefTable[actor].flyFrames[0]));
  if (slot >= kSpriteSlotCount || !SpriteSlotTable[slot]) return nullptr;
  *bytes = LevelResources.SpriteSlotBytes[slot];
  return SpriteSlotTable[slot];
}

// The cursor's two objects are its own, drawn in software into the locked view:
// entries 0 and 1 of the table belong to whichever elements the level made first,
// and moving those to the mouse would draw and hit-test them there.
constexpr std::size_t kCursorPictureBytes = Image16::BytesFor(160, 160);
struct CursorObject {
  SpriteObject object{0};
  CursorObject() {
    object.parallax = 0;
    object.AllocOwnBuffer(kCursorPictureBytes);
  }
};
CursorObject& ShadowObject() {
  static CursorObject o;
  return o;
}
CursorObject& ArrowObject() {
  static CursorObject o;
  return o;
}

void PlaceAndDraw(SpriteObject& o, const std::uint8_t* frame, std::size_t bytes, bool withShadow) {
  // A level's frames may come back at the same address after a load: decode afresh.
  o.lastFrame = nullptr;
  o.mirror = 0;
  o.PlaceSpriteObject(InputLayer.MouseX, InputLayer.MouseY, 0, frame, bytes, -1, false);
  if (withShadow)
    DrawWithShadow(&o);
  else
    o.DrawSpriteObject();
}

}  // namespace

void DrawMenuCursorSprites() {
  const bool lock = !DisplayManager.DrawTargetPixels;
  if (lock && LockDrawTarget() != 0) return;
  const std::uint8_t software = SpriteObjectSettings.SoftwareSpriteMode;
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  PlaceAndDraw(ShadowObject().object, WeaponHudFrames + kWeaponHudStride, kWeaponHudFrameBytes, true);
  std::size_t bytes = 0;
  if (const std::uint8_t* frame = CursorFrame(&bytes)) PlaceAndDraw(ArrowObject().object, frame, bytes, false);
  SpriteObjectSettings.SoftwareSpriteMode = software;
  if (lock) (void)UnlockDrawTarget();
}

void DrawRoundCrossHair() {
  if (SpriteObject* sight = Object(BehaviourValues.SightSprite)) DrawWithShadow(sight);
  if (PlayState.CurrentWeapon == kLaser) return;
  if (SpriteObject* mask = Object(BehaviourValues.SightMaskSprite)) mask->DrawSpriteObject();
}

}  // namespace ui

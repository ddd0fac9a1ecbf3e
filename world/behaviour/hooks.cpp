// Defaults of the behaviours' service hooks: the real sprite objects, sounds, music and projections where they exist.
#include "world/behaviour/hooks.h"

#include <cstdlib>

#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/actors/def.h"
#include "world/drawing/camera.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/spawning/element.h"
#include "world/spawning/spawn_pass.h"
#include "world/spawning/spawning.h"

namespace behaviour {

namespace {

// Keeps the one hook table through which behaviours reach sprites, sound, spawning and projection,
// and makes sure no entry they call is null. SetBehaviourHooks passes the caller's table through
// WithDefaults, which puts a fallback in each empty entry; Hooks does the same on first use when
// nothing was installed. The sprite and element fallbacks turn slot numbers into table entries and
// check their range, while most others simply forward to their module. RenewBehaviourHooks empties
// the table, so the next Hooks call builds pure defaults again.
struct State {
  BehaviourHooks hooks = {};
};
State g;

// Null stands for a number outside the table as well as for an empty entry, so callers need just
// one test.
SpriteObject* ObjectAt(int sprite) {
  return sprite >= 0 && sprite < kSpriteObjectCount ? SpriteObjectTable[sprite] : nullptr;
}

bool PlaceFrame(SpriteObject* o, int x, int y, int depth, const std::uint8_t* frame, std::size_t bytes, int slot,
                bool mirror) {
  // A missing object answers true, as DefaultPlace does when it has nothing to place; the result
  // therefore doesn't prove that a picture was placed.
  if (!o) return true;
  // HUD pictures have no behaviour that sets their flag separately, so it is written here, before
  // the placement that uses the same mirroring for the hotspot.
  o->mirror = mirror ? 1 : 0;
  return o->PlaceSpriteObject(x, y, depth, frame, bytes, slot, mirror);
}

// The mirror argument places the hotspot mirrored; the picture's own mirror flag is the behaviours' to set.
bool DefaultPlace(int sprite, int x, int y, int depth, int frameSlot, bool mirror) {
  SpriteObject* o = ObjectAt(sprite);
  // An empty frame slot returns before the object is touched, so the sprite keeps its previous
  // picture and position.
  if (!o || frameSlot < 0 || frameSlot >= kSpriteSlotCount || !SpriteSlotTable[frameSlot]) return true;
  return o->PlaceSpriteObject(x, y, depth, SpriteSlotTable[frameSlot], LevelResources.SpriteSlotBytes[frameSlot],
                              frameSlot, mirror);
}
// The element's own position and depth, through the camera: a layer's element moves with its layer.
void DefaultPlaceElement(int slot, int frameSlot, bool mirrored) {
  if (slot < 0 || slot >= Elements.ElementCount) return;
  const Element& e = ElementTable[slot];
  if (mirrored)
    drawing::PlaceElementSpriteMirrored(slot, e.ActorDefIndex, e.SpriteObjectSlot, frameSlot);
  else
    drawing::PlaceElementSprite(slot, e.ActorDefIndex, e.SpriteObjectSlot, frameSlot);
}
// Three sources share this entry: a negative set reads frame as a sprite slot, FlameTilt reads the
// shared flamer frames and ignores set, and otherwise set and frame address the weapon pictures.
// An index out of range places nothing.
void DefaultPlaceHud(int sprite, int x, int y, HudPicture kind, int set, int frame, bool mirror) {
  SpriteObject* o = ObjectAt(sprite);
  if (set < 0) {  // a FLY frame slot of the element's actor
    if (frame >= 0 && frame < kSpriteSlotCount && SpriteSlotTable[frame])
      PlaceFrame(o, x, y, 0, SpriteSlotTable[frame], LevelResources.SpriteSlotBytes[frame], -1, mirror);
    return;
  }
  if (kind == HudPicture::FlameTilt) {
    if (frame >= 0 && frame < kFlamerMoveFrameCount)
      PlaceFrame(o, x, y, 0, SharedResources.FlamerMoveFrames[frame], kFlamerMoveFrameBytes, -1, mirror);
    return;
  }
  // Each set fills one stride with its frames packed from the start, so frame 2 begins two frame
  // sizes into its set.
  const std::size_t offset = static_cast<std::size_t>(frame) * kWeaponHudFrameBytes;
  // The whole frame must end inside its own stride, or the read would run into the next set. A set
  // equal to kWeaponCount passes, because sets are indexed by the weapon number itself and not by
  // the number minus one.
  if (set > kWeaponCount || frame < 0 || offset + kWeaponHudFrameBytes > kWeaponHudStride) return;
  PlaceFrame(o, x, y, 0, WeaponHudFrames + static_cast<std::size_t>(set) * kWeaponHudStride + offset,
             kWeaponHudFrameBytes, -1, mirror);
}
SpriteView DefaultView(int sprite) {
  const SpriteObject* o = ObjectAt(sprite);
  // A missing object gives an all-zero view, which callers read as an invisible picture of no size
  // at 0, 0.
  if (!o) return SpriteView{};
  SpriteView v{};
  v.screenX = o->screenX;
  v.screenY = o->screenY;
  v.width = o->preparedWidth;
  v.height = o->preparedHeight;
  v.visible = o->visible;
  v.mirror = o->mirror ? 1 : 0;
  v.cached = o->lastFrame ? 1 : 0;
  v.translucent = o->tinted;
  v.alpha = o->alpha;
  v.darkened = o->darkened;
  v.shadow = o->shadow;
  v.parallax = o->parallax;
  return v;
}
void DefaultSet(int sprite, SpriteField field, int value) {
  SpriteObject* o = ObjectAt(sprite);
  if (!o) return;
  // Flags are stored as 0 or 1 whatever non-zero value comes in; Alpha alone takes the number as
  // it is.
  const auto b = static_cast<std::uint8_t>(value != 0);
  switch (field) {
    case SpriteField::Visible: o->visible = b; break;
    case SpriteField::Mirror: o->mirror = b; break;
    // The value is ignored here: asking for this field with 0 drops the cached picture too.
    case SpriteField::ClearCache: o->lastFrame = nullptr; break;
    case SpriteField::Translucent: o->tinted = b; break;
    case SpriteField::Alpha: o->alpha = value; break;
    case SpriteField::Darkened: o->darkened = b; break;
    case SpriteField::Shadow: o->shadow = b; break;
    case SpriteField::Parallax: o->parallax = b; break;
  }
}
void DefaultCut(int slot, int* x, int* y) {
  // Both outputs are written on either path, so callers may pass uninitialised variables but no
  // null pointers.
  if (slot < 0 || slot >= kSpriteSlotCount) {
    *x = *y = 0;
    return;
  }
  *x = LevelResources.SpriteSlotCutOffsetX[slot];
  *y = LevelResources.SpriteSlotCutOffsetY[slot];
}
int DefaultPlay(int voice, int volume, int pan, int frequency) { return PlayVoice(voice, volume, pan, frequency); }
void DefaultVolume(int handle, int volume) { (void)SetSoundVolume(handle, volume); }
void DefaultPan(int handle, int pan) { (void)SetSoundPan(handle, pan); }
int DefaultStatus(int handle) { return GetSoundStatus(handle); }
void DefaultStop(int handle) { StopSound(handle); }
void DefaultMusic(const char* name) { RequestMusic(name, 0); }
void DefaultFrameRate(int fps) { SetFrameRate(fps); }
// The loop sound reads a view of the element and keeps three of its fields.
void DefaultPark(int slot) { spawning::ParkElement(slot); }
// A behaviour's respawn may wait for the next wave.
void DefaultSpawn(int slot) { spawning::SpawnElement(slot, false); }
bool DefaultConsume(int slot) { return spawning::ConsumeTakeCount(slot); }
void DefaultEgg(int x, int y, int depth, bool forced) { spawning::ThrowEgg(x, y, depth, 0, 0, 5, forced); }
bool DefaultEggLimit() { return spawning::EggLimitReached(); }
void DefaultSpecial(int x, int y, int depth, int kind, int offset) {
  spawning::LaunchSpecialElement(x, y, depth, kind, offset);
}
void DefaultLoopSound(int slot) {
  if (slot < 0 || slot >= Elements.ElementCount) return;
  Element& e = ElementTable[slot];
  // The actor index is checked before the reference is formed, since an element without a valid
  // actor has no sound list to read.
  if (e.ActorDefIndex < 0 || e.ActorDefIndex >= ActorDefs.ActorDefCount) return;
  const ActorDef& a = ActorDefTable[e.ActorDefIndex];
  const SpriteObject* o = ObjectAt(e.SpriteObjectSlot);
  ElementLoopSound v{};
  v.action = e.Action;
  v.screenX = o ? o->screenX : 0;
  // An empty permanent list is reported as sound 0, and only the first id of a longer list counts.
  v.permSound = a.sounds[kSoundListPerm].count > 0 ? a.sounds[kSoundListPerm].ids[0] : 0;
  v.volumePercent = a.soundParams[kSoundListPerm].param1[0];
  v.widthPercent = a.soundParams[kSoundListPerm].param2[0];
  v.dedKind = a.dedCount > 0 ? a.dedKind[0] : 0;
  v.actorName = a.name;
  v.loopSoundOn = static_cast<std::uint8_t>(e.LoopSoundOn);
  v.loopSoundId = e.LoopSoundId;
  v.lastSoundX = e.LastSoundX;
  UpdateElementLoopSound(v);
  // These fields carry the loop's state from one call to the next. Without the copy back, the next
  // call would start from the old handle and position. The id is narrowed to 16 bits, so it has to
  // fit there.
  e.LoopSoundOn = v.loopSoundOn;
  e.LoopSoundId = static_cast<std::int16_t>(v.loopSoundId);
  e.LastSoundX = static_cast<std::int16_t>(v.lastSoundX);
}
void Nop0() {}
void Nop1(int) {}
bool False0() { return false; }
std::int32_t DefaultYMax(int margin, int depth) { return ProjectByDepthYMax(margin, depth); }
std::int32_t DefaultYMin(int margin, int depth) { return ProjectByDepthYMin(margin, depth); }
void DefaultScreenToWorld(int sx, int sy, int depth, std::int32_t* wx, std::int32_t* wy) {
  drawing::ScreenToWorld(sx, sy, depth, wx, wy);
}

// F is deduced from both arguments, so a fallback whose signature differs from its hook doesn't
// compile.
template <typename F>
void Fill(F& slot, F fallback) {
  if (!slot) slot = fallback;
}

// Works on a copy, so the caller's table stays as it was. A table that sets playVoice alone gets
// the real services for the rest. A new hook needs its line here, or it stays null and the first
// call through it fails.
BehaviourHooks WithDefaults(BehaviourHooks h) {
  Fill(h.placeSprite, DefaultPlace);
  Fill(h.placeElementSprite, DefaultPlaceElement);
  Fill(h.placeHudSprite, DefaultPlaceHud);
  Fill(h.spriteView, DefaultView);
  Fill(h.setSprite, DefaultSet);
  Fill(h.frameCut, DefaultCut);
  Fill(h.playVoice, DefaultPlay);
  Fill(h.setVoiceVolume, DefaultVolume);
  Fill(h.setVoicePan, DefaultPan);
  Fill(h.voiceStatus, DefaultStatus);
  Fill(h.stopSound, DefaultStop);
  Fill(h.requestMusic, DefaultMusic);
  Fill(h.setFrameRate, DefaultFrameRate);
  Fill(h.loopSound, DefaultLoopSound);
  Fill(h.spawnElement, DefaultSpawn);
  Fill(h.parkElement, DefaultPark);
  Fill(h.consumeTakeCount, DefaultConsume);
  Fill(h.respawnFromPool, spawning::RespawnFromPool);
  Fill(h.pickFreeSpawnSlot, spawning::PickFreeSpawnSlot);
  Fill(h.throwEgg, DefaultEgg);
  Fill(h.eggLimitReached, DefaultEggLimit);
  Fill(h.launchSpecial, DefaultSpecial);
  Fill(h.projectYMax, DefaultYMax);
  Fill(h.projectYMin, DefaultYMin);
  Fill(h.screenToWorld, DefaultScreenToWorld);
  Fill(h.newGame, Nop0);
  Fill(h.setInfoPanelTexts, Nop0);
  Fill(h.finishRoundHud, Nop1);
  Fill(h.triggerHudFlash, Nop0);
  Fill(h.openInfoOverlay, Nop0);
  Fill(h.roundOverShown, False0);
  Fill(h.openRoundOverOverlay, Nop0);
  return h;
}

}  // namespace

// The whole table is replaced: an entry left null gets its default, not the hook that an earlier
// call installed.
void SetBehaviourHooks(const BehaviourHooks& hooks) { g.hooks = WithDefaults(hooks); }

const BehaviourHooks& Hooks() {
  // placeSprite marks whether the table was filled, because WithDefaults never leaves it null. The
  // reference points into g, so one held across RenewBehaviourHooks would show null entries until
  // Hooks is called again.
  if (!g.hooks.placeSprite) g.hooks = WithDefaults(g.hooks);
  return g.hooks;
}

void RenewBehaviourHooks() { g = State{}; }

}  // namespace behaviour

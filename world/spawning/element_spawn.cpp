// Making the elements of a level: one from every level object, and the TAKEONLY choice.
#include "world/spawning/element_spawn.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/frame_anim.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/rand.h"
#include "world/actors/def.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/script.h"
#include "world/level/surfaces.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace spawning {

namespace {

// Y grows downward, so this lies far below the play area. PlaceSpawnedElement puts elements here
// that must exist but not be seen yet.
constexpr float kParkedY = 10000.0f;

// Saturates instead of wrapping: 40000 becomes 32767, not a negative number. The -1 marks for
// "none" pass through unchanged.
std::int16_t I16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

// The frame image of a sprite slot and its size; null for a slot without one.
const std::uint8_t* SlotImage(std::int32_t slot, std::size_t* bytes) {
  *bytes = 0;
  if (slot < 0 || slot >= kSpriteSlotCount || !SpriteSlotTable[slot]) return nullptr;
  *bytes = LevelResources.SpriteSlotBytes[slot];
  return SpriteSlotTable[slot];
}

// A layer number outside the table gives depth 0, so a bad layer in the content never reads past
// LayerTable.
std::int32_t LayerDepth(std::int32_t layer) { return layer >= 0 && layer < kLayerCount ? LayerTable[layer].Depth : 0; }

// Depth from a DISTANCE value: a named layer, the main layer, or the number itself.
void DepthFrom(Element& e, std::int32_t distance, std::int32_t namedLayer, std::int32_t add) {
  // Only the two layer kinds record a DistanceKind and layer, which MakeSprite later tests for
  // parallax. A plain number is just added up: distance 50 with add 5 gives Depth 55 and kind -1.
  if (distance == kDistanceNamedLayer) {
    e.Depth = I16(LayerDepth(namedLayer) + add);
    e.DistanceKind = kDistanceNamedLayer;
    e.DistanceLayer = I16(namedLayer);
  } else if (distance == kDistanceLayer3) {
    e.Depth = I16(LayerDepth(Layers.MainLayer) + add);
    e.DistanceKind = kDistanceLayer3;
    e.DistanceLayer = I16(Layers.MainLayer);
  } else {
    e.Depth = I16(distance + add);
    e.DistanceKind = -1;
  }
}

// Gives the sprite object its pixels: an own buffer in software mode, else the
// next pool surface, sized for the actor's largest frame (scaled up when the
// object enlarges its frames, so that no frame overruns it).
void GiveSpritePixels(SpriteObject& o, std::int32_t spriteIndex, std::int32_t actorIndex, const ActorDef& a) {
  std::int32_t w = std::max(a.maxFrameWidth, 0), h = std::max(a.maxFrameHeight, 0);
  // Only enlarging changes the size; a scale of 1 or less keeps the full frame size. Rounding goes
  // up, so a 33 pixel frame at 1.5 gets 50 pixels, not 49.
  if (o.scaled && o.scale > 1.0f) {
    w = static_cast<std::int32_t>(std::ceil(w * double(o.scale)));
    h = static_cast<std::int32_t>(std::ceil(h * double(o.scale)));
  }
  if (SpriteObjectSettings.SoftwareSpriteMode) {
    // The larger of two needs: the actor's largest frame in bytes, cut to an even number plus 4
    // (101 gives 104), and the room an image of w by h takes.
    const std::size_t bytes = std::max<std::size_t>(std::size_t(std::max(a.maxFrameBytes, 0)) / 2 * 2 + 4,
                                                    Image16::BytesFor(std::size_t(w), std::size_t(h)));
    o.AllocOwnBuffer(bytes);
    return;
  }
  // With the pool used up the object gets no surface and the counter stays where it is.
  if (LevelSurfaces.NextSurfaceSlot < 0 || LevelSurfaces.NextSurfaceSlot >= kSurfacePoolSize) return;
  const std::int32_t slot = LevelSurfaces.NextSurfaceSlot;
  Surface& s = SurfacePool[slot];
  // The plain width stands in when the surface cannot be made or locked, so the records below
  // still get a usable pitch. On success the surface's own pitch replaces it, which may be wider.
  std::int32_t pitch = w;
  // A surface the display cannot make now stays recorded; the next rebuild fills it.
  if (s.CreateSurface(w, h, true) == 0 && s.LockSurface() == 0) {
    pitch = s.pitch;
    (void)s.UnlockSurface();
  }
  o.poolSlot = slot;
  o.surfacePitch = pitch;
  o.surfaceHeight = h;
  // The unused pixels at the end of each row, counted from the unscaled frame width: pitch 64 and
  // a frame 50 wide give 14.
  o.mirrorOffset = pitch - a.maxFrameWidth;
  // Two bytes per pixel: pitch 64 and height 40 add 5120 bytes.
  LevelSurfaces.LevelSurfaceBytes += std::uint32_t(pitch) * std::uint32_t(h) * 2u;
  LevelSurfaces.SpriteSurfaceTable[slot] = {pitch, h, spriteIndex, actorIndex};
  ++LevelSurfaces.NextSurfaceSlot;
}

// Shows the first FLY frame by one of two ways. Plain images are handed to the sprite object as
// they are; model frames are decoded through the actor's animPlayer into the pixels that
// GiveSpritePixels made, so that call must come first. The player belongs to the actor, so each
// further element of the same actor starts it anew.
void FirstFrame(SpriteObject& o, ActorDef& a, const LevelObjectDef& obj) {
  std::size_t bytes = 0;
  const std::uint8_t* image = a.flyCount > 0 ? SlotImage(a.flyFrames[0], &bytes) : nullptr;
  if (!image) return;  // an actor without frames or FLY recipe shows nothing
  if (!a.modelFrames) {
    o.PlaceSpriteObject(100000, 0, 0, image, bytes, -1, false);
    return;
  }
  o.animBacked = 1;
  o.frame = image;
  o.frameLen = bytes;
  if (SpriteObjectSettings.SoftwareSpriteMode) {
    if (!o.ownedBuffer) return;
    InitFrameAnim(&a.animPlayer, image, bytes, reinterpret_cast<std::uint16_t*>(o.ownedBuffer), o.ownedBytes / 2, true);
    return;
  }
  if (o.poolSlot < 0) return;
  Surface& s = SurfacePool[o.poolSlot];
  if (s.LockSurface() != 0) return;
  // The decoder's limit in 16-bit pixels, taken from the real pitch and the recorded height, so
  // decoding stays inside the locked surface.
  const std::size_t units = std::size_t(s.pitch) * std::size_t(std::max(o.surfaceHeight, 0));
  InitFrameAnimPitched(&a.animPlayer, s.pitch, image, bytes, s.pixels, units, false);
  // The first frame is decoded here only for objects with Show 1, and while the surface is still
  // locked, since s.pixels is needed.
  if (obj.Show == 1) (void)DecodeFrameAnim(&a.animPlayer, image, bytes, 0, 0, s.pitch, s.pixels, units, nullptr, 0);
  (void)s.UnlockSurface();
}

// Negative means the object has no CH number. The table holds one slot per value, so when two
// objects share a value the later one replaces the earlier. 999 is the last valid value.
void SetChTable(std::int16_t* table, std::int32_t value, std::int32_t slot, const char* name) {
  if (value < 0) return;
  if (value >= kChElementTableSize) level::FatalContentError(name, kBadChNumberCaption, kBadChNumberCode);
  table[value] = I16(slot);
}

// The element's values from its actor and object, and the start values every element has.
void TakeStartValues(Element& e, const ActorDef& a, const LevelObjectDef& obj, std::int32_t actor, std::int32_t sprite,
                     const char* name, std::int32_t action, std::int32_t power, std::int32_t speed) {
  // Wipes whatever an earlier element left in the slot. AllocElement does not mark a slot as
  // taken; setting ActorDefIndex below does, so no other slot may be allocated in between.
  e = Element{};
  // The copy has no limit of its own: CreateElement has already refused names of 32 characters or
  // more. Only a to z are raised, and FindElementByName then needs the upper-case form.
  std::strcpy(e.Name, name);
  for (char* c = e.Name; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');

  e.CreatedFlying = action == kActionFly ? 1 : 2;
  e.Action = I16(action);
  e.ActorDefIndex = I16(actor);
  e.SpriteObjectSlot = I16(sprite);
  e.Power = e.InitialPower = I16(power);
  e.Speed = I16(speed);
  e.FlyFront = a.flyMode == kFlyFront;
  e.FlyFall = a.flyMode == kFlyFall;
  e.FlyDown = a.flyMode == kFlyDown;
  e.ShootsCount = a.countShots;
  e.PermSoundCount = a.sounds[kSoundListPerm].count;
  e.BombGo = a.bombGo || obj.BombGo;

  e.SpeedFactor = 1.0f;
  // Element{} leaves these at 0, which is a valid slot or index, so each link must be set to -1 to
  // mean "none".
  e.JoinedStartObject = e.JoinedStart2Object = e.JoinedEndObject = -1;
  e.Destroyable = 1;
  e.Animate = 1;
  e.DistanceKind = -1;
  e.SortKey = -100000;
  e.ComboIndex = -1;
  e.TakeIndex = -1;
  e.TakeOnlyIndex = -1;
  e.ChNr = e.ChIdx = -1;
  e.GunAllow = -1;
}

void DrawDrift(Element& e, const LevelObjectDef& obj) {
  // FDSENS 0 would make the drift range infinite.
  const double t = 2.0 / double(obj.FdSens);
  // The range shrinks as FdSens grows: 0.5 gives -4 to 4, while anything above 2 truncates to 0
  // and so to no drift.
  const std::int32_t drift = std::isfinite(t) ? std::int32_t(std::clamp(t, -32767.0, 32767.0)) : 32767;
  e.Drift = I16(level::SingleRandomRange(-drift, drift));
}

// The start position and depth by the object's POSITION kind.
void PlaceByPositionKind(Element& e, const ActorDef& a, const LevelObjectDef& obj, std::int32_t positionKind) {
  // FLYLEVEL is a percentage; the object's value wins over the actor's unless it is -1.
  const double f = (obj.FlyLevel != -1 ? obj.FlyLevel : a.flyLevel) / 100.0;
  switch (positionKind) {
    case kPositionRnd: {
      e.X = float(e.FlyFront || e.FlyFall || e.FlyDown ? level::SingleRandomRange(-3000, 3000)
                                                       : level::SingleRandomRange(-4000, 4000));
      // Must be set before Y, because the projection below reads e.Depth. The distance is taken as
      // a plain number here, without layer lookup or DistanceAdd.
      e.Depth = I16(obj.DistanceKind != -1 ? obj.DistanceKind : a.distance);
      if (!e.FlyFall && !e.FlyDown && !a.flyBack) {
        // A FLYLEVEL of 0 leaves no range to draw from: the top of it.
        const std::int32_t m = std::int32_t(std::clamp(1600.0 * f, -2147483647.0, 2147483647.0));
        // FLYLEVEL 50 gives m = 800 and a Y from -800 to -1; 100 gives -800 to 799. A lower level
        // thus keeps flyers nearer the top.
        e.Y = float(m > 0 ? os::Rand() % m - 800 : -800);
      } else {
        e.Y = float(ProjectByDepthYMin(a.centerX, e.Depth));
      }
      break;
    }
    case kPositionMax:
      e.X = float(ProjectByDepthXMax(a.centerX, a.distance));
      e.Y = float(level::SingleRandomRange(-200, 200));
      e.Depth = a.distance;
      break;
    case kPositionActor:
    case kPositionNew: {
      e.X = a.positionX;
      e.Y = a.positionY;
      // The object's own add wins unless it holds the marker that defers to the actor. The
      // distance below follows the same pattern with -1 as its marker.
      const std::int32_t add = obj.DistanceAdd != kDistanceAddFromActor ? obj.DistanceAdd : a.distanceAdd;
      if (obj.DistanceKind == -1)
        DepthFrom(e, a.distance, std::int32_t(a.layerIndex), add);
      else
        DepthFrom(e, obj.DistanceKind, obj.DistanceLayer, add);
      break;
    }
    default: break;
  }
  e.DepthTenths = I16(e.Depth * 10);
}

// The animation tempo; the answer is the speed the sprite is mirrored by (a flyer's own, 0 for the others).
std::int32_t SetTempo(Element& e, const ActorDef& a, std::int32_t action, std::int32_t speed) {
  // For elements that do not fly, speed is used as the animation tempo, and the 0 returned keeps
  // MakeSprite from mirroring them.
  if (action != kActionFly) {
    e.Tempo = I16(speed);
    return 0;
  }
  e.Tempo = 5;
  if (a.flyMode == kFlyUpDown || a.flyMode == kFlyFront) e.Tempo = I16(level::SingleRandomRange(3, 5));
  if (a.flyMode == kFlyFall) e.Tempo = 8;
  return speed;
}

// The element's sprite object in table slot `sprite`, with its pixels, first frame, hotspot and blending.
void MakeSprite(Element& e, std::int32_t sprite, std::int32_t actor, ActorDef& a, const LevelObjectDef& obj,
                std::int32_t action, std::int32_t mirrorSpeed) {
  auto* o = new SpriteObject(mirrorSpeed > 0 ? 1 : 0);
  // The table entry owns the object from here on. Being non-null, it also stops
  // FindFreeSpriteObject from handing out this entry again.
  SpriteObjectTable[sprite] = o;
  if (a.transparent > 0) {
    o->alpha = a.transparent;
    o->tinted = 1;
  }
  // An Angel below 256 replaces the actor's transparency, but the tinted mark set above stays. A
  // sight mask overrides both further down.
  if (obj.Angel < 256) o->alpha = obj.Angel;
  // GiveSpritePixels reads scaled and scale to size the buffer, so both must be set before it
  // runs.
  o->scaled = obj.ScaleSet;
  o->scale = obj.Scale;
  o->ownsBuffer = 0;
  o->darkened = 0;
  o->blendMode = a.transparentType;
  GiveSpritePixels(*o, sprite, actor, a);
  e.FrameHeight = I16(a.maxFrameHeight);
  FirstFrame(*o, a, obj);
  o->SetHotspot(a.centerX, a.centerY);
  o->SetShadowColour(a.tintColour, a.tintAmount);
  if ((a.distance >= kDistanceLayer1 && a.distance <= kDistanceNamedLayer) || e.DistanceKind == kDistanceLayer3 ||
      e.DistanceKind == kDistanceNamedLayer || action == kActionSight || action == kActionSightMask)
    o->parallax = 0;
  if (action == kActionSightMask) {
    o->tinted = 1;
    o->alpha = 10;
  }
}

}  // namespace

// Makes one element and returns its slot. The steps depend on each other: TakeStartValues sets the
// fly flags that PlaceByPositionKind reads, and that sets the DistanceKind that MakeSprite reads.
// Drift, position and tempo also draw random numbers in this order, so moving them changes the
// results for a given sequence. A power of -1 takes the actor's.
std::int32_t CreateElement(std::int32_t objectIndex, const char* name, const char* actorName, std::int32_t action,
                           std::int32_t power, std::int32_t speed, std::int32_t positionKind) {
  const std::int32_t slot = AllocElement();
  const std::int32_t ai = actors::FindActorDef(actorName);
  if (ai < 0 || ai >= kActorDefCount) level::FatalContentError(actorName, "Bad name of actor!", -1);
  ActorDef& a = ActorDefTable[ai];
  if (power == -1) power = a.power;
  const std::int32_t s = FindFreeSpriteObject();
  if (s == -1) level::FatalContentError("Za duzo spritow?", "O kurde", -1);
  if (slot == -1) level::FatalContentError("Za duzo elementow?", "O kurde", -1);
  // An index outside the level objects reads this default record, so elements can be created
  // without an object line and the steps below need no null checks.
  static const LevelObjectDef kNoObject{};
  const LevelObjectDef& obj =
      objectIndex >= 0 && objectIndex < kLevelObjectDefCount ? LevelObjects.LevelObjectDefs[objectIndex] : kNoObject;

  if (std::strlen(name) >= kElementNameSize) level::FatalContentError(name, kNameTooLongCaption, kNameTooLongCode);
  Element& e = ElementTable[slot];
  TakeStartValues(e, a, obj, ai, s, name, action, power, speed);
  DrawDrift(e, obj);

  SetChTable(Elements.ChNrElements, obj.ChNr, slot, name);
  SetChTable(Elements.ChIdxElements, obj.ChIdx, slot, name);

  const bool screenElement = action >= kActionSight && action <= kActionEgg;  // 19..22
  e.Active = screenElement || action == kActionSpecial ? 0 : 1;
  if (action == kActionSpecial) e.Destroyable = 0;

  PlaceByPositionKind(e, a, obj, positionKind);
  const std::int32_t mirrorSpeed = SetTempo(e, a, action, speed);
  MakeSprite(e, s, ai, a, obj, action, mirrorSpeed);
  return slot;
}

namespace {

// What the level's object line gives the element beyond what creating it set.
void TakeObjectFields(Element& e, SpriteObject* o, const LevelObjectDef& obj, std::int32_t i) {
  if (obj.StartFrameFly != 0) e.FlyFrame = obj.StartFrameFly;
  e.InLayout = obj.LayoutMaster || obj.LayoutCopy;
  // The object can only switch shot counting off; any other value leaves the actor's setting.
  if (obj.ShootsCount == 0) e.ShootsCount = 0;
  e.ObjectIndex = I16(i);
  e.TakeIndex = obj.TakeIndex;
  e.ObjUp = obj.ObjUp;
  e.ChNr = obj.ChNr;
  e.ChIdx = obj.ChIdx;
  e.Energy = e.InitialEnergy = I16(obj.Energy);
  e.TakeOnlyIndex = obj.TakeOnlyIndex;
  e.SetScale = obj.SetScale;
  e.Destroyable = obj.Destroyable;
  if (o) o->shadow = obj.SmoothEdge;
  e.JoinedStartObject = I16(obj.JoinedStartObject);
  e.JoinedStart2Object = I16(obj.JoinedStart2Object);
  e.JoinedEndObject = I16(obj.JoinedEndObject);
  e.RecipesOnce = obj.RecipesOnce;
  e.GunAllow = I16(obj.GunAllow);
  e.FdSens = obj.FdSens;
  e.Loops = I16(obj.Loops);
  e.StartRepeatFrame = I16(obj.StartRepeatFrame);
  e.IsWater = obj.IsWater;
  e.HideAfterUse = obj.HideAfterUse;
  e.RndDestroyable = I16(obj.RndDestroyable);
  e.KillerFlag = obj.KillerFlag;
  e.LayerBits = obj.Flags;
  // An ObjUp object loses flag 0x08 whatever its line says: 0x29 becomes 0x21.
  if (e.ObjUp) e.LayerBits &= ~0x08u;
  e.MustBeKill = obj.MustBeKill;
  e.Sort = obj.Sort;
  e.Periodic = obj.Period >= 1 ? 1 : 0;
  // Replaces only the position chosen at creation; depth and its layer stay as they were.
  if (obj.NewPosSet) {
    e.X = obj.NewPosX;
    e.Y = obj.NewPosY;
  }
  e.CarrierIndex = I16(obj.CarrierIndex);
  e.Flip = obj.Flip;
}

// Carried, periodic and cartridge elements wait off screen; then the start position.
void PlaceSpawnedElement(Element& e, const LevelObjectDef& obj) {
  // Periodic and CarrierIndex come from TakeObjectFields, so that must run first.
  if (e.CarrierIndex != -1 || e.Periodic) {
    e.Action = kActionNothing;
    e.X = 0.0f;
    e.Y = kParkedY;
  } else if (obj.Cartridge >= 0) {
    e.X = 0.0f;
    e.Y = kParkedY;
  }
  // Flag 0x01 takes an element out of the against-the-clock mode, 0x20 out of single player.
  // Active is only cleared here, so elements that CreateElement left inactive stay so.
  if ((PlayState.GameMode == kGameModeAgainstClock && (e.LayerBits & 0x01)) ||
      (WorldOptions.SinglePlayer && (e.LayerBits & 0x20)) || obj.Active == 0)
    e.Active = 0;
  // A given FlyY wins even over the parked height. The start position is saved after it, so it
  // holds the final place.
  if (obj.FlyY != kNotGiven) e.Y = obj.FlyY;
  e.StartX = e.X;
  e.StartY = e.Y;
}

}  // namespace

// Reads Active and TakeOnlyIndex from the level objects, so ApplyTakeOnly has to run before this
// for its choice to count.
void SpawnLevelObjects() {
  const std::int32_t n = std::clamp(LevelObjects.LevelObjectCount, 0, kLevelObjectDefCount);
  for (std::int32_t i = 0; i < n; ++i) {
    const LevelObjectDef& obj = LevelObjects.LevelObjectDefs[i];
    const std::int32_t slot =
        CreateElement(i, obj.Name, obj.ActorName, obj.Action, obj.Power, obj.Speed, obj.PositionKind);
    Element& e = ElementTable[slot];
    TakeObjectFields(e, SpriteObjectTable[e.SpriteObjectSlot], obj, i);
    PlaceSpawnedElement(e, obj);
    if (e.Action == kActionFly && e.CarrierIndex == -1 && !e.Periodic) {
      if (level::GetLevelLoadHooks().queueRespawn) level::GetLevelLoadHooks().queueRespawn(slot);
      // Counts every queued flyer, even when no hook is installed.
      ++LevelLoad.RespawnQueuedAtSpawn;
    }
  }
  // A second pass, because an object may synchronise to one that stands later in the list. A name
  // that is not found gives -1.
  for (std::int32_t i = 0; i < n; ++i) {
    LevelObjectDef& obj = LevelObjects.LevelObjectDefs[i];
    if (obj.Action == kActionSynchroTo) obj.SynchroElement = FindElementByName(obj.SynchroName);
  }
}

// For each entry, picks First objects at random among those whose TakeName matches and switches
// the rest off. With 5 matches and First 2, two become active and three inactive.
void ApplyTakeOnly() {
  const std::int32_t objects = std::clamp(LevelObjects.LevelObjectCount, 0, kLevelObjectDefCount);
  const std::int32_t entries = std::clamp(LevelObjects.TakeOnlyCount, 0, kTakeOnlyCount);
  for (std::int32_t ei = 0; ei < entries; ++ei) {
    TakeOnlyEntry& entry = LevelObjects.TakeOnlyList[ei];
    entry.MustKillSeen = 0;
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < objects; ++i) {
      LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
      if (std::strncmp(o.TakeName, entry.Name, sizeof entry.Name) != 0) continue;
      ++n;
      // Looks at every member of the group before the choice, so it can be set by an object that
      // is then not chosen.
      if (o.MustBeKill && !o.ObjUp) entry.MustKillSeen = 1;
      if (entry.Spread >= 1 && entry.Spread <= 29999) o.TakeOnlyIndex = I16(ei);
    }
    // A negative First counts as 0, which switches the whole group off. When First reaches or
    // exceeds the group size, the objects keep the Active they had.
    const std::int32_t k = std::max<std::int32_t>(entry.First, 0);
    if (n <= k) continue;
    // k < n <= 1,000: the pick buffer holds every choice.
    std::int16_t pick[kLevelObjectDefCount];
    level::PickDistinctRandom(pick, k, n);
    bool chosen[kLevelObjectDefCount] = {};
    // The picks are positions within the group, not object indexes: with 4 members and picks 3 and
    // 0, the first and last member become active.
    for (std::int32_t j = 0; j < k; ++j)
      if (pick[j] >= 0 && pick[j] < n) chosen[pick[j]] = true;
    std::int32_t number = 0;
    // Must visit the members with the same name test and order as the counting loop, or number
    // would no longer match the picked positions.
    for (std::int32_t i = 0; i < objects; ++i) {
      LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
      if (std::strncmp(o.TakeName, entry.Name, sizeof entry.Name) != 0) continue;
      o.Active = chosen[number++] ? 1 : 0;
    }
  }
}

}  // namespace spawning

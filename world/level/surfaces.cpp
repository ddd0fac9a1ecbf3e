// Building the level's pool surfaces from the sprite objects and the layer pictures.
#include "world/level/surfaces.h"

#include <algorithm>
#include <cstdio>

#include "graphics/frame_anim.h"
#include "graphics/image_formats.h"
#include "graphics/sprite_object.h"
#include "os/le_bytes.h"
#include "platform/fresh_record.h"
#include "world/actors/def.h"
#include "world/level/layers.h"
#include "world/level/load_state.h"
#include "world/level/resources.h"
#include "world/level/script.h"
#include "world/shooting/shots.h"

LevelSurfaceValues LevelSurfaces;

namespace level {

namespace {

constexpr std::size_t kTiledHeadBytes = 20;
constexpr std::size_t kTileRecordBytes = 32;

void RefillSpriteSurface(std::int32_t slot) {
  const SpriteSurfaceRecord& r = LevelSurfaces.SpriteSurfaceTable[slot];
  if (r.spriteObject < 0 || r.spriteObject >= kSpriteObjectCount) return;
  SpriteObject* o = SpriteObjectTable[r.spriteObject];
  if (!o) return;
  Surface& s = SurfacePool[slot];
  if (s.CreateSurface(r.width, r.height, true) != 0) return;  // filled by the next rebuild
  if (s.LockSurface() != 0) return;
  o->surfacePitch = s.pitch;
  o->surfaceHeight = r.height;
  if (!o->animBacked) {
    (void)s.UnlockSurface();
    o->SetFrame(o->frame, o->frameLen, nullptr, 0);
    o->lastFrame = o->frame;
    return;
  }
  // Restart the actor's player on this surface and step it to the frame it had reached.
  if (r.actorDef >= 0 && r.actorDef < kActorDefCount) {
    ActorDef& a = ActorDefTable[r.actorDef];
    const std::int32_t animSlot = a.flyCount > 0 ? a.flyFrames[0] : -1;
    if (animSlot >= 0 && animSlot < kSpriteSlotCount && SpriteSlotTable[animSlot]) {
      const std::uint8_t* anim = SpriteSlotTable[animSlot];
      const std::size_t animLen = LevelResources.SpriteSlotBytes[animSlot];
      const std::size_t units = std::size_t(s.pitch) * std::size_t(r.height);
      const std::uint16_t reached = GetFrameAnimFrame(&a.animPlayer);
      InitFrameAnimPitched(&a.animPlayer, s.pitch, anim, animLen, s.pixels, units, false);
      for (std::uint16_t i = 0; i < reached; ++i)
        if (DecodeFrameAnim(&a.animPlayer, anim, animLen, 0, 0, s.pitch, s.pixels, units, nullptr, 0) < 0) break;
    }
  }
  (void)s.UnlockSurface();
}

[[noreturn]] void BadPicture(std::int32_t layer) {
  FatalContentError(Layers.LayerPictureNames[layer], kBadLayerPictureCaption, kBadLayerPictureCode);
}

// The member's own size: the buffer's padding must not pass for the end of a cut picture.
std::size_t LayerPictureLength(std::int32_t i) {
  return Layers.LayerPictureMembers[i] ? std::min(Layers.LayerPictureMembers[i], Layers.LayerPictureBytes[i])
                                       : Layers.LayerPictureBytes[i];
}

// Checks the tiled picture's head against its length and copies its sizes into the layer;
// returns the tile table's offset.
std::uint32_t ReadTiledHead(std::int32_t i, const std::uint8_t* pic, std::size_t len) {
  Layer& L = LayerTable[i];
  if (!pic || len < kTiledHeadBytes) BadPicture(i);
  const std::uint32_t whole = le::U32(pic);
  const std::uint32_t table = le::U32(pic + 4);
  const std::uint16_t cols = le::U16(pic + 12), rows = le::U16(pic + 14);
  if (cols > kLayerTileGrid || rows > kLayerTileGrid) BadPicture(i);
  // One tile a cell: a grid of smaller tiles would be placed a cell apart.
  const std::uint16_t w = le::U16(pic + 16), h = le::U16(pic + 18);
  if (cols != (w + kLayerCell - 1) / kLayerCell || rows != (h + kLayerCell - 1) / kLayerCell) BadPicture(i);
  if (table > len || (len - table) / kTileRecordBytes < std::size_t(cols) * rows) BadPicture(i);
  L.PictureKind = le::U16(pic + 8);
  L.PictureWidth = le::U16(pic + 16);
  L.PictureHeight = le::U16(pic + 18);
  L.WholeImageOffset = whole < len ? whole : 0;
  L.TileColumns = cols;
  L.TileRows = rows;
  // Narrower than the layer's world, the picture ends in view while the camera scrolls on.
  if (std::int64_t(L.OffsetX) + L.PictureWidth < L.WorldWidth / 10) {
    char text[kLayerNameSize + 96];
    std::snprintf(text, sizeof text, "%s is %d pixels wide; the level scrolls this layer over %d",
                  Layers.LayerPictureNames[i], L.PictureWidth, L.WorldWidth / 10 - L.OffsetX);
    ContentWarning(text);
  }
  return table;
}

// Tile (tx, ty) from its record: an empty cell, or a pool surface holding the decoded tile.
void BuildTile(std::int32_t i, const std::uint8_t* pic, std::size_t len, const std::uint8_t* rec, int tx, int ty) {
  Layer& L = LayerTable[i];
  LayerTile& t = L.Tiles[ty][tx];
  t.x = le::U16(rec + 8);
  t.y = le::U16(rec + 10);
  t.width = le::U16(rec + 16);
  t.height = le::U16(rec + 18);
  if (t.width == 0 && t.height == 0) {
    t.empty = 1;
    t.poolSlot = -1;
    return;
  }
  // The scene draws and hit-tests tile (c, r) at 256 c, 256 r plus its offset: a
  // tile that does not fit its cell, or reaches past its picture, would show with gaps.
  if (t.x + t.width > kLayerCell || t.y + t.height > kLayerCell) BadPicture(i);
  if (tx * kLayerCell + t.x + t.width > L.PictureWidth || ty * kLayerCell + t.y + t.height > L.PictureHeight)
    BadPicture(i);
  t.empty = 0;
  t.poolSlot = LevelSurfaces.NextSurfaceSlot;
  Surface& s = SurfacePool[LevelSurfaces.NextSurfaceSlot];
  const std::uint32_t at = le::U32(rec);
  // A picture cut short would leave its tiles blank: the layer would vanish without a word.
  if (at >= len) BadPicture(i);
  if (s.CreateSurface(t.width, t.height, true) == 0 && s.LockSurface() == 0) {
    t.pitch = s.pitch;
    // The decoder refuses an image larger than the surface and stops at the member's end.
    const int decoded = DecodePicture16(pic + at, len - at, s.pitch, s.pixels,
                                        std::size_t(s.pitch) * std::size_t(t.height), kDecodeNoHead);
    (void)s.UnlockSurface();
    if (decoded != kDecodeDone) BadPicture(i);
  }
  ++LevelSurfaces.NextSurfaceSlot;
  if (LevelSurfaces.NextSurfaceSlot >= kSkippedSlotFirst && LevelSurfaces.NextSurfaceSlot <= kSkippedSlotLast)
    LevelSurfaces.NextSurfaceSlot = kSkippedSlotLast + 1;
}

void BuildLayerTiles(std::int32_t i) {
  const std::uint8_t* pic = Layers.LayerPictures[i];
  const std::size_t len = LayerPictureLength(i);
  const std::uint32_t table = ReadTiledHead(i, pic, len);
  const Layer& L = LayerTable[i];
  for (int ty = 0; ty < L.TileRows; ++ty) {
    for (int tx = 0; tx < L.TileColumns; ++tx) {
      if (LevelSurfaces.NextSurfaceSlot >= kSurfacePoolSize)
        FatalContentError("Too many surfaces", "Error", kTooManySurfacesCode);
      BuildTile(i, pic, len, pic + table + kTileRecordBytes * (std::size_t(ty) * L.TileColumns + tx), tx, ty);
    }
  }
}

}  // namespace

void BuildLevelSurfaces(std::uint8_t layersOnly) {
  if (!layersOnly) {
    const std::int32_t n = std::clamp(LevelSurfaces.SpriteSurfaceCount, 0, kSurfacePoolSize);
    for (std::int32_t i = 0; i < n; ++i) RefillSpriteSurface(i);
  }
  LevelSurfaces.NextSurfaceSlot = LevelSurfaces.SpriteSurfaceCount;
  if (layersOnly || LevelLoad.LevelReady) {
    const std::int32_t n = std::clamp(Layers.LayerCount, 0, kLayerCount);
    for (std::int32_t i = 0; i < n; ++i) BuildLayerTiles(i);
  }
  LevelSurfaces.LevelSurfaceCount = LevelSurfaces.NextSurfaceSlot;
  // Marks on the old pictures would sit on the new ones.
  shooting::ClearDecals();
}

void RebuildLevelSurfaces() { BuildLevelSurfaces(1); }

void ReleaseLevelSurfaces() {
  const std::int32_t n = std::clamp(LevelSurfaces.LevelSurfaceCount, 0, kSurfacePoolSize);
  for (std::int32_t i = 0; i < n; ++i) SurfacePool[i].ReleaseSurface();
  LevelSurfaces.LevelSurfaceCount = 0;
  LevelSurfaces.NextSurfaceSlot = 0;
  LevelSurfaces.LevelSurfaceBytes = 0;
}

void ResetSurfaceSlots() {
  for (Surface& s : SurfacePool) s.ReleaseSurface();
}

void ResetLevelSurfaces() {
  ResetSurfaceSlots();
  RebuildInPlace(LevelSurfaces);
}

}  // namespace level

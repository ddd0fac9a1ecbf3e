// Scene drawing: the layers' tiles and shadows, the element passes by depth band and sort key, the hole marks
// and scorches, the boss gauges, and the hit order of the frame.
#include "world/drawing/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/buffer_kernels.h"
#include "graphics/display_manager.h"
#include "graphics/frame_anim.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "platform/trace.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/drawing/camera.h"
#include "world/drawing/snow.h"
#include "world/level/layers.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/play/access.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/shooting/shots.h"

// DrawGameScene walks the layers in table order and, wherever the depth changes, draws the
// elements and particles belonging between this layer and the next. Boss gauges and the front
// elements come last. An element is drawn at most once a frame through DrawnThisFrame, and visible
// ones enter the hit order as they are drawn, so later entries lie on top. The sort and pixel
// buffers in g are reused between calls, so the passes must not be nested. Surface blits run with
// the target unlocked, while direct pixel work needs it locked.
SceneDrawValues SceneDraw;

namespace drawing {

namespace {

constexpr int kTileCell = 256;
constexpr int kDecalWindow = 975;  // a mark is composed only while its corner lies inside this part of the target
// Stands in for the lock's width or height when the display manager gives none.
constexpr int kTargetSize = 1024;

struct SortEntry {
  std::int32_t slot, depth, key, spare;
};

struct State {
  // Null is allowed: the gauges are then drawn with whatever their pictures already hold.
  SetBarPercentFn setBarPercent = nullptr;
  // Room for every element: a band never has more candidates than there are slots.
  SortEntry sort[kElementCount] = {};
  std::vector<std::uint16_t> scorch;
  std::vector<std::uint8_t> animScratch;
};
State g;

// An element a pass may still draw this frame.
SpriteObject* Candidate(std::int32_t slot) {
  const Element& e = ElementTable[slot];
  // The drawn flags are cleared at the start of DrawGameScene, so a pass run before that clearing
  // would skip what the last frame drew.
  if (e.ActorDefIndex < 0 || !e.Active || SceneDraw.DrawnThisFrame[slot]) return nullptr;
  return play::SpriteOf(e);
}

void DrawOne(std::int32_t slot, SpriteObject* o) {
  // Marked even when the sprite is hidden, so later passes leave it alone; only a visible one can
  // be hit.
  SceneDraw.DrawnThisFrame[slot] = 1;
  o->DrawSpriteObject();
  if (o->visible) AddToHitOrder(slot);
}

// Compares instead of subtracting, which could overflow for keys far apart.
int CompareBySortKey(const SortEntry& a, const SortEntry& b) { return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0); }
int CompareByDepthDesc(const SortEntry& a, const SortEntry& b) {
  return a.depth > b.depth ? -1 : (a.depth < b.depth ? 1 : 0);
}

// Sorted passes keep slot order among equal keys, so a frame draws the same way every time.
template <typename Compare>
void DrawSorted(std::int32_t count, Compare compare) {
  // A negative result means "comes before", which gives stable_sort the strict order it needs;
  // returning true for equal keys would break it.
  std::stable_sort(g.sort, g.sort + count, [&](const SortEntry& a, const SortEntry& b) { return compare(a, b) < 0; });
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t slot = g.sort[i].slot;
    if (SpriteObject* o = play::SpriteOf(ElementTable[slot])) DrawOne(slot, o);
  }
}

std::int32_t SortKeyOf(Element& e, const SpriteObject& o, std::int32_t layerY) {
  // The sprite's lower edge in layer pixels. Keys are drawn in ascending order, so an element
  // standing lower on the screen covers those above it.
  const std::int32_t bottom = layerY + o.screenY + o.frameHeight;
  switch (e.Sort) {
    case 0:
      // Sort 0 keeps the greatest edge reached so far. With a stored key of 500 and an edge now at
      // 480 it stays 500, so a jump does not put the element behind its neighbours.
      if (bottom > e.SortKey) e.SortKey = bottom;
      return e.SortKey;
    case -1: return -10000;
    case 1: return 10000;
    case 2: return bottom;
    // Any other Sort value is used as the key itself and competes directly with the pixel edges.
    default: return e.Sort;
  }
}

const Image8* HolePicture(std::int32_t p, std::size_t* bytes) {
  // The byte count is written only on success, so callers must test the picture before using it.
  if (p < 0 || p >= kHoleFrameCount) return nullptr;
  const auto* img = reinterpret_cast<const Image8*>(SharedResources.HoleFrames[p]);
  // A width or height of zero marks an empty picture, and one that needs more bytes than its slot
  // has is rejected before anything reads its pixels.
  if (img->width == 0 || img->height == 0 || Image8::BytesFor(img->width, img->height) > kHoleFrameBytes)
    return nullptr;
  *bytes = kHoleFrameBytes;
  return img;
}

SpriteObject* DecalObject(std::int32_t slot) {
  if (slot < kFirstDecalSpriteObject || slot >= kFirstDecalSpriteObject + kDecalSpriteObjectCount) return nullptr;
  // A reference to the table entry, so a new object is stored there at once and reused by later
  // marks in the same slot.
  SpriteObject*& o = SpriteObjectTable[slot];
  if (!o) o = new SpriteObject(0);
  // The marks are placed in view pixels.
  o->parallax = 0;
  o->shadow = 0;
  o->scaled = 0;
  o->tinted = 0;
  return o;
}

// The visible mark: the target under the picture tinted toward the mark's colour, drawn from the mark's frame.
void ComposeMark(SceneryDecal& d, const Image8* pic, std::size_t picBytes, std::int32_t sx, std::int32_t sy) {
  // Copies the target pixels under the picture into the mark's frame, tints them, gives the frame
  // an image head and draws it as a sprite. The target must be locked, because its pixels are read
  // directly.
  const std::int32_t tx = sx + DisplayManager.ViewOriginX, ty = sy + DisplayManager.ViewOriginY;
  if (!(tx > 0 && tx < kDecalWindow && ty > 0 && ty < kDecalWindow)) return;
  const int w = pic->width, h = pic->height;
  // The usable width never exceeds the pitch, or a row would run on into the next one.
  const int tw = std::min(DisplayManager.DrawTargetLockWidth > 0 ? DisplayManager.DrawTargetLockWidth : kTargetSize,
                          DisplayManager.DrawTargetPitch);
  const int th = DisplayManager.DrawTargetLockHeight > 0 ? DisplayManager.DrawTargetLockHeight : kTargetSize;
  // Marks are not clipped: one that passes the right or lower edge, or is too large for the
  // frame's pixels, is left out for this pass.
  if (!DisplayManager.DrawTargetPixels || w * h > kDecalFramePixels || tx + w > tw || ty + h > th) return;
  BlitRect16(tx, ty, w, h, DisplayManager.DrawTargetPitch, DisplayManager.DrawTargetPixels, 0, 0, w, d.framePixels, 0);
  TintByMask(d.colour, pic, picBytes, d.framePixels, kDecalFramePixels);
  // The head is rebuilt on each pass, since the frame is handed over below as a block of
  // kDecalFrameBytes starting at frameHead. The head, the dimensions and the pixels must therefore
  // keep their layout.
  std::memset(d.frameHead, 0, sizeof d.frameHead);
  d.frameHead[sprite_file::kTypeAt] = sprite_file::kTypeImage16;
  d.frameWidth = static_cast<std::uint16_t>(w);
  d.frameHeight = static_cast<std::uint16_t>(h);
  SpriteObject* o = DecalObject(d.spriteSlot);
  if (!o) return;
  o->PlaceSpriteObject(sx, sy, 0, d.frameHead, kDecalFrameBytes, -1, false);
  o->DrawSpriteObject();
}

// The scorch burnt into the tile once: clipped to the tile on every side.
void BurnScorch(SceneryDecal& d) {
  // Set before anything can fail, so a scorch that finds no picture or no surface is not tried
  // again on later frames.
  d.burnt = 1;
  std::size_t picBytes = 0;
  const Image8* pic = HolePicture(d.burnPicture + 1, &picBytes);
  if (!pic || d.tileSurface < 0 || d.tileSurface >= kSurfacePoolSize) return;
  const std::int32_t x = d.tileX + 18, y = d.tileY + 30;
  const int w = pic->width, h = pic->height;
  // A scorch whose lower edge would reach the end of the tile is skipped whole. In a tile 256
  // high, a picture 40 high at y = 216 is left out, and at y = 215 it is burnt.
  if (y + h >= d.tileHeight) return;
  Surface& s = SurfacePool[d.tileSurface];
  if (s.LockSurface() != 0) return;
  const int pitch = s.pitch;
  // The part of the picture inside the tile: x = -5 starts at picture column 5. The pitch, counted
  // in pixels, serves as the right edge.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(w, pitch - x), y1 = std::min(h, d.tileHeight - y);
  if (s.pixels && x1 > x0 && y1 > y0) {
    // The scratch has the size of the whole picture, so its pixels line up with the mask. The
    // parts outside the tile stay 0 and are not copied back.
    g.scorch.assign(std::size_t(w) * std::size_t(h), 0);
    for (int j = y0; j < y1; ++j)
      std::memcpy(&g.scorch[std::size_t(j) * w + x0], s.pixels + std::size_t(y + j) * pitch + (x + x0),
                  std::size_t(x1 - x0) * 2);
    TintByMask(d.colour, pic, picBytes, g.scorch.data(), g.scorch.size());
    for (int j = y0; j < y1; ++j)
      std::memcpy(s.pixels + std::size_t(y + j) * pitch + (x + x0), &g.scorch[std::size_t(j) * w + x0],
                  std::size_t(x1 - x0) * 2);
  }
  (void)s.UnlockSurface();
}

// The view rectangle of the layer's picture darkened or lit by the picture's mask.
void DrawLayerShadow(std::int32_t L, std::int32_t lx, std::int32_t ly) {
  const Layer& l = LayerTable[L];
  const std::uint8_t* pic = Layers.LayerPictures[L];
  const std::uint32_t len = Layers.LayerPictureBytes[L];
  if (l.PictureKind != kLayerMaskRows && l.PictureKind != kLayerMaskColumns) return;
  // An offset of 0 means that the picture has no mask, and one past the end would make maskLen
  // wrap round.
  if (!pic || l.WholeImageOffset == 0 || l.WholeImageOffset >= len) return;
  const std::uint8_t* mask = pic + l.WholeImageOffset;
  const std::size_t maskLen = len - l.WholeImageOffset;
  // The view's corner in picture coordinates. The limits below cut the view to the picture, so a
  // view starting at -50 begins at picture column 0, 50 pixels into the view.
  const std::int32_t vx = lx - l.OffsetX, vy = ly - l.OffsetY;
  const std::int32_t x0 = std::max(vx, 0), y0 = std::max(vy, 0);
  const std::int32_t x1 = std::min(vx + SpriteObjectSettings.ScreenWidth, l.PictureWidth),
                     y1 = std::min(vy + SpriteObjectSettings.ScreenHeight, l.PictureHeight);
  if (x1 <= x0 || y1 <= y0) return;
  if (LockDrawTarget() != 0 || !DisplayManager.DrawTargetPixels) {
    (void)UnlockDrawTarget();
    return;
  }
  const int pitch = DisplayManager.DrawTargetPitch;
  const int tw =
      std::min(DisplayManager.DrawTargetLockWidth > 0 ? DisplayManager.DrawTargetLockWidth : kTargetSize, pitch);
  const int th = DisplayManager.DrawTargetLockHeight > 0 ? DisplayManager.DrawTargetLockHeight : kTargetSize;
  const std::int32_t tx = DisplayManager.ViewOriginX + (x0 - vx), ty = DisplayManager.ViewOriginY + (y0 - vy);
  if (l.PictureKind == kLayerMaskColumns) {
    // The column form can draw just the visible part, and it gets the target as both source and
    // destination because it changes the pixels in place.
    DrawShadowMaskInPlace(x0, y0, x1 - x0, y1 - y0, mask, maskLen, tx, ty, pitch, th, DisplayManager.DrawTargetPixels,
                          pitch, th, DisplayManager.DrawTargetPixels, 0);
  } else {
    // The row form is drawn whole from the picture's corner, so the whole picture must fit the target.
    const std::int32_t ox = tx - x0, oy = ty - y0;
    if (ox >= 0 && oy >= 0 && ox + l.PictureWidth <= tw && oy + l.PictureHeight <= th) {
      const LayerTile& t = l.Tiles[0][0];
      Surface* s = t.poolSlot >= 0 && t.poolSlot < kSurfacePoolSize ? &SurfacePool[t.poolSlot] : nullptr;
      // The first tile's surface has to lock before the row form is drawn; if it does not, the
      // shadow is left out and a trace is written.
      if (!s || s->LockSurface() != 0) {
        DebugTrace("Lock 408");
      } else {
        DrawShadowMask(0, mask, maskLen, ox, oy, pitch, th, DisplayManager.DrawTargetPixels, pitch, l.PictureWidth,
                       l.PictureHeight, DisplayManager.DrawTargetPixels + std::size_t(oy) * pitch + ox, 0, 15, 0);
        (void)s->UnlockSurface();
      }
    }
  }
  (void)UnlockDrawTarget();
}

bool GaugeShown(int i) {
  // DrawBossGauges zeroes a gauge after drawing it, so this hides a gauge that has not been given
  // a new value since.
  if (BehaviourValues.EnergyGauge[i] <= 0) return false;
  if (i == 2) return BehaviourValues.ThirdGaugeShown != 0;
  if (i == 4) {
    // The watched index is tested before the table is read; without a watched element the gauge
    // stays hidden.
    if (SceneDraw.BossGaugeWatched < 0 || SceneDraw.BossGaugeWatched >= ElementLimit()) return false;
    const std::int16_t anim = ElementTable[SceneDraw.BossGaugeWatched].FlyFrame;
    return anim >= 5 && anim <= 7;
  }
  return true;
}

// The meter picture straight into the locked target, keyed and clipped to the view.
void DrawMeter(const SpriteObject& o, std::int32_t x, std::int32_t y) {
  const Image16* img = o.buffer;
  // The buffer must hold the whole picture its head announces, or the blit below would read past
  // it.
  if (!img || !DisplayManager.DrawTargetPixels || o.bufferBytes < Image16::BytesFor(img->width, img->height)) return;
  // With x = -20 the first 20 columns are skipped and drawing starts at the view's left edge.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min<int>(img->width, SpriteObjectSettings.ScreenWidth - x),
            y1 = std::min<int>(img->height, SpriteObjectSettings.ScreenHeight - y);
  if (x1 <= x0 || y1 <= y0) return;
  BlitRect16Keyed(x0, y0, x1 - x0, y1 - y0, img->width, img->pixels, DisplayManager.ViewOriginX + x + x0,
                  DisplayManager.ViewOriginY + y + y0, DisplayManager.DrawTargetPitch, DisplayManager.DrawTargetPixels,
                  0);
}

}  // namespace

void SetBarPercentHook(SetBarPercentFn hook) { g.setBarPercent = hook; }

void AddToHitOrder(std::int32_t slot) {
  // A full list drops further elements silently, so those drawn last, which lie on top, are the
  // ones missing.
  if (SceneDraw.HitOrderCount < 0 || SceneDraw.HitOrderCount >= kHitOrderSize || slot < 0 || slot >= kElementCount)
    return;
  SceneDraw.HitOrderList[SceneDraw.HitOrderCount++] = static_cast<std::uint16_t>(slot);
}

void BlitClipped(std::int32_t slot, std::int32_t layerX, std::int32_t layerY, std::int32_t tileX, std::int32_t tileY,
                 std::int32_t width, std::int32_t height) {
  if (slot < 0 || slot >= kSurfacePoolSize || width <= 0 || height <= 0) return;
  // Position in the view, in 64 bits so that large coordinates cannot overflow. A tile at 400 with
  // the layer at 500 and a width of 256 gives sx = -100: source columns 100 to 256 land on view
  // columns 0 to 156.
  const std::int64_t sx = std::int64_t(tileX) - layerX, sy = std::int64_t(tileY) - layerY;
  const std::int64_t left = std::max<std::int64_t>(sx, 0), top = std::max<std::int64_t>(sy, 0);
  const std::int64_t right = std::min<std::int64_t>(sx + width, SpriteObjectSettings.ScreenWidth);
  const std::int64_t bottom = std::min<std::int64_t>(sy + height, SpriteObjectSettings.ScreenHeight);
  if (right <= left || bottom <= top) return;
  SurfacePool[slot].BltSurfaceKeyed(int(DisplayManager.ViewOriginX + left), int(DisplayManager.ViewOriginY + top),
                                    int(left - sx), int(top - sy), int(right - sx), int(bottom - sy));
}

void DrawSceneryLayer(std::int32_t L, bool withShadow) {
  if (L < 0 || L >= LayerLimit()) return;
  const Layer& l = LayerTable[L];
  // Tenths become pixels, with 0.5 added so that truncation rounds a positive scroll to the
  // nearest one: 1237 gives 124.
  const std::int32_t lx = Trunc(l.ScrollX / 10.0f + 0.5f), ly = Trunc(l.ScrollY / 10.0f + 0.5f);
  // A layer in this state shows neither its tiles nor its shadow.
  if (l.ShotState == 2) return;
  const int rows = std::clamp(l.TileRows, 0, kLayerTileGrid), cols = std::clamp(l.TileColumns, 0, kLayerTileGrid);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const LayerTile& t = l.Tiles[r][c];
      if (t.empty || t.poolSlot < 0) continue;
      // The place of a tile is its grid cell, plus its own shift within the cell, plus the offset
      // of the layer.
      BlitClipped(t.poolSlot, lx, ly, t.x + kTileCell * c + l.OffsetX, t.y + kTileCell * r + l.OffsetY, t.width,
                  t.height);
    }
  // Layer 0 never gets a shadow, whatever the settings.
  if (L >= 1 && SpriteObjectSettings.ShadowsEnabled && withShadow) DrawLayerShadow(L, lx, ly);
}

void DrawElementsBySortKey(std::int32_t depth, std::int32_t layerY) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < ElementLimit(); ++i) {
    Element& e = ElementTable[i];
    // Elements with Action 8 or less are passed over without being marked, so DrawElementsByDepth
    // can still draw them.
    if (e.Depth != depth || e.Action <= 8) continue;
    SpriteObject* o = Candidate(i);
    if (!o || !o->visible) continue;
    // SortKeyOf may raise the element's stored key, so this pass changes element state as well as
    // the picture.
    g.sort[n++] = {i, e.Depth, SortKeyOf(e, *o, layerY), 0};
  }
  DrawSorted(n, CompareBySortKey);
}

void DrawElementsByDepth(std::int32_t farDepth, std::int32_t nearDepth) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < ElementLimit(); ++i) {
    const Element& e = ElementTable[i];
    // Both ends belong to the band. Hidden elements are let in here, unlike in the sort key pass,
    // and count as drawn afterwards.
    if (e.Depth < nearDepth || e.Depth > farDepth || !Candidate(i)) continue;
    g.sort[n++] = {i, e.Depth, 0, 0};
  }
  DrawSorted(n, CompareByDepthDesc);
}

void DrawLayerElements(std::int32_t depth) {
  // No sorting: elements at this depth are drawn in slot order, so a higher slot covers a lower
  // one.
  for (std::int32_t i = 0; i < ElementLimit(); ++i) {
    const Element& e = ElementTable[i];
    if (e.Depth != depth || e.Action <= 8) continue;
    if (SpriteObject* o = Candidate(i)) DrawOne(i, o);
  }
}

void DrawLayerDecals(std::int32_t, std::int32_t layer) {
  const std::uint8_t software = SpriteObjectSettings.SoftwareSpriteMode;
  // The marks are composed in the locked target's memory, so their sprites must be drawn there
  // too. The caller's mode is put back at the end, and a return added in between would lose it.
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  const Layer* l = layer >= 0 && layer < LayerLimit() ? &LayerTable[layer] : nullptr;
  for (SceneryDecal& d : Shots.SceneryDecals) {
    if (!d.used || d.layer != layer || !l) continue;
    const std::int32_t p = std::min(d.stage, 8);
    // How far the layer has scrolled since the shot, in pixels: stored at 5000 and now at 5300,
    // the mark moves by -30 and so stays on the same piece of scenery.
    const std::int32_t moveX = Trunc((float(d.layerX) - l->ScrollX) / 10.0f);
    const std::int32_t moveY = Trunc((float(d.layerY) - l->ScrollY) / 10.0f);
    if (d.kind == kDecalKindHole) {
      std::size_t picBytes = 0;
      // A shotgun mark has no visible picture, only its scorch in the tile.
      const Image8* pic = d.shotgun ? nullptr : HolePicture(p, &picBytes);
      if (pic) ComposeMark(d, pic, picBytes, d.shotX - 21 + moveX, d.shotY - 33 + moveY);
      if (!d.burnt) BurnScorch(d);
    }
    // Splash marks have no pictures of their own: they only age and retire.
    if ((PlayState.LogicTick % 6 == 0 || d.shotgun) && d.stage >= 8) d.used = 0;
  }
  SpriteObjectSettings.SoftwareSpriteMode = software;
}

void AgeDecals() {
  // Uses the same interval as the retirement in DrawLayerDecals. Called once per tick, a mark
  // needs eight of these steps to go from stage 0 to 8; a second call in the same tick would age
  // it twice.
  if (PlayState.LogicTick % 6 != 0) return;
  for (SceneryDecal& d : Shots.SceneryDecals)
    if (d.used) ++d.stage;
}

void DrawBossGauges() {
  const LevelTraitRow& level = level::LevelTraits();
  if (level.bossGaugeCount == 0 || level::LevelPhase() != 4 || PlayState.PrePlayOverlay) return;
  const std::uint8_t software = SpriteObjectSettings.SoftwareSpriteMode;
  // Takes the lock only if nobody holds it, and gives back only its own lock at the end.
  const bool lock = !software && !DisplayManager.DrawTargetPixels;
  // Leaves before the sprite mode is changed, so nothing has to be restored here.
  if (lock && LockDrawTarget() != 0) return;
  SpriteObjectSettings.SoftwareSpriteMode = 1;
  const Layer* main =
      Layers.MainLayer >= 0 && Layers.MainLayer < LayerLimit() ? &LayerTable[Layers.MainLayer] : nullptr;
  const std::int32_t mx = main ? Trunc(main->ScrollX / 10.0f) : 0, my = main ? Trunc(main->ScrollY / 10.0f) : 0;
  for (int i = 0; i < level.bossGaugeCount && i < kBossGaugeCount; ++i) {
    if (!GaugeShown(i)) continue;
    // The bar is set before the picture is drawn, so the meter shows this frame's value.
    if (g.setBarPercent) g.setBarPercent(i, BehaviourValues.EnergyGauge[i]);
    const std::int32_t x = level.bossGauges[i].x - mx;
    // The gauges always move with the horizontal scroll, but with the vertical one only where the
    // level asks for it.
    const std::int32_t y = level.bossGauges[i].y - (level.bossGaugesScrollY ? my : 0);
    if (RoundPrep.MeterSprites[i]) DrawMeter(*RoundPrep.MeterSprites[i], x, y);
    // Used up by drawing: the gauge shows again only after a new value is written. A gauge that
    // GaugeShown refuses keeps its value.
    BehaviourValues.EnergyGauge[i] = 0;
  }
  SpriteObjectSettings.SoftwareSpriteMode = software;
  if (lock) (void)UnlockDrawTarget();
}

bool StepSpriteFrameAnim(std::int32_t slot, std::int32_t actor, std::int32_t spriteSlot) {
  // Software mode counts as a failure here too, since the frame is unpacked into the sprite's pool
  // surface.
  if (SpriteObjectSettings.SoftwareSpriteMode || slot < 0 || slot >= ElementLimit() || actor < 0 ||
      actor >= kActorDefCount || spriteSlot < 0 || spriteSlot >= kSpriteObjectCount || !SpriteObjectTable[spriteSlot])
    return false;
  // The player belongs to the actor definition, so elements with the same actor share one
  // animation position, and each call advances it for all of them.
  ActorDef& a = ActorDefTable[actor];
  const std::int32_t animSlot = a.flyFrames[0];
  if (animSlot < 0 || animSlot >= kSpriteSlotCount || !SpriteSlotTable[animSlot]) return false;
  const SpriteObject& o = *SpriteObjectTable[spriteSlot];
  if (o.poolSlot < 0 || o.poolSlot >= kSurfacePoolSize) return false;
  Surface& s = SurfacePool[o.poolSlot];
  if (s.LockSurface() != 0) return false;
  // The size wanted by the animation is capped, and the buffer only grows, so repeated frames do
  // not allocate again.
  const std::size_t scratch = std::min<std::size_t>(a.animPlayer.UnpackSize(), frame_anim::kMaxOwnScratch);
  if (g.animScratch.size() < scratch) g.animScratch.resize(scratch);
  // The decoder's limit counts pixels, pitch times height, and a negative height becomes 0 so that
  // the product cannot wrap.
  const std::size_t units = std::size_t(s.pitch) * std::size_t(std::max(o.surfaceHeight, 0));
  const int r = DecodeFrameAnim(&a.animPlayer, SpriteSlotTable[animSlot], LevelResources.SpriteSlotBytes[animSlot], 0,
                                0, s.pitch, s.pixels, units, g.animScratch.data(), g.animScratch.size());
  (void)s.UnlockSurface();
  return r != 0;
}

bool StepElementFrameAnim(std::int32_t slot) {
  // A bad slot returns true, while the other failures return false through StepSpriteFrameAnim.
  if (slot < 0 || slot >= kElementCount) return true;
  const Element& e = ElementTable[slot];
  return StepSpriteFrameAnim(slot, e.ActorDefIndex, e.SpriteObjectSlot);
}

void DrawGameScene() {
  const bool software = SpriteObjectSettings.SoftwareSpriteMode != 0;
  // In hardware mode the target is unlocked here and locked again at the end. In software mode it
  // is unlocked only around each layer's tiles.
  if (!software) (void)UnlockDrawTarget();
  // Unless shadows are allowed while scrolling, they are drawn only when the camera stands where
  // it stood in the last frame.
  const bool withShadow = SceneDraw.DetailLayerShadows &&
                          (SceneDraw.DetailShadowsWhileScrolling ||
                           (Camera.CameraX == SceneDraw.LastCameraX && Camera.CameraY == SceneDraw.LastCameraY));
  // Both resets must come before the first pass, or elements would be skipped and old hits kept.
  std::memset(SceneDraw.DrawnThisFrame, 0, std::size_t(ElementLimit()));
  SceneDraw.HitOrderCount = 0;
  const std::int32_t n = LayerLimit();
  // Past the last layer the depth counts as 0, so the last band reaches the front.
  const auto depthOf = [n](std::int32_t L) { return L >= n ? 0 : LayerTable[L].Depth; };
  const bool decals = !level::LevelTraits().noHoleMarks;
  for (std::int32_t L = 0; L < n; ++L) {
    if (software) (void)UnlockDrawTarget();
    DrawSceneryLayer(L, withShadow);
    if (software) (void)LockDrawTarget();
    const std::int32_t d = depthOf(L), next = depthOf(L + 1);
    // Layers of equal depth are finished first, so their elements lie over the whole group. With
    // depths 60, 60 and 40, nothing is drawn after the first; after the second come the elements
    // at 60, then those from 60 to 41. Depth 40 is left for the front pass.
    if (L < n - 1 && d != next) {
      DrawElementsBySortKey(d, Trunc(LayerTable[L].ScrollY / 10.0f));
      if (BehaviourValues.SmokeRegistered) DrawParticles(d, next + 1);
      // Runs after the sort key pass for the same depth and picks up what that pass left out.
      DrawElementsByDepth(d, next + 1);
    }
    if (decals) {
      if (!software) (void)LockDrawTarget();
      DrawLayerDecals(0, L);
      if (!software) (void)UnlockDrawTarget();
    }
    if (BehaviourValues.SnowRegistered)
      for (int s = 0; s < kSnowLayerCount; ++s)
        if (SnowLayerDepth[s] <= d && SnowLayerDepth[s] > next + 1) DrawSnowLayer(s);
  }
  // Drawn before the front elements, which can therefore cover the gauges.
  DrawBossGauges();
  if (n > 0) {
    const std::int32_t front = depthOf(n - 1);
    // The front depth goes in slot order first; the pass from there to 0 then draws whatever is
    // still unmarked.
    DrawLayerElements(front);
    if (BehaviourValues.SmokeRegistered) DrawParticles(front, 0);
    DrawElementsByDepth(front, 0);
  }
  if (!software) (void)LockDrawTarget();
  // Stored after drawing, for the shadow test of the next frame; storing it earlier would make the
  // camera always look still.
  SceneDraw.LastCameraX = Camera.CameraX;
  SceneDraw.LastCameraY = Camera.CameraY;
}

void RenewSceneDraw() {
  // This also drops the bar hook, so SetBarPercentHook must be called again afterwards. The mark
  // sprites stay in SpriteObjectTable.
  g = State{};
  SceneDraw = SceneDrawValues{};
}

}  // namespace drawing

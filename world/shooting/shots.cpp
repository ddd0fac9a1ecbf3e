// Shots: the pixel-exact element test over the last frame's hit order, the scenery masks and tile pixels, hole
// marks, the hit flash and aim assist.
#include "world/shooting/shots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/frame_anim.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/rand.h"
#include "platform/input.h"
#include "platform/trace.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/actors/def.h"
#include "world/drawing/scene_draw.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/surfaces.h"
#include "world/play/access.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

// Works out what a shot at a screen point strikes and what trace it leaves. HitTestElements walks
// the drawing order from its end and reads sprite pixels, using live rectangles or those of a kept
// frame that TestFrame has chosen. FireAtScenery and HitSceneryPixel map the same point through a
// layer's scroll onto masks and tile pixels, and a struck pixel can claim a free record in
// Shots.SceneryDecals. DecalPending has to be set before a shot, or HitSceneryPixel reports
// nothing. Aim assist shares the Shots state and moves the cursor itself.
static_assert(offsetof(SceneryDecal, frameWidth) == offsetof(SceneryDecal, frameHead) + 32);
// The head, the two 16-bit sizes and the pixels must lie without gaps, because the mark is
// composed as one sprite frame: 32 bytes of head, 4 of sizes, pixels from byte 36.
static_assert(offsetof(SceneryDecal, framePixels) == offsetof(SceneryDecal, frameHead) + 36);

ShotValues Shots;

namespace shooting {

namespace {

constexpr std::int32_t kShotgun = 2, kLaser = 5, kFlamer = 6;
constexpr int kTileCell = 256;
constexpr int kAimEdge = 80;
constexpr int kAimTickLimit = 100;

// The flamer only reaches elements close enough: eggs by depth, front flyers by band, others by scale.
bool InFlamerReach(const Element& e) {
  // With a splash of 50, an egg is reached up to depth 150, a front flyer up to band 15, and
  // others when their scale is above -0.5. A splash upgrade therefore also lengthens the flamer's
  // reach.
  const std::int32_t s = WeaponSplash[kFlamer];
  if (e.Action == kActionEgg) return e.Depth <= s + 100;
  if (e.FlyFront) return e.DepthBand <= s / 10 + 10;
  return e.SetScale > static_cast<float>(-s) / 100.0f;
}

// True when the shot passes this element by. Depths equal to either limit are still hit.
bool Skipped(const Element& e, std::int32_t nearDepth, std::int32_t farDepth) {
  if (e.ActorDefIndex < 0 || e.Action == kActionNothing || !e.Active) return true;
  if ((PlayState.CurrentWeapon == kShotgun || PlayState.CurrentWeapon == kLaser) && e.Action == kActionEgg &&
      e.Loops == 1)
    return true;
  if (e.ActorDefIndex < kActorDefCount && ActorDefTable[e.ActorDefIndex].shotsPass) return true;
  // Water stays in the test although it is not destroyable, so that it can swallow the shot in
  // HitTestElements.
  if (!e.Destroyable && !e.IsWater) return true;
  return e.Depth < nearDepth || e.Depth > farDepth;
}

// The sprite's pixel at (u, v) as last prepared; 0 (the key) when it cannot be read.
std::uint16_t SpritePixel(const SpriteObject& o, std::int32_t u, std::int32_t v) {
  if (u < 0 || v < 0) return 0;
  if (SpriteObjectSettings.SoftwareSpriteMode) {
    const Image16* b = o.buffer;
    // The order of these checks matters: width and height may be read only once the buffer is
    // known to hold at least the 4 bytes before the pixels, and the full size is checked before
    // indexing.
    if (!b || o.bufferBytes < 4 || u >= b->width || v >= b->height ||
        o.bufferBytes < Image16::BytesFor(b->width, b->height))
      return 0;
    return b->pixels[std::size_t(v) * b->width + u];
  }
  if (o.poolSlot < 0 || o.poolSlot >= kSurfacePoolSize) return 0;
  Surface& s = SurfacePool[o.poolSlot];
  if (s.LockSurface() != 0) return 0;
  std::uint16_t p = 0;
  // The pitch counts 16-bit pixels here, not bytes, as the row offset is added directly to a pixel
  // index.
  if (s.pixels && u < s.pitch && v < o.surfaceHeight) p = s.pixels[std::size_t(v) * s.pitch + u];
  (void)s.UnlockSurface();
  return p;
}

// The layer point of a screen point: the scroll position in tenths, the picture's offset and anchor.
void LayerPoint(const Layer& l, std::int32_t x, std::int32_t y, std::int32_t* px, std::int32_t* py) {
  *px = drawing::Trunc(double(l.ScrollX / 10.0f) - l.OffsetX + x);
  *py = drawing::Trunc(double(l.ScrollY / 10.0f) - l.OffsetY + y);
}

// Packs a pale random colour as 5-6-5 bits. When all three draws leave remainder 0, red and green
// become 168 and blue 25, giving 0xAD59.
std::uint16_t HoleColour() {
  const int r = (170 + os::Rand() % 70) & 0xF8;
  const int gr = (170 + os::Rand() % 70) & 0xFC;
  const int b = (200 + os::Rand() % 50) >> 3;
  return static_cast<std::uint16_t>((r << 8) | (gr << 3) | b);
}

// Call this with the tile's surface locked, because the pitch and pixel pointer are copied from
// what the lock published. The index must be a free record, as the old contents are overwritten.
void MakeDecal(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t L, std::int32_t forced,
               const LayerTile& t, const Surface& s, std::int32_t u, std::int32_t v) {
  const Layer& l = LayerTable[L];
  SceneryDecal& d = Shots.SceneryDecals[index];
  d.layer = L;
  d.shotX = x;
  d.shotY = y;
  d.layerX = drawing::Trunc(l.ScrollX);
  d.layerY = drawing::Trunc(l.ScrollY);
  d.burnPicture = 8;
  d.spriteSlot = index + kFirstDecalSpriteObject;
  d.tileStride = s.pitch;
  d.tileHeight = t.height;
  d.tilePixels = s.pixels;
  d.tileSurface = t.poolSlot;
  d.burnt = 0;
  // A shot that already touched water, or a forced call from the water mask, leaves a splash
  // instead of a hole.
  if (Shots.FlashThisShot || forced) {
    d.kind = kDecalKindSplash;
    // u and v count from the corner of the tile cell, so the picture's offset comes off first.
    // With u = 100 and t.x = 10 the shot is at column 90 and the mark starts at 66.
    d.tileX = u - t.x - 24;
    d.tileY = v - t.y - 10;
    d.stage = 0;
    d.shotgun = 0;
    d.colour = kSplashColour;
  } else {
    d.kind = kDecalKindHole;
    d.tileX = u - t.x - 21;
    d.tileY = v - t.y - 33;
    // Three shotgun marks in four start at stage 8; the remaining ones, like those of other
    // weapons, start at 3, 4 or 5.
    if (PlayState.CurrentWeapon == kShotgun && os::Rand() % 4 != 0) {
      d.stage = 8;
      d.shotgun = 1;
    } else {
      d.stage = 3 + os::Rand() % 3;
      d.shotgun = 0;
    }
    d.colour = HoleColour();
  }
  d.used = 1;
}

void FrameCentre(const SpriteObject& o, std::int32_t* cx, std::int32_t* cy) {
  *cx = o.screenX + o.frameWidth / 2;
  *cy = o.screenY + o.frameHeight / 2;
}

// A sprite's rectangle as the hit test reads it: an animation-backed one by its surface.
struct SpriteRect {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  std::uint8_t visible = 0;
};
SpriteRect RectOf(const SpriteObject& o) {
  // Animation-backed sprites are measured by their surface only outside software mode; in software
  // mode the frame size holds for both sorts.
  const bool anim = o.animBacked && !SpriteObjectSettings.SoftwareSpriteMode;
  return {o.screenX, o.screenY, anim ? o.surfacePitch : o.frameWidth, anim ? o.surfaceHeight : o.frameHeight,
          o.visible};
}

// The hit order of a drawn frame with each sprite's rectangle in it.
struct DrawnHitView {
  std::uint32_t frame = 0;  // 1 for the first frame kept; 0 never kept
  std::int32_t count = 0;
  std::uint16_t slots[kHitOrderSize]{};
  SpriteRect rects[kHitOrderSize]{};
};
// A frame is on screen a step after its drawing and a press is tested a tick after it came:
// four frames cover both.
constexpr std::uint32_t kKeptFrames = 4;
// A ring of kept frames. A frame's number modulo kKeptFrames picks its entry, so frame 5 replaces
// frame 1.
struct HitViews {
  DrawnHitView kept[kKeptFrames];
  std::uint32_t drawn = 0;  // the number of the frame kept last
  std::uint32_t shown = 0;  // the number of the frame on screen
  const DrawnHitView* tested = nullptr;
};
HitViews g_views;

}  // namespace

void KeepDrawnHitView() {
  // The counter rises before use, so numbering starts at 1 and 0 can mean that no frame was kept.
  DrawnHitView& v = g_views.kept[++g_views.drawn % kKeptFrames];
  v.frame = g_views.drawn;
  v.count = std::clamp<std::int32_t>(SceneDraw.HitOrderCount, 0, kHitOrderSize);
  for (std::int32_t i = 0; i < v.count; ++i) {
    const std::uint16_t slot = SceneDraw.HitOrderList[i];
    v.slots[i] = slot;
    // An entry without a usable sprite gets an empty, invisible rectangle rather than being left
    // out, which keeps slots and rects aligned by index.
    const SpriteObject* o = slot < drawing::ElementLimit() ? play::SpriteOf(ElementTable[slot]) : nullptr;
    v.rects[i] = o ? RectOf(*o) : SpriteRect{};
  }
}

// Must run before the next KeepDrawnHitView, since it takes the frame kept last as the one on
// screen.
void FramePresented() { g_views.shown = g_views.drawn; }
std::uint32_t ShownFrame() { return g_views.shown; }

void TestFrame(std::uint32_t frame) {
  const DrawnHitView& v = g_views.kept[frame % kKeptFrames];
  // The stored number has to match, because the entry may since have been reused: asking for frame
  // 1 after frame 5 was kept selects the live places. The choice is a pointer into the ring, not a
  // copy.
  g_views.tested = frame != 0 && v.frame == frame ? &v : nullptr;
}
void TestLiveFrame() { g_views.tested = nullptr; }

std::int32_t HitTestElements(std::int32_t x, std::int32_t y, std::int32_t nearDepth, std::int32_t farDepth,
                             std::int32_t* centreX, std::int32_t* centreY, float* strength, std::int32_t* side) {
  const bool software = SpriteObjectSettings.SoftwareSpriteMode != 0;
  const DrawnHitView* kept = g_views.tested;
  const std::int32_t count = kept ? kept->count : std::min<std::int32_t>(SceneDraw.HitOrderCount, kHitOrderSize);
  // The order list runs from back to front, so going backwards meets the front-most sprite first
  // and the first solid pixel wins.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const std::int32_t slot = kept ? kept->slots[i] : SceneDraw.HitOrderList[i];
    if (slot >= drawing::ElementLimit()) continue;
    // Only place, size and visibility come from the kept frame. Action, depth and the other
    // conditions are the element's present ones, so something that has stopped being a target
    // since the drawing is not hit.
    const Element& e = ElementTable[slot];
    if (PlayState.CurrentWeapon == kFlamer && !InFlamerReach(e)) continue;
    if (Skipped(e, nearDepth, farDepth)) continue;
    const SpriteObject* o = play::SpriteOf(e);
    if (!o) continue;
    const SpriteRect r = kept ? kept->rects[i] : RectOf(*o);
    if (!r.visible) continue;
    const bool anim = o->animBacked && !software;
    // Held in 64 bits so that adding a size to a position cannot overflow.
    const std::int64_t left = r.left, top = r.top, w = r.width, h = r.height;
    // All four edges are exclusive: a sprite at left 100 with width 50 is hit from x 101 to 149.
    if (!(left < x && x < left + w && top < y && y < top + h)) continue;
    const std::int64_t half = software ? o->frameWidth / 2 : o->surfacePitch / 2;
    const std::int32_t u = std::int32_t(x - left), v = std::int32_t(y - top);
    // A transparent or unreadable pixel lets the shot go on to the sprites behind.
    if (SpritePixel(*o, u, v) == 0) continue;
    if (side) *side = u >= half ? 1 : 0;
    std::int32_t cx = x, cy = y;
    float st = 1.0f;
    // Animation-backed sprites keep the shot point as centre and full strength. For others
    // strength falls with distance from the frame's centre: 5 pixels off in a frame 40 wide gives
    // 1 - 5/20 = 0.75, and 20 or more gives 0.
    if (!anim) {
      cx = std::int32_t(left + o->frameWidth / 2);
      cy = std::int32_t(top + o->frameHeight / 2);
      const std::int32_t d = drawing::Trunc(std::hypot(double(x - cx), double(y - cy)));
      const std::int32_t halfWidth = o->frameWidth / 2;
      // A frame one pixel wide has no half to measure by: any hit on it is central.
      st = halfWidth > 0 ? std::max(0.0f, 1.0f - float(d) / float(halfWidth)) : 1.0f;
      if (PlayState.CurrentWeapon == kLaser || PlayState.CurrentWeapon == kFlamer) st = 1.0f;
    }
    if (centreX) *centreX = cx;
    if (centreY) *centreY = cy;
    if (strength) *strength = st;
    // Water ends the search, so nothing behind it is hit. The outputs are already written at this
    // point even though the result is -1.
    if (e.IsWater) {
      StartHitFlash();
      return -1;
    }
    return slot;
  }
  return -1;
}

// Both masks are tried, so one shot can splash and ricochet. The weapon number decides what stops
// it: the laser passes metal, and the flamer passes metal and water.
bool FireAtScenery(std::int32_t x, std::int32_t y, std::int32_t L) {
  if (L < 0 || L >= drawing::LayerLimit()) return false;
  const Layer& l = LayerTable[L];
  std::int32_t px, py;
  LayerPoint(l, x, y, &px, &py);
  bool stopped = false;
  if (l.WaterMask && PlayState.CurrentWeapon < kFlamer && MaskHit(l.WaterMask, l.WaterMaskBytes, px, py)) {
    // Forcing the call allows a splash mark even on a layer without ShootSing. Its result is
    // ignored, because the mask alone stops the shot.
    HitSceneryPixel(x, y, L, 1);
    StartHitFlash();
    stopped = true;
  }
  if (l.MetalMask && PlayState.CurrentWeapon < kLaser && MaskHit(l.MetalMask, l.MetalMaskBytes, px, py)) {
    (void)PlayVoice(RicochetVoices[os::Rand() % 3], ScaleSoundVolume(SoundSettings.SoundVolume),
                    PanFromScreenX(InputLayer.MouseX), 0);
    stopped = true;
  }
  return stopped;
}

int HitSceneryPixel(std::int32_t x, std::int32_t y, std::int32_t L, std::int32_t forced) {
  if (L < 0 || L >= drawing::LayerLimit()) return 0;
  const Layer& l = LayerTable[L];
  std::int32_t px, py;
  LayerPoint(l, x, y, &px, &py);
  // Also keeps the division and remainder below free of negative values.
  if (px <= 0 || py <= 0) return 0;
  // A layer point of 600 falls in column 2, at u = 88 within the cell.
  const std::int32_t col = px / kTileCell, row = py / kTileCell;
  if (col >= std::clamp(l.TileColumns, 0, kLayerTileGrid) || row >= std::clamp(l.TileRows, 0, kLayerTileGrid)) return 0;
  const LayerTile& t = l.Tiles[row][col];
  const std::int32_t u = px % kTileCell, v = py % kTileCell;
  if (t.empty || t.poolSlot < 0 || t.poolSlot >= kSurfacePoolSize) return 0;
  // The tile's picture may cover only part of its cell; a point beside it hits nothing.
  if (!(t.x <= u && u < t.x + t.width && t.y <= v && v < t.y + t.height)) return 0;
  Surface& s = SurfacePool[t.poolSlot];
  if (s.LockSurface() != 0) {
    DebugTrace("Lock 407");
    return 0;
  }
  const std::int32_t tu = u - t.x, tv = v - t.y;
  const bool inside = s.pixels && tu < s.pitch && tv < t.height;
  // Once the shot's pending flag is spent, even an opaque pixel returns 0.
  if (!inside || s.pixels[std::size_t(tv) * s.pitch + tu] == 0 || !Shots.DecalPending) {
    (void)s.UnlockSurface();
    return 0;
  }
  // Spent by the first opaque pixel, whether or not a mark follows: the layer may take none, the
  // flamer leaves none, and with all records in use the mark is dropped.
  Shots.DecalPending = 0;
  if ((l.ShootSing || forced) && PlayState.CurrentWeapon != kFlamer) {
    const std::int32_t index = FindFreeDecal();
    if (index >= 0) MakeDecal(index, x, y, L, forced, t, s, u, v);
  }
  (void)s.UnlockSurface();
  return 1;
}

void StartHitFlash() {
  Shots.FlashThisShot = 1;
  Shots.HitFlashActive = 1;
  // A flash started at tick 100 ends at 115 and is switched off by EndHitFlash from tick 116 on. A
  // new hit during a flash extends it.
  Shots.HitFlashEnd = PlayState.LogicTick + kHitFlashTicks;
}

// The end of a flash has no voice of its own: it ends silently.
void EndHitFlash() {
  if (PlayState.LogicTick > Shots.HitFlashEnd) Shots.HitFlashActive = 0;
}

std::int32_t FindFreeDecal() {
  for (std::int32_t i = 0; i < kSceneryDecalCount; ++i)
    if (!Shots.SceneryDecals[i].used) return i;
  return -1;
}

void ClearDecals() {
  // Only the used flag is cleared; MakeDecal refills the fields it needs when the record is taken
  // again.
  for (SceneryDecal& d : Shots.SceneryDecals) d.used = 0;
}

// Looks ahead along the cursor's movement. A move of 10 pixels to the right predicts a point 70
// further on, and a sprite centre must lie less than 35 from that point. A resting cursor has
// reach 0 and finds no winner.
std::int32_t FindAimTarget(std::int32_t x, std::int32_t y, std::int32_t refX, std::int32_t refY) {
  const std::int64_t dx = 7 * (std::int64_t(x) - refX), dy = 7 * (std::int64_t(y) - refY);
  const std::int32_t reach = drawing::Trunc(std::hypot(double(dx), double(dy)));
  std::int32_t winner = -1, best = 20000;
  for (std::int32_t i = std::min<std::int32_t>(SceneDraw.HitOrderCount, kHitOrderSize) - 1; i >= 0; --i) {
    const std::int32_t slot = SceneDraw.HitOrderList[i];
    if (slot >= drawing::ElementLimit()) continue;
    const Element& e = ElementTable[slot];
    if (e.ActorDefIndex < 0 || e.Action == kActionNothing || e.Action == kActionStay || e.Action == kActionFallDown)
      continue;
    if (!e.Active || !e.Destroyable || e.Power < 0) continue;
    const SpriteObject* o = play::SpriteOf(e);
    if (!o || !o->visible) continue;
    if (e.Action == kActionByShootOne && e.ActorDefIndex < kActorDefCount && e.FlyFrame >= 0 &&
        e.FlyFrame < kInsRecipeSlots && ActorDefTable[e.ActorDefIndex].insShootLimit[e.FlyFrame] == 0)
      continue;
    std::int32_t cx, cy;
    FrameCentre(*o, &cx, &cy);
    const std::int32_t d = drawing::Trunc(std::hypot(double(x + dx - cx), double(y + dy - cy)));
    // The strict comparison leaves equal distances to the sprite met first, which is the one
    // nearer the front.
    if (d < reach / 2 && d < best) {
      best = d;
      winner = slot;
    }
  }
  std::int32_t result;
  if (winner != Shots.AimTarget && !Shots.AimLock) {
    result = -1;
  } else {
    result = winner;
    // With AimLock set, a tick without a winner keeps the remembered target until its element
    // starts to fall.
    if (winner < 0 && Shots.AimTarget >= 0 && Shots.AimTarget < drawing::ElementLimit() &&
        ElementTable[Shots.AimTarget].Action != kActionFallDown)
      result = Shots.AimTarget;
  }
  Shots.AimTarget = result;
  // Tested after the target is stored, so a cursor near the side edges suspends the pull without
  // changing what is remembered.
  if (InputLayer.MouseX < kAimEdge || InputLayer.MouseX > SpriteObjectSettings.ScreenWidth - kAimEdge) return -1;
  return result;
}

// The reference point of the look-ahead is the cursor one tick earlier.
void UpdateAimAssist() {
  if (!Shots.AimAssistOn) return;
  const std::int32_t t = FindAimTarget(InputLayer.MouseX, InputLayer.MouseY, Shots.AimRefX, Shots.AimRefY);
  Shots.AimRefX = InputLayer.MouseX;
  Shots.AimRefY = InputLayer.MouseY;
  if (t < 0) return;
  if (t != Shots.AimLastTarget) {
    Shots.AimTicks = 0;
    Shots.AimLastTarget = t;
  } else {
    // Losing the target for a while does not restart the count, since AimLastTarget changes only
    // when a different target is found. At the limit the pull stops until then.
    ++Shots.AimTicks;
  }
  if (Shots.AimTicks >= kAimTickLimit) return;
  const SpriteObject* o = play::SpriteOf(ElementTable[t]);
  if (!o) return;
  std::int32_t cx, cy;
  FrameCentre(*o, &cx, &cy);
  // The pull is a fifth of the distance, limited to the step. With a step of 4, a centre 60 pixels
  // away pulls by 4, one 15 away by 3, and one closer than 5 not at all.
  Shots.AimPullX = std::clamp((cx - InputLayer.MouseX) / 5, -Shots.AimAssistStep, Shots.AimAssistStep);
  Shots.AimPullY = std::clamp((cy - InputLayer.MouseY) / 5, -Shots.AimAssistStep, Shots.AimAssistStep);
  InputLayer.MouseX = std::clamp(InputLayer.MouseX + Shots.AimPullX, 0, SpriteObjectSettings.ScreenWidth);
  InputLayer.MouseY = std::clamp(InputLayer.MouseY + Shots.AimPullY, 0, SpriteObjectSettings.ScreenHeight);
  // Stored again after the pull, so the next look-ahead does not take the assist's own movement
  // for the player's.
  Shots.AimRefX = InputLayer.MouseX;
  Shots.AimRefY = InputLayer.MouseY;
}

void RenewShots() {
  Shots = ShotValues{};
  g_views.drawn = g_views.shown = 0;
  g_views.tested = nullptr;
  // Clearing the numbers is enough to make old entries unselectable, because TestFrame refuses
  // frame 0.
  for (DrawnHitView& v : g_views.kept) v.frame = 0;
}

namespace {
// The start-up state is the reset's; the surface builder empties the marks after every build.
[[maybe_unused]] const bool kShotsReady = (RenewShots(), true);
}  // namespace

}  // namespace shooting

// The camera position, its scroll steps and the world/depth/screen projections.
#include "world/drawing/camera.h"

#include <cstdlib>

#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "world/actors/def.h"
#include "world/behaviour/state.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

// The scroll steps move each layer in use by its own divisor and the camera by a fixed amount,
// after testing the main layer against the limits of the level and its phase. The follow, the edge
// and key scrolling and the shake go through those four steps, so the same limits and the scroll
// lock hold for them. Layer scroll values are in tenths of a pixel, while the camera counts whole
// world units. The projections and the sprite placement read this state without changing it.
CameraValues Camera;

const std::int16_t StandPoints[kStandPointCount][2] = {{470, 350},  {681, 351},  {1096, 357}, {1400, 352},
                                                       {1566, 340}, {1733, 338}, {2031, 351}, {2222, 353}};

namespace drawing {

float DepthFactor(std::int32_t depth) {
  if (depth > 100) depth = 100;  // farther would reach a factor of 0 and divide by it
  // Depth 0 gives 0.7, depth 40 gives 0.5 and depth 100 gives 0.2; a negative depth is not clamped
  // and goes above 0.7.
  return 0.2f + static_cast<float>(100 - depth) / 200.0f;
}

void ScreenToWorld(std::int32_t sx, std::int32_t sy, std::int32_t depth, std::int32_t* x, std::int32_t* y) {
  // Offsets are taken from the middle of the screen, where the camera stands, and divided by the
  // factor: 100 pixels at depth 40 become 200 units.
  const float f = DepthFactor(depth);
  if (x)
    *x = Camera.CameraX + static_cast<std::int32_t>(static_cast<float>(sx - SpriteObjectSettings.ScreenWidth / 2) / f);
  if (y) *y = ScreenToWorldY(sy, depth);
}

std::int32_t ScreenToWorldY(std::int32_t sy, std::int32_t depth) {
  return Camera.CameraY +
         static_cast<std::int32_t>(static_cast<float>(sy - SpriteObjectSettings.ScreenHeight / 2) / DepthFactor(depth));
}

namespace {

constexpr std::int32_t kHintLeftUp = 2, kHintRightDown = 1;

// Null when the index fits neither the loaded layers nor the table, so each caller tests the
// result before using it.
Layer* Main() {
  return Layers.MainLayer >= 0 && Layers.MainLayer < Layers.LayerCount && Layers.MainLayer < kLayerCount
             ? &LayerTable[Layers.MainLayer]
             : nullptr;
}

// Clamped to the table, so loops over the layers stay in range even with a bad LayerCount.
std::int32_t LayersInUse() {
  return Layers.LayerCount < 0 ? 0 : Layers.LayerCount > kLayerCount ? kLayerCount : Layers.LayerCount;
}

// The hint is kept only behind the pre-play overlay and is not cleared by a later step that
// succeeds.
void Refused(std::int16_t hint) {
  if (PlayState.PrePlayOverlay) Camera.PrePlayScrollHint = hint;
}

// Each layer moves by its own DivX, which is what makes the layers slide against each other. The
// half step ignores ScrollSpeed and divides as an integer, so a DivX of 5 moves by 2.
void MoveLayersX(float sign, bool half) {
  for (std::int32_t i = 0; i < LayersInUse(); ++i) {
    Layer& l = LayerTable[i];
    const float step =
        half ? static_cast<float>(l.DivX / 2) : static_cast<float>(l.DivX) * static_cast<float>(Camera.ScrollSpeed);
    l.ScrollX += sign * step;
  }
}

void MoveLayersY(float sign) {
  for (std::int32_t i = 0; i < LayersInUse(); ++i) {
    Layer& l = LayerTable[i];
    l.ScrollY += sign * static_cast<float>(l.DivY) * static_cast<float>(Camera.ScrollSpeed);
  }
}

// Signed on purpose of the limits: a world smaller than the view must give a negative limit, where
// unsigned arithmetic would wrap to a huge one.
std::int32_t Speed() { return static_cast<std::int32_t>(Camera.ScrollSpeed); }

// The right and down limits: the world's extent less the view and one step.
std::int32_t FarLimit(std::int32_t worldTenths, std::int32_t view, std::int32_t div) {
  // In pixels, with the step taken off so that the move ends inside the world. A width of 20000
  // tenths, a view of 800 and a divisor of 160 at speed 1 give 2000 - 800 - 16 = 1184, and the
  // step from there ends at 1200.
  return worldTenths / 10 - view - (div / 10) * Speed();
}

// A negative first object means that no include range exists, so nothing belongs to it.
bool InInclude(const Element& e) {
  return LevelObjects.IncludeFirstObject >= 0 && e.ObjectIndex >= LevelObjects.IncludeFirstObject &&
         e.ObjectIndex <= LevelObjects.IncludeLastObject;
}

void Place(std::int32_t element, std::int32_t spriteSlot, std::int32_t frame, bool mirrored) {
  // Element, sprite and frame numbers are all tested before their tables are read; a bad one
  // leaves the sprite where it was.
  if (element < 0 || element >= kElementCount || spriteSlot < 0 || spriteSlot >= kSpriteObjectCount) return;
  if (frame < 0 || frame >= kSpriteSlotCount) return;
  SpriteObject* s = SpriteObjectTable[spriteSlot];
  if (!s) return;
  const Element& e = ElementTable[element];
  float x = e.X, y = e.Y;
  // Only these two kinds of distance are tied to a layer and lose its scroll, converted from
  // tenths to pixels. For other kinds the element's position is used as it stands.
  if (e.DistanceKind == kDistanceLayer3) {
    if (const Layer* m = Main()) {
      x -= m->ScrollX / 10.0f;
      y -= m->ScrollY / 10.0f;
    }
  } else if (e.DistanceKind == kDistanceNamedLayer && e.DistanceLayer >= 0 && e.DistanceLayer < LayersInUse()) {
    const Layer& l = LayerTable[e.DistanceLayer];
    x -= l.ScrollX / 10.0f;
    // AnchorShift belongs to the vertical axis alone and is in pixels already, so it is not
    // divided by 10.
    y = y - l.ScrollY / 10.0f + static_cast<float>(l.AnchorShift);
  }
  std::int32_t hotspot = -1;
  if (mirrored) {
    // Mirroring turns the horizontal cut offset round, while the vertical one is added in both
    // cases below.
    x -= LevelResources.SpriteSlotCutOffsetX[frame];
    hotspot = frame;
    // Elements outside the include range get the hotspot added here when they hang on the main
    // layer. The frame number is handed on as the hotspot for mirrored sprites in either case.
    if (!InInclude(e) && e.DistanceKind == kDistanceLayer3) {
      x += LevelResources.SpriteSlotHotspotX[frame];
      y += LevelResources.SpriteSlotHotspotY[frame];
    }
  } else {
    x += LevelResources.SpriteSlotCutOffsetX[frame];
    // An unmirrored sprite passes a hotspot only for include objects; for the rest it stays -1.
    if (InInclude(e)) hotspot = frame;
  }
  y += LevelResources.SpriteSlotCutOffsetY[frame];
  s->PlaceSpriteObject(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), e.Depth, SpriteSlotTable[frame],
                       LevelResources.SpriteSlotBytes[frame], hotspot, mirrored);
}

// The three values serve kinds 0 to 4, 5 to 7 and 8 to 9, so kind 6 takes values[1].
std::int32_t EggBand(std::int32_t kind, const std::int16_t (&values)[3]) {
  if (kind >= 0 && kind <= 4) return values[0];
  if (kind >= 5 && kind <= 7) return values[1];
  if (kind >= 8 && kind <= 9) return values[2];
  return 0;
}

}  // namespace

void ScrollCameraLeft() {
  if (PlayState.ScrollLockTicks > 0) return;
  // Set before the limits are tested, so the mascot reacts even when the step is then refused.
  play::SetFrankState(3);
  Layer* m = Main();
  if (!m) return;
  std::int32_t limit = 0;
  // Once the phase has left 0, the way back is closed at this scroll, in tenths. Behind the
  // pre-play overlay the whole width stays open.
  if (level::LevelTraits().phaseWalksRight && level::LevelPhase() != 0 && !PlayState.PrePlayOverlay)
    limit = SpriteObjectSettings.ScreenWidth == 640 ? 16000 : 16300;
  // The step itself is part of the bound. With a DivX of 160 at speed 1 and a limit of 16000, the
  // scroll must be at least 16160, so it cannot end below 16000.
  if (!(m->ScrollX >= static_cast<float>(m->DivX * Speed() + limit))) return Refused(kHintLeftUp);
  MoveLayersX(-1.0f, false);
  Camera.CameraX -= 16 * Speed();
  // The tilt drops by 6 only from 7 upward, so this step never brings it to 0 or below.
  if (BehaviourValues.SightTilt > 6) BehaviourValues.SightTilt -= 6;
}

void ScrollCameraRight() {
  if (PlayState.ScrollLockTicks > 0) return;
  if (level::LevelTraits().menuBackground) {
    // The menu's living background moves in half steps and leaves the mascot alone.
    Layer* m = Main();
    // The limit allows for a full step although only half of one is made, and a refused step
    // leaves no hint.
    if (!m ||
        !(m->ScrollX / 10.0f <= static_cast<float>(FarLimit(m->WorldWidth, SpriteObjectSettings.ScreenWidth, m->DivX))))
      return;
    MoveLayersX(1.0f, true);
    // Half of the usual 16, to match the half step of the layers.
    Camera.CameraX += 8;
    return;
  }
  play::SetFrankState(4);
  Layer* m = Main();
  if (!m) return;
  std::int32_t limit = FarLimit(m->WorldWidth, SpriteObjectSettings.ScreenWidth, m->DivX);
  // In phase 0 a fixed limit in whole pixels replaces the world's edge. Unlike FarLimit it has no
  // step taken off, so a step that starts at 1070 is still allowed and ends past it.
  if (level::LevelTraits().phaseWalksRight && level::LevelPhase() == 0)
    limit = SpriteObjectSettings.ScreenWidth == 640 ? 1070 : 965;
  if (!(m->ScrollX / 10.0f <= static_cast<float>(limit))) return Refused(kHintRightDown);
  MoveLayersX(1.0f, false);
  Camera.CameraX += 16 * Speed();
  if (BehaviourValues.SightTilt <= 180) BehaviourValues.SightTilt += 6;
  // Tested after the move, so m already holds the new scroll. Passing the mark ends phase 2 once:
  // the phase becomes 3, and both the wait count and the phase timer start again.
  if (level::LevelTraits().phaseWalksRight && level::LevelPhase() == 2 &&
      m->ScrollX > (SpriteObjectSettings.ScreenWidth == 640 ? 17550.0f : 16550.0f)) {
    PlayState.*level::LevelTraits().phase = 3;
    LevelRules.PhaseWaitTicks = 0;
    play::GetPlayHooks().clearLevelPhaseTimer();
  }
}

void ScrollCameraUp() {
  if (PlayState.ScrollLockTicks > 0) return;
  Layer* m = Main();
  if (!m) return;
  // In phase 0 of a climbing level the scroll must be at least 4500 tenths before a step;
  // elsewhere there only has to be room for one step.
  const std::int32_t limit = level::LevelTraits().phaseClimbs && level::LevelPhase() == 0 ? 4500 : m->DivY * Speed();
  if (!(m->ScrollY >= static_cast<float>(limit))) {
    Refused(kHintLeftUp);
    // Being refused at the top is what ends phase 2 of a climb, so this must stay inside the
    // refused branch.
    if (level::LevelTraits().phaseClimbs && level::LevelPhase() == 2) {
      PlayState.*level::LevelTraits().phase = 3;
      LevelRules.PhaseWaitTicks = 0;
      play::GetPlayHooks().clearLevelPhaseTimer();
    }
    return;
  }
  MoveLayersY(-1.0f);
  Camera.CameraY -= 16 * Speed();
}

void ScrollCameraDown() {
  if (PlayState.ScrollLockTicks > 0) return;
  // After phase 0 a climb cannot go back down; this return gives no hint, unlike the one at the
  // world's edge.
  if (level::LevelTraits().phaseClimbs && level::LevelPhase() != 0 && !PlayState.PrePlayOverlay) return;
  Layer* m = Main();
  if (!m) return;
  if (!(m->ScrollY / 10.0f <= static_cast<float>(FarLimit(m->WorldHeight, SpriteObjectSettings.ScreenHeight, m->DivY))))
    return Refused(kHintRightDown);
  MoveLayersY(1.0f);
  Camera.CameraY += 16 * Speed();
}

void WorldToScreen(float x, float y, std::int32_t depth, std::int32_t* sx, std::int32_t* sy) {
  const float f = DepthFactor(depth);
  const Layer* m = Main();
  // The main layer's scroll is added unscaled, so the result counts in that layer's pixels.
  // Subtracting the scroll again gives the view position that ScreenToWorld takes. Without a main
  // layer the two agree, apart from truncation.
  const float mx = m ? m->ScrollX / 10.0f : 0.0f, my = m ? m->ScrollY / 10.0f : 0.0f;
  if (sx)
    *sx = static_cast<std::int32_t>((x - static_cast<float>(Camera.CameraX)) * f +
                                    static_cast<float>(SpriteObjectSettings.ScreenWidth / 2) + mx);
  if (sy)
    *sy = static_cast<std::int32_t>((y - static_cast<float>(Camera.CameraY)) * f +
                                    static_cast<float>(SpriteObjectSettings.ScreenHeight / 2) + my);
}

void SpriteToWorld(std::int32_t spriteSlot, std::int32_t depth, std::int32_t* x, std::int32_t* y) {
  const SpriteObject* s = spriteSlot >= 0 && spriteSlot < kSpriteObjectCount ? SpriteObjectTable[spriteSlot] : nullptr;
  // A missing sprite answers with the camera position, so the outputs are set in this case too.
  if (!s) {
    if (x) *x = Camera.CameraX;
    if (y) *y = Camera.CameraY;
    return;
  }
  // Locals are used because either output may be null, while the mirror correction needs a value
  // to add to.
  std::int32_t wx = 0, wy = 0;
  ScreenToWorld(s->screenX, s->screenY, depth, &wx, &wy);
  // A mirrored sprite is measured from its other side, so the frame width is added, in frame
  // pixels and without the depth factor.
  if (s->mirror) wx += s->frameWidth;
  if (x) *x = wx;
  if (y) *y = wy;
}

void NearestStandPoint(std::int32_t x, std::int32_t, std::int32_t* index, std::int32_t* offset) {
  std::int32_t best = -1;
  std::int64_t bestDistance = 100000;
  for (std::int32_t i = 0; i < kStandPointCount; ++i) {
    // The difference is taken in 64 bits, so an extreme x cannot overflow it.
    const std::int64_t d = std::int64_t(StandPoints[i][0]) - x;
    const std::int64_t dist = d < 0 ? -d : d;
    // The strict test keeps the first of two equal points: x = 1248 lies 152 from both 1096 and
    // 1400, which gives index 2 and offset -152.
    if (dist < bestDistance) {
      bestDistance = dist;
      best = i;
    }
  }
  // When x is 100000 or more from all the points, best is still -1, and the offset is measured to
  // point 0.
  const std::int32_t point = best >= 0 ? best : 0;
  if (offset) *offset = StandPoints[point][0] - x;
  if (index) *index = best >= 0 && bestDistance <= LevelObjects.Params.MaxChDist ? best : -1;
}

void PlaceElementSprite(std::int32_t element, std::int32_t, std::int32_t spriteSlot, std::int32_t frame) {
  Place(element, spriteSlot, frame, false);
}

void PlaceElementSpriteMirrored(std::int32_t element, std::int32_t, std::int32_t spriteSlot, std::int32_t frame) {
  Place(element, spriteSlot, frame, true);
}

std::int32_t EggDamage(std::int32_t kind) { return EggBand(kind, LevelObjects.Params.EggPower); }
std::int32_t EggPenalty(std::int32_t kind) { return EggBand(kind, LevelObjects.Params.EggPoints); }

void UpdateCameraFollow() {
  const Layer* m = Main();
  if (!m) return;
  const float homeX = SpriteObjectSettings.ScreenWidth == 640 ? 220.0f : 150.0f,
              homeY = SpriteObjectSettings.ScreenWidth == 640 ? 125.0f : 50.0f;
  const float lx = m->ScrollX / 10.0f, ly = m->ScrollY / 10.0f;
  // Each axis is handled by itself and makes no step once it is exactly home. The steps still obey
  // the scroll lock and the level's limits, so the camera may stop short.
  if (lx < homeX)
    ScrollCameraRight();
  else if (lx > homeX)
    ScrollCameraLeft();
  if (ly < homeY)
    ScrollCameraDown();
  else if (ly > homeY)
    ScrollCameraUp();
}

namespace {

constexpr std::uint8_t kLeftShift = 0x2A;

// A binding of 6 or more is a key (its scan code in bits 8 to 15); below, a mouse button (1 left, else right).
bool BindingHeld(int index) {
  const std::uint32_t v = WorldOptions.GameOptions.bindings[index];
  // A binding of 0x1E00 asks for scan code 0x1E. Zero, tested next, means unbound and is never
  // held.
  if (v >= 6) return KeyDown(static_cast<std::uint8_t>((v >> 8) & 0xFF)) != 0;
  if (v == 0) return false;
  return (InputLayer.MouseButtons & (v == 1 ? 1u : 2u)) != 0;
}

}  // namespace

void MoveCrosshairByKeys() {
  // Without key aiming or the left shift key, nothing below runs, so the edges of the window do
  // not scroll either.
  if (!LevelRules.KeyAimAllowed && !KeyDown(kLeftShift)) return;
  const bool left = BindingHeld(option_key::kAimLeft), right = BindingHeld(option_key::kAimRight);
  const bool up = BindingHeld(option_key::kAimUp), down = BindingHeld(option_key::kAimDown);
  if (PlayState.Level10Phase == 2 || PlayState.Level11Phase == 2) return;
  // A pointer that left the window keeps its last position, at the edge it went out by:
  // it scrolls nothing until it comes back.
  const bool in = !InputLayer.PointerOutside;
  const std::int32_t x = InputLayer.MouseX, y = InputLayer.MouseY;
  const std::int32_t w = SpriteObjectSettings.ScreenWidth, h = SpriteObjectSettings.ScreenHeight;
  // The key and the outer band share one step, and only the pointer can add the second. In a view
  // 800 wide, x = 750 scrolls right once and x = 780 twice.
  if (left || (in && x < 60)) {
    ScrollCameraLeft();
    if (in && x < 30) ScrollCameraLeft();
  }
  if (right || (in && x > w - 60)) {
    ScrollCameraRight();
    if (in && x > w - 30) ScrollCameraRight();
  }
  // The vertical axis has a single band of 30 pixels and so makes at most one step each way.
  if (up || (in && y < 30)) ScrollCameraUp();
  if (down || (in && y > h - 30)) ScrollCameraDown();
}

void UpdateCameraShake() {
  if (!BehaviourValues.Round.QuakeActive) return;
  // Strength rises to 40 at QuakeTicks = 40 and falls off on both sides. Values from 21 to 59 give
  // at least 21 and so two steps; outside them there is one.
  const std::int32_t a = 40 - std::abs(BehaviourValues.QuakeTicks - 40);
  const int times = a >= 21 ? 2 : 1;
  for (int i = 0; i < times; ++i) {
    // A cycle of 12 ticks makes one move in each direction. Opposite moves cancel only while no
    // step is refused and both make the same number of steps.
    switch (PlayState.LogicTick % 12) {
      case 0: ScrollCameraRight(); break;
      case 3: ScrollCameraLeft(); break;
      case 6: ScrollCameraDown(); break;
      case 9: ScrollCameraUp(); break;
      default: break;
    }
  }
  // Counted down after the move and ended below zero, so a start at 60 lasts 61 calls. The count
  // runs on even while the scroll lock holds the camera still.
  if (--BehaviourValues.QuakeTicks < 0) BehaviourValues.Round.QuakeActive = 0;
}

// The member initialisers of CameraValues are the start-up state, so a new member is reset without
// a change here.
void RenewCamera() { Camera = CameraValues{}; }

}  // namespace drawing

// Snow layers and particles: one shared sprite object per effect, placed and drawn once per flake or particle.
#include "world/drawing/snow.h"

#include <cmath>

#include "graphics/sprite_object.h"
#include "os/rand.h"
#include "world/behaviour/state.h"
#include "world/level/resources.h"
#include "world/level/rules.h"
#include "world/play/state.h"

// Sets up, moves and draws the snow and the particle pool, all held in the shared Snow record.
// InitSnow must run before DrawSnowLayer, as it sets the flake counts, the bounds and the sine
// table; DrawSnowLayer then both draws and moves one layer. For particles the work is split:
// AddParticle takes a free slot, MoveParticles ages it until it is free again, and DrawParticles
// only reads the pool.
const std::int32_t SnowLayerDepth[kSnowLayerCount] = {30, 60, 69};

SnowValues Snow;

namespace drawing {

namespace {

// rand() % n that answers 0 where n is not positive (an odd projection gives such bounds).
std::int32_t RandBelow(std::int32_t n) { return n > 0 ? os::Rand() % n : 0; }

SpriteObject* ObjectAt(std::int32_t slot) {
  return slot >= 0 && slot < kSpriteObjectCount ? SpriteObjectTable[slot] : nullptr;
}

// Places the shared object with a sprite slot's frame, no hotspot, not mirrored, and draws it.
void PlaceAndDraw(SpriteObject* o, std::int32_t x, std::int32_t y, std::int32_t depth, std::int32_t frame) {
  if (frame < 0 || frame >= kSpriteSlotCount || !SpriteSlotTable[frame]) return;
  o->PlaceSpriteObject(x, y, depth, SpriteSlotTable[frame], LevelResources.SpriteSlotBytes[frame], -1, false);
  o->DrawSpriteObject();
}

// The shared object belongs to an element that the element passes also see: leave it unseen,
// so that the last flake is neither drawn again nor shot at as that element.
void Hide(SpriteObject* o) { o->visible = 0; }

}  // namespace

void InitSnow() {
  const bool menu = level::LevelTraits().menuBackground;
  Snow.SnowFlakeCount[0] = menu ? 150 : 300;
  // No count may pass kSnowFlakeRoom (300), because the loop below indexes the flakes with no
  // other bound.
  Snow.SnowFlakeCount[1] = Snow.SnowFlakeCount[2] = menu ? 75 : 150;
  for (int s = 0; s < kSnowLayerCount; ++s) {
    const std::int32_t d = SnowLayerDepth[s];
    Snow.SnowMinX[s] = ProjectByDepthXMin(10, d);
    Snow.SnowMaxX[s] = ProjectByDepthXMax(10, d);
    Snow.SnowMinY[s] = ProjectByDepthYMin(10, d) - 100;
    Snow.SnowMaxY[s] = ProjectByDepthYMax(10, d);
    for (int i = 0; i < Snow.SnowFlakeCount[s]; ++i) {
      SnowFlake& f = Snow.SnowLayer[s].flakes[i];
      // Flakes start off the field and get a real x only after falling past the bottom, so the
      // random heights make the snow set in gradually.
      f.x = kSnowFlakeOff;
      f.y = RandBelow(2 * Snow.SnowMaxY[s]) - Snow.SnowMaxY[s];
      f.fall = static_cast<std::int16_t>(2 + os::Rand() % 3);
      f.sway = static_cast<std::int16_t>(os::Rand() % 20);
      f.gust = 0;
      f.spare = static_cast<std::int16_t>(50 + os::Rand() % 50);
      f.phase = static_cast<std::int16_t>(os::Rand() % 360);
    }
  }
  Snow.SnowTick = 0;
  for (int v = 0; v < kSineTableSize; ++v)
    Snow.SnowSineTable[v] = static_cast<std::int32_t>(10.0 * std::sin(static_cast<double>(v) * 3.14 / 180.0));
}

void DrawSnowLayer(std::int32_t s) {
  if (s < 0 || s >= kSnowLayerCount) return;
  SpriteObject* o = ObjectAt(BehaviourValues.SnowSprite);
  const std::uint8_t shadows = SpriteObjectSettings.ShadowsEnabled;
  SpriteObjectSettings.ShadowsEnabled = 0;
  const bool still = PlayState.MenuOverlay || PlayState.ScrollLockTicks > 0;
  const std::int32_t gustStep = s == 2 ? 10 : 15;
  // The table holds -9 to 9, since the sine stays just below 1 and is cut toward zero; the gust
  // thus lies between -56 and 16 tenths of a pixel.
  const std::int32_t gust = 4 * Snow.SnowSineTable[(Snow.SnowTick / gustStep) % kSineTableSize] - 20;
  const std::int32_t maxX = Snow.SnowMaxX[s], maxY = Snow.SnowMaxY[s];
  for (int i = 0; i < Snow.SnowFlakeCount[s] && i < kSnowFlakeRoom; ++i) {
    SnowFlake& f = Snow.SnowLayer[s].flakes[i];
    // Drawn before the pause test, so a pause freezes the snow instead of removing it.
    if (o) PlaceAndDraw(o, f.x / 10, f.y, SnowLayerDepth[s], BehaviourValues.SnowFrame + s);
    if (still) continue;
    f.y += f.fall;
    if (f.y > maxY) {
      if (Snow.SnowFalling) {
        // With maxX 400, shift 10 and factor 10 this gives -4100 to 3890 tenths, that is -410 to
        // 389 pixels.
        f.x = ((RandBelow(2 * maxX) - maxX) - Snow.SnowShiftX) * Snow.SnowFactorX;
        f.x += level::LevelTraits().snowShiftX;
      } else {
        f.x = kSnowFlakeOff;
      }
      f.y = Snow.SnowMinY[s];
    }
    f.x += f.sway + Snow.SnowWind + f.gust;
    f.sway = static_cast<std::int16_t>(Snow.SnowSineTable[(Snow.SnowTick + f.phase) % kSineTableSize]);
    f.gust = static_cast<std::int16_t>(gust);
  }
  // The layers share this tick, so each unpaused call advances it.
  if (!still) ++Snow.SnowTick;
  if (o) Hide(o);
  SpriteObjectSettings.ShadowsEnabled = shadows;
}

void ClearParticles() {
  for (Particle& p : Snow.Particles) p.life = -1;
}

// Takes the first free slot; with the pool full the new particle is dropped.
void AddParticle(std::int32_t x, std::int32_t y, std::int32_t depth, bool exact, std::int32_t vx, std::int32_t vy) {
  for (Particle& p : Snow.Particles) {
    if (p.life != -1) continue;
    p.x = x;
    p.y = y;
    if (!exact) {
      p.x += os::Rand() % 40 - 20;
      p.y += os::Rand() % 40 - 20;
    }
    p.depth = depth;
    p.life = 9;
    p.vx = vx;
    p.vy = vy;
    return;
  }
}

void MoveParticles() {
  if (PlayState.MenuOverlay) return;
  for (Particle& p : Snow.Particles) {
    if (p.life < 0) continue;
    const std::int32_t r = 5 + os::Rand() % 5;
    // Life drops only when the tick is a multiple of a random 5 to 9, so particles born together
    // fade apart. Going from 0 to -1 frees the slot.
    if (PlayState.LogicTick % static_cast<std::uint64_t>(r) == 0) --p.life;
    // Whole-number division: a vy of 25 moves 2 units, and -9 to 9 moves none.
    p.y += p.vy / 10;
    if (p.vy > -20) --p.vy;
    p.x += p.vx / 10;
    if (p.vx > 0)
      --p.vx;
    else if (p.vx < 0)
      ++p.vx;
  }
}

void DrawParticles(std::int32_t farDepth, std::int32_t nearDepth) {
  SpriteObject* o = ObjectAt(BehaviourValues.SmokeSprite);
  if (!o) return;
  bool drew = false;
  for (const Particle& p : Snow.Particles) {
    if (p.life < 0 || p.depth < nearDepth || p.depth > farDepth) continue;
    // Life 9 shows the first frame and life 0 the tenth; beyond depth 60 a second set starts 11
    // frames later.
    const std::int32_t frame = BehaviourValues.SmokeFrame + 9 - p.life + (p.depth > 60 ? 11 : 0);
    PlaceAndDraw(o, p.x, p.y, p.depth, frame);
    drew = true;
  }
  if (drew) Hide(o);
}

void RenewSnow() { Snow = SnowValues{}; }

}  // namespace drawing

// Falling snow in three layers at fixed depths and the pool of short-lived particles (puffs, feathers, sparks).
#pragma once
#include <cstdint>

#include "world/level/rules.h"

constexpr int kSnowLayerCount = 3;
constexpr int kSnowFlakeRoom = 300;
constexpr std::int32_t kSnowFlakeOff = 100000;  // x of a flake that is not on the field
constexpr int kParticleCount = 50;

struct SnowFlake {
  std::int32_t x;  // tenths of a pixel
  std::int32_t y;  // world units
  std::int16_t sway;
  std::int16_t fall;   // 2..4 per frame
  std::int16_t spare;  // 50..99, set at the start and never read
  std::int16_t phase;  // 0..359
  std::int16_t gust;
};
struct SnowLayerRecord {
  SnowFlake flakes[kSnowFlakeRoom];
};

extern const std::int32_t SnowLayerDepth[kSnowLayerCount];  // 30, 60, 69
struct Particle {
  std::int32_t x, y, depth;
  std::int32_t vx, vy;     // tenths of a pixel per tick
  std::int32_t life = -1;  // 9 .. 0; -1 free
};
// The module's named values: start-up state and reset in one definition.
struct SnowValues {
  SnowLayerRecord SnowLayer[kSnowLayerCount]{};
  std::int32_t SnowFlakeCount[kSnowLayerCount]{};
  std::int32_t SnowMinX[kSnowLayerCount]{};
  std::int32_t SnowMaxX[kSnowLayerCount]{};
  std::int32_t SnowMinY[kSnowLayerCount]{};
  std::int32_t SnowMaxY[kSnowLayerCount]{};
  // The snow's sway: trunc(10 sin(v x 3.14 / 180)), with 3.14 (the level rules' SineTable uses the exact pi).
  std::int32_t SnowSineTable[kSineTableSize]{};
  std::int32_t SnowTick{};       // frames of snow motion since InitSnow
  std::uint8_t SnowFalling = 1;  // new flakes enter at the top while set (1 at start)
  std::int32_t SnowWind{};
  std::int32_t SnowShiftX = 10;
  std::int32_t SnowFactorX = 10;  // 10 and 10

  // The snow's sprite object and first frame are the behaviour engine's SnowSprite and SnowFrame
  // (registered by the first SNOW element, which also switches the snow on: SnowRegistered); the
  // particles' are SmokeSprite and SmokeFrame (SmokeRegistered switches them on).

  Particle Particles[kParticleCount]{};
};
extern SnowValues Snow;

namespace drawing {

void InitSnow();
// Draws one layer's flakes and, unless a menu overlays the scene or the scroll lock runs, moves them.
void DrawSnowLayer(std::int32_t layer);

void ClearParticles();
void AddParticle(std::int32_t x, std::int32_t y, std::int32_t depth, bool exact, std::int32_t vx, std::int32_t vy);
void MoveParticles();
void DrawParticles(std::int32_t farDepth, std::int32_t nearDepth);

// Back to the start-up state (tests).
void RenewSnow();

}  // namespace drawing

// The play field of one frame drawn into the DrawTarget: scenery layers from the back to the front with the
// elements of each depth band between them, particles, hole marks and snow, then the boss gauges and the front
// band; the order the visible sprites were drawn in (HitOrderList) is what the shots test against.
#pragma once
#include <algorithm>
#include <cstdint>

#include "world/level/layers.h"
#include "world/spawning/element.h"

constexpr int kHitOrderSize = kElementCount;
constexpr int kBossGaugeCount = 5;

// The module's named values: start-up state and reset in one definition.
struct SceneDrawValues {
  std::uint16_t HitOrderList[kHitOrderSize]{};
  std::int16_t HitOrderCount{};
  std::uint8_t DrawnThisFrame[kElementCount]{};
  std::int32_t LastCameraX{};
  std::int32_t LastCameraY{};
  // Graphics-detail switches of the shell.
  std::uint8_t DetailLayerShadows = 1;  // 1 at start
  std::uint8_t DetailShadowsWhileScrolling{};
  // The element whose animation 5, 6 or 7 shows the fifth gauge of level 10; -1 none.
  std::int32_t BossGaugeWatched = -1;
};
extern SceneDrawValues SceneDraw;

// The shell redraws a boss gauge's meter picture (gauge 0..4) for a percent.
using SetBarPercentFn = void (*)(std::int32_t gauge, std::int32_t percent);

namespace drawing {

void SetBarPercentHook(SetBarPercentFn hook);

// The whole play field; with the draw target locked on entry and on return in hardware mode.
void DrawGameScene();
void DrawSceneryLayer(std::int32_t layer, bool withShadow);
void BlitClipped(std::int32_t slot, std::int32_t layerX, std::int32_t layerY, std::int32_t tileX, std::int32_t tileY,
                 std::int32_t width, std::int32_t height);
void DrawElementsBySortKey(std::int32_t depth, std::int32_t layerY);
void DrawElementsByDepth(std::int32_t farDepth, std::int32_t nearDepth);
void DrawLayerElements(std::int32_t depth);
void AddToHitOrder(std::int32_t slot);
void DrawLayerDecals(std::int32_t unused, std::int32_t layer);
void AgeDecals();  // once per tick
void DrawBossGauges();
// Plays the next frame of an actor's animation file into the element's sprite surface; true when the
// animation wrapped (or failed).
bool StepSpriteFrameAnim(std::int32_t slot, std::int32_t actor, std::int32_t spriteSlot);
// The same for element `slot` with its own actor and sprite; a slot out of range
// ends its animation at once instead of looping on.
bool StepElementFrameAnim(std::int32_t slot);

// Back to the start-up state (tests).
void RenewSceneDraw();

// Small helpers the drawing and the shots share.

// Truncation toward zero, saturated at the ends of the range (NaN gives the low end).
inline std::int32_t Trunc(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}
inline std::int32_t ElementLimit() { return std::clamp(Elements.ElementCount, 0, kElementCount); }
inline std::int32_t LayerLimit() { return std::clamp(Layers.LayerCount, 0, kLayerCount); }
}  // namespace drawing

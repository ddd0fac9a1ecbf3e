// The camera over the scrolling world: the four scroll steps with their level
// limits, the projections between world, depth and screen, sprite placement by
// depth, and the per-level stand points and egg values.
#pragma once
#include <cstdint>

// The module's named values: start-up state and reset in one definition.
struct CameraValues {
  std::int32_t CameraX = 0;  // world units; the layer loader sets the start
  std::int32_t CameraY = 0;
  std::uint32_t ScrollSpeed = 1;       // a step moves the camera by 16 x ScrollSpeed
  std::int16_t PrePlayScrollHint = 0;  // refused step behind the pre-play overlay: 2 left/up, 1 right/down
};
extern CameraValues Camera;

constexpr int kStandPointCount = 8;
extern const std::int16_t StandPoints[kStandPointCount][2];

namespace drawing {

// One step each; nothing while ScrollLockTicks > 0.
void ScrollCameraLeft();
void ScrollCameraRight();
void ScrollCameraUp();
void ScrollCameraDown();

// 0.2 + (100 - d) / 200 in single precision: how far a point at depth d moves
// on the screen for a unit of camera movement.
float DepthFactor(std::int32_t depth);
// Results truncated toward zero.
void ScreenToWorld(std::int32_t sx, std::int32_t sy, std::int32_t depth, std::int32_t* x, std::int32_t* y);
std::int32_t ScreenToWorldY(std::int32_t sy, std::int32_t depth);
void WorldToScreen(float x, float y, std::int32_t depth, std::int32_t* sx, std::int32_t* sy);
// The world position of a placed sprite object's unclipped screen position.
void SpriteToWorld(std::int32_t spriteSlot, std::int32_t depth, std::int32_t* x, std::int32_t* y);

// The stand point nearest to x (the first on ties): index -1 when it lies
// farther than LevelMaxChDist; the offset (point x - x) is always given.
void NearestStandPoint(std::int32_t x, std::int32_t y, std::int32_t* index, std::int32_t* offset);

// Places the element's sprite for its position, depth reference and frame.
void PlaceElementSprite(std::int32_t element, std::int32_t actor, std::int32_t spriteSlot, std::int32_t frame);
void PlaceElementSpriteMirrored(std::int32_t element, std::int32_t actor, std::int32_t spriteSlot, std::int32_t frame);

// The level's egg damage to the mascot and point penalty by egg kind bands
// 0-4, 5-7 and 8-9; 0 for other kinds.
std::int32_t EggDamage(std::int32_t kind);
std::int32_t EggPenalty(std::int32_t kind);

// Once per tick while CameraHomeRequest is set: one step per axis toward the play layer's home offset.
void UpdateCameraFollow();
// Once per pass: the four scroll bindings and the cursor near an edge scroll the camera.
void MoveCrosshairByKeys();
// Once per tick while QuakeActive: the shake of EARTHQUAKE, 61 ticks.
void UpdateCameraShake();

// Back to the start-up state (tests).
void RenewCamera();

}  // namespace drawing

// The camera position, its scroll steps and the world/depth/screen projections.
#include "world/camera.h"

#include "world/play_state.h"

// The camera position marks the world point at the middle of the screen, and the projections turn
// screen offsets from that middle into world units through DepthFactor.
std::int32_t CameraX = 0;
std::int32_t CameraY = 0;
std::uint32_t ScrollSpeed = 1;
std::int32_t SightSway = 9;
std::int16_t PrePlayScrollHint = 0;

const std::int16_t StandPoints[kStandPointCount][2] = {{470, 350},  {681, 351},  {1096, 357}, {1400, 352},
                                                       {1566, 340}, {1733, 338}, {2031, 351}, {2222, 353}};

float DepthFactor(std::int32_t depth) {
  if (depth > 100) depth = 100;  // farther would reach a factor of 0 and divide by it
  return 0.2f + static_cast<float>(100 - depth) / 200.0f;
}

void ScreenToWorld(std::int32_t sx, std::int32_t sy, std::int32_t depth, std::int32_t* x, std::int32_t* y) {
  const float f = DepthFactor(depth);
  // At depth 40 the factor is 0.2 + 60 / 200 = 0.5, so a point 100 pixels right of the middle lies
  // 200 units right of CameraX. Either output pointer may be null.
  if (x) *x = CameraX + static_cast<std::int32_t>(static_cast<float>(sx - ScreenWidth / 2) / f);
  if (y) *y = ScreenToWorldY(sy, depth);
}

std::int32_t ScreenToWorldY(std::int32_t sy, std::int32_t depth) {
  return CameraY + static_cast<std::int32_t>(static_cast<float>(sy - ScreenHeight / 2) / DepthFactor(depth));
}

void ResetCamera() {
  // These repeat the initialisers above and must change with them.
  CameraX = 0;
  CameraY = 0;
  ScrollSpeed = 1;
  SightSway = 9;
  PrePlayScrollHint = 0;
}

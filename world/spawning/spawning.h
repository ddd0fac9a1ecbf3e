// Spawning services the behaviours call: parking, TAKE credits, the egg pool and the special pool.
#pragma once
#include <cstdint>

namespace spawning {

// X 10000, Y 0, ACTION NOTHING.
void ParkElement(std::int32_t slot);
// Lowers the element's TAKE entry and takes one of its credits; true when one was left (always in game mode 1).
bool ConsumeTakeCount(std::int32_t slot);
// The flying eggs of the pool reach the level's EGGLIMIT.
bool EggLimitReached();
// Throws the first idle egg of the pool from (x, y) pixels at that depth toward the camera; a boss egg ignores the
// limit.
void ThrowEgg(std::int32_t x, std::int32_t y, std::int32_t depth, std::int32_t throwerX, std::int32_t throwerY,
              std::int32_t kind, bool boss);
// Launches an idle SPECIAL element at (x, y) pixels: the first whose Power is `power` (depth less the offset),
// else the first idle one at the depth.
void LaunchSpecialElement(std::int32_t x, std::int32_t y, std::int32_t depth, std::int32_t power,
                          std::int32_t depthOffset);

}  // namespace spawning

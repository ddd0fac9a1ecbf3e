// Spawning the elements: the per-tick pass, the respawn queue and its waves, the positions elements enter at.
#pragma once
#include <cstdint>

struct Element;

constexpr int kRespawnQueueSize = 200;
// What a round starts from afresh (round preparation); the rest of the pass's
// values go with the level.
struct SpawnPassRound {
  std::uint8_t KillersReleased = 0;
};

// The pass's named values: start-up state and reset in one definition.
struct SpawnPassValues {
  std::uint16_t RespawnQueue[kRespawnQueueSize]{};
  std::int16_t RespawnQueueCount = 0;
  std::int32_t OpenTakes = 0, ActiveMustKill = 0;
  SpawnPassRound Round{};
  std::uint8_t RespawnWaveOpen = 0;  // set by the tick driver while a wave may bring queued elements back
  std::uint8_t LayoutSpawning = 0;
  std::int32_t LayoutLeaderX = 0, LayoutLeaderY = 0, LayoutCopyX = 0, LayoutCopyY = 0;
  std::uint8_t Level11MiddleHeight = 0;  // level 11 spawns its middle-height elements mid-screen
};
extern SpawnPassValues SpawnPassState;
constexpr int kSpawnSlotCount = 8;
extern const std::int16_t ChApproachLeft[kSpawnSlotCount];  // slot 5 is never used

namespace spawning {

// Once per tick of play: periodic and carried elements whose time has come.
void SpawnPass();
// Spawns or respawns one element through NEW_POSITION and ACTION events; without `now` it may wait in the queue.
void SpawnElement(std::int32_t slot, bool now);
// Hides the element and queues it once; a full queue drops it with a trace line.
void QueueRespawn(std::int32_t slot);
// A respawn wave: at most GOCH elements come back, killers only once released.
void ProcessRespawnQueue();
// The element carries a time bonus: its carried object's name begins with "XIME" (a "TIME..."
// object renamed by its CARRY).
bool IsTimeBonusCarrier(const Element& e);
// 0..5 for the time bonus a carrier brings, -1 once the level's bonus time is spent.
std::int32_t PickTimeBonus();
void CopyElementFacing(std::int32_t dst, std::int32_t src);
// 10000 (the marked NEW_POSITION) for one pick-up spawn in ten of a single-player game, else 0.
std::int32_t RollRandomBonus(std::int32_t slot);
// Brings back an element of the element's TAKEONLY group while the group has spread left.
void RespawnFromPool(std::int32_t slot);
// Puts the element at a free approach slot on the main layer.
void PickFreeSpawnSlot(std::int32_t slot);
// Starts the first of three named elements that has not started yet.
void StartFirstIdleOf3(const char* name1, const char* name2, const char* name3);
// Back to the first values: the queue, the wave and layout state (every level and the tests).
void ResetSpawning();

}  // namespace spawning

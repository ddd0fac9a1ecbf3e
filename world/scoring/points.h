// Points: the local score with its marks and multiplier, the mascot's cheering,
// shot-down events and kill count, pick-up cartridges and the kill chain.
#pragma once
#include <cstdint>

// CheerMeter is the timer's (world/play/round_timer.h); the flags ChainStep,
// MultiplierActive and PointsLocked are kept with the behaviour engine's round
// values (world/behaviour/state.h).

// A payment from here counts for the cheer alone: no one payment adds more to
// the score than one below it.
constexpr std::int32_t kCheerOnly = 9901;
// The score multiplier rises no higher.
constexpr std::int32_t kMultiplierCap = 3;

constexpr int kChainStepCount = 12;
extern const std::int32_t ChainStepPoints[kChainStepCount];

// Elements the tick driver treats as hit by the local player, one a tick. A
// blast appends each element at most once after emptying it, so it never needs
// more room than there are elements.
constexpr int kChainListCapacity = 1000;
struct ChainListRecord {
  std::int16_t slots[kChainListCapacity];
  std::int16_t values[kChainListCapacity];  // 1 a chain mark, else the blast factor
  std::int16_t count;
};

// The values a round starts from afresh (ResetRoundPoints).
struct PointsRound {
  std::int32_t ScoreMultiplier = 1;  // 1..3 while MultiplierActive
  std::int32_t KillCount = 0;
  std::int32_t ChainPointsTotal = 0;
  std::int32_t TargetsLeft = 110;
  ChainListRecord ChainList{};
};

// The module's named values: start-up state and reset in one definition.
struct PointValues {
  std::int32_t Score = 0;               // never below 0
  std::int32_t CheerThreshold = 100;    // 100 unless GAME.CFG sets it
  PointsRound Round{.TargetsLeft = 0};  // no target is left before the first round
  // What the level's rules have paid every player's machine alike, each payment
  // at the most it can add under the multiplier: the host allows the same to
  // every client, whose own rules pay it without a hit.
  std::int64_t RulePaid = 0;
};
extern PointValues Points;

// Cartridge values of a level object.
constexpr std::int32_t kCartridgeClipFirst = 2, kCartridgeClipLast = 6;
constexpr std::int32_t kCartridgeWeaponFirst = 60, kCartridgeWeaponLast = 64;

namespace scoring {

bool AppendChainList(std::int32_t slot, std::int32_t value);  // false when full
// x, y: the screen position of the event.
void AddPoints(std::int32_t value, std::int32_t x, std::int32_t y);
// The most a payment of `value` can add to a score under any multiplier.
std::int64_t MostPaid(std::int32_t value);
// A payment of the level's rules that every player's machine makes alike (not
// a hit's): AddPoints, counted in RulePaid at `allowed`, or at MostPaid when
// it is negative.
void AddRulePoints(std::int32_t value, std::int32_t x, std::int32_t y, std::int64_t allowed = -1);
void QueueShotDown(std::int32_t slot);
// player: a player slot (GetPlayerSlot of an id).
void CollectCartridge(std::int32_t slot, std::int32_t player);
void CollectLinkedCartridge(std::int32_t slot, std::int32_t player);
// The price of the next chain step as a marked value for AddPoints.
std::int32_t TakeChainStepPoints();
bool MarkChainTarget();
bool KillChainTarget();
void StepChain();

// The round's share: the record's Round and the cheer meter.
void ResetRoundPoints();
// The record back to its start-up state, with the cheer meter and the behaviour
// engine's chain step, freeze and multiplier flags (tests).
void RenewPoints();

}  // namespace scoring

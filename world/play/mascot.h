// The mascot: his state switch with its animations and voices, the walk timer
// and the power meter that ends the round when it fills.
#pragma once
#include <cstdint>

constexpr std::int32_t kFrankPowerDefault = 100;  // FRANKPOWER unless GAME.CFG sets it

// What a round starts from afresh (round preparation): no mascot found yet.
struct MascotRound {
  std::int32_t FrankActor = -1;       // element slot, -1 none
  std::int32_t FrankMeterActor = -1;  // element slot, -1 none
  std::int32_t FrankState = -1;       // 0..11, -1 before any
};

// The module's named values: start-up state and reset in one definition.
struct MascotValues {
  MascotRound Round{};
  std::int32_t FrankWalkTimer = 0;  // the tick driver lowers it
  // FrankPower, the remaining power, is kept with the behaviour engine's values.
  std::int32_t FrankPowerFull = kFrankPowerDefault;  // FRANKPOWER, never 0
  std::uint8_t FrankExhausted = 0;
};
extern MascotValues Mascot;

constexpr std::int32_t kFrankActorPower = 854;
constexpr std::int32_t kFrankMeterPower = 853;
constexpr std::int32_t kFrankMeterFrames = 91;
constexpr std::int32_t kFrankCollapse = 11;

namespace play {

void SetFrankState(std::int32_t state);
void StopFrankWalk();
void UpdateFrankMeter(std::int32_t power);
void SettleFrankMeter();
// FRANKPOWER from GAME.CFG; 0 or less is refused (the meter divides by it).
bool SetFrankPowerFull(std::int32_t value);

// Back to the start-up state (tests). The remaining power is the behaviour engine's.
void RenewMascot();

}  // namespace play

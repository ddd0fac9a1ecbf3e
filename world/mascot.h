// The mascot: his state switch with its animations and voices, the walk timer
// and the power meter that ends the round when it fills.
#pragma once
#include <cstdint>

extern std::int32_t FrankActor;       // element slot, -1 none
extern std::int32_t FrankMeterActor;  // element slot, -1 none
extern std::int32_t FrankState;       // 0..11, -1 before any
extern std::int32_t FrankWalkTimer;   // the tick driver lowers it
// FrankPower, the remaining power, is kept with the behaviour engine's values.
extern std::int32_t FrankPowerFull;  // FRANKPOWER, never 0
extern std::uint8_t FrankExhausted;

constexpr std::int32_t kFrankActorPower = 854;
constexpr std::int32_t kFrankMeterPower = 853;
constexpr std::int32_t kFrankMeterFrames = 91;
constexpr std::int32_t kFrankCollapse = 11;

void SetFrankState(std::int32_t state);
void StopFrankWalk();
void UpdateFrankMeter(std::int32_t power);
void SettleFrankMeter();
// FRANKPOWER from GAME.CFG; 0 or less is refused (the meter divides by it).
bool SetFrankPowerFull(std::int32_t value);

// Back to the start values (tests, round preparation).
void ResetMascot();

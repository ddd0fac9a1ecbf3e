// Group rewards and the end test: combinations paid when all members are down,
// layout sets paid when every cell is hit, and whether the wave is cleared.
#pragma once
#include <cstdint>

// What a round starts from afresh (round preparation).
struct CombosRound {
  std::uint8_t WaveCleared = 0;
};

// The module's named values: start-up state and reset in one definition.
struct ComboValues {
  CombosRound Round{};
  std::uint8_t ForceWaveCleared = 0;
};
extern ComboValues Combos;
// RoundOver is play's round value (world/play/state.h).

constexpr std::uint64_t kComboPayDelay = 20;
constexpr std::uint64_t kComboCheckPeriod = 30;
constexpr std::uint64_t kWaveCheckStart = 120;

namespace scoring {

void CheckCombos();
void PayCombos();
void CheckLayoutSets();
// A layout element shot down marks its cell (the leader the set's own mark) as
// hit at its sprite's place; false when its set was complete before, so that
// the hit pays nothing.
bool MarkLayoutHit(std::int32_t slot);
void CheckWaveCleared();
// The most one hit of a player can add to its score in the loaded level: the
// hit's own payment (never above 9,900) and the largest combination or layout
// bonus it may complete, each under the multiplier's cap.
std::int64_t HitAllowance();
// The tick driver's every-30-ticks step: pay, check, layout sets and, after
// tick 120 while the round runs, the wave test.
void RunComboChecks(bool roundEnded);

// Back to the start-up state (tests).
void RenewCombos();

}  // namespace scoring

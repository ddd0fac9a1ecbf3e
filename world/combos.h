// Group rewards and the end test: combinations paid when all members are down,
// layout sets paid when every cell is hit, and whether the wave is cleared.
#pragma once
#include <cstdint>

extern std::uint8_t WaveCleared;
extern std::uint8_t ForceWaveCleared;
// RoundOver is the shell's (shell/game_state.h).

constexpr std::uint64_t kComboPayDelay = 20;
constexpr std::uint64_t kComboCheckPeriod = 30;
constexpr std::uint64_t kWaveCheckStart = 120;

void CheckCombos();
void PayCombos();
void CheckLayoutSets();
void CheckWaveCleared();
// The tick driver's every-30-ticks step: pay, check, layout sets and, after
// tick 120 while the round runs, the wave test.
void RunComboChecks(bool roundEnded);

void ResetCombos();

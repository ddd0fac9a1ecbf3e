// The 17 ms timer tick and the round clocks it drives; the counters it shares
// with the main thread are the world's (world/play/round_timer.h).
#pragma once
#include <cstdint>

#include "world/play/round_timer.h"
#include "world/play/state.h"

constexpr std::uint16_t kTimerTaskSlot = 1;
constexpr std::uint16_t kTimerPeriodMs = 17;

namespace shell {

// The task callback, on the timer thread.
void TimerTick();
// Copies MenuOverlay, CurrentLevel and GameMode for the timer; the tick driver
// runs it on every call, and whoever changes them outside it runs it too.
void SyncTimerView();
// Sets RoundSeconds as a round begins.
void InitRoundClock();
// Zeroes the tick counters when a level or a round starts.
void ResetClocks();

}  // namespace shell

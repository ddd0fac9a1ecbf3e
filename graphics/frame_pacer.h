// The frame pacer: decides on each idle pass of the main loop whether to show the
// finished frame and whether to run the game's tick, in a timer mode on a fixed grid,
// a vertical-blank mode near the game's rate, or the fixed mode of level loading.
#pragma once
#include <cstdint>

#include "platform/tasks.h"  // ReadTsc, TscPerSecond

extern std::int32_t PacerRate;    // frames per second aimed at
extern std::int32_t FramePeriod;  // P, counts per frame
extern std::int32_t BlankPeriod;  // V, counts after a present before the blank wait may begin
extern std::uint32_t VsyncMode;
extern std::uint32_t FixedRateMode;
extern std::uint32_t RemeasureRefresh;
extern std::uint64_t LastPresentTime, LastTickTime, NextSecond;
extern std::int64_t PacerLag;
extern std::int32_t VblankMisses;
extern std::int32_t PresentsThisSecond, TicksThisSecond;
extern std::uint32_t FixedStepCounter;
extern void (*TickCallback)();

void RunFrame();
void MeasureRefreshRate();
// Counts from the start of one vertical blank to the start of the next; 0 when the
// blank cannot be seen (every wait is bounded).
std::int32_t MeasureRefreshPeriod();
// 1 when the rate changed (timer mode at fps), 0 when fps is within 1 of it.
int SetFrameRate(std::int32_t fps);
void WaitForVerticalBlank();
std::uint32_t ReadScanLine();
// Back to 60 per second in timer mode, no callback (tests).
void ResetFramePacer();

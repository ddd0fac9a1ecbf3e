// The frame pacer: decides on each idle pass of the main loop whether to show the
// finished frame and whether to run the game's tick, in a timer mode on a fixed grid,
// a vertical-blank mode near the game's rate, or the fixed mode of level loading.
#pragma once
#include <cstdint>

#include "platform/tasks.h"  // ReadTsc, TscPerSecond

// The pacer's values, start-up state and reset in one definition.
struct FramePacerValues {
  std::int32_t PacerRate = 60;   // frames per second aimed at
  std::int32_t FramePeriod = 0;  // P, counts per frame; 0 until measured (a pass then takes a 60th)
  std::int32_t BlankPeriod = 0;  // V, counts after a present before the blank wait may begin
  std::uint32_t VsyncMode = 0;
  std::uint32_t FixedRateMode = 0;
  std::uint32_t RemeasureRefresh = 0;
  std::uint64_t LastPresentTime = 0, LastTickTime = 0, NextSecond = 0;
  std::int64_t PacerLag = 0;
  std::int32_t VblankMisses = 0;
  std::int32_t PresentsThisSecond = 0, TicksThisSecond = 0;
  std::uint32_t FixedStepCounter = 0;
  void (*TickCallback)() = nullptr;
};
extern FramePacerValues FramePacer;

void RunFrame();
// The time-stamp count from which a pass of RunFrame has something to do (a step,
// the one-second rule, a remeasure); a pass before it changes nothing, so the
// main loop may wait until then.
std::uint64_t NextPacerStepTime();
void MeasureRefreshRate();
// Counts from the start of one vertical blank to the start of the next; 0 when the
// blank cannot be seen (every wait is bounded).
std::int32_t MeasureRefreshPeriod();
// 1 when the rate changed (timer mode at fps), 0 when fps is within 1 of it.
int SetFrameRate(std::int32_t fps);
void WaitForVerticalBlank();
std::uint32_t ReadScanLine();
// Back to the start-up values: 60 per second in timer mode, unmeasured, no callback.
void RenewFramePacer();

// The pacer's values and its rate: the refresh measured on the vertical blank, the
// frame-rate switch, and the blank waits of the vertical-blank mode.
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

// Counts of the time-stamp counter per second; before calibration it is taken as
// counting nanoseconds.
std::int64_t PacerCountsPerSecond();
// Waits while the blank status equals inBlank; false when it never changed in time.
bool WaitWhileBlank(bool inBlank, std::int64_t limit);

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

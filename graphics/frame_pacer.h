// The frame pacer: decides on each idle pass of the main loop whether to show the
// finished frame and whether to run the game's tick, in a timer mode on a fixed grid,
// a vertical-blank mode near the game's rate, or the fixed mode of level loading.
#pragma once
#include <cstdint>

#include "graphics/frame_rate.h"

void RunFrame();
// The time-stamp count from which a pass of RunFrame has something to do (a step,
// the one-second rule, a remeasure); a pass before it changes nothing, so the
// main loop may wait until then.
std::uint64_t NextPacerStepTime();

// The pacer's two callbacks: UpdateFrame moves the game (pacing LogicTick against
// the timer's TargetTick, the fade actions, the logo hand-over, the passes) and
// RenderFrame draws by state and serves the loader's requests.
#pragma once
#include <cstdint>

namespace shell {

void UpdateFrame();
void RenderFrame();

// The pacing of one call: catch-up passes when far behind the timer, a frozen
// pass when far ahead (never two in a row).
void PaceUpdateCall();

// The level's snow falls only inside the two windows of its snow period, which
// the round preparation draws (the level event times).
void UpdateSnowPhase();

}  // namespace shell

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

// The loader's progress hook: pumps messages and pacer steps while a level loads.
// A pump without a file name (a wait of the loader or the round preparation)
// waits for the pacer's next step, so every such pump runs one step.
std::int8_t LoaderProgressCallback(const char* name, std::uint32_t done, std::uint32_t total);

// True while a network session is open: only then is there anything to pump.
bool NetSessionOpen();
// With no message waiting and no pacer step due, waits for a message, the step's
// time or, while a session is open, the next network step. False when a step is
// due now (nothing was waited for).
bool WaitForPacerStep();

}  // namespace shell

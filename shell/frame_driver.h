// The pacer's two callbacks: UpdateFrame moves the game (pacing LogicTick against
// the timer's TargetTick, the fade actions, the logo hand-over, the passes) and
// RenderFrame draws by state and serves the loader's requests.
#pragma once
#include <cstdint>

struct PointerPress;

namespace shell {

void UpdateFrame();
void RenderFrame();

// The pacing of one call: catch-up passes when far behind the timer, a frozen
// pass when far ahead (never two in a row).
void PaceUpdateCall();

// The stored control bindings: a value below 6 is a mouse button (1 left,
// 2 right); 6 or more carries a keyboard scan code in its second byte.
std::uint32_t ControlState(std::uint32_t binding, bool fire);
// FireHeld and ReloadHeld for the next pass.
void MapControls();
// A press that came after the last pass mapped the controls is the next pass's
// own, before it reads them; MapControls at its end still reads the buttons out.
void MapNewPresses();
// The press of the fire button that no pass has read yet; null when fire is a
// key or no such press came.
const PointerPress* UnreadFirePress();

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

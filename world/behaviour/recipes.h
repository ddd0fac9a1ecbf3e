// The recipe interpreter: the command of a shootable element's recipe step, the step advance and the end rules.
#pragma once
#include <cstdint>

namespace behaviour {

// Runs the command of step Frame of recipe r (the recipe that ran when the
// step began), advances the step and applies r's end rule; flags are r's as
// the caller holds them, frameSlot the slot of the step's frame.
void RunRecipeCommand(int slot, int r, std::uint16_t flags, int frameSlot);

}  // namespace behaviour

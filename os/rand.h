// The C runtime's random generator, reproduced so that runs and ranges match on every peer.
#pragma once
#include <cstdint>

namespace os {

constexpr int kRandMax = 0x7FFF;

// state = state * 214013 + 2531011; result (state >> 16) & 0x7FFF. First state 1.
int Rand();
// Only tests seed it; the game never does.
void SeedRand(std::uint32_t seed);

}  // namespace os

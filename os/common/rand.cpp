// Linear congruential generator of the C runtime the game was tuned against.
#include "os/rand.h"

namespace os {
namespace {
std::uint32_t g_rand_state = 1;
}

int Rand() {
  g_rand_state = g_rand_state * 214013u + 2531011u;
  return static_cast<int>((g_rand_state >> 16) & 0x7FFF);
}

void SeedRand(std::uint32_t seed) { g_rand_state = seed; }

}  // namespace os

// Start values of the network game's shared values.
#include "net/net_state.h"

std::uint32_t NetPlayerCount = 0;

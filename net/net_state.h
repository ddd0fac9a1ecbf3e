// The values of a running network game that the game layers read.
#pragma once
#include <cstdint>

extern std::uint32_t NetPlayerCount;  // sent by the host; read as 0 to 3

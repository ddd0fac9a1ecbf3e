// The game options and network values that the world reads; the shell and
// the network layer write them.
#pragma once
#include <cstdint>

extern std::int32_t Difficulty;          // the game option 0, 1 or 2
extern std::uint8_t SinglePlayer;        // 1 in a single-player game, 0 in a network game
extern std::uint32_t NetDensitySetting;  // network game options, 0 to 2
extern std::uint32_t NetBlockSetting;
extern std::uint32_t NetPlayerCount;  // sent by the host; read as 0 to 3

// Back to the start-up values.
void ResetGameOptions();

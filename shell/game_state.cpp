// Start values of the shell's shared game values.
#include "shell/game_state.h"

std::int32_t Difficulty = 1;
std::uint8_t SinglePlayer = 1;
std::uint32_t NetDensitySetting = 0;
std::uint32_t NetBlockSetting = 0;

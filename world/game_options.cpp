// Start values of the game options.
#include "world/game_options.h"

// Defines the option globals with their start values; ResetGameOptions assigns the same values
// again, so both must agree.
std::int32_t Difficulty = 1;
std::uint8_t SinglePlayer = 1;
std::uint32_t NetDensitySetting = 0;
std::uint32_t NetBlockSetting = 0;
std::uint32_t NetPlayerCount = 0;

void ResetGameOptions() {
  Difficulty = 1;
  SinglePlayer = 1;
  NetDensitySetting = 0;
  NetBlockSetting = 0;
  NetPlayerCount = 0;
}

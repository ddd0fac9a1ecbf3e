// The level load's named values, kept below the load so the builders can read them.
#include "world/level/load_state.h"

LevelLoadValues LevelLoad;

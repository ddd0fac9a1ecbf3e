// Every hook table of the world and the engine layers pointed at the functions
// that serve it: one call at start-up, kept apart so a test can check the tables.
#pragma once
#include "shell/ui/loading_screen.h"  // BarMeter
#include "world/play/round_prep.h"    // kMeterSpriteCount

namespace shell {

// The level loader, round preparation, play and behaviour hooks, the level
// loader's hook of the level flow, and the per-level resets of the shell.
void InstallGameHooks();
// The menu dispatcher's hooks alone (part of InstallGameHooks).
void InstallMenuCommandHooks();

// The shell's share of a new round, after the world's (round preparation's
// hook): the tick driver's round record, the shot statistics and the pistol.
void ResetShellRound();

// The level flow's loader: the real level load.
void LoadLevelStem(const char* stem);

}  // namespace shell

// The module's own state: the boss gauges' bar meters, each bound by round
// preparation to its meter sprite's picture (the picture is the sprite's, not
// the meter's, so a reset frees nothing).
struct GameHooksValues {
  BarMeter BossBarMeters[kMeterSpriteCount] = {};
};
extern GameHooksValues GameHooks;

namespace shell {

void RenewGameHooks();

}  // namespace shell

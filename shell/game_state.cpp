// The game state group and its reset.
#include "shell/game_state.h"

#include "world/play/state.h"

ShellState Shell;

void ResetShellState() {
  Shell = ShellState{};
  ResetShellPlayFlags();
}

std::int32_t& GameState = Shell.GameState;
std::int32_t& FadeAction = Shell.FadeAction;
std::int32_t& FadeStep = Shell.FadeStep;
std::uint64_t& StepCounter = Shell.Clocks.StepCounter;
std::uint64_t& MenuKeyRepeatTicks = Shell.Clocks.MenuKeyRepeatTicks;
std::uint8_t& DisplayResetPending = Shell.DisplayResetPending;
std::uint8_t& DisplayResetRunning = Shell.DisplayResetRunning;
std::uint8_t& LogoDone = Shell.LogoDone;
std::uint32_t& FireHeld = Shell.FireHeld;
std::uint32_t& ReloadHeld = Shell.ReloadHeld;
std::uint8_t& FireHeldLast = Shell.FireHeldLast;
std::uint8_t& ReloadHeldLast = Shell.ReloadHeldLast;
std::uint8_t& StatusCheckDue = Shell.StatusCheckDue;
std::uint8_t& LevelLoading = Shell.LevelLoading;
std::uint8_t& SkipLoaderFrame = Shell.SkipLoaderFrame;
std::uint8_t& LevelActionRunning = Shell.LevelActionRunning;

void StartFade(std::int32_t action) {
  Shell.GameState = kStateFadeOut;
  Shell.FadeAction = action;
  Shell.FadeStep = 0;
}

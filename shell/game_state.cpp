// The game state group and its reset.
#include "shell/game_state.h"

#include "world/play/state.h"

ShellState Shell;

namespace shell {

void RenewShellState() {
  Shell = ShellState{};
  play::RenewShellPlayFlags();
}

void StartFade(std::int32_t action) {
  Shell.GameState = kStateFadeOut;
  Shell.FadeAction = action;
  Shell.FadeStep = 0;
}

}  // namespace shell

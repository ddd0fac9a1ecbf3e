// The game state group, its reset, the fade start and the network round's frame rate.
#include "shell/game_state.h"

#include "graphics/frame_rate.h"
#include "world/play/game_options.h"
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

void SetNetFrameRateOnce() {
  if (WorldOptions.SinglePlayer || Shell.Clocks.StepCounter <= 10 || Shell.NetFrameRateSet) return;
  SetFrameRate(60);
  Shell.NetFrameRateSet = 1;
}

void ForgetNetFrameRate() { Shell.NetFrameRateSet = 0; }

}  // namespace shell

// The values play shares with the shell, the level rules and the network set-up, and the player slots.
#include "world/play/state.h"

PlayStateValues PlayState;

namespace play {

void RenewShellPlayFlags() {
  PlayState.ShellFlags = ShellPlayFlags{};
  PlayState.Round = PlayRound{};
}

std::int32_t GetPlayerSlot(std::int32_t playerId) { return playerId == -1 ? 3 : playerId; }

bool InNetGame() { return PlayState.IsNetHost || PlayState.IsNetClient; }

void RenewPlayState() { PlayState = PlayStateValues{}; }

}  // namespace play

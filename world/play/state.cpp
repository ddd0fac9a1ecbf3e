// The values play shares with the shell, the level rules and the network set-up, and the player slots.
#include "world/play/state.h"

#include "os/text.h"

PlayStateValues PlayState;

namespace play {

void RenewShellPlayFlags() {
  PlayState.ShellFlags = ShellPlayFlags{};
  PlayState.Round = PlayRound{};
}

std::int32_t GetPlayerSlot(std::int32_t playerId) { return playerId == -1 ? 3 : playerId; }

bool InNetGame() { return PlayState.IsNetHost || PlayState.IsNetClient; }

void RenewPlayState() { PlayState = PlayStateValues{}; }

void CountRoundSecondDown() {
  // The main thread sets the clock too: every clamped step is one exchange, so
  // neither thread's update is lost.
  std::int32_t cur = PlayState.RoundSeconds.load();
  while (cur > -1 && !PlayState.RoundSeconds.compare_exchange_weak(cur, cur - 1)) {}
}

void SetPeerName(std::int32_t slot, const char* name) { os::CopyText(PeerNames[slot], kPeerNameSize, name); }

void SetPlayerScore(std::int32_t slot, std::int32_t score) {
  if (slot == kPlayerSlotCount - 1)
    PlayState.HostScore = score;
  else if (slot >= 0 && slot < kPeerCount)
    PeerScores[slot] = score;
}

void RecordBestNetScore(std::int32_t score, const char* name) {
  PlayState.BestNetScore = score;
  os::CopyText(PlayState.BestNetScoreName, sizeof PlayState.BestNetScoreName, name);
}

}  // namespace play

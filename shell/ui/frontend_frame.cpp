// The front end's per-step logic and its sound and weapon glue.
#include "shell/ui/frontend_frame.h"

#include <cstring>

#include "net/event_transport.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/netui/network_setup.h"
#include "shell/timer_tick.h"
#include "shell/ui/screen_state.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "world/behaviour/state.h"
#include "world/play/state.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"

// Joins the front end to the sound, network, play and weapon code. FrontEnd keeps what must
// outlast a call: the state to return to after the boss screen and the marks that let a jingle
// play once. Hooks set through SetFrontEndHooks supply what other modules know, such as whether a
// weapon is loaded. EnterBossScreen and LeaveBossScreen form a pair and must alternate, since one
// saves what the other restores and both toggle the music pause.
FrontEndState FrontEnd;

namespace ui {

namespace {

struct State {
  FrontEndHooks links{};
};
State g;
// Refers into g, so RenewFrontEnd clears the hooks as well and they have to be set again after it.
FrontEndHooks& g_links = g.links;

constexpr int kMusicChannelA = 5, kMusicChannelB = 6;

// The mark is set before the state test, so a jingle skipped in kStateLoadPassing counts as played
// and does not come later. The music is ducked to a fifth: a MusicVolume of 100 becomes 20.
void PlayJingle(std::uint8_t& played, const char* name, int seconds) {
  if (played) return;
  played = 1;
  if (Shell.GameState == kStateLoadPassing) return;
  StartMusicNow(name);
  DuckMusic(SoundSettings.MusicVolume / 5, seconds);
}

void PlayMenuVoice(std::int32_t voice) {
  if (voice >= 0) (void)PlayVoice(voice, SoundSettings.SoundVolume, 127, 0);
}

bool Owned(std::int32_t weapon) { return shooting::IsWeaponOwned(weapon); }
// Without a hook no weapon counts as loaded, and SelectNextUsableWeapon then ends at weapon 1.
bool Loaded(std::int32_t weapon) { return g_links.weaponLoaded && g_links.weaponLoaded(weapon); }

}  // namespace

void RenewFrontEnd() {
  FrontEnd = FrontEndState{};
  g = State{};
}

void SetFrontEndHooks(const FrontEndHooks& links) { g_links = links; }
const FrontEndHooks& GetFrontEndHooks() { return g_links; }

// The round does not end at once: the game goes into the fade-out from step 0, and FadeAction
// names what follows it. The peers are marked not ready before they are forgotten.
void LeaveNetworkRound() {
  play::SetAllPeersReady(false);
  Transport.SettingsReceived = 0;
  Transport.ReadyPending = 0;
  Transport.StartPending = 1;
  Shell.GameState = kStateFadeOut;
  Shell.FadeStep = 0;
  Shell.FadeAction = kFadeEnterMenuLevelWithMusic;
  StopAllSounds();
  netui::ResetSetupCloseStep();
  Screens.NetCloseRunning = 1;
  play::ForgetPeers();
}

void EnterBossScreen() {
  // Saved before GameState is overwritten; a second entry without leaving would save kStateBoss as
  // the state to return to.
  FrontEnd.BossSavedState = Shell.GameState;
  FrontEnd.BossSavedOverlay = PlayState.MenuOverlay;
  Shell.GameState = kStateBoss;
  play::ShowMenuOverlay();
  (void)SetSoundVolume(GameMusic.CurrentMusicChannel, 0);
  ToggleSoundPause(kMusicChannelB);
  ToggleSoundPause(kMusicChannelA);
  shell::SyncTimerView();
}

// Entering set only the channel's volume to 0 and did not write MusicLevel5 or MusicLevel6, so the
// level to restore is read from the one that belongs to the current channel.
void LeaveBossScreen() {
  play::RestoreMenuOverlay(FrontEnd.BossSavedOverlay);
  Shell.GameState = FrontEnd.BossSavedState;
  ToggleSoundPause(kMusicChannelA);
  ToggleSoundPause(kMusicChannelB);
  (void)SetSoundVolume(GameMusic.CurrentMusicChannel,
                       GameMusic.CurrentMusicChannel == kMusicChannelA ? GameMusic.MusicLevel5 : GameMusic.MusicLevel6);
  shell::SyncTimerView();
}

void QueueBossPause(bool entering) {
  const std::int32_t slot = play::GetPlayerSlot(PlayState.LocalPlayerId);
  // A local player without a valid slot counts as not paused, and the range test keeps the array
  // index valid.
  const bool paused = slot >= 0 && slot < kPlayerSlotCount && PlayerPaused[slot] != 0;
  if (entering) {
    FrontEnd.BossPlayerWasPaused = paused ? 1 : 0;
    net::QueuePauseState(PlayState.LocalPlayerId, 1, 0);
  } else if (!FrontEnd.BossPlayerWasPaused) {
    net::QueuePauseState(PlayState.LocalPlayerId, 0, 0);
  }
}

void StopAllSounds() {
  // Stopped sounds must not come back when the menu's pause ends.
  std::memset(PausedVoiceMarks, 0, sizeof PausedVoiceMarks);
  std::memset(PausedChannelMarks, 0, sizeof PausedChannelMarks);
  // The kVoiceHandle bit tells voice n from channel n, which the next loop passes bare. Neither
  // loop names music channels 5 and 6.
  for (int n = 1; n < kSoundVoiceCount; ++n) StopSound(n | kVoiceHandle);
  for (int ch = 1; ch <= 3; ++ch) StopSound(ch);
  GameMusic.AlarmPlaying = 0;
  BehaviourValues.Round.MultiplierActive = 0;
  if (g_links.requestHudFlash) g_links.requestHudFlash();
}

void SetMusicChannelVolume(std::int32_t volume) {
  // A reference, so the write below lands in the fade record itself. For volume 0 the record holds
  // 1 while the channel really gets 0.
  std::int32_t& level = GameMusic.CurrentMusicChannel == kMusicChannelB ? GameMusic.MusicLevel6 : GameMusic.MusicLevel5;
  // A level of 0 marks a stopped or starting channel: the fade brings it up itself.
  if (level <= 0) return;
  // Kept at 1 or more, since the fade would take 0 for a stopped channel and start its tune again.
  level = volume > 0 ? volume : 1;
  (void)SetSoundVolume(GameMusic.CurrentMusicChannel, volume);
}

void StopWeaponLoopSound(std::int32_t weapon) {
  // The range test guards the table index; for other numbers only the loop mark is cleared.
  if (weapon >= 1 && weapon <= kWeaponCount) StopSound(WeaponSoundSet[weapon].shot);
  Shot.WeaponLoopPlaying = 0;
}

void PlayHighScoreEntryJingle() { PlayJingle(FrontEnd.EntryJinglePlayed, "HIENTRY.PCM", 8); }
void PlayHighScoreFirstJingle() { PlayJingle(FrontEnd.FirstJinglePlayed, "HIFIRST.PCM", 10); }
void ResetHighScoreJingles() { FrontEnd.EntryJinglePlayed = FrontEnd.FirstJinglePlayed = 0; }

// Kinds 1 and 2 share the first voice and kind 4 has the second; other kinds, and negative voice
// numbers, are silent.
void OnMenuSound(std::int32_t kind) {
  if (kind == 1 || kind == 2)
    PlayMenuVoice(MenuItemVoices[0]);
  else if (kind == 4)
    PlayMenuVoice(MenuItemVoices[1]);
}

// The search starts at 2 each time, not after `current`: with current 5 and weapons 2 and 6 usable
// it returns 2. Weapon 1 is the fallback and is not tested for being owned or usable.
std::int32_t NextUsableWeapon(std::int32_t current, bool (*owned)(std::int32_t), bool (*usable)(std::int32_t)) {
  for (std::int32_t w = 2; w <= 6; ++w)
    if (w != current && owned(w) && usable(w)) return w;
  return 1;
}

void SelectNextUsableWeapon() {
  shooting::RequestWeaponSwitch(NextUsableWeapon(PlayState.CurrentWeapon, Owned, Loaded));
}

}  // namespace ui

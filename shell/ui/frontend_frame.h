// The front end's small glue: leaving a network round, the boss screen, stopping
// every sound, the high-score jingles, the menu's sounds and the weapon choice.
#pragma once
#include <cstdint>

struct FrontEndState {
  std::int32_t BossSavedState = 0;
  std::uint8_t BossSavedOverlay = 0;
  std::uint8_t BossPlayerWasPaused = 0;  // the local player was paused when the boss screen came
  std::uint8_t EntryJinglePlayed = 0;
  std::uint8_t FirstJinglePlayed = 0;
};
extern FrontEndState FrontEnd;

namespace ui {

void RenewFrontEnd();

}  // namespace ui

// What the glue asks of the weapon board, the HUD and the network. Null entries
// do nothing and answer 0.
struct FrontEndHooks {
  bool (*weaponLoaded)(std::int32_t weapon);  // rounds in the clip, or a clip left
  void (*requestHudFlash)();
  void (*updateNetworkSetup)();
};

namespace ui {

void SetFrontEndHooks(const FrontEndHooks& links);
const FrontEndHooks& GetFrontEndHooks();

void LeaveNetworkRound();
void EnterBossScreen();
void LeaveBossScreen();
// The boss key's pause for the other players, after entering or leaving: entering
// pauses the local player, leaving unpauses it unless it was paused before.
void QueueBossPause(bool entering);
void StopAllSounds();
// The menu's music level for the channel that plays now, and its fade record.
void SetMusicChannelVolume(std::int32_t volume);
// The weapon's looping shot voice stopped, and the loop marked as not playing.
void StopWeaponLoopSound(std::int32_t weapon);
void PlayHighScoreEntryJingle();
void PlayHighScoreFirstJingle();
// A new game may play each jingle once more.
void ResetHighScoreJingles();
void OnMenuSound(std::int32_t kind);
// Weapons 2..6 in order: the first that is not `current`, is owned and usable;
// else weapon 1.
std::int32_t NextUsableWeapon(std::int32_t current, bool (*owned)(std::int32_t), bool (*usable)(std::int32_t));
void SelectNextUsableWeapon();

}  // namespace ui

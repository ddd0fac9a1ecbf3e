// The menu command dispatcher: keys and clicks into menu input, and the codes
// the menus return into their effects, one call late and exactly once.
#pragma once
#include <cstdint>

#include "shell/timer_tick.h"  // SceneFadeInCountdown

// The dispatcher's named values: start-up state and reset in one definition.
struct MenuCommandValues {
  std::uint32_t MenuEvent = 0;
  std::uint16_t MenuInput = 0;
  std::uint32_t PointerInput = 0;
  std::uint8_t MenuOpen = 0;
  std::uint8_t HighScoreBoardOpen = 0;
  std::uint64_t IdleDeadline = 0;
  std::uint8_t AttractPending = 0;
  std::uint64_t AttractDeadline = 0;
  std::uint8_t LeftHeldLastCall = 0;
  std::uint8_t ValueItemHeld = 0;
  // The main menu's set ("Menu_00") is open, else the in-game set ("iMenu_00").
  std::uint8_t InMainMenu = 1;
};
extern MenuCommandValues MenuCommands;

constexpr std::uint64_t kIdleSteps = 2700;
constexpr std::uint64_t kAttractDelay = 90;

// What the dispatcher reads of and asks from the shell, the round flow, the
// overlays, the display switch and the network set-up. Entries left null read
// as 0 and do nothing, so the dispatcher runs with only the links a caller installs.
struct MenuCommandHooks {
  std::uint64_t (*stepCounter)();
  std::int32_t (*gameState)();
  void (*startFade)(std::int32_t action);  // GameState 9, FadeStep 0, FadeAction
  std::int32_t (*gameMode)();
  void (*setGameMode)(std::int32_t mode);
  bool (*levelLoading)();
  bool (*introPlaying)();
  std::int32_t (*netSetupState)();
  void (*setNetSetupState)(std::int32_t state);
  bool (*creditsShown)();
  bool (*fullScreen)();
  std::int32_t (*screenWidth)();
  void (*setReturnToLobby)(bool on);
  void (*newGameFromMenu)();
  void (*openHighScoreOverlay)(std::int32_t variant);
  void (*openCreditsOverlay)();
  void (*leaveNetworkRound)();
  void (*stopAllSounds)();
  void (*switchTo800x600)();
  void (*switchTo640x480)();
  void (*openNameEntryDialog)(const char* caption, char* text, std::int32_t limit);
  void (*resetSessionClose)();
  void (*resetSubmission)();
  void (*loadNetGameOptions)();
  void (*queuePauseState)(std::int32_t flag);
  void (*setMusicChannelVolume)(std::int32_t volume);
  void (*setGraphicsDetail)(std::int32_t level);
  void (*setShadows)(bool on);
};

namespace shell {

void SetMenuCommandHooks(const MenuCommandHooks& links);
const MenuCommandHooks& GetMenuCommandHooks();

// True for the 23 key-binding paths on which the arrows do not step.
bool IsArrowExemptItem(std::uint32_t path);
void DispatchMenuCommand();
// The effect of one code, for the shell's own callers and tests.
void ActOnMenuEvent(std::uint32_t event);

void RenewMenuCommands();

}  // namespace shell

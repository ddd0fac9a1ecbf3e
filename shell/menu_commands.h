// The menu command dispatcher: keys and clicks into menu input, and the codes
// the menus return into their effects, one call late and exactly once.
#pragma once
#include <cstdint>

#include "shell/timer_tick.h"  // SceneFadeInCountdown

extern std::uint32_t MenuEvent;
extern std::uint16_t MenuInput;
extern std::uint32_t PointerInput;
extern std::uint8_t MenuOpen;
extern std::uint8_t HighScoreBoardOpen;
extern std::uint64_t IdleDeadline;
extern std::uint8_t AttractPending;
extern std::uint64_t AttractDeadline;
extern std::uint8_t LeftHeldLastCall;
extern std::uint8_t ValueItemHeld;
// The main menu's set ("Menu_00") is open, else the in-game set ("iMenu_00").
extern std::uint8_t InMainMenu;

constexpr std::uint64_t kIdleSteps = 2700;
constexpr std::uint64_t kAttractDelay = 90;

// What the dispatcher reads of and asks from the shell, the round flow, the
// overlays, the display switch and the network set-up. Entries left null read
// as 0 and do nothing, so each lands with the issue that builds it.
struct MenuCommandLinks {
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
void SetMenuCommandLinks(const MenuCommandLinks& links);

// True for the 23 key-binding paths on which the arrows do not step.
bool IsArrowExemptItem(std::uint32_t path);
void DispatchMenuCommand();
// The effect of one code (step 3), for the shell's own callers and tests.
void ActOnMenuEvent(std::uint32_t event);

void ResetMenuCommands();

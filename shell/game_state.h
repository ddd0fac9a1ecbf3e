// The top-level game state, the fade actions and the tick driver's counters and
// flags: one group with one reset, read by every layer above the engine.
#pragma once
#include <atomic>
#include <cstdint>

#include "world/play/state.h"  // LogicTick, MenuOverlay, CurrentLevel, GameMode

// GameState values (3 and 10 are not used).
enum : std::int32_t {
  kStateMainMenu = 0,
  kStateLogo = 1,
  kStateRound = 2,
  kStateNotice = 4,
  kStateLoading = 5,
  kStateSlideshow = 6,
  kStateLoadPassing = 7,
  kStateOverlay = 8,
  kStateFadeOut = 9,
  kStateBoss = 11,
  kStateFilm = 12,
};

// FadeAction values: what runs once a fade-out has drawn its 32 steps.
enum : std::int32_t {
  kFadeReturnToMainMenu = 1,
  kFadeReopenMainMenu = 2,
  kFadeEnterMenuLevelWithMusic = 3,
  kFadeLoadLevelThenIntro = 4,
  kFadeReloadLevelAndPlay = 5,
  kFadeStartAttractLevel = 6,
  kFadeExitSlideshow = 8,
};
constexpr std::int32_t kFadeSteps = 32;

// The states, fades and driver values, all of the main thread. LogicTick,
// MenuOverlay, CurrentLevel and GameMode are kept with the world's play values,
// and the flags play reads in ShellFlags (TickScale and the rest) and in its
// Round (RoundOver, InputBlocked).
// The driver's counters that start again with every level and round (ResetClocks).
struct ShellClocks {
  std::uint64_t StepCounter = 0;
  std::uint64_t LastPassTick = 0;        // LogicTick at the previous pass
  std::uint64_t MenuKeyRepeatTicks = 0;  // the key guard: UpdateCallCount it waits for
};
struct ShellState {
  std::int32_t GameState = kStateLogo;
  std::int32_t FadeAction = 0;
  std::int32_t FadeStep = 0;

  ShellClocks Clocks{};
  std::uint64_t NetCallCounter = 0;  // the network transport's call count

  std::uint8_t CatchUpMode = 0;
  std::int32_t PassCount = 0;
  std::int32_t PassesLeft = 0;
  std::uint8_t HoldThisCall = 0;
  std::uint8_t HeldLastCall = 0;

  std::uint8_t UpdateGuard = 0;
  std::uint8_t DisplayResetPending = 0;
  std::uint8_t DisplayResetRunning = 0;
  std::uint8_t PrevMenuOverlay = 0;  // the overlay as the last call saw it

  std::uint8_t LogoDone = 0;
  std::uint8_t LogoHandedOver = 0;
  std::int32_t LogoHandOverCalls = 0;

  std::uint32_t FireHeld = 0;
  std::uint32_t ReloadHeld = 0;
  std::uint8_t FireHeldLast = 0;
  std::uint8_t ReloadHeldLast = 0;

  std::uint8_t StatusCheckDue = 0;
  std::uint8_t BossPausedBefore = 0;  // the local player was paused when the boss screen came up

  std::uint8_t LevelLoading = 0;        // a load runs: the loader's progress hook pumps messages
  std::uint8_t SkipLoaderFrame = 0;     // the pump runs no nested frame meanwhile (a screenshot)
  std::uint8_t LevelActionRunning = 0;  // a level action changes levels: the frame draws nothing

  std::uint8_t NetFrameRateSet = 0;  // a network round set the pacer's rate since the last display change
  std::int32_t SnowPhase = 0;        // LogicTick within the level's snow period
};
extern ShellState Shell;

namespace shell {

// Back to the start-up values, ShellFlags too.
void RenewShellState();

// The given names of the fields, for the code that reads them by name.

// Starts a fade-out that ends in the action.
void StartFade(std::int32_t action);

// A network round sets the pacer to 60 frames a second once, after its first
// 10 passes; a display change or a new page has it set again.
void SetNetFrameRateOnce();
void ForgetNetFrameRate();

}  // namespace shell

// A round of the demo game through the real main loop: the timer ticks as its
// thread would, every tick the loop pumps the window's messages and runs the
// driver with its frame, and the player's keys and mouse arrive as window events.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "os/window.h"
#include "platform/input.h"
#include "shell/frame_driver.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/main_loop_fixture.h"
#include "shell/timer_tick.h"
#include "shell/ui/overlays.h"
#include "shell/window_proc.h"
#include "support/window_input.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

#ifdef TRX_DEMO_DIR

namespace demo_game {

// USB usages of the keys the tests press.
constexpr std::int32_t kUsageTab = 43, kUsageEscape = 41, kUsageP = 19, kUsageLeft = 80;

class RoundLoopTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    // As start-up does: the front end's panels and links, the stored keys.
    ui::InstallFrontEndPanels();
    play::SetDefaultKeyBindings(WorldOptions.GameOptions);
    ASSERT_EQ(InitInput(window_, nullptr), 0);
    ASSERT_EQ(InitKeyboard(), 0);
    OnActivateInput(1);
  }
  void TearDown() override {
    window_input::Where() = {};
    os::ClearMessages();
    RenewInput();
    shell::RenewInputState();
    MainLoopTest::TearDown();
  }

  // One timer tick, then passes of the loop until the driver has run once.
  static void Tick() {
    shell::TimerTick();
    const std::uint64_t calls = PlayState.ShellFlags.UpdateCallCount;
    for (int i = 0; i < 200 && PlayState.ShellFlags.UpdateCallCount == calls; ++i) shell::RunMainLoopPass();
  }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // Ticks until `done`; false when `limit` ticks went by first.
  static bool TickUntil(bool (*done)(), int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }

  static void Move(std::int32_t x, std::int32_t y) { window_input::Move(x, y); }
  // As the window reports it, at the pointer's position.
  static void Button(bool down, std::int32_t button = 1) { window_input::Button(down, button); }
  // A press held for two ticks at (x, y), then released.
  static void Click(std::int32_t x, std::int32_t y) {
    Move(x, y);
    Button(true);
    Ticks(2);
    Button(false);
    Tick();
  }
  static void Key(std::int32_t usage, bool down) { window_input::Key(usage, down); }
  // A key pressed for two ticks.
  static void Tap(std::int32_t usage) {
    Key(usage, true);
    Ticks(2);
    Key(usage, false);
    Tick();
  }

  // Past the start logo into the main menu over its living level.
  static bool ReachMainMenu() {
    Shell.GameState = kStateLogo;
    Shell.LogoDone = 1;
    return RunUntil(
        [] { return Shell.GameState == kStateMainMenu && PlayState.CurrentLevel == kMenuLevel && !Shell.LevelLoading; },
        60);
  }
  // A new game of game mode `mode` from the main menu, until its round of level 5
  // plays; `seconds` other than 0 the round's length, as a tuning file gives it.
  static bool StartLevelFive(std::int32_t mode, std::int32_t seconds = 0) {
    if (!ReachMainMenu()) return false;
    PlayState.GameMode = mode;
    Move(320, 240);
    shell::NewGame();
    if (seconds) Timer.LevelSeconds[5] = seconds;
    return TickUntil(
        [] {
          return Shell.GameState == kStateRound && PlayState.CurrentLevel == 5 && !Shell.LevelLoading &&
                 !PlayState.ShellFlags.RoundPaused && !PlayState.MenuOverlay;
        },
        3000);
  }
};

}  // namespace demo_game

#endif

// The window procedure driven with translated events, no windowing system:
// activation, minimising, the close request, mouse, keys and Alt+Enter, and the
// cursor test of the play area.
#include "shell/window_proc.h"

#include <gtest/gtest.h>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "net/event_transport.h"
#include "os/window.h"
#include "platform/input.h"
#include "platform/tasks.h"
#include "shell/game_state.h"
#include "shell/startup.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/overlays.h"
#include "world/play/apply_events.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace {

// Feeds translated input events to the os layer, takes the messages they turn into and hands each
// to MainWindowProc, as a message loop would. The results are read from the globals the procedure
// writes: input, menu, pacer, task and shell state. Send carries that path, and Key and Event only
// build the event for it. Much state lasts from one event to the next, so the order of events
// within a test matters.
constexpr std::int32_t kUsageEscape = 41, kUsageEnter = 40, kUsageAlt = 226, kUsageF10 = 67, kUsageA = 4;

class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Old messages and input state go first; input is then set up and made active, so that keys
    // register from the first event.
    Reset();
    (void)InitInput(nullptr, nullptr);
    (void)InitKeyboard();
    OnActivateInput(1);
    (void)InitTasks();
  }
  void TearDown() override {
    RenewTasks();
    Reset();
  }
  static void Reset() {
    os::ClearMessages();
    RenewInput();
    shell::RenewInputState();
    shell::RenewShellState();
    shell::RenewStartupValues();
    DisplayManager.DisplayFlags = 0;
    DisplayManager.DisplayDepth = 0;
  }
  // Feeds one event, hands every message it made to the procedure and returns
  // the last answer.
  static int Send(const os::InputEvent& e) {
    // One event may make several messages or none. The last answer counts, and it is 0 if there
    // was no message. A Quit is noted here and never reaches the procedure, so it leaves the
    // answer as it was.
    os::FeedInputEvent(e);
    int answer = 0;
    os::Message m;
    while (os::TakeMessage(&m)) {
      if (m.kind == os::MessageKind::Quit) {
        quit_posted = true;
        continue;
      }
      answer = shell::MainWindowProc(m);
    }
    return answer;
  }
  static int Key(std::int32_t usage, bool down) {
    os::InputEvent e;
    e.kind = os::InputEventKind::Key;
    e.scancode = usage;
    e.down = down;
    const int answer = Send(e);
    if (!down) PollInput();  // a pass polls between two keys
    return answer;
  }
  static int Event(os::InputEventKind kind, std::int32_t x = 0, std::int32_t y = 0, std::int32_t button = 0,
                   bool down = false) {
    os::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    e.down = down;
    return Send(e);
  }
  // Reset does not clear this, so a test that reads it sets it to false first.
  static inline bool quit_posted = false;
};

TEST_F(WindowProcTest, FocusAndMinimiseStopAndRestartTheGame) {
  const struct {
    os::InputEventKind kind;
    std::uint32_t active, paused;
  } rows[] = {
      {os::InputEventKind::FocusGained, 1, 0}, {os::InputEventKind::FocusLost, 0, 1},
      {os::InputEventKind::FocusGained, 1, 0}, {os::InputEventKind::Minimized, 0, 1},
      {os::InputEventKind::Restored, 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.kind));
    // Set to something other than 0, so that the zeroes checked after a restart must come from the
    // event.
    FramePacer.LastPresentTime = FramePacer.LastTickTime = 12345;
    Key(kUsageA, true);
    PollInput();
    // The event names the A key by its usage, 4, but KeyDown takes the scan code, 0x1E. After a
    // row that stopped the game the key need not register, hence the second condition.
    ASSERT_TRUE(KeyDown(0x1E) || !Input.AppActive);
    Event(r.kind);
    EXPECT_EQ(Input.AppActive, r.active);
    EXPECT_EQ(shell::IsAppActive(), r.active != 0);
    EXPECT_EQ(TaskLayer.TasksPaused.load(), r.paused);
    if (r.paused) {
      EXPECT_FALSE(KeyDown(0x1E));  // the input is released with its state
    } else {
      EXPECT_EQ(FramePacer.LastPresentTime, 0u);  // the pacer resynchronises
      EXPECT_EQ(FramePacer.LastTickTime, 0u);
    }
    // Lets the key go, so that the next row's press is a new one.
    Key(kUsageA, false);
    PollInput();
  }
}

// In a network round, losing the window pauses the local player once and sends
// the pause at once; coming back does not unpause, and a paused player is left alone.
TEST_F(WindowProcTest, LosingTheWindowInANetworkRoundPausesTheLocalPlayerOnce) {
  play::RenewGameEvents();
  net::RenewEventTransport();
  play::RenewPlayState();
  WorldOptions.SinglePlayer = 0;
  PlayState.IsNetHost = 1;
  PlayState.LocalPlayerId = -1;
  Shell.GameState = kStateRound;
  // The key-repeat limit is set 60 calls ahead of this count: 500 + 60 = 560.
  PlayState.ShellFlags.UpdateCallCount = 500;
  Event(os::InputEventKind::FocusGained);
  Event(os::InputEventKind::FocusLost);
  EXPECT_EQ(PlayState.MenuOverlay, 1);
  EXPECT_EQ(Shell.Clocks.MenuKeyRepeatTicks, 560u);
  EXPECT_EQ(Info.kind, kMessagePaused);
  // The event has already left the local queue for the apply queue, without waiting for a later
  // pass.
  EXPECT_EQ(GameEvents.LocalEventQueue.count, 0);
  ASSERT_EQ(GameEvents.ApplyQueue.count, 1);
  EXPECT_EQ(GameEvents.ApplyQueue.events[0].type, iChangePauseState);
  // With LocalPlayerId at -1 the event names player 3; the 1 in b is the pause.
  EXPECT_EQ(GameEvents.ApplyQueue.events[0].a, 3);
  EXPECT_EQ(GameEvents.ApplyQueue.events[0].b, 1);
  // Only applying the event marks the player as paused. The second loss of focus below relies on
  // that mark to add no event.
  play::ApplyEvents();
  EXPECT_EQ(PlayerPaused[3], 1u);
  Event(os::InputEventKind::FocusGained);
  Event(os::InputEventKind::FocusLost);
  EXPECT_EQ(GameEvents.ApplyQueue.count + GameEvents.LocalEventQueue.count, 0);
  EXPECT_EQ(PlayerPaused[3], 1u);
  // Reset does not cover the options, events, transport or info panel, so they are put back here.
  WorldOptions.SinglePlayer = 1;
  PlayState.IsNetHost = 0;
  play::RenewGameEvents();
  net::RenewEventTransport();
  play::RenewPlayState();
  ui::RenewInfoPanel();
}

TEST_F(WindowProcTest, CloseIsRefusedOnlyWhileNotAllowed) {
  Input.CloseAllowed = 0;
  quit_posted = false;
  // The answer 1 refuses the close and posts nothing; with closing allowed the answer is 0 and a
  // Quit follows.
  EXPECT_EQ(Event(os::InputEventKind::CloseRequested), 1);
  EXPECT_FALSE(quit_posted);
  Input.CloseAllowed = 1;
  EXPECT_EQ(Event(os::InputEventKind::CloseRequested), 0);
  EXPECT_TRUE(quit_posted);
}

TEST_F(WindowProcTest, MouseMotionAndButtons) {
  // The bounds the pointer is held to: -30 becomes 0, 700 becomes 479 and 900 becomes 639.
  SpriteObjectSettings.ScreenWidth = 640;
  SpriteObjectSettings.ScreenHeight = 480;
  // The rows are one continuous sequence with no reset between them. Button 1 sets bit 1 and
  // button 3 sets bit 2, so both held give 3. A button event does not move the pointer: those at
  // (0, 0) leave it at (639, 0).
  const struct {
    bool readFirst;  // a pass read the buttons before this event
    os::InputEventKind kind;
    std::int32_t x, y, button;
    bool down;
    std::int32_t mx, my;
    std::uint32_t buttons, left, right;
  } rows[] = {
      {false, os::InputEventKind::MouseMotion, 100, 200, 0, false, 100, 200, 0, 0, 0},
      {false, os::InputEventKind::MouseButton, 100, 200, 1, true, 100, 200, 1, 1, 0},
      {false, os::InputEventKind::MouseButton, 100, 200, 3, true, 100, 200, 3, 1, 2},
      // A held button lets the pointer leave the window: kept inside the view.
      {false, os::InputEventKind::MouseMotion, -30, 700, 0, false, 0, 479, 3, 1, 2},
      {false, os::InputEventKind::MouseMotion, 900, -1, 0, false, 639, 0, 3, 1, 2},
      {true, os::InputEventKind::MouseButton, 0, 0, 1, false, 639, 0, 2, 0, 2},
      {false, os::InputEventKind::MouseButton, 0, 0, 2, true, 639, 0, 2, 0, 2},  // the middle button sets nothing
      {false, os::InputEventKind::MouseButton, 0, 0, 3, false, 639, 0, 0, 0, 0},
      // A left press released before any pass read it stays held until one has.
      {false, os::InputEventKind::MouseButton, 0, 0, 1, true, 639, 0, 1, 1, 0},
      {false, os::InputEventKind::MouseButton, 0, 0, 1, false, 639, 0, 1, 1, 0},
      {true, os::InputEventKind::MouseMotion, 10, 10, 0, false, 10, 10, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " b" << r.button);
    // Tells the input that a pass has seen the buttons. In the last row this lets the held-back
    // release take effect with the next event, although that is only a motion.
    if (r.readFirst) shell::ButtonsReadByPass();
    Event(r.kind, r.x, r.y, r.button, r.down);
    EXPECT_EQ(InputLayer.MouseX, r.mx);
    EXPECT_EQ(InputLayer.MouseY, r.my);
    EXPECT_EQ(InputLayer.MouseButtons, r.buttons);
    EXPECT_EQ(PlayState.RawLeftButton, r.left);
    EXPECT_EQ(Input.RawRightButton, r.right);
  }
}

TEST_F(WindowProcTest, KeyWords) {
  Key(kUsageEscape, true);
  // The scan code fills the second and third bytes and the low byte is 1: Escape is 0x01 and Enter
  // 0x1C. Releasing the key clears the word.
  EXPECT_EQ(MenuModule.LastKeyMessage, 0x00010101u);
  Key(kUsageEscape, false);
  EXPECT_EQ(MenuModule.LastKeyMessage, 0u);
  Key(kUsageEnter, true);
  EXPECT_EQ(MenuModule.LastKeyMessage, 0x001C1C01u);
  Key(kUsageEnter, false);
  // F10 and Alt are swallowed and never become a key word.
  EXPECT_EQ(Key(kUsageF10, true), 1);
  EXPECT_EQ(MenuModule.LastKeyMessage, 0u);
  Key(kUsageF10, false);
  EXPECT_EQ(Key(kUsageAlt, true), 1);
  Key(kUsageEscape, true);
  // Escape makes no key word while Alt is held.
  EXPECT_EQ(MenuModule.LastKeyMessage, 0u);
  Key(kUsageEscape, false);
  Key(kUsageAlt, false);
}

TEST_F(WindowProcTest, AltEnterSwitchesTheDisplayOnlyAfterTheLogo) {
  // Both conditions are needed: the logo is done and the display has a depth. Only the middle row
  // meets them.
  const struct {
    std::uint8_t logoDone;
    std::int32_t depth;
    std::uint8_t pending;
  } rows[] = {{0, 16, 0}, {1, 16, 1}, {1, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.logoDone) << " " << r.depth);
    // Cleared for each row, so that a request from the row before cannot pass for a new one.
    Shell.DisplayResetPending = 0;
    Shell.LogoDone = r.logoDone;
    DisplayManager.DisplayDepth = r.depth;
    Key(kUsageAlt, true);
    Key(kUsageEnter, true);
    Key(kUsageEnter, false);
    Key(kUsageAlt, false);
    EXPECT_EQ(Shell.DisplayResetPending, r.pending);
    // Enter alone does nothing to the display.
    Shell.DisplayResetPending = 0;
    Key(kUsageEnter, true);
    Key(kUsageEnter, false);
    EXPECT_EQ(Shell.DisplayResetPending, 0);
  }
}

TEST_F(WindowProcTest, ButtonsHeldOutsideThePlayAreaAreReleasedWithinTenCalls) {
  DisplayManager.DisplayFlags = kDisplayWindowed;
  Event(os::InputEventKind::MouseMotion, 50, 50);
  // The cursor test need not act on every call; ten calls are enough for it to have run.
  for (int i = 0; i < 10; ++i) shell::TrackCursorInClient();
  EXPECT_EQ(Input.CursorInClientArea, 1);
  Event(os::InputEventKind::MouseButton, 50, 50, 1, true);
  Event(os::InputEventKind::MouseButton, 50, 50, 3, true);
  // Moves the pointer out to the right with both buttons still down.
  Event(os::InputEventKind::MouseMotion, 700, 50);
  int calls = 0;
  // The cap of 20 ends the loop even if the buttons are never released.
  while (PlayState.RawLeftButton && calls < 20) {
    shell::TrackCursorInClient();
    ++calls;
  }
  EXPECT_LE(calls, 10);
  EXPECT_EQ(Input.RawRightButton, 0u);
  EXPECT_EQ(Input.CursorInClientArea, 0);
  // Full screen: always in the play area.
  DisplayManager.DisplayFlags = kDisplayFullScreen;
  // One call is enough here, although the pointer has not moved back.
  shell::TrackCursorInClient();
  EXPECT_EQ(Input.CursorInClientArea, 1);
}

TEST_F(WindowProcTest, DisplayChangeAsksForARemeasure) {
  // Cleared first, so that the 1 can only come from the display change.
  FramePacer.RemeasureRefresh = 0;
  Event(os::InputEventKind::DisplayChanged);
  EXPECT_EQ(FramePacer.RemeasureRefresh, 1u);
}

}  // namespace

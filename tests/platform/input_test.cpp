// Keyboard polling, press edges, characters and mouse-button edges.
#include <gtest/gtest.h>

#include "os/keyboard.h"
#include "platform/input.h"

namespace {

// Feeds synthetic key events and mouse states into the input layer and checks what its queries
// answer. A pushed event waits in the keyboard queue until PollInput takes it into the shared
// InputLayer state, which KeyDown, KeyPressed and the character functions then consult; GetLastKey
// is the exception and finds waiting events itself. Press edges depend on both polls and queries,
// so the order of the calls in each test is part of what it checks.
class Input : public ::testing::Test {
 protected:
  // The order is required: the keyboard cannot be set up before the input interface, and events
  // arrive only while the window counts as active.
  void SetUp() override {
    RenewInput();
    ASSERT_EQ(InitInput(nullptr, nullptr), 0);
    ASSERT_EQ(InitKeyboard(), 0);
    OnActivateInput(1);
  }
  // The state is global, so it is renewed after the shutdown and the next test does not inherit
  // keys or locks. Some tests have shut the layer down already, so a second shutdown must be
  // harmless.
  void TearDown() override {
    ShutdownInput();
    RenewInput();
  }
  static void Press(std::uint8_t scan) { os::PushKeyEvent(scan, true); }
  static void Release(std::uint8_t scan) { os::PushKeyEvent(scan, false); }
};

// The fixture has set up one keyboard already, so another attempt returns 1, the failure result.
TEST_F(Input, SecondKeyboardAndKeyboardBeforeInputFail) {
  EXPECT_EQ(InitKeyboard(), 1);
  ShutdownInput();
  RenewInput();
  EXPECT_EQ(InitKeyboard(), 1) << "no input interface yet";
}

// Both events are taken by the same poll, and the release comes last. The key ends up as it began,
// leaving neither a down state nor an edge.
TEST_F(Input, ATapWithinOnePollIsMissed) {
  Press(0x39);
  Release(0x39);
  PollInput();
  EXPECT_EQ(KeyDown(0x39), 0);
  EXPECT_EQ(KeyPressed(0x39), 0);
  EXPECT_EQ(InputLayer.KeyEdge[0x39], 0);
}

// The rows build on each other and must stay in order. Holding the key through further polls gives
// no new press; only the release in the fourth row lets the fifth report one again.
TEST_F(Input, AHeldKeyIsReportedOncePerPress) {
  // Each step: an event (0 none, +1 press, -1 release), a poll, then two queries.
  const struct {
    int event;
    std::uint8_t first, second;  // KeyPressed answers
    std::uint8_t down;           // KeyDown
  } steps[] = {
      {+1, 0x80, 0x80, 0x80},                                         // a new press: yes for every query of the tick
      {0, 0, 0, 0x80},                                                // the next poll forgets the reported press
      {0, 0, 0, 0x80},        {-1, 0, 0, 0}, {+1, 0x80, 0x80, 0x80},  // pressed again
  };
  int i = 0;
  for (const auto& s : steps) {
    if (s.event > 0) Press(0x1C);
    if (s.event < 0) Release(0x1C);
    PollInput();
    EXPECT_EQ(KeyPressed(0x1C), s.first) << "step " << i;
    EXPECT_EQ(KeyPressed(0x1C), s.second) << "step " << i;
    EXPECT_EQ(KeyDown(0x1C), s.down) << "step " << i;
    ++i;
  }
}

// The first key is still held when it is finally asked about, three polls later, and counts as a
// new press. The second is released before any query, and the poll that sees the release discards
// its press.
TEST_F(Input, AnUnaskedPressStaysPendingUntilRelease) {
  Press(0x01);
  PollInput();
  PollInput();
  PollInput();
  EXPECT_EQ(KeyPressed(0x01), 0x80);
  Release(0x01);
  Press(0x02);
  PollInput();
  Release(0x02);
  PollInput();
  EXPECT_EQ(KeyPressed(0x02), 0) << "released before anyone asked";
}

// Either physical key alone is enough to set its pseudo key. KeyPressed answers 0 for it even
// while KeyDown does not, so code that needs an edge has to ask for the physical keys.
TEST_F(Input, PseudoKeysCombineBothKeysAndHaveNoEdge) {
  const struct {
    std::uint8_t key, pseudo;
  } pairs[] = {{0x2A, 251}, {0x36, 251}, {0x38, 250}, {0xB8, 250}, {0x1D, 252}, {0x9D, 252}};
  for (const auto& p : pairs) {
    Press(p.key);
    PollInput();
    EXPECT_NE(KeyDown(p.pseudo), 0) << int(p.key);
    EXPECT_EQ(KeyPressed(p.pseudo), 0) << int(p.key);
    Release(p.key);
    PollInput();
    EXPECT_EQ(KeyDown(p.pseudo), 0) << int(p.key);
  }
}

TEST_F(Input, InactiveWindowReleasesKeysAndStopsPolling) {
  Press(0x11);
  PollInput();
  ASSERT_NE(KeyDown(0x11), 0);
  // Losing activation clears the key state at once, without a poll, so no key can appear stuck
  // while the window is in the background.
  OnActivateInput(0);
  EXPECT_EQ(KeyDown(0x11), 0);
  Press(0x12);  // the device is unacquired: nothing arrives
  PollInput();
  EXPECT_EQ(KeyDown(0x12), 0);
  // 2 activates just as 1 does in the fixture. Activation alone does not restore the key held
  // before; a fresh press event is needed.
  OnActivateInput(2);
  PollInput();
  EXPECT_EQ(KeyDown(0x11), 0) << "held through the switch: unseen until reported again";
  Press(0x11);
  PollInput();
  EXPECT_EQ(KeyPressed(0x11), 0x80);
}

TEST_F(Input, LastKeyIsFoundInsideTheKeyMessage) {
  // The window queues the event before its message; the message asks at once.
  Press(0x58);
  // No PollInput comes between the event and this query, so GetLastKey must fetch the waiting
  // event on its own.
  EXPECT_EQ(GetLastKey(), 0x58);
  Release(0x58);
  PollInput();
  EXPECT_EQ(GetLastKey(), 0);
  LockInput();
  Press(0x01);
  EXPECT_EQ(GetLastKey(), 0x01) << "asked while polling is locked";
  UnlockInput();
}

TEST_F(Input, CharactersAndTheirEdges) {
  const struct {
    std::uint8_t scan;
    bool shift;
    std::uint8_t ch;
  } cases[] = {
      {0x47, false, '7'}, {0x52, false, '0'}, {0x53, false, '.'}, {0xB5, false, '/'},
      {0x9C, false, 13},  {0x1E, false, 'a'}, {0x1E, true, 'A'},  {0x3B, false, 0},
  };
  for (const auto& c : cases) {
    // The shift key is queued ahead of the character key so that one poll sees both. They are
    // released together below, which leaves each row a clean start.
    if (c.shift) Press(0x2A);
    Press(c.scan);
    PollInput();
    EXPECT_EQ(LastChar(), c.ch) << int(c.scan);
    Release(c.scan);
    if (c.shift) Release(0x2A);
    PollInput();
    EXPECT_EQ(LastChar(), 0);
  }
  // This key is not released again. Once CharPressed has handed out its character, the other two
  // character queries find nothing either, although the key is still down.
  Press(0x10);
  PollInput();
  EXPECT_EQ(CharPressed(), 'q');
  EXPECT_EQ(CharPressed(), 0) << "reported once";
  EXPECT_EQ(TakeCharPressed(), 0);
  EXPECT_EQ(LastChar(), 0);
}

TEST_F(Input, MouseButtonEdgesArmOnAPollThatSawTheButtonUp) {
  // Button states are written straight into the layer. The poll with no button down arms the
  // edges, and the button that goes down afterwards counts as pressed until another poll has seen
  // it.
  InputLayer.MouseButtons = 0;
  PollInput();
  InputLayer.MouseButtons = 1;
  EXPECT_EQ(MouseButtonPressed(1), 1);
  EXPECT_EQ(MouseButtonPressed(1), 1) << "the same answer until the next poll";
  EXPECT_EQ(MouseButtonPressed(2), 0);
  PollInput();
  EXPECT_EQ(MouseButtonPressed(1), 0) << "the poll saw it down";
  // 3 means both buttons are down. The last poll saw only the first, so the second is still armed
  // and reports a press.
  InputLayer.MouseButtons = 3;
  EXPECT_EQ(MouseButtonPressed(2), 1);
  // Only the single-button masks 1 and 2 can be asked for. Zero, higher bits and all bits together
  // answer 0 even with both buttons down.
  for (std::uint32_t mask : {0u, 4u, 8u, 16u, 0xFFFFFFFFu}) EXPECT_EQ(MouseButtonPressed(mask), 0) << mask;
}

// The setters select with 1, 2 and 4 what GetMouseTuning reads at index 0, 1 and 2. Values out of
// range are ignored, not clamped: after 8.0, both 0.1 and 9.0 leave 8.0 in place.
TEST_F(Input, MouseTuningAcceptsOnlyItsRanges) {
  SetMouseSpeed(1, 8.0f);
  EXPECT_EQ(GetMouseTuning(0).speed, 8.0f);
  SetMouseSpeed(1, 0.1f);
  SetMouseSpeed(1, 9.0f);
  EXPECT_EQ(GetMouseTuning(0).speed, 8.0f);
  EXPECT_EQ(GetMouseTuning(1).speed, 1.0f);
  SetMouseThreshold(2, 1);
  EXPECT_EQ(GetMouseTuning(1).threshold, 4);
  SetMouseFactor(4, 0);
  EXPECT_EQ(GetMouseTuning(2).factor, 2.0f);
  SetMouseState(10, 20, 0, 2);
  EXPECT_EQ(InputLayer.MouseX, 10);
  EXPECT_EQ(InputLayer.MouseY, 20);
  EXPECT_EQ(InputLayer.MouseButtons, 2u);
}

// Queries must stay usable after the shutdown and answer 0, including one for joystick number 5.
TEST_F(Input, AfterShutdownPollsFindNothing) {
  ShutdownInput();
  Press(0x1E);
  PollInput();
  EXPECT_EQ(KeyDown(0x1E), 0);
  EXPECT_EQ(JoyButtonPressed(1, 0), 0);
  EXPECT_EQ(JoyButtonPressed(5, 0), 0);
  EXPECT_EQ(InitJoystick(1), 1) << "no game controllers";
}

}  // namespace

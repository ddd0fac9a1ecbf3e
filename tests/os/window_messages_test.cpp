// The message queue and the translation of window events into messages.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "os/keyboard.h"
#include "os/message_box.h"
#include "os/null/null_message_box.h"
#include "os/null/null_window.h"
#include "os/process.h"
#include "os/window.h"

namespace {

// Follows window events from FeedInputEvent into the message queue and out again through
// TakeMessage, with key events also reaching the keyboard's own queue. Messages posted by code, by
// other threads and by termination signals join the same stream, and the tests check their order
// and what survives a full queue or a new window. Queue and keyboard are process-wide, so the
// fixture empties the one and restarts the other around each test.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::ClearMessages();
    os::StartKeyboard();
  }
  void TearDown() override {
    os::StopKeyboard();
    os::ClearMessages();
  }
  // Takes messages until none is left, without waiting, and keeps their order. The tests compare
  // exact counts, so a stray message shows up as well.
  static std::vector<os::Message> Drain() {
    std::vector<os::Message> v;
    os::Message m;
    while (os::TakeMessage(&m)) v.push_back(m);
    return v;
  }
};

// Fields other than the kind keep their defaults; the tests fill in what matters.
os::InputEvent Ev(os::InputEventKind kind) {
  os::InputEvent e;
  e.kind = kind;
  return e;
}
os::InputEvent Button(int button, bool down, int x = 10, int y = 20) {
  os::InputEvent e = Ev(os::InputEventKind::MouseButton);
  e.button = button;
  e.down = down;
  e.x = x;
  e.y = y;
  return e;
}

TEST_F(MessagesTest, EventsBecomeMessages) {
  struct Case {
    os::InputEvent in;
    os::MessageKind kind;
    std::int32_t param;
  } cases[] = {
      {Ev(os::InputEventKind::FocusGained), os::MessageKind::Activate, 1},
      {Ev(os::InputEventKind::FocusLost), os::MessageKind::Activate, 0},
      {Ev(os::InputEventKind::Minimized), os::MessageKind::Minimize, 0},
      {Ev(os::InputEventKind::Restored), os::MessageKind::Restore, 0},
      {Ev(os::InputEventKind::CloseRequested), os::MessageKind::Close, 0},
      {Ev(os::InputEventKind::Quit), os::MessageKind::Close, 0},
      {Ev(os::InputEventKind::DisplayChanged), os::MessageKind::DisplayChange, 0},
      {Ev(os::InputEventKind::Exposed), os::MessageKind::Expose, 0},
      {Ev(os::InputEventKind::PointerLeft), os::MessageKind::MouseLeave, 0},
      {Ev(os::InputEventKind::PointerEntered), os::MessageKind::MouseEnter, 0},
  };
  // FeedInputEvent returns how many messages it queued. Quit and CloseRequested both arrive as
  // Close, and Activate carries 1 for focus gained and 0 for focus lost.
  for (const Case& c : cases) {
    EXPECT_EQ(os::FeedInputEvent(c.in), 1);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, c.kind);
    EXPECT_EQ(got[0].param, c.param);
  }
}

TEST_F(MessagesTest, MouseButtonsKeepTheirMask) {
  // Event buttons count 1 left, 2 middle, 3 right, 4 fourth. In a message, button names the one
  // that changed, while buttons is the mask of all held after the change.
  os::FeedInputEvent(Button(1, true));
  os::FeedInputEvent(Button(3, true));
  os::InputEvent move = Ev(os::InputEventKind::MouseMotion);
  move.x = 300;
  move.y = 200;
  os::FeedInputEvent(move);
  os::FeedInputEvent(Button(1, false));
  os::FeedInputEvent(Button(2, true));
  os::FeedInputEvent(Button(4, true));
  EXPECT_EQ(os::FeedInputEvent(Button(5, true)), 0);  // no bit for the fifth button
  auto got = Drain();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].kind, os::MessageKind::MouseDown);
  EXPECT_EQ(got[0].button, os::kMouseLeft);
  // Left went down first and is still held, so the second press reports both.
  EXPECT_EQ(got[1].buttons, os::kMouseLeft | os::kMouseRight);
  EXPECT_EQ(got[2].kind, os::MessageKind::MouseMove);
  EXPECT_EQ(got[2].x, 300);
  EXPECT_EQ(got[2].y, 200);
  EXPECT_EQ(got[2].buttons, os::kMouseLeft | os::kMouseRight);
  EXPECT_EQ(got[3].kind, os::MessageKind::MouseUp);
  // The released button has already left the mask of its own MouseUp.
  EXPECT_EQ(got[3].buttons, os::kMouseRight);
  EXPECT_EQ(got[4].button, os::kMouseMiddle);
  EXPECT_EQ(got[5].buttons, os::kMouseRight | os::kMouseMiddle | os::kMouseFourth);
  // Losing focus forgets the buttons held.
  os::FeedInputEvent(Ev(os::InputEventKind::FocusLost));
  os::FeedInputEvent(move);
  got = Drain();
  // The loss of focus and the move: right, middle and fourth were still held, yet the move must
  // report none, since their releases may go to another window.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].buttons, 0u);
}

TEST_F(MessagesTest, KeysGoToTheKeyboardFirstAndToTheQueue) {
  const std::uint8_t esc = os::ScanFromUsage(41);  // the Escape key's usage
  ASSERT_NE(esc, 0);
  os::InputEvent k = Ev(os::InputEventKind::Key);
  k.scancode = 41;
  k.keycode = 27;
  k.down = true;
  os::FeedInputEvent(k);
  k.repeat = true;
  os::FeedInputEvent(k);  // repeats reach the window, not the keyboard
  k.repeat = false;
  k.down = false;
  os::FeedInputEvent(k);
  os::KeyEvent keys[8];
  // Press, repeat and release make two keyboard events but three messages.
  ASSERT_EQ(os::ReadKeyEvents(keys, 8), 2);
  EXPECT_EQ(keys[0].scan, esc);
  EXPECT_EQ(keys[0].state, 0x80);
  EXPECT_EQ(keys[1].state, 0);
  auto got = Drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind, os::MessageKind::KeyDown);
  EXPECT_EQ(got[0].param, esc);
  // param2 carries a key word that KeyNameForKeyWord can read, so it must name the same key as the
  // scan code in param.
  EXPECT_STREQ(os::KeyNameForKeyWord(std::uint32_t(got[0].param2)), os::KeyName(esc));
  EXPECT_EQ(got[0].keycode, 27);
  // The event's scancode comes through as the usage, next to the translated scan code.
  EXPECT_EQ(got[0].usage, 41);
  EXPECT_TRUE(got[1].repeat);
  EXPECT_EQ(got[2].kind, os::MessageKind::KeyUp);
}

TEST_F(MessagesTest, WheelWithoutStepsIsDropped) {
  os::InputEvent w = Ev(os::InputEventKind::MouseWheel);
  EXPECT_EQ(os::FeedInputEvent(w), 0);
  w.wheelY = -2;
  EXPECT_EQ(os::FeedInputEvent(w), 1);
  // The sign survives: -2 steps arrive as param -2.
  auto got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].param, -2);
}

TEST_F(MessagesTest, PeekLeavesTakeRemovesInOrder) {
  os::Message m;
  EXPECT_FALSE(os::PeekMessage(&m));
  EXPECT_FALSE(os::TakeMessage(&m));
  os::Message a;
  a.kind = os::MessageKind::User;
  a.param = 1;
  (void)os::PostMessage(a);
  a.param = 2;
  (void)os::PostMessage(a);
  // Posted last, so this Quit waits its turn behind the two User messages.
  os::PostQuitMessage(7);
  ASSERT_TRUE(os::PeekMessage(&m));
  EXPECT_EQ(m.param, 1);
  // A second peek sees the same message, since peeking removes nothing.
  ASSERT_TRUE(os::PeekMessage(&m));
  EXPECT_EQ(m.param, 1);
  auto got = Drain();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].param, 2);
  EXPECT_EQ(got[2].kind, os::MessageKind::Quit);
  EXPECT_EQ(got[2].param, 7);
}

TEST_F(MessagesTest, AFullQueueRefusesAndKeepsWhatItHas) {
  os::Message a;
  a.kind = os::MessageKind::User;
  int accepted = 0;
  // More posts than the queue can hold. The exact capacity is left open; it only has to lie
  // between the bounds below.
  for (int i = 0; i < 2000; ++i) {
    a.param = i;
    accepted += os::PostMessage(a) ? 1 : 0;
  }
  EXPECT_GT(accepted, 100);
  EXPECT_LT(accepted, 2000);
  auto got = Drain();
  ASSERT_EQ(int(got.size()), accepted);
  EXPECT_EQ(got.front().param, 0);
  // Messages 0 to accepted - 1 are what remains, so a refused post pushes nothing out. The
  // keyboard queue does the opposite and drops its oldest events.
  EXPECT_EQ(got.back().param, accepted - 1);
}

TEST_F(MessagesTest, AQuitIsNeverLostToAFullQueue) {
  os::Message a;
  a.kind = os::MessageKind::MouseMove;
  int accepted = 0;
  // The count must exceed the queue's capacity, or the test would not reach the case it is about.
  for (int i = 0; i < 600; ++i) accepted += os::PostMessage(a) ? 1 : 0;
  ASSERT_LT(accepted, 600) << "the queue is full";
  os::PostQuitMessage(3);
  auto got = Drain();
  // One more than the queue accepted: the Quit finds room where an ordinary post was refused.
  ASSERT_EQ(int(got.size()), accepted + 1);
  EXPECT_EQ(got.back().kind, os::MessageKind::Quit) << "after the queued messages";
  EXPECT_EQ(got.back().param, 3);
  os::Message m;
  EXPECT_FALSE(os::PeekMessage(&m)) << "taken once";
}

// SIGTERM, SIGINT and SIGHUP become a Quit before anything queued, and wake a
// wait; while a box blocks the main thread they end the process at once.
TEST_F(MessagesTest, ATerminationSignalEndsTheProgram) {
  os::CatchTerminationSignals();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    std::thread t([sig] {
      // The pause gives the main thread time to enter the wait, so that the signal has to wake it.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ::kill(::getpid(), sig);
    });
    EXPECT_TRUE(os::WaitMessage(5000)) << "the wait wakes";
    t.join();
    os::Message a;
    a.kind = os::MessageKind::User;
    (void)os::PostMessage(a);
    os::Message m;
    // The User message was posted after the signal, so it is in the queue before this take; the
    // Quit must still come first.
    ASSERT_TRUE(os::TakeMessage(&m));
    EXPECT_EQ(m.kind, os::MessageKind::Quit) << sig;
    // Follows the shell's exit status for a process ended by a signal: SIGTERM is 15, so 143.
    EXPECT_EQ(m.param, 128 + sig);
    ASSERT_TRUE(os::TakeMessage(&m));
    EXPECT_EQ(m.kind, os::MessageKind::User) << "taken once";
    os::ClearMessages();
    // The request is spent here, so the next signal in the loop starts from a clean state.
    EXPECT_EQ(os::TerminationSignal(), 0);
  }
  // The threadsafe style runs the test binary afresh for the child instead of continuing from a
  // bare fork, which suits a test that starts threads. The child repeats this test up to the death
  // statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The signal arrives from within the shown box. Only a real death by SIGTERM passes; a child
  // that merely queued a Quit would reach exit(0) and fail.
  EXPECT_EXIT(
      {
        os::CatchTerminationSignals();
        os::null::SetWhileBoxShown([] { ::raise(SIGTERM); });
        os::MessageBox("text", "caption", os::BoxStyle{});
        std::fprintf(stderr, "survived the box\n");
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// Once the system has asked the program to end, a box waits for nobody: its text
// goes to standard error and the give-up answer comes back, so the shutdown goes on.
TEST_F(MessagesTest, ABoxAfterATerminationSignalShowsNothing) {
  os::CatchTerminationSignals();
  os::null::RenewMessageBoxes();
  // Scripted so that a box which was shown after all would answer Ok and differ from the give-up
  // answer.
  os::null::ScriptBoxAnswers({os::BoxAnswer::Ok});
  ::raise(SIGTERM);
  const os::BoxStyle style{os::BoxButtons::OkCancel, os::BoxIcon::Exclamation, nullptr, true};
  EXPECT_EQ(os::MessageBox("text", "caption", style), os::GiveUpAnswer(style.buttons));
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty()) << "a box was shown";
  os::ClearMessages();
  // The scripted Ok was never used, so the fake is renewed rather than left to answer a later box
  // with it.
  os::null::RenewMessageBoxes();
}

// A new window drops what was queued before it, but not the system's request to
// end that came while it was being made.
TEST_F(MessagesTest, ANewWindowKeepsATerminationRequest) {
  os::CatchTerminationSignals();
  os::Message a;
  a.kind = os::MessageKind::User;
  ASSERT_TRUE(os::PostMessage(a));
  ::raise(SIGTERM);
  os::WindowDesc d;
  os::Window* w = os::CreateAppWindow(d);
  ASSERT_NE(w, nullptr);
  const auto got = Drain();
  // Creating the window dropped the User message; what remains is the Quit made from the signal.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, os::MessageKind::Quit);
  EXPECT_EQ(got[0].param, 128 + SIGTERM);
  os::DestroyAppWindow(w);
}

TEST_F(MessagesTest, WaitReturnsForAPostFromAnotherThread) {
  // Nothing is queued, so the wait runs out after 5 ms and returns false.
  EXPECT_FALSE(os::WaitMessage(5));
  std::thread t([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    os::PostQuitMessage(0);
  });
  // Ends with the post after about 20 ms; the long limit only keeps a failure from hanging. The
  // message stays queued for the take below.
  EXPECT_TRUE(os::WaitMessage(5000));
  t.join();
  os::Message m;
  ASSERT_TRUE(os::TakeMessage(&m));
  EXPECT_EQ(m.kind, os::MessageKind::Quit);
}

TEST_F(MessagesTest, FakeWindowRemembersAndReportsFocus) {
  os::WindowDesc d;
  d.title = "T";
  d.width = 640;
  d.height = 480;
  os::Window* w = os::CreateAppWindow(d);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(os::CreateAppWindow(d), nullptr);  // one window at a time
  os::SetWindowClientSize(w, 800, 600);
  os::SetWindowPosition(w, 10, 20);
  os::Rect r;
  ASSERT_TRUE(os::GetWindowClientRect(w, &r));
  EXPECT_EQ(r.left, 10);
  // The edges are position plus size: 10 + 800 gives 810, and 20 + 600 gives 620.
  EXPECT_EQ(r.right, 810);
  EXPECT_EQ(r.bottom, 620);
  // Changes the focus state and also queues the Activate message that a real loss of focus would
  // bring.
  os::null::SetWindowFocused(false);
  EXPECT_FALSE(os::IsWindowFocused(w));
  os::Message m;
  ASSERT_TRUE(os::TakeMessage(&m));
  EXPECT_EQ(m.kind, os::MessageKind::Activate);
  EXPECT_EQ(m.param, 0);
  // Raised, the window takes the focus back, as the window manager would give it.
  os::RaiseAppWindow(w);
  EXPECT_TRUE(os::IsWindowFocused(w));
  EXPECT_EQ(os::null::WindowState().raised, 1);
  ASSERT_TRUE(os::TakeMessage(&m));
  EXPECT_EQ(m.kind, os::MessageKind::Activate);
  EXPECT_EQ(m.param, 1);
  os::DestroyAppWindow(w);
  os::RaiseAppWindow(w);  // a no-op without the window
  // The earlier raise was counted as 1; destroying the window reset the count, and the call after
  // it added nothing.
  EXPECT_EQ(os::null::WindowState().raised, 0);
  EXPECT_FALSE(os::GetWindowClientRect(w, &r));
  os::SetWindowTitle(w, "after");  // a no-op once the window is gone
  EXPECT_FALSE(os::null::WindowState().exists);
}

}  // namespace

// The dialogs drawn over the presented view by the real backend: on the dummy
// driver they draw, and in a real window under Xvfb they take typed keys and
// Enter, which the game's queue never sees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "os/dialogs.h"
#include "os/display.h"
#include "os/window.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/dialog_templates.h"
#include "support/xvfb_screen.h"
#include "tests/net_sdl/dialog_screen.h"

namespace {

// A window with a display, a primary and a red view to present.
struct Screen : trxtest::DialogScreen {
  // The colour matters: the test that reads screen pixels expects this view to show as #FF0000
  // where no dialog covers it.
  bool Open(bool visible) { return DialogScreen::Open("dialogs", visible, 0xF800); }
  bool OpenShown() { return DialogScreen::OpenShown("dialogs", 0xF800); }
};

using trxtest::ExpectNoFailuresInAChild;
using trxtest::Failures;

// The dialog model and the installed service are shared by the whole process, so each test starts
// from a renewed model and TearDown takes both away again.
class DialogWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    netui::RenewNetDialogs();
    netui::InstallDialogService();
  }
  void TearDown() override {
    netui::RenewNetDialogs();
    os::SetDialogSource({});
  }
};

TEST_F(DialogWindows, AnOpenDialogIsDrawnOverThePresentedView) {
  Screen s;
  ASSERT_TRUE(s.Open(false));
  ASSERT_TRUE(s.Frame(nullptr));
  // The count belongs to the last presented frame, so a frame has to come before each look at it.
  // This zero is the base for the counts below.
  EXPECT_EQ(os::LastDialogDraw().dialogs, 0);
  ASSERT_EQ(netui::OpenNameEntryDialog("", "Ann", 10), 0);
  ASSERT_TRUE(netui::OpenNetDialog(&NetDialogs.ConnectingDialog, "Connecting..."));
  ASSERT_TRUE(s.Frame(nullptr));
  EXPECT_EQ(os::LastDialogDraw().dialogs, 2);
  // Triangles are checked beside the count, so two dialogs that put out next to nothing would
  // fail.
  EXPECT_GT(os::LastDialogDraw().triangles, 20);
  // The two close in different ways, one destroyed from code and one cancelled by its key, and the
  // next frame must show neither.
  netui::DestroyNetDialog(&NetDialogs.ConnectingDialog);
  netui::DialogKey(kSlotNameEntry, os::kDialogKeyEscape);
  ASSERT_TRUE(s.Frame(nullptr));
  EXPECT_EQ(os::LastDialogDraw().dialogs, 0);
}

// The name entry is a narrow dialog in a large font: its caption in capitals
// and the widest captions of the other dialogs still show whole.
TEST_F(DialogWindows, ACaptionWiderThanItsDialogIsNotCut) {
  Screen s;
  ASSERT_TRUE(s.Open(false));
  ASSERT_EQ(netui::OpenNameEntryDialog("ENTER YOUR NAME", "Ann", 10), 0);
  ASSERT_TRUE(s.Frame(nullptr));
  // Checked first, because a frame with no dialog in it would have no cut captions either.
  EXPECT_EQ(os::LastDialogDraw().dialogs, 1);
  EXPECT_EQ(os::LastDialogDraw().captionsCut, 0);
  ASSERT_TRUE(netui::OpenNetDialog(&NetDialogs.ConnectingDialog, "WAITING FOR THE OTHER PLAYERS"));
  ASSERT_TRUE(s.Frame(nullptr));
  EXPECT_EQ(os::LastDialogDraw().dialogs, 2);
  EXPECT_EQ(os::LastDialogDraw().captionsCut, 0);
  netui::DestroyNetDialog(&NetDialogs.ConnectingDialog);
  netui::DialogKey(kSlotNameEntry, os::kDialogKeyEscape);
}

// Types a name with real X input and follows it through the edit, the Enter key and the answer.
// Both waits for input add up the key presses that the frames find in the game's queue, and that
// sum must stay zero.
std::string TypeIntoTheNameEntry() {
  Failures check;
  Screen s;
  if (!check(s.OpenShown(), "no window")) return check.text;
  check(netui::OpenNameEntryDialog("", "", 10) == 0, "no name entry");
  std::string middle, corner;
  // Waits up to 40 rounds of 50 ms. The corner must be red while the middle is not: a middle of
  // another colour alone could be a window that does not show the view yet. An empty middle keeps
  // the loop going too.
  for (int i = 0; i < 40 && (middle.empty() || middle == "#FF0000" || corner != "#FF0000"); ++i) {
    s.Frame(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    os::Rect client{};
    (void)os::GetWindowClientRect(s.window, &client);
    middle = test_support::ScreenPixel(client.left + 320, client.top + 240);
    corner = test_support::ScreenPixel(client.left + 10, client.top + 10);
  }
  check(corner == "#FF0000", "the view's corner shows " + corner);
  check(middle != "#FF0000" && !middle.empty(), "no dialog in the middle of the view");

  for (int i = 0; i < 5; ++i) s.Frame(nullptr);  // the edit takes the focus a frame after it is drawn
  os::Rect client{};
  (void)os::GetWindowClientRect(s.window, &client);
  const std::string xdo = "xdotool mousemove " + std::to_string(client.left + 320) + " " +
                          std::to_string(client.top + 240) + " click 1 type Bo >/dev/null 2>&1";
  check(std::system(xdo.c_str()) == 0, "xdotool failed");
  int gameKeys = 0;
  for (int i = 0; i < 60 && std::string(netui::DialogControlText(kSlotNameEntry, kIdNameEntryEdit)) != "Bo"; ++i) {
    s.Frame(&gameKeys);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  check(std::string(netui::DialogControlText(kSlotNameEntry, kIdNameEntryEdit)) == "Bo",
        std::string("the edit holds \"") + netui::DialogControlText(kSlotNameEntry, kIdNameEntryEdit) + "\"");
  check(std::system("xdotool key Return >/dev/null 2>&1") == 0, "xdotool failed");
  char name[20] = "";
  std::int32_t answer = 0;
  // An answer of 0 means there is no decision yet, so the entry is polled after each frame until
  // it answers or 60 frames are gone.
  for (int i = 0; i < 60 && answer == 0; ++i) {
    s.Frame(&gameKeys);
    answer = netui::PollNameEntryDialog(name, sizeof name);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  check(answer == 1, "the entry answered " + std::to_string(answer));
  check(std::string(name) == "Bo", std::string("the name is \"") + name + "\"");
  check(gameKeys == 0, std::to_string(gameKeys) + " keys reached the game");
  return check.text;
}

// Opens Network Options and clicks its players' combo box under the real
// pointer: the click focuses it and opens its drop-down.
bool OpenOptionsAndClickThePlayers(Screen& s, Failures& check) {
  // The caller owns the screen, so the window stays open after this returns. Later failures are
  // kept in check and still fail the test, but once the window is open the result tells only
  // whether the list got the focus.
  if (!check(s.OpenShown(), "no window")) return false;
  const char* texts[kOptionTextCount] = {"a", "b", "c", "d", "few", "some", "many"};
  check(netui::OpenNetworkOptionsDialog("Options", texts) == 0, "no options dialog");
  for (int i = 0; i < 20; ++i) {
    s.Frame(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Without this the check after the click would prove little: a list focused from the start would
  // pass even if the click missed.
  check(netui::DialogFocusedId(kSlotNetOptions) != kIdOptPlayers, "the players' list had the focus at once");
  const DialogTemplate& t = *netui::DialogTemplateOf(kSlotNetOptions);
  // The pointer's place adds up the window's client corner, the dialog's corner and the control's
  // own offset in pixels, with a little more to land inside the control.
  const DialogWindow& w = *NetDialogs.DialogManager.window[kSlotNetOptions];
  os::Rect client{};
  (void)os::GetWindowClientRect(s.window, &client);
  // The players' list sits at 13, 19 in dialog units.
  const int x = client.left + w.x + netui::DialogUnitsX(t, 13) + 20,
            y = client.top + w.y + netui::DialogUnitsY(t, 19) + 6;
  const std::string xdo =
      "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 >/dev/null 2>&1";
  check(std::system(xdo.c_str()) == 0, "xdotool failed");
  for (int i = 0; i < 60 && netui::DialogFocusedId(kSlotNetOptions) != kIdOptPlayers; ++i) {
    s.Frame(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return check(netui::DialogFocusedId(kSlotNetOptions) == kIdOptPlayers,
               "the click left the focus on " + std::to_string(netui::DialogFocusedId(kSlotNetOptions)));
}

// Presents frames until the condition holds, for at most about a second.
template <typename Pred>
void FramesUntil(Screen& s, Pred done) {
  // Gives no result when the frames run out, so the caller has to check the condition again. The
  // sleeps alone make 60 times 20 ms, or 1.2 s.
  for (int i = 0; i < 60 && !done(); ++i) {
    s.Frame(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A click on a combo box gives it the focus, and Down then steps its choice.
std::string ClickAComboBoxAndStepIt() {
  Failures check;
  Screen s;
  if (!OpenOptionsAndClickThePlayers(s, check)) return check.text;
  const DialogWindow& w = *NetDialogs.DialogManager.window[kSlotNetOptions];
  // This is a copy, while w goes on showing the live choice. The check wants exactly one step, so
  // from 2 it must be 3; a key taken twice would fail.
  const std::int32_t before = w.selections[4];
  check(std::system("xdotool key Down >/dev/null 2>&1") == 0, "xdotool failed");
  FramesUntil(s, [&] { return w.selections[4] != before; });
  check(w.selections[4] == before + 1, "Down left the players' choice at " + std::to_string(w.selections[4]));
  check(netui::DialogSlotOpen(kSlotNetOptions), "the dialog closed");
  return check.text;
}

// Escape with the drop-down open closes the drop-down only; the next one
// cancels the dialog.
std::string EscapeClosesAnOpenDropDownFirst() {
  Failures check;
  Screen s;
  if (!OpenOptionsAndClickThePlayers(s, check)) return check.text;
  // The helper returns as soon as the list has the focus, so the drop-down needs a wait of its
  // own.
  FramesUntil(s, [] { return os::LastDialogDraw().dropDownOpen; });
  // Goes no further without a drop-down: the first Escape would then have nothing to close but the
  // dialog.
  if (!check(os::LastDialogDraw().dropDownOpen, "the click opened no drop-down")) return check.text;
  check(std::system("xdotool key Escape >/dev/null 2>&1") == 0, "xdotool failed");
  // Either ending stops the wait, so an Escape that cancels the whole dialog is reported without
  // waiting out the frames.
  FramesUntil(s, [] { return !os::LastDialogDraw().dropDownOpen || !netui::DialogSlotOpen(kSlotNetOptions); });
  check(netui::DialogSlotOpen(kSlotNetOptions), "Escape cancelled the dialog");
  check(!os::LastDialogDraw().dropDownOpen, "the drop-down stayed open");
  check(std::system("xdotool key Escape >/dev/null 2>&1") == 0, "xdotool failed");
  FramesUntil(s, [] { return !netui::DialogSlotOpen(kSlotNetOptions); });
  check(!netui::DialogSlotOpen(kSlotNetOptions), "a second Escape left the dialog open");
  return check.text;
}

class DialogsUnderXvfb : public DialogWindows {
 protected:
  void SetUp() override {
    // The skip comes before the base SetUp, yet TearDown still runs in full, so it must work with
    // nothing set up.
    if (!test_support::PathExists("/usr/bin/Xvfb") || !test_support::HaveTool("import") ||
        !test_support::HaveTool("xdotool"))
      GTEST_SKIP() << "no Xvfb, screenshot tool or xdotool";
    DialogWindows::SetUp();
    // Pid 1234 gives display 534; the numbers stay within 500 to 899, apart from the chat test's
    // 100 to 499.
    ASSERT_TRUE(x.Start(500 + int(::getpid() % 400))) << "the X server did not start";
  }
  void TearDown() override {
    x.Stop();
    DialogWindows::TearDown();
  }
  test_support::XvfbScreen x;
};

// The fixture's display is up before the child starts, and the window and dialogs opened in the
// child end with it.
TEST_F(DialogsUnderXvfb, AClickFocusesAComboBoxAndDownStepsIt) { ExpectNoFailuresInAChild(ClickAComboBoxAndStepIt); }

TEST_F(DialogsUnderXvfb, EscapeClosesAnOpenDropDownBeforeTheDialog) {
  ExpectNoFailuresInAChild(EscapeClosesAnOpenDropDownFirst);
}

TEST_F(DialogsUnderXvfb, TypedKeysAndEnterGoToTheDialogOnly) { ExpectNoFailuresInAChild(TypeIntoTheNameEntry); }

}  // namespace

// The lobby's chat line in a real window under Xvfb: typed, sent with Enter,
// and then empty in the field too, so that new typing starts a new line and a
// second Enter does not send the old one again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "graphics/localised_text.h"
#include "net/session_layer.h"
#include "os/dialogs.h"
#include "os/display.h"
#include "os/window.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/dialog_templates.h"
#include "shell/netui/lobby.h"
#include "support/xvfb_screen.h"
#include "tests/net_sdl/dialog_screen.h"
#include "tests/net_sdl/loopback.h"

namespace {

// A shown window with a display and a view presented each frame.
struct Screen : trxtest::DialogScreen {
  bool Open() { return OpenShown("chat", 0x001F); }
};

// Counts exact matches over the whole list, so a line sent twice gives 2 and fails the checks for
// exactly 1.
int LinesSaying(const char* line) {
  int n = 0;
  for (int i = 0; i < NetDialogs.LocalChatDialog.lineCount; ++i)
    n += std::strcmp(NetDialogs.LocalChatDialog.lines[i], line) == 0;
  return n;
}

std::string Edit() { return netui::DialogControlText(kSlotLocalChat, kIdChatLine); }

// The host's lobby, alone, a frame a step, typed into from outside. What went wrong, a line each.
std::string TypeTwoLines() {
  // Failures pile up in check.text and the run goes on; it returns early only where later steps
  // would have no session, window or lobby to work on.
  trxtest::Failures check;
  net::NetStartup();
  SetDefaultLocalisedTexts();
  char16_t name[8];
  net::WidenText(name, "Host", 8);
  bool hosting = false;
  // Tries up to 200 ports in a row, within 33000 to 52999, from a start that depends on the
  // process: pid 1234 gives 6170, so 39170 comes first and then 39171. A port that cannot be
  // hosted on moves the loop on; a failed create ends the run.
  for (int i = 0; i < 200 && !hosting; ++i) {
    const auto port = std::uint16_t(33000 + (getpid() * 5 + i) % 20000);
    if (net::DP_Create(&GameNetSession, 1, 0, 4, name, 1, port) != 0) return "no session";
    hosting = net::DP_Conect(&GameNetSession, u"Gallery", u"") == 0;
  }
  if (!check(hosting, "no free port")) return check.text;
  Screen s;
  if (!check(s.Open(), "no window")) return check.text;
  std::int32_t step = 0;
  // The condition is tested before each frame, so one that already holds costs none. Running out
  // of frames is not reported here, so each wait for a condition needs a check after it.
  auto frames = [&](int n, auto done) {
    for (int i = 0; i < n && !done(); ++i) {
      netui::LocalChatStep(&GameNetSession, "TEST", &step);
      net::NetPump();
      s.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  frames(200, [&] { return step == 3; });
  if (!check(step == 3 && NetDialogs.LocalChatDialog.open, "no lobby")) return check.text;
  frames(10, [] { return false; });

  const DialogTemplate& t = *netui::DialogTemplateOf(kSlotLocalChat);
  const DialogWindow& w = *NetDialogs.DialogManager.window[kSlotLocalChat];
  os::Rect client{};
  (void)os::GetWindowClientRect(s.window, &client);
  // The chat line sits at 7, 127 in dialog units.
  const int x = client.left + w.x + netui::DialogUnitsX(t, 7) + 30,
            y = client.top + w.y + netui::DialogUnitsY(t, 127) + 6;
  // One xdotool run clicks and then types, so the click comes before the keys. No frame runs until
  // it returns; the frames after it take the input.
  const std::string click =
      "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 type ab >/dev/null 2>&1";
  check(std::system(click.c_str()) == 0, "xdotool failed");
  frames(60, [] { return Edit() == "ab"; });
  check(Edit() == "ab", "the line holds \"" + Edit() + "\" after typing ab");
  check(std::system("xdotool key Return >/dev/null 2>&1") == 0, "xdotool failed");
  frames(60, [] { return LinesSaying("Host> ab") > 0; });
  check(LinesSaying("Host> ab") == 1, "Enter did not send the line");
  // Five more frames pass before the field is read, so text put back after the send would show
  // too.
  frames(5, [] { return false; });
  check(Edit().empty(), "the line still holds \"" + Edit() + "\" after it was sent");

  // There is no click this time: the letter reaches the field only if it kept the focus through
  // Enter.
  check(std::system("xdotool type c >/dev/null 2>&1") == 0, "xdotool failed");
  frames(60, [] { return !Edit().empty(); });
  check(Edit() == "c", "typing c after the send gives \"" + Edit() + "\"");
  check(std::system("xdotool key Return >/dev/null 2>&1") == 0, "xdotool failed");
  // Waiting for the wrong line as well ends the wait early when the old text was sent along with
  // the new.
  frames(60, [] { return LinesSaying("Host> c") > 0 || LinesSaying("Host> abc") > 0; });
  check(LinesSaying("Host> c") == 1, "the second line was not sent as typed");
  check(LinesSaying("Host> ab") == 1 && LinesSaying("Host> abc") == 0, "the first line was sent again");
  net::NetShutdown();
  return check.text;
}

class ChatUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown runs after a skip too, so Stop has to cope with a screen that was never started.
    if (!test_support::PathExists("/usr/bin/Xvfb") || !test_support::HaveTool("import") ||
        !test_support::HaveTool("xdotool"))
      GTEST_SKIP() << "no Xvfb, screenshot tool or xdotool";
    netui::RenewNetDialogs();
    netui::InstallDialogService();
    // Display numbers run from 100 to 499 here; the tests of the other dialogs take 500 to 899, so
    // the two cannot meet.
    ASSERT_TRUE(x.Start(100 + int(::getpid() % 400))) << "the X server did not start";
  }
  void TearDown() override {
    x.Stop();
    netui::RenewNetDialogs();
    os::SetDialogSource({});
  }
  test_support::XvfbScreen x;
};

TEST_F(ChatUnderXvfb, TheSentLineLeavesTheFieldEmpty) { trxtest::ExpectNoFailuresInAChild(TypeTwoLines); }

}  // namespace

// Joining and hosting in steps on 127.0.0.1, with the dialogs driven by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/localised_text.h"
#include "net/join_host.h"
#include "net/session_step.h"
#include "shell/netui/session_screens.h"
#include "shell/ui/option_pages.h"
#include "tests/net_sdl/loopback.h"

namespace {

// Each test brings sessions up by calling net::NetSessionStep again and again with a counter it
// owns, pumping the network in between until the result is no longer 0. Host and Client wrap that
// loop for host_ and client_, and the tests answer the dialogs through NetDialogs between steps.
// SetUp renews the network modules and TearDown closes both sessions, so no test starts from the
// state of the one before.
class SessionSteps : public trxtest::LoopbackTest {
 protected:
  void SetUp() override {
    trxtest::LoopbackTest::SetUp();
    net::RenewSessionLayer();
    netui::RenewNetDialogs();
    net::RenewSessionStep();
    netui::InstallNetSessionScreens();
    SetDefaultLocalisedTexts();
    WorldOptions.GameOptions.netMaxPlayers = 0;
    // The hosted name and the search row below both show a 3 with this set to 2.
    WorldOptions.GameOptions.netStartLevel = 2;
  }
  void TearDown() override {
    // Both sessions are closed here even when a failed ASSERT left a test early. Each needs its
    // own counter from 0, and the pump lets the close move on.
    for (NetSession* s : {&host_, &client_}) {
      std::int32_t step = 0;
      while (!net::NetCloseStep(s, &step, kNetCloseTimeoutMs)) net::NetPump();
    }
    netui::RenewNetDialogs();
    trxtest::LoopbackTest::TearDown();
  }
  // Hosts "Gallery" on a free port, stepping until the host stands.
  void Host(const char* password) {
    for (int i = 0; i < 100; ++i) {
      // Ports run from 35000 to 54999 and start at a place given by the process id, so that test
      // processes side by side seldom try the same one. With pid 1234, 1234 * 17 = 20978 leaves
      // 978, so the first try is 35978 and the next 35979.
      port_ = std::uint16_t(35000 + (getpid() * 17 + i) % 20000);
      // Each port needs a fresh counter, since a call on one that has ended starts nothing and
      // answers -2.
      std::int32_t step = 0, r = 0;
      trxtest::PumpUntil(
          [&] {
            return (r = net::NetSessionStep(&host_, 1, 0, -1, "Gallery", "Host", password, "", "", "", 0, 1, 1, &step,
                                            port_)) != 0;
          },
          10000, net::NetPump);
      // A negative result, or 0 when the ten seconds ran out, moves on to the next port.
      if (r == 1) return;
    }
    FAIL() << "no port to host on";
  }
  // Steps a client; `dialogs` acts on the open dialogs between the steps.
  template <typename Dialogs>
  std::int32_t Client(const char* sessionName, const char* address, std::uint8_t noDialog, Dialogs dialogs) {
    std::int32_t step = 0, r = 0;
    trxtest::PumpUntil(
        [&] {
          r = net::NetSessionStep(&client_, 0, 0, 1, sessionName, "Kid", "", "", "", address, 0, 1, noDialog, &step, 0);
          // Runs after every step, the last included, so a dialog opened by one step is answered
          // before the next.
          dialogs();
          return r != 0;
        },
        10000, net::NetPump);
    // Still 0 if the time ran out, which none of the callers expects.
    return r;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  NetSession host_{}, client_{};
  std::uint16_t port_ = 0;
};

// Screens of a test: what they answer and what was asked of them.
struct FakeScreens {
  bool connectingOpens = false;
  std::int32_t propertiesAnswer = 0;
  std::string captions;  // each opened dialog's caption, then '|'
  int closes = 0;
};
// Global because the functions in the table capture nothing and have no other place to record what
// was asked of them.
FakeScreens Fake;

// The table starts empty, so a screen left out by `withSearch` or `withPoll` is an unset entry,
// which the step has to notice by itself.
NetSessionScreens FakeTable(bool withSearch, bool withPoll) {
  NetSessionScreens t{};
  t.openConnecting = [](const char* caption) {
    // Recorded before the answer, so a refused dialog still leaves its caption.
    Fake.captions += std::string(caption) + "|";
    return Fake.connectingOpens;
  };
  t.closeConnecting = [] { ++Fake.closes; };
  t.connectingOpen = [] { return Fake.connectingOpens; };
  if (withSearch) t.searchHostStep = [](NetSession*, const char*, std::int32_t*) { return std::int32_t{-3}; };
  t.openSessionProperties = [](const char* caption, const char*, bool) {
    Fake.captions += std::string(caption) + "|";
    return true;
  };
  if (withPoll) t.pollSessionProperties = [](const char**, const char**) { return Fake.propertiesAnswer; };
  return t;
}

// Each way a bring-up ends before it connects: its result, where the counter
// stands, the dialogs it opened and how often it closed the connecting dialog.
TEST_F(SessionSteps, ABringUpThatCannotGoOnEndsWithItsResultAndTheDialogsItOpened) {
  const std::string searching = std::string(LocalisedText[kTextSearchingTitle]) + "|";
  const std::string hostGame = std::string(LocalisedText[kTextHostGameTitle]) + "|";
  const std::string connecting = std::string(LocalisedText[kTextConnectingTitle]) + "|";
  // The inputs choose the path: a client with an address goes straight to the connecting dialog
  // and one without searches, while a host without a name is asked for it. The results are -2 when
  // the bring-up cannot go on, -3 when the search was closed and -4 when no name was given.
  const struct {
    const char* what;
    bool noSession, isHost, withSearch, withPoll;
    const char *sessionName, *address;
    std::int32_t propertiesAnswer, result;
    std::string captions;
    int closes;
  } rows[] = {
      {"no session", true, false, true, true, "", "127.0.0.1:9", 0, -2, "", 0},
      {"a client's connecting dialog refused", false, false, true, true, "", "127.0.0.1:9", 0, -2, searching, 0},
      {"a search the user closes", false, false, true, true, "", "", 0, -3, "", 0},
      {"a search with no screen", false, false, false, true, "", "", 0, -2, "", 0},
      {"a named host's connecting dialog refused", false, true, true, true, "Gallery", "", 0, -2, connecting, 0},
      {"a host's name cancelled", false, true, true, true, "", "", -1, -4, hostGame, 1},
      {"a host's name with no screen to read", false, true, true, false, "", "", 0, -4, hostGame, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    net::RenewSessionStep();
    net::SetNetSessionScreens(FakeTable(r.withSearch, r.withPoll));
    // Captions and closes must count for this row alone.
    Fake = FakeScreens{};
    Fake.propertiesAnswer = r.propertiesAnswer;
    std::int32_t step = 0, result = 0;
    // The fakes answer at once, so no pumping is needed. The bound turns a bring-up that never
    // ends into a failed comparison with 0.
    for (int i = 0; i < 100 && result == 0; ++i)
      result = net::NetSessionStep(r.noSession ? nullptr : &client_, r.isHost, 0, -1, r.sessionName, "Kid", "", "", "",
                                   r.address, 0, 1, 0, &step, 0);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(step, static_cast<std::int32_t>(SessionStep::Ended));
    EXPECT_EQ(Fake.captions, r.captions);
    // The two rows that ask for a name expect one close although no connecting dialog was opened,
    // so closeConnecting must accept that.
    EXPECT_EQ(Fake.closes, r.closes);
    // A call after the end starts nothing.
    EXPECT_EQ(net::NetSessionStep(&client_, 0, 0, 1, "", "Kid", "", "", "", "", 0, 1, 0, &step, 0), -2);
    // The rows share client_, so it is closed before the next one uses it.
    std::int32_t closeStep = 0;
    while (!net::NetCloseStep(&client_, &closeStep, kNetCloseTimeoutMs)) net::NetPump();
  }
}

TEST_F(SessionSteps, AHostOfTheFirstChoiceHostsForTwoAndAClientTypesThePassword) {
  Host("pw");
  // The option is a choice and not a count: 0 gives two players, and 1 gives three in the Create
  // test below.
  EXPECT_EQ(host_.playerLimit, 2);
  EXPECT_EQ(host_.connectionCount, 0);
  EXPECT_EQ(host_.locked, 0);
  char name[64];
  net::NarrowText(name, host_.sessionName, sizeof name);
  // The name is laid out in fixed columns: 7 + 17 = 24 characters for the session, 4 + 9 = 13 for
  // the player and 3 for the level.
  EXPECT_EQ(std::string(name), std::string("Gallery") + std::string(17, ' ') + "Host" + std::string(9, ' ') + "3  ");
  EXPECT_EQ(NetDialogs.SessionPropertiesModel.base.open, 0);

  bool shown = false, nameEnabled = true;
  std::string shownName;
  std::string address = Address();
  // The address skips the search, and the empty session name is what brings up the properties
  // dialog.
  std::int32_t r = Client("", address.c_str(), 0, [&] {
    if (NetDialogs.SessionPropertiesModel.base.open) {
      shown = true;
      nameEnabled = NetDialogs.SessionPropertiesModel.nameEnabled;
      shownName = NetDialogs.SessionPropertiesModel.name;
      std::strcpy(NetDialogs.SessionPropertiesModel.password, "pw");
      NetDialogs.SessionPropertiesModel.base.result = kDialogResultOk;
      NetDialogs.SessionPropertiesModel.base.open = 0;
    }
  });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(nameEnabled);
  // A joining player sees only the first column of the hosted name, still padded to 24.
  EXPECT_EQ(shownName, "Gallery" + std::string(17, ' '));
  EXPECT_EQ(client_.connectionCount, 1);
  EXPECT_EQ(NetDialogs.ConnectingDialog.open, 0);
  // The client can count its connection before the host does, so the host is given time to catch
  // up.
  ASSERT_TRUE(trxtest::PumpUntil([&] { return host_.connectionCount == 1; }, 10000, net::NetPump));
}

TEST_F(SessionSteps, AGivenSessionNameNeverAsksAndAWrongPasswordFails) {
  Host("");
  bool shown = false;
  std::string address = Address();
  // The name differs from the hosted "Gallery" and the join still succeeds; giving one only keeps
  // the dialog away. `|=` remembers an opening even if the dialog closes again.
  EXPECT_EQ(Client("HISCORE", address.c_str(), 0, [&] { shown |= NetDialogs.SessionPropertiesModel.base.open != 0; }),
            1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(client_.connectionCount, 1);

  // A host that wants a password the client does not give: -1, end reason 4.
  std::int32_t step = 0;
  while (!net::NetCloseStep(&client_, &step, kNetCloseTimeoutMs)) net::NetPump();
  step = 0;
  while (!net::NetCloseStep(&host_, &step, kNetCloseTimeoutMs)) net::NetPump();
  Host("secret");
  EXPECT_EQ(Client("HISCORE", address.c_str(), 0, [] {}), -1);
  EXPECT_EQ(client_.connectionCount, -2);
  EXPECT_EQ(client_.endReason, kEndConnectFailed);
}

TEST_F(SessionSteps, CreateDuringASearchClosesAndHostsWithTheOptionsLimit) {
  WorldOptions.GameOptions.netMaxPlayers = 1;
  bool asked = false;
  std::int32_t r = Client("", "", 1, [&] {
    // Pressed only while no result is waiting, so that an answer not yet taken is not written
    // over.
    if (NetDialogs.SearchHostDialogModel.base.open && NetDialogs.SearchHostDialogModel.base.result == 0)
      NetDialogs.SearchHostDialogModel.base.result = kSearchResultCreate;
    if (NetDialogs.SessionPropertiesModel.base.open) {
      asked = true;
      // A new host may edit the name and starts from an empty one, unlike the joining client
      // above.
      EXPECT_EQ(NetDialogs.SessionPropertiesModel.nameEnabled, 1);
      EXPECT_STREQ(NetDialogs.SessionPropertiesModel.name, "");
      NetDialogs.SessionPropertiesModel.base.result = kDialogResultCancel;
      NetDialogs.SessionPropertiesModel.base.open = 0;
    }
  });
  EXPECT_EQ(r, -4);
  EXPECT_TRUE(asked);
  // The session that began as a client has become the host, and stays so after the cancel.
  EXPECT_EQ(client_.isHost, 1);
  EXPECT_EQ(client_.playerLimit, 3);
  EXPECT_EQ(NetDialogs.SearchHostDialogModel.base.open, 0);
}

TEST_F(SessionSteps, ASearchListsTheHostAndDropsItsRowTenSecondsAfterItWentQuiet) {
  Host("");
  // The search step is driven directly here, without NetSessionStep, so the session has to be
  // created first.
  ASSERT_EQ(net::DP_Create(&client_, 0, 0, 1, u"Kid", 1, 0), 0);
  std::int32_t sub = 0;
  ASSERT_EQ(netui::SearchHostStep(&client_, Address().c_str(), &sub), 0);
  SearchHostDialog& d = NetDialogs.SearchHostDialogModel;
  EXPECT_STREQ(d.address, Address().c_str());
  d.base.result = kSearchResultToggle;
  netui::SearchHostStep(&client_, "", &sub);
  EXPECT_EQ(d.searchChecked, 1);
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] {
        netui::SearchHostStep(&client_, "", &sub);
        return d.list.rowCount == 1;
      },
      10000, net::NetPump));
  EXPECT_EQ(d.joinEnabled, 1);
  // The host itself counts as a player: one present out of a limit of two.
  EXPECT_EQ(std::string(d.list.rows[0].cells[3]), "1/2");
  EXPECT_EQ(std::string(d.list.rows[0].cells[4]), "Host          127.0.0.1:" + std::to_string(port_));
  EXPECT_EQ(std::string(d.list.rows[0].cells[1]), "3 ");

  // The host goes; the search goes on; after 10 s unseen its row goes too.
  std::int32_t step = 0;
  while (!net::NetCloseStep(&host_, &step, kNetCloseTimeoutMs)) net::NetPump();
  // Ten passes of 1000 ms make 10000, at which the row must still stand; the 1001 after the loop
  // make 11001, and a single step must then drop it.
  for (int i = 0; i < 10; ++i) {
    trxtest::Advance(1000);
    trxtest::PumpFor(5);
    netui::SearchHostStep(&client_, "", &sub);
  }
  EXPECT_EQ(d.list.rowCount, 1);
  trxtest::Advance(1001);
  netui::SearchHostStep(&client_, "", &sub);
  EXPECT_EQ(d.list.rowCount, 0);
  EXPECT_EQ(d.joinEnabled, 0);
  // Closing the dialog ends the step.
  d.base.open = 0;
  // The same -3 that NetSessionStep gives for a search the user closes.
  EXPECT_EQ(netui::SearchHostStep(&client_, "", &sub), -3);
  EXPECT_EQ(client_.searching, 0);
}

}  // namespace

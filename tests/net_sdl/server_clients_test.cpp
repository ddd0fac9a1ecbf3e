// The high-score submission and the internet chat against the test servers on
// 127.0.0.1, with the dialogs driven by the test and time-outs on the test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/localised_text.h"
#include "net/session_step.h"
#include "os/text.h"
#include "shell/netui/hiscore_client.h"
#include "shell/netui/internet_chat.h"
#include "shell/netui/lobby.h"
#include "shell/netui/server_forms.h"
#include "shell/netui/session_screens.h"
#include "shell/settings.h"
#include "tests/net_sdl/loopback.h"
#include "tools/servers/net_servers.h"

namespace {

// Tries 200 neighbouring ports and keeps the first on which the server starts. The base comes from
// the process id and the salt, so parallel runs and tests with other salts tend to begin
// elsewhere: process 1000 with salt 1 gives 13000 + 101 = 13101, hence port 49101. The modulo
// keeps the range at 36000 to 55999. ADD_FAILURE does not stop the caller, which goes on with port
// 0.
template <typename Server>
std::uint16_t StartOnFreePort(Server& server, const char16_t* name, int salt) {
  for (int i = 0; i < 200; ++i) {
    auto port = std::uint16_t(36000 + (getpid() * 13 + salt * 101 + i) % 20000);
    if (server.Start(port, name)) return port;
  }
  ADD_FAILURE() << "no free port";
  return 0;
}

class ServerClients : public trxtest::LoopbackTest {
 protected:
  // The base fixture goes first, then the layers are renewed. Wherever these tests call
  // RenewSessionStep, InstallNetSessionScreens follows it; keep that pair and its order in new
  // code.
  void SetUp() override {
    trxtest::LoopbackTest::SetUp();
    net::RenewSessionLayer();
    netui::RenewNetDialogs();
    netui::RenewServerForms();
    net::RenewSessionStep();
    netui::InstallNetSessionScreens();
    netui::RenewHiscoreClient();
    netui::RenewInternetChat();
    SetDefaultLocalisedTexts();
  }
  // The sessions are closed while both servers still run, and only then are the servers stopped.
  // Closing takes several steps, so each session gets its own step counter from 0 and the network
  // is pumped until NetCloseStep reports the end.
  void TearDown() override {
    for (NetSession* s : {&GameNetSession, &ServerNetSession, &ListingNetSession}) {
      std::int32_t step = 0;
      while (!net::NetCloseStep(s, &step, kNetCloseTimeoutMs)) net::NetPump();
    }
    score_.Stop();
    chat_.Stop();
    netui::RenewInternetChat();
    trxtest::LoopbackTest::TearDown();
  }
  // The address goes through the global settings: Connect hands this field to the session step,
  // while RunSubmission passes no address at all. So it has to be set before either of them runs.
  void PointAt(std::uint16_t port) {
    std::snprintf(Settings.ServerAddress, sizeof Settings.ServerAddress, "127.0.0.1:%u", port);
  }

  trxserver::ScoreServer score_;
  trxserver::ChatServer chat_;
};

// --- High-score server ----------------------------------------------------

struct Submission {
  char name[kFormFieldBytes] = "Ann";
  char address[kFormFieldBytes] = "1 Hill Road";
  char email[kFormFieldBytes] = "ann@example.org";
  std::uint8_t table0[kScoreTableBytes];
  std::uint8_t table1[kScoreTableBytes];
  bool formShown = false;
  std::string message;
  // The request works on this object's own buffers: a run changes `name` and fills the tables in
  // place, so the Submission must outlive it. The 0xAB fill lets a test tell a table that was
  // never written from one that came back empty. The first score belongs to ANN with value 7, the
  // second to BOB with value 3.
  HiscoreRequest Request(std::int32_t score0, std::int32_t score1) {
    std::memset(table0, 0xAB, sizeof table0);
    std::memset(table1, 0xAB, sizeof table1);
    return HiscoreRequest{"hiscore", name, address, email, "ANN", 7, score0, "BOB", 3, score1, table0, table1};
  }
};

// Steps the submission to its end; the form is sent with a changed name, the
// message box is read and closed, and the clock runs 100 ms a step.
std::int32_t RunSubmission(Submission& sub, const HiscoreRequest& request) {
  std::int32_t step = 0, result = 0;
  // HiscoreSubmit is called once a round until its result is no longer 0; the tests see 1 for a
  // submission that went through and -2 for one that failed. The dialogs are answered between two
  // calls, as a player would do it.
  bool done = trxtest::PumpUntil(
      [&] {
        result = netui::HiscoreSubmit(&ServerNetSession, request, &step);
        if (ServerForms.HighScoreFormModel.base.open) {
          sub.formShown = true;
          os::CopyText(ServerForms.HighScoreFormModel.name, kFormFieldBytes, "Ann Lee");
          ServerForms.HighScoreFormModel.base.result = kDialogResultOk;
          ServerForms.HighScoreFormModel.base.open = 0;
        }
        // The text is copied before the box is closed, so the caller can still compare it after
        // the run.
        if (ServerForms.NetMessageDialogModel.base.open) {
          sub.message = ServerForms.NetMessageDialogModel.text;
          ServerForms.NetMessageDialogModel.base.open = 0;
        }
        // Time-outs pass only as fast as this line moves the test clock: a wait of 10 s takes 100
        // rounds, whatever the real time.
        trxtest::Advance(100);
        return result != 0;
      },
      30000, net::NetPump);
  // When the pump gives up, this fails without ending the test, and the caller gets the last
  // result, 0.
  EXPECT_TRUE(done);
  return result;
}

TEST(SubmissionText, ColumnsAreCutAndPaddedAndTheCheckValueAddsEveryCharacter) {
  // The text has fixed columns of 32, 32, 32, 16 and 16 characters, so the numbers begin at 128.
  // The name of 40 letters is cut to 32 and runs straight into the next column without a
  // separator.
  char text[kLobbyTextMax + 1];
  std::string longName(40, 'n');
  net::BuildSubmissionText(text, sizeof text, longName.c_str(), "a", "", "ANN", "BOB", 7, 1200, 3, 0);
  std::string t = text;
  EXPECT_EQ(t.substr(0, 32), std::string(32, 'n'));
  EXPECT_EQ(t.substr(32, 32), "a" + std::string(31, ' '));
  EXPECT_EQ(t.substr(64, 32), std::string(32, ' '));
  EXPECT_EQ(t.substr(96, 16), "ANN" + std::string(13, ' '));
  EXPECT_EQ(t.substr(112, 16), "BOB" + std::string(13, ' '));
  // The numbers are not padded to columns; each has one space before it, so only their order tells
  // them apart.
  EXPECT_EQ(t.substr(128), " 7 1200 3 0");

  EXPECT_EQ(net::SubmissionCheckValue(""), 0);
  EXPECT_EQ(net::SubmissionCheckValue("A"), 'A' + kCheckValueAddend);
  // The byte 0xE9 is 233 unsigned and 233 - 256 = -23 signed. An unsigned sum would differ by 256
  // for each such character. The empty text above gives 0, so the addend is no fixed starting
  // value.
  EXPECT_EQ(net::SubmissionCheckValue("\xE9"), -23 + kCheckValueAddend) << "characters are signed bytes";
}

TEST_F(ServerClients, AScoreIsSubmittedAndTheServerTablesComeBack) {
  PointAt(StartOnFreePort(score_, u"HISCORE", 1));
  Submission sub;
  EXPECT_EQ(RunSubmission(sub, sub.Request(1200, 0)), 1);
  EXPECT_TRUE(sub.formShown);
  EXPECT_STREQ(sub.name, "Ann Lee") << "the form's texts are kept";
  EXPECT_EQ(score_.Submissions(), 1);
  ASSERT_EQ(score_.Table(0)[0].score, 1200u);
  EXPECT_STREQ(score_.Table(0)[0].name, "ANN");
  EXPECT_EQ(score_.Table(1)[0].score, 0u) << "a score of 0 is not entered";

  HighScoreEntry top = shell::ReadHighScoreEntry(sub.table0, 0);
  EXPECT_EQ(top.score, 1200);
  EXPECT_EQ(top.value, 7);
  EXPECT_STREQ(top.name, "ANN");
  EXPECT_EQ(shell::ReadHighScoreEntry(sub.table1, 0).score, 0);
  EXPECT_EQ(ServerNetSession.object, nullptr) << "the session is closed at the end";
  // The whole conversation is compared, order included: a repeated or additional message fails the
  // test as well as a lost one.
  std::vector<std::uint8_t> expected = {kScoreHello, kScoreCheck, kScoreSubmission};
  EXPECT_EQ(score_.Received(), expected);
}

TEST_F(ServerClients, EntriesAlreadySubmittedSkipTheFormAndStillFetchTheTables) {
  PointAt(StartOnFreePort(score_, u"HISCORE", 2));
  Submission first;
  ASSERT_EQ(RunSubmission(first, first.Request(500, 900)), 1);
  // Only the client's state is renewed. The server keeps running with what the first run left in
  // it, so the 500 and 900 read below can come from nowhere else.
  netui::RenewHiscoreClient();
  Submission again;
  // Two scores of 0 are how the request says that nothing is left to enter.
  EXPECT_EQ(RunSubmission(again, again.Request(0, 0)), 1);
  EXPECT_FALSE(again.formShown);
  EXPECT_EQ(score_.Submissions(), 2);
  EXPECT_EQ(shell::ReadHighScoreEntry(again.table0, 0).score, 500);
  EXPECT_EQ(shell::ReadHighScoreEntry(again.table1, 0).score, 900);
  EXPECT_STREQ(shell::ReadHighScoreEntry(again.table1, 0).name, "BOB");
}

// A server's tables go into the store: a negative score or a name with control
// characters there would make the next start set the whole store aside.
TEST_F(ServerClients, TablesFromTheServerComeBackAsTheStoreTakesThem) {
  PointAt(StartOnFreePort(score_, u"HISCORE", 5));
  trxserver::ScoreEntry wild;
  wild.score = 0xFFFFFF00u;  // -256 as the store reads it
  wild.value = 4;
  // The name must be cut at its first control character, not merely cleared of them: the result is
  // "EVE", where dropping the two bytes would give "EVEXYZ".
  std::memcpy(wild.name, "EVE\x01\x7FXYZ", 8);
  score_.SetEntry(0, 0, wild);
  trxserver::ScoreEntry full;
  full.score = 800;
  std::memset(full.name, 'Q', sizeof full.name);  // no terminator in its field
  score_.SetEntry(0, 1, full);
  trxserver::ScoreEntry tab;
  tab.score = 700;
  std::memcpy(tab.name, "TO\tM", 4);
  score_.SetEntry(1, 0, tab);
  trxserver::ScoreEntry plain;
  // An ordinary entry beside the damaged ones shows that valid scores, values and names pass
  // through unchanged.
  plain.score = 650;
  plain.value = 2;
  std::memcpy(plain.name, "ROY", 3);
  score_.SetEntry(1, 1, plain);
  Submission sub;
  // The request enters no score of its own, so the seeded rows keep the indices that the cases
  // below expect.
  ASSERT_EQ(RunSubmission(sub, sub.Request(0, 0)), 1);
  const struct {
    const std::uint8_t* table;
    int index, score, value;
    const char* name;
  } cases[] = {
      {sub.table0, 0, 0, 4, "EVE"},
      {sub.table0, 1, 800, 0, "QQQQQQQQQQQQQQQ"},
      {sub.table1, 0, 700, 0, "TO"},
      {sub.table1, 1, 650, 2, "ROY"},
  };
  for (const auto& c : cases) {
    const HighScoreEntry e = shell::ReadHighScoreEntry(c.table, c.index);
    EXPECT_EQ(e.score, c.score) << c.name;
    EXPECT_EQ(e.value, c.value) << c.name;
    EXPECT_STREQ(e.name, c.name);
    // The raw bytes are checked as well, since a string comparison stops at the terminator. For
    // "EVE" the bytes from 3 to the end of the field must be 0, so the XYZ behind the cut may not
    // linger in the table.
    const std::uint8_t* raw = c.table + kScoreEntryBytes * std::size_t(c.index) + kScoreNameOffset;
    for (std::size_t i = std::strlen(c.name); i < kScoreNameBytes; ++i) EXPECT_EQ(raw[i], 0) << c.name << " byte " << i;
  }
}

TEST_F(ServerClients, AServerThatLiesOrNeverAnswersEndsByItsTimeOut) {
  const struct {
    trxserver::ScoreServerMode mode;
    std::size_t size;
    std::int32_t result;
    int messageText;  // 0: no message
  } rows[] = {
      {trxserver::ScoreServerMode::kTablesOfSize, 747, 1, 0},  // accepted, tables ignored
      {trxserver::ScoreServerMode::kTablesOfSize, 749, 1, 0}, {trxserver::ScoreServerMode::kNoTables, 0, 1, 0},
      {trxserver::ScoreServerMode::kSilent, 0, -2, 148},      {trxserver::ScoreServerMode::kDropAsTooSlow, 0, -2, 186},
  };
  int salt = 3;
  for (const auto& r : rows) {
    // SetUp runs once for the whole test, so each row renews the client's state by hand. The
    // server is likewise given its mode before it starts and is stopped at the end of the row,
    // ready for the next start.
    netui::RenewHiscoreClient();
    net::RenewSessionStep();
    netui::InstallNetSessionScreens();
    netui::RenewServerForms();
    score_.SetMode(r.mode, r.size);
    PointAt(StartOnFreePort(score_, u"HISCORE", salt++));
    Submission sub;
    EXPECT_EQ(RunSubmission(sub, sub.Request(100, 0)), r.result) << r.size << " " << int(r.mode);
    EXPECT_EQ(sub.message, r.messageText ? LocalisedText[r.messageText] : "") << int(r.mode);
    // The same fill as in Request: a server that sends no tables, or tables of a wrong size, must
    // leave the caller's buffer byte for byte as it was, even where the submission itself counts
    // as accepted.
    std::uint8_t untouched[kScoreTableBytes];
    std::memset(untouched, 0xAB, sizeof untouched);
    EXPECT_EQ(std::memcmp(sub.table0, untouched, sizeof untouched), 0) << "no tables, no change";
    score_.Stop();
  }
}

TEST_F(ServerClients, ClosingConnectingEndsTheSubmissionWithTheMessage) {
  PointAt(StartOnFreePort(score_, u"HISCORE", 9));
  // The silent server keeps the submission waiting. This loop never advances the test clock,
  // unlike RunSubmission, so the end has to come from the closed dialog and not from a time-out.
  score_.SetMode(trxserver::ScoreServerMode::kSilent);
  Submission sub;
  HiscoreRequest request = sub.Request(100, 0);
  std::int32_t step = 0, result = 0;
  bool closed = false;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] {
        result = netui::HiscoreSubmit(&ServerNetSession, request, &step);
        if (ServerForms.HighScoreFormModel.base.open)
          ServerForms.HighScoreFormModel.base.result = kDialogResultOk, ServerForms.HighScoreFormModel.base.open = 0;
        // The dialog is closed once, and only after the connection stands. The caption is compared
        // too, so that the test closes it in the phase it means and not while it shows another
        // text.
        if (!closed && ServerNetSession.connectionCount == 1 && NetDialogs.ConnectingDialog.open &&
            std::strcmp(NetDialogs.ConnectingDialog.caption, LocalisedText[kTextConnectingTitle]) == 0) {
          NetDialogs.ConnectingDialog.open = 0;
          closed = true;
        }
        if (ServerForms.NetMessageDialogModel.base.open) {
          sub.message = ServerForms.NetMessageDialogModel.text;
          ServerForms.NetMessageDialogModel.base.open = 0;
        }
        return result != 0;
      },
      20000, net::NetPump));
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(sub.message, LocalisedText[kTextConnectionFailed]);
}

// --- Chat server ----------------------------------------------------------

std::vector<std::pair<std::uint32_t, std::string>> g_botLines;
std::vector<std::string> g_botCameIn;  // the names the server said came in
// The lines go into globals, which outlive a single test; InternetChat::SetUp empties them. `m` is
// read only after the event proved to be a message and parsed.
int BotHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer*, NetSession*) {
  LobbyMessage m;
  if (event != kNetEventMessage || !net::ParseLobbyMessage(data, size, &m)) return 0;
  if (m.type == kLobbyChatLine) g_botLines.emplace_back(m.parameter, m.text);
  if (m.type == kChatJoinedLine) g_botCameIn.emplace_back(m.text);
  return 0;
}

bool BotHeard(const std::string& line) {
  for (const auto& l : g_botLines)
    if (l.second == line) return true;
  return false;
}

bool ChatShows(const std::string& line) {
  const ChatDialog& c = ServerForms.InternetChatDialogModel.chat;
  for (int i = 0; i < c.lineCount; ++i)
    if (line == c.lines[i]) return true;
  return false;
}

class InternetChat : public ServerClients {
 protected:
  void SetUp() override {
    ServerClients::SetUp();
    g_botLines.clear();
    g_botCameIn.clear();
    PointAt(StartOnFreePort(chat_, u"CHAT", 20));
  }
  // The bot's sessions are closed first, because the base class stops the chat server they are
  // connected to.
  void TearDown() override {
    for (NetSession* s : {&bot_, &botGame_}) {
      std::int32_t step = 0;
      while (!net::NetCloseStep(s, &step, kNetCloseTimeoutMs)) net::NetPump();
    }
    ServerClients::TearDown();
  }
  // Connects a session to the chat server as the set-up does.
  static void Connect(NetSession* s, const char* name) {
    net::RenewSessionStep();
    netui::InstallNetSessionScreens();
    std::int32_t step = 0, r = 0;
    // A failed ASSERT leaves only this helper and not the test that called it. The loop ends on
    // any result other than 0, so the check for 1 below is what tells a connection from a refusal.
    ASSERT_TRUE(trxtest::PumpUntil(
        [&] {
          r = net::NetSessionStep(s, 0, 1, 4, "", name, "", "", "", Settings.ServerAddress, 0, 0, 0, &step, 0);
          return r != 0;
        },
        10000, net::NetPump));
    ASSERT_EQ(r, 1);
  }
  // Runs the chat until the condition holds; false when it ended first or never held.
  template <typename Pred>
  bool ChatUntil(Pred done) {
    // The chat is stepped before the condition is tested, so a request set just before the call
    // has been seen at least once. A step of -1 means that the chat has ended, and it is not
    // stepped again. The condition is evaluated once more at the end to tell success from an ended
    // chat, so it must bear repeating. A result other than 0 does not stop this loop; tests that
    // wait for one pump InternetChatStep themselves.
    return trxtest::PumpUntil(
               [&] {
                 if (chatStep_ != -1)
                   chatResult_ = netui::InternetChatStep(&ServerNetSession, url_, "chat", &chatStep_);
                 return done() || chatStep_ == -1;
               },
               10000, net::NetPump) &&
           done();
  }
  // A second user, straight on the session layer.
  void BotJoins() {
    // The callback is set before the hello goes out, so that no answer to it is missed. The three
    // messages are the same opening that the real chat client sends.
    Connect(&bot_, "Bob");
    net::SetNetCallback(&bot_, BotHandler);
    for (std::uint8_t type : {kChatHello, kChatOpenA, kChatOpenB}) net::SendLobbyMessage(&bot_, nullptr, type, 0, "");
  }
  // The bot hosts a game on a free port and announces it.
  std::uint16_t BotHostsAndAnnounces() {
    for (int i = 0; i < 100; ++i) {
      auto port = std::uint16_t(40000 + (getpid() * 11 + i) % 20000);
      if (net::DP_Create(&botGame_, 1, 0, 4, u"Bob", 1, port) == 0 &&
          net::DP_Conect(&botGame_, u"Bob's game", u"") == 0) {
        // The game is unlocked and the server told the port before the announcement, which carries
        // no port itself and makes the server probe the game before it lists it.
        net::SetSessionLocked(&botGame_, 0);
        chat_.SetProbePort(port);
        net::SendLobbyMessage(&bot_, nullptr, kChatAnnounce, 0, "");
        return port;
      }
    }
    ADD_FAILURE() << "no port to host on";
    return 0;
  }
  // Gives the row, or -1 when the name is not listed. Rows may change as users come and go, so
  // look the row up anew before each use.
  std::int32_t UserRow(const char* name) const {
    for (std::int32_t i = 0; i < ServerForms.InternetChatDialogModel.userCount; ++i)
      if (std::strcmp(ServerForms.InternetChatDialogModel.users[i].name, name) == 0) return i;
    return -1;
  }

  NetSession bot_{}, botGame_{};
  // A step of 0 opens the chat and -1 marks its end. The result stays 0 while the chat runs; the
  // tests see 1 for a join, with the URL filled in, 2 for creating a game and -3 for the close
  // box.
  std::int32_t chatStep_ = 0, chatResult_ = 0;
  char url_[kJoinUrlBytes] = "";
};

TEST_F(InternetChat, AChatWithLinesAndWhispersThenAnAnnouncedGameIsListedAndJoined) {
  Connect(&ServerNetSession, "Ann");
  ASSERT_TRUE(ChatUntil([] { return ServerForms.InternetChatDialogModel.userCount == 1; }));
  std::vector<std::uint8_t> opening(chat_.Received().begin(), chat_.Received().begin() + 3);
  EXPECT_EQ(opening, (std::vector<std::uint8_t>{kChatHello, kChatOpenA, kChatOpenB}));

  BotJoins();
  ASSERT_TRUE(ChatUntil([&] { return UserRow("Bob") >= 0; }));
  EXPECT_TRUE(ChatUntil([] { return ChatShows(std::string("Bob ") + LocalisedText[kTextCameIn]); }));

  InternetChatDialog& d = ServerForms.InternetChatDialogModel;
  os::CopyText(d.chat.edit, kChatEditSize, "hello");
  // Setting the result stands for pressing the key or button; the next chat step picks it up,
  // sends the text and empties the edit field.
  d.chat.result = kInternetChatEnter;
  EXPECT_TRUE(ChatUntil([] { return BotHeard("Ann> hello") && ChatShows("Ann> hello"); })) << "the echo shows it";
  EXPECT_EQ(d.chat.edit[0], 0);

  // The selection is a row and not a user id. A whisper arrives as "Ann) psst", where an open line
  // reads "Ann> hello".
  d.selectedUser = UserRow("Bob");
  os::CopyText(d.chat.edit, kChatEditSize, "psst");
  d.chat.result = kInternetChatWhisper;
  EXPECT_TRUE(ChatUntil([] { return BotHeard("Ann) psst"); }));

  std::uint16_t port = BotHostsAndAnnounces();
  ASSERT_TRUE(ChatUntil([&] { return chat_.ListedGames() == 1; })) << "probed before it is listed";
  // The refresh throttle is measured on the test clock, so its interval is passed by hand before
  // the list is asked for again.
  trxtest::Advance(kRefreshThrottleMs);
  d.chat.result = kInternetChatRefresh;
  ASSERT_TRUE(ChatUntil([] { return ServerForms.InternetChatDialogModel.games.rowCount == 1; }));
  EXPECT_TRUE(d.joinEnabled);
  EXPECT_NE(std::string(d.games.rows[0].cells[4]).find(":" + std::to_string(port)), std::string::npos);

  d.selectedGame = 0;
  d.chat.result = kInternetChatJoin;
  EXPECT_TRUE(trxtest::PumpUntil(
      [&] { return (chatResult_ = netui::InternetChatStep(&ServerNetSession, url_, "chat", &chatStep_)) != 0; }, 10000,
      net::NetPump));
  EXPECT_EQ(chatResult_, 1);
  EXPECT_EQ(std::string(url_), "x-trx:/hostname=127.0.0.1;port=" + std::to_string(port));
  EXPECT_EQ(ListingNetSession.object, nullptr) << "the listing session lives as long as the chat";

  // The join itself, by the URL, and the report to the server.
  net::RenewSessionStep();
  netui::InstallNetSessionScreens();
  std::int32_t step = 0, r = 0;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] {
        return (r = net::NetSessionStep(&GameNetSession, 0, 0, -1, "", "Ann", "", "", "", url_, 1, 1, 0, &step, 0)) !=
               0;
      },
      10000, net::NetPump));
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(trxtest::PumpUntil([&] { return botGame_.connectionCount == 1; }, 5000, net::NetPump));
  // The announcement has its own sequence and must start from 0, not from where the session step
  // ended. For a joined game it is done in a single call, while the host in the probe test below
  // needs several.
  step = 0;
  EXPECT_EQ(netui::ServerAnnounceStep(&ServerNetSession, &GameNetSession, &step), 1);
  EXPECT_TRUE(trxtest::PumpUntil([&] { return chat_.Received().back() == kChatJoined; }, 5000, net::NetPump));
}

// A player who left the room for a game and comes back finds its players
// listed again; the others hear of it coming in only once.
TEST_F(InternetChat, ARoomOpenedAgainAfterAGameListsItsPlayers) {
  Connect(&ServerNetSession, "Ann");
  BotJoins();
  ASSERT_TRUE(ChatUntil([&] { return UserRow("Bob") >= 0 && UserRow("Ann") >= 0; }));
  const std::size_t heard = g_botCameIn.size();
  ServerForms.InternetChatDialogModel.chat.result = kInternetChatCreate;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] { return (chatResult_ = netui::InternetChatStep(&ServerNetSession, url_, "chat", &chatStep_)) != 0; }, 10000,
      net::NetPump));
  EXPECT_EQ(chatResult_, 2);

  // The game is over: the set-up opens the room again on the same connection.
  chatStep_ = 0;
  EXPECT_TRUE(ChatUntil([&] { return UserRow("Bob") >= 0 && UserRow("Ann") >= 0; }));
  EXPECT_EQ(ServerForms.InternetChatDialogModel.userCount, 2);
  // The condition never holds on purpose: the 300 ms give a stray second "came in" line time to
  // reach the bot before the count is compared.
  trxtest::PumpUntil([] { return false; }, 300, net::NetPump);
  EXPECT_EQ(g_botCameIn.size(), heard) << "Ann never left the room";
}

// The options open over the hidden chat, or cannot; either way the chat shows
// again with no request pending. Its close box then ends it.
TEST_F(InternetChat, TheOptionsOpenOverTheHiddenChatAndItsCloseBoxEndsIt) {
  Connect(&ServerNetSession, "Ann");
  ASSERT_TRUE(ChatUntil([] { return ServerForms.InternetChatDialogModel.userCount == 1; }));
  InternetChatDialog& d = ServerForms.InternetChatDialogModel;
  d.chat.result = kInternetChatOptions;
  ASSERT_TRUE(ChatUntil([] { return NetDialogs.NetOptionsDialog.open != 0; }));
  EXPECT_TRUE(d.hidden);
  // A request made while the options cover the chat. If it survived, the chat would end with the
  // create result as soon as it showed again.
  d.chat.result = kInternetChatCreate;
  netui::DialogSelect(kSlotNetOptions, kIdOptPlayers, 2);
  netui::DialogCommand(kSlotNetOptions, kIdOk);
  ASSERT_TRUE(ChatUntil([&] { return !d.hidden; }));
  EXPECT_EQ(NetDialogs.DialogManager.NetGameOptions[kOptMaxPlayers].value, 2u) << "OK commits the options";
  EXPECT_EQ(d.chat.result, 0) << "what was asked under the options is dropped";

  // Makes the options dialog fail to open, to show that the chat does not stay hidden behind a
  // dialog that never came.
  NetDialogs.RefuseOpen = true;
  d.chat.result = kInternetChatOptions;
  ASSERT_TRUE(ChatUntil([&] { return !d.hidden; }));
  NetDialogs.RefuseOpen = false;
  EXPECT_FALSE(NetDialogs.NetOptionsDialog.open);

  netui::DialogCloseBox(kSlotInternetChat);
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] { return (chatResult_ = netui::InternetChatStep(&ServerNetSession, url_, "chat", &chatStep_)) != 0; }, 10000,
      net::NetPump));
  EXPECT_EQ(chatResult_, -3);
  EXPECT_EQ(chatStep_, -1);
  EXPECT_STREQ(url_, "");
  EXPECT_EQ(ListingNetSession.object, nullptr);
}

TEST_F(InternetChat, AnAnnouncementIsProvedByTheProbeOrWithdrawnAfterItsWait) {
  Connect(&ServerNetSession, "Ann");
  std::uint16_t port = 0;
  for (int i = 0; i < 100 && !port; ++i) {
    auto p = std::uint16_t(42000 + (getpid() * 5 + i) % 20000);
    if (net::DP_Create(&GameNetSession, 1, 0, 4, u"Ann", 1, p) == 0 &&
        net::DP_Conect(&GameNetSession, u"Ann's game", u"") == 0)
      port = p;
  }
  ASSERT_NE(port, 0);
  net::SetSessionLocked(&GameNetSession, 0);
  chat_.SetProbePort(port);
  std::int32_t step = 0, r = 0;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] { return (r = netui::ServerAnnounceStep(&ServerNetSession, &GameNetSession, &step)) != 0; }, 10000,
      net::NetPump));
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(trxtest::PumpUntil([&] { return chat_.ListedGames() == 1; }, 5000, net::NetPump));

  // Probed at a port where nothing answers: withdrawn after 8 s and the message.
  chat_.SetProbePort(std::uint16_t(port == 65535 ? 1 : port + 1));
  // The same game is announced again from the start, this time with the probe sent to the
  // neighbouring port.
  step = 0;
  std::string message;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] {
        r = netui::ServerAnnounceStep(&ServerNetSession, &GameNetSession, &step);
        if (ServerForms.NetMessageDialogModel.base.open) {
          message = ServerForms.NetMessageDialogModel.text;
          ServerForms.NetMessageDialogModel.base.open = 0;
        }
        // At 50 ms a round, the wait of 8 s takes 160 rounds.
        trxtest::Advance(50);
        return r != 0;
      },
      20000, net::NetPump));
  EXPECT_EQ(r, -2);
  EXPECT_EQ(message, LocalisedText[kTextNobodyAnswered]);
  EXPECT_TRUE(trxtest::PumpUntil([&] { return chat_.Received().back() == kChatWithdraw; }, 5000, net::NetPump));
  // The entry from the first, proved announcement must be gone too, not just the second one
  // refused.
  EXPECT_EQ(chat_.ListedGames(), 0u);
}

TEST_F(InternetChat, ServerMessagesAreBoundedAndOnlyOurGameAddressesAreEnumerated) {
  const struct {
    const char* url;
    bool ours;
  } urls[] = {
      {"x-trx:/hostname=127.0.0.1;port=5000", true},
      {"x-trx:/hostname=;port=5000", false},
      {"x-trx:/hostname=127.0.0.1", false},
      {"x-trx:/hostname=127.0.0.1;port=0", false},
      {"http://example.org/hostname=127.0.0.1;port=5000", false},
      {"", false},
  };
  // An address counts as ours only with the game's own scheme, a host that is not empty and a port
  // that is present and not 0.
  for (const auto& u : urls) EXPECT_EQ(netui::IsGameUrl(u.url), u.ours) << u.url;

  Connect(&ServerNetSession, "Ann");
  ASSERT_TRUE(ChatUntil([] { return ServerForms.InternetChatDialogModel.userCount == 1; }));
  // Builds a message as it travels: the type in byte 0, the parameter in bytes 4 to 7, then the
  // text and its terminator, so "Cy" takes 8 + 2 + 1 = 11 bytes. The handler is called directly,
  // without the server, and its effect can be checked on return.
  auto deliver = [](std::uint8_t type, std::uint32_t parameter, const std::string& text) {
    std::vector<std::uint8_t> wire(8 + text.size() + 1, 0);
    wire[0] = type;
    std::memcpy(&wire[4], &parameter, 4);
    std::memcpy(&wire[8], text.data(), text.size());
    netui::InternetChatHandler(kNetEventMessage, std::uint32_t(wire.size()), wire.data(), ServerNetSession.playerList,
                               &ServerNetSession);
  };
  deliver(kChatUser, 77, "Cy");
  // The same id, 77, with another type must change the existing row and not add one: Ann and Cy
  // make 2 users.
  deliver(kChatUserNoWhisper, 77, "Cy");
  ASSERT_GE(UserRow("Cy"), 0);
  EXPECT_EQ(ServerForms.InternetChatDialogModel.users[UserRow("Cy")].image, 3) << "one row, the later image";
  EXPECT_EQ(ServerForms.InternetChatDialogModel.userCount, 2);
  deliver(kChatUserGone, 77, "");
  EXPECT_EQ(UserRow("Cy"), -1);

  // Percent signs would act as conversions if the text were ever used as a format, and 400 of them
  // also test the bound on a line's length.
  deliver(kChatServerText, 0, std::string(400, '%'));
  const ChatDialog& c = ServerForms.InternetChatDialogModel.chat;
  EXPECT_LT(std::strlen(c.lines[c.lineCount - 1]), std::size_t(kChatLineSize));
  deliver(kChatFirewallLine, 0, "");
  EXPECT_STREQ(c.lines[c.lineCount - 1], kFirewallLine);

  // Five addresses more than the list may hold. Nothing is pumped before the count, so no pending
  // search can finish and make room.
  for (int i = 0; i < kPendingEnumCapacity + 5; ++i) deliver(kChatGameUrl, 0, "x-trx:/hostname=127.0.0.1;port=9");
  deliver(kChatGameUrl, 0, "x-other:/hostname=127.0.0.1;port=9");
  int pending = 0;
  for (PendingEnum* p = ListingNetSession.pendingEnums; p; p = p->next) ++pending;
  EXPECT_EQ(pending, kPendingEnumCapacity) << "the listed games are capped";
}

}  // namespace

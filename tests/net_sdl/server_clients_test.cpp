// The high-score submission and the internet chat against the test servers on
// 127.0.0.1, with the dialogs driven by the test and time-outs on the test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/hiscore_client.h"
#include "net/internet_chat.h"
#include "net/lobby.h"
#include "net/server_forms.h"
#include "net/session_step.h"
#include "shell/settings.h"
#include "shell/ui/localised_text.h"
#include "tests/net_sdl/loopback.h"
#include "tools/servers/net_servers.h"

namespace {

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
  void SetUp() override {
    trxtest::LoopbackTest::SetUp();
    ResetSessionLayer();
    ResetNetDialogs();
    ResetServerForms();
    ResetSessionStep();
    ResetHiscoreClient();
    ResetInternetChat();
    SetDefaultLocalisedTexts();
  }
  void TearDown() override {
    for (NetSession* s : {&GameNetSession, &ServerNetSession, &ListingNetSession}) {
      std::int32_t step = 0;
      while (!NetCloseStep(s, &step, kNetCloseTimeoutMs)) NetPump();
    }
    score_.Stop();
    chat_.Stop();
    ResetInternetChat();
    trxtest::LoopbackTest::TearDown();
  }
  void PointAt(std::uint16_t port) { std::snprintf(ServerAddress, sizeof ServerAddress, "127.0.0.1:%u", port); }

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
  bool done = trxtest::PumpUntil(
      [&] {
        result = HiscoreSubmit(&ServerNetSession, request, &step);
        if (HighScoreFormModel.base.open) {
          sub.formShown = true;
          SafeStrCopy(HighScoreFormModel.name, "Ann Lee", kFormFieldBytes);
          HighScoreFormModel.base.result = kDialogResultOk;
          HighScoreFormModel.base.open = 0;
        }
        if (NetMessageDialogModel.base.open) {
          sub.message = NetMessageDialogModel.text;
          NetMessageDialogModel.base.open = 0;
        }
        trxtest::Advance(100);
        return result != 0;
      },
      30000, NetPump);
  EXPECT_TRUE(done);
  return result;
}

TEST(SubmissionText, ColumnsAreCutAndPaddedAndTheCheckValueAddsEveryCharacter) {
  char text[kLobbyTextMax + 1];
  std::string longName(40, 'n');
  BuildSubmissionText(text, sizeof text, longName.c_str(), "a", "", "ANN", "BOB", 7, 1200, 3, 0);
  std::string t = text;
  EXPECT_EQ(t.substr(0, 32), std::string(32, 'n'));
  EXPECT_EQ(t.substr(32, 32), "a" + std::string(31, ' '));
  EXPECT_EQ(t.substr(64, 32), std::string(32, ' '));
  EXPECT_EQ(t.substr(96, 16), "ANN" + std::string(13, ' '));
  EXPECT_EQ(t.substr(112, 16), "BOB" + std::string(13, ' '));
  EXPECT_EQ(t.substr(128), " 7 1200 3 0");

  EXPECT_EQ(SubmissionCheckValue(""), 0);
  EXPECT_EQ(SubmissionCheckValue("A"), 'A' + kCheckValueAddend);
  EXPECT_EQ(SubmissionCheckValue("\xE9"), -23 + kCheckValueAddend) << "characters are signed bytes";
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

  HighScoreEntry top = ReadHighScoreEntry(sub.table0, 0);
  EXPECT_EQ(top.score, 1200);
  EXPECT_EQ(top.value, 7);
  EXPECT_STREQ(top.name, "ANN");
  EXPECT_EQ(ReadHighScoreEntry(sub.table1, 0).score, 0);
  EXPECT_EQ(ServerNetSession.object, nullptr) << "the session is closed at the end";
  std::vector<std::uint8_t> expected = {kScoreHello, kScoreCheck, kScoreSubmission};
  EXPECT_EQ(score_.Received(), expected);
}

TEST_F(ServerClients, EntriesAlreadySubmittedSkipTheFormAndStillFetchTheTables) {
  PointAt(StartOnFreePort(score_, u"HISCORE", 2));
  Submission first;
  ASSERT_EQ(RunSubmission(first, first.Request(500, 900)), 1);
  ResetHiscoreClient();
  Submission again;
  EXPECT_EQ(RunSubmission(again, again.Request(0, 0)), 1);
  EXPECT_FALSE(again.formShown);
  EXPECT_EQ(score_.Submissions(), 2);
  EXPECT_EQ(ReadHighScoreEntry(again.table0, 0).score, 500);
  EXPECT_EQ(ReadHighScoreEntry(again.table1, 0).score, 900);
  EXPECT_STREQ(ReadHighScoreEntry(again.table1, 0).name, "BOB");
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
    ResetHiscoreClient();
    ResetSessionStep();
    ResetServerForms();
    score_.SetMode(r.mode, r.size);
    PointAt(StartOnFreePort(score_, u"HISCORE", salt++));
    Submission sub;
    EXPECT_EQ(RunSubmission(sub, sub.Request(100, 0)), r.result) << r.size << " " << int(r.mode);
    EXPECT_EQ(sub.message, r.messageText ? LocalisedText[r.messageText] : "") << int(r.mode);
    std::uint8_t untouched[kScoreTableBytes];
    std::memset(untouched, 0xAB, sizeof untouched);
    EXPECT_EQ(std::memcmp(sub.table0, untouched, sizeof untouched), 0) << "no tables, no change";
    score_.Stop();
  }
}

TEST_F(ServerClients, ClosingConnectingEndsTheSubmissionWithTheMessage) {
  PointAt(StartOnFreePort(score_, u"HISCORE", 9));
  score_.SetMode(trxserver::ScoreServerMode::kSilent);
  Submission sub;
  HiscoreRequest request = sub.Request(100, 0);
  std::int32_t step = 0, result = 0;
  bool closed = false;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] {
        result = HiscoreSubmit(&ServerNetSession, request, &step);
        if (HighScoreFormModel.base.open)
          HighScoreFormModel.base.result = kDialogResultOk, HighScoreFormModel.base.open = 0;
        if (!closed && ServerNetSession.connectionCount == 1 && ConnectingDialog.open &&
            std::strcmp(ConnectingDialog.caption, LocalisedText[160]) == 0) {
          ConnectingDialog.open = 0;
          closed = true;
        }
        if (NetMessageDialogModel.base.open) {
          sub.message = NetMessageDialogModel.text;
          NetMessageDialogModel.base.open = 0;
        }
        return result != 0;
      },
      20000, NetPump));
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, -2);
  EXPECT_EQ(sub.message, LocalisedText[148]);
}

}  // namespace

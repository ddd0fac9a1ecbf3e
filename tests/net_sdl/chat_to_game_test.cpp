// From the chat server to a started game: a host announces its game through the
// test chat server, a client in another process finds it listed, joins it, and
// both go through the lobby and the settings exchange to the start of play.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "shell/netui/internet_chat.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/setup_flow.h"
#include "tools/servers/net_servers.h"

namespace {

// Both players take the internet path to the chat server at `port`; the
// session clock stands still unless a dialog moves it.
void StartInternetSetup(const char* name, std::uint16_t chatPort) {
  trxtest::StartSetup(name);
  os::SetSessionClock(trxtest::FakeSessionClock);
  WorldOptions.GameOptions.netConnection = 0;
  std::snprintf(Settings.ServerAddress, sizeof Settings.ServerAddress, "127.0.0.1:%u", chatPort);
}

// The client asks for the list now and then until the host's game shows, then joins it.
struct ChatJoiner {
  int passes = 0;
  bool joined = false;
  void operator()() {
    InternetChatDialog& d = ServerForms.InternetChatDialogModel;
    if (joined || !d.chat.open || d.chat.result) return;
    if (d.joinEnabled && d.games.rowCount > 0) {
      d.selectedGame = 0;
      d.chat.result = kInternetChatJoin;
      joined = true;
    } else if (++passes % 50 == 0) {
      trxtest::Advance(kRefreshThrottleMs);
      d.chat.result = kInternetChatRefresh;
    }
  }
};

// The host creates a game from the chat, names it and starts once the joiner is in the lobby.
struct ChatCreator {
  trxtest::HostDialogs rest{"Kid"};
  bool created = false;
  void operator()() {
    InternetChatDialog& d = ServerForms.InternetChatDialogModel;
    if (!created && d.chat.open && !d.chat.result) {
      d.chat.result = kInternetChatCreate;
      created = true;
    }
    rest();
  }
};

int RunClient(std::uint16_t chatPort, int ready) {
  char go = 0;
  if (read(ready, &go, 1) != 1) return 9;  // the chat server is up
  StartInternetSetup("Kid", chatPort);
  ChatJoiner joiner;
  if (!trxtest::RunSetup([&] { joiner(); }, 30000)) return 10 + NetSetup.NetSetupState;
  if (!joiner.joined) return 20;
  if (!PlayState.IsNetClient || PlayState.IsNetHost || WorldOptions.SinglePlayer || PlayState.LocalPlayerId != 0)
    return 30;
  if (std::strcmp(PeerNames[kHostSlot], "Host") != 0) return 31;
  trxtest::PumpUntil([] { return GameNetSession.guaranteedSendsOpen == 0; }, 5000, net::NetPump);
  net::NetShutdown();
  return 0;
}

TEST(ChatToGame, AGameAnnouncedOnTheChatServerIsJoinedSetUpAndStarted) {
  const std::uint16_t chatPort = trxtest::FreeGamePort(33000);
  const std::uint16_t gamePort = trxtest::FreeGamePort(53000);
  ASSERT_NE(chatPort, 0);
  ASSERT_NE(gamePort, 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[1]);
    _exit(RunClient(chatPort, ready[0]));
  }
  close(ready[0]);

  StartInternetSetup("Host", chatPort);
  NetSetup.NetSetupGamePort = gamePort;
  trxserver::ChatServer chat;
  ASSERT_TRUE(chat.Start(chatPort, u"CHAT"));
  chat.SetProbePort(gamePort);
  ASSERT_EQ(write(ready[1], "g", 1), 1);
  close(ready[1]);

  ChatCreator creator;
  EXPECT_TRUE(trxtest::RunSetup([&] { creator(); }, 30000)) << "state " << NetSetup.NetSetupState;
  EXPECT_TRUE(creator.created);
  EXPECT_TRUE(PlayState.IsNetHost);
  EXPECT_EQ(GameSetup.PeerCount, 1);
  EXPECT_STREQ(PeerNames[0], "Kid");
  EXPECT_EQ(GameNetSession.locked, 1);
  // The server heard the client's join, and the started game is no longer listed.
  EXPECT_TRUE(trxtest::PumpUntil([&] { return chat.ListedGames() == 0; }, 5000, net::NetPump));
  bool joinedReported = false;
  for (std::uint8_t type : chat.Received()) joinedReported |= type == kChatJoined;
  EXPECT_TRUE(joinedReported);

  int status = trxtest::WaitForChild(child, 20, net::NetPump);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  net::NetShutdown();
  chat.Stop();
  os::SetSessionClock(nullptr);
  netui::RenewNetworkSetup();
  net::RenewEventTransport();
  netui::RenewInternetChat();
  play::RenewPlayState();
  play::RenewGameEvents();
}

}  // namespace

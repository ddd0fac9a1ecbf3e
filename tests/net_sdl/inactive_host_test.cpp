// A host whose window is not the active one waits for players in its lobby: the
// main loop, passing as it does with the window inactive, still answers the
// joiner soon enough for the round trip it measures, and keeps it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "net/session_layer.h"
#include "shell/netui/lobby.h"
#include "shell/netui/network_setup.h"
#include "shell/startup.h"
#include "shell/window_proc.h"
#include "tests/net_sdl/setup_flow.h"

namespace {

using trxtest::StartSetup;

// The host's first joiner, or null.
const NetPlayer* Joiner() {
  for (const NetPlayer* p = GameNetSession.playerList; p; p = p->next)
    if (p->active) return p;
  return nullptr;
}

// The client: joins, then stays in the lobby until the host writes a byte.
// Status 0 when it never left the lobby.
int StayInTheLobby(std::uint16_t port, int fromHost) {
  StartSetup("Kid");
  trxtest::ClientDialogs dialogs(port);
  NetSetup.NetSetupState = kSetupName;
  bool joined = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  char done = 0;
  while (read(fromHost, &done, 1) != 1) {
    if (std::chrono::steady_clock::now() > end) return 2;
    netui::UpdateNetworkSetup();
    dialogs();
    net::NetPump();
    joined = joined || NetSetup.NetSetupState == kSetupLobby;
    if (joined && (NetSetup.NetSetupState != kSetupLobby || GameNetSession.connectionCount != 1))
      return read(fromHost, &done, 1) == 1 ? 0 : 3;  // the host's close may come with its byte
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  net::NetShutdown();
  return joined ? 0 : 4;
}

TEST(InactiveHost, KeepsItsJoinerWhileTheWindowIsInTheBackground) {
  const std::uint16_t port = trxtest::FreeGamePort(49000);
  ASSERT_NE(port, 0);
  int toClient = -1;
  const pid_t child = trxtest::ForkClient(false, &toClient, [&](int in) { return StayInTheLobby(port, in); });
  ASSERT_GE(child, 0);

  // The host opens its lobby as the set-up does.
  StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  trxtest::HostDialogs create("nobody");
  NetSetup.NetSetupState = kSetupName;
  ASSERT_TRUE(trxtest::PumpUntil(
      [&] {
        netui::UpdateNetworkSetup();
        create();
        return NetSetup.NetSetupState == kSetupLobby && NetDialogs.LocalChatDialog.open;
      },
      10000, net::NetPump));

  // Then its window goes to the background: only the main loop's passes run,
  // as the program makes them with the window inactive.
  Input.AppActive = 0;
  auto passFor = [](int ms, auto done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !done()) shell::RunMainLoopPass();
  };
  passFor(15000, [] { return Joiner() != nullptr; });
  ASSERT_NE(Joiner(), nullptr) << "the client joined";
  const std::uint32_t joiner = Joiner()->id;
  bool kept = true;
  passFor(4000, [&] {
    kept = kept && GameNetSession.connectionCount == 1;
    return false;
  });
  NetConnectionInfo info{};
  info.size = sizeof info;
  ASSERT_EQ(net::DP_GetTranferInfo(&GameNetSession, joiner, &info), 0);
  EXPECT_TRUE(kept) << "the joiner was sent away";
  EXPECT_LT(info.roundTripLatencyMs, kLobbyLatencyLimitMs / 4) << "the round trip measures the link, not the window";
  Input.AppActive = 1;

  const char done = 1;
  EXPECT_EQ(write(toClient, &done, 1), 1);
  const int status = trxtest::CloseHostAndReapClient(child, 15);
  close(toClient);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the client stayed in the lobby";
}

}  // namespace

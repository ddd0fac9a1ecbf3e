// The start wait of a network level in two processes on 127.0.0.1: after the
// set-up, the host and its client each wait as a level load does, one pass a
// frame. The client's ready record reaches the host, whose start record ends
// both waits; a client that begins its wait late is asked for its status, not
// dropped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "net/event_transport.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/netui/network_setup.h"
#include "shell/ui/state_screens.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/setup_flow.h"
#include "world/play/round_prep.h"

namespace {

int g_notices = 0;

// What the frame of a loading pump does for the wait: the network, the update
// call with its status period, and the loading state's exchange.
void LoadingFrame() {
  net::NetPump();
  ++PlayState.ShellFlags.UpdateCallCount;
  if (PlayState.ShellFlags.UpdateCallCount % kStatusPeriod == 0) Shell.StatusCheckDue = 1;
  if (!WorldOptions.SinglePlayer && PlayState.WaitingForPeers) ui::ExchangeBossScreenEvents();
}

// Waits as a level load does, a pass every 2 ms; the passes it took, or -1
// when it did not end within `realMs`. After `tellAfter` passes a byte goes
// to `tell`.
int WaitForTheStart(int realMs, int tellAfter = -1, int tell = -1) {
  // The game's own wait links, with the screens left out.
  shell::InstallGameHooks();
  RoundPrepHooks hooks = play::GetRoundPrepHooks();
  hooks.openRoundNotice = [] { ++g_notices; };
  hooks.updateInfoPanel = nullptr;
  hooks.keyPressed = nullptr;
  play::SetRoundPrepHooks(hooks);
  play::BeginNetworkStartWait();
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  for (int passes = 1;; ++passes) {
    if (std::chrono::steady_clock::now() > end) return -1;
    LoadingFrame();
    if (passes == tellAfter && write(tell, "w", 1) != 1) return -1;
    if (!play::NetworkStartWaitPass()) {
      play::EndNetworkStartWait();
      return passes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

constexpr int kHostPassesFirst = 2 * kStatusPeriod + 50;

int RunClient(std::uint16_t port, int told) {
  trxtest::StartSetup("Kid");
  if (!trxtest::RunSetup(trxtest::ClientDialogs(port))) return 10 + NetSetup.NetSetupState;
  // The client's load takes longer: the host asks for its status meanwhile.
  char byte = 0;
  if (!trxtest::PumpUntil([&] { return read(told, &byte, 1) == 1; }, 20000, net::NetPump)) return 15;
  if (WaitForTheStart(20000) < 0) return 20;
  if (PlayState.WaitingForPeers || PlayState.WaitingForPeers || PlayState.MenuOverlay) return 30;
  if (g_notices) return 40;
  trxtest::PumpUntil([] { return GameNetSession.connectionCount < 0; }, 10000, net::NetPump);
  return 0;
}

TEST(StartWait, TheClientsReadyStartsBothAndALateClientIsNotDropped) {
  std::uint16_t port = trxtest::FreeGamePort(39000);
  ASSERT_NE(port, 0);
  int toClient = -1;
  const pid_t child = trxtest::ForkClient(false, &toClient, [&](int in) { return RunClient(port, in); });
  ASSERT_GE(child, 0);

  trxtest::StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  ASSERT_TRUE(trxtest::RunSetup(trxtest::HostDialogs("Kid"))) << "state " << NetSetup.NetSetupState;
  ASSERT_EQ(PlayState.MenuOverlay, 1);
  g_notices = 0;
  const int passes = WaitForTheStart(30000, kHostPassesFirst, toClient);
  close(toClient);
  EXPECT_GT(passes, kHostPassesFirst) << "the host's wait ended before the client's began";
  EXPECT_EQ(PlayState.WaitingForPeers, 0);
  EXPECT_EQ(PlayState.WaitingForPeers, 0);
  EXPECT_EQ(PlayState.MenuOverlay, 0);
  EXPECT_EQ(Transport.StartPending, 0);
  EXPECT_EQ(g_notices, 0);
  EXPECT_EQ(PeerPresent[0], 1) << "the late client answered its status requests";
  EXPECT_EQ(Transport.StatusMisses[0], 0);

  const int status = trxtest::CloseHostAndReapClient(child, 30);
  play::RenewRoundPrep();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

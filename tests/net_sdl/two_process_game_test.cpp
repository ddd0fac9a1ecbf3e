// Two game processes on 127.0.0.1: the client finds and joins the host, both chat
// in the lobby, the host starts, sends its settings and ticks of events, and the
// client receives the host's doses in order while its own events reach the host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "graphics/localised_text.h"
#include "net/event_transport.h"
#include "net/join_host.h"
#include "net/session_layer.h"
#include "os/session.h"
#include "os/text.h"
#include "shell/game_state.h"
#include "shell/netui/lobby.h"
#include "tests/net_sdl/game_peers.h"
#include "tests/net_sdl/loopback.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace {

constexpr int kTicks = 100;

// Pumps and sleeps until the condition holds; false after realMs.
template <typename Pred>
bool Await(Pred done, int realMs = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    net::NetPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool ChatHas(const char* line) {
  for (int i = 0; i < NetDialogs.LocalChatDialog.lineCount; ++i)
    if (std::strcmp(NetDialogs.LocalChatDialog.lines[i], line) == 0) return true;
  return false;
}

void Start() {
  net::NetStartup();
  os::SetEnumBroadcastTarget("127.0.0.1");
  netui::RenewNetDialogs();
  netui::RenewLobby();
  play::RenewPlayState();
  play::RenewGameEvents();
  net::RenewEventTransport();
  SetDefaultLocalisedTexts();
}

// The client's whole game; the exit status says where it failed.
int RunClient(std::uint16_t port) {
  // The fork copied the parent's host session and its socket: drop the copy
  // unread, or this process would take the parent's packets.
  os::StopSessions();
  Start();
  if (int r = trxtest::ConnectToHost(port, "Kid")) return r;

  std::int32_t step = 0, result = 0;
  bool typed = false;
  auto lobby = [&] {
    result = netui::LocalChatStep(&GameNetSession, "TEST", &step);
    if (step == 3 && !typed) {
      os::CopyText(NetDialogs.LocalChatDialog.edit, kChatEditSize, "hi host");
      typed = true;
    }
    // A line waits in the edit while the send queue is full: Enter again.
    if (step == 3 && NetDialogs.LocalChatDialog.edit[0] && NetDialogs.LocalChatDialog.result == 0)
      NetDialogs.LocalChatDialog.result = kChatResultEnter;
    return result != 0;
  };
  if (!Await(lobby)) return 20;
  if (result != 1) return 21;
  // The own line came back from the host; the host's own line arrived too.
  if (!ChatHas("Kid> hi host") || !ChatHas("Host> welcome")) return 22;

  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  net::BuildPeerSlots();
  if (std::strcmp(PeerNames[kHostSlot], "Host") != 0) return 30;
  if (!Await([] { return Transport.SettingsReceived != 0; })) return 31;
  if (PlayState.LocalPlayerId != 0 || Transport.ConnectionLost) return 32;

  // Our own events: one a tick, sent at once.
  for (int i = 0; i < 10; ++i) {
    GameEvents.LocalEventQueue.count = 0;
    (void)play::QueueEvent(kEventNewPosition, 500 + i, 0, 0);
    net::SendEvents(0);
  }
  GameEvents.LocalEventQueue.count = 0;
  if (!Await([] { return GameEvents.RemoteEventQueue.count >= 2 * kTicks; })) return 40;
  for (int i = 0; i < kTicks; ++i) {
    const GameEvent& e = GameEvents.RemoteEventQueue.events[2 * i];
    const GameEvent& end = GameEvents.RemoteEventQueue.events[2 * i + 1];
    if (e.type != kEventAction || e.a != i || e.b != 2 * i || e.c != 3 * i) return 41;
    if (end.type != iEndOfDose) return 42;
  }
  // Stay until the host has seen our events and closes.
  Await([] { return GameNetSession.connectionCount < 0; });
  return 0;
}

TEST(TwoProcesses, HostAndClientChatStartAndAgreeOnTheHostsEvents) {
  Start();
  char16_t name[8];
  net::WidenText(name, "Host", 8);
  std::uint16_t port = 0;
  for (int i = 0; i < 200 && !port; ++i) {
    std::uint16_t candidate = std::uint16_t(40000 + (getpid() * 13 + i) % 20000);
    ASSERT_EQ(net::DP_Create(&GameNetSession, 1, 0, 4, name, 1, candidate), 0);
    if (net::DP_Conect(&GameNetSession, u"Gallery", u"") == 0) port = candidate;
  }
  ASSERT_NE(port, 0);
  net::SetSessionLocked(&GameNetSession, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) { _exit(RunClient(port)); }

  std::int32_t step = 0, result = 0;
  bool answered = false;
  auto lobby = [&] {
    result = netui::LocalChatStep(&GameNetSession, "TEST", &step);
    if (step == 3 && !answered && ChatHas("Kid> hi host")) {
      os::CopyText(NetDialogs.LocalChatDialog.edit, kChatEditSize, "welcome");
      answered = true;
    }
    if (step != 3 || NetDialogs.LocalChatDialog.result != 0) return result != 0;
    if (NetDialogs.LocalChatDialog.edit[0])
      NetDialogs.LocalChatDialog.result = kChatResultEnter;
    else if (ChatHas("Host> welcome") && NetDialogs.LocalChatDialog.startEnabled)
      NetDialogs.LocalChatDialog.result = kChatResultStart;
    return result != 0;
  };
  EXPECT_TRUE(Await(lobby));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(ChatHas("Host> welcome"));

  PlayState.IsNetHost = 1;
  WorldOptions.SinglePlayer = 0;
  net::SetSessionLocked(&GameNetSession, 1);
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  net::BuildPeerSlots();
  EXPECT_EQ(PeerPresent[0], 1);
  EXPECT_STREQ(PeerNames[0], "Kid");
  GameSettingsMessage settings{};
  settings.speed = 100;
  settings.connection = 1;
  settings.peerCount = 1;
  settings.receiverId = 0;
  std::uint32_t words[64];
  std::size_t size = net::BuildGameSettingsMessage(settings, words, 64);
  // Sent again until acknowledged: the first may reach the client while its lobby still listens.
  for (int tries = 0; tries < 40 && !Transport.SetupAcked[0]; ++tries) {
    net::DP_Send(&GameNetSession, std::uint32_t(size), words, PeerPlayerTable[0], nullptr, kNetSendFlags,
                 kNetSendTimeoutMs);
    Await([] { return Transport.SetupAcked[0] != 0; }, 200);
  }
  EXPECT_EQ(Transport.SetupAcked[0], 1);

  // Ticks of play: the doses are coalesced and go out every 31 ticks.
  PlayState.RoundSeconds = 60;
  PlayState.WaitingForPeers = 0;
  PlayState.MenuOverlay = 0;
  for (int i = 0; i < kTicks; ++i) {
    PlayState.ShellFlags.UpdateCallCount = std::uint64_t(i + 1);
    GameEvents.ApplyQueue.count = 0;
    (void)play::QueueApplyEvent(kEventAction, i, 2 * i, 3 * i);
    net::SendEvents(0);
    net::NetPump();
  }
  GameEvents.ApplyQueue.count = 0;
  net::SendEvents(1);
  EXPECT_TRUE(Await([] { return GameEvents.RemoteEventQueue.count >= 10; }));
  for (int i = 0; i < GameEvents.RemoteEventQueue.count && i < 10; ++i) {
    EXPECT_EQ(GameEvents.RemoteEventQueue.events[i].type, kEventNewPosition);
    EXPECT_EQ(GameEvents.RemoteEventQueue.events[i].a, 500 + i);
  }

  // Once the client has everything, the host closes; the client leaves with status 0.
  EXPECT_TRUE(Await([] { return GameNetSession.guaranteedSendsOpen == 0; }));
  std::int32_t close = 0;
  while (!net::NetCloseStep(&GameNetSession, &close, kNetCloseTimeoutMs)) net::NetPump();
  int status = trxtest::WaitForChild(child, 10, nullptr);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  net::NetShutdown();
  net::RenewEventTransport();
  play::RenewPlayState();
  play::RenewGameEvents();
}

}  // namespace

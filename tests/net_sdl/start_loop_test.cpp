// Twenty network starts in a row in two processes on 127.0.0.1: host, join, a
// chat line each way, Start, and the start wait run by the level load's own
// loop over a pump that, as the frame pacer does, runs an update call only
// when its period has come. The client's load takes longer than the host's.
// Every cycle must start both rounds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "graphics/display_manager.h"
#include "net/event_transport.h"
#include "os/text.h"
#include "os/window.h"
#include "platform/file_io.h"
#include "shell/game_hooks.h"
#include "shell/game_state.h"
#include "shell/netui/network_setup.h"
#include "shell/ui/state_screens.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/setup_flow.h"
#include "world/play/round_prep.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCycles = 20;
// The client's level takes this much longer to load than the host's.
constexpr int kClientLoadMs = 2500;

int g_notices = 0;
Clock::time_point g_nextCall;

// The loader's pump: the network each time, an update call when 16 ms have
// passed since the last one, as the pacer's frames come.
std::int8_t PacedPump(const char*, std::uint32_t, std::uint32_t) {
  net::NetPump();
  std::this_thread::sleep_for(std::chrono::microseconds(100));
  const auto now = Clock::now();
  if (now < g_nextCall) return 0;
  g_nextCall = now + std::chrono::milliseconds(16);
  ++PlayState.ShellFlags.UpdateCallCount;
  if (PlayState.ShellFlags.UpdateCallCount % kStatusPeriod == 0) Shell.StatusCheckDue = 1;
  if (!WorldOptions.SinglePlayer && PlayState.WaitingForPeers) ui::ExchangeBossScreenEvents();
  return 0;
}

// A window and a display, so that the wait may pump; the pump above as the loader's.
os::Window* OpenPumpDisplay() {
  RenewDisplayManager();
  DisplayExitOnFailure = 0;
  os::WindowDesc wd;
  wd.title = "start loop";
  wd.visible = false;
  os::Window* window = os::CreateAppWindow(wd);
  if (!window || InitDisplayDevices(window, nullptr) != 0 || OpenDisplay(1, 640, 480, 16, 640, 480, 0) != 0)
    return nullptr;
  SetIoProgressHook(PacedPump);
  return window;
}

// The start wait as the game's load runs it, with the screens left out. True
// when it ended by the start record rather than by the round notice.
bool WaitForTheStart() {
  shell::InstallGameHooks();
  RoundPrepHooks hooks = play::GetRoundPrepHooks();
  hooks.openRoundNotice = [] { ++g_notices; };
  hooks.updateInfoPanel = nullptr;
  hooks.keyPressed = nullptr;
  play::SetRoundPrepHooks(hooks);
  g_notices = 0;
  play::RunNetworkStartWait();
  return g_notices == 0 && !PlayState.WaitingForPeers && !PlayState.WaitingForPeers && !PlayState.MenuOverlay;
}

// The client's lobby: its line once the lobby stands, Enter until it has gone.
struct ClientChat : trxtest::ClientDialogs {
  using ClientDialogs::ClientDialogs;
  bool typed = false;
  void operator()() {
    ClientDialogs::operator()();
    if (!NetDialogs.LocalChatDialog.open || NetDialogs.LocalChatDialog.result) return;
    if (!typed && trxtest::ChatHas("Host> welcome " + std::to_string(cycle))) {
      os::CopyText(NetDialogs.LocalChatDialog.edit, kChatEditSize, ("hi " + std::to_string(cycle)).c_str());
      typed = true;
    }
    if (NetDialogs.LocalChatDialog.edit[0]) NetDialogs.LocalChatDialog.result = kChatResultEnter;
  }
  int cycle = 0;
};

// The host's lobby: a line once the client has said hello, Start once the client's line is back.
struct HostChat : trxtest::HostDialogs {
  explicit HostChat(int c) : HostDialogs(nullptr), cycle(c) {}
  int cycle;
  bool typed = false;
  void operator()() {
    CreateAndName();
    ChatDialog& d = NetDialogs.LocalChatDialog;
    if (!d.open || d.result) return;
    if (!typed && trxtest::ChatHas(std::string("Kid ") + LocalisedText[kTextCameIn])) {
      os::CopyText(d.edit, kChatEditSize, ("welcome " + std::to_string(cycle)).c_str());
      typed = true;
    }
    if (d.edit[0])
      d.result = kChatResultEnter;
    else if (d.startEnabled && trxtest::ChatHas("Kid> hi " + std::to_string(cycle)))
      d.result = kChatResultStart;
  }
};

bool ReadByte(int fd, int realMs) {
  char byte = 0;
  return trxtest::PumpUntil([&] { return read(fd, &byte, 1) == 1; }, realMs, net::NetPump);
}

// The client's twenty games; a byte per cycle on `out`: '1' when both its
// lobby and its start wait went as they should. `in` tells it the host stands.
int RunClient(std::uint16_t port, int in, int out) {
  os::Window* window = OpenPumpDisplay();
  if (!window) return 2;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    if (!ReadByte(in, 60000)) return 3;
    trxtest::StartSetup("Kid");
    ClientChat dialogs(port);
    dialogs.cycle = cycle;
    char said = '1';
    if (!trxtest::RunSetup([&] { dialogs(); }, 20000) || !dialogs.typed) {
      said = 's';
    } else {
      trxtest::PumpUntil([] { return false; }, kClientLoadMs, net::NetPump);
      if (!WaitForTheStart()) said = g_notices ? 'n' : 'w';
    }
    if (write(out, &said, 1) != 1) return 4;
    trxtest::PumpUntil([] { return GameNetSession.connectionCount < 0; }, 10000, net::NetPump);
    net::NetShutdown();
  }
  ShutdownDisplay();
  os::DestroyAppWindow(window);
  return 0;
}

TEST(StartLoop, TwentyGamesWithChatBeforeStartEachStartBothRounds) {
  const std::uint16_t port = trxtest::FreeGamePort(37000);
  ASSERT_NE(port, 0);
  int toClient[2], fromClient[2];
  ASSERT_EQ(pipe(toClient), 0);
  ASSERT_EQ(pipe(fromClient), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toClient[1]);
    close(fromClient[0]);
    fcntl(toClient[0], F_SETFL, O_NONBLOCK);
    _exit(RunClient(port, toClient[0], fromClient[1]));
  }
  close(toClient[0]);
  close(fromClient[1]);
  fcntl(fromClient[0], F_SETFL, O_NONBLOCK);
  os::Window* window = OpenPumpDisplay();
  ASSERT_NE(window, nullptr);

  int started = 0;
  std::string failures;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    trxtest::StartSetup("Host");
    NetSetup.NetSetupGamePort = port;
    HostChat dialogs(cycle);
    // The client searches once the host stands: in the lobby.
    bool told = false;
    auto steps = [&] {
      dialogs();
      if (!told && NetDialogs.LocalChatDialog.open) told = write(toClient[1], "g", 1) == 1;
    };
    const bool set = trxtest::RunSetup(steps, 30000);
    const bool hostStarted = set && WaitForTheStart();
    char clientSaid = 0;
    const bool heard =
        trxtest::PumpUntil([&] { return read(fromClient[0], &clientSaid, 1) == 1; }, 30000, net::NetPump);
    if (hostStarted && heard && clientSaid == '1')
      ++started;
    else
      failures += " cycle " + std::to_string(cycle) + (set ? "" : " (set-up)") + (hostStarted ? "" : " (host)") +
                  (clientSaid == '1' ? "" : std::string(" (client ") + clientSaid + ")");
    std::int32_t closeStep = 0;
    while (!net::NetCloseStep(&GameNetSession, &closeStep, kNetCloseTimeoutMs)) net::NetPump();
    net::NetShutdown();
    if (!heard) break;
  }
  close(toClient[1]);
  const int status = trxtest::WaitForChild(child, 30, nullptr);
  close(fromClient[0]);
  ShutdownDisplay();
  os::DestroyAppWindow(window);
  netui::RenewNetworkSetup();
  net::RenewEventTransport();
  play::RenewPlayState();
  play::RenewGameEvents();
  play::RenewRoundPrep();
  EXPECT_EQ(started, kCycles) << "not started:" << failures;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

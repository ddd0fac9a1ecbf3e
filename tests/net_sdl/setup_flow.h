// The network set-up driven as a player would: fakes for the shell's hooks, the
// host's and the client's dialog answers, and the set-up stepped once a pass.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "graphics/localised_text.h"
#include "net/event_transport.h"
#include "net/join_host.h"
#include "net/session_step.h"
#include "os/text.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/internet_chat.h"
#include "shell/netui/lobby.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/server_forms.h"
#include "shell/netui/session_screens.h"
#include "shell/ui/option_pages.h"
#include "tests/net_sdl/loopback.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace trxtest {

struct SetupFakes {
  const char* name = "Host";
  std::int32_t nameAnswer = 1;
  int reopened = 0;
  bool started = false;
  std::int32_t level = -1, time = -1;
  std::string calls;  // the shell links in the order called: 'p' pending menu input, 'g' new game, 'm' menu page
};
inline SetupFakes SetupSeen;

inline std::int32_t FakePollName(char* text, std::int32_t size) {
  if (SetupSeen.nameAnswer > 0) os::CopyText(text, std::size_t(size), SetupSeen.name);
  return SetupSeen.nameAnswer;
}
inline void FakeReopen() { SetupSeen.reopened++; }
inline void FakeNewGame(std::int32_t level, std::int32_t time) {
  SetupSeen.calls += 'g';
  SetupSeen.started = true;
  SetupSeen.level = level;
  SetupSeen.time = time;
}

// Every module of the set-up at its start, the shell faked, a local-network game.
inline void StartSetup(const char* name) {
  net::NetStartup();
  os::SetEnumBroadcastTarget("127.0.0.1");
  netui::RenewNetDialogs();
  netui::RenewServerForms();
  net::RenewSessionStep();
  netui::InstallNetSessionScreens();
  netui::RenewLobby();
  play::RenewPlayState();
  play::RenewGameEvents();
  net::RenewEventTransport();
  netui::RenewNetworkSetup();
  netui::RenewInternetChat();
  SetDefaultLocalisedTexts();
  SetupSeen = SetupFakes{};
  SetupSeen.name = name;
  NetSetupHooks hooks{};
  hooks.pollNameEntry = FakePollName;
  hooks.reopenMainMenu = FakeReopen;
  hooks.newCustomGame = FakeNewGame;
  hooks.passPendingMenuInput = [] { SetupSeen.calls += 'p'; };
  hooks.showMenuPageAgain = [] { SetupSeen.calls += 'm'; };
  netui::SetNetSetupHooks(hooks);
  WorldOptions.GameOptions.netConnection = 1;
  WorldOptions.GameOptions.netMaxPlayers = 0;
}

inline bool ChatHas(const std::string& line) {
  for (int i = 0; i < NetDialogs.LocalChatDialog.lineCount; ++i)
    if (line == NetDialogs.LocalChatDialog.lines[i]) return true;
  return false;
}

// Steps the set-up once a pass from `from` until the game starts or the set-up ends.
template <typename Dialogs>
bool RunSetup(Dialogs dialogs, int realMs = 20000, std::int32_t from = kSetupName) {
  NetSetup.NetSetupState = from;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (NetSetup.NetSetupState != kSetupIdle) {
    if (std::chrono::steady_clock::now() > end) return false;
    netui::UpdateNetworkSetup();
    dialogs();
    net::NetPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return SetupSeen.started;
}

// A free game port, found before a fork so that neither process inherits a socket.
inline std::uint16_t FreeGamePort(std::uint16_t base) {
  if (!os::StartSessions()) return 0;
  std::uint16_t port = 0;
  os::Session* probe = os::CreateSession(true, nullptr, nullptr);
  os::SessionDesc desc{};
  for (int i = 0; i < 200 && !port; ++i) {
    auto candidate = std::uint16_t(base + (getpid() * 3 + i) % 20000);
    if (os::SessionHost(probe, desc, candidate, u"probe") == os::SessionResult::Ok) port = candidate;
  }
  os::SessionClose(probe);
  os::DestroySession(probe);
  os::StopSessions();
  return port;
}

// A client process joined to the test by a pipe: `client` runs in the child
// with its end (the write end when the client writes) and its answer is the
// child's exit status. The test keeps the other end, without blocking, in *ours.
template <typename Client>
pid_t ForkClient(bool clientWrites, int* ours, Client client) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const int theirs = clientWrites ? ends[1] : ends[0];
  *ours = clientWrites ? ends[0] : ends[1];
  const pid_t child = fork();
  if (child == 0) {
    close(*ours);
    fcntl(theirs, F_SETFL, O_NONBLOCK);
    _exit(client(theirs));
  }
  close(theirs);
  fcntl(*ours, F_SETFL, O_NONBLOCK);
  return child;
}

// The host's end of a two-process test: closes the game session, waits up to
// `seconds` for the client and puts the network modules back. The client's
// wait status.
inline int CloseHostAndReapClient(pid_t child, int seconds) {
  std::int32_t closeStep = 0;
  while (!net::NetCloseStep(&GameNetSession, &closeStep, kNetCloseTimeoutMs)) net::NetPump();
  const int status = WaitForChild(child, seconds, net::NetPump);
  net::NetShutdown();
  netui::RenewNetworkSetup();
  net::RenewEventTransport();
  play::RenewPlayState();
  play::RenewGameEvents();
  return status;
}

// The client's answers: search the host's address, then join its game.
struct ClientDialogs {
  char address[32] = {};
  bool searched = false, joined = false;
  explicit ClientDialogs(std::uint16_t port) { std::snprintf(address, sizeof address, "127.0.0.1:%u", port); }
  void operator()() {
    SearchHostDialog& d = NetDialogs.SearchHostDialogModel;
    if (!d.base.open || d.base.result) return;
    if (!searched) {
      os::CopyText(d.address, sizeof d.address, address);
      d.base.result = kSearchResultToggle;
      searched = true;
    } else if (!joined && d.joinEnabled) {
      d.selectedRow = 0;
      d.base.result = kSearchResultJoin;
      joined = true;
    }
  }
};

// The host's answers: create "Gallery", then start once `joiner`'s hello shows
// (or, without a joiner named, as soon as Start may be pressed).
struct HostDialogs {
  std::string joinedLine;
  bool created = false, named = false;
  explicit HostDialogs(const char* joiner)
      : joinedLine(joiner ? std::string(joiner) + " " + LocalisedText[kTextCameIn] : "") {}
  void operator()() {
    CreateAndName();
    if (NetDialogs.LocalChatDialog.open && NetDialogs.LocalChatDialog.startEnabled &&
        !NetDialogs.LocalChatDialog.result && (joinedLine.empty() || ChatHas(joinedLine)))
      NetDialogs.LocalChatDialog.result = kChatResultStart;
  }
  // The search dialog's Create and the session's name, each answered once.
  void CreateAndName() {
    SearchHostDialog& search = NetDialogs.SearchHostDialogModel;
    if (!created && search.base.open && !search.base.result) {
      search.base.result = kSearchResultCreate;
      created = true;
    }
    SessionPropertiesDialog& props = NetDialogs.SessionPropertiesModel;
    if (!named && props.base.open) {
      os::CopyText(props.name, sizeof props.name, "Gallery");
      props.base.result = kDialogResultOk;
      props.base.open = 0;
      named = true;
    }
  }
};

}  // namespace trxtest

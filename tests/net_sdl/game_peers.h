// Peers of a running network game in processes of their own on 127.0.0.1: the
// host in the test's process, clients forked from it that join through the
// session layer and speak the event transport, each started by a byte on a pipe.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "graphics/localised_text.h"
#include "net/event_transport.h"
#include "net/join_host.h"
#include "net/session_layer.h"
#include "os/session.h"
#include "tests/net_sdl/loopback.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"
#include "world/scoring/points.h"

namespace trxtest {

// Pumps the sessions until the condition holds or `realMs` pass.
template <typename Pred>
bool Await(Pred done, int realMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    net::NetPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void StartPeer() {
  net::NetStartup();
  os::SetEnumBroadcastTarget("127.0.0.1");
  play::RenewPlayState();
  play::RenewGameEvents();
  scoring::RenewPoints();
  net::RenewEventTransport();
  SetDefaultLocalisedTexts();
}

inline void StopPeer() {
  net::NetShutdown();
  net::RenewEventTransport();
  play::RenewPlayState();
  play::RenewGameEvents();
  scoring::RenewPoints();
}

// Hosts the game session for four on a free port; 0 when none was free.
inline std::uint16_t HostGame() {
  StartPeer();
  char16_t name[8];
  net::WidenText(name, "Host", 8);
  for (int i = 0; i < 200; ++i) {
    const auto candidate = std::uint16_t(30000 + (getpid() * 11 + i) % 20000);
    if (net::DP_Create(&GameNetSession, 1, 0, 4, name, 1, candidate) != 0) return 0;
    if (net::DP_Conect(&GameNetSession, u"Gallery", u"") == 0) return candidate;
  }
  return 0;
}

// The host's side of the game's start: its peers' slots and the receive callback.
inline void BeGameHost() {
  PlayState.IsNetHost = 1;
  WorldOptions.SinglePlayer = 0;
  net::SetSessionLocked(&GameNetSession, 1);
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  net::BuildPeerSlots();
}

// Finds the host at 127.0.0.1:port and connects to it as `name`: 0, or the
// step that failed (10 to 15).
inline int ConnectToHost(std::uint16_t port, const char* name) {
  char16_t wide[16];
  net::WidenText(wide, name, 16);
  if (net::DP_Create(&GameNetSession, 0, 0, 1, wide, 1, 0) != 0) return 10;
  char text[32];
  std::snprintf(text, sizeof text, "127.0.0.1:%u", port);
  if (net::DP_EnumHosts(&GameNetSession, text, 0, 0, &GameNetSession.hostList, &GameNetSession.clientOperationHandle,
                        10000) != 0)
    return 11;
  if (!Await([] { return GameNetSession.hostList != nullptr; })) return 12;
  net::DP_StopAsync(&GameNetSession, &GameNetSession.clientOperationHandle, 0);
  if (net::CopyHost(GameNetSession.hostList, &GameNetSession) != 0) return 13;
  net::FreeHostList(&GameNetSession.hostList);
  if (net::DP_Conect(&GameNetSession, GameNetSession.sessionName, u"") != 0) return 14;
  if (!Await([] { return GameNetSession.connectionCount != -1; }) || GameNetSession.connectionCount != 1) return 15;
  return 0;
}

// A client process: joins the host at 127.0.0.1:port under `name` and takes
// part in the game; 0 when connected.
inline int JoinGame(std::uint16_t port, const char* name) {
  os::StopSessions();  // the fork's copy of the parent's sockets, dropped unread
  StartPeer();
  if (int r = ConnectToHost(port, name)) return r;
  PlayState.IsNetClient = 1;
  WorldOptions.SinglePlayer = 0;
  net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
  return 0;
}

// A client process waits for the host's go on its pipe.
inline bool WaitForGo(int in) {
  char byte = 0;
  return Await([&] { return read(in, &byte, 1) == 1; }, 20000);
}

// Forks a client running `client`; *go is the pipe end that starts it.
inline pid_t ForkPeer(int (*client)(std::uint16_t, int), std::uint16_t port, int* go) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[1]);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    _exit(client(port, ends[0]));
  }
  close(ends[0]);
  *go = ends[1];
  return child;
}

// Ticks of the host's play, 8 ms apart, at most `most`: what arrived is merged,
// the last score that the client in `slot` sent goes to `applied`, the sends go
// out, and then `goOn()` says whether to tick again.
template <typename GoOn>
void HostTicks(int most, std::int32_t slot, std::int32_t& applied, GoOn goOn) {
  auto next = std::chrono::steady_clock::now();
  for (int t = 0; t < most; ++t) {
    std::this_thread::sleep_until(next);
    next += std::chrono::milliseconds(8);
    net::NetPump();
    PlayState.ShellFlags.UpdateCallCount = std::uint64_t(t + 1);
    play::MergeRemoteEvents();
    for (int i = 0; i < GameEvents.ApplyQueue.count; ++i) {
      const GameEvent& e = GameEvents.ApplyQueue.events[i];
      if (e.type == iActionPoints && e.a == slot) applied = e.b;
    }
    GameEvents.ApplyQueue.count = 0;
    net::SendEvents(0);
    if (!goOn()) break;
  }
}

// The host of a game of three processes: an honest client and a bad one,
// forked and joined in that order, each started by its go pipe.
class GameOfThree {
 public:
  ~GameOfThree() {
    if (goHonest >= 0) close(goHonest);
    if (goBad >= 0) close(goBad);
  }
  // Hosts, forks the two and starts the game; the slots by the bad one's name.
  void Start(int (*runHonest)(std::uint16_t, int), int (*runBad)(std::uint16_t, int), const char* badName) {
    const std::uint16_t port = HostGame();
    ASSERT_NE(port, 0);
    net::SetSessionLocked(&GameNetSession, 0);
    honest = ForkPeer(runHonest, port, &goHonest);
    ASSERT_GE(honest, 0);
    ASSERT_TRUE(Await([] { return GameNetSession.connectionCount == 1; }));
    bad = ForkPeer(runBad, port, &goBad);
    ASSERT_GE(bad, 0);
    ASSERT_TRUE(Await([] { return GameNetSession.connectionCount == 2; }));
    BeGameHost();
    badSlot = std::strcmp(PeerNames[0], badName) == 0 ? 0 : 1;
    honestSlot = 1 - badSlot;
    ASSERT_STREQ(PeerNames[badSlot], badName);
  }
  // Ticks of play as the round tick runs them, 16 ms apart: what arrived is
  // merged, `merged` sees it, and each tick sends a record of its own.
  template <typename Merged>
  void Play(int ticks, Merged merged) {
    PlayState.RoundSeconds = 60;
    PlayState.WaitingForPeers = 0;
    PlayState.MenuOverlay = 0;
    auto next = std::chrono::steady_clock::now();
    for (int tick = 0; tick < ticks; ++tick) {
      std::this_thread::sleep_until(next);
      next += std::chrono::milliseconds(16);
      net::NetPump();
      PlayState.ShellFlags.UpdateCallCount = std::uint64_t(tick + 1);
      play::MergeRemoteEvents();
      merged();
      GameEvents.ApplyQueue.count = 0;
      (void)play::QueueApplyEvent(kEventSetPosition, tick, 0, 0);
      net::SendEvents(tick == ticks - 1 ? 1 : 0);
    }
    GameEvents.ApplyQueue.count = 0;
  }
  // Waits for the honest client, closes the session, waits for the bad one.
  void End() {
    honestStatus = WaitForChild(honest, 40, net::NetPump);
    honestPresent = PeerPresent[honestSlot];
    std::int32_t closeStep = 0;
    while (!net::NetCloseStep(&GameNetSession, &closeStep, kNetCloseTimeoutMs)) net::NetPump();
    badStatus = WaitForChild(bad, 30, net::NetPump);
  }

  pid_t honest = -1, bad = -1;
  int goHonest = -1, goBad = -1;
  int honestSlot = 0, badSlot = 1;
  int honestStatus = -1, badStatus = -1;
  std::uint8_t honestPresent = 0;
};

inline int CountLines(const std::string& path, const char* with) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(with) != std::string::npos;
  return n;
}

// The process's standard error goes to a file of the test's folder while it lives.
class ErrorLog {
 public:
  explicit ErrorLog(const char* stem) {
    const char* tmp = std::getenv("TRX_TEST_TMP");
    path_ = std::string(tmp ? tmp : "/tmp") + "/" + stem + "_" + std::to_string(getpid()) + ".txt";
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 2);
      close(fd);
    }
  }
  ~ErrorLog() { Restore(); }
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int saved_ = -1;
};

}  // namespace trxtest

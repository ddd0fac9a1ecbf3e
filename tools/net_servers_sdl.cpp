// Runs the test chat server and high-score server until interrupted:
//   net_servers_sdl [--chat PORT] [--score PORT] [--probe PORT] [--motd TEXT]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "net/session_layer.h"
#include "tools/servers/net_servers.h"

namespace {

// Hosts a chat server and a score server in one process and pumps the shared session layer on the
// main thread until SIGINT or SIGTERM. The signal handler only sets a flag, which the loop reads
// between pumps, so all shutdown work happens in main. Sessions must start before the servers and
// stop after them.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Text that is no number, or one outside 1 to 65535, gives 0: "70000" and "abc" both do.
std::uint16_t PortArg(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  return v > 0 && v < 65536 ? std::uint16_t(v) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t chatPort = os::kDefaultGamePort + 1, scorePort = os::kDefaultGamePort + 2, probePort = 0;
  const char* motd = "";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--chat"))
      chatPort = PortArg(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--score"))
      scorePort = PortArg(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--probe"))
      probePort = PortArg(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--motd"))
      motd = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: %s [--chat PORT] [--score PORT] [--probe PORT] [--motd TEXT]\n", argv[0]);
      return 2;
    }
  }
  if (!os::StartSessions()) {
    std::fprintf(stderr, "net_servers: no network\n");
    return 1;
  }
  trxserver::ChatServer chat;
  trxserver::ScoreServer score;
  chat.SetProbePort(probePort);
  chat.SetMessageOfTheDay(motd);
  // The score server is not started when the chat server fails.
  if (!chat.Start(chatPort, u"CHAT") || !score.Start(scorePort, u"HISCORE")) {
    std::fprintf(stderr, "net_servers: cannot listen on %u and %u\n", unsigned(chatPort), unsigned(scorePort));
    os::StopSessions();
    return 1;
  }
  std::printf("chat server on %u, high-score server on %u\n", unsigned(chat.Port()), unsigned(score.Port()));
  // Output to a pipe is buffered, so without the flush a waiting script would not see the ports
  // while the loop runs.
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) {
    os::PumpSessions();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  chat.Stop();
  score.Stop();
  os::StopSessions();
  return 0;
}

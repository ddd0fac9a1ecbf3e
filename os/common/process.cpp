// Process exit and debug output on POSIX.
#include "os/process.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "os/common/process_backend.h"

namespace os {
namespace {
std::atomic<int> g_term_signal{0};
std::atomic<int> g_boxes_shown{0};

void OnTerminationSignal(int sig) {
  // A box waits for a user who is not coming: end now, as the default would.
  if (g_boxes_shown.load() > 0 || g_term_signal.load() != 0) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    return;
  }
  g_term_signal.store(sig);
}
}  // namespace

void CatchTerminationSignals() {
  struct sigaction sa = {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  // The terminal that started the game was closed: the settings are still kept.
  ::sigaction(SIGHUP, &sa, nullptr);
}

int TerminationSignal() { return g_term_signal.load(); }

namespace detail {
void BoxShown(bool shown) { g_boxes_shown.fetch_add(shown ? 1 : -1); }
void ClearTerminationSignal() { g_term_signal.store(0); }
}  // namespace detail

void Exit(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

void DebugOutput(const char* text) {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace os

#include <thread>

namespace os {
namespace {
const std::thread::id g_main_thread = std::this_thread::get_id();
}
bool IsMainThread() { return std::this_thread::get_id() == g_main_thread; }
}  // namespace os

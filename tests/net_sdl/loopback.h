// Loopback helpers for the network tests: the session service on 127.0.0.1
// only, a session clock that tests move, and pumping with a real-time cap.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdint>
#include <thread>

#include "os/session.h"

namespace trxtest {

inline constexpr os::SessionGuid kTestApp = {{0x54, 0x52, 0x58, 0x2D, 0x74, 0x65, 0x73, 0x74, 1, 2, 3, 4, 5, 6, 7, 8}};

inline std::uint32_t g_session_ms = 100000;
inline std::uint32_t FakeSessionClock() { return g_session_ms; }
inline void Advance(std::uint32_t ms) { g_session_ms += ms; }

// Pumps until the condition holds or a few real seconds pass.
template <typename Pred>
bool PumpUntil(Pred done, int realMs = 10000, void (*pump)() = os::PumpSessions) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
inline void PumpFor(int realMs) {
  PumpUntil([] { return false; }, realMs);
}

// Each test process hosts on its own port: the tests of a program run side by side.
inline std::uint16_t HostOnFreePort(os::Session* s, const os::SessionDesc& d, const char16_t* name) {
  std::uint16_t port = std::uint16_t(31000 + (getpid() * 7) % 20000);
  for (int i = 0; i < 200; ++i, port = std::uint16_t(port + 1))
    if (os::SessionHost(s, d, port, name) == os::SessionResult::Ok) return port;
  ADD_FAILURE() << "no free port";
  return 0;
}

// Waits for a child process, pumping meanwhile; kills it after `seconds`.
// The wait status, as waitpid gives it.
inline int WaitForChild(pid_t child, int seconds, void (*pump)()) {
  int status = -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  return status;
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(os::StartSessions());
    os::SetSessionClock(FakeSessionClock);
    os::SetEnumBroadcastTarget("127.0.0.1");
  }
  void TearDown() override {
    os::StopSessions();
    os::SetSessionClock(nullptr);
  }
};

}  // namespace trxtest

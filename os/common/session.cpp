// The parts of the session service both backends share: result texts, GUIDs
// and the injectable millisecond clock.
#include "os/session.h"

#include <atomic>
#include <cstring>

#include "os/clock.h"

namespace os {
namespace {
std::atomic<SessionClockFn> g_session_clock{nullptr};
}  // namespace

const char* SessionResultText(SessionResult r) {
  switch (r) {
    case SessionResult::kOk: return "ok";
    case SessionResult::kUnavailable: return "network unavailable";
    case SessionResult::kInvalidParam: return "invalid parameter";
    case SessionResult::kAddressing: return "bad address";
    case SessionResult::kNoConnection: return "no connection";
    case SessionResult::kRefused: return "connection refused";
    case SessionResult::kWrongPassword: return "wrong password";
    case SessionResult::kSessionFull: return "session full";
    case SessionResult::kTimedOut: return "timed out";
    case SessionResult::kHostTerminated: return "host terminated the session";
    case SessionResult::kConnectionLost: return "connection lost";
    case SessionResult::kUserCancelled: return "cancelled";
    case SessionResult::kOutOfMemory: return "out of memory";
  }
  return "unknown";
}

bool operator==(const SessionGuid& a, const SessionGuid& b) { return std::memcmp(a.bytes, b.bytes, 16) == 0; }

void SetSessionClock(SessionClockFn clock) { g_session_clock.store(clock); }

std::uint32_t SessionTime() {
  SessionClockFn clock = g_session_clock.load();
  return clock ? clock() : MilliTime();
}

}  // namespace os

// The parts of the session service both backends share: result texts, GUIDs
// and the injectable millisecond clock.
#include "os/session.h"

#include <atomic>
#include <cstring>

#include "os/clock.h"

namespace os {
namespace {
// Gives the text of a session result, compares session GUIDs byte by byte and supplies the session
// clock. SessionTime asks the function set by SetSessionClock, or MilliTime while none is set. The
// pointer is atomic, so it can be swapped while other threads read the time.
std::atomic<SessionClockFn> g_session_clock{nullptr};
}  // namespace

const char* SessionResultText(SessionResult r) {
  switch (r) {
    case SessionResult::Ok: return "ok";
    case SessionResult::Unavailable: return "network unavailable";
    case SessionResult::InvalidParam: return "invalid parameter";
    case SessionResult::Addressing: return "bad address";
    case SessionResult::NoConnection: return "no connection";
    case SessionResult::Refused: return "connection refused";
    case SessionResult::WrongPassword: return "wrong password";
    case SessionResult::SessionFull: return "session full";
    case SessionResult::TimedOut: return "timed out";
    case SessionResult::HostTerminated: return "host terminated the session";
    case SessionResult::ConnectionLost: return "connection lost";
    case SessionResult::UserCancelled: return "cancelled";
    case SessionResult::OutOfMemory: return "out of memory";
  }
  return "unknown";
}

bool operator==(const SessionGuid& a, const SessionGuid& b) { return std::memcmp(a.bytes, b.bytes, 16) == 0; }

void SetSessionClock(SessionClockFn clock) { g_session_clock.store(clock); }

std::uint32_t SessionTime() {
  // Loaded once, so that a concurrent SetSessionClock(nullptr) cannot clear the pointer between
  // the test and the call.
  SessionClockFn clock = g_session_clock.load();
  return clock ? clock() : MilliTime();
}

}  // namespace os

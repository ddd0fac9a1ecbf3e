// The fake backend has no network: every session call fails as unavailable.
#include "os/session.h"

namespace os {

// Starting fails, creating gives no session, and the operations answer Unavailable at once, so a
// caller goes down its no-network path without waiting. Nothing is kept between calls and the
// session pointers are not looked at. Outputs for names, addresses, times and queue sizes are
// cleared where given.
bool StartSessions() { return false; }
void StopSessions() {}
void PumpSessions() {}
void SetEnumBroadcastTarget(const char*) {}
// The handler is neither stored nor called, so no session event arrives.
Session* CreateSession(bool, void*, SessionHandler) { return nullptr; }
void DestroySession(Session*) {}
SessionResult SessionHost(Session*, const SessionDesc&, std::uint16_t, const char16_t*) {
  return SessionResult::Unavailable;
}
// The final pointer is left unwritten, so the caller must check the result before reading it;
// SessionConnect and SessionSend do the same.
SessionResult SessionEnumHosts(Session*, const SessionGuid&, const char*, std::uint16_t, const void*, std::uint32_t,
                               std::uint32_t, std::uint32_t, void*, std::uint32_t*) {
  return SessionResult::Unavailable;
}
SessionResult SessionConnect(Session*, const SessionDesc&, const char*, std::uint16_t, const char16_t*, const void*,
                             std::uint32_t, std::uint32_t*) {
  return SessionResult::Unavailable;
}
SessionResult SessionCancel(Session*, std::uint32_t) { return SessionResult::Unavailable; }
SessionResult SessionSend(Session*, std::uint32_t, const void*, std::uint32_t, std::uint32_t*) {
  return SessionResult::Unavailable;
}
SessionResult SessionSetClientInfo(Session*, const char16_t*) { return SessionResult::Unavailable; }
SessionResult SessionPeerName(Session*, std::uint32_t, char16_t* name, std::size_t units) {
  // The size check keeps the terminator out of a buffer of 0 units; otherwise the caller gets an
  // empty name.
  if (name && units) name[0] = 0;
  return SessionResult::Unavailable;
}
SessionResult SessionDestroyClient(Session*, std::uint32_t, const void*, std::uint32_t) {
  return SessionResult::Unavailable;
}
SessionResult SessionPeerAddress(Session*, std::uint32_t, char* host, std::size_t cap, std::uint16_t* port) {
  // Host and port are cleared independently, so a caller may ask for just one of them.
  if (host && cap) host[0] = 0;
  if (port) *port = 0;
  return SessionResult::Unavailable;
}
SessionResult SessionRoundTrip(Session*, std::uint32_t, std::uint32_t* ms) {
  if (ms) *ms = 0;
  return SessionResult::Unavailable;
}
SessionResult SessionSendQueue(Session*, std::uint32_t, std::uint32_t* messages, std::uint32_t* bytes) {
  if (messages) *messages = 0;
  if (bytes) *bytes = 0;
  return SessionResult::Unavailable;
}
std::uint16_t SessionLocalPort(Session*) { return 0; }
void SessionClose(Session*) {}

}  // namespace os

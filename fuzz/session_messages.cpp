// Fuzz target: a run of session-service messages into the session layer's handler,
// for a host (first byte even) or a client, with the game's network callback. The
// fields the service fills from its own books (the player context of a created
// player, the enumeration's list) are given as the service gives them; every byte
// that comes from a peer is the input's.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/event_transport.h"
#include "net/session_layer.h"
#include "world/play/game_event.h"
#include "world/play/state.h"

namespace {
std::uint8_t Take(const std::uint8_t*& p, const std::uint8_t* end) { return p < end ? *p++ : 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static NetSession session;
  session = NetSession{};
  play::RenewPlayState();
  play::RenewGameEvents();
  net::RenewEventTransport();
  session.initialised = 1;
  session.isHost = (data[0] & 1) == 0;
  session.playerLimit = 1 + (data[0] >> 1) % 8;
  net::SetNetCallback(&session, net::OnNetworkMessage);
  // What the service handed out for each player id, as it would remember it.
  void* contexts[8] = {};
  const std::uint8_t* p = data + 1;
  const std::uint8_t* const end = data + size;
  while (p < end) {
    os::SessionMessage m{};
    m.kind = static_cast<os::SessionMessageKind>(Take(p, end) % 11);
    m.result = static_cast<os::SessionResult>(Take(p, end) % 13);
    const std::uint8_t id = Take(p, end) % 8;
    m.playerId = id + 1u;
    m.playerContext = contexts[id];
    m.handle = Take(p, end);
    m.userContext = (m.handle & 1) ? &session.hostList : nullptr;
    std::size_t n = Take(p, end);
    if (n > std::size_t(end - p)) n = std::size_t(end - p);
    // A copy of exactly the message, so that reading past it is caught.
    std::vector<std::uint8_t> bytes(p, p + n);
    p += n;
    m.data = bytes.empty() ? nullptr : bytes.data();
    m.size = std::uint32_t(bytes.size());
    const std::size_t descBytes = std::min(bytes.size(), sizeof m.desc);
    if (descBytes) std::memcpy(static_cast<void*>(&m.desc), bytes.data(), descBytes);
    m.desc.sessionName[os::kSessionNameUnits] = 0;
    m.desc.password[os::kSessionTextUnits - 1] = 0;
    std::memcpy(m.hostName, "127.0.0.1", 10);
    m.port = 2350;
    net::NetMessageHandler(&session, m);
    if (m.kind == os::SessionMessageKind::CreatePlayer) contexts[id] = m.playerContext;
    if (m.kind == os::SessionMessageKind::DestroyPlayer) contexts[id] = nullptr;
  }
  net::FreeHostList(&session.hostList);
  net::FreeAsyncList(&session);
  net::FreePlayerList(&session.playerList);
  return 0;
}

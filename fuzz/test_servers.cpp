// Fuzz target: the test chat server (first byte even) or high-score server, in one of
// its behaviours, fed a run of joins, leaves, queries and messages as the session
// service delivers them. Each message: kind, player, length byte, that many bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/servers/net_servers.h"

namespace {
std::uint8_t Take(const std::uint8_t*& p, const std::uint8_t* end) { return p < end ? *p++ : 0; }

void Feed(trxserver::ServerHost& server, const std::uint8_t* p, const std::uint8_t* end) {
  static constexpr os::SessionMessageKind kKinds[] = {
      os::SessionMessageKind::Receive,        os::SessionMessageKind::Receive,
      os::SessionMessageKind::CreatePlayer,   os::SessionMessageKind::DestroyPlayer,
      os::SessionMessageKind::EnumHostsQuery, os::SessionMessageKind::IndicateConnect,
  };
  while (p < end) {
    os::SessionMessage m{};
    m.kind = kKinds[Take(p, end) % std::size(kKinds)];
    m.playerId = 1u + Take(p, end) % 6;
    std::size_t n = Take(p, end);
    n = std::min(n, std::size_t(end - p));
    // A copy of exactly the message, so that reading past it is caught.
    std::vector<std::uint8_t> bytes(p, p + n);
    p += n;
    m.data = bytes.empty() ? nullptr : bytes.data();
    m.size = std::uint32_t(bytes.size());
    server.Deliver(m);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 1) == 0) {
    trxserver::ChatServer chat;
    chat.SetMessageOfTheDay("Welcome");
    Feed(chat, data + 1, data + size);
  } else {
    trxserver::ScoreServer score;
    score.SetMode(static_cast<trxserver::ScoreServerMode>((data[0] >> 1) % 5), 16u * (data[0] >> 4) + 4);
    Feed(score, data + 1, data + size);
  }
  return 0;
}

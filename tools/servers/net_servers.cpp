// The test chat and high-score servers.
#include "tools/servers/net_servers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/server_wire.h"
#include "net/session_layer.h"
#include "os/le_bytes.h"
#include "os/text.h"

namespace trxserver {

namespace {

// The handler compares this id with the first four bytes of host queries and connect data.
constexpr std::int32_t kServerGameId = 1;
constexpr std::uint32_t kProbeTimeoutMs = 4000;

// Cuts one name out of a fixed-width column. strnlen keeps the read inside the column, which need
// not hold a 0, and ends earlier at one that does. Spaces go from the end only, so "AB  " gives
// "AB" and leading spaces stay.
std::string Trimmed(const char* text, std::size_t width) {
  std::string s(text, strnlen(text, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The next decimal number, kept in 32 bits; false when none follows.
bool NextNumber(const char*& p, std::int32_t* out) {
  char* end = nullptr;
  // strtoll skips leading white space and takes a sign. p moves on only after a number was found,
  // so repeated calls walk through "12 34" and then return false. A value such as 5000000000 is
  // clamped to 2147483647.
  long long v = std::strtoll(p, &end, 10);
  if (end == p) return false;
  p = end;
  *out = std::int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  return true;
}

}  // namespace

// --- The host both servers share ------------------------------------------

ServerHost::~ServerHost() { Stop(); }

bool ServerHost::Start(std::uint16_t port, const char16_t* name) {
  // A second Start replaces the running session instead of losing its pointer; the record of
  // received types carries over.
  Stop();
  host_ = os::CreateSession(true, this, Handler);
  if (!host_) return false;
  os::SessionDesc d{};
  d.application = NetApplicationGuid;
  // The instance id follows from the port, so the same port gives the same id on each run. Port 0
  // gives bytes 0x51, 0x58, 0x5F and so on, each cut to eight bits.
  for (int i = 0; i < 16; ++i) d.instance.bytes[i] = std::uint8_t(0x51 + i * 7 + port);
  d.flags = os::kSessionClientServer;
  net::SafeStrCopy16(d.sessionName, name, os::kSessionNameUnits + 1);
  if (os::SessionHost(host_, d, port, name) != os::SessionResult::Ok) {
    // Gives back the session just created and clears the pointer, so Port reports 0 after a failed
    // start.
    Stop();
    return false;
  }
  return true;
}

// Closes before destroying. The cleared pointer makes a second call do nothing, which Start and
// the destructor rely on, and makes SendBytes return false from then on.
void ServerHost::Stop() {
  if (!host_) return;
  os::SessionClose(host_);
  os::DestroySession(host_);
  host_ = nullptr;
}

std::uint16_t ServerHost::Port() const { return host_ ? os::SessionLocalPort(host_) : 0; }

bool ServerHost::SendBytes(std::uint32_t playerId, const void* data, std::size_t size) {
  return host_ && os::SessionSend(host_, playerId, data, std::uint32_t(size), nullptr) == os::SessionResult::Ok;
}

bool ServerHost::SendMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t parameter, const char* text) {
  // The zeroed buffer supplies both the three bytes after the type and the 0 after the text.
  std::uint8_t wire[kLobbyMessageBytes] = {};
  wire[0] = type;
  le::PutU32(wire + 4, parameter);
  // A null text counts as empty, and a longer one is cut at kLobbyTextMax. "abc" gives 8 + 3 + 1 =
  // 12 bytes to send.
  std::size_t n = strnlen(text ? text : "", kLobbyTextMax);
  if (n) std::memcpy(wire + 8, text, n);
  return SendBytes(playerId, wire, 8 + n + 1);
}

// Empty defaults for a server that keeps no list of players, as the high-score server does.
void ServerHost::OnJoin(std::uint32_t) {}
void ServerHost::OnLeave(std::uint32_t) {}

// The session callback for both servers; context is the object that Start or Deliver passed in.
// Queries and connections get 0 when the game id matches and 1 otherwise; the other kinds get 0.
int ServerHost::Handler(void* context, os::SessionMessage& m) {
  auto* self = static_cast<ServerHost*>(context);
  switch (m.kind) {
    case os::SessionMessageKind::EnumHostsQuery:
      return m.size == kEnumQuerySize && m.data && le::I32(m.data) == kServerGameId ? 0 : 1;
    case os::SessionMessageKind::IndicateConnect:
      return m.size == kConnectDataSize && m.data && le::I32(m.data) == kServerGameId ? 0 : 1;
    case os::SessionMessageKind::CreatePlayer:
      // The host is a player of its own session too, and must not turn up as a user.
      if (m.playerId != os::kSessionHostPlayerId) self->OnJoin(m.playerId);
      return 0;
    case os::SessionMessageKind::DestroyPlayer: self->OnLeave(m.playerId); return 0;
    case os::SessionMessageKind::Receive: {
      LobbyMessage msg;
      // What does not parse is dropped here, before it is recorded or reaches a server's
      // OnMessage.
      if (!net::ParseLobbyMessage(m.data, m.size, &msg)) return 0;
      self->received_.push_back(msg.type);
      // Answered here for both servers, so OnMessage does not see this type, though Received lists
      // it.
      if (msg.type == kLobbyAsk) {
        self->SendMessage(m.playerId, kLobbyAnswer, 0, "");
        return 0;
      }
      self->OnMessage(m.playerId, msg.type, msg.parameter, msg.text, m.data, m.size);
      return 0;
    }
    default: return 0;
  }
}

// --- Chat server ----------------------------------------------------------

ChatServer::ChatServer() = default;

// The probe session goes in this body, while users_ and host_, which its callback works on, still
// exist.
ChatServer::~ChatServer() {
  if (probe_) os::DestroySession(probe_);
}

std::size_t ChatServer::ListedGames() const {
  return std::size_t(std::count_if(users_.begin(), users_.end(), [](const ChatUser& u) { return !u.gameUrl.empty(); }));
}

// The pointer goes into the vector, so a join or a leave can make it invalid. Use it within one
// callback and keep the id for later.
ChatUser* ChatServer::Find(std::uint32_t id) {
  for (ChatUser& u : users_)
    if (u.id == id) return &u;
  return nullptr;
}

// Takes the name from the session, not from a message. The user starts unregistered, so chat
// lines, whispers and join notices pass it by until kChatOpenB arrives.
void ChatServer::OnJoin(std::uint32_t playerId) {
  ChatUser u;
  u.id = playerId;
  char16_t name[kNetTextUnits];
  char narrow[kNetTextUnits];
  (void)os::SessionPeerName(host_, playerId, name, kNetTextUnits);
  net::NarrowText(narrow, name, sizeof narrow);
  u.name = narrow;
  users_.push_back(u);
}

void ChatServer::OnLeave(std::uint32_t playerId) {
  auto it = std::find_if(users_.begin(), users_.end(), [&](const ChatUser& u) { return u.id == playerId; });
  if (it == users_.end()) return;
  // Copied out first, because the erase destroys the entry. Users who never registered were not
  // announced to anyone, so they leave without a notice.
  bool wasRegistered = it->registered;
  std::string name = it->name;
  users_.erase(it);
  if (!wasRegistered) return;
  for (ChatUser& other : users_) {
    if (!other.registered) continue;
    SendMessage(other.id, kChatUserGone, playerId, "");
    SendMessage(other.id, kChatLeftLine, 0, name.c_str());
  }
}

void ChatServer::Register(ChatUser& u) {
  // Each opening of the room starts with an empty list, also one back from a
  // game: the list goes every time, the others hear of a newcomer once.
  const bool back = u.registered;
  u.registered = true;
  for (ChatUser& other : users_) {
    if (!other.registered) continue;
    // The flag is set before the loop, so the user's own entry is in the list it gets. If A is
    // registered and B opens the room, B is sent A and B, and A is sent B and a joined line. When
    // B opens it again, only B is sent anything.
    SendMessage(u.id, other.noWhisper ? kChatUserNoWhisper : kChatUser, other.id, other.name.c_str());
    if (back || other.id == u.id) continue;
    SendMessage(other.id, kChatUser, u.id, u.name.c_str());
    SendMessage(other.id, kChatJoinedLine, 0, u.name.c_str());
  }
  if (!motd_.empty() && !back) SendMessage(u.id, kChatServerText, 0, motd_.c_str());
}

// Asks the user's own address for a hosted game before listing it. The session peer's port is read
// but not used; the query goes to probePort_. The outcome arrives later in ProbeHandler, which
// gets the user's id rather than a pointer, since the vector may have moved by then.
void ChatServer::Probe(ChatUser& u) {
  if (!probe_) probe_ = os::CreateSession(false, this, ProbeHandler);
  char ip[64];
  std::uint16_t port = 0;
  if (!probe_ || os::SessionPeerAddress(host_, u.id, ip, sizeof ip, &port) != os::SessionResult::Ok) {
    SendMessage(u.id, kChatFirewallLine, 0, "");
    return;
  }
  const std::int32_t query = -1;
  // Clearing the old result takes a game announced again off the list until the new probe is
  // answered.
  u.probeAnswered = false;
  u.gameUrl.clear();
  if (os::SessionEnumHosts(probe_, NetApplicationGuid, ip, probePort_, &query, sizeof query, 1, kProbeTimeoutMs,
                           reinterpret_cast<void*>(std::uintptr_t(u.id)), &u.probeHandle) != os::SessionResult::Ok) {
    u.probeHandle = 0;
    SendMessage(u.id, kChatFirewallLine, 0, "");
  }
}

int ChatServer::ProbeHandler(void* context, os::SessionMessage& m) {
  auto* self = static_cast<ChatServer*>(context);
  ChatUser* u = self->Find(std::uint32_t(reinterpret_cast<std::uintptr_t>(m.userContext)));
  // Drops replies for a user who has left, a withdrawn game (handle 0) or an earlier probe whose
  // handle a newer one has replaced.
  if (!u || !u->probeHandle || m.handle != u->probeHandle) return 0;
  // Only the first answer of a probe sets the address. The handle stays set until the operation
  // completes, and the firewall line goes out then if no answer came.
  if (m.kind == os::SessionMessageKind::EnumHostsResponse && !u->probeAnswered) {
    u->probeAnswered = true;
    NetAddress a{};
    os::CopyText(a.hostname, sizeof a.hostname, m.hostName);
    a.hasHostname = 1;
    a.port = m.port;
    a.hasPort = 1;
    char url[320];
    net::NetAddressUrl(a, url, sizeof url);
    u->gameUrl = url;
  } else if (m.kind == os::SessionMessageKind::AsyncOpComplete) {
    u->probeHandle = 0;
    if (!u->probeAnswered) self->SendMessage(u->id, kChatFirewallLine, 0, "");
  }
  return 0;
}

void ChatServer::OnMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t parameter, const char* text,
                           const std::uint8_t*, std::size_t) {
  ChatUser* u = Find(playerId);
  if (!u) return;
  switch (type) {
    case kChatHello: break;
    case kChatOpenA: break;
    case kChatOpenB: Register(*u); break;
    case kLobbyChatLine:
      if (!u->registered) break;
      // Parameter 0 sends the line to every registered user, the sender included; another value is
      // the id of the user to whisper to.
      if (parameter == 0) {
        for (ChatUser& other : users_)
          if (other.registered) SendMessage(other.id, kLobbyChatLine, 0, text);
      } else if (ChatUser* to = Find(parameter); to && to->registered && !to->noWhisper) {
        // Each side gets the other's id. If 5 whispers to 7, then 7 receives parameter 5 and 5
        // receives its own line back with parameter 7. A whisper to oneself is sent once.
        SendMessage(to->id, kLobbyChatLine, playerId, text);
        if (to->id != playerId) SendMessage(playerId, kLobbyChatLine, parameter, text);
      }
      break;
    case kChatRefresh:
      // The end message follows even when no game is listed, so the asker knows the list is
      // complete.
      for (const ChatUser& other : users_)
        if (!other.gameUrl.empty()) SendMessage(playerId, kChatGameUrl, 0, other.gameUrl.c_str());
      SendMessage(playerId, kChatGamesEnd, 0, "");
      break;
    case kChatAnnounce: Probe(*u); break;
    case kChatJoined: break;
    case kChatWithdraw:
      u->gameUrl.clear();
      // With the handle at 0, ProbeHandler ignores a late answer that would otherwise list the
      // game again.
      u->probeHandle = 0;
      break;
    default: break;
  }
}

// --- High-score server ----------------------------------------------------

std::vector<std::uint8_t> ScoreServer::TablesMessage(std::size_t size) const {
  // At least one byte, since the type is written even for size 0.
  std::vector<std::uint8_t> out(std::max<std::size_t>(size, 1), 0);
  out[0] = kScoreTables;
  for (int t = 0; t < 2; ++t)
    for (int e = 0; e < 10; ++e) {
      std::size_t at = kScoreTablesOffset + std::size_t(t) * kScoreTableBytes + std::size_t(e) * kScoreEntryBytes;
      // An entry that would not fit whole is left out, so a short message ends in zeros rather
      // than in part of an entry. A size above the normal one is padded with zeros.
      if (at + kScoreEntryBytes > out.size()) continue;
      const ScoreEntry& s = tables_[t][e];
      le::PutU32(&out[at], s.score);
      le::PutU16(&out[at + 4], std::uint16_t(s.value));
      std::memcpy(&out[at + kScoreNameOffset], s.name, kScoreNameBytes);
    }
  return out;
}

void ScoreServer::Insert(int table, const char* name, std::uint16_t value, std::uint32_t score) {
  ScoreEntry* t = tables_[table];
  // Climbs from the bottom past lower scores only, so an equal score ranks below the older one.
  // With 90, 50, 50 and then zeros, a new 50 lands at index 3. If at stays 10, the score does not
  // make the table.
  int at = 10;
  while (at > 0 && t[at - 1].score < score) --at;
  if (at >= 10) return;
  // Moves the entries from at to 8 down by one and drops the last; at index 3 that is six entries,
  // at index 9 none.
  std::memmove(&t[at + 1], &t[at], sizeof t[0] * std::size_t(9 - at));
  t[at] = ScoreEntry{};
  t[at].score = score;
  t[at].value = value;
  os::CopyText(t[at].name, sizeof t[at].name, name);
}

void ScoreServer::OnMessage(std::uint32_t playerId, std::uint8_t type, std::uint32_t, const char* text,
                            const std::uint8_t*, std::size_t) {
  // The message is still in Received, because the handler records it before this call.
  if (mode_ == ScoreServerMode::kSilent) return;
  if (type == kScoreHello) {
    if (mode_ == ScoreServerMode::kDropAsTooSlow) {
      const std::uint32_t reason = std::uint32_t(kEndLatencyTooHigh);
      (void)os::SessionDestroyClient(host_, playerId, &reason, sizeof reason);
      return;
    }
    SendMessage(playerId, kScoreServerReady, 0, "");
  } else if (type == kScoreCheck) {
    const char* p = text;
    // Kept for the next submission, whose text must produce the same value. A check without a
    // number withdraws an earlier one.
    haveCheck_ = NextNumber(p, &check_);
  } else if (type == kScoreSubmission) {
    // A text that does not add up is not answered: the game times out.
    if (!haveCheck_ || net::SubmissionCheckValue(text) != check_ || std::strlen(text) < kSubmissionColumnsWidth) return;
    // One check serves one submission. It is used up before the numbers are parsed, so a text that
    // lacks some of them needs a new check as well.
    haveCheck_ = false;
    std::int32_t n[4];
    const char* p = text + kSubmissionColumnsWidth;
    for (std::int32_t& v : n)
      if (!NextNumber(p, &v)) return;
    std::string name0 = Trimmed(text + 96, 16), name1 = Trimmed(text + 112, 16);
    // The numbers come as value and score for table 0, then the same for table 1. "3 500 0 0" puts
    // score 500 with value 3 into table 0 and nothing into table 1, as a score of 0 or less is not
    // entered.
    if (n[1] > 0) Insert(0, name0.c_str(), std::uint16_t(n[0]), std::uint32_t(n[1]));
    if (n[3] > 0) Insert(1, name1.c_str(), std::uint16_t(n[2]), std::uint32_t(n[3]));
    submissions_++;
    SendMessage(playerId, kScoreAccepted, 0, "");
    // The submission is already entered and accepted here; only the tables are held back.
    if (mode_ == ScoreServerMode::kNoTables) return;
    std::vector<std::uint8_t> tables =
        TablesMessage(mode_ == ScoreServerMode::kTablesOfSize ? tablesSize_ : kScoreTablesMessageBytes);
    SendBytes(playerId, tables.data(), tables.size());
  }
}

}  // namespace trxserver

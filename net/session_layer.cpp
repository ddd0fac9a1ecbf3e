// The session layer: DP_ operations, the message handler, names, addresses and the close in steps.
#include "net/session_layer.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "net/peer_table.h"
#include "os/clock.h"
#include "os/le_bytes.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/trace.h"

// Runs the network sessions on top of the os:: session functions. A session is set up by
// DP_Create, after which a client searches with DP_EnumHosts and both sides go on with DP_Conect.
// What happens on the network comes back through NetMessageHandler, which updates the session's
// lists and counters and tells the session's receiveCallback while NetLockSection is held. Player
// and host lists link entries of arrays inside the session, so entries are reused rather than
// allocated. A session ends through repeated calls of NetCloseStep, which first silences it, then
// waits for open operations, then frees it.
const os::SessionGuid NetApplicationGuid = {
    {0x7C, 0x1E, 0x93, 0x4A, 0xD2, 0x58, 0x4F, 0x0B, 0xA6, 0x31, 0x5E, 0x8D, 0x27, 0xC4, 0x90, 0x6F}};
// Recursive because NetPump holds it while the sessions are pumped, and a handler running on that
// thread takes it again through NetLock.
std::recursive_mutex NetLockSection;
NetSessionValues NetSessions;

namespace net {

namespace {

struct State {
  int nthCounter = 0;
  bool lockReady = false;
  bool serviceStarted = false;
  std::uint32_t instanceCounter = 0;
};
State g;

constexpr char kUrlScheme[] = "x-trx:/";

// What NetCheckResult returns decides, not r itself: a check that returns 0 for a failure makes
// the caller see success.
std::int32_t Check(os::SessionResult r, const char* label) {
  return NetSessions.NetCheckResult(NetResultCode(r), label) == 0 ? 0 : -1;
}

std::size_t Len16(const char16_t* t) {
  std::size_t n = 0;
  while (t && t[n]) ++n;
  return n;
}

bool Same16(const char16_t* a, const char16_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Once the session is closing NetLock refuses, and the event is dropped.
void Raise(NetSession* s, std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player) {
  if (NetLock(s, 1) != 0) return;
  s->receiveCallback(event, size, data, player, s);
  NetLock(s, 0);
}

// Prefers a linked entry that is no longer active, and otherwise links an unused array entry at
// the head. A reused entry still holds its old values, so the caller sets the fields it needs.
// Null means that every entry is taken.
NetPlayer* NewPlayerEntry(NetSession* s) {
  for (NetPlayer* p = s->playerList; p; p = p->next)
    if (!p->active) return p;
  for (NetPlayer& p : s->players) {
    if (p.allocated) continue;
    p = NetPlayer{};
    p.allocated = 1;
    p.next = s->playerList;
    s->playerList = &p;
    return &p;
  }
  return nullptr;
}

void ReadName(NetSession* s, std::uint32_t id, NetPlayer* p) {
  char16_t name[kNetTextUnits];
  os::SessionResult r = os::SessionPeerName(s->object, id, name, kNetTextUnits);
  if (Check(r, "DPN_MSGID_CREATE_PLAYER GetClientInfo") == 0) SafeStrCopy16(p->name, name, kNetPlayerNameUnits);
}

// Decides on a joiner: 1 refuses, 0 accepts. The reply carries the game id back together with the
// name the host picked, which OnConnectComplete then takes over on the client.
int OnIndicateConnect(NetSession* s, os::SessionMessage& m) {
  // The exact size makes the reads and copies at fixed offsets below valid.
  if (s->locked || !m.data || m.size != kConnectDataSize) return 1;
  std::int32_t gameId;
  std::memcpy(&gameId, m.data, 4);
  std::int32_t ownId;
  std::memcpy(&ownId, s->connectData, 4);
  if (gameId != ownId) return 1;
  if (NetLock(s, 1) != 0) return 1;
  char16_t candidate[kNetPlayerNameUnits] = {};
  // Stops one unit short, so the zeroed array keeps its ending 0 even when the sender filled the
  // whole field.
  for (int i = 0; i < kNetPlayerNameUnits - 1; ++i) {
    const std::uint16_t u = le::U16(m.data + 4 + 2 * i);
    if (!u) break;
    candidate[i] = char16_t(u);
  }
  char16_t name[kNetPlayerNameUnits];
  PickJoinerName(s, candidate, name);
  std::memcpy(m.reply, m.data, kConnectDataSize);
  // Clears the joiner's own name from the echoed data, so that nothing of a longer one remains
  // behind the picked name.
  std::memset(m.reply + 4, 0, kConnectDataSize - 4);
  for (int i = 0; i < kNetPlayerNameUnits && name[i]; ++i) le::PutU16(m.reply + 4 + 2 * i, std::uint16_t(name[i]));
  m.replySize = kConnectDataSize;
  NetLock(s, 0);
  return 0;
}

void OnConnectComplete(NetSession* s, const os::SessionMessage& m) {
  if (m.result != os::SessionResult::Ok) {
    // -2 tells a failed attempt from the -1 of a session that is not connected yet or has ended.
    s->connectionCount = -2;
    s->endReason = kEndConnectFailed;
    return;
  }
  if (NetLock(s, 1) != 0) return;
  // An empty name in the reply, its first unit 0, leaves ownName as it was.
  if (m.replySize == kConnectDataSize && (m.reply[4] | m.reply[5])) {
    char16_t name[kNetPlayerNameUnits] = {};
    for (int i = 0; i < kNetPlayerNameUnits - 1; ++i) name[i] = char16_t(le::U16(m.reply + 4 + 2 * i));
    SafeStrCopy16(s->ownName, name, kNetPlayerNameUnits);
  }
  // In a fresh client session this becomes the head of playerList, which is where DP_Send and
  // OnReceive look for the host.
  NetPlayer* host = NewPlayerEntry(s);
  if (!host) {
    NetLock(s, 0);
    return;
  }
  host->active = 1;
  host->gone = 0;
  host->id = os::kSessionHostPlayerId;
  s->connectionCount = 1;
  char16_t name[kNetTextUnits];
  if (Check(os::SessionPeerName(s->object, 0, name, kNetTextUnits), "DPN_MSGID_CONNECT_COMPLETE GetServerInfo") == 0)
    SafeStrCopy16(host->name, name, kNetPlayerNameUnits);
  s->receiveCallback(kNetEventConnected, 0, nullptr, host, s);
  NetLock(s, 0);
}

void OnCreatePlayer(NetSession* s, os::SessionMessage& m) {
  if (NetLock(s, 1) != 0) return;
  NetPlayer* p = nullptr;
  // DP_Create leaves the count at -1, so on a host the first player created gets no entry and only
  // raises the count to 0. The next one gets an entry and makes it 1, so the count then equals the
  // joiners present.
  if (s->connectionCount >= 0) {
    p = NewPlayerEntry(s);
    if (!p) {
      // No entry left: the player cannot take part; send it away.
      (void)os::SessionDestroyClient(s->object, m.playerId, nullptr, 0);
      NetLock(s, 0);
      return;
    }
    // The name the connection indication gave this joiner, picked again from
    // the same candidate before the entry counts as active.
    p->active = 0;
    ReadName(s, m.playerId, p);
    char16_t candidate[kNetPlayerNameUnits];
    SafeStrCopy16(candidate, p->name, kNetPlayerNameUnits);
    // With the entry already active, its own name would count as taken and "Ann" would turn into
    // "Ann#01".
    PickJoinerName(s, candidate, p->name);
    p->id = m.playerId;
    p->active = 1;
    p->gone = 0;
    p->peerSlot = 0;
    s->playerListChanged = 1;
    // NetMessageHandler reads playerContext as the NetPlayer of a message, so the entry is handed
    // over here.
    m.playerContext = p;
  }
  s->connectionCount++;
  s->receiveCallback(kNetEventPlayerCreated, 0, nullptr, p ? p : s->playerList, s);
  NetLock(s, 0);
}

// 0 lets the search find this host, 1 keeps it hidden. A locked session stays hidden from every
// query.
int OnEnumQuery(NetSession* s, const os::SessionMessage& m) {
  if (s->locked || m.size != kEnumQuerySize) return 1;
  std::int32_t query, own;
  std::memcpy(&query, m.data, 4);
  std::memcpy(&own, s->connectData, 4);
  if (query == own) return 0;
  // A query of -1 is a probe that only a session with game id 0 answers; its callback is told as
  // well.
  if (query == -1 && own == 0) {
    if (NetLock(s, 1) != 0) return 1;
    s->receiveCallback(kNetEventServerProbe, m.size, m.data, nullptr, s);
    NetLock(s, 0);
    return 0;
  }
  return 1;
}

void OnTerminate(NetSession* s, const os::SessionMessage& m) {
  if (NetLock(s, 1) != 0) return;
  for (NetPlayer* p = s->playerList; p; p = p->next) p->active = 0;
  s->connectionCount = -1;
  // From here on NetLock refuses this session, so events that arrive later are dropped.
  s->closing = 1;
  std::uint32_t code = NetResultCode(m.result);
  s->endReason = kEndSessionTerminated;
  // Only a host that ended the session on purpose sends a reason, as DestroyClient does; in other
  // cases the general end reason stays.
  if (code == kNetErrHostTerminatedSession && m.size == kTerminateDataSize) {
    std::uint32_t reason;
    std::memcpy(&reason, m.data, 4);
    s->endReason = std::int32_t(reason);
  }
  // NetLock refuses once closing is set; the end itself is still told.
  s->receiveCallback(kNetEventSessionEnded, code, nullptr, s->playerList, s);
  NetLock(s, 0);
}

// The entry stays linked and only turns inactive, so the pointer given to the callback still
// holds, and NewPlayerEntry can use the entry again for a later joiner.
void OnDestroyPlayer(NetSession* s, NetPlayer* player) {
  if (!player || NetLock(s, 1) != 0) return;
  player->active = 0;
  player->gone = 1;
  s->connectionCount--;
  s->playerListChanged = 1;
  s->receiveCallback(kNetEventPlayerLeft, 0, nullptr, player, s);
  NetLock(s, 0);
}

// A host found by a search: filed in the list the search was given, which may be
// another than the session's own.
int OnEnumResponse(NetSession* s, const os::SessionMessage& m) {
  if (!m.userContext || NetLock(s, 1) != 0) return -1;
  auto** head = static_cast<NetHostEntry**>(m.userContext);
  NetHostEntry* saved = s->hostList;
  // AddEnumeratedHost works on s->hostList only, so the search's list is put in its place for the
  // call. Afterwards the possibly new head is written back and the session's own list restored.
  if (head != &s->hostList) s->hostList = *head;
  NetHostEntry* e = AddEnumeratedHost(s, m);
  if (head != &s->hostList) {
    *head = s->hostList;
    s->hostList = saved;
  }
  // Null means there was no entry left for the host; the callback then hears nothing.
  if (e) s->receiveCallback(kNetEventHostFound, 0, e, nullptr, s);
  NetLock(s, 0);
  return 0;
}

void OnReceive(NetSession* s, const os::SessionMessage& m, NetPlayer* player) {
  if (!m.data || !m.size) return;
  // A client hears only from its host, the head of its list; on the host the sender is the player
  // the message names.
  NetPlayer* from = s->isHost ? player : s->playerList;
  if (!from || !from->active) return;
  Raise(s, kNetEventMessage, m.size, m.data, from);
}

void ClearAddress(NetAddress* a, std::int32_t provider) {
  *a = NetAddress{};
  a->provider = provider;
}

}  // namespace

std::uint32_t DefaultNetCheckResult(std::uint32_t result, const char*) { return result; }

std::uint32_t NetResultCode(os::SessionResult r) {
  switch (r) {
    case os::SessionResult::Ok: return 0;
    case os::SessionResult::Addressing: return kNetErrAddressing;
    case os::SessionResult::HostTerminated: return kNetErrHostTerminatedSession;
    // The upper bits keep the code of any other result from being 0, which would read as success.
    default: return 0x80150000u | std::uint32_t(r);
  }
}

// Stands in wherever no callback is set, so the callers of receiveCallback need no null test.
int NullNetCallback(std::uint32_t, std::uint32_t, const void*, NetPlayer*, NetSession*) { return 0; }

void SafeStrCat(char* dst, const char* src, std::size_t size) {
  if (!dst || !size || !src) return;
  std::size_t n = strnlen(dst, size);
  // Without a 0 inside size there is no end to append to, so dst is left alone. With size 8 and
  // "abc" in dst, CopyText gets the 5 bytes that remain.
  if (n >= size) return;
  os::CopyText(dst + n, size - n, src);
}

// The size counts units, with the ending 0 among them. A null src gives an empty text.
void SafeStrCopy16(char16_t* dst, const char16_t* src, std::size_t size) {
  if (!dst || !size) return;
  std::size_t n = 0;
  while (src && n + 1 < size && src[n]) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
}

bool SameGuid(const os::SessionGuid& a, const os::SessionGuid& b) { return a == b; }

void NarrowText(char* dst, const char16_t* src, std::size_t size) {
  if (!dst || !size) return;
  std::size_t n = 0;
  while (src && n + 1 < size && src[n]) {
    // Units up to 0xFF keep their value in one byte; a euro sign, 0x20AC, becomes '?'.
    dst[n] = src[n] <= 0xFF ? char(src[n]) : '?';
    ++n;
  }
  dst[n] = 0;
}

void WidenText(char16_t* dst, const char* src, std::size_t size) {
  if (!dst || !size) return;
  std::size_t n = 0;
  while (src && n + 1 < size && src[n]) {
    // Without the unsigned step a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    dst[n] = char16_t(static_cast<unsigned char>(src[n]));
    ++n;
  }
  dst[n] = 0;
}

// Returns 0 on each nth call and 1 on the others: with n = 3 the results run 1, 1, 0, 1, 1, 0. All
// callers share the one counter.
int EveryNthCall(int n) {
  if (++g.nthCounter < n) return 1;
  g.nthCounter = 0;
  return 0;
}

void RestartEveryNthCall() { g.nthCounter = 0; }

// Gives the candidate itself when nobody has it, otherwise its stem with the lowest free suffix.
// With "Ann" and "Ann#01" present, the next "Ann" becomes "Ann#02".
void PickJoinerName(const NetSession* s, const char16_t* candidate, char16_t* out) {
  char16_t cand[kNetPlayerNameUnits];
  SafeStrCopy16(cand, candidate, kNetPlayerNameUnits);
  std::size_t len = Len16(cand);
  // A suffixed name is built from the candidate's first ten characters, so the
  // suffixes compare against that stem.
  std::size_t stem = len < std::size_t(kNetOwnNameMax) ? len : std::size_t(kNetOwnNameMax);
  bool taken[100] = {};
  // Slot 0 stands for the bare name and the others for their suffix number. For the candidate
  // "Ann", the name "Ann#07" marks slot 7, while "Anna#07" marks none because four characters
  // stand before its '#'.
  auto mark = [&](const char16_t* name) {
    std::size_t n = Len16(name);
    if (n == len && Same16(name, cand, len)) taken[0] = true;
    if (n >= 3 && name[n - 3] == u'#' && name[n - 2] >= u'0' && name[n - 2] <= u'9' && name[n - 1] >= u'0' &&
        name[n - 1] <= u'9' && n - 3 == stem && Same16(name, cand, stem))
      taken[(name[n - 2] - u'0') * 10 + (name[n - 1] - u'0')] = true;
  };
  // The session's own player has no entry to be found by in the list on a host, so its name is
  // marked separately.
  mark(s->ownName);
  for (const NetPlayer* p = s->playerList; p; p = p->next)
    if (p->active) mark(p->name);
  int index = 0;
  while (index < 99 && taken[index]) ++index;
  if (index == 0) {
    SafeStrCopy16(out, cand, kNetPlayerNameUnits);
    return;
  }
  char suffix[4];
  std::snprintf(suffix, sizeof suffix, "#%.2d", index);
  // Copies exactly stem characters; the suffix then overwrites the 0 that follows them.
  SafeStrCopy16(out, cand, stem + 1);
  for (int i = 0; i < 3; ++i) out[stem + i] = char16_t(suffix[i]);
  out[stem + 3] = 0;
}

// Turns "myhost:2300" into hostname "myhost" and port 2300. A part that is missing or unusable
// leaves its flag at 0, so callers must test hasHostname and hasPort before using the values.
NetAddress ParseHostText(const char* text, std::uint8_t isUrl, std::int32_t provider) {
  NetAddress a;
  ClearAddress(&a, provider);
  if (provider == 2 || !text || !text[0]) return a;
  if (isUrl) {
    char hostPort[300];
    UrlToHostPort(text, hostPort, sizeof hostPort);
    if (!hostPort[0]) return a;
    // The second pass runs with isUrl 0, so the call nests only once.
    return ParseHostText(hostPort, 0, provider);
  }
  const char* colon = std::strchr(text, ':');
  std::size_t hostLen = colon ? std::size_t(colon - text) : std::strlen(text);
  std::size_t cut = 0;
  while (cut < hostLen && cut < sizeof a.hostname - 1) {
    unsigned char c = static_cast<unsigned char>(text[cut]);
    // The name ends at the first character that cannot belong to it, and what came before is kept.
    if (c < 0x20 || c > 0x7F || std::strchr("&@:=/#?;", c)) break;
    a.hostname[cut++] = char(c);
  }
  a.hostname[cut] = 0;
  a.hasHostname = cut > 0;
  if (colon) {
    unsigned long port = 0;
    const char* p = colon + 1;
    // The digit loop stops as soon as the value passes 65535, so a long number cannot overflow.
    // 70000 is read and then rejected; 0 and a colon without digits give no port either.
    bool digits = *p >= '0' && *p <= '9';
    while (*p >= '0' && *p <= '9' && port <= 65535) port = port * 10 + unsigned(*p++ - '0');
    if (digits && port >= 1 && port <= 65535) {
      a.port = std::uint32_t(port);
      a.hasPort = 1;
    }
  }
  return a;
}

void NetAddressUrl(const NetAddress& a, char* out, std::size_t size) {
  char buf[320];
  os::CopyText(buf, sizeof buf, kUrlScheme);
  if (a.hasHostname) std::snprintf(buf + std::strlen(buf), sizeof buf - std::strlen(buf), "hostname=%s", a.hostname);
  if (a.hasPort) std::snprintf(buf + std::strlen(buf), sizeof buf - std::strlen(buf), ";port=%u", a.port);
  os::CopyText(out, size, buf);
}

void UrlToHostPort(const char* url, char* out, std::size_t size) {
  os::CopyText(out, size, "");
  if (!url || !out) return;
  const char* host = std::strstr(url, "hostname=");
  const char* port = std::strstr(url, "port=");
  // Both parts are required: a URL with a hostname but no port leaves out empty, and ParseHostText
  // then returns an address without either.
  if (!host || !port) return;
  // Skips the nine characters of "hostname=" and, below, the five of "port=".
  host += 9;
  port += 5;
  char h[256] = {}, p[16] = {};
  std::size_t n = 0;
  while (host[n] && host[n] != ';' && n + 1 < sizeof h) h[n] = host[n], ++n;
  n = 0;
  while (port[n] && port[n] != ';' && n + 1 < sizeof p) p[n] = port[n], ++n;
  char buf[300];
  std::snprintf(buf, sizeof buf, "%s:%s", h, p);
  os::CopyText(out, size, buf);
}

// Entering returns 0 with the lock held, or -1 without it, so only a successful entry may be
// followed by a leave. Leaving does not look at the session and therefore works after closing was
// set.
std::int32_t NetLock(NetSession* s, int enter) {
  if (!enter) {
    NetLockSection.unlock();
    return 0;
  }
  if (!s || s->closing) return -1;
  NetLockSection.lock();
  // Asked again because another thread may have set closing while this one waited for the lock.
  if (s->closing) {
    NetLockSection.unlock();
    return -1;
  }
  return 0;
}

void InitNetLock() { g.lockReady = true; }
void DeleteNetLock() { g.lockReady = false; }

void SetSessionLocked(NetSession* s, std::uint8_t flag) {
  if (s) s->locked = flag;
}

void SetNetCallback(NetSession* s, NetCallback callback) {
  if (s) s->receiveCallback = callback ? callback : NullNetCallback;
}

// Resets the session completely and makes its object. Lists, callback and flags from earlier use
// are gone afterwards, so SetNetCallback has to come after this call.
std::int32_t DP_Create(NetSession* s, std::uint8_t isHost, std::int32_t gameId, std::int32_t playerLimit,
                       const char16_t* name, std::int32_t serviceProvider, std::uint32_t port) {
  if (!s) return -2;
  // Must come before the reset, which would lose the pointer to the old object.
  if (s->object) os::DestroySession(s->object);
  *s = NetSession{};
  s->serviceProvider = serviceProvider;
  s->receiveCallback = NullNetCallback;
  s->playerLimit = playerLimit;
  s->connectionCount = -1;
  std::memcpy(s->connectData, &gameId, 4);
  // The cut at kNetOwnNameMax matches the stem in PickJoinerName, which may add three suffix
  // characters.
  SafeStrCopy16(s->ownName, name, kNetOwnNameMax + 1);
  // The name follows the four id bytes, low byte first: 'A' at index 0 puts 0x41 in byte 4 and 0
  // in byte 5. OnIndicateConnect reads the same layout.
  for (int i = 0; s->ownName[i]; ++i) {
    s->connectData[4 + 2 * i] = std::uint8_t(s->ownName[i]);
    s->connectData[5 + 2 * i] = std::uint8_t(s->ownName[i] >> 8);
  }
  s->isHost = isHost;
  // A host starts locked and turns away queries and joiners until SetSessionLocked clears the
  // flag.
  s->locked = isHost;
  ClearAddress(&s->deviceAddress, serviceProvider);
  if (serviceProvider == 2) return Check(os::SessionResult::Unavailable, "DP_Create SetSP(pGUID_PROTOCOL)");
  if (port && port <= 65535) {
    s->deviceAddress.port = port;
    s->deviceAddress.hasPort = 1;
  }
  s->closing = 0;
  s->object = os::CreateSession(isHost, s, NetMessageHandler);
  if (!s->object)
    return Check(os::SessionResult::Unavailable,
                 isHost ? "DP_Initialize HOST CoCreateInstance" : "DP_Initialize CLIENT CoCreateInstance");
  // Set only once the object exists; NetCloseStep skips its wait for a session without it.
  s->initialised = 1;
  s->hostExpiry = kHostExpiryMs;
  return 0;
}

// A host opens the session under sessionName. A client ignores that argument and joins what
// applicationDesc and hostAddress describe, so a found host must have been taken over before.
std::int32_t DP_Conect(NetSession* s, const char16_t* sessionName, const char16_t* password) {
  if (!s || !s->object) return -2;
  SafeStrCopy16(s->password, password, kNetTextUnits);
  if (!s->isHost) {
    os::SessionDesc d = s->applicationDesc;
    SafeStrCopy16(d.sessionName, s->sessionName, os::kSessionNameUnits + 1);
    // The password is passed on only when the host's description asks for one.
    if (d.flags & os::kSessionRequirePassword)
      SafeStrCopy16(d.password, s->password, os::kSessionTextUnits);
    else
      d.password[0] = 0;
    os::SessionResult r = os::SessionConnect(s->object, d, s->hostAddress.hostname, std::uint16_t(s->hostAddress.port),
                                             s->ownName, s->connectData, kConnectDataSize, &s->clientOperationHandle);
    return Check(r, "DP_Conect Client Conect");
  }
  SafeStrCopy16(s->sessionName, sessionName, kNetTextUnits);
  os::SessionDesc d{};
  d.application = NetApplicationGuid;
  std::random_device rd;
  for (int i = 0; i < 16; i += 4) {
    // random_device may repeat its values on some systems; the running counter still changes each
    // part. AddEnumeratedHost tells hosts apart by this id.
    std::uint32_t v = rd() ^ (++g.instanceCounter * 2654435761u);
    std::memcpy(d.instance.bytes + i, &v, 4);
  }
  SafeStrCopy16(d.sessionName, s->sessionName, os::kSessionNameUnits + 1);
  if (s->password[0]) {
    d.flags |= os::kSessionRequirePassword;
    SafeStrCopy16(d.password, s->password, os::kSessionTextUnits);
  }
  d.maxPlayers = s->playerLimit > 0 ? std::uint32_t(s->playerLimit) : 0;
  d.flags |= os::kSessionClientServer;
  s->applicationDesc = d;
  return Check(os::SessionHost(s->object, d, std::uint16_t(s->deviceAddress.port), s->ownName), "DP_Conect HOST ");
}

// Returns -2 for a call that cannot be made and -1 for a player who is gone or a failed send. On a
// client the player argument has no effect, since everything goes to the host.
std::int32_t DP_Send(NetSession* s, std::uint32_t size, const void* buffer, NetPlayer* player, void*,
                     std::uint32_t flags, std::uint32_t) {
  if (!s || !s->object || !buffer) return -2;
  auto sendTo = [&](std::uint32_t id, std::uint32_t* handle) {
    std::int32_t r = Check(os::SessionSend(s->object, id, buffer, size, handle), "DP_Send");
    // Counted until SendComplete arrives, because NetCloseStep waits for these sends before it
    // closes the object.
    if (r == 0 && (flags & kNetSendGuaranteed)) s->guaranteedSendsOpen++;
    return r;
  };
  if (!s->isHost) {
    if (!s->playerList) return -2;
    if (!s->playerList->active || s->playerList->gone) return -1;
    return sendTo(0, &s->clientOperationHandle);
  }
  if (player) {
    if (player->gone || !player->active) return -1;
    return sendTo(player->id, &s->hostSendHandle);
  }
  // One player's failed send neither stops the others nor changes the result, which is 0 here.
  for (NetPlayer* p = s->playerList; p; p = p->next)
    if (p->active && !p->gone) sendTo(p->id, &s->hostSendHandle);
  return 0;
}

std::int32_t DP_EnumHosts(NetSession* s, const char* text, std::uint8_t isUrl, std::uint32_t count,
                          NetHostEntry** context, std::uint32_t* handle, std::uint32_t timeoutMs) {
  if (!s || !s->object) return -2;
  if (s->isHost) return -2;
  NetAddress a = ParseHostText(text, isUrl, s->serviceProvider);
  // The query is the start of connectData, the game id that OnEnumQuery compares on the host. The
  // list head passed along comes back in each response and is written through, so it must outlive
  // the search.
  os::SessionResult r = os::SessionEnumHosts(s->object, NetApplicationGuid, a.hasHostname ? a.hostname : "",
                                             std::uint16_t(a.hasPort ? a.port : 0), s->connectData, kEnumQuerySize,
                                             count, timeoutMs, context ? context : &s->hostList, handle);
  // A name that does not resolve returns at once, without NetCheckResult being told.
  if (r == os::SessionResult::Addressing) return -1;
  return Check(r, "DP_EnumHosts EnumHosts");
}

std::int32_t DP_StopAsync(NetSession* s, std::uint32_t* handle, std::uint32_t) {
  if (!s || !s->object || !handle) return -2;
  // A zero handle means that nothing is running and counts as success. After a real failure the
  // handle is kept, so the call can be repeated.
  if (*handle) {
    os::SessionResult r = os::SessionCancel(s->object, *handle);
    // An operation that already ended has nothing left to cancel.
    if (r == os::SessionResult::Ok)
      s->cancellationsOpen++;
    else if (r != os::SessionResult::InvalidParam && Check(r, "DP_StopAsync CancelAsyncOperation") != 0)
      return -1;
  }
  *handle = 0;
  return 0;
}

std::int32_t DestroyClient(NetSession* s, NetPlayer* player, std::uint32_t reason) {
  if (!s || !s->object || !player || !s->isHost) return -2;
  // The reason reaches the client as the data OnTerminate reads. The player's entry is not touched
  // here; OnDestroyPlayer retires it.
  return Check(os::SessionDestroyClient(s->object, player->id, &reason, kTerminateDataSize), "DestroyClient");
}

std::int32_t DP_GetTranferInfo(NetSession* s, std::uint32_t playerId, NetConnectionInfo* info) {
  if (!s || !s->object || !info) return -2;
  *info = NetConnectionInfo{92, 0};
  return Check(os::SessionRoundTrip(s->object, playerId, &info->roundTripLatencyMs), "DP_GetTranferInfo");
}

std::int32_t DP_GetSendStat(NetSession* s, std::uint32_t playerId, std::uint32_t* messages, std::uint32_t* bytes,
                            std::uint32_t) {
  std::uint32_t m = 0, b = 0;
  std::int32_t r = -1;
  if (s && s->object && s->connectionCount >= 1)
    r = Check(os::SessionSendQueue(s->object, s->isHost ? playerId : 0, &m, &b), "DP_GetSendStat");
  // The outputs are written on failure too, as zeros, so callers never see stale figures.
  if (r != 0) m = b = 0;
  if (messages) *messages = m;
  if (bytes) *bytes = b;
  return r;
}

// Sorts the messages of the os layer to their handlers. Search queries, search responses and
// connect indications return their handler's own result; the other kinds return 0.
int NetMessageHandler(void* context, os::SessionMessage& m) {
  auto* s = static_cast<NetSession*>(context);
  if (!s) return -1;
  auto* player = static_cast<NetPlayer*>(m.playerContext);
  switch (m.kind) {
    case os::SessionMessageKind::AsyncOpComplete:
      // Matches the count DP_StopAsync raised. Operations that ended in another way were not
      // counted, and the test keeps the count from going below 0.
      if (m.result == os::SessionResult::UserCancelled && s->cancellationsOpen > 0) s->cancellationsOpen--;
      return 0;
    case os::SessionMessageKind::ClientInfo:
      // The host keeps the name it assigned; a rename is not taken.
      if (player) s->playerListChanged = 1;
      return 0;
    case os::SessionMessageKind::ConnectComplete: OnConnectComplete(s, m); return 0;
    case os::SessionMessageKind::CreatePlayer: OnCreatePlayer(s, m); return 0;
    case os::SessionMessageKind::DestroyPlayer: OnDestroyPlayer(s, player); return 0;
    case os::SessionMessageKind::EnumHostsQuery: return OnEnumQuery(s, m);
    case os::SessionMessageKind::EnumHostsResponse: return OnEnumResponse(s, m);
    case os::SessionMessageKind::IndicateConnect: return OnIndicateConnect(s, m);
    case os::SessionMessageKind::Receive: OnReceive(s, m, player); return 0;
    case os::SessionMessageKind::SendComplete:
      if (s->guaranteedSendsOpen > 0) s->guaranteedSendsOpen--;
      return 0;
    case os::SessionMessageKind::TerminateSession: OnTerminate(s, m); return 0;
  }
  return 0;
}

// Files an answer under its instance id. A known host is only refreshed; a new one takes an unused
// entry of the list, or else a fresh one from the session's array. Null means the array is used
// up.
NetHostEntry* AddEnumeratedHost(NetSession* s, const os::SessionMessage& m) {
  NetHostEntry* e = nullptr;
  for (NetHostEntry* h = s->hostList; h && !e; h = h->next)
    if (h->inUse && SameGuid(h->desc.instance, m.desc.instance)) e = h;
  if (!e) {
    for (NetHostEntry* h = s->hostList; h && !e; h = h->next)
      if (!h->inUse) e = h;
    if (!e) {
      // The array serves every list of this session, so hosts held by one search leave fewer
      // entries for the others.
      for (NetHostEntry& h : s->hosts) {
        if (h.allocated) continue;
        h = NetHostEntry{};
        h.allocated = 1;
        h.next = s->hostList;
        s->hostList = &h;
        e = &h;
        break;
      }
    }
    if (!e) return nullptr;
    // Clearing the entry would cut off the rest of the list, so its link is kept and put back.
    NetHostEntry* link = e->next;
    *e = NetHostEntry{};
    e->allocated = 1;
    e->next = link;
    e->desc = m.desc;
    e->desc.sessionName[os::kSessionNameUnits] = 0;
    e->desc.password[0] = 0;
    ClearAddress(&e->hostAddress, s->serviceProvider);
    os::CopyText(e->hostAddress.hostname, sizeof e->hostAddress.hostname, m.hostName);
    e->hostAddress.hasHostname = 1;
    e->hostAddress.port = m.port;
    e->hostAddress.hasPort = 1;
    e->deviceAddress = s->deviceAddress;
    e->inUse = 1;
    s->hostListChanged = 1;
  }
  // A repeated answer marks the list as changed only for a new player count; a new latency alone
  // does not.
  if (e->desc.currentPlayers != m.desc.currentPlayers) s->hostListChanged = 1;
  e->desc.currentPlayers = m.desc.currentPlayers;
  e->latency = m.roundTripMs;
  e->lastSeen = os::SessionTime();
  return e;
}

// Empties entries not heard from for more than ms milliseconds but leaves them linked for reuse. A
// negative ms turns expiry off.
bool ExpireHosts(NetHostEntry* list, std::int32_t ms) {
  if (ms < 0) return false;
  bool any = false;
  std::uint32_t now = os::SessionTime();
  for (NetHostEntry* h = list; h; h = h->next) {
    // The unsigned difference stays right when the clock wraps: now 5 and lastSeen 0xFFFFFFFB give
    // 10.
    if (!h->inUse || now - h->lastSeen <= std::uint32_t(ms)) continue;
    NetHostEntry* link = h->next;
    *h = NetHostEntry{};
    h->allocated = 1;
    h->next = link;
    any = true;
  }
  return any;
}

// Nothing is deleted: clearing allocated returns each entry to the session's array. The link is
// read first because the clearing wipes it.
void FreeHostList(NetHostEntry** head) {
  if (!head) return;
  for (NetHostEntry* h = *head; h;) {
    NetHostEntry* next = h->next;
    *h = NetHostEntry{};
    h = next;
  }
  *head = nullptr;
}

void FreePlayerList(NetPlayer** head) {
  if (!head) return;
  for (NetPlayer* p = *head; p;) {
    NetPlayer* next = p->next;
    *p = NetPlayer{};
    p = next;
  }
  *head = nullptr;
}

void FreeAsyncList(NetSession* s) {
  if (!s) return;
  for (PendingEnum* p = s->pendingEnums; p;) {
    PendingEnum* next = p->next;
    // The search is stopped before the list of hosts it found is freed.
    if (p->handle) DP_StopAsync(s, &p->handle, 0);
    FreeHostList(&p->foundHosts);
    *p = PendingEnum{};
    p = next;
  }
  s->pendingEnums = nullptr;
}

// Does one stage per call and returns 0 until the close is complete, then 1. The caller starts
// step at 0 and keeps calling; step runs through 1, 2 and 3 and ends at -1. Null arguments return
// 1, so a caller's loop ends.
std::int32_t NetCloseStep(NetSession* s, std::int32_t* step, std::uint32_t timeoutMs) {
  if (!s || !step) return 1;
  switch (*step) {
    case 0:
      RestartEveryNthCall();
      // Callback and flag change before anything is freed, so no game code hears from a session
      // being taken down.
      s->receiveCallback = NullNetCallback;
      s->closing = 1;
      s->connectionCount = -1;
      s->timestamp = os::SessionTime();
      *step = s->initialised ? 1 : 2;
      return 0;
    case 1:
      // Both counts fall only as NetMessageHandler receives completions, so the sessions must be
      // pumped between calls. The timeout ends the wait if a completion never comes.
      if ((s->guaranteedSendsOpen < 1 && s->cancellationsOpen < 1) || os::SessionTime() - s->timestamp >= timeoutMs)
        *step = 2;
      return 0;
    case 2:
      // The object goes before the lists, because its messages carry pointers to their entries.
      if (s->object) {
        os::SessionClose(s->object);
        os::DestroySession(s->object);
        s->object = nullptr;
      }
      s->initialised = 0;
      FreeHostList(&s->hostList);
      FreeAsyncList(s);
      // The peer tables point into the player list that goes now.
      if (s == &GameNetSession) ClearPeerTables();
      FreePlayerList(&s->playerList);
      ClearAddress(&s->hostAddress, s->serviceProvider);
      ClearAddress(&s->deviceAddress, s->serviceProvider);
      *step = 3;
      return 0;
    default: *step = -1; return 1;
  }
}

void NetStartup() {
  InitNetLock();
  g.serviceStarted = os::StartSessions();
  GameNetSession = NetSession{};
  ServerNetSession = NetSession{};
  // Events and NetCloseStep can meet a session DP_Create has not set up, so both get a callback
  // that may be called.
  GameNetSession.receiveCallback = ServerNetSession.receiveCallback = NullNetCallback;
}

void NetShutdown() {
  for (NetSession* s : {&GameNetSession, &ServerNetSession}) {
    std::int32_t step = 0;
    // Each session is closed to the end, with pumping in between, before the service below them is
    // stopped.
    while (!NetCloseStep(s, &step, kNetCloseTimeoutMs)) {
      NetPump();
      // The wait for open sends checks once a call: a short sleep, not a spin.
      if (step == 1) os::SleepMs(1);
    }
  }
  if (g.serviceStarted) os::StopSessions();
  g.serviceStarted = false;
  DeleteNetLock();
}

void NetPump() {
  std::lock_guard<std::recursive_mutex> hold(NetLockSection);
  os::PumpSessions();
}

void RenewSessionLayer() {
  // Drops the objects at once, without the waiting of NetCloseStep. They have to go first, since
  // the rebuild overwrites the only pointers to them.
  for (NetSession* s : {&GameNetSession, &ServerNetSession})
    if (s->object) os::DestroySession(s->object);
  // Rebuilt in place: the sessions' player and host lists are too large for the stack.
  RebuildInPlace(NetSessions);
  // This clears serviceStarted as well, so NetShutdown stops no service until NetStartup has run
  // again.
  g = State{};
}

}  // namespace net

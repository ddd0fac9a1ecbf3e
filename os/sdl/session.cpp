// Sessions on ENet: one ENet host per session, our own enumeration datagrams on
// the same socket, a join handshake in reliable packets, and keep-alives and
// time-outs on the session clock. Driven only from PumpSessions.
#include "os/session.h"

#include <enet/enet.h>

#include "os/common/session_wire.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace os {
namespace {

// Keeps up to sixteen game sessions, host or client, in one global table and turns ENet events,
// enumeration datagrams and timer expiries into messages for each session's handler. StartSessions
// comes first, then CreateSession; a client gets its socket there, a host when SessionHost runs.
// PumpSessions then services the sockets, runs the timers, flushes and delivers the queued
// messages. Most messages wait in the session's queue, but those whose answer is needed at once,
// such as a join request, call the handler directly. Handlers may call back into these functions,
// so the code checks the table again after running them.
constexpr std::uint8_t kQueryMagic[8] = {'T', 'R', 'X', 'Q', 'U', 'E', 'R', 'Y'};
constexpr std::uint8_t kResponseMagic[8] = {'T', 'R', 'X', 'R', 'E', 'P', 'L', 'Y'};
using wire::kWireVersion;
using wire::Reader;
using wire::Writer;
constexpr std::size_t kMaxSessions = 16;
// Peer slots beyond the player limit. A client that is one too many can still connect at the ENet
// level and be told SessionFull, instead of getting no answer until it times out.
constexpr std::size_t kSpareJoinSlots = 4;
constexpr std::size_t kMaxEnumOps = 16;

// The first byte of each ENet packet. The values travel on the wire, so both ends must agree on
// them. Enumeration datagrams do not use them: they are told apart by their eight magic bytes.
enum PacketKind : std::uint8_t {
  kJoin = 1,       // client: application, instance, password, name, connect data
  kAccept = 2,     // host: player id, reply, host name
  kUser = 3,       // either: the payload
  kInfo = 4,       // client: new name
  kTerminate = 5,  // host: terminate data, then the disconnect
  kRefuse = 6,     // host: the refusal's result, then the disconnect
  kBeat = 7,       // either: keep-alive
};

// Cuts the text to cap - 1 units and ends it with a zero: with cap 4, "ABCDE" becomes "ABC". A
// null source gives an empty text, and a cap of 0 writes nothing.
void CopyText(char16_t* dst, std::size_t cap, const char16_t* src) {
  std::size_t n = 0;
  while (src && n + 1 < cap && src[n]) {
    dst[n] = src[n];
    ++n;
  }
  if (cap) dst[n] = 0;
}

// The loop stops at the first difference or at the end of a, so the last comparison is true just
// when both texts end together. "AB" against "ABC" stops at 0 against 'C' and gives false.
bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// A message waiting for delivery, with its own copy of the payload, since the ENet packet it came
// from is destroyed before the handler runs.
struct Pending {
  SessionMessage msg{};
  std::vector<std::uint8_t> data;
};

// One link. ENet's peer->data points back to this object, so DropConn must clear that pointer
// before the object is freed.
struct Conn {
  ENetPeer* peer = nullptr;
  std::uint32_t playerId = 0;
  bool joined = false;
  // Start of the link, not renewed by traffic: it limits how long a join may take. Once joined,
  // lastHeard takes over.
  std::uint32_t since = 0;
  std::uint32_t lastHeard = 0;
  std::uint32_t lastBeat = 0;
  void* context = nullptr;
  char16_t name[kSessionTextUnits] = {};
  // Messages and bytes handed to ENet and not yet released: SessionSend adds to them, FreeSendTag
  // takes off.
  std::uint32_t queued = 0;
  std::uint32_t queuedBytes = 0;
};

// One running enumeration. The handle is what the caller knows; requestId goes out in the query
// and comes back in the response to find this entry again.
struct EnumOp {
  std::uint32_t handle = 0;
  ENetAddress target{};
  std::uint32_t requestId = 0;
  std::vector<std::uint8_t> query;
  std::uint32_t count = 0;  // 0: until cancelled
  std::uint32_t sent = 0;
  std::uint32_t lastSend = 0;
  std::uint32_t timeout = 0;
  void* userContext = nullptr;
};

struct SendTag;

}  // namespace

struct Session {
  bool isHost = false;
  void* context = nullptr;
  SessionHandler handler = nullptr;
  ENetHost* host = nullptr;
  // Set before or while the ENet host goes. Packet callbacks that run during its destruction see
  // it and post nothing.
  bool closing = false;
  bool hosting = false;
  SessionDesc desc{};
  char16_t ownName[kSessionTextUnits] = {};
  std::uint32_t nextPlayerId = kSessionHostPlayerId + 1;
  std::vector<std::unique_ptr<Conn>> conns;  // host: every ENet peer; client: the one to its host
  std::deque<Pending> pending;
  std::vector<EnumOp> enums;
  // Client side.
  std::uint32_t connectHandle = 0;
  bool accepted = false;
  // What a failed connect reports. It stays NoConnection unless the host sent a refusal or the
  // user cancelled.
  SessionResult refusal = SessionResult::NoConnection;
  bool terminated = false;
  // Built by SessionConnect but sent when ENet reports the link as up.
  std::vector<std::uint8_t> joinPacket;
  std::vector<std::uint8_t> terminateData;
  char16_t hostName[kSessionTextUnits] = {};
};

namespace {

// Travels with a user packet until ENet frees it. It names the player by id and not by a Conn
// pointer, because the Conn may be gone by then.
struct SendTag {
  Session* session;
  std::uint32_t playerId;
  std::uint32_t handle;
  std::uint32_t bytes;
};

struct State {
  bool started = false;
  Session* sessions[kMaxSessions] = {};
  char broadcast[64] = "255.255.255.255";
  std::uint32_t nextHandle = 1;
  std::uint32_t nextRequest = 1;
};
State g;

// Handles skip 0, which stands for "no operation": after 0xFFFFFFFF the next one is 1.
std::uint32_t NewHandle() {
  std::uint32_t h = g.nextHandle++;
  if (g.nextHandle == 0) g.nextHandle = 1;
  return h;
}

// Compares the pointer with the table without reading through it, so it can be asked about a
// session that has already been deleted.
bool Registered(Session* s) {
  return s && std::find(std::begin(g.sessions), std::end(g.sessions), s) != std::end(g.sessions);
}

Session* SessionOfHost(ENetHost* h) {
  for (Session* s : g.sessions)
    if (s && s->host == h) return s;
  return nullptr;
}

// Finds joined players only; a link still in its handshake has no player id and is not reachable
// from the public calls.
Conn* ConnOfPlayer(Session* s, std::uint32_t playerId) {
  for (auto& c : s->conns)
    if (c->joined && c->playerId == playerId) return c.get();
  return nullptr;
}

Conn* ClientConn(Session* s) { return s->conns.empty() ? nullptr : s->conns.front().get(); }

// Copies the payload into the queue, so the caller's buffer may go at once. The message's data
// pointer is set later, by Deliver.
void Post(Session* s, const SessionMessage& m, const void* data = nullptr, std::size_t size = 0) {
  Pending p;
  p.msg = m;
  if (data && size)
    p.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  p.msg.size = std::uint32_t(size);
  s->pending.push_back(std::move(p));
}

SessionMessage Message(SessionMessageKind kind, SessionResult result = SessionResult::Ok) {
  SessionMessage m{};
  m.kind = kind;
  m.result = result;
  return m;
}

int Call(Session* s, SessionMessage& m) { return s->handler ? s->handler(s->context, m) : 0; }

// Delivers what waits; a handler may close or destroy the session meanwhile.
void Deliver(Session* s) {
  while (Registered(s) && !s->closing && !s->pending.empty()) {
    // The entry leaves the queue before the call. The handler may then post more, clear the queue
    // or destroy the session while its payload stays alive in this local, until the handler
    // returns.
    Pending p = std::move(s->pending.front());
    s->pending.pop_front();
    p.msg.data = p.data.empty() ? nullptr : p.data.data();
    Call(s, p.msg);
  }
}

// ENet calls this when it lets go of a packet: after the acknowledgement, but also when a peer is
// reset. SendComplete therefore says that the packet has been released, not that it arrived.
void ENET_CALLBACK FreeSendTag(ENetPacket* packet) {
  auto* tag = static_cast<SendTag*>(packet->userData);
  packet->userData = nullptr;
  if (!tag) return;
  Session* s = tag->session;
  if (Registered(s) && !s->closing) {
    // A player dropped in the meantime has no counters left to correct, but the sender still gets
    // its SendComplete.
    Conn* c = s->isHost ? ConnOfPlayer(s, tag->playerId) : ClientConn(s);
    if (c) {
      c->queued -= c->queued ? 1 : 0;
      c->queuedBytes -= std::min(c->queuedBytes, tag->bytes);
    }
    SessionMessage m = Message(SessionMessageKind::SendComplete);
    m.handle = tag->handle;
    Post(s, m);
  }
  delete tag;
}

// Queues on channel 0, the one channel in use. True means queued, not received. ENet owns the
// packet once the send succeeds; after a failure it must be destroyed here.
bool SendRaw(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable = true) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                          reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  if (!packet) return false;
  if (enet_peer_send(peer, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

// Port 0 becomes the default game port and an empty name the broadcast target. A numeric address
// is tried first, which spares the name lookup, a step that can block.
bool ResolveAddress(const char* hostName, std::uint16_t port, ENetAddress* out) {
  out->port = port ? port : kDefaultGamePort;
  if (!hostName || !hostName[0]) hostName = g.broadcast;
  if (enet_address_set_host_ip(out, hostName) == 0) return true;
  return enet_address_set_host(out, hostName) == 0;
}

void HostName(const ENetAddress& a, char* out, std::size_t cap) {
  if (enet_address_get_host_ip(&a, out, cap) != 0 && cap) out[0] = 0;
}

// --- Enumeration ----------------------------------------------------------

void SendQuery(Session* s, EnumOp& op) {
  ENetBuffer buffer;
  buffer.data = op.query.data();
  buffer.dataLength = op.query.size();
  // The time stamp travels last and comes back in the response.
  std::uint32_t now = SessionTime();
  // Overwrites the four bytes that SessionEnumHosts reserved at the end, so the same packet can be
  // sent again with a new time.
  std::memcpy(op.query.data() + op.query.size() - 4, &now, 4);
  enet_socket_send(s->host->socket, &op.target, &buffer, 1);
  op.sent++;
  op.lastSend = now;
}

// Starts at 1 because the host itself is a player without a Conn.
std::uint32_t CurrentPlayers(Session* s) {
  std::uint32_t n = 1;
  for (auto& c : s->conns) n += c->joined ? 1 : 0;
  return n;
}

// Answers a query for the same application. The handler is called directly because its return
// value decides: anything but 0 keeps the host silent. The query's time stamp is sent back
// unchanged, so the asker can measure the round trip with its own clock.
void AnswerQuery(Session* s, ENetHost* h) {
  static wire::Query q;  // large: kept off the stack
  if (!wire::ReadQuery(h->receivedData + 8, h->receivedDataLength - 8, &q) || !(q.application == s->desc.application))
    return;
  SessionMessage m = Message(SessionMessageKind::EnumHostsQuery);
  m.data = q.data;
  m.size = std::uint32_t(q.size);
  if (Call(s, m) != 0) return;
  Writer w;
  w.Bytes(kResponseMagic, 8);
  w.U8(kWireVersion);
  w.U32(q.request);
  w.Bytes(s->desc.application.bytes, 16);
  w.Bytes(s->desc.instance.bytes, 16);
  w.U32(s->desc.flags);
  w.U32(CurrentPlayers(s));
  w.U32(s->desc.maxPlayers);
  w.Text(s->desc.sessionName, kSessionNameUnits);
  w.U32(q.stamp);
  ENetBuffer buffer;
  buffer.data = w.bytes.data();
  buffer.dataLength = w.bytes.size();
  enet_socket_send(h->socket, &h->receivedAddress, &buffer, 1);
}

void TakeResponse(Session* s, ENetHost* h) {
  wire::Response response;
  if (!wire::ReadResponse(h->receivedData + 8, h->receivedDataLength - 8, &response)) return;
  std::uint32_t request = response.request, stamp = response.stamp;
  SessionMessage m = Message(SessionMessageKind::EnumHostsResponse);
  m.desc = response.desc;
  // A response that comes after its enumeration ended or was cancelled finds no entry and is
  // dropped. A host that answers several repeats of a query is reported once for each answer.
  for (EnumOp& op : s->enums) {
    if (op.requestId != request) continue;
    m.handle = op.handle;
    m.userContext = op.userContext;
    m.roundTripMs = SessionTime() - stamp;
    HostName(h->receivedAddress, m.hostName, sizeof m.hostName);
    m.port = h->receivedAddress.port;
    Post(s, m);
    return;
  }
}

// ENet shows each received datagram here before reading it as its own protocol. Returning 0 leaves
// it to ENet; 1 means consumed, which also holds for our datagrams when the session is closing or
// has the wrong role for them.
int ENET_CALLBACK Intercept(ENetHost* h, ENetEvent*) {
  if (h->receivedDataLength < 8) return 0;
  bool query = std::memcmp(h->receivedData, kQueryMagic, 8) == 0;
  bool response = std::memcmp(h->receivedData, kResponseMagic, 8) == 0;
  if (!query && !response) return 0;
  Session* s = SessionOfHost(h);
  if (s && !s->closing) {
    if (query && s->isHost && s->hosting) AnswerQuery(s, h);
    if (response && !s->isHost) TakeResponse(s, h);
  }
  return 1;
}

void EndEnum(Session* s, std::size_t i, SessionResult result) {
  SessionMessage m = Message(SessionMessageKind::AsyncOpComplete, result);
  m.handle = s->enums[i].handle;
  m.userContext = s->enums[i].userContext;
  // Handle and context were copied into the message above, because this erase destroys the entry
  // they come from.
  s->enums.erase(s->enums.begin() + std::ptrdiff_t(i));
  Post(s, m);
}

// Repeats the queries and ends those that are done. With a count of 3, the first query leaves in
// SessionEnumHosts, two more follow here at least kEnumRetryMs apart, and the operation completes
// once its timeout has passed since the third. A count of 0 runs until cancelled.
void RunEnums(Session* s, std::uint32_t now) {
  for (std::size_t i = 0; i < s->enums.size();) {
    EnumOp& op = s->enums[i];
    bool more = op.count == 0 || op.sent < op.count;
    if (more && now - op.lastSend >= kEnumRetryMs) SendQuery(s, op);
    if (!more && now - op.lastSend >= op.timeout) {
      EndEnum(s, i, SessionResult::Ok);
      // The erase moved the next entry to index i, so i must not advance.
      continue;
    }
    ++i;
  }
}

// --- Connections ------------------------------------------------------------

void DropConn(Session* s, Conn* c, bool notify) {
  // The message carries id and context itself, as the Conn is gone by the time the handler reads
  // it. Links that never joined leave without a message, since no CreatePlayer announced them.
  if (c->joined && notify && s->isHost) {
    SessionMessage m = Message(SessionMessageKind::DestroyPlayer);
    m.playerId = c->playerId;
    m.playerContext = c->context;
    Post(s, m);
  }
  // ENet may still report events for this peer. With the pointer cleared, HandleEvent ignores them
  // instead of reaching a freed Conn.
  if (c->peer) c->peer->data = nullptr;
  s->conns.erase(std::remove_if(s->conns.begin(), s->conns.end(), [c](auto& p) { return p.get() == c; }),
                 s->conns.end());
}

void Refuse(Conn* c, SessionResult why) {
  SendRaw(c->peer, std::vector<std::uint8_t>{kRefuse, std::uint8_t(why)});
  // The later form lets the queued refusal leave before the link closes. The Conn stays until the
  // disconnect event or the join time-out.
  enet_peer_disconnect_later(c->peer, 0);
}

void HostTakeJoin(Session* s, Conn* c, const std::uint8_t* p, std::size_t n) {
  static wire::Join join;  // large: kept off the stack
  if (!wire::ReadJoin(p, n, &join)) return Refuse(c, SessionResult::Refused);
  CopyText(c->name, kSessionTextUnits, join.name);
  if (!(join.application == s->desc.application) || !(join.instance == s->desc.instance))
    return Refuse(c, SessionResult::Refused);
  if ((s->desc.flags & kSessionRequirePassword) && !SameText(join.password, s->desc.password))
    return Refuse(c, SessionResult::WrongPassword);
  // The host counts too: with maxPlayers 4, three joined clients make 4 and the next one is
  // refused. A maxPlayers of 0 sets no limit.
  if (s->desc.maxPlayers && CurrentPlayers(s) >= s->desc.maxPlayers) return Refuse(c, SessionResult::SessionFull);
  std::uint8_t data[kMaxUserDataBytes];
  std::size_t size = join.size;
  // The static join buffer is shared by all host sessions, and the handlers run below could lead
  // to another join being read. The connect data is therefore copied out first.
  std::memcpy(data, join.data, size);
  // IndicateConnect skips the queue, so older messages are delivered first to keep the handler's
  // view in order, for instance a DestroyPlayer that made room for this join.
  Deliver(s);
  if (!Registered(s) || s->closing) return;
  SessionMessage m = Message(SessionMessageKind::IndicateConnect);
  m.data = data;
  m.size = std::uint32_t(size);
  if (Call(s, m) != 0) return Refuse(c, SessionResult::Refused);
  if (!Registered(s) || s->closing) return;
  // Set before CreatePlayer is announced, so that the handler can already send to the new player.
  c->joined = true;
  c->playerId = s->nextPlayerId++;
  Writer w;
  w.U8(kAccept);
  w.U32(c->playerId);
  w.Blob(m.reply, std::min<std::size_t>(m.replySize, kMaxReplyBytes));
  w.Text(s->ownName, kSessionTextUnits - 1);
  // The acceptance is queued before CreatePlayer runs. Channel 0 keeps reliable packets in order,
  // so whatever that handler sends arrives after it; a client drops user data that comes before
  // its acceptance.
  SendRaw(c->peer, w.bytes);
  SessionMessage created = Message(SessionMessageKind::CreatePlayer);
  created.playerId = c->playerId;
  Call(s, created);
  c->context = created.playerContext;
}

void HostReceive(Session* s, Conn* c, const std::uint8_t* data, std::size_t size) {
  switch (data[0]) {
    case kJoin:
      if (!c->joined) HostTakeJoin(s, c, data + 1, size - 1);
      return;
    case kUser:
      // A lone kind byte carries no payload and is dropped; SessionSend refuses empty messages as
      // well.
      if (c->joined && size > 1) {
        SessionMessage m = Message(SessionMessageKind::Receive);
        m.playerId = c->playerId;
        m.playerContext = c->context;
        Post(s, m, data + 1, size - 1);
      }
      return;
    case kInfo:
      if (c->joined) {
        char16_t name[kSessionTextUnits];
        if (!wire::ReadName(data + 1, size - 1, name)) return;
        // The name changes at once, while the ClientInfo message waits and does not carry it; a
        // handler can fetch it with SessionPeerName. An unreadable name leaves the old one in
        // place.
        CopyText(c->name, kSessionTextUnits, name);
        SessionMessage m = Message(SessionMessageKind::ClientInfo);
        m.playerId = c->playerId;
        m.playerContext = c->context;
        Post(s, m);
      }
      return;
    // Keep-alives end here: HandleEvent has already renewed lastHeard, which is all they are for.
    default: return;
  }
}

void ClientReceive(Session* s, const std::uint8_t* data, std::size_t size) {
  switch (data[0]) {
    case kAccept: {
      static wire::Accept accept;  // large: kept off the stack
      // Ignored unless a connect is waiting, so a repeated acceptance cannot complete the same
      // connect twice.
      if (s->accepted || !s->connectHandle || !wire::ReadAccept(data + 1, size - 1, &accept)) return;
      SessionMessage m = Message(SessionMessageKind::ConnectComplete);
      m.handle = s->connectHandle;
      m.replySize = std::uint32_t(accept.replySize);
      std::memcpy(m.reply, accept.reply, accept.replySize);
      CopyText(s->hostName, kSessionTextUnits, accept.hostName);
      s->accepted = true;
      s->connectHandle = 0;
      Post(s, m);
      return;
    }
    case kUser:
      if (s->accepted && size > 1) {
        SessionMessage m = Message(SessionMessageKind::Receive);
        m.playerId = kSessionHostPlayerId;
        Post(s, m, data + 1, size - 1);
      }
      return;
    case kTerminate: {
      std::uint8_t reason[kMaxUserDataBytes];
      std::size_t n = 0;
      if (!wire::ReadBlob(data + 1, size - 1, reason, sizeof reason, &n)) return;
      // Just remembered here. The handler hears of it from ClientLinkEnded, when the disconnect
      // that follows arrives.
      s->terminated = true;
      s->terminateData.assign(reason, reason + n);
      return;
    }
    case kRefuse:
      // A malformed packet or a code above OutOfMemory is ignored, and the connect then fails with
      // the default result.
      if (size == 2 && data[1] <= std::uint8_t(SessionResult::OutOfMemory)) s->refusal = SessionResult(data[1]);
      return;
    default: return;
  }
}

// A client's link to its host ended, by a disconnect, a reset or silence.
void ClientLinkEnded(Session* s, SessionResult why) {
  if (Conn* c = ClientConn(s)) DropConn(s, c, false);
  if (s->connectHandle) {
    // A time-out is reported as such; otherwise the stored reason wins. After a WrongPassword
    // refusal the link ends with ConnectionLost, yet the caller is told WrongPassword.
    SessionMessage m = Message(SessionMessageKind::ConnectComplete, why == SessionResult::TimedOut ? why : s->refusal);
    m.handle = s->connectHandle;
    s->connectHandle = 0;
    Post(s, m);
    return;
  }
  if (!s->accepted) return;
  s->accepted = false;
  // With the host's terminate packet received beforehand the result is HostTerminated, and its
  // data goes along; without it, the cause of the break is given.
  SessionMessage m = Message(SessionMessageKind::TerminateSession, s->terminated ? SessionResult::HostTerminated : why);
  Post(s, m, s->terminateData.data(), s->terminateData.size());
}

void HandleEvent(Session* s, ENetEvent& ev, std::uint32_t now) {
  Conn* c = ev.peer ? static_cast<Conn*>(ev.peer->data) : nullptr;
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (s->isHost) {
        auto conn = std::make_unique<Conn>();
        conn->peer = ev.peer;
        conn->since = conn->lastHeard = conn->lastBeat = now;
        // The Conn lives on the heap, so this pointer stays valid when the vector grows and moves
        // its unique_ptrs.
        ev.peer->data = conn.get();
        s->conns.push_back(std::move(conn));
      } else if (c) {
        c->lastHeard = now;
        SendRaw(ev.peer, s->joinPacket);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      if (c && ev.packet->dataLength >= 1) {
        c->lastHeard = now;
        if (s->isHost)
          HostReceive(s, c, ev.packet->data, ev.packet->dataLength);
        else
          ClientReceive(s, ev.packet->data, ev.packet->dataLength);
      }
      // A received packet belongs to the receiver, so it is destroyed even when the peer has no
      // Conn. Payloads that must last longer were copied by Post.
      enet_packet_destroy(ev.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (!c) break;
      if (s->isHost)
        DropConn(s, c, true);
      else
        ClientLinkEnded(s, SessionResult::ConnectionLost);
      break;
    case ENET_EVENT_TYPE_NONE: break;
  }
}

void RunTimers(Session* s, std::uint32_t now) {
  for (std::size_t i = 0; i < s->conns.size();) {
    Conn* c = s->conns[i].get();
    bool waiting = s->isHost ? !c->joined : !s->accepted;
    // A link still joining is measured from its start, so traffic cannot prolong the handshake; a
    // joined one from the last packet heard.
    std::uint32_t since = waiting ? c->since : c->lastHeard;
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
    if (now - since > kSessionTimeoutMs) {
      // A reset raises no disconnect event, so the link must be ended by hand below. It also frees
      // the queued packets while the Conn and its counters still exist.
      enet_peer_reset(c->peer);
      if (s->isHost)
        DropConn(s, c, true);
      else
        ClientLinkEnded(s, waiting ? SessionResult::TimedOut : SessionResult::ConnectionLost);
      continue;
    }
    // ENet's own pings do not reach lastHeard, so an idle link lives on these beats. They share
    // kEnumRetryMs with the enumeration; it must stay well below kSessionTimeoutMs. One lost beat
    // is made up by the next, hence unreliable.
    if (!waiting && now - c->lastBeat >= kEnumRetryMs) {
      c->lastBeat = now;
      SendRaw(c->peer, std::vector<std::uint8_t>{kBeat}, false);
    }
    ++i;
  }
  RunEnums(s, now);
}

// One round for a session. The flush sends what events and timers queued; what handlers send
// during the final delivery waits for the next service or flush.
void PumpOne(Session* s) {
  if (!s->host || s->closing) return;
  std::uint32_t now = SessionTime();
  ENetEvent ev;
  while (Registered(s) && !s->closing && enet_host_service(s->host, &ev, 0) > 0) HandleEvent(s, ev, now);
  if (!Registered(s) || s->closing) return;
  RunTimers(s, now);
  enet_host_flush(s->host);
  Deliver(s);
}

// Port 0 lets the system choose one. The intercept is set here so that enumeration datagrams can
// share the socket with ENet's traffic.
ENetHost* MakeHost(std::uint16_t port, std::size_t peers) {
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* h = enet_host_create(&address, peers, 1, 0, 0);
  if (!h) return nullptr;
  h->intercept = Intercept;
  enet_socket_set_option(h->socket, ENET_SOCKOPT_BROADCAST, 1);
  return h;
}

// The gate of the public calls. A closed session stays in the table until it is destroyed, but is
// no longer usable.
bool Usable(Session* s) { return g.started && Registered(s) && !s->closing; }

}  // namespace

bool StartSessions() {
  if (g.started) return true;
  if (enet_initialize() != 0) return false;
  // Starts from a clean state, so a broadcast target set before the first start is lost:
  // SetEnumBroadcastTarget belongs after it.
  g = State{};
  g.started = true;
  return true;
}

void StopSessions() {
  if (!g.started) return;
  for (Session* s : g.sessions)
    if (s) DestroySession(s);
  enet_deinitialize();
  g = State{};
}

void PumpSessions() {
  if (!g.started) return;
  // Works on a copy, because handlers may create or destroy sessions during the round and so
  // change the table; each entry is checked again before its turn.
  Session* list[kMaxSessions];
  std::copy(std::begin(g.sessions), std::end(g.sessions), list);
  for (Session* s : list)
    if (Registered(s)) PumpOne(s);
}

void SetEnumBroadcastTarget(const char* host) {
  std::strncpy(g.broadcast, host && host[0] ? host : "255.255.255.255", sizeof g.broadcast - 1);
  // strncpy writes no end mark when the text fills the space; a longer target is cut to 63
  // characters.
  g.broadcast[sizeof g.broadcast - 1] = 0;
}

Session* CreateSession(bool isHost, void* context, SessionHandler handler) {
  if (!g.started) return nullptr;
  auto slot = std::find(std::begin(g.sessions), std::end(g.sessions), nullptr);
  if (slot == std::end(g.sessions)) return nullptr;
  auto* s = new Session;
  s->isHost = isHost;
  s->context = context;
  s->handler = handler;
  // A client needs its socket now, to enumerate before it connects. A host's socket waits for
  // SessionHost, which knows the port.
  if (!isHost && !(s->host = MakeHost(0, 1))) {
    delete s;
    return nullptr;
  }
  *slot = s;
  return s;
}

void DestroySession(Session* s) {
  if (!Registered(s)) return;
  // Must come before the ENet host is destroyed: that frees the queued packets, and their
  // callbacks would otherwise post to a session about to be deleted.
  s->closing = true;
  if (s->host) enet_host_destroy(s->host);
  *std::find(std::begin(g.sessions), std::end(g.sessions), s) = nullptr;
  delete s;
}

SessionResult SessionHost(Session* s, const SessionDesc& desc, std::uint16_t port, const char16_t* hostName) {
  if (!Usable(s)) return SessionResult::Unavailable;
  if (!s->isHost || s->hosting) return SessionResult::InvalidParam;
  // With maxPlayers 4 this makes 8 peer slots, without a limit 36; the next line caps it at ENet's
  // own maximum.
  std::size_t peers = (desc.maxPlayers ? desc.maxPlayers : 32) + kSpareJoinSlots;
  s->host = MakeHost(port ? port : kDefaultGamePort, std::min<std::size_t>(peers, ENET_PROTOCOL_MAXIMUM_PEER_ID));
  if (!s->host) return SessionResult::Addressing;
  s->desc = desc;
  s->desc.sessionName[kSessionNameUnits] = 0;
  s->desc.password[kSessionTextUnits - 1] = 0;
  CopyText(s->ownName, kSessionTextUnits, hostName);
  s->hosting = true;
  SessionMessage m = Message(SessionMessageKind::CreatePlayer);
  m.playerId = kSessionHostPlayerId;
  // Announces the host's own player directly, before SessionHost returns, so the handler must be
  // ready for it by then.
  Call(s, m);
  return SessionResult::Ok;
}

SessionResult SessionEnumHosts(Session* s, const SessionGuid& application, const char* hostName, std::uint16_t port,
                               const void* userData, std::uint32_t userSize, std::uint32_t count,
                               std::uint32_t timeoutMs, void* userContext, std::uint32_t* handle) {
  if (!Usable(s)) return SessionResult::Unavailable;
  if (s->isHost || userSize > kMaxUserDataBytes || (userSize && !userData)) return SessionResult::InvalidParam;
  if (s->enums.size() >= kMaxEnumOps) return SessionResult::OutOfMemory;
  EnumOp op;
  if (!ResolveAddress(hostName, port, &op.target)) return SessionResult::Addressing;
  op.handle = NewHandle();
  op.requestId = g.nextRequest++;
  op.count = count;
  op.timeout = timeoutMs;
  op.userContext = userContext;
  Writer w;
  w.Bytes(kQueryMagic, 8);
  w.U8(kWireVersion);
  w.Bytes(application.bytes, 16);
  w.U32(op.requestId);
  w.Blob(userData, userSize);
  // Room for the time stamp, which must remain the last field: SendQuery finds it by counting back
  // from the end.
  w.U32(0);
  op.query = std::move(w.bytes);
  SendQuery(s, op);
  if (handle) *handle = op.handle;
  s->enums.push_back(std::move(op));
  return SessionResult::Ok;
}

// Starts a connect and returns at once. The outcome comes later as a ConnectComplete with this
// handle, whether accepted, refused, timed out or cancelled.
SessionResult SessionConnect(Session* s, const SessionDesc& desc, const char* hostName, std::uint16_t port,
                             const char16_t* playerName, const void* connectData, std::uint32_t connectSize,
                             std::uint32_t* handle) {
  if (!Usable(s)) return SessionResult::Unavailable;
  if (s->isHost || s->connectHandle || s->accepted || connectSize > kMaxUserDataBytes || (connectSize && !connectData))
    return SessionResult::InvalidParam;
  ENetAddress address;
  // An empty name is refused here, because ResolveAddress would turn it into the broadcast
  // address.
  if (!hostName || !hostName[0] || !ResolveAddress(hostName, port, &address)) return SessionResult::Addressing;
  // The client's ENet host has a single peer slot, so an old link must free it before the new
  // connect. The reset comes before the clear, as it needs the Conns' peer pointers.
  for (auto& c : s->conns) enet_peer_reset(c->peer);
  s->conns.clear();
  ENetPeer* peer = enet_host_connect(s->host, &address, 1, 0);
  if (!peer) return SessionResult::NoConnection;
  auto conn = std::make_unique<Conn>();
  conn->peer = peer;
  conn->since = conn->lastHeard = conn->lastBeat = SessionTime();
  peer->data = conn.get();
  s->conns.push_back(std::move(conn));
  CopyText(s->ownName, kSessionTextUnits, playerName);
  Writer w;
  w.U8(kJoin);
  w.Bytes(desc.application.bytes, 16);
  w.Bytes(desc.instance.bytes, 16);
  w.Text(desc.password, kSessionTextUnits - 1);
  w.Text(s->ownName, kSessionTextUnits - 1);
  w.Blob(connectData, connectSize);
  s->joinPacket = std::move(w.bytes);
  s->desc = desc;
  s->refusal = SessionResult::NoConnection;
  s->terminated = false;
  s->terminateData.clear();
  s->connectHandle = NewHandle();
  if (handle) *handle = s->connectHandle;
  return SessionResult::Ok;
}

SessionResult SessionCancel(Session* s, std::uint32_t handle) {
  if (!Usable(s)) return SessionResult::Unavailable;
  for (std::size_t i = 0; i < s->enums.size(); ++i) {
    if (s->enums[i].handle != handle) continue;
    EndEnum(s, i, SessionResult::UserCancelled);
    return SessionResult::Ok;
  }
  // Handle 0 is ruled out because connectHandle is 0 when no connect is waiting.
  if (handle && handle == s->connectHandle) {
    if (Conn* c = ClientConn(s)) enet_peer_reset(c->peer);
    // ClientLinkEnded reports this stored reason. The handler gets a failed ConnectComplete first,
    // then an AsyncOpComplete with the same handle.
    s->refusal = SessionResult::UserCancelled;
    ClientLinkEnded(s, SessionResult::UserCancelled);
    SessionMessage m = Message(SessionMessageKind::AsyncOpComplete, SessionResult::UserCancelled);
    m.handle = handle;
    Post(s, m);
    return SessionResult::Ok;
  }
  return SessionResult::InvalidParam;
}

SessionResult SessionSend(Session* s, std::uint32_t playerId, const void* data, std::uint32_t size,
                          std::uint32_t* handle) {
  if (!Usable(s)) return SessionResult::Unavailable;
  if (!data || !size || size > kMaxMessageBytes) return SessionResult::InvalidParam;
  Conn* c = s->isHost ? ConnOfPlayer(s, playerId) : (s->accepted ? ClientConn(s) : nullptr);
  if (!c) return s->isHost ? SessionResult::InvalidParam : SessionResult::NoConnection;
  // One byte more than the payload, for the kind in front; created without data and filled in
  // place, which saves a second copy.
  ENetPacket* packet = enet_packet_create(nullptr, size + 1, ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return SessionResult::OutOfMemory;
  packet->data[0] = kUser;
  std::memcpy(packet->data + 1, data, size);
  auto* tag = new SendTag{s, c->playerId, NewHandle(), size};
  packet->userData = tag;
  packet->freeCallback = FreeSendTag;
  if (enet_peer_send(c->peer, 0, packet) != 0) {
    // Taken off before the destroy, or FreeSendTag would run, post a SendComplete for a message
    // that was never queued and delete the tag a second time.
    packet->freeCallback = nullptr;
    packet->userData = nullptr;
    delete tag;
    enet_packet_destroy(packet);
    return SessionResult::NoConnection;
  }
  c->queued++;
  c->queuedBytes += size;
  if (handle) *handle = tag->handle;
  return SessionResult::Ok;
}

SessionResult SessionSetClientInfo(Session* s, const char16_t* name) {
  if (!Usable(s)) return SessionResult::Unavailable;
  if (s->isHost || !name) return SessionResult::InvalidParam;
  // The name is kept even when there is no connection and the call fails with NoConnection.
  CopyText(s->ownName, kSessionTextUnits, name);
  Conn* c = s->accepted ? ClientConn(s) : nullptr;
  if (!c) return SessionResult::NoConnection;
  Writer w;
  w.U8(kInfo);
  w.Text(s->ownName, kSessionTextUnits - 1);
  return SendRaw(c->peer, w.bytes) ? SessionResult::Ok : SessionResult::NoConnection;
}

SessionResult SessionPeerName(Session* s, std::uint32_t playerId, char16_t* name, std::size_t units) {
  if (name && units) name[0] = 0;
  if (!Usable(s)) return SessionResult::Unavailable;
  if (!name || !units) return SessionResult::InvalidParam;
  if (!s->isHost) {
    if (!s->accepted) return SessionResult::NoConnection;
    CopyText(name, units, s->hostName);
    return SessionResult::Ok;
  }
  Conn* c = ConnOfPlayer(s, playerId);
  if (!c) return SessionResult::InvalidParam;
  CopyText(name, units, c->name);
  return SessionResult::Ok;
}

SessionResult SessionDestroyClient(Session* s, std::uint32_t playerId, const void* data, std::uint32_t size) {
  if (!Usable(s)) return SessionResult::Unavailable;
  Conn* c = s->isHost ? ConnOfPlayer(s, playerId) : nullptr;
  if (!c || size > kMaxUserDataBytes || (size && !data)) return SessionResult::InvalidParam;
  Writer w;
  w.U8(kTerminate);
  w.Blob(data, size);
  SendRaw(c->peer, w.bytes);
  enet_peer_disconnect_later(c->peer, 0);
  // Dropped at once, so the player is gone for all further calls and DestroyPlayer is queued now.
  // The disconnect event that comes later finds no Conn and adds no second message.
  DropConn(s, c, true);
  return SessionResult::Ok;
}

SessionResult SessionPeerAddress(Session* s, std::uint32_t playerId, char* host, std::size_t cap, std::uint16_t* port) {
  if (host && cap) host[0] = 0;
  if (port) *port = 0;
  if (!Usable(s)) return SessionResult::Unavailable;
  Conn* c = s->isHost ? ConnOfPlayer(s, playerId) : (s->accepted ? ClientConn(s) : nullptr);
  if (!c || !host || !cap) return SessionResult::InvalidParam;
  HostName(c->peer->address, host, cap);
  if (port) *port = c->peer->address.port;
  return SessionResult::Ok;
}

SessionResult SessionRoundTrip(Session* s, std::uint32_t playerId, std::uint32_t* ms) {
  if (ms) *ms = 0;
  if (!Usable(s)) return SessionResult::Unavailable;
  Conn* c = s->isHost ? ConnOfPlayer(s, playerId) : (s->accepted ? ClientConn(s) : nullptr);
  if (!c || !ms) return SessionResult::InvalidParam;
  *ms = c->peer->roundTripTime;
  return SessionResult::Ok;
}

// On a host, player 0 means the sum over all joined players. Both outputs are written on failure
// too, as 0.
SessionResult SessionSendQueue(Session* s, std::uint32_t playerId, std::uint32_t* messages, std::uint32_t* bytes) {
  std::uint32_t m = 0, b = 0;
  SessionResult result = SessionResult::Ok;
  if (!Usable(s)) {
    result = SessionResult::Unavailable;
  } else if (s->isHost && playerId == 0) {
    for (auto& c : s->conns) {
      m += c->joined ? c->queued : 0;
      b += c->joined ? c->queuedBytes : 0;
    }
  } else if (Conn* c = s->isHost ? ConnOfPlayer(s, playerId) : (s->accepted ? ClientConn(s) : nullptr)) {
    m = c->queued;
    b = c->queuedBytes;
  } else {
    result = SessionResult::InvalidParam;
  }
  if (messages) *messages = m;
  if (bytes) *bytes = b;
  return result;
}

// Gives 0 for a host that is not hosting yet and for a closed session.
std::uint16_t SessionLocalPort(Session* s) { return Usable(s) && s->host ? s->host->address.port : 0; }

// Ends the session for good without a word to its own handler; the object itself remains until
// DestroySession.
void SessionClose(Session* s) {
  if (!Usable(s) || !s->host) return;
  for (auto& c : s->conns) enet_peer_disconnect_now(c->peer, 0);
  enet_host_flush(s->host);
  s->conns.clear();
  // Must follow the disconnects above: they free queued packets, whose callbacks still post
  // SendComplete messages here.
  s->pending.clear();
  s->enums.clear();
  s->closing = true;
  enet_host_destroy(s->host);
  // Keeps DestroySession from destroying the same ENet host again.
  s->host = nullptr;
}

}  // namespace os

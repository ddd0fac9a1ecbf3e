// Network sessions: one host and its clients, found by enumeration, joined with a
// password and connect data, guaranteed ordered sends, players created and
// destroyed, terminate data. Every message goes to the session's handler from
// PumpSessions() on the main thread; nothing here runs on another thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

enum class [[nodiscard]] SessionResult : int{
    Ok = 0,
    Unavailable,     // no network on this backend, or the service is not started
    InvalidParam,    // a missing argument, an unknown player or a wrong role
    Addressing,      // the host or port of an address cannot be used
    NoConnection,    // not connected, or the link is gone
    Refused,         // the host refused: wrong application, instance or a handler refusal
    WrongPassword,   // the host requires another password
    SessionFull,     // the host's player limit is reached
    TimedOut,        // no answer within the time-out
    HostTerminated,  // the host dropped this client (terminate data may follow)
    ConnectionLost,  // the host closed the session or the link went silent
    UserCancelled,   // an asynchronous operation was cancelled
    OutOfMemory,
};
const char* SessionResultText(SessionResult r);

constexpr std::uint16_t kDefaultGamePort = 28661;
constexpr std::uint32_t kSessionTimeoutMs = 10000;  // connect, keep-alive and join time-out
constexpr std::uint32_t kEnumRetryMs = 1000;        // an enumeration resends this often
constexpr std::size_t kSessionNameUnits = 40;
constexpr std::size_t kSessionTextUnits = 260;   // passwords and player names, with the 0
constexpr std::size_t kMaxUserDataBytes = 1024;  // enumeration and connect data, terminate data
constexpr std::size_t kMaxReplyBytes = 64;       // a handler's connect reply
constexpr std::size_t kMaxMessageBytes = 512 * 1024;

struct SessionGuid {
  std::uint8_t bytes[16];
};
bool operator==(const SessionGuid& a, const SessionGuid& b);

constexpr std::uint32_t kSessionClientServer = 0x1;
constexpr std::uint32_t kSessionRequirePassword = 0x80;

// A hosted session as the host describes it and a finder sees it.
struct SessionDesc {
  SessionGuid application;
  SessionGuid instance;  // chosen by the host
  std::uint32_t flags;
  std::uint32_t maxPlayers;  // 0 no limit; the host counts
  std::uint32_t currentPlayers;
  char16_t sessionName[kSessionNameUnits + 1];
  char16_t password[kSessionTextUnits];  // the host's, or the one a client offers
};

enum class SessionMessageKind : int {
  AsyncOpComplete,    // handle, result: an enumeration ended or a connect gave up
  ClientInfo,         // host: a client's name changed (playerId, playerContext)
  ConnectComplete,    // client: result, reply data
  CreatePlayer,       // host: playerId; the handler sets playerContext. The host's
                      // own player comes first, from SessionHost, with playerId 1
  DestroyPlayer,      // host: playerId, playerContext
  EnumHostsQuery,     // host: data; the handler answers 0 to respond
  EnumHostsResponse,  // client: desc, hostName, port, roundTripMs, userContext
  IndicateConnect,    // host: data (connect data); the handler answers 0 to admit
                      // and may fill reply and replySize
  Receive,            // playerId, playerContext, data (valid during the call only)
  SendComplete,       // handle, result
  TerminateSession,   // client: result, data (the host's terminate data)
};

struct SessionMessage {
  SessionMessageKind kind;
  SessionResult result;
  std::uint32_t handle;
  std::uint32_t playerId;
  void* playerContext;
  void* userContext;
  const std::uint8_t* data;
  std::uint32_t size;
  std::uint8_t reply[kMaxReplyBytes];
  std::uint32_t replySize;
  SessionDesc desc;
  char hostName[64];
  std::uint16_t port;
  std::uint32_t roundTripMs;
};

struct Session;
using SessionHandler = int (*)(void* context, SessionMessage& message);

// The host's own player.
constexpr std::uint32_t kSessionHostPlayerId = 1;

// The service: every call before StartSessions or after StopSessions is a safe
// failure (Unavailable) or a no-op.
[[nodiscard]] bool StartSessions();
void StopSessions();
// Delivers every waiting message of every session to its handler.
void PumpSessions();

// Milliseconds for every time-out of the service and its users; tests inject it.
using SessionClockFn = std::uint32_t (*)();
void SetSessionClock(SessionClockFn clock);  // null: the system clock
std::uint32_t SessionTime();
// Where an enumeration without a host name goes: the broadcast address unless a
// test points it at 127.0.0.1.
void SetEnumBroadcastTarget(const char* host);

Session* CreateSession(bool isHost, void* context, SessionHandler handler);
// Closes without notices and frees; pending operations end silently.
void DestroySession(Session* s);
// Host: binds the port (0: kDefaultGamePort) and starts answering. The own
// player's CreatePlayer reaches the handler before this returns.
SessionResult SessionHost(Session* s, const SessionDesc& desc, std::uint16_t port, const char16_t* hostName);
// Client: asks hostName:port (empty host: the broadcast target; port 0: the
// default) count times (0: until cancelled), one second apart, and completes
// timeoutMs after the last query. userContext comes back with every response.
SessionResult SessionEnumHosts(Session* s, const SessionGuid& application, const char* hostName, std::uint16_t port,
                               const void* userData, std::uint32_t userSize, std::uint32_t count,
                               std::uint32_t timeoutMs, void* userContext, std::uint32_t* handle);
// Client: joins the host found at hostName:port. ConnectComplete tells the end.
SessionResult SessionConnect(Session* s, const SessionDesc& desc, const char* hostName, std::uint16_t port,
                             const char16_t* playerName, const void* connectData, std::uint32_t connectSize,
                             std::uint32_t* handle);
SessionResult SessionCancel(Session* s, std::uint32_t handle);
// Guaranteed, ordered, never to oneself. A client sends to its host (playerId is
// ignored). SendComplete follows once the peer acknowledged it or left.
SessionResult SessionSend(Session* s, std::uint32_t playerId, const void* data, std::uint32_t size,
                          std::uint32_t* handle);
SessionResult SessionSetClientInfo(Session* s, const char16_t* name);
// The name of a client (host) or of the host (client, playerId ignored).
SessionResult SessionPeerName(Session* s, std::uint32_t playerId, char16_t* name, std::size_t units);
// Host: drops a client; it ends with HostTerminated and this data.
SessionResult SessionDestroyClient(Session* s, std::uint32_t playerId, const void* data, std::uint32_t size);
// The address a client (host) or the host (client, playerId ignored) talks from,
// as dotted text.
SessionResult SessionPeerAddress(Session* s, std::uint32_t playerId, char* host, std::size_t cap, std::uint16_t* port);
SessionResult SessionRoundTrip(Session* s, std::uint32_t playerId, std::uint32_t* ms);
// Packets sent to the player (host; 0 all players) or the host (client) and not yet acknowledged.
SessionResult SessionSendQueue(Session* s, std::uint32_t playerId, std::uint32_t* messages, std::uint32_t* bytes);
// The port the host listens on, or the client's own port.
std::uint16_t SessionLocalPort(Session* s);
// Ends the session: a host's clients see ConnectionLost, a client's host sees
// DestroyPlayer. Messages still waiting are dropped.
void SessionClose(Session* s);

}  // namespace os

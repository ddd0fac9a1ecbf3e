// The game's sessions: one host or client session in a NetSession record, the DP_
// operations over the os/ session service, the message handler that keeps the
// player and host lists, and the receive callback the features above install.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "os/session.h"

constexpr int kNetTextUnits = 260;
constexpr int kNetPlayerNameUnits = 14;   // 13 characters and the terminating 0
constexpr int kNetOwnNameMax = 10;        // DP_Create cuts the own name to this
constexpr int kNetPlayerCapacity = 8;     // remote players a session keeps entries for
constexpr int kNetHostCapacity = 64;      // found hosts a session keeps at most
constexpr int kPendingEnumCapacity = 16;  // games a chat server may list at once
constexpr int kConnectDataSize = 32;
constexpr int kEnumQuerySize = 4;
constexpr int kTerminateDataSize = 4;
constexpr std::uint32_t kNetSendFlags = 0x28;  // guaranteed, no loopback
constexpr std::uint32_t kNetSendTimeoutMs = 10000;
constexpr std::uint32_t kNetCloseTimeoutMs = 12000;
constexpr std::int32_t kHostExpiryMs = 10000;
constexpr std::uint32_t kNetSendGuaranteed = 0x08;

// Receive-callback events.
constexpr std::uint32_t kNetEventMessage = 0;
constexpr std::uint32_t kNetEventSessionEnded = 2;
constexpr std::uint32_t kNetEventPlayerLeft = 3;
constexpr std::uint32_t kNetEventPlayerCreated = 4;
constexpr std::uint32_t kNetEventConnected = 5;
constexpr std::uint32_t kNetEventServerProbe = 6;
constexpr std::uint32_t kNetEventHostFound = 7;

// End reasons.
constexpr std::int32_t kEndSessionTerminated = 1;
constexpr std::int32_t kEndLatencyTooHigh = 3;
constexpr std::int32_t kEndConnectFailed = 4;

// Result codes the layer tests by value; the others only need to be non-zero.
constexpr std::uint32_t kNetErrAddressing = 0x80158040u;
constexpr std::uint32_t kNetErrHostTerminatedSession = 0x80158270u;

struct NetPlayer {
  std::uint8_t active;
  std::int32_t gone;
  std::uint32_t id;
  char16_t name[kNetPlayerNameUnits];
  std::int32_t peerSlot;
  NetPlayer* next;
  std::uint8_t allocated;  // linked into the list (entries are never unlinked)
};

// An address: the provider and the "hostname" and "port" components.
struct NetAddress {
  std::int32_t provider;
  char hostname[256];
  std::uint32_t port;
  std::uint8_t hasHostname;
  std::uint8_t hasPort;
};

struct NetHostEntry {
  os::SessionDesc desc;
  NetAddress hostAddress;
  NetAddress deviceAddress;
  std::uint32_t latency;
  std::uint32_t lastSeen;
  std::uint8_t inUse;
  NetHostEntry* next;
  std::uint8_t allocated;
};

struct PendingEnum {
  std::uint32_t handle;
  NetHostEntry* foundHosts;
  PendingEnum* next;
  std::uint8_t allocated;
};

struct NetSession;
using NetCallback = int (*)(std::uint32_t event, std::uint32_t sizeOrCode, const void* data, NetPlayer* player,
                            NetSession* session);

namespace net {
// The callback of a session no one has given one: answers every event with 0.
int NullNetCallback(std::uint32_t event, std::uint32_t sizeOrCode, const void* data, NetPlayer* player,
                    NetSession* session);
}  // namespace net

struct NetConnectionInfo {
  std::uint32_t size;
  std::uint32_t roundTripLatencyMs;
};

struct NetSession {
  std::uint8_t initialised;
  std::int32_t connectionCount;
  std::int32_t playerLimit;
  char16_t ownName[kNetTextUnits];
  char16_t sessionName[kNetTextUnits];
  char16_t password[kNetTextUnits];
  std::uint8_t isHost;
  std::uint8_t locked;
  std::uint8_t closing;
  std::uint32_t clientOperationHandle;
  std::uint32_t hostSendHandle;
  os::SessionDesc applicationDesc;
  os::Session* object;  // the server or client object
  NetAddress hostAddress;
  NetAddress deviceAddress;
  std::int32_t guaranteedSendsOpen;
  std::int32_t cancellationsOpen;
  std::int32_t serviceProvider;
  std::uint8_t connectData[kConnectDataSize];
  std::int32_t endReason;
  NetPlayer* playerList;
  std::uint8_t playerListChanged;
  NetHostEntry* hostList;
  std::int32_t hostExpiry;
  std::uint8_t hostListChanged;
  PendingEnum* pendingEnums;
  NetCallback receiveCallback = net::NullNetCallback;
  void* ownerData;
  std::uint8_t searching;
  std::int32_t serverReady;
  std::int32_t startFlag;
  std::uint32_t timestamp;
  NetSession* listingSession;
  // The storage the lists link, so that nothing is allocated while a session lives.
  NetPlayer players[kNetPlayerCapacity];
  NetHostEntry hosts[kNetHostCapacity];
  PendingEnum pending[kPendingEnumCapacity];
};

extern const os::SessionGuid NetApplicationGuid;
extern std::recursive_mutex NetLockSection;

using NetCheckResultFn = std::uint32_t (*)(std::uint32_t result, const char* label);

namespace net {
std::uint32_t DefaultNetCheckResult(std::uint32_t result, const char* label);
}  // namespace net

// The two sessions and the result check: one assignment resets them.
struct NetSessionValues {
  NetSession GameNetSession{};    // lobby and game, game id 0
  NetSession ServerNetSession{};  // chat and high-score server, game id 1
  NetCheckResultFn NetCheckResult = net::DefaultNetCheckResult;
};
extern NetSessionValues NetSessions;
// The shell's screens and steps read the sessions by these names.
inline NetSession& GameNetSession = NetSessions.GameNetSession;
inline NetSession& ServerNetSession = NetSessions.ServerNetSession;

namespace net {

// The result code of a service result, as NetCheckResult sees it.
std::uint32_t NetResultCode(os::SessionResult r);

std::int32_t DP_Create(NetSession* s, std::uint8_t isHost, std::int32_t gameId, std::int32_t playerLimit,
                       const char16_t* name, std::int32_t serviceProvider, std::uint32_t port);
std::int32_t DP_Conect(NetSession* s, const char16_t* sessionName, const char16_t* password);
std::int32_t DP_Send(NetSession* s, std::uint32_t size, const void* buffer, NetPlayer* player, void* asyncContext,
                     std::uint32_t flags, std::uint32_t timeoutMs);
std::int32_t DP_EnumHosts(NetSession* s, const char* text, std::uint8_t isUrl, std::uint32_t count,
                          NetHostEntry** context, std::uint32_t* handle, std::uint32_t timeoutMs);
std::int32_t DP_StopAsync(NetSession* s, std::uint32_t* handle, std::uint32_t flags);
std::int32_t DestroyClient(NetSession* s, NetPlayer* player, std::uint32_t reason);
std::int32_t DP_GetTranferInfo(NetSession* s, std::uint32_t playerId, NetConnectionInfo* info);
std::int32_t DP_GetSendStat(NetSession* s, std::uint32_t playerId, std::uint32_t* messages, std::uint32_t* bytes,
                            std::uint32_t flags);
void SetSessionLocked(NetSession* s, std::uint8_t flag);
void SetNetCallback(NetSession* s, NetCallback callback);
std::int32_t NetLock(NetSession* s, int enter);
void InitNetLock();
void DeleteNetLock();
std::int32_t NetCloseStep(NetSession* s, std::int32_t* step, std::uint32_t timeoutMs);
// The service's handler: the session is the context.
int NetMessageHandler(void* context, os::SessionMessage& message);
NetHostEntry* AddEnumeratedHost(NetSession* s, const os::SessionMessage& response);
bool ExpireHosts(NetHostEntry* list, std::int32_t ms);
void FreeHostList(NetHostEntry** head);
void FreePlayerList(NetPlayer** head);
void FreeAsyncList(NetSession* s);
int EveryNthCall(int n);
void RestartEveryNthCall();
void SafeStrCat(char* dst, const char* src, std::size_t size);
void SafeStrCopy16(char16_t* dst, const char16_t* src, std::size_t size);
bool SameGuid(const os::SessionGuid& a, const os::SessionGuid& b);

// The address text of a host to enumerate: "host[:port]", cut at the first
// unsafe character. A URL of ours ("x-trx:/hostname=H;port=P") is read as such.
NetAddress ParseHostText(const char* text, std::uint8_t isUrl, std::int32_t provider);
// Writes our URL of an address; at most size - 1 characters.
void NetAddressUrl(const NetAddress& a, char* out, std::size_t size);
// "hostname=" value, ":" and "port=" value of a URL; empty when a key is missing.
void UrlToHostPort(const char* url, char* out, std::size_t size);

// The name a host gives a joiner: the candidate cut to 13 characters, with the
// smallest free "#dd" index among the active players and the host.
void PickJoinerName(const NetSession* s, const char16_t* candidate, char16_t* out);

// 16-bit text to and from the game's 8-bit texts (characters above 0xFF become '?').
void NarrowText(char* dst, const char16_t* src, std::size_t size);
void WidenText(char16_t* dst, const char* src, std::size_t size);

// Main thread: starts and stops the service with the lock, and pumps it once.
void NetStartup();
void NetShutdown();
void NetPump();
// Back to the start-up values (tests).
void RenewSessionLayer();

}  // namespace net

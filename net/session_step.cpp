// The joining and hosting steps: one helper a step, over the screens the shell installs.
#include "net/session_step.h"

#include <algorithm>
#include <cstdio>

#include "graphics/localised_text.h"
#include "net/join_host.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace net {

namespace {

// What one bring-up keeps between its calls; its first step starts it afresh.
struct BringUp {
  char16_t sessionName[kNetTextUnits] = {};
  char16_t playerName[kNetTextUnits] = {};
  char16_t password[kNetTextUnits] = {};
  // FindHost lends the search screen this counter by pointer, so the screen's place survives from
  // one call to the next.
  std::int32_t searchStep = 0;
  std::int32_t closeStep = 0;
};

// One instance serves all calls, so only one bring-up can run at a time: a second Create wipes the
// texts and counters of the first. The screens outlast bring-ups.
struct State {
  BringUp bringUp;
  NetSessionScreens screens{};
};
State g;

// The arguments of one call, as every step reads them.
struct StepCall {
  NetSession* s;
  std::uint8_t isHost;
  std::int32_t gameId;
  std::int32_t playerLimit;
  const char* sessionName;
  const char* playerName;
  const char* password;
  const char* spare;
  const char* level;
  const char* address;
  std::uint8_t addressIsUrl;
  std::int32_t serviceProvider;
  std::uint8_t noConnectingDialog;
  std::int32_t* step;
  std::uint32_t port;
  // False for a null or an empty address; FindHost then goes through the search dialog.
  bool hasAddress;
};

// The screens, each missing entry a dialog that cannot open.
bool OpenConnecting(const char* caption) { return g.screens.openConnecting && g.screens.openConnecting(caption); }
void CloseConnecting() {
  if (g.screens.closeConnecting) g.screens.closeConnecting();
}
// Without this entry the dialog reads as closed, so WaitForHosts and WaitForConnection stop
// waiting at their first call.
bool ConnectingOpen() { return g.screens.connectingOpen && g.screens.connectingOpen(); }
std::int32_t SearchHost(NetSession* s, const char* address) {
  return g.screens.searchHostStep ? g.screens.searchHostStep(s, address, &g.bringUp.searchStep) : -2;
}
bool OpenProperties(const char* caption, const char* gameName, bool host) {
  return g.screens.openSessionProperties && g.screens.openSessionProperties(caption, gameName, host);
}
std::int32_t PollProperties(const char** name, const char** password) {
  return g.screens.pollSessionProperties ? g.screens.pollSessionProperties(name, password) : -1;
}

// Only stores the next step; it runs at the caller's next call, and the 0 says to keep calling.
std::int32_t Go(const StepCall& c, SessionStep next) {
  *c.step = static_cast<std::int32_t>(next);
  return 0;
}
// Every caller passes a non-zero result, which is how the caller of NetSessionStep learns that the
// bring-up is over. The session itself is left as it is.
std::int32_t End(const StepCall& c, std::int32_t result) {
  *c.step = static_cast<std::int32_t>(SessionStep::Ended);
  return result;
}
// May run with the dialog already closed, as when TakeHost finds no host, so closeConnecting must
// bear a repeated call.
std::int32_t Fail(const StepCall& c, std::int32_t result) {
  CloseConnecting();
  return End(c, result);
}

// Needs the player name that CreateSession stored, as it becomes part of the packed name. Without
// a level text the option counts from 0 and the text from 1: a netStartLevel of 4 gives "5".
void PackFrom(const char* gameName, const char* level, const char* spare) {
  char16_t game[kNetTextUnits], lvl[8], sp[8];
  WidenText(game, gameName, kNetTextUnits);
  char defaultLevel[16];
  if (!level || !level[0]) {
    std::snprintf(defaultLevel, sizeof defaultLevel, "%d", WorldOptions.GameOptions.netStartLevel + 1);
    level = defaultLevel;
  }
  WidenText(lvl, level, 8);
  WidenText(sp, spare, 8);
  PackSessionName(g.bringUp.sessionName, game, g.bringUp.playerName, lvl, sp);
}

// A non-null list does not prove that a host answered, since an entry counts only while inUse is
// set.
bool AnyHost(const NetHostEntry* list) {
  for (; list; list = list->next)
    if (list->inUse) return true;
  return false;
}

const NetHostEntry* FirstHost(const NetHostEntry* list) {
  for (; list; list = list->next)
    if (list->inUse) return list;
  return nullptr;
}

// A client that asks an address directly waits under the connecting dialog.
std::int32_t CreateSession(const StepCall& c) {
  // Comes before the null check, so even a failed start leaves no name or password from an earlier
  // bring-up.
  g.bringUp = BringUp{};
  RestartEveryNthCall();
  if (!c.s) return End(c, -2);
  WidenText(g.bringUp.playerName, c.playerName, kNetTextUnits);
  if (!c.isHost && c.hasAddress && !c.noConnectingDialog && !OpenConnecting(LocalisedText[kTextSearchingTitle]))
    return End(c, -2);
  std::int32_t r = c.isHost ? DP_Create(c.s, 1, c.gameId, HostPlayerLimit(c.playerLimit), g.bringUp.playerName,
                                        c.serviceProvider, c.port)
                            : DP_Create(c.s, 0, c.gameId, 1, g.bringUp.playerName, c.serviceProvider, c.port);
  if (r != 0) return Fail(c, r);
  return Go(c, c.isHost ? SessionStep::Name : SessionStep::FindHost);
}

std::int32_t FindHost(const StepCall& c) {
  NetSession* s = c.s;
  if (c.hasAddress && !c.noConnectingDialog) {
    // Cleared before the enumeration starts; clearing it afterwards could lose an answer that had
    // already arrived.
    s->hostListChanged = 0;
    std::int32_t r =
        DP_EnumHosts(s, c.address, c.addressIsUrl, 1, &s->hostList, &s->clientOperationHandle, kFindHostTimeoutMs);
    if (r != 0) return Fail(c, r);
    s->timestamp = os::SessionTime();
    return Go(c, SessionStep::WaitForHosts);
  }
  std::int32_t r = SearchHost(s, c.address);
  // End is enough here: CreateSession opens the connecting dialog only under the condition that
  // leads to the direct branch above.
  if (r < 0) return End(c, r);
  if (r == 1) return Go(c, SessionStep::Name);
  if (r == 2) {
    g.bringUp.closeStep = 0;
    return Go(c, SessionStep::CloseToHost);
  }
  return 0;
}

// Until an answer, the dialog's close or the time-out.
std::int32_t WaitForHosts(const StepCall& c) {
  NetSession* s = c.s;
  if (!s->hostListChanged && ConnectingOpen() && os::SessionTime() - s->timestamp < kFindHostTimeoutMs) return 0;
  // A closed dialog counts as the user's refusal only if no host has answered; with one in the
  // list the join goes on. A time-out with the dialog still open also passes to TakeHost, which
  // ends with -2 if the list holds no host.
  if (!ConnectingOpen() && !AnyHost(s->hostList)) {
    DP_StopAsync(s, &s->clientOperationHandle, 0);
    return Fail(c, -3);
  }
  return Go(c, SessionStep::TakeHost);
}

std::int32_t TakeHost(const StepCall& c) {
  NetSession* s = c.s;
  CloseConnecting();
  // Stopped before the list is read and freed, so that a late answer does not change it meanwhile.
  DP_StopAsync(s, &s->clientOperationHandle, 0);
  const NetHostEntry* e = FirstHost(s->hostList);
  if (!e) return Fail(c, -2);
  // The entry belongs to the list, so it must be copied into the session before FreeHostList. The
  // result is tested after that, which frees the list on failure too.
  std::int32_t r = CopyHost(e, s);
  FreeHostList(&s->hostList);
  if (r != 0) return Fail(c, r);
  return Go(c, SessionStep::Name);
}

// A given name is taken as it is; otherwise the host, and a client of a game
// with a password, are asked.
std::int32_t NameSession(const StepCall& c) {
  NetSession* s = c.s;
  // A non-zero answer leaves the step unchanged, and the next call tries it again.
  if (EveryNthCall(5)) return 0;
  if (c.sessionName && c.sessionName[0]) {
    PackFrom(c.sessionName, c.level, c.spare);
    WidenText(g.bringUp.password, c.password, kNetTextUnits);
    return Go(c, SessionStep::OpenConnecting);
  }
  // Nothing needs asking: Connect takes a client's session name from the session, and the password
  // is still empty from CreateSession.
  if (!s->isHost && !(s->applicationDesc.flags & os::kSessionRequirePassword))
    return Go(c, SessionStep::OpenConnecting);
  char game[kNetTextUnits] = "";
  // A client sees the game's own name in the dialog, taken out of the packed session name; a host
  // starts with an empty field.
  if (!s->isHost) {
    char16_t field[kSessionGameNameUnits + 1];
    UnpackSessionName(s->sessionName, field, nullptr, nullptr, nullptr);
    NarrowText(game, field, sizeof game);
  }
  if (!OpenProperties(LocalisedText[kTextHostGameTitle], game, s->isHost != 0)) return Fail(c, -2);
  return Go(c, SessionStep::WaitForName);
}

std::int32_t WaitForName(const StepCall& c) {
  const char* name = nullptr;
  const char* password = nullptr;
  std::int32_t answer = PollProperties(&name, &password);
  if (answer == 0) return 0;
  if (answer != 1) return Fail(c, -4);
  // Both texts are copied within this call, so the screen's pointers are not kept. PackFrom fills
  // in the host's name.
  PackFrom(name, c.level, c.spare);
  WidenText(g.bringUp.password, password, kNetTextUnits);
  // A client keeps the joined game's name.
  if (!c.s->isHost) SafeStrCopy16(g.bringUp.sessionName, c.s->sessionName, kNetTextUnits);
  return Go(c, SessionStep::OpenConnecting);
}

std::int32_t OpenConnectingDialog(const StepCall& c) {
  if (EveryNthCall(5)) return 0;
  // A directly asked client had this dialog open before, with the searching caption; TakeHost
  // closed it, so it opens anew here.
  if (!OpenConnecting(LocalisedText[kTextConnectingTitle])) return End(c, -2);
  return Go(c, SessionStep::Connect);
}

std::int32_t Connect(const StepCall& c) {
  NetSession* s = c.s;
  if (EveryNthCall(10)) return 0;
  // Set before the connection is attempted and cleared in WaitForConnection, once the connection
  // stands and a client has set its info.
  s->locked = 1;
  std::int32_t r = DP_Conect(s, s->isHost ? g.bringUp.sessionName : s->sessionName, g.bringUp.password);
  if (r != 0) return Fail(c, r);
  s->timestamp = os::SessionTime();
  return Go(c, SessionStep::WaitForConnection);
}

// Until the connection stands or fails, the dialog closes or the wait runs out.
std::int32_t WaitForConnection(const StepCall& c) {
  NetSession* s = c.s;
  // A count of -1 means still undecided, 0 or more that the connection stands, and other negative
  // values that it failed. If the dialog closes or 10000 ms pass while it is still -1, the test
  // below reports failure.
  if (s->connectionCount == -1 && ConnectingOpen() && os::SessionTime() - s->timestamp < kConnectWaitMs) return 0;
  CloseConnecting();
  if (s->connectionCount < 0) return End(c, -1);
  if (!s->isHost && NetSessions.NetCheckResult(NetResultCode(os::SessionSetClientInfo(s->object, s->ownName)),
                                               "SetClientInfo") != 0) {
    // Moves the count off a standing value, so that the session no longer reads as connected.
    s->connectionCount = -2;
    return End(c, -2);
  }
  s->locked = 0;
  return Go(c, SessionStep::Connected);
}

// The search chose to create: the client session closes, and a host takes its place.
std::int32_t CloseToHost(const StepCall& c) {
  // Zero means the close is still under way. DP_Create must wait for its end, because the host
  // reuses the same session record. The steps that follow read s->isHost, since the call's own
  // isHost argument can still say client.
  if (!NetCloseStep(c.s, &g.bringUp.closeStep, kNetCloseTimeoutMs)) return 0;
  // The caller's limit was given for a client, so the host takes its limit from the options.
  std::int32_t r = DP_Create(c.s, 1, c.gameId, HostPlayerLimit(-1), g.bringUp.playerName, c.serviceProvider, c.port);
  if (r != 0) return End(c, r);
  return Go(c, SessionStep::Name);
}

}  // namespace

void SetNetSessionScreens(const NetSessionScreens& screens) { g.screens = screens; }
const NetSessionScreens& GetNetSessionScreens() { return g.screens; }

std::int32_t HostPlayerLimit(std::int32_t playerLimit) {
  // Other values pass unclamped. For -1, an option of 0 gives 2 players and 1 gives 3; with three
  // peers, 3 would give 5 and is cut to 4.
  if (playerLimit != -1) return playerLimit;
  // The game seats the host and three peers: a later joiner would never get settings.
  return std::clamp(WorldOptions.GameOptions.netMaxPlayers + 2, 2, kPeerCount + 1);
}

// Runs one step per call, with the caller keeping the counter. A host goes Create, Name,
// OpenConnecting, Connect, WaitForConnection, Connected; a client has FindHost and what follows
// from it before Name. The arguments are read afresh each time, so the caller must repeat the same
// ones until the result is non-zero. Only Create checks the session for null.
std::int32_t NetSessionStep(NetSession* s, std::uint8_t isHost, std::int32_t gameId, std::int32_t playerLimit,
                            const char* sessionName, const char* playerName, const char* password, const char* spare,
                            const char* level, const char* address, std::uint8_t addressIsUrl,
                            std::int32_t serviceProvider, std::uint8_t noConnectingDialog, std::int32_t* step,
                            std::uint32_t port) {
  const StepCall c{
      s,     isHost,  gameId,       playerLimit,     sessionName,        playerName, password, spare,
      level, address, addressIsUrl, serviceProvider, noConnectingDialog, step,       port,     address && address[0]};
  switch (static_cast<SessionStep>(*step)) {
    case SessionStep::Create: return CreateSession(c);
    case SessionStep::FindHost: return FindHost(c);
    case SessionStep::WaitForHosts: return WaitForHosts(c);
    case SessionStep::TakeHost: return TakeHost(c);
    case SessionStep::Name: return NameSession(c);
    case SessionStep::WaitForName: return WaitForName(c);
    case SessionStep::OpenConnecting: return OpenConnectingDialog(c);
    case SessionStep::Connect: return Connect(c);
    case SessionStep::WaitForConnection: return WaitForConnection(c);
    case SessionStep::Connected: return End(c, 1);
    case SessionStep::CloseToHost: return CloseToHost(c);
    // Also reached with Ended, so calling on after the end gives -2 until the counter is set back
    // to 0.
    default: return End(c, -2);
  }
}

// Drops the screen table as well, so SetNetSessionScreens must run again before a dialog can open.
void RenewSessionStep() { g = State{}; }

}  // namespace net

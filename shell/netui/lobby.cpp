// The lobby: who is there, the chat lines, and the start.
#include "shell/netui/lobby.h"

#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "net/event_transport.h"
#include "os/text.h"
#include "platform/trace.h"
#include "shell/startup.h"

namespace netui {

namespace {

struct State {
  bool helloSeen[kNetPlayerCapacity] = {};
};
State g;

// The values of LocalChatStep's step counter; 0 opens the lobby, and from 3 on
// the dialog is shown.
enum class LobbyStep : std::int32_t {
  Ended = -1,
  Open = 0,
  Listen = 1,    // the callback, and a client's hello
  AskUsers = 2,  // the host sends who is there, a client asks for it
  Shown = 3,
};

std::int32_t Go(std::int32_t* step, LobbyStep next) {
  *step = static_cast<std::int32_t>(next);
  return 0;
}

std::int32_t End(std::int32_t* step, std::int32_t result) {
  *step = static_cast<std::int32_t>(LobbyStep::Ended);
  return result;
}

// a, the separator, then b, cut to the line.
void JoinLine(char* line, std::size_t size, const char* a, const char* sep, const char* b) {
  os::CopyText(line, size, a);
  net::SafeStrCat(line, sep, size);
  net::SafeStrCat(line, b, size);
}

bool DialogOpen(NetSession* s) { return s->ownerData && static_cast<ChatDialog*>(s->ownerData)->open; }
ChatDialog* Dialog(NetSession* s) { return static_cast<ChatDialog*>(s->ownerData); }

void NameOf(char* out, std::size_t size, const char16_t* name) { net::NarrowText(out, name, size); }

// Line of a name and a localised text, shown to all and in the host's own list.
void AnnounceToAll(NetSession* s, const NetPlayer* p, int textNumber) {
  char name[kNetPlayerNameUnits], line[kLobbyTextMax + 1];
  NameOf(name, sizeof name, p->name);
  JoinLine(line, sizeof line, name, " ", LocalisedText[textNumber]);
  net::SendLobbyMessage(s, nullptr, kLobbyChatLine, 0, line);
  if (DialogOpen(s)) AddChatLine(Dialog(s), line);
}

bool& HelloSeen(NetSession* s, NetPlayer* p) {
  static bool spare;
  std::ptrdiff_t i = p - s->players;
  if (i < 0 || i >= kNetPlayerCapacity) return spare = false;
  return g.helloSeen[i];
}

void OnChatLine(NetSession* s, NetPlayer* from, const LobbyMessage& m) {
  if (!s->isHost) {
    if (DialogOpen(s)) AddChatLine(Dialog(s), m.text);
    return;
  }
  // The name before "> " is the sender's assigned one, whatever the line says.
  const char* said = std::strstr(m.text, "> ");
  char name[kNetPlayerNameUnits], line[kLobbyTextMax + 1];
  NameOf(name, sizeof name, from->name);
  JoinLine(line, sizeof line, name, "> ", said ? said + 2 : m.text);
  if (DialogOpen(s)) AddChatLine(Dialog(s), line);
  net::SendLobbyMessage(s, nullptr, kLobbyChatLine, 0, line);
}

std::int32_t OpenLobby(NetSession* s, ChatDialog* d, std::int32_t* step) {
  net::RestartEveryNthCall();
  if (s->connectionCount < 0) return End(step, -1);
  if (!OpenChatDialog(d, LocalisedText[kTextLobbyTitle])) return End(step, -2);
  d->startEnabled = 0;
  g = State{};
  return Go(step, LobbyStep::Listen);
}

std::int32_t Listen(NetSession* s, ChatDialog* d, const char* helloField, std::int32_t* step) {
  if (net::EveryNthCall(10)) return 0;
  s->ownerData = d;
  s->startFlag = 0;
  s->locked = 0;
  net::SetNetCallback(s, LocalChatHandler);
  if (!s->isHost) {
    char hello[kLobbyTextMax + 1];
    net::BuildHelloText(hello, sizeof hello, helloField, kVersionText, Startup.LanguageName);
    net::SendLobbyMessage(s, nullptr, kLobbyHello, 0, hello);
  }
  return Go(step, LobbyStep::AskUsers);
}

// A lobby already closed or lost has no one to ask.
std::int32_t AskUsers(NetSession* s, ChatDialog* d, std::int32_t* step) {
  if (s->connectionCount >= 0 && d->open) {
    if (net::EveryNthCall(10)) return 0;
    if (s->isHost)
      BroadcastUserList(s, d);
    else
      net::SendLobbyMessage(s, nullptr, kLobbyAskUsers, 0, "");
  }
  return Go(step, LobbyStep::Shown);
}

// The dialog the user closed is already gone.
std::int32_t LobbyClosed(NetSession* s, std::int32_t* step) {
  net::SetNetCallback(s, net::NullNetCallback);
  return End(step, -3);
}

std::int32_t Leave(NetSession* s, ChatDialog* d, std::int32_t* step, std::int32_t result) {
  net::SetNetCallback(s, net::NullNetCallback);
  DestroyChatDialog(d);
  return End(step, result);
}

// A client leaves on the host's Start; the host can start once anyone is there.
std::int32_t NoRequest(NetSession* s, ChatDialog* d, std::int32_t* step) {
  if (!s->isHost && s->startFlag) return Leave(s, d, step, 1);
  if (s->isHost && s->playerListChanged) {
    s->playerListChanged = 0;
    d->startEnabled = s->connectionCount >= 1;
  }
  return 0;
}

// Sends the edit as a line unless the queue is full; the host shows its own lines.
std::int32_t SendTyped(NetSession* s, ChatDialog* d) {
  char typed[kLobbyTextMax + 1];
  os::CopyText(typed, sizeof typed, d->edit);
  if (!typed[0]) return 0;
  std::uint32_t waiting = 0;
  net::DP_GetSendStat(s, 0, &waiting, nullptr, 1);
  if (waiting > 3u * std::uint32_t(s->connectionCount > 0 ? s->connectionCount : 0)) return 0;
  char own[kNetPlayerNameUnits], line[kLobbyTextMax + 1];
  net::NarrowText(own, s->ownName, sizeof own);
  JoinLine(line, sizeof line, own, "> ", typed);
  net::SendLobbyMessage(s, nullptr, kLobbyChatLine, 0, line);
  if (s->isHost) AddChatLine(d, line);
  d->edit[0] = 0;
  return 0;
}

std::int32_t StartGame(NetSession* s, ChatDialog* d, std::int32_t* step) {
  net::SendLobbyMessage(s, nullptr, kLobbyStart, 0, "");
  net::SetNetCallback(s, net::NullNetCallback);
  s->startFlag = 1;
  DestroyChatDialog(d);
  return End(step, 1);
}

}  // namespace

std::int32_t BroadcastUserList(NetSession* s, ChatDialog* users) {
  if (!s || !s->isHost) return -2;
  net::SendLobbyMessage(s, nullptr, kLobbyClearUsers, 0, "");
  if (users) ClearChatUsers(users);
  char name[kNetPlayerNameUnits];
  for (NetPlayer* p = s->playerList; p; p = p->next) {
    if (!p->active) continue;
    NameOf(name, sizeof name, p->name);
    net::SendLobbyMessage(s, nullptr, kLobbyUser, 0, name);
    if (users) AddChatUser(users, name, 0);
  }
  NameOf(name, sizeof name, s->ownName);
  net::SendLobbyMessage(s, nullptr, kLobbyUser, 0, name);
  if (users) AddChatUser(users, name, 0);
  net::SendLobbyMessage(s, nullptr, kLobbyUsersEnd, 0, "");
  return 0;
}

int LocalChatHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                     NetSession* session) {
  NetSession* s = session;
  if (event == kNetEventPlayerLeft && s->isHost && player) {
    if (DialogOpen(s)) BroadcastUserList(s, Dialog(s));
    AnnounceToAll(s, player, kTextWentOut);
    HelloSeen(s, player) = false;
    return 1;
  }
  if (event != kNetEventMessage || !player) return 0;
  // The host sends its settings only once the game has started: a client whose
  // Start came before this handler listened starts on them (they come again).
  if (!s->isHost && net::ClassifyGamePacket(data, size) == GamePacketKind::kSettings) {
    s->startFlag = 1;
    return 1;
  }
  if (net::LobbyCommonHandler(event, size, data, player, session)) return 1;
  LobbyMessage m;
  if (!net::ParseLobbyMessage(data, size, &m)) return 0;
  // Each side takes only what the other side sends.
  bool hostOnly =
      m.type == kLobbyClearUsers || m.type == kLobbyUser || m.type == kLobbyUsersEnd || m.type == kLobbyStart;
  bool clientOnly = m.type == kLobbyAskUsers || m.type == kLobbyHello;
  if ((s->isHost && hostOnly) || (!s->isHost && clientOnly) || m.type > kLobbyStart) {
    static TraceLimit refusals{"lobby: message refused"};
    LimitedTrace(refusals, "lobby: message %u refused", unsigned(m.type));
    return 0;
  }
  switch (m.type) {
    case kLobbyChatLine: OnChatLine(s, player, m); break;
    case kLobbyClearUsers:
      if (DialogOpen(s)) ClearChatUsers(Dialog(s));
      break;
    case kLobbyUser:
      if (DialogOpen(s)) AddChatUser(Dialog(s), m.text, m.parameter);
      break;
    case kLobbyAskUsers:
      if (DialogOpen(s)) BroadcastUserList(s, Dialog(s));
      break;
    case kLobbyHello: {
      bool& seen = HelloSeen(s, player);
      if (seen) break;
      seen = true;
      AnnounceToAll(s, player, kTextCameIn);
      NetConnectionInfo info;
      if (net::DP_GetTranferInfo(s, player->id, &info) == 0 && info.roundTripLatencyMs > kLobbyLatencyLimitMs)
        net::DestroyClient(s, player, std::uint32_t(kEndLatencyTooHigh));
      break;
    }
    case kLobbyStart: s->startFlag = 1; break;
    default: break;
  }
  return 1;
}

std::int32_t LocalChatStep(NetSession* s, const char* helloField, std::int32_t* step) {
  ChatDialog* d = &NetDialogs.LocalChatDialog;
  switch (static_cast<LobbyStep>(*step)) {
    case LobbyStep::Open: return OpenLobby(s, d, step);
    case LobbyStep::Listen: return Listen(s, d, helloField, step);
    case LobbyStep::AskUsers: return AskUsers(s, d, step);
    default: break;
  }
  if (!d->open) return LobbyClosed(s, step);
  if (s->connectionCount < 0) return Leave(s, d, step, -1);
  std::int32_t result = d->result;
  d->result = kChatResultNone;
  switch (result) {
    case kChatResultNone: return NoRequest(s, d, step);
    case kChatResultEnter: return SendTyped(s, d);
    case kChatResultStart: return s->isHost ? StartGame(s, d, step) : 0;
    default: return 0;
  }
}

void RenewLobby() { g = State{}; }

}  // namespace netui

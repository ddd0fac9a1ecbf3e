// The internet chat client and the announcement of a new game.
#include "shell/netui/internet_chat.h"

#include <cstdio>
#include <cstring>

#include "graphics/localised_text.h"
#include "net/join_host.h"
#include "os/text.h"
#include "platform/fresh_record.h"
#include "platform/trace.h"
#include "shell/netui/lobby.h"
#include "shell/netui/server_forms.h"
#include "shell/startup.h"

// Runs the internet chat as a step machine: the caller repeats InternetChatStep with the same step
// counter, and it returns 0 while work remains. The server session carries the chat messages,
// while this listing session enumerates the games the server names and flags when the dialog's
// rows need rebuilding. InternetChatHandler brings server messages into the dialog, and the step
// functions carry out what the player requests there. A second step machine, ServerAnnounceStep,
// announces a game to the server and, for a host, waits for a probe to reach the game session.
// Both machines keep their progress in g.
NetSession ListingNetSession;

namespace netui {

namespace {

constexpr char kOwnScheme[] = "x-trx:/";

// The values of InternetChatStep's step counter; 0 opens the chat.
enum class ChatStep : std::int32_t {
  // Set together with the final result. The caller has to stop there, since -1 would fall into the
  // default branch of InternetChatStep.
  Ended = -1,
  Open = 0,
  Hello = 1,  // the callback and the hello
  OpenA = 2,
  FreeListing = 3,  // what the listing session had found before
  OpenB = 4,
  Shown = 5,        // the dialog's requests
  OpenOptions = 6,  // the network options over the hidden chat
  WaitForOptions = 7,
  Close = 10,  // every end: the callback off, then the listing session closed
  CloseListing = 11,
  Destroy = 12,  // and any other value: the dialog goes and the result is returned
};

// Returns 0, the "still working" result, so a step can move on and report in one statement.
std::int32_t Go(std::int32_t* step, ChatStep next) {
  *step = static_cast<std::int32_t>(next);
  return 0;
}

// Ends at once with a result; used where nothing is left to tear down.
std::int32_t End(std::int32_t* step, std::int32_t result) {
  *step = static_cast<std::int32_t>(ChatStep::Ended);
  return result;
}

// Outlives single calls because closing takes several of them: result is set when the chat's end
// is decided and handed out only by DestroyChat. Its values are 1 join, 2 create, -1 server lost,
// -2 no listing session and -3 dialog closed.
struct State {
  std::uint32_t lastListMs = 0;
  std::int32_t result = 0;
  std::int32_t closeStep = 0;
  bool probed = false;
  std::uint32_t announcedAt = 0;
};
State g;

// Null once the player has closed the dialog, even though ownerData stays set until DestroyChat,
// so late messages add no lines. The cast relies on OpenChat having stored an InternetChatDialog
// there.
InternetChatDialog* ChatOf(NetSession* s) {
  auto* d = static_cast<InternetChatDialog*>(s->ownerData);
  return d && d->chat.open ? d : nullptr;
}

void Line(InternetChatDialog* d, const char* a, const char* b) {
  if (!d) return;
  // Server texts are shown, never used as a format.
  char line[kChatLineSize];
  os::CopyText(line, sizeof line, a);
  net::SafeStrCat(line, " ", sizeof line);
  net::SafeStrCat(line, b, sizeof line);
  AddChatLine(&d->chat, line);
}

// Starts the enumeration of one listed game; the records are capped, so a
// server cannot make this machine send to any number of addresses.
void EnumerateListedGame(NetSession* s, const char* url) {
  NetSession* listing = s->listingSession;
  // The listing session is null until OpenChat has created it and again after CloseListing.
  if (!listing || !IsGameUrl(url)) {
    DebugTrace("chat: game address refused");
    return;
  }
  // Stays null when every record of the fixed array is taken, which is what enforces the cap.
  PendingEnum* p = nullptr;
  for (PendingEnum& e : listing->pending)
    if (!e.allocated) {
      p = &e;
      break;
    }
  if (!p) {
    DebugTrace("chat: too many listed games");
    return;
  }
  *p = PendingEnum{};
  // Marked only after the reset above, which would clear the mark again.
  p->allocated = 1;
  p->next = listing->pendingEnums;
  listing->pendingEnums = p;
  // The enumeration is given the addresses of this record's fields, so the record must stay where
  // it is. If the start fails, the record remains in the list with handle 0.
  if (net::DP_EnumHosts(listing, url, 1, 1, &p->foundHosts, &p->handle, 10000) != 0) p->handle = 0;
}

// Sends the edit as a line (to all, or whispered to a user) unless the queue is full.
void SendTyped(NetSession* s, InternetChatDialog* d, std::uint32_t to) {
  char typed[kLobbyTextMax + 1];
  os::CopyText(typed, sizeof typed, d->chat.edit);
  if (!typed[0]) return;
  std::uint32_t waiting = 0;
  net::DP_GetSendStat(s, 0, &waiting, nullptr, 1);
  // Allows three waiting messages per connection: with one connection 3 waiting still sends and 4
  // does not. A negative count is taken as 0 before the unsigned cast, which would otherwise make
  // the limit huge. The typed text stays in the edit for another try.
  if (waiting > 3u * std::uint32_t(s->connectionCount > 0 ? s->connectionCount : 0)) return;
  char own[kNetPlayerNameUnits], line[kLobbyTextMax + 1];
  net::NarrowText(own, s->ownName, sizeof own);
  os::CopyText(line, sizeof line, own);
  // The mark after the name tells a whisper from a public line: "Ann) hi" against "Ann> hi".
  net::SafeStrCat(line, to ? ") " : "> ", sizeof line);
  net::SafeStrCat(line, typed, sizeof line);
  net::SendLobbyMessage(s, nullptr, kLobbyChatLine, to, line);
  d->chat.edit[0] = 0;
}

void RebuildGames(InternetChatDialog* d, NetSession* listing) {
  d->games.rowCount = 0;
  // Row numbers change with the rebuild, so an old selection could point to another game.
  d->selectedGame = -1;
  for (PendingEnum* p = listing->pendingEnums; p; p = p->next) net::FillHostList(&d->games, p->foundHosts);
  d->joinEnabled = d->games.rowCount > 0;
}

void EmptyGames(InternetChatDialog* d, NetSession* listing, const char* text) {
  net::FreeAsyncList(listing);
  // Cleared so that the next FollowListing does not rebuild the rows and wipe out the notice
  // written below.
  listing->hostListChanged = 0;
  d->joinEnabled = 0;
  d->games.rowCount = 0;
  net::ListViewSetItem(&d->games, 0, 0, text, 4, nullptr);
}

// No request: the games' rows follow the listing.
bool FollowListing(InternetChatDialog* d, NetSession* listing) {
  if (listing && listing->hostListChanged) {
    // Cleared before the rebuild, so a change flagged during it is picked up by the next call.
    listing->hostListChanged = 0;
    RebuildGames(d, listing);
  }
  return false;
}

// Asks the server for its games again, not more often than the throttle allows.
bool RefreshGames(NetSession* s, NetSession* listing) {
  // searching stays set until the server sends kChatGamesEnd. The throttle also counts from the
  // last game or end message received, not just from the last request, because the handler updates
  // lastListMs too.
  if (s->searching || !listing || os::SessionTime() - g.lastListMs < kRefreshThrottleMs) return false;
  s->searching = 1;
  net::FreeAsyncList(listing);
  // Makes FollowListing rebuild the rows from the freed list on a later call without a request.
  listing->hostListChanged = 1;
  g.lastListMs = os::SessionTime();
  net::SendLobbyMessage(s, nullptr, kChatRefresh, 0, "");
  return false;
}

// The selected game's address for joining; a full game or one without an
// address says so in the list instead.
bool JoinSelected(NetSession* s, InternetChatDialog* d, NetSession* listing, char* urlOut) {
  // No selection gives null, and so may a row that holds only a notice; neither can be joined.
  NetHostEntry* e = d->selectedGame >= 0 ? net::ListViewGetItemParam(&d->games, d->selectedGame) : nullptr;
  if (!e || !e->inUse) return false;
  if (e->desc.currentPlayers == e->desc.maxPlayers) {
    HostListRow& row = d->games.rows[d->selectedGame];
    // Resets the whole row first, so no cell of the old game remains beside the notice.
    row = HostListRow{};
    os::CopyText(row.cells[0], kHostListCellSize, LocalisedText[kTextGameFull]);
    row.image = 4;
    return false;
  }
  net::NetAddressUrl(e->hostAddress, urlOut, kJoinUrlBytes);
  if (!e->hostAddress.hasHostname || !e->hostAddress.hasPort) {
    // The address was already written above, so it is emptied again before the join is refused.
    urlOut[0] = 0;
    EmptyGames(d, listing, LocalisedText[kTextConnectionFailed]);
    return false;
  }
  s->startFlag = 1;
  g.result = 1;
  return true;
}

// Leaves the address empty as closing the dialog does; the result, 2 against -3, tells the two
// apart.
bool CreateGame(NetSession* s, char* urlOut) {
  urlOut[0] = 0;
  s->startFlag = 1;
  g.result = 2;
  return true;
}

// Only to a user who can be whispered to.
bool WhisperSelected(NetSession* s, InternetChatDialog* d) {
  if (d->selectedUser < 0 || d->selectedUser >= d->userCount) return false;
  const ServerUserRow& u = d->users[d->selectedUser];
  // A param of 0 has to be refused because SendTyped takes 0 as "to all", and the whisper would go
  // out publicly. Image 3 is the one the handler gives to users announced with kChatUserNoWhisper.
  if (u.param != 0 && u.image != 3) SendTyped(s, d, u.param);
  return false;
}

// One request of the dialog; true when the chat ends.
bool HandleRequest(NetSession* s, InternetChatDialog* d, char* urlOut, std::int32_t* step) {
  NetSession* listing = s->listingSession;
  std::int32_t request = d->chat.result;
  // Taken out before it is handled, so each request runs once and a later call can follow the
  // listing again.
  d->chat.result = 0;
  switch (request) {
    case 0: return FollowListing(d, listing);
    case kInternetChatRefresh: return RefreshGames(s, listing);
    case kInternetChatJoin: return JoinSelected(s, d, listing, urlOut);
    case kInternetChatCreate: return CreateGame(s, urlOut);
    case kInternetChatOptions:
      d->hidden = 1;
      // The step is already set here, so false is returned; true would make ChatShown replace it
      // with Close.
      Go(step, ChatStep::OpenOptions);
      return false;
    case kInternetChatWhisper: return WhisperSelected(s, d);
    case kInternetChatEnter: SendTyped(s, d, 0); return false;
    default: return false;
  }
}

// A listing session that cannot be made ends the chat with -2.
std::int32_t OpenChat(NetSession* s, InternetChatDialog* d, std::int32_t* step) {
  // Nothing is open yet here or at the next refusal, so both can end directly without the closing
  // steps.
  if (s->connectionCount < 0) return End(step, -1);
  net::RestartEveryNthCall();
  if (!OpenInternetChatDialog(d, LocalisedText[kTextInternetChatTitle])) return End(step, -2);
  d->joinEnabled = 0;
  s->ownerData = d;
  // Stays null if the creation below fails, which makes CloseChat skip CloseListing.
  s->listingSession = nullptr;
  g = State{};
  if (net::DP_Create(&ListingNetSession, 0, 0, 1, s->ownName, 0, 0) != 0) {
    // Must follow the reset of g, which would erase it. The dialog is already open, so this
    // failure goes through Close to have it destroyed.
    g.result = -2;
    return Go(step, ChatStep::Close);
  }
  s->listingSession = &ListingNetSession;
  return Go(step, ChatStep::Hello);
}

std::int32_t SendHello(NetSession* s, const char* helloField, std::int32_t* step) {
  if (net::EveryNthCall(10)) return 0;
  s->locked = 0;
  // Installed before the hello is sent, so the server's answers find the chat's handler in place.
  net::SetNetCallback(s, InternetChatHandler);
  char hello[kLobbyTextMax + 1];
  net::BuildHelloText(hello, sizeof hello, helloField, kVersionText, Startup.LanguageName);
  net::SendLobbyMessage(s, nullptr, kChatHello, 0, hello);
  return Go(step, ChatStep::OpenA);
}

std::int32_t SendOpenA(NetSession* s, std::int32_t* step) {
  if (net::EveryNthCall(10)) return 0;
  net::SendLobbyMessage(s, nullptr, kChatOpenA, 0, "");
  return Go(step, ChatStep::FreeListing);
}

std::int32_t FreeListing(NetSession* s, std::int32_t* step) {
  // Reached only after OpenChat made the listing session; a failed creation goes straight to
  // Close.
  net::FreeAsyncList(s->listingSession);
  return Go(step, ChatStep::OpenB);
}

// Closing the dialog ends the chat with -3.
std::int32_t ChatShown(NetSession* s, InternetChatDialog* d, char* urlOut, std::int32_t* step) {
  // Tested before any request is read, so a request left in a closed dialog is not carried out.
  if (!d->chat.open) {
    urlOut[0] = 0;
    s->startFlag = 1;
    g.result = -3;
    return Go(step, ChatStep::Close);
  }
  if (HandleRequest(s, d, urlOut, step)) Go(step, ChatStep::Close);
  return 0;
}

// The first request is taken in the same call.
std::int32_t SendOpenB(NetSession* s, InternetChatDialog* d, char* urlOut, std::int32_t* step) {
  net::SendLobbyMessage(s, nullptr, kChatOpenB, 0, "");
  // Set before ChatShown runs, because that call may itself move the step to Close or OpenOptions.
  Go(step, ChatStep::Shown);
  return ChatShown(s, d, urlOut, step);
}

// The chat shown again with no request pending.
std::int32_t ShowAgain(InternetChatDialog* d, std::int32_t* step) {
  d->hidden = 0;
  d->chat.result = 0;
  return Go(step, ChatStep::Shown);
}

std::int32_t OpenOptions(InternetChatDialog* d, std::int32_t* step) {
  // If the options cannot open, the chat is shown again at once; otherwise it would stay hidden.
  if (!OpenNetOptionsOver(LocalisedText[kTextNetOptionsTitle])) return ShowAgain(d, step);
  return Go(step, ChatStep::WaitForOptions);
}

std::int32_t WaitForOptions(InternetChatDialog* d, std::int32_t* step) {
  return NetOptionsClosed() ? ShowAgain(d, step) : 0;
}

std::int32_t CloseChat(NetSession* s, std::int32_t* step) {
  // Taken off first, since closing the listing can last several calls and messages arriving
  // meanwhile must not start new enumerations on it.
  net::SetNetCallback(s, net::NullNetCallback);
  g.closeStep = 0;
  return Go(step, s->listingSession ? ChatStep::CloseListing : ChatStep::Destroy);
}

std::int32_t CloseListing(NetSession* s, std::int32_t* step) {
  // Called again on each step until it reports the end; closeStep keeps its place in between.
  if (!net::NetCloseStep(s->listingSession, &g.closeStep, kNetCloseTimeoutMs)) return 0;
  s->listingSession = nullptr;
  return Go(step, ChatStep::Destroy);
}

std::int32_t DestroyChat(NetSession* s, InternetChatDialog* d, std::int32_t* step) {
  DestroyInternetChatDialog(d);
  // Cleared after the dialog goes, so ChatOf cannot return it through this session.
  s->ownerData = nullptr;
  return End(step, g.result);
}

}  // namespace

bool IsGameUrl(const char* text) {
  // Compares the 7 characters of the scheme without its terminating null, so any text may follow
  // it.
  if (!text || std::strncmp(text, kOwnScheme, sizeof kOwnScheme - 1) != 0) return false;
  NetAddress a = net::ParseHostText(text, 1, 0);
  // The same two parts JoinSelected demands: without a host name and a port there is nothing to
  // connect to.
  return a.hasHostname && a.hasPort;
}

int InternetChatHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                        NetSession* session) {
  if (net::LobbyCommonHandler(event, size, data, player, session)) return 1;
  LobbyMessage m;
  // Nothing in m may be read unless the parse succeeded.
  if (event != kNetEventMessage || !net::ParseLobbyMessage(data, size, &m)) return 0;
  InternetChatDialog* d = ChatOf(session);
  switch (m.type) {
    case kLobbyChatLine:
      if (d) AddChatLine(&d->chat, m.text);
      break;
    case kChatFirewallLine:
      if (d) AddChatLine(&d->chat, kFirewallLine);
      break;
    case kChatServerText: Line(d, LocalisedText[kTextServerSays], m.text); break;
    case kChatJoinedLine: Line(d, m.text, LocalisedText[kTextCameIn]); break;
    case kChatLeftLine: Line(d, m.text, LocalisedText[kTextWentOut]); break;
    case kChatUserGone: SetServerUser(d, m.parameter, "", 0); break;
    case kChatUser: SetServerUser(d, m.parameter, m.text, 2); break;
    case kChatUserNoWhisper: SetServerUser(d, m.parameter, m.text, 3); break;
    case kChatGameUrl:
      EnumerateListedGame(session, m.text);
      // Pushes the refresh throttle forward with each game named, even one that
      // EnumerateListedGame refused.
      g.lastListMs = os::SessionTime();
      break;
    case kChatGamesEnd:
      session->searching = 0;
      g.lastListMs = os::SessionTime();
      break;
    default: break;
  }
  return 0;
}

std::int32_t InternetChatStep(NetSession* s, char* urlOut, const char* helloField, std::int32_t* step) {
  InternetChatDialog* d = &ServerForms.InternetChatDialogModel;
  // A lost server session ends every step short of the close.
  if (*step >= 1 && *step <= 9 && s->connectionCount < 0) {
    // Steps from Close on are outside the range tested, so losing the server while closing does
    // not turn a join's 1 into -1.
    g.result = -1;
    Go(step, ChatStep::Close);
  }
  switch (static_cast<ChatStep>(*step)) {
    case ChatStep::Open: return OpenChat(s, d, step);
    case ChatStep::Hello: return SendHello(s, helloField, step);
    case ChatStep::OpenA: return SendOpenA(s, step);
    case ChatStep::FreeListing: return FreeListing(s, step);
    case ChatStep::OpenB: return SendOpenB(s, d, urlOut, step);
    case ChatStep::Shown: return ChatShown(s, d, urlOut, step);
    case ChatStep::OpenOptions: return OpenOptions(d, step);
    case ChatStep::WaitForOptions: return WaitForOptions(d, step);
    case ChatStep::Close: return CloseChat(s, step);
    case ChatStep::CloseListing: return CloseListing(s, step);
    default: return DestroyChat(s, d, step);
  }
}

int ServerAnnounceHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer*, NetSession*) {
  if (event != kNetEventServerProbe || size != kEnumQuerySize || !data) return 0;
  std::int32_t query;
  std::memcpy(&query, data, 4);
  // Copied out with memcpy because the data need not be aligned for an integer. Only a query of -1
  // counts as the probe.
  if (query == -1) g.probed = true;
  return 0;
}

std::int32_t WithdrawServerGame(NetSession* server, NetSession* game) {
  // Only a host has announced a game, so for a guest this sends nothing.
  if (server && game && game->isHost) net::SendLobbyMessage(server, nullptr, kChatWithdraw, 0, "");
  return 0;
}

std::int32_t ServerAnnounceStep(NetSession* server, NetSession* game, std::int32_t* step) {
  switch (*step) {
    case 0:
      // Cleared before the handler is installed, so a probe that comes early is not lost.
      g.probed = false;
      net::SetNetCallback(game, ServerAnnounceHandler);
      g.announcedAt = os::SessionTime();
      if (!game->isHost) {
        // A guest only reports that it joined and is finished in this same call: the comma
        // expression sets the step to -1 and returns 1.
        if (net::SendLobbyMessage(server, nullptr, kChatJoined, 0, "") == 0) return *step = -1, 1;
        *step = 2;
        return 0;
      }
      // The waiting dialog opens only if the announcement could be sent.
      if (net::SendLobbyMessage(server, nullptr, kChatAnnounce, 0, "") != 0 ||
          !OpenNetDialog(&NetDialogs.ConnectingDialog, LocalisedText[kTextSearchingTitle])) {
        *step = 2;
        return 0;
      }
      *step = 1;
      return 0;
    case 1:
      // Waiting ends when the player closes the dialog, a probe arrives or the time runs out. The
      // test of probed below then decides, so a probe counts even if the dialog was closed too.
      if (NetDialogs.ConnectingDialog.open && !g.probed && os::SessionTime() - g.announcedAt < kAnnounceWaitMs)
        return 0;
      DestroyNetDialog(&NetDialogs.ConnectingDialog);
      net::SetNetCallback(game, net::NullNetCallback);
      if (g.probed) return *step = -1, 1;
      *step = 2;
      return 0;
    case 2:
      // Takes back an announcement that may already be on the server although no probe came.
      WithdrawServerGame(server, game);
      net::SetNetCallback(game, net::NullNetCallback);
      OpenMessageDialog(&ServerForms.NetMessageDialogModel, LocalisedText[kTextConnectionFailed],
                        LocalisedText[kTextNobodyAnswered]);
      *step = 3;
      return 0;
    default:
      // The failure is reported only after the player has closed the message.
      if (ServerForms.NetMessageDialogModel.base.open) return 0;
      *step = -1;
      return -2;
  }
}

void RenewInternetChat() {
  // Released before the record is rebuilt, which would otherwise lose the only pointer used here
  // to reach it.
  if (ListingNetSession.object) os::DestroySession(ListingNetSession.object);
  RebuildInPlace(ListingNetSession);
  g = State{};
}

}  // namespace netui

// The internet chat on the chat server: users, lines and whispers, the games
// the server lists (each enumerated on a listing session), and a new game's
// announcement, which the server proves by probing it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/server_wire.h"
#include "net/session_layer.h"

constexpr std::size_t kJoinUrlBytes = 256;
constexpr std::uint32_t kRefreshThrottleMs = 2000;
constexpr std::uint32_t kAnnounceWaitMs = 8000;
constexpr char kFirewallLine[] = "You play on firewal, your game not be registred.";

// The session that enumerates the games the server sends, alive while the chat is.
extern NetSession ListingNetSession;

namespace netui {

// Whether a game address from the server is one of our URLs with a host and a port.
bool IsGameUrl(const char* text);

// 0 while the chat runs; at the end (step -1): 1 join (urlOut holds the game's
// URL), 2 create, -3 closed by the user, -1 the server session was lost, -2 the
// dialog or the listing session cannot open.
std::int32_t InternetChatStep(NetSession* s, char* urlOut, const char* helloField, std::int32_t* step);
int InternetChatHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                        NetSession* session);
// 0 working, 1 announced (host) or reported (client), -2 the announcement
// failed and its message was closed.
std::int32_t ServerAnnounceStep(NetSession* server, NetSession* game, std::int32_t* step);
int ServerAnnounceHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                          NetSession* session);
std::int32_t WithdrawServerGame(NetSession* server, NetSession* game);
void RenewInternetChat();

}  // namespace netui

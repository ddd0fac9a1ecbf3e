// The lobby and its local chat: LobbyMessage, the lobby's receive callback and
// the step the set-up calls once per frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/session_layer.h"
#include "shell/netui/dialog_model.h"

constexpr std::size_t kLobbyMessageBytes = 268;
constexpr std::size_t kLobbyTextMax = 259;
constexpr std::size_t kHelloFieldMax = 19;
constexpr std::size_t kHelloPaddedWidth = 51;
constexpr std::uint32_t kLobbyLatencyLimitMs = 1000;

enum LobbyType : std::uint8_t {
  kLobbyAnswer = 0,
  kLobbyAsk = 1,
  kLobbyChatLine = 2,
  kLobbyClearUsers = 3,
  kLobbyUser = 4,
  kLobbyUsersEnd = 5,
  kLobbyAskUsers = 6,
  kLobbyHello = 7,
  kLobbyStart = 8,
};

struct LobbyMessage {
  std::uint8_t type;
  std::uint8_t zero[3];
  std::uint32_t parameter;
  char text[kLobbyMessageBytes - 8];
};
static_assert(sizeof(LobbyMessage) == kLobbyMessageBytes, "the lobby message is 268 bytes");

// 8 + strlen(text) + 1.
std::size_t LobbyMessageSize(const LobbyMessage& m);
// Reads a received message: at least 1 byte; a parameter that did not arrive
// reads 0; the text ends at its 0, the data's end or 259 characters.
bool ParseLobbyMessage(const void* data, std::size_t size, LobbyMessage* out);
void MakeLobbyMessage(LobbyMessage* m, std::uint8_t type, std::uint32_t parameter, const char* text);
// Sends to one player, or (player null) to the host or to all.
std::int32_t SendLobbyMessage(NetSession* s, NetPlayer* player, std::uint8_t type, std::uint32_t parameter,
                              const char* text);
// The hello: the field (19 characters), the version text, padded and cut to 51,
// then the language name (32 characters).
void BuildHelloText(char* out, std::size_t size, const char* field, const char* versionText, const char* languageName);

int LobbyCommonHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                       NetSession* session);
std::int32_t BroadcastUserList(NetSession* s, ChatDialog* users);
int LocalChatHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession* session);
// 0 open, 1 the game starts, -1 session lost, -2 the dialog cannot open, -3 closed by the user.
std::int32_t LocalChatStep(NetSession* s, const char* helloField, std::int32_t* step);
void ResetLobby();

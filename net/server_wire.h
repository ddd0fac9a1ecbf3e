// The messages of the chat, lobby and high-score servers as they travel: the
// lobby message and the hello, the chat's and the score server's message types,
// the submission text and its check value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/session_layer.h"

// ---- the lobby ----
constexpr std::size_t kLobbyMessageBytes = 268;
constexpr std::size_t kLobbyTextMax = 259;
constexpr std::size_t kHelloFieldMax = 19;
constexpr std::size_t kHelloPaddedWidth = 51;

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

namespace net {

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

// Answers a ping and takes its answer: 1 when the message was either.
int LobbyCommonHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                       NetSession* session);

}  // namespace net

// ---- the internet chat ----
// Game to server.
constexpr std::uint8_t kChatHello = 128;
constexpr std::uint8_t kChatOpenB = 130;
constexpr std::uint8_t kChatOpenA = 131;
constexpr std::uint8_t kChatRefresh = 132;
constexpr std::uint8_t kChatAnnounce = 136;
constexpr std::uint8_t kChatJoined = 137;
constexpr std::uint8_t kChatWithdraw = 141;
// Server to game.
constexpr std::uint8_t kChatGameUrl = 133;
constexpr std::uint8_t kChatGamesEnd = 134;
constexpr std::uint8_t kChatFirewallLine = 135;
constexpr std::uint8_t kChatUserGone = 138;
constexpr std::uint8_t kChatUser = 139;
constexpr std::uint8_t kChatUserNoWhisper = 140;
constexpr std::uint8_t kChatServerText = 142;
constexpr std::uint8_t kChatJoinedLine = 143;
constexpr std::uint8_t kChatLeftLine = 144;

// ---- the high-score server ----
constexpr std::uint8_t kScoreServerReady = 127;
constexpr std::uint8_t kScoreHello = 129;
constexpr std::uint8_t kScoreSubmission = 150;
constexpr std::uint8_t kScoreTables = 151;
constexpr std::uint8_t kScoreAccepted = 152;
constexpr std::uint8_t kScoreCheck = 153;
constexpr std::size_t kScoreTablesMessageBytes = 748;
constexpr std::size_t kScoreTablesOffset = 268;
constexpr std::size_t kScoreTableBytes = 240;
constexpr std::size_t kScoreEntryBytes = 24;
constexpr std::size_t kScoreNameOffset = 6;
constexpr std::size_t kScoreNameBytes = 16;
constexpr std::size_t kSubmissionColumnsWidth = 128;
constexpr std::int32_t kCheckValueAddend = 0x35;

namespace net {

// The five cut and padded columns, then " %d %d %d %d".
void BuildSubmissionText(char* out, std::size_t size, const char* name, const char* address, const char* email,
                         const char* entryName0, const char* entryName1, std::int32_t value0, std::int32_t score0,
                         std::int32_t value1, std::int32_t score1);
// The signed sum over the text's characters (signed bytes) of each plus the addend.
std::int32_t SubmissionCheckValue(const char* text);

}  // namespace net

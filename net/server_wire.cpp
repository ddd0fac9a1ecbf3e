// The servers' messages: reading, writing and sending them.
#include "net/server_wire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "os/le_bytes.h"
#include "os/text.h"

namespace net {

// Carries lobby messages between their struct form and their bytes, and lays out the fixed-width
// texts. To send, SendLobbyMessage fills a LobbyMessage through MakeLobbyMessage, writes its
// fields into a zeroed byte buffer and passes that to DP_Send. Received bytes go through
// ParseLobbyMessage, and LobbyCommonHandler settles pings before anything else looks at the
// message. The submission text and its check value are built apart from this path and share no
// state with it.
std::size_t LobbyMessageSize(const LobbyMessage& m) { return 8 + strnlen(m.text, kLobbyTextMax) + 1; }

bool ParseLobbyMessage(const void* data, std::size_t size, LobbyMessage* out) {
  if (!data || size < 1 || !out) return false;
  *out = LobbyMessage{};
  const auto* b = static_cast<const std::uint8_t*>(data);
  out->type = b[0];
  if (size >= 8) out->parameter = le::U32(b + 4);
  std::size_t n = 0;
  // The size test comes first, so a text without its 0 is not read past the data.
  while (8 + n < size && n < kLobbyTextMax && b[8 + n]) {
    out->text[n] = char(b[8 + n]);
    ++n;
  }
  out->text[n] = 0;
  return true;
}

void MakeLobbyMessage(LobbyMessage* m, std::uint8_t type, std::uint32_t parameter, const char* text) {
  *m = LobbyMessage{};
  m->type = type;
  m->parameter = parameter;
  os::CopyText(m->text, kLobbyTextMax + 1, text);
}

std::int32_t SendLobbyMessage(NetSession* s, NetPlayer* player, std::uint8_t type, std::uint32_t parameter,
                              const char* text) {
  LobbyMessage m;
  MakeLobbyMessage(&m, type, parameter, text);
  std::uint8_t wire[kLobbyMessageBytes] = {};
  wire[0] = m.type;
  le::PutU32(wire + 4, parameter);
  // Copies the text with its 0: "abc" copies 4 bytes and 12 are sent; the longest text fills the
  // buffer exactly.
  std::memcpy(wire + 8, m.text, LobbyMessageSize(m) - 8);
  return DP_Send(s, std::uint32_t(LobbyMessageSize(m)), wire, player, nullptr, kNetSendFlags, kNetSendTimeoutMs);
}

void BuildHelloText(char* out, std::size_t size, const char* field, const char* versionText, const char* languageName) {
  char head[kHelloFieldMax + 1], version[33], language[33], padded[kHelloPaddedWidth + 1];
  os::CopyText(head, sizeof head, field);
  os::CopyText(version, sizeof version, versionText);
  os::CopyText(language, sizeof language, languageName);
  std::memset(padded, ' ', kHelloPaddedWidth);
  padded[kHelloPaddedWidth] = 0;
  std::memcpy(padded, head, std::strlen(head));
  // The version starts at column 20, after at least one space, and has room for 31 characters.
  std::memcpy(padded + kHelloFieldMax + 1, version,
              std::min(std::strlen(version), kHelloPaddedWidth - kHelloFieldMax - 1));
  os::CopyText(out, size, padded);
  SafeStrCat(out, language, size);
}

int LobbyCommonHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player,
                       NetSession* session) {
  LobbyMessage m;
  if (event != kNetEventMessage || !ParseLobbyMessage(data, size, &m)) return 0;
  if (m.type == kLobbyAnswer) return 1;
  // Only the ask is answered; answering an answer would keep two ends replying forever.
  if (m.type == kLobbyAsk) {
    SendLobbyMessage(session, player, kLobbyAnswer, 0, "");
    return 1;
  }
  return 0;
}

void BuildSubmissionText(char* out, std::size_t size, const char* name, const char* address, const char* email,
                         const char* entryName0, const char* entryName1, std::int32_t value0, std::int32_t score0,
                         std::int32_t value1, std::int32_t score1) {
  if (!out || !size) return;
  auto text = [](const char* t) { return t ? t : ""; };
  // Three columns of 32 and two of 16 put the numbers at offset 128, however long the inputs are.
  std::snprintf(out, size, "%-32.32s%-32.32s%-32.32s%-16.16s%-16.16s %d %d %d %d", text(name), text(address),
                text(email), text(entryName0), text(entryName1), value0, score0, value1, score1);
}

std::int32_t SubmissionCheckValue(const char* text) {
  // Unsigned, so a long text wraps. "AB" gives (65 + 53) + (66 + 53) = 237.
  std::uint32_t sum = 0;
  for (const char* c = text; c && *c; ++c)
    sum += std::uint32_t(std::int32_t(static_cast<signed char>(*c)) + kCheckValueAddend);
  return std::int32_t(sum);
}

}  // namespace net

// Fuzz target: a run of chat-server or high-score-server messages into the
// clients' handlers (the chat with its dialog open and a listing session, the
// announcement's probe, the score client), and the same bytes read as the
// server's score tables. Each message is one length byte and that many bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/localised_text.h"
#include "shell/netui/hiscore_client.h"
#include "shell/netui/internet_chat.h"
#include "shell/netui/lobby.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static bool texts = (SetDefaultLocalisedTexts(), true);
  (void)texts;
  static NetSession server;
  server = NetSession{};
  ListingNetSession = NetSession{};
  netui::RenewServerForms();
  netui::RenewInternetChat();
  netui::RenewHiscoreClient();
  netui::OpenInternetChatDialog(&ServerForms.InternetChatDialogModel, "Chat");
  server.ownerData = &ServerForms.InternetChatDialogModel;
  server.listingSession = &ListingNetSession;
  net::WidenText(server.ownName, "Ann", kNetTextUnits);
  NetPlayer& p = server.players[0];
  p.allocated = p.active = 1;
  server.playerList = &p;
  const int which = data[0] % 3;
  std::size_t at = 1;
  while (at < size) {
    std::size_t n = data[at++];
    if (n > size - at) n = size - at;
    // A copy of exactly the message, so that reading past it is caught.
    std::vector<std::uint8_t> message(data + at, data + at + n);
    at += n;
    const auto bytes = std::uint32_t(message.size());
    if (which == 0) netui::InternetChatHandler(kNetEventMessage, bytes, message.data(), &p, &server);
    if (which == 1) netui::ServerAnnounceHandler(kNetEventServerProbe, bytes, message.data(), &p, &server);
    if (which == 2) netui::HiscoreHandler(kNetEventMessage, bytes, message.data(), &p, &server);
  }
  // The tables as the boards read them, from whatever the server sent.
  std::uint8_t table[kScoreTableBytes] = {};
  std::memcpy(table, data, size < sizeof table ? size : sizeof table);
  for (int i = 0; i < 10; ++i) shell::ReadHighScoreEntry(table, i);
  netui::DestroyInternetChatDialog(&ServerForms.InternetChatDialogModel);
  return 0;
}

// Fuzz target: a lobby message received by a host (first byte even) or a client
// (odd) with the chat dialog open.
#include <cstdint>
#include <vector>

#include "graphics/localised_text.h"
#include "shell/netui/lobby.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static bool texts = (SetDefaultLocalisedTexts(), true);
  (void)texts;
  static NetSession s;
  s = NetSession{};
  netui::RenewLobby();
  s.isHost = (data[0] & 1) == 0;
  s.receiveCallback = netui::LocalChatHandler;
  net::WidenText(s.ownName, "Host", kNetTextUnits);
  NetPlayer& p = s.players[0];
  p.allocated = p.active = 1;
  net::WidenText(p.name, "Peer", kNetPlayerNameUnits);
  s.playerList = &p;
  netui::OpenChatDialog(&NetDialogs.LocalChatDialog, "Local Chat");
  s.ownerData = &NetDialogs.LocalChatDialog;
  std::vector<std::uint8_t> packet(data + 1, data + size);
  netui::LocalChatHandler(kNetEventMessage, std::uint32_t(packet.size()), packet.data(), &p, &s);
  LobbyMessage m;
  net::ParseLobbyMessage(packet.data(), packet.size(), &m);
  return 0;
}

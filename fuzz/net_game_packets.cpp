// Fuzz target: a packet of a running game received by a host (first byte even)
// or a client (odd), and the same bytes read as a settings packet.
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/event_transport.h"
#include "world/play/game_event.h"
#include "world/play/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static NetPlayer peers[2];
  play::RenewPlayState();
  play::RenewGameEvents();
  net::RenewEventTransport();
  bool host = (data[0] & 1) == 0;
  if (host) {
    PlayState.IsNetHost = 1;
    for (int i = 0; i < 2; ++i) {
      peers[i] = NetPlayer{};
      peers[i].active = 1;
      PeerPlayerTable[i] = &peers[i];
      PeerPresent[i] = 1;
    }
  } else {
    PlayState.IsNetClient = 1;
    PlayState.LocalPlayerId = data[0] >> 6;
  }
  // A copy of exactly the packet, so that reading past it is caught.
  std::vector<std::uint8_t> packet(data + 1, data + size);
  net::OnNetworkMessage(kNetEventMessage, std::uint32_t(packet.size()), packet.data(), &peers[(data[0] >> 1) & 1],
                        &GameNetSession);
  GameSettingsMessage settings;
  if (net::ReadGameSettingsMessage(packet.data(), packet.size(), &settings)) {
    std::uint32_t words[64];
    net::BuildGameSettingsMessage(settings, words, 64);
  }
  return 0;
}

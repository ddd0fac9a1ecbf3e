// Fuzz target: a packet of a running game received by a host or a client, and the
// events it queued applied to a world of a few live elements, as the round tick does.
#include <cstdint>
#include <vector>

#include "graphics/sprite_object.h"
#include "net/event_transport.h"
#include "os/rand.h"
#include "shell/game_hooks.h"
#include "world/actors/def.h"
#include "world/level/layers.h"
#include "world/level/object.h"
#include "world/play/apply_events.h"
#include "world/play/game_event.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

namespace {
constexpr int kElements = 6;

void BuildWorld() {
  play::RenewGameEvents();
  play::RenewPlayState();
  play::RenewShellPlayFlags();
  spawning::FreeAllElements();
  level::RenewLevelObjects();
  level::RenewLayers();
  actors::RenewActorDefs();
  ActorDefs.ActorDefCount = 1;
  for (int i = 0; i < kElements; ++i) {
    const std::int32_t slot = spawning::AllocElement();
    if (slot < 0) break;
    Element& e = ElementTable[slot];
    e.ActorDefIndex = 0;
    e.ObjectIndex = static_cast<std::int16_t>(slot);
    e.Action = kActionFly;
    e.Power = e.InitialPower = 20;
    e.Destroyable = e.Active = e.CreatedFlying = 1;
    e.CarrierIndex = e.TakeIndex = -1;
    e.SetScale = e.SpeedFactor = 1.0f;
    const int s = 30 + slot;
    if (!SpriteObjectTable[s]) SpriteObjectTable[s] = new SpriteObject(0);
    e.SpriteObjectSlot = static_cast<std::int16_t>(s);
    if (LevelObjects.LevelObjectCount <= slot) LevelObjects.LevelObjectCount = slot + 1;
  }
  os::SeedRand(1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static bool hooks = (shell::InstallGameHooks(), true);
  (void)hooks;
  static NetPlayer peers[2];
  BuildWorld();
  net::RenewEventTransport();
  const bool host = (data[0] & 1) == 0;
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
  // Twice: an end-of-dose record keeps the events behind it for the next tick.
  play::ApplyEvents();
  play::ApplyEvents();
  return 0;
}

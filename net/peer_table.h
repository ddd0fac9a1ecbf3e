// The game session's players by peer slot, which the transport, the session's close and the network set-up read.
#pragma once
#include "world/play/state.h"

struct NetPlayer;

// Each entry points into GameNetSession's player list, so it is cleared before that list goes.
extern NetPlayer* PeerPlayerTable[kPeerCount];

namespace net {

// The game session closed: no table may point into its freed player list.
void ClearPeerTables();

}  // namespace net

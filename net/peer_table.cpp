// The peer table and its clearing.
#include "net/peer_table.h"

NetPlayer* PeerPlayerTable[kPeerCount] = {};

namespace net {

void ClearPeerTables() {
  for (auto& p : PeerPlayerTable) p = nullptr;
  play::ClearPeerPresence();
}

}  // namespace net

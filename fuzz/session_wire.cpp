// Fuzz target: the session service's enumeration datagrams and handshake
// packets, each reader given exactly the bytes (the first byte picks the reader).
#include <cstdint>
#include <vector>

#include "os/common/session_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::vector<std::uint8_t> packet(data + 1, data + size);
  const std::uint8_t* p = packet.data();
  std::size_t n = packet.size();
  static os::wire::Query query;
  static os::wire::Response response;
  static os::wire::Join join;
  static os::wire::Accept accept;
  static char16_t name[os::kSessionTextUnits];
  static std::uint8_t blob[os::kMaxUserDataBytes];
  std::size_t blobSize = 0;
  switch (data[0] % 6) {
    case 0: (void)os::wire::ReadQuery(p, n, &query); break;
    case 1: (void)os::wire::ReadResponse(p, n, &response); break;
    case 2: (void)os::wire::ReadJoin(p, n, &join); break;
    case 3: (void)os::wire::ReadAccept(p, n, &accept); break;
    case 4: (void)os::wire::ReadName(p, n, name); break;
    default: (void)os::wire::ReadBlob(p, n, blob, sizeof blob, &blobSize); break;
  }
  return 0;
}

// The session service's wire format: little-endian writing and bounded reading
// of the enumeration datagrams and the handshake packets. Plain code, so that
// both backends and the fuzz targets share it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "os/le_bytes.h"
#include "os/session.h"

namespace os::wire {

// Little-endian writer and bounded reader of the handshake packets.
struct Writer {
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    std::uint8_t b[2];
    le::PutU16(b, v);
    Bytes(b, 2);
  }
  void U32(std::uint32_t v) {
    std::uint8_t b[4];
    le::PutU32(b, v);
    Bytes(b, 4);
  }
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Text(const char16_t* t, std::size_t maxUnits) {
    std::size_t n = 0;
    while (t && n < maxUnits && t[n]) ++n;
    U16(std::uint16_t(n));
    for (std::size_t i = 0; i < n; ++i) U16(std::uint16_t(t[i]));
  }
  void Blob(const void* p, std::size_t n) {
    U16(std::uint16_t(n));
    Bytes(p, n);
  }
};

struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  bool ok = true;
  bool Take(void* out, std::size_t n) {
    if (!ok || n > left) return ok = false;
    if (n) std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  std::uint8_t U8() {
    std::uint8_t v = 0;
    Take(&v, 1);
    return v;
  }
  std::uint16_t U16() {
    std::uint8_t b[2] = {};
    Take(b, 2);
    return le::U16(b);
  }
  std::uint32_t U32() {
    std::uint8_t b[4] = {};
    Take(b, 4);
    return le::U32(b);
  }
  // A text of at most cap - 1 units; a longer one fails the packet.
  void Text(char16_t* out, std::size_t cap) {
    std::size_t n = U16();
    if (n >= cap) ok = false;
    for (std::size_t i = 0; ok && i < n; ++i) out[i] = char16_t(U16());
    out[ok ? n : 0] = 0;
  }
  std::size_t Blob(std::uint8_t* out, std::size_t cap) {
    std::size_t n = U16();
    if (n > cap) ok = false;
    Take(out, ok ? n : 0);
    return ok ? n : 0;
  }
};

struct Query {
  SessionGuid application;
  std::uint32_t request;
  std::uint8_t data[kMaxUserDataBytes];
  std::size_t size;
  std::uint32_t stamp;
};
struct Response {
  std::uint32_t request;
  SessionDesc desc;  // application, instance, flags, players and session name
  std::uint32_t stamp;
};
struct Join {
  SessionGuid application;
  SessionGuid instance;
  char16_t password[kSessionTextUnits];
  char16_t name[kSessionTextUnits];
  std::uint8_t data[kMaxUserDataBytes];
  std::size_t size;
};
struct Accept {
  std::uint32_t playerId;
  std::uint8_t reply[kMaxReplyBytes];
  std::size_t replySize;
  char16_t hostName[kSessionTextUnits];
};

constexpr std::uint8_t kWireVersion = 1;

// Each reads exactly the bytes after the magic or the kind byte; anything
// short, long or out of bounds fails and leaves `out` unspecified.
[[nodiscard]] bool ReadQuery(const std::uint8_t* p, std::size_t n, Query* out);
[[nodiscard]] bool ReadResponse(const std::uint8_t* p, std::size_t n, Response* out);
[[nodiscard]] bool ReadJoin(const std::uint8_t* p, std::size_t n, Join* out);
[[nodiscard]] bool ReadAccept(const std::uint8_t* p, std::size_t n, Accept* out);
[[nodiscard]] bool ReadName(const std::uint8_t* p, std::size_t n, char16_t* name);  // kSessionTextUnits
[[nodiscard]] bool ReadBlob(const std::uint8_t* p, std::size_t n, std::uint8_t* out, std::size_t cap,
                            std::size_t* size);

}  // namespace os::wire

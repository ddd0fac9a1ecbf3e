// Little-endian fields inside byte buffers, for every layer from os/ up: the formats are
// unaligned, so every field is read and written byte by byte, never through a pointer cast.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace le {

inline std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::int32_t I32(const std::uint8_t* p) { return std::int32_t(U32(p)); }
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// A bounded cursor over untrusted bytes: reads past the end fail and leave ok false.
struct Reader {
  const std::uint8_t* data;
  std::size_t len;
  std::size_t pos = 0;
  bool ok = true;

  bool Has(std::size_t n) const { return pos <= len && len - pos >= n; }
  std::uint8_t U8() {
    if (!Has(1)) return Fail();
    return data[pos++];
  }
  std::uint16_t U16() {
    if (!Has(2)) return Fail();
    std::uint16_t v = le::U16(data + pos);
    pos += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Has(4)) return Fail();
    std::uint32_t v = le::U32(data + pos);
    pos += 4;
    return v;
  }
  bool Skip(std::size_t n) {
    if (!Has(n)) return Fail() != 0;
    pos += n;
    return true;
  }
  std::uint8_t Fail() {
    ok = false;
    pos = len;
    return 0;
  }
};

}  // namespace le

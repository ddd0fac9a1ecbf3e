// A cursor with le::Reader's calls and no checks, for the part of an untrusted
// stream that still holds the longest step a kernel reads: there no step can run
// out, so the hot loop skips the checks and the checked reader takes the tail.
#pragma once
#include <cstddef>
#include <cstdint>

#include "os/le_bytes.h"

struct UncheckedReader {
  const std::uint8_t* data;
  std::size_t pos;
  static constexpr bool ok = true;
  static constexpr bool Has(std::size_t) { return true; }
  std::uint8_t U8() { return data[pos++]; }
  std::uint16_t U16() {
    const std::uint16_t v = le::U16(data + pos);
    pos += 2;
    return v;
  }
};

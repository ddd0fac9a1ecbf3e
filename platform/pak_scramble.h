// The running scramble of text members, shared by the reader and the archive
// builder. The key starts from the member's length and carries from each stored
// byte to the next, so every plain byte depends on the length and the bytes before.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pak_scramble {

constexpr std::uint8_t InitialKey(std::uint32_t length) {
  std::uint8_t k = static_cast<std::uint8_t>(length ^ (length >> 8) ^ (length >> 16) ^ (length >> 24));
  return static_cast<std::uint8_t>(k * 0x6B + 0xA7);
}

constexpr std::uint8_t NextKey(std::uint8_t key, std::uint8_t stored) {
  return static_cast<std::uint8_t>(key * 0x1D + stored + 0x35);
}

// Stored bytes to plain bytes, in place.
inline void Unscramble(std::uint8_t* data, std::size_t length) {
  std::uint8_t k = InitialKey(static_cast<std::uint32_t>(length));
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t stored = data[i];
    data[i] = stored ^ k;
    k = NextKey(k, stored);
  }
}

// Plain bytes to stored bytes, in place.
inline void Scramble(std::uint8_t* data, std::size_t length) {
  std::uint8_t k = InitialKey(static_cast<std::uint32_t>(length));
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t stored = data[i] ^ k;
    data[i] = stored;
    k = NextKey(k, stored);
  }
}

}  // namespace pak_scramble

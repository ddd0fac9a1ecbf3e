// Writes RIFF WAVE files: PCM format, the samples, and an optional sampler
// loop chunk after the data chunk (where the game's reader looks for it).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace content {

struct WavLoop {
  std::uint32_t startFrame;
  std::uint32_t lengthFrames;
};

// `pcm` holds whole frames of `bits` (8 unsigned or 16 signed) per sample and
// `channels` samples per frame. An odd data size gets one silent pad byte, so
// every chunk stays even.
std::vector<std::uint8_t> BuildWav(std::span<const std::uint8_t> pcm, std::uint16_t channels, std::uint16_t bits,
                                   std::uint32_t rate, std::optional<WavLoop> loop = std::nullopt);
std::vector<std::uint8_t> BuildWav16(std::span<const std::int16_t> samples, std::uint16_t channels, std::uint32_t rate,
                                     std::optional<WavLoop> loop = std::nullopt);

// Writes bytes to a file; false when it cannot be written.
bool SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> LoadBytes(const std::string& path);

}  // namespace content

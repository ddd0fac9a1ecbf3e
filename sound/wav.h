// The reader of RIFF WAVE images: the PCM format chunk, the samples and an
// optional sampler loop. Every size and offset is checked against the image.
#pragma once
#include <cstddef>
#include <cstdint>

struct WavImage {
  std::uint16_t formatTag;
  std::uint16_t blockAlign;
  std::uint16_t bits;
  std::uint32_t rate;
  const std::uint8_t* samples;  // null when the walk found no data chunk
  std::uint32_t sampleBytes;
  bool hasLoop;
  std::uint32_t loopStart;   // bytes
  std::uint32_t loopLength;  // bytes
  bool cut;                  // the head, or a chunk inside the RIFF size, runs past the image: the file was cut short
};

// Answers false when the image is not RIFF WAVE with a PCM (tag 1) format chunk,
// and when the image ends inside that head (`cut` then tells it apart). A chunk
// that runs past the image ends the walk; a loop that ends before it starts or
// past the samples is no loop.
[[nodiscard]] bool ReadWavImage(const void* image, std::size_t size, WavImage* out);

// Whether a chunk tag (as read, little-endian) is the four-character code.
bool FourCcEquals(std::uint32_t tag, const char* fourcc);

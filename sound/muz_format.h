// The music stream file: a masked 20-byte header and masked MPEG-1 layer III
// frames. The masks live here alone, shared by the reader and the writer.
#pragma once
#include <cstdint>

#include "os/le_bytes.h"

constexpr std::uint32_t kMuzHeaderSize = 20;
// Header words 0..3 are masked with these; word 4's two halves with the 16-bit masks.
constexpr std::uint32_t kMuzWordMask[4] = {0x5A3C96E1u, 0x1F2E3D4Cu, 0xC3A55A3Cu, 0x7E81BD42u};
constexpr std::uint16_t kMuzFramesMaskHigh = 0x9D27;
constexpr std::uint16_t kMuzFramesMaskLow = 0x4BB4;
// Every byte after the header.
constexpr std::uint8_t kMuzByteMask = 0xA7;
// One decoded stereo frame: 1,152 samples of two 16-bit channels.
constexpr std::uint32_t kMuzFramePcmBytes = 4608;

struct MuzHeader {
  std::uint32_t dataLength;      // PCM bytes of the decoded music
  std::uint32_t loopStart;       // PCM bytes
  std::uint32_t loopLength;      // PCM bytes; 0 plays once
  std::uint32_t loopRestart;     // offset of the loop's first frame after the header
  std::uint16_t frameLimit;      // frames from the start
  std::uint16_t loopFrameLimit;  // frames after each loop restart
};

inline MuzHeader UnmaskMuzHeader(const std::uint8_t* raw) {
  MuzHeader h;
  h.dataLength = le::U32(raw) ^ kMuzWordMask[0];
  h.loopStart = le::U32(raw + 4) ^ kMuzWordMask[1];
  h.loopLength = le::U32(raw + 8) ^ kMuzWordMask[2];
  h.loopRestart = le::U32(raw + 12) ^ kMuzWordMask[3];
  const std::uint32_t limits = le::U32(raw + 16);
  h.frameLimit = static_cast<std::uint16_t>((limits >> 16) ^ kMuzFramesMaskHigh);
  h.loopFrameLimit = static_cast<std::uint16_t>((limits & 0xFFFFu) ^ kMuzFramesMaskLow);
  return h;
}

inline void MaskMuzHeader(const MuzHeader& h, std::uint8_t* raw) {
  le::PutU32(raw, h.dataLength ^ kMuzWordMask[0]);
  le::PutU32(raw + 4, h.loopStart ^ kMuzWordMask[1]);
  le::PutU32(raw + 8, h.loopLength ^ kMuzWordMask[2]);
  le::PutU32(raw + 12, h.loopRestart ^ kMuzWordMask[3]);
  const std::uint32_t limits = (static_cast<std::uint32_t>(h.frameLimit ^ kMuzFramesMaskHigh) << 16) |
                               static_cast<std::uint16_t>(h.loopFrameLimit ^ kMuzFramesMaskLow);
  le::PutU32(raw + 16, limits);
}

inline std::uint8_t MaskMuzByte(std::uint8_t b) { return b ^ kMuzByteMask; }

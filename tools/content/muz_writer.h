// Writes music stream files: MPEG-1 layer III frames at 44,100 Hz stereo (from
// an MPEG file, or encoded here from PCM) behind the masked header, every byte masked.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace content {

struct Mp3FrameList {
  std::vector<std::uint8_t> data;      // the frames back to back
  std::vector<std::uint32_t> offsets;  // where each frame starts in data
};

// Splits an MPEG stream into frames: a leading ID3v2 tag and an information
// frame are dropped, a trailing ID3v1 or APE tag ends the frames. Refuses
// anything but MPEG-1 layer III at 44,100 Hz stereo, and junk between frames.
bool SplitMp3Frames(std::span<const std::uint8_t> mpeg, Mp3FrameList* out, std::string* error);

// Encodes interleaved 44,100 Hz stereo PCM at a constant bit rate, without tags
// or an information frame.
bool EncodeMp3(std::span<const std::int16_t> stereo, int kbps, std::vector<std::uint8_t>* mpeg, std::string* error);

// The music file: the frames from the first, and with a loop frame the frames
// from it after each restart. Frame counts above 65,535 are refused (empty result).
std::vector<std::uint8_t> BuildMuz(const Mp3FrameList& frames, std::optional<std::uint32_t> loopFrame);

}  // namespace content

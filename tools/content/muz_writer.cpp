// The music stream writer and the MPEG encoder and splitter in front of it.
#include "tools/content/muz_writer.h"

#include <algorithm>
#include <iterator>

#include <lame/lame.h>

#include <cstring>

#include "sound/mp3_stream.h"
#include "sound/muz_format.h"

namespace content {
namespace {
// Turns audio into a masked music file in separate steps. PCM can first be encoded to an MPEG
// stream; a stream is then cut into frames with their offsets, and those are joined behind a
// header with every byte masked. The frame offsets link the last two steps, since the loop point
// is given as a frame number and stored as a byte position. Encoding and splitting report failure
// by returning false with an optional text, building by an empty result.
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool IsInfoFrame(const std::uint8_t* frame, std::size_t size, const Mp3FrameInfo& info) {
  // The tag sits right after the side information (17 bytes mono, 32 stereo,
  // MPEG-1); with CRC protection an encoder may or may not leave the two CRC
  // bytes in front of it, so both places are looked at.
  const std::size_t side = 4 + (info.channels == 1 ? 17 : 32);
  // A clear low bit in the second byte means the frame has a CRC. For stereo the tag is looked for
  // at byte 36, and with a CRC at 38 as well.
  for (std::size_t at : {side, side + ((frame[1] & 1) ? 0 : 2)}) {
    if (at + 4 > size) continue;
    if (std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0) return true;
  }
  return false;
}

void Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

bool SplitMp3Frames(std::span<const std::uint8_t> mpeg, Mp3FrameList* out, std::string* error) {
  *out = Mp3FrameList{};
  std::size_t pos = 0;
  const std::size_t n = mpeg.size();
  if (n >= 10 && std::memcmp(mpeg.data(), "ID3", 3) == 0) {
    const std::uint8_t* h = mpeg.data();
    // The tag size holds seven bits per byte and leaves out the 10-byte header: size bytes 0 0 2 1
    // mean 257, so the frames start at 267. A size past the end of the input skips the loop and
    // ends in "no frames".
    std::size_t tag = 10 + ((h[6] & 0x7F) << 21 | (h[7] & 0x7F) << 14 | (h[8] & 0x7F) << 7 | (h[9] & 0x7F));
    if (h[5] & 0x10) tag += 10;  // footer
    pos = tag;
  }
  bool first = true;
  while (pos + 4 <= n) {
    if (std::memcmp(mpeg.data() + pos, "TAG", 3) == 0 ||
        (pos + 8 <= n && std::memcmp(mpeg.data() + pos, "APETAGEX", 8) == 0))
      break;
    Mp3FrameInfo info;
    const std::uint32_t header = Be32(mpeg.data() + pos);
    if (!ParseMp3Header(header, &info)) {
      Fail(error, "no frame header at byte " + std::to_string(pos));
      return false;
    }
    if (info.version != 1 || info.sampleRate != 44100 || info.channels != 2) {
      Fail(error, "not MPEG-1 layer III at 44,100 Hz stereo");
      return false;
    }
    if (pos + static_cast<std::size_t>(info.frameBytes) > n) break;  // a cut last frame is left out
    // Only the first frame can be an information frame; it holds no music and would otherwise
    // shift every frame number, the loop frame's included.
    if (!(first && IsInfoFrame(mpeg.data() + pos, info.frameBytes, info))) {
      out->offsets.push_back(static_cast<std::uint32_t>(out->data.size()));
      out->data.insert(out->data.end(), mpeg.begin() + pos, mpeg.begin() + pos + info.frameBytes);
    }
    first = false;
    pos += info.frameBytes;
  }
  if (out->offsets.empty()) {
    Fail(error, "no frames");
    return false;
  }
  return true;
}

bool EncodeMp3(std::span<const std::int16_t> stereo, int kbps, std::vector<std::uint8_t>* mpeg, std::string* error) {
  // The result is whole only when true is returned: after a failure in mid-stream it still holds
  // the parts encoded so far.
  mpeg->clear();
  // The encoder would pick a nearby rate on its own: only the format's own ones.
  static constexpr int kRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  if (std::find(std::begin(kRates), std::end(kRates), kbps) == std::end(kRates)) {
    Fail(error, "a bit rate of " + std::to_string(kbps) +
                    " kbps is not one of MPEG-1 layer III's: 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 "
                    "or 320");
    return false;
  }
  lame_global_flags* gf = lame_init();
  if (!gf) {
    Fail(error, "encoder start failed");
    return false;
  }
  lame_set_num_channels(gf, 2);
  lame_set_in_samplerate(gf, 44100);
  lame_set_out_samplerate(gf, 44100);
  lame_set_brate(gf, kbps);
  lame_set_mode(gf, JOINT_STEREO);
  // LAME has this and the automatic ID3 tag switched on by default.
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  lame_set_quality(gf, 5);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    Fail(error, "encoder parameters refused");
    return false;
  }
  // One frame here is a left and right sample pair, so an odd last sample is dropped.
  const std::size_t frames = stereo.size() / 2;
  // LAME's worst case is 1.25 bytes per sample pair plus 7200. The buffer is sized for the whole
  // input, though each call passes at most one second, and it is used again for the flush.
  std::vector<unsigned char> buf(frames * 5 / 4 + 7200 + 16384);
  const std::size_t step = 44100;
  for (std::size_t at = 0; at < frames; at += step) {
    const std::size_t count = std::min(step, frames - at);
    std::vector<short> part(stereo.begin() + 2 * at, stereo.begin() + 2 * (at + count));
    // Returns the number of bytes written, which may be 0 while the encoder is still collecting
    // samples; a negative value is an error.
    int r = lame_encode_buffer_interleaved(gf, part.data(), static_cast<int>(count), buf.data(),
                                           static_cast<int>(buf.size()));
    if (r < 0) {
      lame_close(gf);
      Fail(error, "encoding failed");
      return false;
    }
    mpeg->insert(mpeg->end(), buf.begin(), buf.begin() + r);
  }
  // Brings out the samples the encoder still holds; without it the end of the music would be lost.
  // The encoder is closed before the result is checked, so both outcomes free it.
  int r = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  lame_close(gf);
  if (r < 0) {
    Fail(error, "encoding failed");
    return false;
  }
  mpeg->insert(mpeg->end(), buf.begin(), buf.begin() + r);
  return true;
}

std::vector<std::uint8_t> BuildMuz(const Mp3FrameList& frames, std::optional<std::uint32_t> loopFrame) {
  const std::size_t count = frames.offsets.size();
  // The header keeps frame counts in 16 bits. A loop frame has to be an existing one, so a loop
  // holds at least one frame.
  if (count == 0 || count > 0xFFFF || (loopFrame && *loopFrame >= count)) return {};
  MuzHeader h{};
  h.frameLimit = static_cast<std::uint16_t>(count);
  h.dataLength = static_cast<std::uint32_t>(count) * kMuzFramePcmBytes;
  if (loopFrame) {
    // With 100 frames and loop frame 30, the loop has 70 frames, starts 30 frames of PCM in and is
    // 70 frames of PCM long. Only loopRestart counts MPEG bytes, from the first frame and without
    // the header.
    h.loopFrameLimit = static_cast<std::uint16_t>(count - *loopFrame);
    h.loopStart = *loopFrame * kMuzFramePcmBytes;
    h.loopLength = h.loopFrameLimit * kMuzFramePcmBytes;
    h.loopRestart = frames.offsets[*loopFrame];
  }
  std::vector<std::uint8_t> out(kMuzHeaderSize + frames.data.size());
  MaskMuzHeader(h, out.data());
  // Each byte is masked by its value alone, whatever its position.
  for (std::size_t i = 0; i < frames.data.size(); ++i) out[kMuzHeaderSize + i] = MaskMuzByte(frames.data[i]);
  return out;
}

}  // namespace content

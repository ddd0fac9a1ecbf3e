// The WAV writer.
#include "tools/content/wav_writer.h"

#include <cstdio>
#include <cstring>

#include "tools/content/picture_writers.h"

namespace content {
namespace {
// Assembles a RIFF WAVE image in memory and moves whole byte buffers to and from disk. BuildWav16
// splits its samples into bytes and hands them to BuildWav, which appends the chunks in order and
// fills in the outer size last. Nothing is shared between calls: the caller passes the returned
// vector to SaveBytes.
void PutTag(std::vector<std::uint8_t>& v, const char* tag) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> BuildWav(std::span<const std::uint8_t> pcm, std::uint16_t channels, std::uint16_t bits,
                                   std::uint32_t rate, std::optional<WavLoop> loop) {
  // Bytes per frame: 16-bit stereo gives 2 * (16 / 8) = 4.
  const std::uint16_t block = static_cast<std::uint16_t>(channels * (bits / 8));
  std::vector<std::uint8_t> v;
  PutTag(v, "RIFF");
  PutU32(v, 0);  // patched below
  PutTag(v, "WAVE");
  PutTag(v, "fmt ");
  PutU32(v, 16);
  PutU16(v, 1);
  PutU16(v, channels);
  PutU32(v, rate);
  PutU32(v, rate * block);
  PutU16(v, block);
  PutU16(v, bits);
  const bool pad = pcm.size() & 1;
  PutTag(v, "data");
  // The size counts the pad byte, so 5 bytes of samples are declared as 6.
  PutU32(v, static_cast<std::uint32_t>(pcm.size() + (pad ? 1 : 0)));
  v.insert(v.end(), pcm.begin(), pcm.end());
  // Unsigned 8-bit samples rest at 0x80, signed ones at 0.
  if (pad) v.push_back(bits == 8 ? 0x80 : 0);
  if (loop) {
    PutTag(v, "smpl");
    // Nine 4-byte header fields (36) plus one 24-byte loop record.
    PutU32(v, 60);
    for (int i = 0; i < 7; ++i) PutU32(v, 0);  // maker, product, period, note, fraction, SMPTE format and offset
    PutU32(v, 1);                              // one loop
    PutU32(v, 0);                              // no sampler data
    PutU32(v, 0);                              // loop id
    PutU32(v, 0);                              // forward
    PutU32(v, loop->startFrame);
    // The game's reader takes end - start as the length.
    PutU32(v, loop->startFrame + loop->lengthFrames);
    PutU32(v, 0);
    // A play count of 0 repeats the loop without end.
    PutU32(v, 0);
  }
  // The size leaves out the RIFF tag and itself: 4 sample bytes without a loop make 48 bytes,
  // stored as 40.
  const std::uint32_t riff = static_cast<std::uint32_t>(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

std::vector<std::uint8_t> BuildWav16(std::span<const std::int16_t> samples, std::uint16_t channels, std::uint32_t rate,
                                     std::optional<WavLoop> loop) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(samples[i]);
    // Low byte first: -2 (0xFFFE) becomes FE FF.
    bytes[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) >> 8);
  }
  return BuildWav(bytes, channels, 16, rate, loop);
}

bool SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first, so the file is released even after a short write, and a failed final
  // flush also returns false.
  return std::fclose(f) == 0 && ok;
}

// Gives nullopt when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> LoadBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> v;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
  std::fclose(f);
  return v;
}

}  // namespace content

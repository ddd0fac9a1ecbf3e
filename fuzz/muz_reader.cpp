// Fuzzes the music stream reader: the masked header, the frame assembly in
// input pieces of any size, and the whole music path on a channel.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "block_cache.h"
#include "fuzz_files.h"
#include "os/null/null_sound.h"
#include "platform/file_io.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"
#include "sound/muz_format.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"
#include "sound_fuzz_setup.h"

namespace {

std::uint8_t NoRetry(std::int8_t, const char*) { return 0; }

constexpr int kPlayTicks = 5;
constexpr int kTickFrames = 882;

// Frame assembly alone: the body fed in pieces whose sizes come from the data.
void Assemble(const std::uint8_t* data, std::size_t size) {
  Mp3Stream& s = Mp3Tables.Mp3Streams[0];
  InitMp3Stream(0, s, size > 1 ? data[0] | (data[1] << 8) : 0);
  static std::vector<std::uint8_t> out(2 * kMp3MinOutput);
  std::size_t at = 2;
  const std::size_t piece = size > 2 ? 1 + data[2] * 64 : 1;
  int state = 1;
  for (int guard = 0; guard < 100000 && state != 2 && state != -1; ++guard) {
    std::uint32_t got = 0;
    if (state == 1) {
      const std::size_t n = at < size ? std::min(piece, size - at) : 0;
      if (n < piece) s.inputEnded = true;
      state = DecodeMp3Frame(s, data + std::min(at, size), static_cast<std::uint32_t>(n), out.data(),
                             static_cast<std::uint32_t>(out.size()), &got);
      at += n;
    } else {
      state = DecodeMp3Frame(s, nullptr, 0, out.data(), static_cast<std::uint32_t>(out.size()), &got);
    }
    if (got > out.size()) __builtin_trap();
    if (guard == 99999) __builtin_trap();  // the reader must reach an end
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    SetIoErrorHook(NoRetry);
    return StartSoundForFuzzing();
  }();
  static const std::string path = fuzz_files::Path("FUZZ.MUZ");
  if (size >= kMuzHeaderSize) UnmaskMuzHeader(data);
  Assemble(data, size);
  // The whole path for one input in 16: it primes a full ring each time, which
  // costs as much as the frame assembly of many inputs.
  if (!ready || size < kMuzHeaderSize || (data[size - 1] & 15) != 15) return 0;
  if (!fuzz_files::WriteBytes(path, data, size)) return 0;
  if (PlayMusicFile(5, path.c_str(), 0, 0, 0x1016, 44100, 127) == 0) {
    // A tenth of a second of play, in ticks of 20 ms: a small input ends, loops or
    // stops within it, and what one input decodes stays bounded.
    for (int tick = 0; tick < kPlayTicks && (GetSoundStatus(5) & kSoundStarted); ++tick) {
      os::null::RenderSound(kTickFrames);
      SoundTick();
    }
    StopSound(5);
  }
  return 0;
}

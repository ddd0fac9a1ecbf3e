// Fuzzes the WAV reader and the road of its samples into a voice and the mixer.
#include <cstddef>
#include <cstdint>

#include "os/null/null_sound.h"
#include "sound/sound_engine.h"
#include "sound/stream.h"
#include "sound/wav.h"
#include "sound_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = StartSoundForFuzzing();
  WavImage w;
  if (ReadWavImage(data, size, &w) && w.samples) {
    // The samples lie inside the image.
    if (w.samples < data || w.samples + w.sampleBytes > data + size) __builtin_trap();
    if (w.hasLoop && static_cast<std::uint64_t>(w.loopStart) + w.loopLength > w.sampleBytes) __builtin_trap();
  }
  if (!ready) return 0;
  const std::uint16_t flags = size > 0 && (data[size - 1] & 1) ? kSoundCtrlFrequency : 0;
  if (LoadWavToVoice(1, data, static_cast<std::uint32_t>(size), flags) == 0) {
    (void)PlayVoice(1, 127, 128, size > 1 ? 100 + data[size - 2] * 300 : 0);
    os::null::RenderSound(512);
    StopSound(1 | kVoiceHandle);
  }
  return 0;
}

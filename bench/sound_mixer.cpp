// The mixer: one second of 64 playing voices with volume and pan, rendered in
// output-callback blocks. core_percent is the share of one core it takes: this
// thread's processor time over the audio time rendered.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/anchor_ratio.h"
#include "os/sound.h"

namespace {

// Sets up 64 looping-length voices that differ in channels, rate, length, volume and pan, then
// renders them block by block on this thread and counts both processor time and audio frames.
// Their ratio becomes the counter and the table row, which is met below one percent. Any failed
// set-up step closes the device if it was opened, and skips the run.
void BM_MixSixtyFourVoices(benchmark::State& state) {
  os::AudioDevice* device = nullptr;
  if (os::OpenAudioDevice(&device, os::AudioOutput::None) != os::AudioResult::Ok) {
    state.SkipWithError("no mixer");
    return;
  }
  for (int v = 0; v < 64; ++v) {
    os::AudioBufferDesc desc;
    desc.caps = os::kAudioCtrlVolume | os::kAudioCtrlPan | os::kAudioCtrlFrequency;
    desc.format.channels = (v & 1) ? 2 : 1;
    desc.format.rate = (v % 3 == 0) ? 22050 : 44100;  // a third of them resampled
    // Lengths run from 20000 frames for voice 0 to 82811 for voice 63, so the voices do not reach
    // their ends together.
    const std::uint32_t frames = 20000 + 997 * v;
    // Two bytes a sample: voice 1, stereo with 20997 frames, takes 83988 bytes.
    desc.bytes = frames * desc.format.channels * 2;
    os::AudioBuffer* b = nullptr;
    os::AudioLock lock;
    // The order matters: the lock is tried only once the buffer exists.
    if (os::CreateAudioBuffer(device, desc, &b) != os::AudioResult::Ok ||
        os::LockAudioBuffer(b, 0, desc.bytes, &lock) != os::AudioResult::Ok) {
      state.SkipWithError("no voice");
      os::CloseAudioDevice(device);
      return;
    }
    auto* s = static_cast<std::int16_t*>(lock.first);
    for (std::uint32_t i = 0; i < desc.bytes / 2; ++i)
      s[i] = static_cast<std::int16_t>(3000 * std::sin(i * (0.01 + v * 0.001)));
    (void)os::UnlockAudioBuffer(b, lock);
    (void)os::SetAudioVolume(b, -100 * (v % 20));
    (void)os::SetAudioPan(b, (v * 311) % 20001 - 10000);
    // Voices 0, 5, 10 and so on to 60 get a rate of their own, 30000 to 36000.
    if (v % 5 == 0) (void)os::SetAudioFrequency(b, 30000 + v * 100);
    if (os::PlayAudioBuffer(b, true) != os::AudioResult::Ok) {
      state.SkipWithError("a voice does not play");
      os::CloseAudioDevice(device);
      return;
    }
  }
  std::vector<std::int16_t> out(2 * 512);
  double ns = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const double start = anchor_ratio::ThreadNs();
    // Whole blocks only, so a pass can run past one second: at a rate of 44100 it would be 87
    // blocks, 44544 frames. Counting the frames rendered keeps the percentage right.
    for (std::uint32_t done = 0; done < os::kAudioOutputRate; done += 512, frames += 512)
      os::RenderAudio(device, out.data(), 512);
    benchmark::DoNotOptimize(out.data());
    ns += anchor_ratio::ThreadNs() - start;
  }
  const double audioNs = 1e9 * double(frames) / os::kAudioOutputRate;
  // 5 ms of processor time for 1 s of audio gives 0.5; with no audio rendered it stays 0 instead
  // of dividing by zero.
  const double percent = audioNs > 0 ? 100.0 * ns / audioNs : 0;
  constexpr double kGoalPercent = 1;
  state.counters["core_percent"] = percent;
  anchor_ratio::AddRow({"mixer, 64 voices, share of a core", anchor_ratio::Time(ns) + " CPU",
                        anchor_ratio::Time(audioNs) + " of audio", anchor_ratio::Format("%.2f %%", percent),
                        anchor_ratio::Format("< %.0f %%", kGoalPercent), anchor_ratio::Met(percent < kGoalPercent)});
  os::CloseAudioDevice(device);
}
BENCHMARK(BM_MixSixtyFourVoices)->Unit(benchmark::kMillisecond);

}  // namespace

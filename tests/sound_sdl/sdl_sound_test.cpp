// The engine on SDL's audio device (the dummy driver in tests): the callback
// thread runs the mixer by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "sound/sound_engine.h"
#include "tools/content/wav_writer.h"

namespace {

// Headless runs use SDL's dummy driver, whoever starts the program.
const bool kDummyAudio = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

TEST(SdlSound, VoicePlaysToItsEndOnTheDeviceThread) {
  ResetSoundEngine();
  ASSERT_EQ(InitSound(nullptr, 44100), 0);
  ASSERT_NE(SoundDevice, nullptr);
  std::vector<std::int16_t> s(4410, 1000);  // 0.1 s
  auto wav = content::BuildWav16(s, 1, 44100);
  ASSERT_EQ(LoadWavToVoice(3, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  ASSERT_EQ(PlayVoice(3, 127, 128, 0), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((GetSoundStatus(3 | kVoiceHandle) & kSoundStarted) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(GetSoundStatus(3 | kVoiceHandle) & kSoundStarted, 0);
  ShutdownSound();
  EXPECT_EQ(SoundDevice, nullptr);
  // A second start after shutdown works again.
  ASSERT_EQ(InitSound(nullptr, 44100), 0);
  ShutdownSound();
}

TEST(SdlSound, MixerWithoutOutputRendersOnlyWhenAsked) {
  os::AudioDevice* d = nullptr;
  ASSERT_EQ(os::OpenAudioDevice(&d, os::AudioOutput::kNone), os::AudioResult::kOk);
  os::AudioBufferDesc desc;
  desc.caps = os::kAudioCtrlVolume;
  desc.bytes = 400;
  desc.format.channels = 1;
  os::AudioBuffer* b = nullptr;
  ASSERT_EQ(os::CreateAudioBuffer(d, desc, &b), os::AudioResult::kOk);
  os::AudioLock lock;
  ASSERT_EQ(os::LockAudioBuffer(b, 0, 400, &lock), os::AudioResult::kOk);
  std::vector<std::int16_t> v(200, 77);
  std::memcpy(lock.first, v.data(), 400);
  ASSERT_EQ(os::UnlockAudioBuffer(b, lock), os::AudioResult::kOk);
  os::PlayAudioBuffer(b, false);
  EXPECT_EQ(os::SetAudioPan(b, 0), os::AudioResult::kControlUnavailable);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::uint32_t play = 1;
  os::GetAudioPosition(b, &play, nullptr);
  EXPECT_EQ(play, 0u);
  std::vector<std::int16_t> out(2 * 10);
  os::RenderAudio(d, out.data(), 10);
  EXPECT_EQ(out[0], 77);
  os::GetAudioPosition(b, &play, nullptr);
  EXPECT_EQ(play, 20u);
  os::CloseAudioDevice(d);
}

}  // namespace

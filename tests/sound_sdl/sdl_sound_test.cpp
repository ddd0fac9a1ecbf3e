// The engine on SDL's audio device (the dummy driver in tests): the callback
// thread runs the mixer by itself.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "platform/tasks.h"
#include "sound/music.h"
#include "sound/sound_engine.h"
#include "sound/sound_task.h"
#include "sound/stream.h"
#include "tools/content/muz_writer.h"
#include "tools/content/wav_writer.h"

namespace {

// Headless runs use SDL's dummy driver, whoever starts the program.
const bool kDummyAudio = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

// The tests may share one process, so the task layer is set up only if it is not ready yet, but
// made active each time. A failed assertion here leaves only this helper, not the test that called
// it.
void StartTasks() {
  if (!TaskLayer.TasksReady.load()) { ASSERT_EQ(InitTasks(), 0); }
  SetTasksActive(1);
}

TEST(SdlSound, VoicePlaysToItsEndOnTheDeviceThread) {
  StartTasks();
  RenewSoundEngine();
  ASSERT_EQ(InitSound(nullptr, 44100), 0);
  ASSERT_NE(SoundEngine.SoundDevice, nullptr);
  std::vector<std::int16_t> s(4410, 1000);  // 0.1 s
  auto wav = content::BuildWav16(s, 1, 44100);
  ASSERT_EQ(LoadWavToVoice(3, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  ASSERT_EQ(PlayVoice(3, 127, 128, 0), 0);
  // The deadline makes a stalled device thread fail the check below instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Voices and channels are numbered apart: kVoiceHandle makes this ask for voice 3, where a bare
  // number, as in the music test, means a channel.
  while ((GetSoundStatus(3 | kVoiceHandle) & kSoundStarted) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(GetSoundStatus(3 | kVoiceHandle) & kSoundStarted, 0);
  ShutdownSound();
  EXPECT_EQ(SoundEngine.SoundDevice, nullptr);
  // A second start after shutdown works again.
  ASSERT_EQ(InitSound(nullptr, 44100), 0);
  ShutdownSound();
}

// Answers 0 to each I/O error, whatever its code or text.
std::uint8_t NoRetry(std::int8_t, const char*) { return 0; }

// The real thing: the device thread mixes, the sound task refills the ring.
TEST(SdlSound, MusicPlaysOnTheSoundTaskAndStopsByItself) {
  StartTasks();
  SetIoErrorHook(NoRetry);
  RenewSoundEngine();
  ASSERT_EQ(InitSound(nullptr, 44100), 0);
  std::vector<std::int16_t> pcm(2 * 44100 / 2);
  // A ramp that wraps about every 75 samples and stays within 0 to 3999, so it fits 16 bits.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>((i * 53) % 4000);
  std::vector<std::uint8_t> mpeg;
  content::Mp3FrameList frames;
  std::string error;
  ASSERT_TRUE(content::EncodeMp3(pcm, 128, &mpeg, &error)) << error;
  ASSERT_TRUE(content::SplitMp3Frames(mpeg, &frames, &error)) << error;
  // The process id keeps test programs running side by side from sharing the file.
  const std::string path = "/tmp/trx_sdl_music_" + std::to_string(::getpid()) + ".MUZ";
  ASSERT_TRUE(content::SaveBytes(path, content::BuildMuz(frames, std::nullopt)));
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, 0x1016, 44100, 127), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((GetSoundStatus(5) & kSoundStarted) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(GetSoundStatus(5), 0);
  // No stop call was made, so the buffer must have been let go when the music ended.
  EXPECT_EQ(SoundEngine.SoundChannels[5].buffer, nullptr);
  // Shutting down while music plays stops the task from under the lock.
  ASSERT_EQ(PlayMusicFile(6, path.c_str(), 0, 0, 0x1016, 44100, 127), 0);
  // Long enough for playing to get under way, yet well short of the music's length, so the
  // shutdown meets a busy channel.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  ShutdownSound();
  EXPECT_EQ(SoundEngine.SoundChannels[6].buffer, nullptr);
  std::remove(path.c_str());
  SetIoErrorHook(nullptr);
}

// With no output there is no thread pulling sound, so the play position may move only through
// RenderAudio.
TEST(SdlSound, MixerWithoutOutputRendersOnlyWhenAsked) {
  os::AudioDevice* d = nullptr;
  ASSERT_EQ(os::OpenAudioDevice(&d, os::AudioOutput::None), os::AudioResult::Ok);
  os::AudioBufferDesc desc;
  // Volume is the only control asked for, which is why setting the pan is refused further down.
  desc.caps = os::kAudioCtrlVolume;
  desc.bytes = 400;
  desc.format.channels = 1;
  os::AudioBuffer* b = nullptr;
  ASSERT_EQ(os::CreateAudioBuffer(d, desc, &b), os::AudioResult::Ok);
  os::AudioLock lock;
  ASSERT_EQ(os::LockAudioBuffer(b, 0, 400, &lock), os::AudioResult::Ok);
  std::vector<std::int16_t> v(200, 77);
  // The lock starts at 0 and covers the whole buffer, so it does not wrap and the first part takes
  // all 400 bytes.
  std::memcpy(lock.first, v.data(), 400);
  ASSERT_EQ(os::UnlockAudioBuffer(b, lock), os::AudioResult::Ok);
  (void)os::PlayAudioBuffer(b, false);
  EXPECT_EQ(os::SetAudioPan(b, 0), os::AudioResult::ControlUnavailable);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Starting from 1 shows that the 0 expected below was really written by the call.
  std::uint32_t play = 1;
  (void)os::GetAudioPosition(b, &play, nullptr);
  EXPECT_EQ(play, 0u);
  std::vector<std::int16_t> out(2 * 10);
  os::RenderAudio(d, out.data(), 10);
  EXPECT_EQ(out[0], 77);
  (void)os::GetAudioPosition(b, &play, nullptr);
  // The position counts bytes of the buffer: 10 mono frames of 2 bytes each, though the output is
  // stereo.
  EXPECT_EQ(play, 20u);
  os::CloseAudioDevice(d);
}

}  // namespace

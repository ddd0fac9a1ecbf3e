// The sound engine: the laws, voice results, pausing and the device controls.
#include <cmath>

#include "os/common/sound_backend.h"
#include "sound/sound_task.h"
#include "sound/stream.h"
#include "sound_fixture.h"
#include "tools/content/wav_writer.h"

namespace {

TEST(SoundLaws, VolumeAndPan) {
  struct Case {
    // Results are hundredths of a decibel, 0 for full volume and -10000 for silence. Inputs beyond
    // 0 to 127 take the nearer end. The rows between fit 1600 * ln(in / 127) cut toward zero: 64
    // gives -1096.49, so -1096.
    int in;
    std::int32_t volume;
  } volumes[] = {{127, 0}, {200, 0}, {0, -10000}, {-5, -10000}, {64, -1096}, {1, -7750}};
  for (const Case& c : volumes) EXPECT_EQ(SoundVolumeToHundredths(c.in), c.volume) << c.in;
  // Pan 0 counts as 1. With the centre at 128, 1 and 255 both lie 127 away, which is why their
  // results differ only in sign.
  EXPECT_EQ(SoundPanToHundredths(0), SoundPanToHundredths(1));
  EXPECT_LT(SoundPanToHundredths(1), -7000);
  EXPECT_EQ(SoundPanToHundredths(255), -SoundPanToHundredths(1));
  EXPECT_EQ(SoundPanToHundredths(128), 0);
  EXPECT_GT(SoundPanToHundredths(200), 0);
  // Out of range pans are clamped rather than fed to the logarithm.
  EXPECT_EQ(SoundPanToHundredths(300), SoundPanToHundredths(255));
  EXPECT_EQ(SoundPanToHundredths(-40), SoundPanToHundredths(1));
}

class EngineTest : public SoundTest {
 protected:
  // A 16-bit mono voice of n samples of one value at 44,100 Hz.
  void LoadConstant(int voice, std::int16_t value, std::size_t n, std::uint16_t flags = 0) {
    // With every sample alike, a test can compare any mixed frame with one number, whatever the
    // position.
    std::vector<std::int16_t> s(n, value);
    auto wav = content::BuildWav16(s, 1, 44100);
    ASSERT_EQ(LoadWavToVoice(voice, wav.data(), static_cast<std::uint32_t>(wav.size()), flags), 0);
  }
};

TEST_F(EngineTest, PlayVoiceResults) {
  LoadConstant(5, 1000, 100);
  // Both ends of the range are refused with 2, before the question of whether anything is loaded,
  // which voice 6 answers with 4.
  for (int bad : {0, 200, 300, -1}) EXPECT_EQ(PlayVoice(bad, 127, 128, 0), 2) << bad;
  EXPECT_EQ(PlayVoice(6, 127, 128, 0), 4);
  EXPECT_EQ(PlayVoice(5, 127, 128, 0), 0);
  // Voices and stream channels share the status call; kVoiceHandle is what marks the number as a
  // voice.
  EXPECT_EQ(GetSoundStatus(5 | kVoiceHandle) & kSoundStarted, kSoundStarted);
  ASSERT_EQ(ToggleSoundPause(5 | kVoiceHandle), 0);
  // A paused voice is not restarted by playing it: the call answers 3 and the status stays
  // toggled, as the next line checks.
  EXPECT_EQ(PlayVoice(5, 127, 128, 0), 3);
  EXPECT_EQ(GetSoundStatus(5 | kVoiceHandle), kSoundToggled);
}

TEST_F(EngineTest, NoDevice) {
  // The engine has to be down first, so that InitSound looks for a device again and meets the
  // missing one.
  ShutdownSound();
  os::null::SetAudioDeviceMissing(true);
  EXPECT_NE(InitSound(nullptr, 44100), 0);
  EXPECT_EQ(SoundEngine.SoundDevice, nullptr);
  std::int16_t pcm[4] = {};
  EXPECT_EQ(PlayVoice(5, 127, 128, 0), 1);
  EXPECT_EQ(LoadVoice(5, pcm, sizeof pcm, kSoundMono | kSound16Bit, 44100), 1);
  EXPECT_EQ(GetSoundStatus(5 | kVoiceHandle), 0);
  // Without a device the pause pair and the tick take no lock and start nothing.
  SetSoundsPaused(0);
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
  SetSoundsPaused(1);
  SoundTick();
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
  EXPECT_EQ(SoundEngine.SoundDevice, nullptr);
  EXPECT_EQ(SoundEngine.SoundVoices[5].buffer, nullptr);
}

TEST_F(EngineTest, LoadVoiceRefusals) {
  std::int16_t pcm[4] = {};
  EXPECT_EQ(LoadVoice(0, pcm, sizeof pcm, kSoundMono, 44100), 1);
  EXPECT_EQ(LoadVoice(200, pcm, sizeof pcm, kSoundMono, 44100), 1);
  EXPECT_EQ(LoadVoice(3, pcm, 0, kSoundMono, 44100), 1);
  // The same call as the one above but for the length, so it was the zero length that was refused
  // there.
  EXPECT_EQ(LoadVoice(3, pcm, sizeof pcm, kSoundMono, 44100), 0);
}

TEST_F(EngineTest, FullVolumeCentreMixesTheSamplesUnchanged) {
  LoadConstant(7, 1234, 1000);
  ASSERT_EQ(PlayVoice(7, 127, 128, 0), 0);
  // Frames come back as left and right in turn, so this loop covers both sides.
  auto out = Render(10);
  for (std::int16_t v : out) EXPECT_EQ(v, 1234);
}

TEST_F(EngineTest, OneShotEndsAndReportsNotPlaying) {
  LoadConstant(7, 1000, 300);
  (void)PlayVoice(7, 127, 128, 0);
  auto out = Render(400);
  // Frame 299 is the last of the 300 samples and frame 300 the first silent one. The index is
  // doubled because each frame holds two values.
  EXPECT_EQ(out[2 * 299], 1000);
  EXPECT_EQ(out[2 * 300], 0);
  EXPECT_EQ(GetSoundStatus(7 | kVoiceHandle) & kSoundStarted, 0);
  // Playing again restarts from the beginning.
  (void)PlayVoice(7, 127, 128, 0);
  EXPECT_EQ(Render(1)[0], 1000);
}

TEST_F(EngineTest, VolumeAndPanFollowTheLaws) {
  LoadConstant(7, 10000, 1000);
  (void)PlayVoice(7, 64, 128, 0);
  auto out = Render(1);
  // Hundredths of a decibel to an amplitude factor: -1096 gives about 0.283, so 10000 comes out
  // near 2831 on both sides.
  const double gain = std::pow(10.0, -1096 / 2000.0);
  EXPECT_NEAR(out[0], 10000 * gain, 1.0);
  EXPECT_NEAR(out[1], 10000 * gain, 1.0);
  // Hard left: the right side falls to the law's value, the left stays whole.
  (void)PlayVoice(7, 127, 1, 0);
  out = Render(1);
  EXPECT_EQ(out[0], 10000);
  // The law is below -7000 here, so less than 3.2 of the 10000 is left on the right.
  EXPECT_NEAR(out[1], 10000 * std::pow(10.0, SoundPanToHundredths(1) / 2000.0), 1.0);
  (void)PlayVoice(7, 0, 128, 0);
  out = Render(1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

TEST_F(EngineTest, FrequencyNeedsTheControl) {
  // Voice 7 has no frequency control: a frequency changes nothing.
  std::vector<std::int16_t> ramp(1000);
  // Each sample is 10 above the last, so a mixed value tells how far the voice has read: 30 in
  // frame 3 means one sample a frame.
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::int16_t>(i * 10);
  auto wav = content::BuildWav16(ramp, 1, 44100);
  ASSERT_EQ(LoadWavToVoice(7, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  ASSERT_EQ(LoadWavToVoice(8, wav.data(), static_cast<std::uint32_t>(wav.size()), kSoundCtrlFrequency), 0);
  (void)PlayVoice(7, 127, 128, 22050);
  auto out = Render(4);
  EXPECT_EQ(out[2 * 3], 30);
  // Voice 7 would otherwise be mixed into the frames read for voice 8.
  StopSound(7 | kVoiceHandle);
  // Voice 8 has it: half the rate steps half a sample a frame.
  (void)PlayVoice(8, 127, 128, 22050);
  out = Render(4);
  // Three frames at half a sample each reach position 1.5, midway between the samples 10 and 20.
  EXPECT_EQ(out[2 * 3], 15);
  // A rate the device refuses keeps the old one.
  EXPECT_NE(SetSoundFrequency(8 | kVoiceHandle, -600), 0);
  out = Render(2);
  // Still half a sample a frame, which is 5 on this ramp, so the refused rate left 22050 in force.
  EXPECT_EQ(out[2 * 1] - out[0], 5);
}

TEST_F(EngineTest, StopKeepsThePositionAndToggleResumes) {
  std::vector<std::int16_t> ramp(1000);
  // Each sample equals its own index, so the value heard is the play position.
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::int16_t>(i);
  auto wav = content::BuildWav16(ramp, 1, 44100);
  ASSERT_EQ(LoadWavToVoice(9, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  (void)PlayVoice(9, 127, 128, 0);
  Render(100);
  ToggleSoundPause(9 | kVoiceHandle);
  EXPECT_EQ(Render(1)[0], 0);
  ToggleSoundPause(9 | kVoiceHandle);
  EXPECT_EQ(GetSoundStatus(9 | kVoiceHandle), kSoundStarted);
  // Frames 0 to 99 were played before the pause. The silent frame rendered during it did not move
  // the position.
  EXPECT_EQ(Render(1)[0], 100);
}

TEST_F(EngineTest, PausedTwiceResumedOnce) {
  LoadConstant(9, 500, 20000);
  (void)PlayVoice(9, 127, 128, 0);
  // 0 pauses and 1 resumes. Pauses are not counted: the second one below adds nothing, and a
  // single resume clears the flag and starts the voice again.
  SetSoundsPaused(0);
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 1u);
  EXPECT_EQ(Render(1)[0], 0);
  SetSoundsPaused(0);
  SetSoundsPaused(1);
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
  EXPECT_EQ(GetSoundStatus(9 | kVoiceHandle), kSoundStarted);
  EXPECT_EQ(Render(1)[0], 500);
}

TEST_F(EngineTest, NoSoundWithoutTheTaskService) {
  // Sound goes down while the task service is still there; only then is the service reset, so that
  // the new InitSound finds none.
  ShutdownSound();
  RenewTasks();
  EXPECT_NE(InitSound(nullptr, 44100), 0);
  EXPECT_EQ(SoundEngine.SoundDevice, nullptr);
  EXPECT_EQ(SoundEngine.SoundReady, 0u);
  EXPECT_EQ(os::detail::CurrentAudioDevice(), nullptr);  // the device was let go
}

TEST_F(EngineTest, TickSkipsWhileLocked) {
  std::vector<std::int16_t> s(3 * 44100, 7);
  ASSERT_EQ(PlayStream(1, s.data(), static_cast<std::uint32_t>(s.size() * 2), 0, 0,
                       kSoundMono | kSound16Bit | kSoundCtrlVolume, 44100, 127, 128),
            0);
  // Plays 1000 mono frames of 2 bytes, which leaves 2000 bytes for a tick to refill. That is the
  // cursor expected once the lock is released.
  Render(1000);
  SoundLock();
  SoundTick();
  // A tick that gives up on the lock must still clear its busy flag, or later ticks could not run.
  EXPECT_EQ(SoundEngine.SoundTickBusy.load(), 0u);
  EXPECT_EQ(SoundEngine.SoundChannels[1].writeCursor, 0u);  // nothing refilled
  SoundUnlock();
  SoundTick();
  EXPECT_EQ(SoundEngine.SoundChannels[1].writeCursor, 2000u);
}

TEST_F(EngineTest, StopSoundOnAVoiceKeepsItsBuffer) {
  LoadConstant(9, 500, 20000, kSoundCtrlFrequency);
  (void)PlayVoice(9, 127, 128, 0);
  // Stopping keeps the samples, so the voice can be played again at once. After FreeVoice the same
  // call answers 4, as for a voice never loaded.
  StopSound(9 | kVoiceHandle);
  EXPECT_EQ(GetSoundStatus(9 | kVoiceHandle), 0);
  EXPECT_EQ(PlayVoice(9, 127, 128, 0), 0);
  FreeVoice(9);
  EXPECT_EQ(PlayVoice(9, 127, 128, 0), 4);
}

}  // namespace

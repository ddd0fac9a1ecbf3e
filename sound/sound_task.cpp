// Starting and ending sound: the device, the primary buffer, the decoders and the
// 50 ms task whose tick refills the streaming channels, then the music channels.
#include "sound/sound_task.h"

#include <cstring>

#include "platform/tasks.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"
#include "sound/sound_engine.h"
#include "sound/stream.h"

namespace {
// Brings sound up step by step: the device, the primary buffer and its format, then the decoders
// and the engine's records, and last the task that calls SoundTick. Shutdown takes the sound lock
// first, stops the task, and releases channels and voices before closing the device they were made
// on. Each tick refills the playing streams and then the music, or does nothing while the lock is
// held.
constexpr std::uint16_t kSoundTaskSlot = 0;
constexpr std::uint16_t kSoundTaskPeriodMs = 50;
constexpr std::int32_t kSoundTaskThread = 0;
}  // namespace

int InitSound(os::Window*, std::uint32_t rate) {
  if (SoundEngine.SoundDevice) return kSoundOk;
  os::AudioDevice* device = nullptr;
  os::AudioResult r = os::OpenAudioDevice(&device);
  if (r != os::AudioResult::Ok) return SoundDeviceError(r);
  std::memset(SoundEngine.SoundVoices, 0, sizeof SoundEngine.SoundVoices);
  std::memset(SoundEngine.SoundChannels, 0, sizeof SoundEngine.SoundChannels);
  os::AudioBufferDesc desc;
  desc.caps = os::kAudioPrimary;
  os::AudioBuffer* primary = nullptr;
  r = os::CreateAudioBuffer(device, desc, &primary);
  os::AudioDeviceCaps caps;
  if (r == os::AudioResult::Ok) r = os::GetAudioDeviceCaps(device, &caps);
  if (r == os::AudioResult::Ok) {
    SoundEngine.PrimaryFormat.bits = caps.primary16Bit ? 16 : 8;
    SoundEngine.PrimaryFormat.channels = caps.primaryStereo ? 2 : 1;
    SoundEngine.PrimaryFormat.rate = rate;
    r = os::SetAudioFormat(primary, SoundEngine.PrimaryFormat);
  }
  // Without the task service nothing would refill the streams: no sound then.
  if (r != os::AudioResult::Ok || !TaskLayer.TasksReady.load()) {
    os::ReleaseAudioBuffer(primary);
    os::CloseAudioDevice(device);
    return r != os::AudioResult::Ok ? SoundDeviceError(r) : kSoundFail;
  }
  InitMp3Decoders();
  SoundEngine.SoundDevice = device;
  SoundEngine.SoundReady = 1;
  SoundChannel& c0 = SoundEngine.SoundChannels[0];
  c0.buffer = primary;
  // A 16-bit stereo primary buffer gets 0x10 | 0x02 | 0x40 = 0x52. kSoundStarted is what lets
  // ResumeSound play it again after a pause.
  c0.flags =
      static_cast<std::uint16_t>((SoundEngine.PrimaryFormat.bits == 16 ? kSound16Bit : kSound8Bit) |
                                 (SoundEngine.PrimaryFormat.channels == 2 ? kSoundStereo : kSoundMono) | kSoundStarted);
  (void)os::PlayAudioBuffer(primary, true);
  // The pair is cleared before the task exists, since a lock flag left at 1 would make its ticks
  // skip themselves.
  SoundEngine.SoundTickBusy.store(0);
  SoundEngine.SoundLockFlag.store(0);
  if (StartTask(kSoundTaskSlot, kSoundTaskPeriodMs, SoundTick, kSoundTaskThread) != 0) {
    SoundEngine.SoundReady = 0;
    SoundEngine.SoundChannels[0] = SoundChannel{};
    SoundEngine.SoundDevice = nullptr;
    os::ReleaseAudioBuffer(primary);
    os::CloseAudioDevice(device);
    return kSoundFail;
  }
  return kSoundOk;
}

void ShutdownSound() {
  if (!SoundEngine.SoundReady) return;
  // The tick skips itself while the lock is held, so the stop never waits on it.
  SoundLock();
  StopTask(kSoundTaskSlot);
  for (int ch = kSoundChannelCount - 1; ch >= 0; --ch) ReleaseStream(ch);
  // Has to run while SoundDevice is still set, because FreeVoice does nothing without a device.
  // Voice 0 is left out, as LoadVoice refuses that number.
  for (int v = 1; v < kSoundVoiceCount; ++v) FreeVoice(v);
  os::CloseAudioDevice(SoundEngine.SoundDevice);
  SoundEngine.SoundDevice = nullptr;
  DoneMp3Decoders();
  SoundUnlock();
  SoundEngine.SoundReady = 0;
}

void SoundTick() {
  if (!sound_detail::BeginTick()) return;
  // Starts at 1 to pass over the primary buffer. A channel that is paused or stopped has no
  // kSoundStarted in its status and isn't refilled.
  for (int ch = 1; ch < kSoundChannelCount; ++ch)
    if (GetSoundStatus(ch) & kSoundStarted) RefillStream(ch);
  RefillMusicChannels();
  sound_detail::EndTick();
}

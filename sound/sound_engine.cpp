// The sound engine: voices, channel records and their release, the handle
// operations, pausing, and the sound lock that the refill tick honours.
#include "sound/sound_engine.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "os/clock.h"
#include "platform/file_io.h"

// Voices hold a whole sample copied into a device buffer, while channels play buffers that the
// sound tick keeps refilling. The calls turn an integer handle into a record's flags and buffer,
// act on the device, and use the flags to remember what the device can't tell, such as who paused
// a sound. A voice has to be loaded before it can play. Two mechanisms keep the tick apart from
// other threads: the flag pair behind SoundLock shuts out whole ticks, and a mutex covers
// ReleaseStream and single buffer operations.
SoundEngineValues SoundEngine;

namespace {
// Held from the lookup of a buffer until the device call on it returns, so ReleaseStream can't
// free a channel's buffer in between.
std::recursive_mutex g_channel_guard;
// Set on the thread that runs a tick: a lock taken there (the crash path) must
// not wait for its own tick.
thread_local bool t_in_tick = false;
// What the engine keeps privately, renewed whole by the reset.
struct SoundEngineState {
  std::uint32_t toggleCalls = 0;  // ToggleSoundsPaused alternates on this count
};
SoundEngineState g;

bool IsVoice(int handle) { return (handle & kVoiceHandle) != 0; }
// Eight bits reach 255 while the table ends at 199, so the number still needs a range check: 0x205
// is voice 5, but 0x2C8 gives 200 and is refused.
int VoiceNumber(int handle) { return handle & 0xFF; }

// The record's flags field and buffer for a handle; null for a handle out of range.
std::uint16_t* HandleFlags(int handle) {
  if (IsVoice(handle)) {
    int v = VoiceNumber(handle);
    return v < kSoundVoiceCount ? &SoundEngine.SoundVoices[v].flags : nullptr;
  }
  return handle >= 0 && handle < kSoundChannelCount ? &SoundEngine.SoundChannels[handle].flags : nullptr;
}

int Result(os::AudioResult r) { return SoundDeviceError(r); }

// The ring and the read buffer a music file gave the channel record.
void FreeMusicBuffers(SoundChannel& c) {
  delete[] const_cast<std::uint8_t*>(c.source);
  delete[] c.readBuffer;
  c.source = nullptr;
  c.readBuffer = nullptr;
}
}  // namespace

namespace sound_detail {
void LockChannelGuard() { g_channel_guard.lock(); }
void UnlockChannelGuard() { g_channel_guard.unlock(); }
os::AudioBuffer* HandleBuffer(int handle) {
  if (IsVoice(handle)) {
    int v = VoiceNumber(handle);
    return v < kSoundVoiceCount ? SoundEngine.SoundVoices[v].buffer : nullptr;
  }
  return handle >= 0 && handle < kSoundChannelCount ? SoundEngine.SoundChannels[handle].buffer : nullptr;
}
}  // namespace sound_detail

// Full volume 127 gives 0, 64 gives 1600 * ln(0.504) = -1096, and the lowest step, 1, gives -7750.
// Zero and below take the device minimum, since the logarithm has no value there.
std::int32_t SoundVolumeToHundredths(int volume) {
  if (volume > 127) volume = 127;
  if (volume <= 0) return os::kAudioVolumeMin;
  return static_cast<std::int32_t>(1600.0 * std::log(volume * 0.007874));
}

std::int32_t SoundPanToHundredths(int pan) {
  // A pan above 255 would put zero or less into the logarithm.
  if (pan < 1) pan = 1;
  if (pan > 255) pan = 255;
  // 128 is the centre. Below it the volume law is applied to the pan itself, above it to the
  // distance from 256 with the sign turned: 64 gives -1096 and 192 gives +1096.
  if (pan == 128) return 0;
  if (pan < 128) return static_cast<std::int32_t>(1600.0 * std::log(pan * 0.007874));
  return static_cast<std::int32_t>(-1600.0 * std::log((256 - pan) * 0.007874));
}

void RenewSoundEngine() {
  SoundEngine = SoundEngineValues{};
  g = SoundEngineState{};
}

void ReleaseStream(int channel) {
  if (channel < 0 || channel >= kSoundChannelCount) return;
  sound_detail::LockChannelGuard();
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (c.buffer) {
    (void)os::StopAudioBuffer(c.buffer);
    os::ReleaseAudioBuffer(c.buffer);
  }
  // A nonzero chunk means that the source, the read buffer and the file belong to this record; the
  // source of any other channel is left alone. This test has to enclose the file check, because a
  // cleared record holds file 0, which would pass for an open file.
  if (c.chunk != 0) {
    if (c.file >= 0) (void)CloseFile(c.file);
    FreeMusicBuffers(c);
  }
  // Leaves a null buffer and a zero chunk, so a second release finds nothing to free and
  // HandleBuffer reports the channel as gone.
  std::memset(&c, 0, sizeof c);
  sound_detail::UnlockChannelGuard();
}

int LoadVoice(int voice, const void* pcm, std::uint32_t bytes, std::uint16_t flags, std::uint32_t rate) {
  if (!SoundEngine.SoundDevice || bytes == 0 || voice < 1 || voice >= kSoundVoiceCount || !pcm) return kSoundFail;
  SoundVoice& v = SoundEngine.SoundVoices[voice];
  if (v.buffer) {
    (void)os::StopAudioBuffer(v.buffer);
    os::ReleaseAudioBuffer(v.buffer);
    v.buffer = nullptr;
  }
  os::AudioBufferDesc desc;
  desc.caps = os::kAudioCtrlVolume | os::kAudioCtrlPan | ((flags & kSoundCtrlFrequency) ? os::kAudioCtrlFrequency : 0u);
  desc.bytes = bytes;
  desc.format.channels = (flags & kSoundStereo) ? 2 : 1;
  desc.format.bits = 16;
  desc.format.rate = rate;
  os::AudioBuffer* b = nullptr;
  os::AudioResult r = os::CreateAudioBuffer(SoundEngine.SoundDevice, desc, &b);
  if (r != os::AudioResult::Ok) return Result(r);
  v.buffer = b;
  if (flags & kSoundCtrlFrequency) {
    (void)os::SetAudioFrequency(b, static_cast<std::int32_t>(rate));
    v.frequency = static_cast<std::uint16_t>(rate);
  }
  (void)os::SetAudioPosition(b, 0);
  v.flags = flags;
  os::AudioLock lock;
  r = os::LockAudioBuffer(b, 0, bytes, &lock);
  // One retry after a restore. If that fails too, the error is returned with the new buffer still
  // on the record, where the next LoadVoice or FreeVoice releases it.
  if (r != os::AudioResult::Ok) {
    (void)os::RestoreAudioBuffer(b);
    r = os::LockAudioBuffer(b, 0, bytes, &lock);
    if (r != os::AudioResult::Ok) return Result(r);
  }
  std::memcpy(lock.first, pcm, lock.firstBytes);
  if (lock.second) std::memcpy(lock.second, static_cast<const std::uint8_t*>(pcm) + lock.firstBytes, lock.secondBytes);
  return Result(os::UnlockAudioBuffer(b, lock));
}

// Each refusal has its own code, from 1 for no device to 4 for an empty voice. A voice paused by
// ToggleSoundPause gives 3 and is not restarted; one that is already sounding starts again from
// byte 0.
int PlayVoice(int voice, int volume, int pan, int frequency) {
  if (!SoundEngine.SoundDevice) return 1;
  if (voice < 1 || voice >= kSoundVoiceCount) return 2;
  SoundVoice& v = SoundEngine.SoundVoices[voice];
  if (v.flags & kSoundToggled) return 3;
  if (!v.buffer) return 4;
  const int handle = voice | kVoiceHandle;
  (void)os::StopAudioBuffer(v.buffer);
  (void)SetSoundPan(handle, pan);
  (void)SetSoundVolume(handle, volume);
  (void)os::SetAudioPosition(v.buffer, 0);
  if (frequency != 0) (void)SetSoundFrequency(handle, frequency);
  (void)os::PlayAudioBuffer(v.buffer, (v.flags & kSoundLoop) != 0);
  v.flags |= kSoundStarted;
  return 0;
}

void FreeVoice(int voice) {
  if (voice < 1 || voice >= kSoundVoiceCount || !SoundEngine.SoundDevice) return;
  StopSound(voice | kVoiceHandle);
  SoundVoice& v = SoundEngine.SoundVoices[voice];
  if (v.buffer) os::ReleaseAudioBuffer(v.buffer);
  v = SoundVoice{};
}

int StopSound(int handle) {
  if (IsVoice(handle)) {
    int n = VoiceNumber(handle);
    if (n >= kSoundVoiceCount) return kSoundFail;
    SoundVoice& v = SoundEngine.SoundVoices[n];
    if (!v.buffer) return kSoundFail;
    (void)os::StopAudioBuffer(v.buffer);
    // Drops the toggle mark and the top three bits, kSoundHeld among them, so ResumeSound won't
    // start the voice again. kSoundStarted stays set, yet GetSoundStatus returns 0 because it asks
    // the device first.
    v.flags &= static_cast<std::uint16_t>(~(kSoundToggled | 0xE000));
    return kSoundOk;
  }
  // Channel 0, the primary buffer, is refused. A stopped channel loses its buffer and its whole
  // record, unlike a voice, which keeps its sample and can be played again.
  if (handle < 1 || handle >= kSoundChannelCount) return kSoundFail;
  SoundLock();
  ReleaseStream(handle);
  SoundUnlock();
  return kSoundOk;
}

int SetSoundPan(int handle, int pan) {
  std::lock_guard guard(g_channel_guard);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!b) return kSoundFail;
  if (pan < 1) pan = 1;
  if (pan > 255) pan = 255;
  if (IsVoice(handle))
    SoundEngine.SoundVoices[VoiceNumber(handle)].pan = static_cast<std::uint8_t>(pan);
  else
    SoundEngine.SoundChannels[handle].pan = static_cast<std::uint8_t>(pan);
  return Result(os::SetAudioPan(b, SoundPanToHundredths(pan)));
}

int SetSoundVolume(int handle, int volume) {
  std::lock_guard guard(g_channel_guard);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!b) return kSoundFail;
  return Result(os::SetAudioVolume(b, SoundVolumeToHundredths(volume)));
}

int SetSoundFrequency(int handle, int hz) {
  std::lock_guard guard(g_channel_guard);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!b) return kSoundFail;
  if (IsVoice(handle))
    SoundEngine.SoundVoices[VoiceNumber(handle)].frequency = static_cast<std::uint16_t>(hz);
  else
    SoundEngine.SoundChannels[handle].frequency = static_cast<std::uint16_t>(hz);
  // A rate the device refuses (or a buffer without the control) keeps the old one.
  return Result(os::SetAudioFrequency(b, hz));
}

int SetSoundPosition(int handle, std::uint32_t bytes) {
  std::lock_guard guard(g_channel_guard);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!b) return kSoundFail;
  return Result(os::SetAudioPosition(b, bytes));
}

int GetSoundStatus(int handle) {
  std::lock_guard guard(g_channel_guard);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  std::uint16_t* flags = HandleFlags(handle);
  if (!b || !flags) return 0;
  std::uint32_t status = 0;
  (void)os::GetAudioStatus(b, &status);
  // The device decides whether a sound is playing, so a voice that ran out gives 0 although its
  // record still says kSoundStarted. A sound paused by ToggleSoundPause gives kSoundToggled alone,
  // and SoundTick therefore doesn't refill such a channel.
  if (status & os::kAudioPlaying) return *flags & (IsVoice(handle) ? kSoundStarted : (kSoundStarted | kSoundLoop));
  return *flags & kSoundToggled;
}

int ToggleSoundPause(int handle) {
  std::uint16_t* flags = HandleFlags(handle);
  if (!flags) return kSoundFail;
  if (!IsVoice(handle)) {
    // A running tick may release a finished music channel: look at the
    // channel only once the lock has excluded the tick.
    SoundLock();
    os::AudioBuffer* cb = sound_detail::HandleBuffer(handle);
    if (!cb || !(*flags & (kSoundStarted | kSoundToggled))) {
      SoundUnlock();
      return kSoundFail;
    }
    if (!(*flags & kSoundToggled)) {
      (void)os::StopAudioBuffer(cb);
      *flags = static_cast<std::uint16_t>((*flags & ~(kSoundStarted | 0xE000)) | kSoundToggled);
    } else {
      (void)os::PlayAudioBuffer(cb, true);
      *flags = static_cast<std::uint16_t>((*flags & ~(kSoundToggled | kSoundHeld)) | kSoundStarted);
    }
    SoundUnlock();
    return kSoundOk;
  }
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!b || !(*flags & (kSoundStarted | kSoundToggled))) return kSoundFail;
  // Both marks together mean that this function paused the voice. One paused by PauseSound has
  // lost kSoundStarted and was already turned away above. A voice that ran out still has
  // kSoundStarted but isn't playing, so nothing changes and the result is kSoundOk.
  if ((*flags & kSoundHeld) && (*flags & kSoundToggled)) {
    (void)os::PlayAudioBuffer(b, (*flags & kSoundLoop) != 0);
    *flags = static_cast<std::uint16_t>((*flags & ~(kSoundHeld | kSoundToggled)) | kSoundStarted);
  } else {
    std::uint32_t status = 0;
    (void)os::GetAudioStatus(b, &status);
    if (status & os::kAudioPlaying) {
      (void)os::StopAudioBuffer(b);
      *flags = static_cast<std::uint16_t>((*flags & ~kSoundStarted) | kSoundHeld | kSoundToggled);
    }
  }
  return kSoundOk;
}

void PauseSound(int handle) {
  std::uint16_t* flags = HandleFlags(handle);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!flags || !b) return;
  if (!IsVoice(handle)) {
    (void)os::StopAudioBuffer(b);
    return;
  }
  std::uint32_t status = 0;
  (void)os::GetAudioStatus(b, &status);
  // Only a sounding voice is marked kSoundHeld, so one that was toggled off or had run out is not
  // started by the later resume.
  if (status & os::kAudioPlaying) {
    (void)os::StopAudioBuffer(b);
    *flags = static_cast<std::uint16_t>((*flags & ~kSoundStarted) | kSoundHeld);
  }
}

void ResumeSound(int handle) {
  std::uint16_t* flags = HandleFlags(handle);
  os::AudioBuffer* b = sound_detail::HandleBuffer(handle);
  if (!flags || !b) return;
  if (!IsVoice(handle)) {
    // A toggled channel stays off until it is toggled back, as a toggled voice.
    if (*flags & kSoundStarted) (void)os::PlayAudioBuffer(b, true);
    return;
  }
  if ((*flags & kSoundHeld) && !(*flags & kSoundToggled)) {
    (void)os::PlayAudioBuffer(b, (*flags & kSoundLoop) != 0);
    *flags = static_cast<std::uint16_t>((*flags & ~kSoundHeld) | kSoundStarted);
  }
}

void SetSoundsPaused(int flag) {
  if (!SoundEngine.SoundDevice) return;
  // Zero pauses and returns with the sound lock still held, so ticks skip themselves and leave the
  // stopped buffers alone; the nonzero call gives the lock back.
  if (flag == 0) {
    SoundLock();
    for (int ch = kSoundChannelCount - 1; ch >= 0; --ch) PauseSound(ch);
    for (int v = kSoundVoiceCount - 1; v >= 0; --v) PauseSound(v | kVoiceHandle);
    return;
  }
  // Everything plays again before the lock opens, because the tick picks its channels by
  // GetSoundStatus and would pass over one that is still stopped.
  for (int ch = 0; ch < kSoundChannelCount; ++ch) ResumeSound(ch);
  for (int v = 0; v < kSoundVoiceCount; ++v) ResumeSound(v | kVoiceHandle);
  SoundUnlock();
}

// The count before the increment decides: the first call passes 0 and pauses, the second passes 1
// and resumes, the third pauses again.
void ToggleSoundsPaused() { SetSoundsPaused(static_cast<int>(g.toggleCalls++ & 1u)); }

int GetSoundPan(int handle) {
  if (IsVoice(handle))
    return VoiceNumber(handle) < kSoundVoiceCount ? SoundEngine.SoundVoices[VoiceNumber(handle)].pan : 0;
  return handle >= 0 && handle < kSoundChannelCount ? SoundEngine.SoundChannels[handle].pan : 0;
}
int GetSoundVolumeByte(int handle) {
  if (IsVoice(handle))
    return VoiceNumber(handle) < kSoundVoiceCount ? SoundEngine.SoundVoices[VoiceNumber(handle)].volume : 0;
  return handle >= 0 && handle < kSoundChannelCount ? SoundEngine.SoundChannels[handle].volume : 0;
}
int GetSoundFrequency(int handle) {
  if (IsVoice(handle))
    return VoiceNumber(handle) < kSoundVoiceCount ? SoundEngine.SoundVoices[VoiceNumber(handle)].frequency : 0;
  return handle >= 0 && handle < kSoundChannelCount ? SoundEngine.SoundChannels[handle].frequency : 0;
}

int LoadWholeFile(const char* name, void* destination) { return LoadFile(name, destination, 0, false); }

void SoundLock() {
  SoundEngine.SoundLockFlag.store(1);
  if (t_in_tick) return;  // the crash path on the sound thread: never wait for ourselves
  while (SoundEngine.SoundTickBusy.load()) os::SleepMs(1);
}

// The lock is a flag, not a count: one unlock opens it however many SoundLock calls came before,
// so pairs don't nest.
void SoundUnlock() { SoundEngine.SoundLockFlag.store(0); }

namespace sound_detail {
bool BeginTick() {
  // Busy is raised before the flag is read, just as SoundLock raises the flag before it reads
  // busy, so at least one side sees the other. With either order reversed, both could read zero
  // and go on together.
  SoundEngine.SoundTickBusy.store(1);
  if (SoundEngine.SoundLockFlag.load()) {
    SoundEngine.SoundTickBusy.store(0);
    return false;
  }
  t_in_tick = true;
  return true;
}

void EndTick() {
  t_in_tick = false;
  SoundEngine.SoundTickBusy.store(0);
}
}  // namespace sound_detail

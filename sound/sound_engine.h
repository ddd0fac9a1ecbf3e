// The sound engine: voices and streaming channels behind one integer handle, the
// volume and pan laws, and the sound lock. sound/sound_task.h starts it.
#pragma once
#include <atomic>
#include <cstdint>

#include "os/sound.h"
#include "platform/shared_value.h"

// A handle with this bit names a voice (its number in the low 8 bits); without
// it, a channel 0..6 (0 the primary buffer, 5 and 6 the music channels).
constexpr int kVoiceHandle = 0x200;
constexpr int kSoundVoiceCount = 200;  // numbers 1..199 are used
constexpr int kSoundChannelCount = 7;
constexpr int kCueCount = 8;

// Sound flags, kept in every voice and channel record.
constexpr std::uint16_t kSoundMono = 0x0001;
constexpr std::uint16_t kSoundStereo = 0x0002;
constexpr std::uint16_t kSoundChannelMask = 0x0003;
constexpr std::uint16_t kSoundMuz = 0x0004;
constexpr std::uint16_t kSound8Bit = 0x0008;
constexpr std::uint16_t kSound16Bit = 0x0010;
constexpr std::uint16_t kSoundLoop = 0x0020;  // voice: loops; channel: cues armed
constexpr std::uint16_t kSoundStarted = 0x0040;
constexpr std::uint16_t kSoundToggled = 0x0080;      // paused by ToggleSoundPause
constexpr std::uint16_t kSoundSourceEnded = 0x0100;  // the end countdown runs
constexpr std::uint16_t kSoundFileEnded = 0x0200;    // the music file was read to its end
constexpr std::uint16_t kSoundCtrlFrequency = 0x0400;
constexpr std::uint16_t kSoundCtrlPan = 0x0800;
constexpr std::uint16_t kSoundCtrlVolume = 0x1000;
constexpr std::uint16_t kSoundHeld = 0x2000;  // voice paused by SetSoundsPaused or ToggleSoundPause

// Results of the engine's own (beside 0 and the device results below).
constexpr int kSoundOk = 0;
constexpr int kSoundFail = 1;
// Device failures come back as this base plus the os result.
constexpr int kSoundDeviceErrorBase = 0x100;
inline int SoundDeviceError(os::AudioResult r) {
  return r == os::AudioResult::Ok ? 0 : kSoundDeviceErrorBase + static_cast<int>(r);
}

struct SoundVoice {
  std::uint8_t pan;
  std::uint8_t volume;  // kept 0: volume is not stored
  std::uint16_t frequency;
  std::uint16_t flags;
  os::AudioBuffer* buffer;  // null while the voice is free
};

using SoundCueCallback = void (*)(std::uint32_t play_pos);

struct SoundChannel {
  std::uint8_t pan;
  std::uint8_t volume;
  std::uint16_t frequency;
  std::uint16_t flags;
  // Streaming.
  std::uint32_t playPos;     // position in the source being heard
  std::uint32_t cuePrevPos;  // playPos at the previous refill
  std::uint32_t cuePos[kCueCount];
  SoundCueCallback cueCallback[kCueCount];
  const std::uint8_t* source;
  std::uint32_t sourceLength;  // bytes the source holds: every copy is bounded by it
  std::uint32_t endCountdown;
  std::uint32_t writeCursor;
  std::uint32_t segStart;
  std::uint32_t segLength;
  std::uint32_t loopStart;
  std::uint32_t loopLength;
  std::uint32_t fillPos;
  // Music.
  std::uint32_t loopRestart;
  std::uint16_t frameLimit;
  std::uint16_t loopFrameLimit;
  std::int32_t decodeState;  // 1 feed input, 0 frames ready, 2 ended
  std::uint32_t pending;
  std::uint32_t pendingOffset;
  std::uint32_t musicSegStart;
  std::uint32_t musicSegLength;
  std::uint32_t musicLoopStart;
  std::uint32_t musicLoopLength;
  std::uint32_t dataPos;
  std::uint32_t ringWrite;
  std::uint32_t ringEndCountdown;
  std::uint8_t* readBuffer;
  std::uint32_t chunk;  // nonzero: backed by a music file
  std::int32_t file;
  os::AudioBuffer* buffer;  // channel 0: the primary buffer
};

// The engine's records and device: start-up state and reset in one definition.
struct SoundEngineValues {
  SoundVoice SoundVoices[kSoundVoiceCount]{};
  SoundChannel SoundChannels[kSoundChannelCount]{};
  os::AudioDevice* SoundDevice = nullptr;  // null while there is no sound
  std::uint32_t SoundReady = 0;
  // The lock pair: the main thread sets the flag and waits for a running tick; the
  // tick sets busy and skips itself while the flag is set. Both are sequentially
  // consistent, so the two never proceed together.
  SharedValue<std::uint32_t> SoundTickBusy = 0;
  SharedValue<std::uint32_t> SoundLockFlag = 0;
  os::AudioFormat PrimaryFormat{};
};
extern SoundEngineValues SoundEngine;

// The laws, in hundredths of a decibel.
std::int32_t SoundVolumeToHundredths(int volume);
std::int32_t SoundPanToHundredths(int pan);

[[nodiscard]] int LoadVoice(int voice, const void* pcm, std::uint32_t bytes, std::uint16_t flags, std::uint32_t rate);
[[nodiscard]] int PlayVoice(int voice, int volume, int pan, int frequency);
void FreeVoice(int voice);

int StopSound(int handle);
[[nodiscard]] int SetSoundPan(int handle, int pan);
[[nodiscard]] int SetSoundVolume(int handle, int volume);
[[nodiscard]] int SetSoundFrequency(int handle, int hz);
[[nodiscard]] int SetSoundPosition(int handle, std::uint32_t bytes);
int GetSoundStatus(int handle);
int ToggleSoundPause(int handle);
void PauseSound(int handle);
void ResumeSound(int handle);
void SetSoundsPaused(int flag);
void ToggleSoundsPaused();
int GetSoundPan(int handle);
int GetSoundVolumeByte(int handle);
int GetSoundFrequency(int handle);
[[nodiscard]] int LoadWholeFile(const char* name, void* destination);

void SoundLock();
void SoundUnlock();
// Stops a channel, frees what it holds (a music file's buffers and file too)
// and clears its record.
void ReleaseStream(int channel);

// Tests: clears every record and global (without a device).
void RenewSoundEngine();

namespace sound_detail {
// The guard between the tick releasing a finished channel and the main thread's
// unlocked channel calls (volume, pan, status).
void LockChannelGuard();
void UnlockChannelGuard();
// The os buffer behind a handle, or null.
os::AudioBuffer* HandleBuffer(int handle);
// A refill tick's bounds: false (and nothing to do) while the sound lock is held.
bool BeginTick();
void EndTick();
}  // namespace sound_detail

// Sound output: one device at 44,100 Hz, 16-bit stereo, fed by a software mixer of
// static and looping buffers with volume, pan and frequency. The mixer is a plain
// function of the device's state (RenderAudio): the real backend calls it from
// the audio callback, the fake backend only when a test asks (os/null/null_sound.h).
#pragma once
#include <cstdint>

namespace os {

enum class [[nodiscard]] AudioResult : int{
    Ok = 0, NoDevice, BufferLost, InvalidCall, InvalidParam, PrioLevelNeeded, ControlUnavailable, OutOfMemory,
};
const char* AudioResultText(AudioResult r);

constexpr std::uint32_t kAudioOutputRate = 44100;
constexpr std::uint32_t kAudioOutputChannels = 2;

struct AudioDevice;
struct AudioBuffer;

// Capabilities a buffer is created with. A control a buffer lacks fails with
// ControlUnavailable and changes nothing.
constexpr std::uint32_t kAudioPrimary = 0x1;
constexpr std::uint32_t kAudioCtrlFrequency = 0x2;
constexpr std::uint32_t kAudioCtrlPan = 0x4;
constexpr std::uint32_t kAudioCtrlVolume = 0x8;

struct AudioFormat {
  std::uint16_t channels = 2;
  std::uint16_t bits = 16;
  std::uint32_t rate = kAudioOutputRate;
};

struct AudioBufferDesc {
  std::uint32_t caps = 0;
  std::uint32_t bytes = 0;  // ignored for the primary buffer
  AudioFormat format;       // secondary buffers are 16-bit, mono or stereo
};

struct AudioDeviceCaps {
  bool primary16Bit = true;
  bool primaryStereo = true;
};

// Status bits.
constexpr std::uint32_t kAudioPlaying = 0x1;
constexpr std::uint32_t kAudioLooping = 0x4;

// Volume in hundredths of a decibel, kAudioVolumeMin (silent) to 0; pan from
// kAudioPanLeft to kAudioPanRight, each side attenuated alone.
constexpr std::int32_t kAudioVolumeMin = -10000;
constexpr std::int32_t kAudioPanLeft = -10000;
constexpr std::int32_t kAudioPanRight = 10000;
// Frequencies outside this range are refused and the old rate kept; 0 restores
// the buffer's own rate.
constexpr std::int32_t kAudioFrequencyMin = 100;
constexpr std::int32_t kAudioFrequencyMax = 200000;

// A lock hands out one or two regions (two when it wraps at the buffer's end).
struct AudioLock {
  void* first = nullptr;
  std::uint32_t firstBytes = 0;
  void* second = nullptr;
  std::uint32_t secondBytes = 0;
};

enum class AudioOutput {
  Speaker,  // the backend's audio output
  None,     // no output: the mixer runs only when RenderAudio is called
};

// One device at a time. Without an audio output the open fails with NoDevice.
AudioResult OpenAudioDevice(AudioDevice** out, AudioOutput output = AudioOutput::Speaker);
void CloseAudioDevice(AudioDevice* device);  // releases every buffer left
AudioResult GetAudioDeviceCaps(AudioDevice* device, AudioDeviceCaps* caps);

AudioResult CreateAudioBuffer(AudioDevice* device, const AudioBufferDesc& desc, AudioBuffer** out);
void ReleaseAudioBuffer(AudioBuffer* buffer);
AudioResult SetAudioFormat(AudioBuffer* primary, const AudioFormat& format);

AudioResult PlayAudioBuffer(AudioBuffer* buffer, bool looping);
AudioResult StopAudioBuffer(AudioBuffer* buffer);  // keeps the position
AudioResult SetAudioPosition(AudioBuffer* buffer, std::uint32_t bytes);
AudioResult GetAudioPosition(AudioBuffer* buffer, std::uint32_t* play, std::uint32_t* write);
AudioResult GetAudioStatus(AudioBuffer* buffer, std::uint32_t* status);
AudioResult SetAudioVolume(AudioBuffer* buffer, std::int32_t hundredths);
AudioResult SetAudioPan(AudioBuffer* buffer, std::int32_t pan);
AudioResult SetAudioFrequency(AudioBuffer* buffer, std::int32_t hz);
AudioResult LockAudioBuffer(AudioBuffer* buffer, std::uint32_t offset, std::uint32_t bytes, AudioLock* lock);
AudioResult UnlockAudioBuffer(AudioBuffer* buffer, const AudioLock& lock);
AudioResult RestoreAudioBuffer(AudioBuffer* buffer);

// The mixer: adds every playing buffer into `frames` interleaved stereo frames at
// 44,100 Hz and advances their positions. Silence without a device.
void RenderAudio(AudioDevice* device, std::int16_t* out, std::uint32_t frames);

}  // namespace os

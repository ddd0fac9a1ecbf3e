// The software mixer and the buffers it plays, shared by both backends.
#include "os/sound.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "os/common/sound_backend.h"

namespace os {

// Mixes 16-bit PCM buffers into one interleaved stereo stream and lets callers create, steer and
// fill those buffers. The setters turn volume, pan and rate into ready-made gains and a
// fixed-point step under the device mutex. RenderAudio takes the same mutex, sums the playing
// buffers into a float mix, then clamps it to 16 bits. A device owns its buffers: closing it
// deletes those not yet released, so their pointers die with it. The thread inside RenderAudio is
// flagged, and calls that check the flag refuse to work there.
struct AudioBuffer {
  AudioDevice* device = nullptr;
  AudioBufferDesc desc;
  bool primary = false;
  std::vector<std::uint8_t> data;  // the PCM bytes, 16-bit samples
  std::uint32_t frames = 0;
  std::uint32_t block = 0;  // bytes a frame
  std::uint64_t pos = 0;    // 32.32 fixed point, in frames
  // Source frames to advance for one output frame, also 32.32; this default is exactly 1.0, which
  // means no resampling.
  std::uint64_t step = 1ull << 32;
  bool playing = false;
  bool looping = false;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  std::int32_t rate = 0;
  // Linear factors that UpdateGains derives from volume and pan. The mixer reads only these, so a
  // change to either field must be followed by a recompute.
  float gain_l = 1.0f;
  float gain_r = 1.0f;
  // A lock hands out a staging copy that the unlock writes back, so the mixer
  // never reads bytes while a caller writes them.
  bool locked = false;
  // Where the first staged byte belongs in data; the unlock needs it to repeat the split at the
  // buffer's end.
  std::uint32_t lock_offset = 0;
  std::vector<std::uint8_t> staging;
};

struct AudioDevice {
  // Recursive, so that a crash report taken inside a buffer call on this
  // thread can still shut sound down.
  std::recursive_mutex mutex;
  // Owning pointers, walked by the mixer, so changes to the list need the mutex.
  std::vector<AudioBuffer*> buffers;
  AudioOutput output = AudioOutput::Speaker;
  // Interleaved left and right sums. It grows to the largest request so far and is kept between
  // passes, so a steady callback size does not allocate.
  std::vector<float> mix;
};

namespace {
std::atomic<AudioDevice*> g_device{nullptr};

float Attenuation(std::int32_t hundredths) {
  // The floor means true silence, where the formula would still leave a tiny gain.
  if (hundredths <= kAudioVolumeMin) return 0.0f;
  // Hundredths of a decibel to an amplitude ratio: -600 is -6 dB, so 10^(-0.3), or about 0.5.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void UpdateGains(AudioBuffer* b) {
  const float v = Attenuation(b->volume);
  // Pan only ever quietens the far side. With pan 600 the left gets Attenuation(-600), about 0.5,
  // while the right gets min(0, 600) = 0, a factor of 1.
  b->gain_l = v * Attenuation(std::min(0, -b->pan));
  b->gain_r = v * Attenuation(std::min(0, b->pan));
}

void UpdateStep(AudioBuffer* b) {
  // Widened before the shift, which would overflow 32 bits. A rate of half the output rate gives
  // 0x80000000, a step of 0.5.
  b->step = (static_cast<std::uint64_t>(b->rate) << 32) / kAudioOutputRate;
  // MixBuffer divides by the step, so zero must not reach it.
  if (b->step == 0) b->step = 1;
}

inline float Sample(const std::int16_t* s, std::uint32_t i) { return static_cast<float>(s[i]); }

// Adds one buffer into the mix; stops a one-shot at its end.
void MixBuffer(AudioBuffer* b, float* mix, std::uint32_t frames) {
  // With no frames, end would be 0 and the modulo in the loop would divide by zero.
  if (b->frames == 0) {
    b->playing = false;
    return;
  }
  const std::uint64_t end = static_cast<std::uint64_t>(b->frames) << 32;
  const auto* s = reinterpret_cast<const std::int16_t*>(b->data.data());
  const bool stereo = b->desc.format.channels == 2;
  const float gl = b->gain_l, gr = b->gain_r;
  const std::uint64_t step = b->step;
  std::uint64_t pos = b->pos;
  std::uint32_t i = 0;
  while (i < frames) {
    if (pos >= end) {
      if (!b->looping) {
        b->playing = false;
        // Rewound so that the next play of a finished one-shot starts at its beginning.
        pos = 0;
        break;
      }
      // The modulo keeps the overshoot: position 100.5 in a 100-frame loop becomes 0.5, so looping
      // does not drift in time.
      pos %= end;
    }
    // Frames left before the end of the buffer at this step.
    std::uint64_t left = (end - pos + step - 1) / step;
    // The division above rounds up because a partial step still yields a frame: 1.5 frames left at
    // step 1.0 gives two, both starting before the end. As pos is below end here, run is at least
    // 1 and the loop advances.
    std::uint32_t run = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, frames - i));
    float* m = mix + 2 * i;
    // At the output's own rate and on a whole frame there is nothing to interpolate, so samples
    // are scaled and added directly. A fractional position left by an earlier rate must take the
    // other path.
    if (step == (1ull << 32) && (pos & 0xFFFFFFFFu) == 0) {
      std::uint32_t idx = static_cast<std::uint32_t>(pos >> 32);
      if (stereo) {
        const std::int16_t* p = s + 2 * idx;
        for (std::uint32_t k = 0; k < run; ++k) {
          m[2 * k] += p[2 * k] * gl;
          m[2 * k + 1] += p[2 * k + 1] * gr;
        }
      } else {
        const std::int16_t* p = s + idx;
        for (std::uint32_t k = 0; k < run; ++k) {
          m[2 * k] += p[k] * gl;
          m[2 * k + 1] += p[k] * gr;
        }
      }
      pos += static_cast<std::uint64_t>(run) << 32;
    } else {
      const std::uint32_t last = b->frames - 1;
      for (std::uint32_t k = 0; k < run; ++k) {
        const std::uint32_t idx = static_cast<std::uint32_t>(pos >> 32);
        // The last frame has no right-hand neighbour. A loop blends towards frame 0 for a smooth
        // seam, and a one-shot repeats the frame, so nothing past the data is read.
        const std::uint32_t nxt = idx < last ? idx + 1 : (b->looping ? 0 : idx);
        // The low 32 bits as a fraction of a frame. Position 2.25 between samples 100 and 200
        // gives 100 + 100 * 0.25 = 125.
        const float f = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        if (stereo) {
          const float l = Sample(s, 2 * idx) + (Sample(s, 2 * nxt) - Sample(s, 2 * idx)) * f;
          const float r = Sample(s, 2 * idx + 1) + (Sample(s, 2 * nxt + 1) - Sample(s, 2 * idx + 1)) * f;
          m[2 * k] += l * gl;
          m[2 * k + 1] += r * gr;
        } else {
          const float v = Sample(s, idx) + (Sample(s, nxt) - Sample(s, idx)) * f;
          m[2 * k] += v * gl;
          m[2 * k + 1] += v * gr;
        }
        pos += step;
      }
    }
    i += run;
  }
  b->pos = pos;
}

// Set while this thread runs the mixer: the output's own thread. A crash report
// taken there must not close the output it runs on, nor touch the buffers.
thread_local bool t_in_render = false;

// Reads the buffer, so the pointer must not have been released already.
bool Valid(AudioBuffer* b) { return b && b->device && !t_in_render; }
}  // namespace

const char* AudioResultText(AudioResult r) {
  switch (r) {
    case AudioResult::Ok: return "ok";
    case AudioResult::NoDevice: return "no audio device";
    case AudioResult::BufferLost: return "buffer lost";
    case AudioResult::InvalidCall: return "invalid call";
    case AudioResult::InvalidParam: return "invalid parameter";
    case AudioResult::PrioLevelNeeded: return "priority level needed";
    case AudioResult::ControlUnavailable: return "control unavailable";
    case AudioResult::OutOfMemory: return "out of memory";
  }
  return "unknown";
}

AudioResult OpenAudioDevice(AudioDevice** out, AudioOutput output) {
  if (!out) return AudioResult::InvalidParam;
  *out = nullptr;
  // One device at a time: a second open fails until the first is closed.
  if (g_device.load()) return AudioResult::InvalidCall;
  auto* d = new (std::nothrow) AudioDevice;
  if (!d) return AudioResult::OutOfMemory;
  d->output = output;
  if (output == AudioOutput::Speaker) {
    // The output pulls RenderAudio as soon as it runs, so it sees a whole device.
    AudioResult r = detail::OpenAudioOutput(d);
    if (r != AudioResult::Ok) {
      delete d;
      return r;
    }
  }
  g_device.store(d);
  *out = d;
  return AudioResult::Ok;
}

void CloseAudioDevice(AudioDevice* device) {
  if (!device || t_in_render) return;
  // The output is detached first because its callback walks the buffers that are deleted below.
  if (device->output == AudioOutput::Speaker) detail::CloseAudioOutput(device);
  AudioDevice* expected = device;
  // Clears the global only if it still names this device.
  g_device.compare_exchange_strong(expected, nullptr);
  {
    // The inner scope releases the lock before the delete destroys the mutex itself.
    std::lock_guard<std::recursive_mutex> lock(device->mutex);
    for (AudioBuffer* b : device->buffers) delete b;
    device->buffers.clear();
  }
  delete device;
}

AudioResult GetAudioDeviceCaps(AudioDevice* device, AudioDeviceCaps* caps) {
  if (!device) return AudioResult::NoDevice;
  if (!caps) return AudioResult::InvalidParam;
  *caps = AudioDeviceCaps{};
  return AudioResult::Ok;
}

AudioResult CreateAudioBuffer(AudioDevice* device, const AudioBufferDesc& desc, AudioBuffer** out) {
  if (!out) return AudioResult::InvalidParam;
  *out = nullptr;
  if (!device || t_in_render) return AudioResult::NoDevice;
  // A primary buffer holds settings but no samples, so its format and size are not checked and it
  // gets no data.
  const bool primary = desc.caps & kAudioPrimary;
  if (!primary) {
    if (desc.format.bits != 16 || (desc.format.channels != 1 && desc.format.channels != 2))
      return AudioResult::InvalidParam;
    if (desc.format.rate < static_cast<std::uint32_t>(kAudioFrequencyMin) ||
        desc.format.rate > static_cast<std::uint32_t>(kAudioFrequencyMax))
      return AudioResult::InvalidParam;
    const std::uint32_t block = desc.format.channels * 2u;
    // At least one whole frame, so frames is never 0 for a sample buffer and GetAudioPosition can
    // divide by it.
    if (desc.bytes < block || desc.bytes > (1u << 30)) return AudioResult::InvalidParam;
  }
  auto* b = new (std::nothrow) AudioBuffer;
  if (!b) return AudioResult::OutOfMemory;
  b->desc = desc;
  b->primary = primary;
  if (!primary) {
    b->block = desc.format.channels * 2u;
    // A trailing partial frame is not played: 10 bytes of 16-bit stereo make 2 frames.
    b->frames = desc.bytes / b->block;
    try {
      // Rounded up to whole 16-bit samples so the mixer reads aligned values.
      b->data.assign((desc.bytes + 1u) & ~1u, 0);
    } catch (const std::bad_alloc&) {
      delete b;
      return AudioResult::OutOfMemory;
    }
    b->rate = static_cast<std::int32_t>(desc.format.rate);
    UpdateStep(b);
  }
  b->device = device;
  std::lock_guard<std::recursive_mutex> lock(device->mutex);
  // Registered last, so the mixer can only meet a fully built buffer.
  device->buffers.push_back(b);
  *out = b;
  return AudioResult::Ok;
}

void ReleaseAudioBuffer(AudioBuffer* buffer) {
  if (!Valid(buffer)) return;
  AudioDevice* d = buffer->device;
  {
    // Taking the mutex waits out a running mix pass. Once unlinked, the buffer is out of the
    // mixer's reach and can be deleted without the lock.
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    auto it = std::find(d->buffers.begin(), d->buffers.end(), buffer);
    if (it != d->buffers.end()) d->buffers.erase(it);
  }
  delete buffer;
}

AudioResult SetAudioFormat(AudioBuffer* primary, const AudioFormat& format) {
  if (!Valid(primary)) return AudioResult::InvalidCall;
  if (!primary->primary) return AudioResult::InvalidCall;
  if ((format.channels != 1 && format.channels != 2) || (format.bits != 8 && format.bits != 16) || format.rate == 0)
    return AudioResult::InvalidParam;
  std::lock_guard<std::recursive_mutex> lock(primary->device->mutex);
  // Only recorded: the mixer skips primary buffers, so this does not change the output's rate or
  // layout.
  primary->desc.format = format;
  return AudioResult::Ok;
}

AudioResult PlayAudioBuffer(AudioBuffer* buffer, bool looping) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  // The position is left alone, so play after stop resumes where it halted, and play on a running
  // buffer only updates the looping choice.
  buffer->playing = true;
  buffer->looping = looping;
  return AudioResult::Ok;
}

AudioResult StopAudioBuffer(AudioBuffer* buffer) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  buffer->playing = false;
  return AudioResult::Ok;
}

AudioResult SetAudioPosition(AudioBuffer* buffer, std::uint32_t bytes) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  if (buffer->primary) return AudioResult::InvalidCall;
  if (bytes >= buffer->desc.bytes) return AudioResult::InvalidParam;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  // Rounds down to a whole frame and drops the fraction: byte 10 with 4-byte frames lands on frame
  // 2.
  buffer->pos = static_cast<std::uint64_t>(bytes / buffer->block) << 32;
  return AudioResult::Ok;
}

AudioResult GetAudioPosition(AudioBuffer* buffer, std::uint32_t* play, std::uint32_t* write) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  if (buffer->primary) {
    if (play) *play = 0;
    if (write) *write = 0;
    return AudioResult::Ok;
  }
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  std::uint32_t frame = static_cast<std::uint32_t>(buffer->pos >> 32);
  // The mixer wraps or rewinds only when it next needs a frame, so between passes the position can
  // sit at or past the end. That reads as the start.
  if (frame >= buffer->frames) frame = 0;
  if (play) *play = frame * buffer->block;
  if (write) {
    // The write cursor leads by one output callback and wraps: frame 900 of 1000 with 256 ahead
    // gives 1156 % 1000 = 156.
    const std::uint64_t ahead = frame + static_cast<std::uint64_t>(detail::AudioOutputFrames());
    *write = static_cast<std::uint32_t>(ahead % buffer->frames) * buffer->block;
  }
  return AudioResult::Ok;
}

AudioResult GetAudioStatus(AudioBuffer* buffer, std::uint32_t* status) {
  if (!status) return AudioResult::InvalidParam;
  *status = 0;
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  if (buffer->playing) *status = kAudioPlaying | (buffer->looping ? kAudioLooping : 0u);
  return AudioResult::Ok;
}

AudioResult SetAudioVolume(AudioBuffer* buffer, std::int32_t hundredths) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  if (!(buffer->desc.caps & kAudioCtrlVolume)) return AudioResult::ControlUnavailable;
  if (hundredths < kAudioVolumeMin || hundredths > 0) return AudioResult::InvalidParam;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  buffer->volume = hundredths;
  UpdateGains(buffer);
  return AudioResult::Ok;
}

AudioResult SetAudioPan(AudioBuffer* buffer, std::int32_t pan) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  if (!(buffer->desc.caps & kAudioCtrlPan)) return AudioResult::ControlUnavailable;
  if (pan < kAudioPanLeft || pan > kAudioPanRight) return AudioResult::InvalidParam;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  buffer->pan = pan;
  UpdateGains(buffer);
  return AudioResult::Ok;
}

AudioResult SetAudioFrequency(AudioBuffer* buffer, std::int32_t hz) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  if (!(buffer->desc.caps & kAudioCtrlFrequency) || buffer->primary) return AudioResult::ControlUnavailable;
  if (hz != 0 && (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax)) return AudioResult::InvalidParam;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  // Zero restores the rate the buffer was created with.
  buffer->rate = hz == 0 ? static_cast<std::int32_t>(buffer->desc.format.rate) : hz;
  UpdateStep(buffer);
  return AudioResult::Ok;
}

AudioResult LockAudioBuffer(AudioBuffer* buffer, std::uint32_t offset, std::uint32_t bytes, AudioLock* out) {
  if (!out) return AudioResult::InvalidParam;
  *out = AudioLock{};
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  if (buffer->primary) return AudioResult::PrioLevelNeeded;
  // Asked before the range and lock-state checks, so a backend fault takes precedence over those
  // errors.
  const AudioResult fault = detail::BackendLockResult();
  if (fault != AudioResult::Ok) return fault;
  const std::uint32_t size = buffer->desc.bytes;
  if (bytes == 0 || bytes > size || offset >= size) return AudioResult::InvalidParam;
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  if (buffer->locked) return AudioResult::InvalidCall;
  // A range may run past the end and wrap. Size 1000, offset 900 and 300 bytes give a first part
  // of 100 and a second of 200 from the buffer's start.
  const std::uint32_t first = std::min(bytes, size - offset);
  try {
    buffer->staging.resize(bytes);
  } catch (const std::bad_alloc&) { return AudioResult::OutOfMemory; }
  // The current bytes are copied in because the unlock writes the whole range back, including what
  // the caller left untouched.
  std::memcpy(buffer->staging.data(), buffer->data.data() + offset, first);
  if (bytes > first) std::memcpy(buffer->staging.data() + first, buffer->data.data(), bytes - first);
  buffer->locked = true;
  buffer->lock_offset = offset;
  out->first = buffer->staging.data();
  out->firstBytes = first;
  if (bytes > first) {
    out->second = buffer->staging.data() + first;
    out->secondBytes = bytes - first;
  }
  return AudioResult::Ok;
}

AudioResult UnlockAudioBuffer(AudioBuffer* buffer, const AudioLock& l) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  const AudioResult fault = detail::BackendUnlockResult();
  std::lock_guard<std::recursive_mutex> lock(buffer->device->mutex);
  if (!buffer->locked) return AudioResult::InvalidCall;
  // Cleared before the remaining checks, so a failed unlock also ends the lock; the staged bytes
  // are then dropped and the old sound stays.
  buffer->locked = false;
  if (fault != AudioResult::Ok) return fault;
  if (l.first != buffer->staging.data()) return AudioResult::InvalidParam;
  const std::uint32_t size = buffer->desc.bytes;
  // The length comes from the staging copy, not from the byte counts in the caller's struct, so
  // the full locked range is written.
  const std::uint32_t total = static_cast<std::uint32_t>(buffer->staging.size());
  const std::uint32_t first = std::min(total, size - buffer->lock_offset);
  std::memcpy(buffer->data.data() + buffer->lock_offset, buffer->staging.data(), first);
  if (total > first) std::memcpy(buffer->data.data(), buffer->staging.data() + first, total - first);
  return AudioResult::Ok;
}

AudioResult RestoreAudioBuffer(AudioBuffer* buffer) {
  if (!Valid(buffer)) return AudioResult::InvalidCall;
  return AudioResult::Ok;  // memory buffers are never lost
}

void RenderAudio(AudioDevice* device, std::int16_t* out, std::uint32_t frames) {
  if (!out || frames == 0) return;
  if (!device) {
    // Four bytes a frame: two 16-bit samples of silence.
    std::memset(out, 0, frames * 4u);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(device->mutex);
  t_in_render = true;
  if (device->mix.size() < frames * 2u) device->mix.resize(frames * 2u);
  float* mix = device->mix.data();
  // MixBuffer adds to what is there, so the last pass must be wiped first.
  std::fill(mix, mix + frames * 2u, 0.0f);
  for (AudioBuffer* b : device->buffers)
    if (b->playing && !b->primary) MixBuffer(b, mix, frames);
  for (std::uint32_t i = 0; i < frames * 2u; ++i) {
    float v = mix[i];
    // Clamped before the cast, since converting an out-of-range float to an integer is undefined.
    // Loud sums flatten at the limits instead of wrapping.
    v = v < -32768.0f ? -32768.0f : (v > 32767.0f ? 32767.0f : v);
    // The cast truncates towards zero, so half is added away from zero to round: 2.6 becomes 3 and
    // -2.6 becomes -3.
    out[i] = static_cast<std::int16_t>(v < 0 ? v - 0.5f : v + 0.5f);
  }
  t_in_render = false;
}

namespace detail {
AudioDevice* CurrentAudioDevice() { return g_device.load(); }
}  // namespace detail

}  // namespace os

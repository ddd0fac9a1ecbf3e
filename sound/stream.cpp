// Streaming channels over a memory source, their tick refill, and the WAV front end.
#include "sound/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "os/message_box.h"
#include "platform/file_io.h"
#include "sound/wav.h"

namespace {
// Plays PCM from memory through a looping device buffer used as a ring. PlayStream creates the
// buffer, fills it once and starts it; RefillStream must then run before a whole buffer has
// played, and overwrites the bytes heard since its last run with the next source bytes.
// PlayStreamRecord and PlayWav unpack a header and end in PlayStream, or in LoadVoice for voice
// handles. The shared state is the SoundChannel: fillPos is where the source is read next,
// writeCursor where the ring is written next, and playPos tracks what has been heard.
int Result(os::AudioResult r) { return SoundDeviceError(r); }

// Channel 0 is refused too; valid numbers start at 1.
bool ValidChannel(int channel) { return channel >= 1 && channel < kSoundChannelCount; }

void MessageBoxText(const char* text) {
  os::BoxStyle style;
  style.buttons = os::BoxButtons::Ok;
  os::MessageBox(text, "Message", style);
}

// Writes n bytes of the source from fillPos at writeCursor, by the segment and
// loop rule; `prime` is the first fill, whose end countdown is the sound's length.
// Answers whether every write went through.
bool FillFromSource(SoundChannel& c, int channel, std::uint32_t n, std::uint32_t size, bool prime) {
  bool ok = true;
  auto write = [&](const std::uint8_t* src, std::uint32_t bytes) {
    while (bytes > 0) {
      // A piece stops at the ring's end, so a locked region never runs past the buffer.
      std::uint32_t piece = std::min(bytes, size - c.writeCursor);
      // A failed write does not stop the fill: the cursors still advance, and the failure shows
      // only in the result.
      ok &= WriteStreamBuffer(channel, src, c.writeCursor, piece) == kSoundOk;
      if (src) src += piece;
      bytes -= piece;
      c.writeCursor = (c.writeCursor + piece) % size;
    }
  };
  const std::uint32_t end = c.segStart + c.segLength;
  // The comparison is strict: a fill landing exactly on the segment's end takes the path below,
  // which marks the end or enters the loop at once.
  if (c.fillPos + n < end) {
    write(c.source + c.fillPos, n);
    c.fillPos += n;
    return ok;
  }
  const std::uint32_t r = end > c.fillPos ? end - c.fillPos : 0;
  if (r) write(c.source + c.fillPos, r);
  c.fillPos += r;
  std::uint32_t rest = n - r;
  // Without a loop the remainder becomes silence. Later fills come here with r at 0 and keep
  // writing silence over old sound until the countdown runs out.
  if (c.loopLength == 0) {
    write(nullptr, rest);
    if (!(c.flags & kSoundSourceEnded)) {
      c.flags |= kSoundSourceEnded;
      // After a refill the last source bytes lie just behind the play cursor, so up to a whole
      // buffer must play before they are heard. After the first fill playback starts at 0, so the
      // length itself is enough.
      c.endCountdown = prime ? c.segLength : size;
    }
    return ok;
  }
  // The source plays through to its end once; from here on only the loop range is the segment.
  c.segStart = c.fillPos = c.loopStart;
  c.segLength = c.loopLength;
  const std::uint32_t loopEnd = c.loopStart + c.loopLength;
  // A loop shorter than the remainder is repeated: with 2500 bytes to fill and a loop of 1000, it
  // writes 1000, 1000 and 500, leaving fillPos 500 into the loop.
  while (rest > 0) {
    std::uint32_t take = std::min(rest, loopEnd - c.fillPos);
    write(c.source + c.fillPos, take);
    c.fillPos += take;
    rest -= take;
    if (c.fillPos >= loopEnd) c.fillPos = c.loopStart;
  }
  return ok;
}

// Moves a position past the segment's end back into it (or onto its end without a loop).
std::uint32_t WrapIntoSegment(const SoundChannel& c, std::uint64_t pos) {
  // Summed in 64 bits so that large positions cannot overflow. With a segment of 30000 bytes from
  // 20000, position 50500 becomes 20500.
  const std::uint64_t end = static_cast<std::uint64_t>(c.segStart) + c.segLength;
  if (pos < end) return static_cast<std::uint32_t>(pos);
  if (c.loopLength == 0 || c.segLength == 0) return c.segLength;
  return static_cast<std::uint32_t>(c.segStart + (pos - end) % c.segLength);
}
}  // namespace

std::uint32_t StreamBufferSize(std::uint16_t flags) {
  return (flags & kSoundStereo) ? kStreamBufferStereo : kStreamBufferMono;
}

int PlayStream(int channel, const void* source, std::uint32_t length, std::uint32_t loopStart, std::uint32_t loopLength,
               std::uint16_t flags, std::uint32_t rate, int volume, int pan) {
  if (!SoundEngine.SoundDevice || length == 0 || !ValidChannel(channel) || !source) return kSoundFail;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (c.buffer) StopSound(channel);
  // A loop that leaves the source would read past it: it plays once instead.
  if (loopLength && (loopStart >= length || loopLength > length - loopStart)) loopStart = loopLength = 0;
  const std::uint32_t size = StreamBufferSize(flags);
  os::AudioBufferDesc desc;
  desc.caps = ((flags & kSoundCtrlPan) ? os::kAudioCtrlPan : 0u) |
              ((flags & kSoundCtrlFrequency) ? os::kAudioCtrlFrequency : 0u) |
              ((flags & kSoundCtrlVolume) ? os::kAudioCtrlVolume : 0u);
  desc.bytes = size;
  desc.format.channels = (flags & kSoundStereo) ? 2 : 1;
  desc.format.bits = 16;
  desc.format.rate = rate;
  SoundLock();
  os::AudioBuffer* b = nullptr;
  os::AudioResult r = os::CreateAudioBuffer(SoundEngine.SoundDevice, desc, &b);
  if (r != os::AudioResult::Ok) {
    SoundUnlock();
    return Result(r);
  }
  // Set before the first write, because WriteStreamBuffer and PrimeStream look the buffer up in
  // the channel.
  c.buffer = b;
  int fill = WriteStreamBuffer(channel, nullptr, 0, size);
  if (flags & kSoundCtrlPan) (void)SetSoundPan(channel, pan);
  (void)SetSoundVolume(channel, volume);
  if (flags & kSoundCtrlFrequency) (void)SetSoundFrequency(channel, static_cast<int>(rate));
  (void)os::SetAudioPosition(b, 0);
  // The fields from here on must be set before priming: PrimeStream takes the ring size from the
  // flags, and the fill reads the source, segment and loop.
  c.flags = flags;
  // Only the pointer is kept, and refills read through it, so the memory must outlive the
  // playback.
  c.source = static_cast<const std::uint8_t*>(source);
  c.sourceLength = length;
  c.fillPos = c.writeCursor = c.segStart = 0;
  c.segLength = length;
  c.loopStart = loopStart;
  c.loopLength = loopLength;
  c.playPos = c.cuePrevPos = 0;
  c.endCountdown = 0;
  // FinishStream calls ReleaseStream only for a nonzero chunk; channels 5 and 6 keep the value
  // they already hold.
  if (channel != 5 && channel != 6) c.chunk = 0;
  if (fill == 0) {
    // A longer source fills the ring in one write, and writeCursor stays 0 because a full turn
    // ends where it began. A shorter or equal one needs the end and loop handling of PrimeStream.
    if (length > size) {
      fill = WriteStreamBuffer(channel, c.source, 0, size);
      c.fillPos = size;
    } else {
      fill = PrimeStream(channel, size);
    }
  }
  if (fill != 0) {
    os::ReleaseAudioBuffer(b);
    c.buffer = nullptr;
    SoundUnlock();
    return kSoundFail;
  }
  (void)os::PlayAudioBuffer(b, true);
  c.flags |= kSoundStarted;
  SoundUnlock();
  return kSoundOk;
}

int PlayStreamRecord(int channel, const void* record, std::uint32_t bytes, int volume, int pan) {
  if (!record || bytes < 16) return kSoundFail;
  std::uint32_t head[4];
  std::memcpy(head, record, sizeof head);
  // The header's length is cut to what follows its 16 bytes: 5000 claimed in a record of 1000
  // bytes gives 984. PlayStream then drops a loop that no longer fits.
  const std::uint32_t length = std::min(head[1], bytes - 16);
  return PlayStream(channel, static_cast<const std::uint8_t*>(record) + 16, length, head[2], head[3],
                    static_cast<std::uint16_t>(head[0]), 22050, volume, pan);
}

int PlayWav(int handle, const void* wav, std::uint32_t wav_bytes, int volume, int pan, std::uint16_t flags) {
  WavImage w;
  if (!ReadWavImage(wav, wav_bytes, &w)) return 0;
  // Only 8- and 16-bit PCM can become the 16-bit buffers the device plays.
  if (w.bits != 8 && w.bits != 16) return 0;
  flags |= kSoundCtrlPan | kSoundCtrlVolume;
  // The channel count is derived from the frame size: 4 bytes at 16 bits or 2 bytes at 8 bits
  // means stereo.
  const bool stereo = w.bits == 16 ? w.blockAlign == 4 : w.blockAlign == 2;
  flags = static_cast<std::uint16_t>((flags & ~kSoundChannelMask) | (stereo ? kSoundStereo : kSoundMono) | kSound16Bit);
  const std::uint8_t* samples = w.samples;
  std::uint32_t bytes = w.samples ? w.sampleBytes : 0;
  std::uint32_t loopStart = w.loopStart, loopLength = w.loopLength;
  std::unique_ptr<std::uint8_t[]> widened;
  if (w.bits == 8 && bytes > 0) {
    // 8-bit data is widened at load: twice the bytes, twice the loop positions.
    if (handle & kVoiceHandle) {
      widened.reset(new std::uint8_t[static_cast<std::size_t>(bytes) * 2]);
      for (std::uint32_t i = 0; i < bytes; ++i) {
        // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        std::int16_t s = static_cast<std::int16_t>((samples[i] - 128) * 256);
        std::memcpy(widened.get() + 2 * i, &s, 2);
      }
      samples = widened.get();
      bytes *= 2;
      loopStart *= 2;
      loopLength *= 2;
    } else {
      return kSoundFail;  // a channel keeps its source: it cannot own a widened copy
    }
  }
  if (handle & kVoiceHandle) {
    if (w.hasLoop) flags |= kSoundLoop;
    // The low byte of the handle is the voice number. A voice is told only that it loops, while a
    // channel gets the loop's byte range.
    return LoadVoice(handle & 0xFF, samples, bytes, flags, w.rate);
  }
  return PlayStream(handle, samples, bytes, w.hasLoop ? loopStart : 0, w.hasLoop ? loopLength : 0, flags, w.rate,
                    volume, pan);
}

int LoadWavToVoice(int voice, const void* wav, std::uint32_t wav_bytes, std::uint16_t flags) {
  return PlayWav(voice | kVoiceHandle, wav, wav_bytes, 0, 0, flags);
}

void RefillStream(int channel) {
  if (!ValidChannel(channel)) return;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (!c.buffer || !c.source) return;
  const std::uint32_t size = StreamBufferSize(c.flags);
  std::uint32_t play = 0;
  if (os::GetAudioPosition(c.buffer, &play, nullptr) != os::AudioResult::Ok) play = 0;
  if (play == c.writeCursor) return;
  // The bytes played since the last refill, across the ring's end if needed. In mono, writeCursor
  // 43000 and play 1000 give 44100 - 42000 = 2100.
  std::uint32_t n = play > c.writeCursor ? play - c.writeCursor : size - (c.writeCursor - play);
  // Multiples of 16 keep whole sample frames together. Of 2100 bytes 2096 are refilled now, and
  // the other 4 count in the next tick.
  n &= ~15u;
  if (n == 0) return;
  c.playPos = WrapIntoSegment(c, static_cast<std::uint64_t>(c.playPos) + n);
  if (c.flags & kSoundSourceEnded) {
    if (c.endCountdown <= n) {
      // Returns at once, since finishing may release the stream that the code below would write
      // to.
      FinishStream(channel);
      return;
    }
    c.endCountdown -= n;
  }
  FillFromSource(c, channel, n, size, false);
  // SetStreamCue sets this bit, so here it switches on the cue scan; repeating the source depends
  // on loopLength alone.
  if (c.flags & kSoundLoop) {
    if (c.playPos >= c.cuePrevPos) {
      // The last used index is fixed before callbacks run, so a cue that a callback sets beyond it
      // waits for a later tick. Position 0 counts as unset.
      int highest = -1;
      for (int i = 0; i < kCueCount; ++i)
        if (c.cuePos[i]) highest = i;
      for (int i = 0; i <= highest; ++i)
        if (c.cuePos[i] > c.cuePrevPos && c.cuePos[i] < c.playPos && c.cueCallback[i]) c.cueCallback[i](c.playPos);
    }
    c.cuePrevPos = c.playPos;
  }
}

int PrimeStream(int channel, std::uint32_t bytes) {
  if (!ValidChannel(channel)) return kSoundFail;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (!c.buffer || !c.source) return kSoundFail;
  const std::uint32_t size = StreamBufferSize(c.flags);
  const bool ok = FillFromSource(c, channel, std::min(bytes, size), size, true);
  c.writeCursor = 0;
  return ok ? kSoundOk : kSoundFail;
}

void FinishStream(int channel) {
  if (!ValidChannel(channel)) return;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (!c.buffer) return;
  (void)os::StopAudioBuffer(c.buffer);
  // With a zero chunk the stopped buffer stays on the channel, and the next PlayStream there calls
  // StopSound first.
  if (c.chunk != 0) ReleaseStream(channel);
}

int WriteStreamBuffer(int channel, const void* source, std::uint32_t offset, std::uint32_t bytes) {
  if (!ValidChannel(channel) || !SoundEngine.SoundChannels[channel].buffer) return kSoundFail;
  if (bytes == 0) return kSoundOk;
  os::AudioBuffer* b = SoundEngine.SoundChannels[channel].buffer;
  os::AudioLock lock;
  os::AudioResult r = os::LockAudioBuffer(b, offset, bytes, &lock);
  if (r != os::AudioResult::Ok) {
    switch (r) {
      case os::AudioResult::BufferLost: MessageBoxText("DSERR_BUFFERLOST"); break;
      case os::AudioResult::InvalidCall: MessageBoxText(" DSERR_INVALIDCALL"); break;
      // Returns without a second try, which would pass the same arguments again; the other errors
      // get one restore and one more lock.
      case os::AudioResult::InvalidParam: MessageBoxText("DSERR_INVALIDPARAM"); return Result(r);
      case os::AudioResult::PrioLevelNeeded: MessageBoxText("DSERR_PRIOLEVELNEEDED"); break;
      default: break;
    }
    (void)os::RestoreAudioBuffer(b);
    r = os::LockAudioBuffer(b, offset, bytes, &lock);
    if (r != os::AudioResult::Ok) return Result(r);
  }
  const auto* src = static_cast<const std::uint8_t*>(source);
  if (src) {
    std::memcpy(lock.first, src, lock.firstBytes);
    // The locked region may come in two parts; the second continues the source where the first
    // ended.
    if (lock.second) std::memcpy(lock.second, src + lock.firstBytes, lock.secondBytes);
  } else {
    // A null source means silence, which is zero in 16-bit samples.
    std::memset(lock.first, 0, lock.firstBytes);
    if (lock.second) std::memset(lock.second, 0, lock.secondBytes);
  }
  r = os::UnlockAudioBuffer(b, lock);
  if (r != os::AudioResult::Ok) {
    MessageBoxText("unlock err");
    return Result(r);
  }
  return kSoundOk;
}

std::uint32_t GetStreamPlayPosition(int channel) {
  if (!ValidChannel(channel)) return 0;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (!c.buffer) return 0;
  const std::uint32_t size = StreamBufferSize(c.flags);
  std::uint32_t play = 0;
  if (os::GetAudioPosition(c.buffer, &play, nullptr) != os::AudioResult::Ok) play = 0;
  // Adds what has played since the last refill without storing it, so asking does not disturb the
  // tick. Adding size first keeps the unsigned difference from going below zero.
  const std::uint32_t advance = (play + size - c.writeCursor) % size;
  std::uint32_t pos = WrapIntoSegment(c, static_cast<std::uint64_t>(c.playPos) + advance);
  if (c.loopLength == 0 && pos > c.segLength) pos = c.segLength;
  return pos;
}

int SetStreamCue(int channel, int index, std::uint32_t position, SoundCueCallback callback) {
  if (!ValidChannel(channel) || !SoundEngine.SoundChannels[channel].buffer || index < 0 || index >= kCueCount)
    return kSoundFail;
  SoundLock();
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  // The position is in source bytes, the unit of playPos, and the callback receives the current
  // playPos, not this value.
  c.cuePos[index] = position;
  c.cueCallback[index] = callback;
  c.flags |= kSoundLoop;
  SoundUnlock();
  return kSoundOk;
}

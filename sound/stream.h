// Streaming channels: a looping buffer of one second refilled every tick from a
// memory source with an optional loop, and the WAV front end of voices and channels.
#pragma once
#include <cstdint>

#include "sound/sound_engine.h"

constexpr std::uint32_t kStreamBufferMono = 44100;
constexpr std::uint32_t kStreamBufferStereo = 88200;

[[nodiscard]] int PlayStream(int channel, const void* source, std::uint32_t length, std::uint32_t loopStart,
                             std::uint32_t loopLength, std::uint16_t flags, std::uint32_t rate, int volume, int pan);
// A record {u32 flags, u32 length, u32 loopStart, u32 loopLength, PCM} of `bytes` bytes, at 22,050 Hz.
[[nodiscard]] int PlayStreamRecord(int channel, const void* record, std::uint32_t bytes, int volume, int pan);
[[nodiscard]] int PlayWav(int handle, const void* wav, std::uint32_t wav_bytes, int volume, int pan,
                          std::uint16_t flags);
// A voice loaded from a WAV file, not yet playing.
[[nodiscard]] int LoadWavToVoice(int voice, const void* wav, std::uint32_t wav_bytes, std::uint16_t flags);
void RefillStream(int channel);
int PrimeStream(int channel, std::uint32_t bytes);
void FinishStream(int channel);
[[nodiscard]] int WriteStreamBuffer(int channel, const void* source, std::uint32_t offset, std::uint32_t bytes);
std::uint32_t GetStreamPlayPosition(int channel);
[[nodiscard]] int SetStreamCue(int channel, int index, std::uint32_t position, SoundCueCallback callback);
// The buffer size of a channel with these flags.
std::uint32_t StreamBufferSize(std::uint16_t flags);

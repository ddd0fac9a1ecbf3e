// Music on the two music channels: a ring of decoded PCM per channel, refilled
// every tick from a ".MUZ" stream (or a raw ".PCM" file) and played as a looping stream.
#pragma once
#include <cstdint>

#include "sound/sound_engine.h"

constexpr std::uint32_t kMusicRingSize = 132300;
constexpr std::uint32_t kMusicReadArea = 16384;  // compressed input; decoded output follows it
constexpr std::uint32_t kMusicPcmChunk = 33075;
constexpr std::uint32_t kMusicPcmSilenced = 70;

[[nodiscard]] int PlayMusicFile(int channel, const char* name, std::uint32_t loopStart, std::uint32_t loopLength,
                                std::uint16_t flags, std::uint32_t rate, int volume);
void RefillMusicChannels();
void RefillMusicRing(int channel);
[[nodiscard]] int FillMusicRing(int channel, std::uint32_t bytes, int mode);
void DecodeMuzInto(int channel, std::uint8_t* destination, std::uint32_t bytes);
std::uint32_t TakeDecodedAudio(int channel, std::uint8_t* destination, std::uint32_t wanted, std::uint32_t available);
// The stream of a music channel: channel 6 uses stream 0, channel 5 stream 1.
int MusicStreamIndex(int channel);

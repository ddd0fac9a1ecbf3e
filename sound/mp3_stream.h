// The MPEG stream reader in front of the layer III decoder: input areas queued
// and unmasked, frame headers checked, whole frames assembled, counted and decoded.
#pragma once
#include <cstdint>

struct mpg123_handle_struct;

constexpr std::uint32_t kMp3InputAreaSize = 16384;
constexpr std::uint32_t kMp3FrameHalfSize = 2304;
constexpr std::uint32_t kMp3MinOutput = 4608;

struct Mp3InputArea {
  std::uint8_t data[kMp3InputAreaSize];
  std::uint32_t length;
  std::uint32_t readPos;
};

struct Mp3Stream {
  std::uint32_t queued;        // input bytes waiting in the queue
  std::int32_t frameSize;      // of the frame being assembled, 0 while waiting for a header
  std::int32_t prevFrameSize;  // -1 before the first frame
  std::uint32_t framesDecoded;
  std::uint32_t frameLimit;
  std::uint32_t nextArea;  // which of the two areas takes the next input
  Mp3InputArea* queue[2];  // first and last
  std::uint32_t queueCount;
  Mp3InputArea* areas;   // the stream's own two areas
  std::uint32_t header;  // the last frame header, as read (big-endian)
  std::uint8_t frame[2][kMp3FrameHalfSize];
  std::uint32_t half;
  bool inputEnded;  // the reader's last read came back short: no more input
  bool areaRanEmpty;
  mpg123_handle_struct* decoder;
};

// The streams and their input areas: start-up state and reset in one definition.
struct Mp3StreamTables {
  Mp3Stream Mp3Streams[2]{};  // channel 6 uses stream 0, channel 5 stream 1
  Mp3InputArea Mp3InputAreas[2][2]{};
};
extern Mp3StreamTables Mp3Tables;

struct Mp3FrameInfo {
  int version;  // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
  int bitrateKbps;
  int sampleRate;
  int channels;
  int padding;
  int frameBytes;  // the whole frame, header included
  int samples;     // per channel
};
// Checks a layer III header (sync, no free format, no reserved values) and sizes its frame.
[[nodiscard]] bool ParseMp3Header(std::uint32_t header, Mp3FrameInfo* info);
// The frames this decoder plays: MPEG-1 layer III at 44,100 Hz.
bool IsPlayableMp3Header(std::uint32_t header, Mp3FrameInfo* info);

// Sets up the decoder library once (at sound start) and ends it.
void InitMp3Decoders();
void DoneMp3Decoders();
// Back to the start-up state: no decoders, every stream and input area cleared.
void RenewMp3Streams();

void InitMp3Stream(int index, Mp3Stream& stream, std::uint32_t frameLimit);
// Answers -1 failure, 0 more frames may be ready, 1 feed more input, 2 the frames have ended.
[[nodiscard]] int DecodeMp3Frame(Mp3Stream& stream, const std::uint8_t* input, std::uint32_t inputBytes,
                                 std::uint8_t* output, std::uint32_t outputCapacity, std::uint32_t* outputBytes);
[[nodiscard]] bool QueueMp3Input(Mp3Stream& stream, const std::uint8_t* input, std::uint32_t bytes);
void RemoveMp3Buffer(Mp3Stream& stream);
std::uint32_t ReadMp3Header(Mp3Stream& stream);
std::uint8_t ReadMp3Byte(Mp3Stream& stream);

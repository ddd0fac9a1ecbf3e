// The MPEG stream reader: the queue of input areas, frame assembly and the
// one-frame-at-a-time decoding through libmpg123.
#include "sound/mp3_stream.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "platform/trace.h"
#include "sound/muz_format.h"

Mp3StreamTables Mp3Tables;

namespace {
bool g_library_ready = false;

constexpr int kBitrates[2][16] = {
    // MPEG-1 layer III
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    // MPEG-2 and 2.5 layer III
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr int kRates[3] = {44100, 48000, 32000};

mpg123_handle* NewDecoder() {
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return nullptr;
  // Whole frames come in one at a time: decode each at once, count every frame
  // (no info frame, no gapless trimming), and always give 44,100 Hz 16-bit stereo.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME | MPG123_FORCE_STEREO,
               0);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  return h;
}
}  // namespace

bool ParseMp3Header(std::uint32_t header, Mp3FrameInfo* info) {
  if ((header & 0xFFE00000u) != 0xFFE00000u) return false;
  const int versionBits = (header >> 19) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int layerBits = (header >> 17) & 3;    // 1 is layer III
  const int bitrateIndex = (header >> 12) & 15;
  const int rateIndex = (header >> 10) & 3;
  if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  if ((header & 3) == 2) return false;  // reserved emphasis
  Mp3FrameInfo f{};
  f.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
  f.bitrateKbps = kBitrates[f.version == 1 ? 0 : 1][bitrateIndex];
  f.sampleRate = kRates[rateIndex] / (f.version == 1 ? 1 : (f.version == 2 ? 2 : 4));
  f.padding = (header >> 9) & 1;
  f.channels = ((header >> 6) & 3) == 3 ? 1 : 2;
  f.samples = f.version == 1 ? 1152 : 576;
  f.frameBytes = (f.version == 1 ? 144000 : 72000) * f.bitrateKbps / f.sampleRate + f.padding;
  if (f.frameBytes <= 4 || f.frameBytes > static_cast<int>(kMp3FrameHalfSize)) return false;
  if (info) *info = f;
  return true;
}

bool IsPlayableMp3Header(std::uint32_t header, Mp3FrameInfo* info) {
  Mp3FrameInfo f;
  if (!ParseMp3Header(header, &f) || f.version != 1 || f.sampleRate != 44100) return false;
  if (info) *info = f;
  return true;
}

void InitMp3Decoders() {
  if (!g_library_ready) {
    mpg123_init();
    g_library_ready = true;
  }
  for (Mp3Stream& s : Mp3Tables.Mp3Streams)
    if (!s.decoder) s.decoder = reinterpret_cast<mpg123_handle_struct*>(NewDecoder());
}

void DoneMp3Decoders() {
  for (Mp3Stream& s : Mp3Tables.Mp3Streams) {
    if (s.decoder) {
      mpg123_close(reinterpret_cast<mpg123_handle*>(s.decoder));
      mpg123_delete(reinterpret_cast<mpg123_handle*>(s.decoder));
    }
    s.decoder = nullptr;
  }
}

void RenewMp3Streams() {
  DoneMp3Decoders();
  // The decoder library stays set up: it is ready once a process.
  Mp3Tables = Mp3StreamTables{};
}

void InitMp3Stream(int index, Mp3Stream& s, std::uint32_t frameLimit) {
  mpg123_handle_struct* decoder = s.decoder;
  std::memset(&s, 0, sizeof s);
  if (!decoder) {
    InitMp3Decoders();
    decoder = s.decoder ? s.decoder : reinterpret_cast<mpg123_handle_struct*>(NewDecoder());
  }
  s.decoder = decoder;
  s.areas = Mp3Tables.Mp3InputAreas[index & 1];
  s.areas[0].length = s.areas[0].readPos = 0;
  s.areas[1].length = s.areas[1].readPos = 0;
  s.frameLimit = frameLimit;
  s.prevFrameSize = -1;
  s.half = 0;
  if (decoder) {
    // A fresh feed forgets the previous stream and its bit reservoir.
    mpg123_close(reinterpret_cast<mpg123_handle*>(decoder));
    mpg123_open_feed(reinterpret_cast<mpg123_handle*>(decoder));
  }
}

bool QueueMp3Input(Mp3Stream& s, const std::uint8_t* input, std::uint32_t bytes) {
  if (bytes == 0) return true;
  if (!input || !s.areas || bytes > kMp3InputAreaSize || s.queueCount >= 2) return false;
  Mp3InputArea* area = &s.areas[s.nextArea & 1];
  for (std::uint32_t i = 0; i < s.queueCount; ++i)
    if (s.queue[i] == area) return false;  // still being read
  for (std::uint32_t i = 0; i < bytes; ++i) area->data[i] = MaskMuzByte(input[i]);
  area->length = bytes;
  area->readPos = 0;
  s.queue[s.queueCount++] = area;
  s.queued += bytes;
  ++s.nextArea;
  return true;
}

void RemoveMp3Buffer(Mp3Stream& s) {
  if (s.queueCount == 0) return;
  s.queue[0] = s.queue[1];
  s.queue[1] = nullptr;
  --s.queueCount;
  s.areaRanEmpty = true;
}

std::uint8_t ReadMp3Byte(Mp3Stream& s) {
  while (s.queueCount > 0 && s.queue[0]->readPos >= s.queue[0]->length) RemoveMp3Buffer(s);
  if (s.queueCount == 0) return 0;
  Mp3InputArea* a = s.queue[0];
  std::uint8_t b = a->data[a->readPos++];
  --s.queued;
  if (a->readPos >= a->length) RemoveMp3Buffer(s);
  return b;
}

std::uint32_t ReadMp3Header(Mp3Stream& s) {
  std::uint32_t h = 0;
  for (int i = 0; i < 4; ++i) h = (h << 8) | ReadMp3Byte(s);
  return h;
}

namespace {
// The four queued bytes from `at` on, without taking them; the caller has checked that they are queued.
std::uint32_t PeekMp3Word(const Mp3Stream& s, std::uint32_t at) {
  std::uint32_t h = 0;
  int got = 0;
  for (std::uint32_t q = 0; q < s.queueCount && got < 4; ++q) {
    const Mp3InputArea* a = s.queue[q];
    const std::uint32_t left = a->length > a->readPos ? a->length - a->readPos : 0;
    if (at >= left) {
      at -= left;
      continue;
    }
    for (std::uint32_t i = a->readPos + at; i < a->length && got < 4; ++i, ++got) h = (h << 8) | a->data[i];
    at = 0;
  }
  return h;
}

// After damage: drops bytes up to the next header that is playable and, when its
// frame is queued whole, followed by another one (so a stray sync in the rubbish
// is passed over). Answers whether the queue now starts with a header.
bool FindMp3Header(Mp3Stream& s) {
  while (s.queued >= 4) {
    Mp3FrameInfo info;
    if (IsPlayableMp3Header(PeekMp3Word(s, 0), &info)) {
      const std::uint32_t next = static_cast<std::uint32_t>(info.frameBytes);
      if (s.queued < next + 4 || IsPlayableMp3Header(PeekMp3Word(s, next), nullptr)) return true;
    }
    ReadMp3Byte(s);
  }
  return false;
}
}  // namespace

int DecodeMp3Frame(Mp3Stream& s, const std::uint8_t* input, std::uint32_t inputBytes, std::uint8_t* output,
                   std::uint32_t outputCapacity, std::uint32_t* outputBytes) {
  if (outputBytes) *outputBytes = 0;
  if (outputCapacity < kMp3MinOutput || !output) {
    InfoBoxPrintf("L3 ERR F");
    return -1;
  }
  s.areaRanEmpty = false;
  if (input && inputBytes && !QueueMp3Input(s, input, inputBytes)) return -1;
  if (s.frameSize == 0) {
    // Fewer than 4 bytes end the data only when no more input will come.
    if (s.queued < 4) return s.inputEnded ? 2 : 1;
    Mp3FrameInfo info;
    if (!IsPlayableMp3Header(PeekMp3Word(s, 0), &info)) {
      // Damaged bytes: play on from the next frame, as far as the input reaches.
      if (!FindMp3Header(s)) return s.inputEnded ? 2 : 1;
      IsPlayableMp3Header(PeekMp3Word(s, 0), &info);
    }
    s.header = ReadMp3Header(s);
    s.frameSize = info.frameBytes;
  }
  const std::uint32_t body = static_cast<std::uint32_t>(s.frameSize) - 4;
  // A frame cut short by the end of the data is the end, not a wait for more.
  if (s.queued < body) return s.inputEnded ? 2 : 1;
  std::uint8_t* frame = s.frame[s.half];
  s.half ^= 1u;
  frame[0] = static_cast<std::uint8_t>(s.header >> 24);
  frame[1] = static_cast<std::uint8_t>(s.header >> 16);
  frame[2] = static_cast<std::uint8_t>(s.header >> 8);
  frame[3] = static_cast<std::uint8_t>(s.header);
  for (std::uint32_t i = 0; i < body; ++i) frame[4 + i] = ReadMp3Byte(s);
  const std::int32_t size = s.frameSize;
  s.prevFrameSize = size;
  s.frameSize = 0;
  auto* h = reinterpret_cast<mpg123_handle*>(s.decoder);
  if (!h) return -1;
  if (mpg123_feed(h, frame, static_cast<std::size_t>(size)) != MPG123_OK) return -1;
  std::uint32_t produced = 0;
  for (int tries = 0; tries < 4; ++tries) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    int r = mpg123_decode_frame(h, &num, &audio, &bytes);
    if (r == MPG123_NEW_FORMAT) continue;
    if (r == MPG123_NEED_MORE) break;
    if (r != MPG123_OK) return -1;
    produced = static_cast<std::uint32_t>(std::min<std::size_t>(bytes, outputCapacity));
    if (produced && audio) std::memcpy(output, audio, produced);
    break;
  }
  if (outputBytes) *outputBytes = produced;
  ++s.framesDecoded;
  if (s.framesDecoded == s.frameLimit) return 2;
  return s.areaRanEmpty ? 1 : 0;
}

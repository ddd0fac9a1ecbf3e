// Music channels: starting a music file, refilling its ring from the decoder or
// the raw file, the loop switch and the end of a tune.
#include "sound/music.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "os/text.h"
#include "platform/file_io.h"
#include "platform/trace.h"
#include "sound/mp3_stream.h"
#include "sound/muz_format.h"
#include "sound/stream.h"

namespace {
// Plays music files on channels 5 and 6 through a ring buffer that is filled whole at the start
// and topped up while it plays. PlayMusicFile opens the file, prepares the channel and hands the
// ring to PlayStream; RefillMusicChannels must then be called regularly. Each refill measures the
// room behind the play position and writes decoded frames, raw file bytes or silence there. The
// SoundChannel record carries the state between calls: dataPos is the place in the tune, ringWrite
// the place in the ring, decodeState the last answer of the frame decoder.
bool IsMusicChannel(int channel) { return channel == 5 || channel == 6; }

// The Info Box is seldom open: a refused file is also said on the debug output,
// once for each file, as a tune asked for again and again would repeat it.
constexpr int kToldRefusals = 16;
char g_toldRefusals[kToldRefusals][kFileNameSize];
int g_toldRefusalCount = 0;

void TraceRefusalOnce(const char* name) {
  for (int i = 0; i < g_toldRefusalCount; ++i)
    if (std::strncmp(g_toldRefusals[i], name, kFileNameSize) == 0) return;
  // Once 16 names are stored, a further one is not kept and is traced at each refusal.
  if (g_toldRefusalCount < kToldRefusals) os::CopyText(g_toldRefusals[g_toldRefusalCount++], kFileNameSize, name);
  DebugTrace("music: %s is not MPEG-1 layer III at 44,100 Hz and is not played", name);
}

// Must match the size PlayMusicFile allocates: 49152 bytes for stereo MUZ, whose chunk is 16384.
// The first kMusicReadArea bytes take file input, the rest decoded audio.
std::uint32_t ReadBufferBytes(const SoundChannel& c) { return 3 * c.chunk; }
}  // namespace

int MusicStreamIndex(int channel) { return 6 - channel; }

std::uint32_t TakeDecodedAudio(int channel, std::uint8_t* destination, std::uint32_t wanted, std::uint32_t available) {
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  const std::uint32_t n = std::min(wanted, available);
  if (n == 0 || !c.readBuffer) return 0;
  std::memcpy(destination, c.readBuffer + c.pendingOffset, n);
  // The offset counts from the start of readBuffer, not from its output part.
  c.pendingOffset += n;
  c.pending -= std::min(c.pending, n);
  return n;
}

// Writes exactly the bytes asked for on a music channel, starting with what the last call left
// over. A full stereo frame is 4608 bytes, so a request for 16384 takes three frames and 2560
// bytes of a fourth; the other 2048 stay pending.
void DecodeMuzInto(int channel, std::uint8_t* destination, std::uint32_t bytes) {
  if (!IsMusicChannel(channel)) return;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  Mp3Stream& s = Mp3Tables.Mp3Streams[MusicStreamIndex(channel)];
  if (!c.readBuffer) {
    std::memset(destination, 0, bytes);
    return;
  }
  std::uint32_t done = TakeDecodedAudio(channel, destination, bytes, c.pending);
  std::uint8_t* const input = c.readBuffer;
  std::uint8_t* const output = c.readBuffer + kMusicReadArea;
  const std::uint32_t capacity = ReadBufferBytes(c) - kMusicReadArea;
  bool restarted = false;
  bool produced = false;
  while (done < bytes) {
    if (c.decodeState == 2) {
      // A restart that yields no frame (the loop frame missing or damaged) ends
      // the loop: the rest is silence and the tune ends at its segment's end.
      if (c.musicLoopLength == 0 || (restarted && !produced)) {
        // Clearing the length also tells RefillMusicRing that the loop has been given up.
        c.musicLoopLength = 0;
        std::memset(destination + done, 0, bytes - done);
        return;
      }
      // Empties the input queue and clears inputEnded and the frame count; otherwise the loop
      // would begin with leftovers of the tune's end.
      InitMp3Stream(MusicStreamIndex(channel), s, c.loopFrameLimit);
      SeekFile(c.file, static_cast<std::int32_t>(c.loopRestart + kMuzHeaderSize), 0);
      c.decodeState = 1;
      restarted = true;
      produced = false;
      continue;
    }
    std::uint32_t outBytes = 0;
    int r;
    if (c.decodeState == 1) {
      int got = ReadFile(c.file, input, kMusicReadArea, true);
      // Has to be set before decoding: at the end of the file the decoder then answers 2. Without
      // it the answer would stay 1 and this loop would go on reading nothing.
      if (got < static_cast<int>(kMusicReadArea)) s.inputEnded = true;
      r = DecodeMp3Frame(s, input, got > 0 ? static_cast<std::uint32_t>(got) : 0, output, capacity, &outBytes);
    } else {
      r = DecodeMp3Frame(s, nullptr, 0, output, capacity, &outBytes);
    }
    // The audio is taken before the answer is looked at, because the frame that reaches the frame
    // limit comes with answer 2. Overwriting pending loses nothing: the loop goes on only when the
    // earlier audio is used up.
    if (outBytes > 0) {
      produced = true;
      c.pending = outBytes;
      c.pendingOffset = kMusicReadArea;
      done += TakeDecodedAudio(channel, destination + done, bytes - done, c.pending);
    }
    // A damaged frame ends the frames as the end of the file does.
    c.decodeState = r < 0 ? 2 : r;
  }
}

// Mode 0 continues the tune, mode 1 first moves a raw file to dataPos, and mode -1 writes silence.
// MUZ needs no seek here, as DecodeMuzInto restarts its own loop. dataPos is left for the caller
// to advance.
int FillMusicRing(int channel, std::uint32_t bytes, int mode) {
  if (!IsMusicChannel(channel)) return 1;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (!c.buffer || !c.source) return 1;
  auto* ring = const_cast<std::uint8_t*>(c.source);
  if (mode == 1 && !(c.flags & kSoundMuz)) SeekFile(c.file, static_cast<std::int32_t>(c.dataPos), 0);
  while (bytes > 0) {
    // A piece stops at the end of the ring, and ringWrite then wraps to 0 for the remainder.
    const std::uint32_t piece = std::min(bytes, kMusicRingSize - c.ringWrite);
    std::uint8_t* dst = ring + c.ringWrite;
    if (mode == -1) {
      std::memset(dst, 0, piece);
    } else if (c.flags & kSoundMuz) {
      DecodeMuzInto(channel, dst, piece);
    } else {
      int got = ReadFile(c.file, dst, piece, true);
      const std::uint32_t n = got > 0 ? static_cast<std::uint32_t>(got) : 0;
      if (n < piece) std::memset(dst + n, 0, piece - n);
    }
    bytes -= piece;
    c.ringWrite = (c.ringWrite + piece) % kMusicRingSize;
  }
  return 0;
}

void RefillMusicRing(int channel) {
  if (!IsMusicChannel(channel)) return;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  if (!c.buffer || c.chunk == 0) return;
  const std::uint32_t p = GetStreamPlayPosition(channel);
  // Equal positions count as a full ring, as they are right after the start.
  if (p == c.ringWrite) return;
  std::uint32_t free = p > c.ringWrite ? p - c.ringWrite : p + kMusicRingSize - c.ringWrite;
  if (free < c.chunk) return;
  // At most two chunks a call. For stereo MUZ at 44,100 Hz that is 32768 bytes, about 0.19 seconds
  // of sound, so calls spaced wider than that fall behind the playback.
  const std::uint32_t n = free > 2 * c.chunk ? 2 * c.chunk : c.chunk;
  if (c.flags & kSoundFileEnded) {
    // After the last data the stream runs on until a ring's worth has been refilled, so the tail
    // is heard. With 40000 left and refills of 16384, the count goes to 23616, then 7232, and the
    // third call finishes.
    if (c.ringEndCountdown <= n) {
      FinishStream(channel);
      return;
    }
    c.ringEndCountdown -= n;
  }
  const std::uint32_t end = c.musicSegStart + c.musicSegLength;
  // Reaching the end exactly takes the path below, so the switch to the loop happens in this same
  // refill.
  if (c.dataPos + n < end) {
    (void)FillMusicRing(channel, n, 0);
    c.dataPos += n;
    // A header that claims more than its frames hold: the tune ends with its
    // last frame, once everything decoded is in the ring.
    if ((c.flags & kSoundMuz) && c.decodeState == 2 && c.pending == 0 && c.musicLoopLength == 0 &&
        !(c.flags & kSoundFileEnded)) {
      c.flags |= kSoundFileEnded;
      c.ringEndCountdown = kMusicRingSize;
    }
    return;
  }
  // A tune shorter than the ring is already past its end here.
  const std::uint32_t r = end > c.dataPos ? std::min(end - c.dataPos, n) : 0;
  (void)FillMusicRing(channel, r, 0);
  c.dataPos += r;
  std::uint32_t rest = n - r;
  if (c.musicLoopLength != 0) {
    c.musicSegStart = c.dataPos = c.musicLoopStart;
    c.musicSegLength = c.musicLoopLength;
    // Kept in a local because DecodeMuzInto may set musicLoopLength to 0 during the loop below.
    const std::uint32_t loopEnd = c.musicLoopStart + c.musicLoopLength;
    // Runs once even when rest is 0: the empty mode 1 fill still moves a raw file to the loop
    // start, where the next refill reads on.
    do {
      const std::uint32_t take = std::min(rest, loopEnd - c.dataPos);
      (void)FillMusicRing(channel, take, 1);
      c.dataPos += take;
      rest -= take;
      if (c.dataPos >= loopEnd) c.dataPos = c.musicLoopStart;
      // The decoder may have given the loop up (no frame at the restart).
      if (c.musicLoopLength == 0 && rest > 0) {
        (void)FillMusicRing(channel, rest, -1);
        rest = 0;
      }
    } while (rest > 0);
    return;
  }
  (void)FillMusicRing(channel, rest, -1);
  if (!(c.flags & kSoundFileEnded)) {
    c.flags |= kSoundFileEnded;
    c.ringEndCountdown = kMusicRingSize;
  }
}

void RefillMusicChannels() {
  for (int ch = 5; ch <= 6; ++ch)
    if (GetSoundStatus(ch) & kSoundStarted) RefillMusicRing(ch);
}

int PlayMusicFile(int channel, const char* name, std::uint32_t loopStart, std::uint32_t loopLength, std::uint16_t flags,
                  std::uint32_t rate, int volume) {
  if (!SoundEngine.SoundDevice || !IsMusicChannel(channel) || !name) return 1;
  SoundChannel& c = SoundEngine.SoundChannels[channel];
  // The old tune has to go first, since the fields set below would overwrite its buffers and file
  // handle.
  if (c.buffer || (c.flags & (kSoundStarted | kSoundToggled))) StopSound(channel);
  SoundLock();
  const std::uint32_t chunk = (flags & kSoundMuz) ? 8192u * ((flags & kSoundStereo) ? 2u : 1u) : kMusicPcmChunk;
  auto* ring = new (std::nothrow) std::uint8_t[kMusicRingSize];
  auto* read = new (std::nothrow) std::uint8_t[3 * chunk];
  // Frees both buffers, closes the file if one was opened, clears the channel so that no pointer
  // to them remains, and releases the lock.
  auto fail = [&](int file) {
    delete[] ring;
    delete[] read;
    if (file >= 0) (void)CloseFile(file);
    std::memset(&c, 0, sizeof c);
    SoundUnlock();
    return 1;
  };
  if (!ring || !read) return fail(-1);
  const int file = OpenFile(name, "rb");
  if (file < 0) return fail(-1);
  std::uint32_t dataLength = 0;
  // Set before the first decoding, which finds its buffer, chunk and file in the channel.
  c.readBuffer = read;
  c.chunk = chunk;
  c.file = file;
  if (flags & kSoundMuz) {
    c.flags = flags;
    std::uint8_t raw[kMuzHeaderSize];
    if (ReadFile(file, raw, kMuzHeaderSize, false) != 0) return fail(file);
    const MuzHeader h = UnmaskMuzHeader(raw);
    // Frames of another MPEG format would decode to nothing: refuse the file
    // here rather than play its length in silence.
    std::uint8_t first[4];
    if (ReadFile(file, first, sizeof first, true) == static_cast<int>(sizeof first)) {
      const std::uint32_t header = std::uint32_t(MaskMuzByte(first[0])) << 24 |
                                   std::uint32_t(MaskMuzByte(first[1])) << 16 |
                                   std::uint32_t(MaskMuzByte(first[2])) << 8 | MaskMuzByte(first[3]);
      if (!IsPlayableMp3Header(header, nullptr)) {
        InfoBoxPrintf("%s: not MPEG-1 layer III at 44,100 Hz", name);
        TraceRefusalOnce(name);
        return fail(file);
      }
    }
    // Goes back over the four bytes read for the check, so that decoding starts with the first
    // frame.
    if (SeekFile(file, static_cast<std::int32_t>(kMuzHeaderSize), 0) != 0) return fail(file);
    // For MUZ the header's loop replaces the caller's arguments.
    dataLength = h.dataLength;
    loopStart = h.loopStart;
    loopLength = h.loopLength;
    // A loop that leaves the music plays once instead.
    if (loopLength && (loopStart >= dataLength || loopLength > dataLength - loopStart)) loopStart = loopLength = 0;
    c.loopRestart = h.loopRestart;
    c.frameLimit = h.frameLimit;
    c.loopFrameLimit = h.loopFrameLimit;
    c.decodeState = 1;
    c.pending = 0;
    // Needed before the ring is filled: a tune shorter than the ring already loops inside it.
    c.musicLoopLength = loopLength;
    InitMp3Stream(MusicStreamIndex(channel), Mp3Tables.Mp3Streams[MusicStreamIndex(channel)], c.frameLimit);
    DecodeMuzInto(channel, ring, kMusicRingSize);
  } else {
    int got = ReadFile(file, ring, kMusicRingSize, true);
    const std::uint32_t n = got > 0 ? static_cast<std::uint32_t>(got) : 0;
    if (n < kMusicRingSize) std::memset(ring + n, 0, kMusicRingSize - n);
    // The start of the raw file is read and then silenced, so positions in the ring still match
    // positions in the file.
    std::memset(ring, 0, kMusicPcmSilenced);
    const int length = FileLength(name);
    dataLength = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    // Subtracting after the test of loopStart cannot wrap, while a sum could. With length 1000,
    // start 900 and loop 200, only 100 bytes remain, so the tune plays once.
    if (loopLength && (loopStart >= dataLength || loopLength > dataLength - loopStart)) loopStart = loopLength = 0;
  }
  c.musicSegStart = 0;
  c.musicSegLength = dataLength;
  c.musicLoopStart = loopStart;
  c.musicLoopLength = loopLength;
  // The ring already holds this much of the tune, so the next data belongs at its beginning, once
  // that has been played.
  c.dataPos = kMusicRingSize;
  c.ringWrite = 0;
  if (PlayStream(channel, ring, kMusicRingSize, 0, kMusicRingSize, flags, rate, volume, 127) != 0) {
    SoundLock();
    return fail(file);
  }
  SoundUnlock();
  return 0;
}

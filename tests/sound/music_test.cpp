// Music streams: the file header, the frame reader and the ring, checked against
// libmpg123 decoding the same frames directly.
#include <mpg123.h>

#include <cmath>
#include <cstring>

#include "platform/trace.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"
#include "sound/muz_format.h"
#include "sound/sound_task.h"
#include "sound/stream.h"
#include "sound_fixture.h"
#include "tools/content/muz_writer.h"
#include "tools/content/wav_writer.h"

namespace {

constexpr std::uint16_t kMusicFlags = 0x1016;

// Installed by MusicTest::SetUp as the file layer's error hook. It answers 0 for every error, so a
// failed open comes straight back to the caller as a result the test can check.
std::uint8_t NoRetry(std::int8_t, const char*) { return 0; }

// A stereo tune: two tones that move, so every frame differs.
std::vector<std::int16_t> Tune(double seconds) {
  // n counts frames. The vector holds two interleaved samples for each, left at 2 * i and right at
  // 2 * i + 1.
  const std::size_t n = static_cast<std::size_t>(seconds * 44100);
  std::vector<std::int16_t> s(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    // The time factor inside the phase makes the pitch move twice as fast as the bracket suggests:
    // the left tone is at 300 + 400 t Hz, so 700 Hz after one second, and the right one at 500 -
    // 200 t Hz. The peaks of 9000 and 7000 leave ample room in 16 bits.
    s[2 * i] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * (300 + 200 * t) * t));
    s[2 * i + 1] = static_cast<std::int16_t>(7000 * std::sin(2 * M_PI * (500 - 100 * t) * t));
  }
  return s;
}

// Encodes the tune at 128 kbit/s and cuts the result into frames, so that the same list can feed
// both BuildMuz and Oracle. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value.
content::Mp3FrameList EncodeTune(double seconds) {
  std::vector<std::uint8_t> mpeg;
  std::string error;
  EXPECT_TRUE(content::EncodeMp3(Tune(seconds), 128, &mpeg, &error)) << error;
  content::Mp3FrameList frames;
  EXPECT_TRUE(content::SplitMp3Frames(mpeg, &frames, &error)) << error;
  return frames;
}

// libmpg123 on its own: frames [first, last) from a fresh decoder.
std::vector<std::int16_t> Oracle(const content::Mp3FrameList& f, std::size_t first, std::size_t last) {
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  // The gapless flag is removed below because libmpg123 would otherwise trim the encoder's delay
  // and padding. With it off each frame gives its full 1152 stereo frames, 2304 samples, which the
  // size checks and sample offsets of the tests count on.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME | MPG123_FORCE_STEREO, 0);
  mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  // Clearing the format table and allowing one entry pins the output to interleaved 16-bit stereo
  // at 44,100 Hz, the layout Render returns.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(h);
  // Frame numbers become a byte range. A last equal to the frame count has no offset of its own,
  // so the range then runs to the end of the data.
  const std::size_t from = f.offsets[first];
  const std::size_t to = last < f.offsets.size() ? f.offsets[last] : f.data.size();
  mpg123_feed(h, f.data.data() + from, to - from);
  std::vector<std::int16_t> pcm;
  for (;;) {
    off_t num;
    unsigned char* audio;
    std::size_t bytes;
    int r = mpg123_decode_frame(h, &num, &audio, &bytes);
    // The decoder reports the format once before the first audio, and that answer carries no
    // samples. Anything else but MPG123_OK, such as the request for more input once the fed bytes
    // are used up, ends the loop.
    if (r == MPG123_NEW_FORMAT) continue;
    if (r != MPG123_OK) break;
    const std::size_t at = pcm.size();
    // bytes counts bytes, pcm counts 16-bit samples. The audio is copied at once because the
    // buffer belongs to the decoder and is reused by the next call.
    pcm.resize(at + bytes / 2);
    std::memcpy(pcm.data() + at, audio, bytes);
  }
  mpg123_delete(h);
  return pcm;
}

// A silent MPEG-1 layer III frame at 44,100 Hz stereo of the given bit-rate index.
std::vector<std::uint8_t> SilentFrame(int bitrateIndex, int pad) {
  // Index 9 without padding gives 0xFFFB9000, a frame of 417 bytes; with padding it gives
  // 0xFFFB9200 and 418 bytes. Index 1 gives 104 bytes. The read boundary test builds its byte
  // counts from these three sizes.
  const std::uint32_t header = 0xFFFB0000u | (bitrateIndex << 12) | (pad << 9);
  Mp3FrameInfo info;
  EXPECT_TRUE(ParseMp3Header(header, &info));
  // frameBytes includes the four header bytes. The zeros after them describe granules without any
  // coded data, which decode to silence.
  std::vector<std::uint8_t> f(info.frameBytes, 0);
  // MPEG headers are stored with the highest byte first, whatever the order of the machine.
  f[0] = header >> 24;
  f[1] = header >> 16;
  f[2] = header >> 8;
  f[3] = header;
  return f;
}
content::Mp3FrameList Frames(const std::vector<std::vector<std::uint8_t>>& list) {
  content::Mp3FrameList out;
  for (const auto& f : list) {
    // The offset is taken before the frame is appended, so it marks the frame's first byte: frames
    // of 417, 418 and 104 bytes get the offsets 0, 417 and 835.
    out.offsets.push_back(static_cast<std::uint32_t>(out.data.size()));
    out.data.insert(out.data.end(), f.begin(), f.end());
  }
  return out;
}

// Adds to the fake sound device what music needs: an error hook that does not ask, files saved in
// the test's own directory, and a loop that plays channel 5 by hand and keeps every sample. Most
// tests save a file, start it, listen, and compare with Oracle.
class MusicTest : public SoundTest {
 protected:
  // The hook goes in after the base set-up, which renews the file layer.
  void SetUp() override {
    SoundTest::SetUp();
    SetIoErrorHook(NoRetry);
  }
  // The base class stops the sound and closes the files first, so an error during that work still
  // meets NoRetry. The hook is taken out last.
  void TearDown() override {
    SoundTest::TearDown();
    SetIoErrorHook(nullptr);
  }
  std::string Save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = TempPath(name);
    EXPECT_TRUE(content::SaveBytes(path, bytes));
    return path;
  }
  // Plays channel 5 tick by tick until it stops or `budget` frames passed; answers what was heard.
  std::vector<std::int16_t> Listen(std::uint32_t budget, bool* stopped = nullptr) {
    std::vector<std::int16_t> heard;
    // The status is read before each round of 2205 frames, 50 ms, and the tick follows the
    // rendering. The answer is therefore whole rounds and may pass the budget: 400000 frames
    // become 182 rounds, 401310 frames.
    while (heard.size() / 2 < budget && (GetSoundStatus(5) & kSoundStarted)) {
      auto out = Render(2205);
      heard.insert(heard.end(), out.begin(), out.end());
      SoundTick();
    }
    // Asks the channel itself, so a caller can tell a tune that ended from a budget that ran out.
    if (stopped) *stopped = !(GetSoundStatus(5) & kSoundStarted);
    return heard;
  }
  // The offset counts samples, not frames. A failed ASSERT here leaves this helper but not the
  // calling test, and the size check comes first so that the loop cannot read past the end of
  // heard.
  static void ExpectSame(const std::vector<std::int16_t>& heard, std::size_t at, const std::vector<std::int16_t>& want,
                         const char* what) {
    ASSERT_GE(heard.size(), at + want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(heard[at + i], want[i]) << what << " sample " << i << " of " << want.size();
  }
};

TEST(MuzFormat, HeaderRoundTripsThroughTheWriter) {
  // The frames are 417, 418, 104 and 1045 bytes long, at offsets 0, 417, 835 and 939. Unequal
  // sizes make a wrong loop offset visible.
  content::Mp3FrameList f = Frames({SilentFrame(9, 0), SilentFrame(9, 1), SilentFrame(1, 0), SilentFrame(14, 1)});
  auto muz = content::BuildMuz(f, 2);
  ASSERT_EQ(muz.size(), kMuzHeaderSize + f.data.size());
  const MuzHeader h = UnmaskMuzHeader(muz.data());
  EXPECT_EQ(h.frameLimit, 4);
  EXPECT_EQ(h.loopFrameLimit, 2);
  // Lengths and loop points count decoded PCM bytes, the same amount for each frame whatever its
  // coded size. loopRestart is the exception: it is a byte offset into the coded frames, here 835.
  EXPECT_EQ(h.dataLength, 4 * kMuzFramePcmBytes);
  EXPECT_EQ(h.loopStart, 2 * kMuzFramePcmBytes);
  EXPECT_EQ(h.loopLength, 2 * kMuzFramePcmBytes);
  EXPECT_EQ(h.loopRestart, f.offsets[2]);
  // The stored bytes are masked: no frame sync shows.
  EXPECT_NE(muz[kMuzHeaderSize], 0xFF);
  // Applying MaskMuzByte to a stored byte gives the plain one back, so the same function serves
  // for reading and for writing.
  for (std::size_t i = 0; i < f.data.size(); ++i) ASSERT_EQ(MaskMuzByte(muz[kMuzHeaderSize + i]), f.data[i]);
  auto once = content::BuildMuz(f, std::nullopt);
  EXPECT_EQ(UnmaskMuzHeader(once.data()).loopLength, 0u);
  // Four frames are numbered 0 to 3. A loop from frame 4 would hold no frame, and the writer
  // answers with an empty file image.
  EXPECT_TRUE(content::BuildMuz(f, 4).empty());
}

// The frame size is 144 * bit rate / sample rate, rounded down, plus one for padding: 144 * 128000
// / 44100 is 417.96, so 417, or 418 when padded.
TEST(Mp3Header, Table) {
  struct Case {
    std::uint32_t header;
    bool ok;
    int bytes;
  } cases[] = {
      {0xFFFB9000u, true, 417},   // 128 kbit/s, 44,100 Hz
      {0xFFFB9200u, true, 418},   // padded
      {0xFFFBE000u, true, 1044},  // 320 kbit/s
      {0xFFFB0000u, false, 0},    // free format
      {0xFFFBF000u, false, 0},    // bad bit rate
      {0xFFFB9C00u, false, 0},    // reserved sample rate
      {0xFFFD9000u, false, 0},    // layer II
      {0xFFEB9000u, false, 0},    // reserved version
      {0x7FFB9000u, false, 0},    // no sync
  };
  for (const Case& c : cases) {
    Mp3FrameInfo info{};
    EXPECT_EQ(ParseMp3Header(c.header, &info), c.ok) << std::hex << c.header;
    if (c.ok) { EXPECT_EQ(info.frameBytes, c.bytes) << std::hex << c.header; }
  }
  EXPECT_FALSE(IsPlayableMp3Header(0xFFF39000u, nullptr));  // MPEG-2: valid, not ours
}

TEST_F(MusicTest, CapacityBelowOneFrameFails) {
  // The buffer is larger than either capacity passed below, so the outcome depends on the capacity
  // argument alone.
  std::vector<std::uint8_t> out(8192);
  // Starts at a value no result would have, to show that the failing call sets it to 0.
  std::uint32_t bytes = 99;
  Mp3Stream& s = Mp3Tables.Mp3Streams[0];
  InitMp3Stream(0, s, 10);
  OpenInfoBox(nullptr, nullptr, 0, 0, 0);
  // One decoded frame is 1152 * 2 channels * 2 bytes = 4608 bytes, so 4607 is one byte short and
  // 4608 just enough. The short capacity is an error with a line in the box; an empty input is the
  // answer 1 and adds no line.
  EXPECT_EQ(DecodeMp3Frame(s, nullptr, 0, out.data(), 4607, &bytes), -1);
  EXPECT_EQ(InfoBoxLines(), std::vector<std::string>{"L3 ERR F"});
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(DecodeMp3Frame(s, nullptr, 0, out.data(), 4608, &bytes), 1);  // nothing queued yet
  EXPECT_EQ(InfoBoxLines().size(), 1u);
  CloseInfoBox();
}

TEST_F(MusicTest, OtherChannelsAndMissingFilesAreRefused) {
  // A copy of the whole channel table: a refused channel number must leave every byte of it as it
  // was, for all channels.
  std::vector<std::uint8_t> before(sizeof SoundEngine.SoundChannels);
  std::memcpy(before.data(), SoundEngine.SoundChannels, sizeof SoundEngine.SoundChannels);
  EXPECT_EQ(PlayMusicFile(4, "x.MUZ", 0, 0, kMusicFlags, 44100, 127), 1);
  EXPECT_EQ(PlayMusicFile(7, "x.MUZ", 0, 0, kMusicFlags, 44100, 127), 1);
  EXPECT_EQ(std::memcmp(before.data(), SoundEngine.SoundChannels, sizeof SoundEngine.SoundChannels), 0);
  // Channel 5 is accepted, so this call fails later, at the file. By then it must have left no
  // buffer on the channel and no lock held, or later sound calls would wait.
  EXPECT_EQ(PlayMusicFile(5, TempPath("missing.MUZ").c_str(), 0, 0, kMusicFlags, 44100, 127), 1);
  EXPECT_EQ(SoundEngine.SoundChannels[5].buffer, nullptr);
  EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
}

TEST_F(MusicTest, OneShotTunePlaysTheDecodedFramesThenStops) {
  content::Mp3FrameList f = EncodeTune(2.0);
  const std::string path = Save("oneshot.MUZ", content::BuildMuz(f, std::nullopt));
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  bool stopped = false;
  auto heard = Listen(10 * 44100, &stopped);
  const auto want = Oracle(f, 0, f.offsets.size());
  // Guards the comparison below: if the decoder dropped or trimmed a frame, want would be short
  // and a wrong stream could still match it.
  ASSERT_EQ(want.size(), f.offsets.size() * 2304);
  ExpectSame(heard, 0, want, "first pass");
  for (std::size_t i = want.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_TRUE(stopped);
  // Stopped one whole ring after the tune was read to its end: once its end was heard.
  const double end_frames = want.size() / 2.0;
  EXPECT_GE(heard.size() / 2.0, end_frames);
  // 132300 bytes at 4 bytes a frame are 33075 frames, 0.75 s: the longest the channel may go on
  // after the last decoded sample.
  EXPECT_LT(heard.size() / 2.0, end_frames + 132300 / 4.0);
  EXPECT_EQ(SoundEngine.SoundChannels[5].buffer, nullptr);
  EXPECT_EQ(SoundEngine.SoundChannels[5].chunk, 0u);
}

TEST_F(MusicTest, LoopRestartsWithTheLoopFrameLimitWithoutAGap) {
  content::Mp3FrameList f = EncodeTune(1.5);
  // The loop begins at frame 20, so the first pass covers frames 0 to n - 1 and each later pass
  // frames 20 to n - 1.
  const std::size_t n = f.offsets.size(), loop = 20;
  const std::string path = Save("loop.MUZ", content::BuildMuz(f, loop));
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  const auto first = Oracle(f, 0, n);
  // Decoded by a fresh decoder from frame 20 on, with nothing carried over from the frames before
  // it. The second and third passes match only if the stream's own decoder begins its loop in the
  // same clean state.
  const auto again = Oracle(f, loop, n);
  // Halving turns samples into frames. The extra 4410 are two ticks, which take the listening past
  // the end of the third pass, where the channel must still be started.
  auto heard = Listen(static_cast<std::uint32_t>((first.size() + 2 * again.size()) / 2 + 4410));
  ExpectSame(heard, 0, first, "first pass");
  ExpectSame(heard, first.size(), again, "second pass");
  ExpectSame(heard, first.size() + again.size(), again, "third pass");
  EXPECT_TRUE(GetSoundStatus(5) & kSoundStarted);
}

TEST_F(MusicTest, ShortTuneInsideTheRingPlaysAndStops) {
  // 0.3 s is 13230 frames or 52920 bytes of PCM before the encoder's padding, less than the 132300
  // bytes allowed for a ring above. The tune's end is thus reached while the ring is first being
  // filled.
  content::Mp3FrameList f = EncodeTune(0.3);
  const std::string path = Save("short.MUZ", content::BuildMuz(f, std::nullopt));
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  bool stopped = false;
  auto heard = Listen(5 * 44100, &stopped);
  EXPECT_TRUE(stopped);
  const auto want = Oracle(f, 0, f.offsets.size());
  ExpectSame(heard, 0, want, "tune");
  for (std::size_t i = want.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
}

TEST_F(MusicTest, FramesEndingJustBeforeAReadBoundaryDoNotEndTheTune) {
  // Silent frames of 417 and 418 bytes, placed so that the first read of 16,384
  // bytes leaves 1, 2 or 3 bytes after a whole frame.
  for (int left = 1; left <= 3; ++left) {
    std::vector<std::vector<std::uint8_t>> list;
    std::size_t total = 0;
    // A frame header is four bytes, so 1 to 3 bytes left over cut the next header in two. The
    // reader has to keep them and join them to the next read instead of taking the short rest for
    // the end.
    const std::size_t target = kMp3InputAreaSize - left;
    // 39 frames: 417 x a + 418 x b = target - 104 x c, searched small.
    bool found = false;
    for (int c = 0; c < 5 && !found; ++c)
      for (int b = 0; b <= 39 && !found; ++b) {
        // Signed, because the larger counts could take it below zero. For left = 1 the search ends
        // at c = 1 and b = 16: 16383 - 104 - 6688 = 9591, which is 23 * 417, so 40 frames fill the
        // area but for one byte.
        const long rest = static_cast<long>(target) - 104 * c - 418 * b;
        if (rest >= 0 && rest % 417 == 0) {
          for (long i = 0; i < rest / 417; ++i) list.push_back(SilentFrame(9, 0));
          for (int i = 0; i < b; ++i) list.push_back(SilentFrame(9, 1));
          for (int i = 0; i < c; ++i) list.push_back(SilentFrame(1, 0));
          found = true;
        }
      }
    ASSERT_TRUE(found) << left;
    for (const auto& fr : list) total += fr.size();
    ASSERT_EQ(total, target);
    // These frames lie beyond the boundary, so a tune that ended there would show a count about 80
    // short.
    for (int i = 0; i < 80; ++i) list.push_back(SilentFrame(9, 0));
    content::Mp3FrameList f = Frames(list);
    const std::string path = Save("boundary.MUZ", content::BuildMuz(f, std::nullopt));
    ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
    bool stopped = false;
    Listen(400000, &stopped);
    EXPECT_TRUE(stopped);
    // Silence sounds the same whether frames were decoded or lost, so the test counts frames
    // instead of comparing samples.
    EXPECT_EQ(Mp3Tables.Mp3Streams[MusicStreamIndex(5)].framesDecoded, f.offsets.size()) << left;
    StopSound(5);
  }
}

TEST_F(MusicTest, TruncatedLastFrameEndsTheTune) {
  content::Mp3FrameList f = EncodeTune(1.0);
  auto muz = content::BuildMuz(f, std::nullopt);
  // 200 bytes are less than half of a 417-byte frame, so the frames before the last stay whole.
  muz.resize(muz.size() - 200);  // the last frame is cut; the header still counts it
  const std::string path = Save("truncated.MUZ", muz);
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  bool stopped = false;
  Listen(20 * 44100, &stopped);
  EXPECT_TRUE(stopped);
}

TEST_F(MusicTest, LoopWithoutFramesAtItsRestartEndsTheTune) {
  content::Mp3FrameList f = EncodeTune(0.5);
  auto muz = content::BuildMuz(f, 5);
  MuzHeader h = UnmaskMuzHeader(muz.data());
  // The tune itself is intact and plays to its end; the jump back is what finds nothing to read.
  // The stream must then stop, not try the loop again and again.
  h.loopRestart = static_cast<std::uint32_t>(f.data.size() + 1000);  // past the end of the file
  MaskMuzHeader(h, muz.data());
  const std::string path = Save("badloop.MUZ", muz);
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  bool stopped = false;
  Listen(20 * 44100, &stopped);
  EXPECT_TRUE(stopped);
}

// A header longer than its frames ends the tune at the end of the frames, not
// after the header's length of silence.
TEST_F(MusicTest, AHeaderLongerThanItsFramesEndsWithTheFrames) {
  content::Mp3FrameList f = EncodeTune(1.0);
  const auto want = Oracle(f, 0, f.offsets.size());
  // The first length claims 30 s more than the frames hold, beyond the 20 s that Listen waits. The
  // second is the largest 32-bit value, where adding anything to the length would wrap round to a
  // small number.
  for (std::uint32_t length : {static_cast<std::uint32_t>(want.size() * 2 + 30 * 44100 * 4), 0xFFFFFFFFu}) {
    auto muz = content::BuildMuz(f, std::nullopt);
    MuzHeader h = UnmaskMuzHeader(muz.data());
    h.dataLength = length;
    MaskMuzHeader(h, muz.data());
    const std::string path = Save("long.MUZ", muz);
    ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0) << length;
    bool stopped = false;
    auto heard = Listen(20 * 44100, &stopped);
    EXPECT_TRUE(stopped) << length;
    ExpectSame(heard, 0, want, "tune");
    // One ring, 33075 frames, plus one tick for the step in which the stop is noticed.
    EXPECT_LT(heard.size() / 2.0, want.size() / 2.0 + 132300 / 4.0 + 2205) << length;
  }
}

// Frames of another MPEG format are refused when the file is opened.
TEST_F(MusicTest, FramesOfAnotherFormatAreRefusedAtOpen) {
  const struct {
    const char* what;
    std::uint32_t header;  // a 128 kbps frame
  } cases[] = {
      {"MPEG-1 at 48,000 Hz", 0xFFFB9400u},
      {"MPEG-1 at 32,000 Hz", 0xFFFB9800u},
      {"MPEG-2 at 22,050 Hz", 0xFFF3C000u},
      {"MPEG-2.5 at 11,025 Hz", 0xFFE38000u},
  };
  for (const auto& c : cases) {
    Mp3FrameInfo info;
    // The parser accepts these headers as valid MPEG audio. The refusal therefore has to come from
    // the narrower check on version and sample rate when the file is opened.
    ASSERT_TRUE(ParseMp3Header(c.header, &info)) << c.what;
    std::vector<std::uint8_t> frame(info.frameBytes, 0);
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(c.header >> (24 - 8 * i));
    const std::string path = Save("other.MUZ", content::BuildMuz(Frames({frame, frame, frame}), std::nullopt));
    OpenInfoBox(nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 1) << c.what;
    EXPECT_EQ(InfoBoxLines(), std::vector<std::string>{path + ": not MPEG-1 layer III at 44,100 Hz"}) << c.what;
    CloseInfoBox();
    EXPECT_EQ(SoundEngine.SoundChannels[5].buffer, nullptr);
    EXPECT_EQ(SoundEngine.SoundLockFlag.load(), 0u);
    // A slot in use has a non-zero mode, so a file left open by the refusal would show here.
    for (const FileSlot& slot : FileLayer.FileSlots) EXPECT_EQ(slot.mode, 0u) << "the file is closed";
  }
  // The game's own format still plays.
  const std::string path =
      Save("ok.MUZ", content::BuildMuz(Frames({SilentFrame(9, 0), SilentFrame(9, 0)}), std::nullopt));
  // Also shows that four refusals in a row leave channel 5 ready for use.
  EXPECT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
}

// The refusal is also said where a person sees it, once for each file.
TEST_F(MusicTest, ARefusedFileIsSaidOnStandardErrorOncePerFile) {
  std::vector<std::uint8_t> frame(417, 0);
  const std::uint32_t header = 0xFFFB9400u;  // MPEG-1 at 48,000 Hz
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(header >> (24 - 8 * i));
  const auto muz = content::BuildMuz(Frames({frame, frame}), std::nullopt);
  const std::string a = Save("refused-a.MUZ", muz), b = Save("refused-b.MUZ", muz);
  testing::internal::CaptureStderr();
  // The first path comes back after the second one, so remembering just the latest refused path
  // would say it twice.
  for (const std::string* path : {&a, &a, &b, &a})
    EXPECT_EQ(PlayMusicFile(5, path->c_str(), 0, 0, kMusicFlags, 44100, 127), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  auto count = [&](const std::string& path) {
    int n = 0;
    const std::string line = path + " is not MPEG-1 layer III at 44,100 Hz";
    // Each search starts one character after the last hit, so every occurrence is counted.
    for (std::size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(a), 1) << err;
  EXPECT_EQ(count(b), 1) << err;
}

TEST_F(MusicTest, DamagedFramesEndTheTune) {
  content::Mp3FrameList f = EncodeTune(1.0);
  auto muz = content::BuildMuz(f, std::nullopt);
  // Garbage from the tenth frame on: the header check fails there.
  for (std::size_t i = kMuzHeaderSize + f.offsets[10]; i < muz.size(); ++i) muz[i] = static_cast<std::uint8_t>(i * 7);
  const std::string path = Save("damaged.MUZ", muz);
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  bool stopped = false;
  auto heard = Listen(20 * 44100, &stopped);
  EXPECT_TRUE(stopped);
  // Offset 10 is where the garbage starts, so frames 0 to 9 are whole: 10 * 2304 = 23040 samples
  // that must be heard exactly. What follows them is not compared.
  const auto want = Oracle(f, 0, 10);
  ExpectSame(heard, 0, want, "frames before the damage");
}

// Rubbish inside the file costs at most the frame it falls into: the reader finds
// the next frame and plays on to the tune's end.
TEST_F(MusicTest, DamagedBytesInsideTheTuneAreSkipped) {
  content::Mp3FrameList f = EncodeTune(4.0);
  const auto clean = content::BuildMuz(f, std::nullopt);
  // Answers the frame of the last sample that is not zero, or 0 for silence. It measures where the
  // tune's sound ends without counting the silent ring after it.
  auto lastSound = [](const std::vector<std::int16_t>& heard) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < heard.size(); ++i)
      if (heard[i] != 0) last = i;
    return last / 2;
  };
  ASSERT_EQ(PlayMusicFile(5, Save("clean.MUZ", clean).c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  const std::size_t whole = lastSound(Listen(20 * 44100));
  // Makes sure the undamaged tune really gave sound into its fourth second, otherwise the
  // comparisons below would prove nothing.
  ASSERT_GT(whole, 3 * 44100u);
  // A stray header whose frame is not followed by another one.
  std::vector<std::uint8_t> strayHeader = {0xFF, 0xFB, 0x90, 0x64, 1, 2, 3, 4, 5, 6, 7};
  // The stray header FF FB 90 64 announces 417 bytes, but a real frame starts after 11. The reader
  // can tell it from a true one by looking for another header where the announced frame ends.
  const struct {
    const char* what;
    std::size_t at;  // in the file
    std::vector<std::uint8_t> rubbish;
  } cases[] = {
      {"7 bytes inside a frame", 5000, {1, 2, 3, 4, 5, 6, 7}},
      {"7 bytes between frames", kMuzHeaderSize + f.offsets[20], {0xFF, 0xFF, 0xFF, 0, 0x12, 0x34, 0x56}},
      {"a stray frame header", kMuzHeaderSize + f.offsets[30], strayHeader},
      {"rubbish across an input area's end", 16384 + 10, std::vector<std::uint8_t>(3000, 0x5A)},
  };
  for (const auto& c : cases) {
    auto muz = clean;
    std::vector<std::uint8_t> masked;
    // The reader unmasks all it reads, so the rubbish is masked first and reaches the frame search
    // with the values listed above.
    for (std::uint8_t b : c.rubbish) masked.push_back(MaskMuzByte(b));
    // Inserted, not written over: every later frame keeps its bytes but moves back in the file, so
    // the reader cannot find it by counting.
    muz.insert(muz.begin() + static_cast<std::ptrdiff_t>(c.at), masked.begin(), masked.end());
    ASSERT_EQ(PlayMusicFile(5, Save("rubbish.MUZ", muz).c_str(), 0, 0, kMusicFlags, 44100, 127), 0) << c.what;
    bool stopped = false;
    const std::size_t heard = lastSound(Listen(20 * 44100, &stopped));
    EXPECT_TRUE(stopped) << c.what;
    // 1152 is one frame's worth of sound, the most that one damaged place may cost.
    EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(whole), 1152.0) << c.what;
    StopSound(5);
  }
}

TEST_F(MusicTest, RefillTakesOneOrTwoChunksOfFreeRing) {
  // Eight seconds give about 1.4 million bytes of PCM, far more than the few chunks taken here, so
  // the end of the tune cannot cut a refill short.
  content::Mp3FrameList f = EncodeTune(8.0);
  const std::string path = Save("chunks.MUZ", content::BuildMuz(f, std::nullopt));
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  Render(20000);
  SoundChannel& c = SoundEngine.SoundChannels[5];
  const std::uint32_t chunk = c.chunk;
  ASSERT_EQ(chunk, 16384u);
  struct Case {
    std::uint32_t free;
    std::uint32_t filled;
  } cases[] = {{chunk, chunk}, {2 * chunk, chunk}, {2 * chunk + 1, 2 * chunk}, {chunk - 1, 0}};
  // The edges of the rule: one byte less than a chunk takes nothing, up to two whole chunks take
  // one, and one byte more than two takes two, 32768 bytes.
  for (const Case& k : cases) {
    const std::uint32_t p = GetStreamPlayPosition(5);
    // Puts the write position k.free bytes behind the play position: for p = 80000 and 16384 free
    // it becomes 63616. The ring size is added before subtracting so that the unsigned value
    // cannot go below zero. Nothing is rendered in this loop, so p stands still.
    c.ringWrite = (p + kMusicRingSize - k.free) % kMusicRingSize;
    const std::uint32_t dataPos = c.dataPos;
    RefillMusicRing(5);
    EXPECT_EQ(c.dataPos - dataPos, k.filled) << k.free;
    // The distance the write position moved, taken round the ring. It must equal the advance in
    // the data, or sound would be skipped or repeated.
    EXPECT_EQ((c.ringWrite + kMusicRingSize - (p + kMusicRingSize - k.free) % kMusicRingSize) % kMusicRingSize,
              k.filled)
        << k.free;
  }
}

}  // namespace

namespace {

// The shell's exit status answers whether the program is found; its output is thrown away to keep
// the test log quiet.
bool HaveCommand(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Repeats the one-shot check with frames from an outside encoder at 160 kbit/s, so reader and
// writer are not tested on the project's own encoding alone.
TEST_F(MusicTest, LameTuneWrappedByOurWriterPlaysLikeTheLibrary) {
  if (!HaveCommand("lame")) GTEST_SKIP() << "lame is not installed";
  const std::string wav = TempPath("lame_in.wav"), mp3 = TempPath("lame_out.mp3");
  ASSERT_TRUE(content::SaveBytes(wav, content::BuildWav16(Tune(1.5), 2, 44100)));
  // The encoder's own information frame stays in: the writer drops it.
  ASSERT_EQ(std::system(("lame --silent -b 160 " + wav + " " + mp3).c_str()), 0);
  auto mpeg = content::LoadBytes(mp3);
  ASSERT_TRUE(mpeg);
  content::Mp3FrameList f;
  std::string error;
  ASSERT_TRUE(content::SplitMp3Frames(*mpeg, &f, &error)) << error;
  const std::string path = Save("lame.MUZ", content::BuildMuz(f, std::nullopt));
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, kMusicFlags, 44100, 127), 0);
  bool stopped = false;
  auto heard = Listen(10 * 44100, &stopped);
  EXPECT_TRUE(stopped);
  // Decodes the list that the writer was given, after the split, so both sides leave out the same
  // information frame.
  const auto want = Oracle(f, 0, f.offsets.size());
  ASSERT_EQ(want.size(), f.offsets.size() * 2304);
  ExpectSame(heard, 0, want, "lame tune");
}

}  // namespace

namespace {

// Raw ".PCM" music: every caller of the game asks for ".MUZ", but the raw road stands.
TEST_F(MusicTest, RawPcmFilePlaysWithItsFirstBytesSilencedAndLoops) {
  const std::uint32_t frames = 60000;
  std::vector<std::int16_t> pcm(2 * frames);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // The left ramp repeats every 30000 frames and the right channel says which half it is, 0 or
    // 1. Together they differ for every frame, so a jump to a wrong place cannot match.
    pcm[2 * i] = static_cast<std::int16_t>(static_cast<int>(i % 30000) - 15000);
    pcm[2 * i + 1] = static_cast<std::int16_t>(i / 30000);
  }
  std::vector<std::uint8_t> bytes(pcm.size() * 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  const std::string path = Save("raw.PCM", bytes);
  // Byte positions at 4 bytes a frame: the loop covers frames 40000 to 54999 and ends 5000 frames
  // before the file does. The first pass still plays to the file's end, and the jump back comes
  // after that.
  const std::uint32_t loopStart = 40000 * 4, loopLength = 15000 * 4;
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), loopStart, loopLength, 0x1012, 44100, 127), 0);
  EXPECT_EQ(SoundEngine.SoundChannels[5].chunk, kMusicPcmChunk);
  auto heard = Listen(frames + 3 * 15000 + 4410);
  std::vector<std::int16_t> want(pcm);
  // The constant counts bytes and the vector samples, hence the half. The loop passes are copied
  // from pcm, not from want, so they carry no silenced part.
  std::fill(want.begin(), want.begin() + kMusicPcmSilenced / 2, 0);
  for (int pass = 0; pass < 3; ++pass)
    want.insert(want.end(), pcm.begin() + loopStart / 2, pcm.begin() + (loopStart + loopLength) / 2);
  ExpectSame(heard, 0, want, "raw music with its loop");
  // A looping channel does not end by itself, so it is stopped before the same file is played
  // again.
  StopSound(5);
  // Without a loop it plays once and stops.
  ASSERT_EQ(PlayMusicFile(5, path.c_str(), 0, 0, 0x1012, 44100, 127), 0);
  bool stopped = false;
  heard = Listen(10 * 44100, &stopped);
  EXPECT_TRUE(stopped);
  want.assign(pcm.begin(), pcm.end());
  std::fill(want.begin(), want.begin() + kMusicPcmSilenced / 2, 0);
  ExpectSame(heard, 0, want, "raw music once");
}

}  // namespace

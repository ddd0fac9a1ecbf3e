// The WAV reader and its road into voices and channels, with files of our own
// writer and of the sox command.
#include <cstdio>
#include <cstring>

#include "os/le_bytes.h"
#include "sound/stream.h"
#include "sound/wav.h"
#include "sound_fixture.h"
#include "tools/content/wav_writer.h"

namespace {

// Builds WAV images in memory, one chunk after another, and checks what becomes of them at two
// levels. A header with its format chunk comes first, and further chunks are appended to it, so
// that their order, size and contents can each be varied. ReadWavImage is tried directly, on a
// table of such images and on shortened copies of one. The voice tests go on from there: an image
// is loaded into a voice, played, and the rendered output compared with the expected samples. The
// last test takes its files from sox instead.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) { le::PutU32(v.data() + at, x); }
// The size at offset 4 is rewritten after each chunk, so the image must already hold its RIFF
// head. No pad byte follows the body; the bodies passed here have even lengths and need none.
void Append(std::vector<std::uint8_t>& v, const char* tag, std::vector<std::uint8_t> body) {
  v.insert(v.end(), tag, tag + 4);
  v.resize(v.size() + 4);
  Put32(v, v.size() - 4, static_cast<std::uint32_t>(body.size()));
  v.insert(v.end(), body.begin(), body.end());
  Put32(v, 4, static_cast<std::uint32_t>(v.size() - 8));
}
// A header with a format chunk and nothing after it.
std::vector<std::uint8_t> Header(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits) {
  auto v = content::BuildWav(std::vector<std::uint8_t>(4, 0), channels, bits, 44100);
  // 36 bytes are the 12-byte RIFF head and the 24-byte format chunk, so the data chunk that
  // BuildWav wrote falls away and a test can append its own.
  v.resize(36);
  // Only the low byte of the format tag is replaced, which is enough for tags 1 and 2.
  v[20] = static_cast<std::uint8_t>(tag);
  Put32(v, 4, static_cast<std::uint32_t>(v.size() - 8));
  return v;
}
// The first loop's start and end lie at 44 and 48 in the body. The rest stays zero, the loop count
// at 28 too, and the table still expects a loop from such a chunk.
std::vector<std::uint8_t> Smpl(std::uint32_t size, std::uint32_t start, std::uint32_t end) {
  std::vector<std::uint8_t> b(size, 0);
  // Both fields need 52 bytes; a shorter body stays blank, as writing them would run past its end.
  if (size >= 52) {
    Put32(b, 44, start);
    Put32(b, 48, end);
  }
  return b;
}

TEST(WavReader, Table) {
  const std::vector<std::uint8_t> data(400, 1);
  // For images that are not taken as WAV only the return value is checked, so bytes and loop mean
  // nothing there. Otherwise bytes is 0 when no samples are found.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    bool wav;
    std::uint32_t bytes;
    bool loop;
  };
  std::vector<Case> cases;
  {
    auto v = Header(1, 1, 16);
    Append(v, "smpl", Smpl(60, 0, 10));
    Append(v, "data", data);
    cases.push_back({"smpl before data ends the walk", v, true, 0, false});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "smpl", Smpl(40, 0, 10));
    Append(v, "data", data);
    cases.push_back({"a 40-byte smpl is skipped", v, true, 400, false});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "data", data);
    // Frames 10 to 50 of 16-bit mono become a start of 10 * 2 = 20 bytes and a length of (50 - 10)
    // * 2 = 80 bytes, the values checked below.
    Append(v, "smpl", Smpl(60, 10, 50));
    cases.push_back({"smpl after data loops", v, true, 400, true});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "data", data);
    Append(v, "smpl", Smpl(60, 50, 10));
    cases.push_back({"a loop ending before it starts is none", v, true, 400, false});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "data", data);
    // 400 bytes are 200 mono 16-bit frames, so an end of 201 is one too many.
    Append(v, "smpl", Smpl(60, 10, 201));
    cases.push_back({"a loop past the samples is none", v, true, 400, false});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "data", data);
    // The chunk still claims 400 bytes while 390 are left.
    v.resize(v.size() - 10);
    cases.push_back({"a truncated data chunk is refused", v, true, 0, false});
  }
  {
    auto v = Header(2, 1, 16);
    Append(v, "data", data);
    cases.push_back({"format tag 2 is not ours", v, false, 0, false});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "data", data);
    std::memcpy(v.data() + 8, "WAVX", 4);
    cases.push_back({"no WAVE", v, false, 0, false});
  }
  {
    auto v = Header(1, 1, 16);
    Append(v, "LIST", std::vector<std::uint8_t>(14, 'x'));
    Append(v, "data", data);
    cases.push_back({"other chunks are skipped", v, true, 400, false});
  }
  for (const Case& c : cases) {
    WavImage w;
    EXPECT_EQ(ReadWavImage(c.image.data(), c.image.size(), &w), c.wav) << c.what;
    if (!c.wav) continue;
    EXPECT_EQ(w.samples ? w.sampleBytes : 0u, c.bytes) << c.what;
    EXPECT_EQ(w.hasLoop, c.loop) << c.what;
    if (c.loop) {
      EXPECT_EQ(w.loopStart, 20u) << c.what;
      EXPECT_EQ(w.loopLength, 80u) << c.what;
    }
  }
  // Short images never read past their end; once "RIFF" and "WAVE" are there,
  // every one of them, in its head too, is known as cut.
  auto whole = Header(1, 2, 16);
  Append(whole, "data", data);
  // The loop stops one byte short of the whole image, so each length tried is a cut one.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    WavImage w;
    (void)ReadWavImage(whole.data(), n, &w);
    if (w.samples) { EXPECT_LE(w.samples + w.sampleBytes, whole.data() + n); }
    EXPECT_EQ(w.cut, n >= 12) << n;
  }
}

class WavVoiceTest : public SoundTest {};

// A result of 0 does not prove that a voice was loaded: format tag 2 gives 0 as well and leaves
// the buffer null. An image whose samples are not found gives 1.
TEST_F(WavVoiceTest, VoiceLoadResults) {
  auto smplFirst = Header(1, 1, 16);
  Append(smplFirst, "smpl", Smpl(60, 0, 10));
  Append(smplFirst, "data", std::vector<std::uint8_t>(400, 1));
  EXPECT_EQ(LoadWavToVoice(4, smplFirst.data(), static_cast<std::uint32_t>(smplFirst.size()), 0), 1);
  auto tag2 = Header(2, 1, 16);
  Append(tag2, "data", std::vector<std::uint8_t>(400, 1));
  EXPECT_EQ(LoadWavToVoice(4, tag2.data(), static_cast<std::uint32_t>(tag2.size()), 0), 0);
  EXPECT_EQ(SoundEngine.SoundVoices[4].buffer, nullptr);
  std::vector<std::int16_t> st(200, 3);
  auto stereo = content::BuildWav16(st, 2, 44100, content::WavLoop{10, 20});
  EXPECT_EQ(LoadWavToVoice(4, stereo.data(), static_cast<std::uint32_t>(stereo.size()), kSoundCtrlFrequency), 0);
  EXPECT_EQ(SoundEngine.SoundVoices[4].flags & kSoundChannelMask, kSoundStereo);
  // Only frequency control was asked for; the loop comes from the file, and pan and volume control
  // are expected without asking.
  EXPECT_EQ(SoundEngine.SoundVoices[4].flags &
                (kSoundLoop | kSoundCtrlFrequency | kSound16Bit | kSoundCtrlPan | kSoundCtrlVolume),
            kSoundLoop | kSoundCtrlFrequency | kSound16Bit | kSoundCtrlPan | kSoundCtrlVolume);
}

// 8-bit WAV samples are unsigned around 0x80, so each becomes (b - 128) * 256: 0xC0 gives 64 * 256
// = 16384. The fifth frame lies past the end and must be silent.
TEST_F(WavVoiceTest, EightBitIsWidened) {
  std::vector<std::uint8_t> pcm = {0x80, 0xFF, 0x00, 0xC0};
  auto wav = content::BuildWav(pcm, 1, 8, 44100);
  ASSERT_EQ(LoadWavToVoice(4, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  (void)PlayVoice(4, 127, 128, 0);
  auto out = Render(5);
  const std::int16_t want[] = {0, 127 * 256, -128 * 256, 64 * 256, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i], want[i]) << i;
}

// The file's loop only switches looping on; its bounds are not kept. Nine frames run through the
// four samples twice and begin again at 10.
TEST_F(WavVoiceTest, VoiceWithALoopLoopsOverItsWholeBuffer) {
  std::vector<std::int16_t> s = {10, 20, 30, 40};
  auto wav = content::BuildWav16(s, 1, 44100, content::WavLoop{1, 2});
  ASSERT_EQ(LoadWavToVoice(4, wav.data(), static_cast<std::uint32_t>(wav.size()), 0), 0);
  (void)PlayVoice(4, 127, 128, 0);
  auto out = Render(9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[2 * i], s[i % 4]) << i;
}

bool HaveCommand(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Sox decodes its own file to raw 16-bit samples, which serve as the reference for the mix.
// Dithering is off (-D), so no noise is added to them.
TEST_F(WavVoiceTest, SoxFilesMixToTheirSamples) {
  if (!HaveCommand("sox")) GTEST_SKIP() << "sox is not installed";
  struct Case {
    int channels;
    int bits;
  } cases[] = {{1, 8}, {1, 16}, {2, 16}};
  for (const Case& c : cases) {
    const std::string wav = TempPath("sox_" + std::to_string(c.channels) + "_" + std::to_string(c.bits) + ".wav");
    const std::string raw = wav + ".raw";
    std::string make = "sox -D -n -r 44100 -c " + std::to_string(c.channels) + " -b " + std::to_string(c.bits) + " " +
                       wav + " synth 0.05 sine 440 sine 1250 vol 0.8";
    std::string dump = "sox " + wav + " -t raw -e signed-integer -b 16 -L " + raw;
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(std::system(dump.c_str()), 0);
    auto image = content::LoadBytes(wav);
    auto expect = content::LoadBytes(raw);
    ASSERT_TRUE(image && expect);
    std::vector<std::int16_t> want(expect->size() / 2);
    // The raw file is little-endian (-L), so a plain copy suits a little-endian host.
    std::memcpy(want.data(), expect->data(), want.size() * 2);
    const std::uint32_t frames = static_cast<std::uint32_t>(want.size() / c.channels);
    ASSERT_GT(frames, 2000u);
    ASSERT_EQ(LoadWavToVoice(11, image->data(), static_cast<std::uint32_t>(image->size()), 0), 0);
    ASSERT_EQ(PlayVoice(11, 127, 128, 0), 0);
    auto out = Render(frames + 10);
    int bad = 0;
    for (std::uint32_t i = 0; i < frames && bad < 5; ++i) {
      const std::int16_t l = want[i * c.channels];
      // For mono the added index is 0, so the right side expects the same sample as the left.
      const std::int16_t r = want[i * c.channels + (c.channels - 1)];
      if (out[2 * i] != l || out[2 * i + 1] != r) {
        ++bad;
        ADD_FAILURE() << c.channels << "ch " << c.bits << "-bit frame " << i << ": " << out[2 * i] << ","
                      << out[2 * i + 1] << " want " << l << "," << r;
      }
    }
    // The ten extra frames rendered let the silence after the last sample be seen.
    EXPECT_EQ(out[2 * (frames + 1)], 0);
    EXPECT_EQ(GetSoundStatus(11 | kVoiceHandle), 0);
  }
}

}  // namespace

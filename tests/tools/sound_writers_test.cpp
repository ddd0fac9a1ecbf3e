// The WAV and music stream writers, round-tripped through the game's readers,
// and the sound_content command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <lame/lame.h>

#include "sound/mp3_stream.h"
#include "sound/muz_format.h"
#include "sound/wav.h"
#include "tools/content/muz_writer.h"
#include "tools/content/wav_writer.h"

namespace {

// The directory is created on each call, so a test can ask for a path without any setup. The
// result is a plain string because the tool test pastes it into shell commands.
std::string Tmp(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "trx_sound_writers";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Builds one MPEG audio frame of the length that the game's own header parser gives for the
// header, zeroed apart from the header and an optional text. fill_at counts from the first header
// byte, and the text is copied without its terminator. EXPECT is used because ASSERT cannot appear
// in a function that returns a value.
std::vector<std::uint8_t> Frame(std::uint32_t header, std::size_t fill_at = 0, const char* fill = nullptr) {
  Mp3FrameInfo info{};
  EXPECT_TRUE(ParseMp3Header(header, &info));
  std::vector<std::uint8_t> f(info.frameBytes, 0);
  // Big-endian order, as in a stream: 0xFFFB9000 becomes FF FB 90 00.
  for (int i = 0; i < 4; ++i) f[i] = static_cast<std::uint8_t>(header >> (24 - 8 * i));
  if (fill) std::memcpy(f.data() + fill_at, fill, std::strlen(fill));
  return f;
}
void Append(std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& more) {
  v.insert(v.end(), more.begin(), more.end());
}

TEST(WavWriter, RoundTripsThroughTheReader) {
  std::vector<std::int16_t> s = {1, -2, 3, -4, 5, -6, 7, -8};
  // The loop is given in sample frames, start 1 and length 2. The reader reports bytes, and a
  // stereo 16-bit frame takes 4, hence the 4 and 8 expected below.
  auto wav = content::BuildWav16(s, 2, 22050, content::WavLoop{1, 2});
  WavImage w;
  ASSERT_TRUE(ReadWavImage(wav.data(), wav.size(), &w));
  EXPECT_EQ(w.rate, 22050u);
  EXPECT_EQ(w.blockAlign, 4);
  EXPECT_EQ(w.bits, 16);
  ASSERT_EQ(w.sampleBytes, 16u);
  EXPECT_EQ(std::memcmp(w.samples, s.data(), 16), 0);
  EXPECT_TRUE(w.hasLoop);
  EXPECT_EQ(w.loopStart, 4u);
  EXPECT_EQ(w.loopLength, 8u);
  // The sampler chunk follows the data chunk, and an odd data size is padded.
  std::vector<std::uint8_t> odd = {0x80, 0x90, 0xA0};
  auto w8 = content::BuildWav(odd, 1, 8, 11025, content::WavLoop{0, 3});
  EXPECT_EQ(w8.size() % 2, 0u);
  ASSERT_TRUE(ReadWavImage(w8.data(), w8.size(), &w));
  // Three 8-bit samples are padded to an even size, and the reader counts the pad byte, so it
  // reports 4. The loop length stays 3 because a mono 8-bit frame is one byte.
  EXPECT_EQ(w.sampleBytes, 4u);
  EXPECT_TRUE(w.hasLoop);
  EXPECT_EQ(w.loopLength, 3u);
}

TEST(MuzWriter, SplitsFramesAndDropsTagsAndTheInformationFrame) {
  // MPEG-1 layer III, 128 kbit/s, 44,100 Hz, stereo, no CRC. A frame is 144 x 128000 / 44100 = 417
  // bytes, rounded down.
  const std::uint32_t h = 0xFFFB9000u;
  // An ID3v2 tag: ten header bytes whose last four give the size, 5, and then five bytes of
  // content. A splitter that ignored the size would look for a frame inside the tag.
  std::vector<std::uint8_t> mpeg = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
  // The text sits after 4 header bytes and the 32 bytes of side information of an MPEG-1 stereo
  // frame.
  Append(mpeg, Frame(h, 36, "Info"));
  Append(mpeg, Frame(h));
  // Bit 0x200 is the padding bit, which makes this frame one byte longer, 418.
  Append(mpeg, Frame(h | 0x200));
  // An ID3v1 tag is a fixed 128-byte block at the end of the stream that starts with TAG.
  std::vector<std::uint8_t> tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  Append(mpeg, tag);
  content::Mp3FrameList f;
  std::string error;
  ASSERT_TRUE(content::SplitMp3Frames(mpeg, &f, &error)) << error;
  ASSERT_EQ(f.offsets.size(), 2u);
  // Offsets count within the kept data, not the input: the first kept frame is at 0 and the second
  // follows its 417 bytes.
  EXPECT_EQ(f.offsets[1], 417u);
  EXPECT_EQ(f.data.size(), 417u + 418u);
  // Looping from frame 1 of 2 puts the restart at that frame's byte offset, 417, and leaves 2 - 1
  // = 1 frame to play in each repeat.
  const auto muz = content::BuildMuz(f, 1);
  const MuzHeader m = UnmaskMuzHeader(muz.data());
  EXPECT_EQ(m.loopRestart, 417u);
  EXPECT_EQ(m.frameLimit, 2);
  EXPECT_EQ(m.loopFrameLimit, 1);
}

// With CRC protection the information frame is dropped wherever the encoder
// put its tag: after the CRC bytes or straight after the side information.
TEST(MuzWriter, DropsTheInformationFrameOfAProtectedStream) {
  // The lowest bit of the second byte is clear, FA instead of FB, which means that a 16-bit CRC
  // follows the header.
  const std::uint32_t protectedHeader = 0xFFFA9000u;
  // 36 is 4 + 32, the tag placed as if there were no CRC; 38 is 4 + 2 + 32, the tag placed after
  // it.
  for (std::size_t at : {36u, 38u}) {
    std::vector<std::uint8_t> mpeg;
    Append(mpeg, Frame(protectedHeader, at, "Info"));
    Append(mpeg, Frame(protectedHeader));
    content::Mp3FrameList f;
    std::string error;
    ASSERT_TRUE(content::SplitMp3Frames(mpeg, &f, &error)) << error;
    EXPECT_EQ(f.offsets.size(), 1u) << at;
  }
}

// The same with the encoder itself: a protected stream with its information
// frame filled in the way the encoder's own command writes it.
TEST(MuzWriter, DropsTheEncodersInformationFrameOfAProtectedStream) {
  lame_global_flags* gf = lame_init();
  ASSERT_NE(gf, nullptr);
  lame_set_num_channels(gf, 2);
  lame_set_in_samplerate(gf, 44100);
  lame_set_out_samplerate(gf, 44100);
  lame_set_brate(gf, 128);
  lame_set_error_protection(gf, 1);
  lame_set_bWriteVbrTag(gf, 1);
  // With no ID3 tag written by the encoder, the stream begins with the reserved information frame.
  // The copy over the start of mpeg further down relies on that.
  lame_set_write_id3tag_automatic(gf, 0);
  ASSERT_GE(lame_init_params(gf), 0);
  // 11025 sample pairs, a quarter of a second. The encode call takes the count per channel, not
  // the vector's size.
  std::vector<short> pcm(2 * 11025);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>((i * 53) % 3000);
  std::vector<unsigned char> buf(64 * 1024);
  std::vector<std::uint8_t> mpeg;
  int r = lame_encode_buffer_interleaved(gf, pcm.data(), 11025, buf.data(), static_cast<int>(buf.size()));
  ASSERT_GE(r, 0);
  mpeg.assign(buf.begin(), buf.begin() + r);
  // The encoder holds back samples until it has whole frames; the flush writes out the rest and so
  // completes the stream.
  r = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  ASSERT_GE(r, 0);
  mpeg.insert(mpeg.end(), buf.begin(), buf.begin() + r);
  // The finished information frame is known only after the flush, and it must be fetched before
  // lame_close frees the encoder. The size checks that follow guard the copy into mpeg.
  const std::size_t tag = lame_get_lametag_frame(gf, buf.data(), buf.size());
  lame_close(gf);
  ASSERT_GT(tag, 0u);
  ASSERT_GE(mpeg.size(), tag);
  std::memcpy(mpeg.data(), buf.data(), tag);

  // The fixture is what it claims: every frame protected, an "Info" tag in the first.
  ASSERT_EQ(mpeg[1] & 1, 0);
  ASSERT_NE(std::search(mpeg.begin(), mpeg.begin() + tag, "Info", "Info" + 4), mpeg.begin() + tag);
  content::Mp3FrameList f;
  std::string error;
  ASSERT_TRUE(content::SplitMp3Frames(mpeg, &f, &error)) << error;
  ASSERT_FALSE(f.offsets.empty());
  EXPECT_EQ(f.offsets[0], 0u);
  // Exactly the first frame goes; the comparison on the next line shows that the bytes after it
  // are untouched.
  EXPECT_EQ(f.data.size(), mpeg.size() - tag);
  EXPECT_TRUE(std::equal(f.data.begin(), f.data.end(), mpeg.begin() + tag));
  for (std::uint32_t at : f.offsets) {
    ASSERT_LT(at + 1, f.data.size());
    EXPECT_EQ(f.data[at + 1] & 1, 0) << at;
    // A search that returns the end of its range found nothing. 64 bytes cover both tag positions,
    // since the later one ends at 38 + 4 = 42.
    EXPECT_EQ(std::search(f.data.begin() + at, f.data.begin() + at + 64, "Info", "Info" + 4), f.data.begin() + at + 64)
        << at;
  }
}

// Each header differs from the accepted 0xFFFB9000 in one field: C0 in the last byte is the mono
// mode, 94 selects 48,000 Hz, and F3 marks MPEG-2. The junk has no sync pattern. Every refusal
// must also leave a message.
TEST(MuzWriter, RefusesWhatTheGameCannotPlay) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> mpeg;
  } cases[] = {
      {"mono", Frame(0xFFFB90C0u)},
      {"48,000 Hz", Frame(0xFFFB9400u)},
      {"MPEG-2", Frame(0xFFF39000u)},
      {"junk", std::vector<std::uint8_t>(600, 0x55)},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    content::Mp3FrameList f;
    std::string error;
    EXPECT_FALSE(content::SplitMp3Frames(c.mpeg, &f, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(MuzWriter, EncodesPcmIntoPlayableFrames) {
  std::vector<std::int16_t> pcm(2 * 44100 / 4);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>((i * 37) % 2000);
  std::vector<std::uint8_t> mpeg;
  std::string error;
  ASSERT_TRUE(content::EncodeMp3(pcm, 128, &mpeg, &error)) << error;
  // None of these is a bitrate in the MPEG-1 layer III table, not even 127 and 321, which lie next
  // to valid rates. A rate is refused, not rounded.
  for (int kbps : {0, 100, 127, 321, 1000}) {
    std::vector<std::uint8_t> refused;
    EXPECT_FALSE(content::EncodeMp3(pcm, kbps, &refused, &error)) << kbps;
    EXPECT_NE(error.find("is not one of MPEG-1 layer III's"), std::string::npos) << error;
  }
  ASSERT_GE(mpeg.size(), 4u);
  EXPECT_NE(std::memcmp(mpeg.data(), "ID3", 3), 0);
  content::Mp3FrameList f;
  ASSERT_TRUE(content::SplitMp3Frames(mpeg, &f, &error)) << error;
  EXPECT_EQ(f.data.size(), mpeg.size());  // no information frame, no tag
  // 11025 samples per channel at 1152 a frame are 9.6 frames, so at least 10 are needed to hold
  // them.
  EXPECT_GE(f.offsets.size(), 10u);
}

TEST(SoundContentTool, LoopsWavFilesAndWritesMusicFiles) {
  const std::string tool = SOUND_CONTENT_TOOL;
  std::vector<std::int16_t> mono(1000, 5);
  const std::string in = Tmp("in.wav"), looped = Tmp("looped.wav");
  ASSERT_TRUE(content::SaveBytes(in, content::BuildWav16(mono, 1, 22050)));
  // Start and length are in sample frames; at two bytes each, 100 and 200 read back as 200 and
  // 400.
  ASSERT_EQ(std::system((tool + " wav-loop " + in + " " + looped + " 100 200").c_str()), 0);
  auto bytes = content::LoadBytes(looped);
  ASSERT_TRUE(bytes);
  WavImage w;
  ASSERT_TRUE(ReadWavImage(bytes->data(), bytes->size(), &w));
  EXPECT_TRUE(w.hasLoop);
  EXPECT_EQ(w.loopStart, 200u);
  EXPECT_EQ(w.loopLength, 400u);
  // 900 + 200 runs past the 1000 samples of the input, so the command must fail with a nonzero
  // exit status.
  EXPECT_NE(std::system((tool + " wav-loop " + in + " " + looped + " 900 200 2>/dev/null").c_str()), 0);
  // Mono input is refused for music; stereo at 44,100 Hz is taken.
  const std::string muz = Tmp("tune.MUZ");
  EXPECT_NE(std::system((tool + " muz-encode " + in + " " + muz + " 2>/dev/null").c_str()), 0);
  std::vector<std::int16_t> stereo(2 * 22050);
  for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<std::int16_t>((i * 91) % 3000);
  const std::string st = Tmp("stereo.wav");
  ASSERT_TRUE(content::SaveBytes(st, content::BuildWav16(stereo, 2, 44100)));
  ASSERT_EQ(std::system((tool + " muz-encode " + st + " " + muz + " --loop-frame 3 >/dev/null").c_str()), 0);
  auto m = content::LoadBytes(muz);
  ASSERT_TRUE(m && m->size() > kMuzHeaderSize);
  const MuzHeader h = UnmaskMuzHeader(m->data());
  // Half a second is 22050 / 1152 = 19.1 frames, so fewer than 19 would mean lost music.
  EXPECT_GE(h.frameLimit, 19);
  EXPECT_EQ(h.loopFrameLimit, h.frameLimit - 3);
  // The loop start is a position in decoded sound: three frames' worth of PCM bytes, whatever the
  // frames' compressed sizes.
  EXPECT_EQ(h.loopStart, 3 * kMuzFramePcmBytes);
  Mp3FrameInfo info;
  // The first frame's header is at bytes 20 to 23 and is masked in the file like the rest; each
  // byte is unmasked before the four are joined, high byte first.
  const std::uint32_t first = (MaskMuzByte((*m)[20]) << 24) | (MaskMuzByte((*m)[21]) << 16) |
                              (MaskMuzByte((*m)[22]) << 8) | MaskMuzByte((*m)[23]);
  EXPECT_TRUE(IsPlayableMp3Header(first, &info));
}

}  // namespace

// sound_content: WAV files with a sampler loop, and music stream files from PCM
// or MPEG data, for the demo set and by hand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sound/muz_format.h"
#include "sound/wav.h"
#include "tools/content/muz_writer.h"
#include "tools/content/wav_writer.h"

namespace {

// Exit code 2 marks a wrong command line, while Fail returns 1 for a command that could not do its
// work.
int Usage() {
  std::fputs(
      "usage: sound_content wav-loop IN.wav OUT.wav START LENGTH   (loop in sample frames)\n"
      "       sound_content muz-encode IN.wav OUT.MUZ [--kbps K] [--loop-frame N]\n"
      "       sound_content muz-wrap IN.mp3 OUT.MUZ [--loop-frame N]\n"
      "       sound_content muz-info IN.MUZ\n",
      stderr);
  return 2;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "sound_content: %s\n", text.c_str());
  return 1;
}

// Takes the whole text or nothing: "12x" stops at the x and fails, and so does an empty text. The
// result is written only on success.
bool ParseNumber(const char* text, std::uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (!text[0] || *end || v > 0xFFFFFFFFul) return false;
  *out = static_cast<std::uint32_t>(v);
  return true;
}

// The options after the two file names.
bool ParseOptions(int argc, char** argv, int from, std::optional<std::uint32_t>* loopFrame, std::uint32_t* kbps) {
  // Options come in pairs of name and number, and the extra step at the end of the loop skips the
  // number. If one is repeated, the last value counts. A null kbps makes --kbps an error.
  for (int i = from; i < argc; ++i) {
    const std::string a = argv[i];
    std::uint32_t v = 0;
    if (i + 1 >= argc || !ParseNumber(argv[i + 1], &v)) return false;
    if (a == "--loop-frame") {
      *loopFrame = v;
    } else if (a == "--kbps" && kbps) {
      *kbps = v;
    } else {
      return false;
    }
    ++i;
  }
  return true;
}

// The last step of both muz-encode and muz-wrap. Loop frames count from 0, so with 100 frames 99
// is the highest accepted. The checks come before the save, so a refused loop or an oversized list
// writes no file.
int WriteMuz(const content::Mp3FrameList& frames, std::optional<std::uint32_t> loopFrame, const char* out) {
  if (loopFrame && *loopFrame >= frames.offsets.size()) return Fail("the loop frame is past the last frame");
  auto muz = content::BuildMuz(frames, loopFrame);
  if (muz.empty()) return Fail("too many frames for one music file");
  if (!content::SaveBytes(out, muz)) return Fail(std::string("cannot write ") + out);
  std::printf("%zu frames%s\n", frames.offsets.size(), loopFrame ? ", looping" : "");
  return 0;
}

int WavLoop(int argc, char** argv) {
  std::uint32_t start = 0, length = 0;
  // The command name is already taken off, so the four arguments are the two files, the start and
  // the length.
  if (argc != 4 || !ParseNumber(argv[2], &start) || !ParseNumber(argv[3], &length)) return Usage();
  auto in = content::LoadBytes(argv[0]);
  if (!in) return Fail(std::string("cannot read ") + argv[0]);
  WavImage w;
  // The width and block size are checked here because both are divided by below.
  if (!ReadWavImage(in->data(), in->size(), &w) || !w.samples || (w.bits != 8 && w.bits != 16) || w.blockAlign == 0)
    return Fail("not a PCM WAV file");
  // The division drops an incomplete frame at the end, and the data written out is cut to match.
  const std::uint32_t frames = w.sampleBytes / w.blockAlign;
  // Compares with what is left after start, because start + length could wrap in 32 bits; the test
  // before it keeps the subtraction from going below 0. With 1000 frames and start 900, length 100
  // passes and 101 fails.
  if (length == 0 || start >= frames || length > frames - start) return Fail("the loop leaves the samples");
  // Derived from the block size: 4 bytes at 16 bits is 4 / 2 = 2 channels.
  const std::uint16_t channels = static_cast<std::uint16_t>(w.blockAlign / (w.bits / 8));
  auto out = content::BuildWav({w.samples, static_cast<std::size_t>(frames) * w.blockAlign}, channels, w.bits, w.rate,
                               content::WavLoop{start, length});
  if (!content::SaveBytes(argv[1], out)) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}

int MuzEncode(int argc, char** argv) {
  std::optional<std::uint32_t> loopFrame;
  std::uint32_t kbps = 128;
  if (argc < 2 || !ParseOptions(argc, argv, 2, &loopFrame, &kbps)) return Usage();
  auto in = content::LoadBytes(argv[0]);
  if (!in) return Fail(std::string("cannot read ") + argv[0]);
  WavImage w;
  // A block of 4 bytes at 16 bits means two channels.
  if (!ReadWavImage(in->data(), in->size(), &w) || !w.samples || w.bits != 16 || w.blockAlign != 4 || w.rate != 44100)
    return Fail("the music must be a 16-bit stereo WAV file at 44,100 Hz");
  // Copied into a vector of 16-bit values, because the samples lie in a byte buffer that need not
  // be aligned for them. The two channels stay interleaved.
  std::vector<std::int16_t> pcm(w.sampleBytes / 2);
  std::memcpy(pcm.data(), w.samples, pcm.size() * 2);
  std::vector<std::uint8_t> mpeg;
  std::string error;
  content::Mp3FrameList frames;
  // The split runs only if the encoding succeeded, so error holds the text of the step that
  // failed.
  if (!content::EncodeMp3(pcm, static_cast<int>(kbps), &mpeg, &error) ||
      !content::SplitMp3Frames(mpeg, &frames, &error))
    return Fail(error);
  return WriteMuz(frames, loopFrame, argv[1]);
}

int MuzWrap(int argc, char** argv) {
  std::optional<std::uint32_t> loopFrame;
  // The MPEG data is taken as it is, without encoding, so a bit rate has no meaning here and
  // --kbps brings up the usage text.
  if (argc < 2 || !ParseOptions(argc, argv, 2, &loopFrame, nullptr)) return Usage();
  auto in = content::LoadBytes(argv[0]);
  if (!in) return Fail(std::string("cannot read ") + argv[0]);
  content::Mp3FrameList frames;
  std::string error;
  if (!content::SplitMp3Frames(*in, &frames, &error)) return Fail(error);
  return WriteMuz(frames, loopFrame, argv[1]);
}

int MuzInfo(int argc, char** argv) {
  if (argc != 1) return Usage();
  auto in = content::LoadBytes(argv[0]);
  if (!in) return Fail(std::string("cannot read ") + argv[0]);
  // UnmaskMuzHeader gets a pointer without a size, so the length has to be checked first. Only the
  // header is read; the numbers are printed without comparing them to the rest of the file.
  if (in->size() < kMuzHeaderSize) return Fail("too short for a music file");
  const MuzHeader h = UnmaskMuzHeader(in->data());
  std::printf("dataLength %u\nloopStart %u\nloopLength %u\nloopRestart %u\nframeLimit %u\nloopFrameLimit %u\n",
              h.dataLength, h.loopStart, h.loopLength, h.loopRestart, h.frameLimit, h.loopFrameLimit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  // Skips the program and command names, so each command finds its first file at argv[0]. Its
  // return value becomes the exit code.
  if (command == "wav-loop") return WavLoop(argc - 2, argv + 2);
  if (command == "muz-encode") return MuzEncode(argc - 2, argv + 2);
  if (command == "muz-wrap") return MuzWrap(argc - 2, argv + 2);
  if (command == "muz-info") return MuzInfo(argc - 2, argv + 2);
  return Usage();
}

// The game's music path decoding a three-minute stream, beside the mpg123
// command decoding the same MPEG data to nothing in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"
#include "sound/muz_format.h"
#include "tools/content/muz_writer.h"
#include "tools/content/wav_writer.h"

namespace {

// A private temporary folder, removed with everything in it when the program ends.
struct TempFolder {
  std::string path;
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/trx_XXXXXX";
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

struct Fixture {
  std::string muz, mp3;
  std::uint32_t pcmBytes = 0;
  bool ok = false;
};

const Fixture& Tune() {
  static Fixture f = [] {
    Fixture x;
    const std::size_t frames = 180 * 44100;
    std::vector<std::int16_t> pcm(2 * frames);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / 44100.0;
      noise = noise * 1664525u + 1013904223u;
      const double n = static_cast<double>(static_cast<std::int32_t>(noise) >> 20);
      pcm[2 * i] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * (220 + 20 * std::sin(t)) * t) + n);
      pcm[2 * i + 1] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 330 * t + std::sin(3 * t)) - n);
    }
    std::vector<std::uint8_t> mpeg;
    content::Mp3FrameList list;
    std::string error;
    if (!content::EncodeMp3(pcm, 128, &mpeg, &error) || !content::SplitMp3Frames(mpeg, &list, &error)) return x;
    static const TempFolder folder;
    if (folder.path.empty()) return x;
    const std::string base = folder.path + "/music";
    x.muz = base + ".MUZ";
    x.mp3 = base + ".mp3";
    x.pcmBytes = static_cast<std::uint32_t>(list.offsets.size()) * kMuzFramePcmBytes;
    x.ok = content::SaveBytes(x.muz, content::BuildMuz(list, std::nullopt)) && content::SaveBytes(x.mp3, list.data);
    return x;
  }();
  return f;
}

std::uint8_t NoRetry(std::int8_t, const char*) { return 0; }

// What the refill does every tick, run back to back: 32,768 bytes at a time.
double GamePathSeconds(const Fixture& f) {
  SetIoErrorHook(NoRetry);
  InitMp3Decoders();
  SoundChannel& c = SoundChannels[5];
  c = SoundChannel{};
  c.chunk = 16384;
  c.readBuffer = new std::uint8_t[3 * c.chunk];
  c.file = OpenFile(f.muz.c_str(), "rb");
  std::vector<std::uint8_t> ring(kMusicRingSize);
  const auto start = std::chrono::steady_clock::now();
  std::uint8_t header[kMuzHeaderSize];
  ReadFile(c.file, header, kMuzHeaderSize, false);
  const MuzHeader h = UnmaskMuzHeader(header);
  c.frameLimit = h.frameLimit;
  c.decodeState = 1;
  InitMp3Stream(MusicStreamIndex(5), Mp3Streams[MusicStreamIndex(5)], c.frameLimit);
  std::uint32_t at = 0;
  for (std::uint32_t done = 0, n = 0; done < f.pcmBytes; done += n) {
    n = std::min({2 * c.chunk, kMusicRingSize - at, f.pcmBytes - done});
    DecodeMuzInto(5, ring.data() + at, n);
    at = (at + n) % kMusicRingSize;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool whole = Mp3Streams[MusicStreamIndex(5)].framesDecoded == h.frameLimit;
  CloseFile(c.file);
  delete[] c.readBuffer;
  c = SoundChannel{};
  benchmark::DoNotOptimize(ring.data());
  return whole ? s : -1.0;
}

double CommandSeconds(const Fixture& f) {
  const std::string cmd = "mpg123 -q -t " + f.mp3 + " >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return rc == 0 ? s : -1.0;
}

void BM_MusicPathBesideMpg123(benchmark::State& state) {
  const Fixture& f = Tune();
  if (!f.ok) {
    state.SkipWithError("no fixture");
    return;
  }
  double game = 0, command = 0;
  for (auto _ : state) {
    const double c = CommandSeconds(f);
    if (c < 0) {
      state.SkipWithError("the mpg123 command is missing");
      return;
    }
    const double g = GamePathSeconds(f);
    if (g < 0) {
      state.SkipWithError("the game's path did not decode every frame");
      return;
    }
    state.SetIterationTime(g);
    game += g;
    command += c;
  }
  state.counters["game_s"] = game / state.iterations();
  state.counters["mpg123_s"] = command / state.iterations();
  state.counters["ratio"] = game / command;  // the goal: at most 1.10
}
BENCHMARK(BM_MusicPathBesideMpg123)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

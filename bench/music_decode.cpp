// The game's music path decoding a three-minute stream, in turn with libmpg123
// decoding the same MPEG data in this process (the reference of the ratio), and
// the mpg123 command, whose time includes its process start-up.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/anchor_ratio.h"
#include "platform/file_io.h"
#include "sound/mp3_stream.h"
#include "sound/music.h"
#include "sound/muz_format.h"
#include "tools/content/muz_writer.h"
#include "tools/content/temp_folder.h"
#include "tools/content/wav_writer.h"

namespace {

// False when the size cannot be read, the file does not open or fewer bytes arrive than the size
// promised; out may already be resized by then, so its contents count only on true.
bool LoadWholeFile(const std::string& name, std::vector<std::uint8_t>* out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  if (ec) return false;
  out->resize(size);
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  const bool ok = std::fread(out->data(), 1, out->size(), f) == out->size();
  std::fclose(f);
  return ok;
}

// ok turns true only once both files are written. pcmBytes is the decoded size of all the frames
// together, which tells GamePathSeconds when to stop.
struct Fixture {
  std::string muz, mp3;
  std::uint32_t pcmBytes = 0;
  bool ok = false;
};

// Builds the tune once per process and hands the same one to later calls; a failed step returns
// early with ok still false. Both files come from one frame list, so the two decoders work on the
// same MPEG frames.
const Fixture& Tune() {
  static Fixture f = [] {
    Fixture x;
    const std::size_t frames = 180 * 44100;
    std::vector<std::int16_t> pcm(2 * frames);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / 44100.0;
      noise = noise * 1664525u + 1013904223u;
      // The shift keeps the top 12 bits with their sign, -2048 to 2047, so a sine of 6000 plus
      // noise stays within 8048 and fits 16 bits.
      const double n = static_cast<double>(static_cast<std::int32_t>(noise) >> 20);
      pcm[2 * i] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * (220 + 20 * std::sin(t)) * t) + n);
      pcm[2 * i + 1] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 330 * t + std::sin(3 * t)) - n);
    }
    std::vector<std::uint8_t> mpeg;
    content::Mp3FrameList list;
    std::string error;
    if (!content::EncodeMp3(pcm, 128, &mpeg, &error) || !content::SplitMp3Frames(mpeg, &list, &error)) return x;
    static const content::TempFolder folder;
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
  SoundChannel& c = SoundEngine.SoundChannels[5];
  c = SoundChannel{};
  c.chunk = 16384;
  c.readBuffer = new std::uint8_t[3 * c.chunk];
  c.file = OpenFile(f.muz.c_str(), "rb");
  std::vector<std::uint8_t> ring(kMusicRingSize);
  // The clock starts after the open and the allocations and stops before the close, so it covers
  // reading the header, setting up the stream and decoding.
  const double start = anchor_ratio::ThreadNs();
  std::uint8_t header[kMuzHeaderSize];
  const bool read = ReadFile(c.file, header, kMuzHeaderSize, false) == 0;
  const MuzHeader h = UnmaskMuzHeader(header);
  c.frameLimit = h.frameLimit;
  c.decodeState = 1;
  InitMp3Stream(MusicStreamIndex(5), Mp3Tables.Mp3Streams[MusicStreamIndex(5)], c.frameLimit);
  std::uint32_t at = 0;
  for (std::uint32_t done = 0, n = 0; done < f.pcmBytes; done += n) {
    // The smallest of two chunks, the room up to the ring's end and the bytes still owed. A
    // request thus never reaches past the ring, and the position wraps to exactly 0; with 10,000
    // bytes owed and room for them, n is 10,000 and the loop ends.
    n = std::min({2 * c.chunk, kMusicRingSize - at, f.pcmBytes - done});
    DecodeMuzInto(5, ring.data() + at, n);
    at = (at + n) % kMusicRingSize;
  }
  const double s = (anchor_ratio::ThreadNs() - start) / 1e9;
  // A time counts only if the header was read and the stream decoded as many frames as the header
  // gives; otherwise -1 tells the caller that the run failed.
  const bool whole = read && Mp3Tables.Mp3Streams[MusicStreamIndex(5)].framesDecoded == h.frameLimit;
  (void)CloseFile(c.file);
  delete[] c.readBuffer;
  c = SoundChannel{};
  benchmark::DoNotOptimize(ring.data());
  return whole ? s : -1.0;
}

// The library alone: the whole stream fed from memory and decoded frame by
// frame, no file reads and no process start-up.
double LibrarySeconds(const Fixture& f) {
  std::vector<std::uint8_t> mpeg;
  if (!LoadWholeFile(f.mp3, &mpeg)) return -1.0;
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return -1.0;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // The output formats are all cleared before one is allowed, so libmpg123 delivers 44.1 kHz
  // stereo in 16 bits, the tune's own format.
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  const double start = anchor_ratio::ThreadNs();
  std::uint64_t bytes = 0;
  bool ok = mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, mpeg.data(), mpeg.size()) == MPG123_OK;
  while (ok) {
    off_t num = 0;
    unsigned char* audio = nullptr;
    std::size_t n = 0;
    const int r = mpg123_decode_frame(h, &num, &audio, &n);
    // This code announces the format and brings no samples, so the loop asks again. With the whole
    // file fed at once, running out of input gives another code, and the break below ends the
    // loop.
    if (r == MPG123_NEW_FORMAT) continue;
    if (r != MPG123_OK) break;
    benchmark::DoNotOptimize(audio);
    bytes += n;
  }
  const double s = (anchor_ratio::ThreadNs() - start) / 1e9;
  mpg123_delete(h);
  return ok && bytes > 0 ? s : -1.0;
}

// The processor time of the children that ended so far, in seconds.
double ChildrenSeconds() {
  // The system counts a child here only once it has been waited for, which std::system does before
  // it returns.
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// The command's processor time (and its shell's), start-up included.
double CommandSeconds(const Fixture& f) {
  const std::string cmd = "mpg123 -q -t " + f.mp3 + " >/dev/null 2>&1";
  const double start = ChildrenSeconds();
  const int rc = std::system(cmd.c_str());
  const double s = ChildrenSeconds() - start;
  // A shell that cannot find the command returns non-zero as well, so a missing mpg123 gives -1
  // rather than a tiny time.
  return rc == 0 ? s : -1.0;
}

// The library and the game's path in turn, on this thread's processor time.
void BM_MusicPathBesideMpg123(benchmark::State& state) {
  const Fixture& f = Tune();
  if (!f.ok) {
    state.SkipWithError("no fixture");
    return;
  }
  std::vector<double> game, library, command, ratios;
  for (auto _ : state) {
    const double l = LibrarySeconds(f);
    if (l < 0) {
      state.SkipWithError("libmpg123 did not decode the stream");
      return;
    }
    const double g = GamePathSeconds(f);
    if (g < 0) {
      state.SkipWithError("the game's path did not decode every frame");
      return;
    }
    // The command is optional: without it the library stands alone.
    const double c = CommandSeconds(f);
    if (c >= 0) command.push_back(c);
    game.push_back(g);
    library.push_back(l);
    ratios.push_back(g / l);
  }
  const double ratio = anchor_ratio::Median(ratios), gameS = anchor_ratio::Median(game);
  constexpr double kGoal = 1.10;  // against the library in this process
  state.counters["game_s"] = gameS;
  state.counters["libmpg123_s"] = anchor_ratio::Median(library);
  state.counters["ratio"] = ratio;
  anchor_ratio::AddRow({"music path, 3 minutes decoded", anchor_ratio::Time(gameS * 1e9),
                        "libmpg123 " + anchor_ratio::Time(anchor_ratio::Median(library) * 1e9),
                        anchor_ratio::Times(ratio) + " (" +
                            anchor_ratio::Format("%.2f", anchor_ratio::Quantile(ratios, 0.25)) + "-" +
                            anchor_ratio::Format("%.2f", anchor_ratio::Quantile(ratios, 0.75)) + ")",
                        "<= " + anchor_ratio::Times(kGoal), anchor_ratio::Met(ratio <= kGoal)});
  // Reported only when the command succeeded in every iteration, so both medians cover the same
  // runs: with 4 command times against 5 of the game, the counters are left out.
  if (command.size() == game.size()) {
    state.counters["mpg123_cmd_s"] = anchor_ratio::Median(command);  // includes the command's start-up
    state.counters["ratio_cmd"] = gameS / anchor_ratio::Median(command);
  }
}
// With five iterations the quartiles fall on measured ratios: 0.25 x 4 = 1 picks the second
// smallest and 0.75 x 4 = 3 the fourth.
BENCHMARK(BM_MusicPathBesideMpg123)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

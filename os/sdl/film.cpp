// The film service: pictures shown on the wall clock, the sound written into a
// streaming buffer of the os sound device, the end posted as a message. The
// decoding is the film module's, loaded from the program's own folder when the
// first film is opened.
#include "os/film.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "os/clock.h"
#include "os/common/sound_backend.h"
#include "os/sdl/film_module.h"
#include "os/sound.h"
#include "os/window.h"

namespace os {

namespace {

constexpr int kOutRate = 44100;
constexpr std::size_t kMaxQueuedPictures = 8;
constexpr std::uint32_t kRingBytes = kOutRate * 4;            // one second of sound
constexpr std::uint32_t kAheadBytes = kOutRate * 4 / 4;       // kept written ahead of the play cursor
constexpr std::size_t kMaxPendingSamples = kOutRate * 2 * 4;  // 4 s of decoded sound waiting
constexpr int kPacketsPerPump = 256;

struct Picture {
  double pts;
  std::vector<std::uint16_t> pixels;
};

// The module named by the program, or the one beside it.
std::string& NamedModule() {
  static std::string path;
  return path;
}

std::string ModulePath() {
  if (!NamedModule().empty()) return NamedModule();
  // The program's own folder, whatever the working folder is.
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  const std::string self(exe, std::size_t(n));
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return self.substr(0, slash + 1) + film_module::kFileName;
}

const film_module::Table* LoadModule() {
  const std::string path = ModulePath();
  // Only a path with a folder: a bare name would send the loader searching.
  void* handle = path.find('/') != std::string::npos ? ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  using Entry = const film_module::Table* (*)(std::uint32_t);
  const auto entry = handle ? reinterpret_cast<Entry>(::dlsym(handle, TRX_FILM_MODULE_ENTRY)) : nullptr;
  const film_module::Table* table = entry ? entry(film_module::kVersion) : nullptr;
  if (!table) {
    // Without its decoder the game plays no film, as without a film file; the
    // player at a terminal learns why.
    const char* why = handle ? "it is not this game's film module" : ::dlerror();
    std::fprintf(stderr, "The film decoder %s could not be loaded: %s\n", path.c_str(), why ? why : "not found");
    if (handle) ::dlclose(handle);
  }
  // A loaded module stays for the program's life: FFmpeg keeps state of its own.
  return table;
}

const film_module::Table* Module() {
  static const film_module::Table* const table = LoadModule();
  return table;
}

}  // namespace

void UseFilmModule(const char* path) { NamedModule() = path ? path : ""; }

struct Film {
  film_module::Decoder* decoder = nullptr;
  FilmInfo info;

  std::deque<Picture> queue;
  std::vector<std::uint16_t> shown;
  std::uint64_t serial = 0;
  double lastPictureEnd = 0.0;
  double frameSeconds = 0.04;

  std::vector<std::int16_t> pending;  // interleaved stereo at 44,100 Hz, not yet written
  std::int64_t samplesDecoded = 0;    // sample frames
  AudioBuffer* ring = nullptr;
  std::uint32_t ringWrite = 0;
  std::int32_t volume = 0;

  bool demuxEnded = false, videoEnded = false, audioEnded = false;
  bool paused = true, ended = false, endPosted = false;
  std::uint32_t startMs = 0, pausedAtMs = 0, pausedTotalMs = 0;
  bool started = false;
};

namespace {

void TakePicture(void* user, double pts, const std::uint16_t* pixels, std::int32_t width, std::int32_t height) {
  auto* f = static_cast<Film*>(user);
  Picture p;
  p.pts = pts;
  p.pixels.assign(pixels, pixels + std::size_t(width) * height);
  f->info.width = width;
  f->info.height = height;
  f->lastPictureEnd = std::max(f->lastPictureEnd, p.pts + f->frameSeconds);
  f->queue.push_back(std::move(p));
}

void TakeSound(void* user, const std::int16_t* stereo, std::int32_t frames) {
  auto* f = static_cast<Film*>(user);
  f->pending.insert(f->pending.end(), stereo, stereo + std::size_t(frames) * 2);
  f->samplesDecoded += frames;
}

// One packet of the file through the decoder; false once the file is read to its end.
bool ReadOne(Film* f) {
  const film_module::Sink sink{TakePicture, TakeSound, f};
  std::uint32_t ended = 0;
  const bool read = Module()->read(f->decoder, &sink, &ended) != 0;
  f->demuxEnded = (ended & film_module::kFileEnded) != 0;
  f->videoEnded = (ended & film_module::kVideoEnded) != 0;
  f->audioEnded = (ended & film_module::kAudioEnded) != 0;
  return read;
}

void FreeFilm(Film* f) {
  if (f->decoder) Module()->close(f->decoder);
  f->decoder = nullptr;
  if (f->ring) ReleaseAudioBuffer(f->ring);
  f->ring = nullptr;
}

double Clock(const Film* f) {
  if (!f->started) return 0.0;
  const std::uint32_t now = f->paused ? f->pausedAtMs : MilliTime();
  return (now - f->startMs - f->pausedTotalMs) / 1000.0;
}

// Keeps the ring written a little ahead of its play cursor: decoded sound first,
// silence when there is none, so the looping buffer never plays stale sound.
void FeedRing(Film* f) {
  if (!f->ring) return;
  std::uint32_t play = 0, write = 0;
  if (GetAudioPosition(f->ring, &play, &write) != AudioResult::Ok) return;
  const std::uint32_t ahead = (f->ringWrite + kRingBytes - play) % kRingBytes;
  if (ahead >= kAheadBytes) return;
  const std::uint32_t bytes = (kAheadBytes - ahead) & ~3u;
  AudioLock lk;
  if (LockAudioBuffer(f->ring, f->ringWrite, bytes, &lk) != AudioResult::Ok) return;
  std::size_t used = 0;
  auto fill = [&](void* dst, std::uint32_t n) {
    if (!dst) return;
    const std::size_t have = std::min<std::size_t>(n / 2, f->pending.size() - used);
    // Before the first decoded sound the queue is empty and has no storage.
    if (have) std::memcpy(dst, f->pending.data() + used, have * 2);
    std::memset(static_cast<std::uint8_t*>(dst) + have * 2, 0, n - have * 2);
    used += have;
  };
  fill(lk.first, lk.firstBytes);
  fill(lk.second, lk.secondBytes);
  (void)UnlockAudioBuffer(f->ring, lk);
  f->pending.erase(f->pending.begin(), f->pending.begin() + static_cast<std::ptrdiff_t>(used));
  f->ringWrite = (f->ringWrite + bytes) % kRingBytes;
}

void StartRing(Film* f) {
  if (!f->info.hasAudio || f->ring) return;
  AudioDevice* device = detail::CurrentAudioDevice();
  if (!device) return;
  AudioBufferDesc desc;
  desc.caps = kAudioCtrlVolume;
  desc.bytes = kRingBytes;
  desc.format.channels = 2;
  desc.format.bits = 16;
  desc.format.rate = kOutRate;
  if (CreateAudioBuffer(device, desc, &f->ring) != AudioResult::Ok) {
    f->ring = nullptr;
    return;
  }
  (void)SetAudioVolume(f->ring, f->volume);
  FeedRing(f);
  (void)PlayAudioBuffer(f->ring, true);
}

double SoundSeconds(const Film* f) { return f->samplesDecoded / static_cast<double>(kOutRate); }

bool OpenDecoder(Film* f, const char* path) {
  if (!Module()) return false;
  film_module::Streams streams;
  f->decoder = Module()->open(path, &streams);
  if (!f->decoder) return false;
  f->info.width = streams.width;
  f->info.height = streams.height;
  f->info.hasVideo = streams.hasVideo != 0;
  f->info.hasAudio = streams.hasAudio != 0;
  f->info.seconds = streams.seconds;
  f->frameSeconds = streams.frameSeconds;
  f->videoEnded = !f->info.hasVideo;
  f->audioEnded = !f->info.hasAudio;
  return true;
}

}  // namespace

Film* OpenFilm(const char* path, FilmInfo* info) {
  if (info) *info = FilmInfo{};
  auto* f = new Film;
  if (!OpenDecoder(f, path)) {
    delete f;
    return nullptr;
  }
  if (info) *info = f->info;
  return f;
}

void CloseFilm(Film* film) {
  if (!film) return;
  FreeFilm(film);
  delete film;
}

void SetFilmPaused(Film* film, bool paused) {
  if (!film || film->paused == paused) return;
  const std::uint32_t now = MilliTime();
  if (!film->started) {
    film->started = true;
    film->startMs = now;
    film->pausedAtMs = now;
  }
  if (paused) {
    film->pausedAtMs = now;
    if (film->ring) (void)StopAudioBuffer(film->ring);
  } else {
    film->pausedTotalMs += now - film->pausedAtMs;
    StartRing(film);
    if (film->ring) (void)PlayAudioBuffer(film->ring, true);
  }
  film->paused = paused;
}

void SetFilmVolume(Film* film, std::int32_t hundredths) {
  if (!film) return;
  film->volume = std::clamp(hundredths, kAudioVolumeMin, 0);
  if (film->ring) (void)SetAudioVolume(film->ring, film->volume);
}

bool PumpFilm(Film* film) {
  if (!film) return false;
  if (film->ended) return false;
  if (!film->paused) {
    const double now = Clock(film);
    // Read until the picture after now is decoded and the sound runs ahead.
    for (int i = 0; i < kPacketsPerPump; ++i) {
      const bool needPicture =
          film->info.hasVideo && !film->videoEnded && (film->queue.empty() || film->queue.back().pts <= now);
      const bool needSound = film->info.hasAudio && !film->audioEnded && film->pending.size() * 2 < kAheadBytes &&
                             film->pending.size() < kMaxPendingSamples;
      if ((!needPicture && !needSound) || film->queue.size() >= kMaxQueuedPictures) break;
      if (!ReadOne(film)) break;
    }
    while (!film->queue.empty() && film->queue.front().pts <= now) {
      film->shown = std::move(film->queue.front().pixels);
      film->queue.pop_front();
      ++film->serial;
    }
    // Without a sound device the sound is dropped; its length still counts.
    if (film->ring)
      FeedRing(film);
    else
      film->pending.clear();
    const bool drained = film->demuxEnded && film->queue.empty() && film->pending.empty();
    if (drained && now >= std::max(film->lastPictureEnd, SoundSeconds(film))) film->ended = true;
  }
  if (film->ended && !film->endPosted) {
    if (film->ring) (void)StopAudioBuffer(film->ring);
    Message m;
    m.kind = MessageKind::User;
    m.param = kFilmEndedMessage;
    // A full queue gets the message at a later pump: the film state waits for it.
    film->endPosted = PostMessage(m);
  }
  return !film->ended;
}

const std::uint16_t* FilmFrame(const Film* film, std::int32_t* width, std::int32_t* height, std::uint64_t* serial) {
  const bool has = film && !film->shown.empty();
  if (width) *width = has ? film->info.width : 0;
  if (height) *height = has ? film->info.height : 0;
  if (serial) *serial = film ? film->serial : 0;
  return has ? film->shown.data() : nullptr;
}

bool DecodeWholeFilm(const char* path, FilmDecodeCounts* counts) {
  if (counts) *counts = FilmDecodeCounts{};
  Film f;
  const bool ok = OpenDecoder(&f, path);
  if (ok && counts) {
    while (ReadOne(&f)) {
      for (Picture& p : f.queue) {
        if (counts->pictures == 0 && !p.pixels.empty()) counts->firstPixel = p.pixels[0];
        if (!p.pixels.empty()) counts->lastPixel = p.pixels[0];
        ++counts->pictures;
      }
      f.queue.clear();
      for (std::size_t i = 0; i < f.pending.size(); i += 2) counts->sampleSum += std::abs(f.pending[i]);
      f.pending.clear();
    }
    counts->sampleFrames = f.samplesDecoded;
  }
  FreeFilm(&f);
  return ok;
}

bool WriteFilm(const char* path, const FilmWriteParams& params) {
  return Module() && Module()->write(path, &params) != 0;
}

}  // namespace os

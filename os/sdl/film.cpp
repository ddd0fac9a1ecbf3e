// The film service over FFmpeg: local files only, a short list of containers and
// codecs, pictures converted to RGB565 on the wall clock, the sound resampled to
// 44,100 Hz stereo into a streaming buffer of the os sound device.
#include "os/film.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "os/clock.h"
#include "os/common/sound_backend.h"
#include "os/sound.h"
#include "os/window.h"

namespace os {

namespace {

// What we open: the containers our own writer makes and the common local ones;
// nothing that opens other paths (playlists, concatenation, image sequences).
constexpr const char* kFormats = "avi,matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,mpeg,ogg";
constexpr const char* kCodecs =
    "mpeg4,h264,hevc,mpeg1video,mpeg2video,mjpeg,vp8,vp9,theora,ffv1,rawvideo,msmpeg4v2,msmpeg4v3,"
    "pcm_s16le,pcm_u8,pcm_s24le,pcm_f32le,mp2,mp3,aac,vorbis,opus,flac,ac3";
constexpr int kOutRate = 44100;
constexpr int kMaxSide = 4096;
constexpr std::size_t kMaxQueuedPictures = 8;
constexpr std::uint32_t kRingBytes = kOutRate * 4;            // one second of sound
constexpr std::uint32_t kAheadBytes = kOutRate * 4 / 4;       // kept written ahead of the play cursor
constexpr std::size_t kMaxPendingSamples = kOutRate * 2 * 4;  // 4 s of decoded sound waiting
constexpr int kPacketsPerPump = 256;

struct Picture {
  double pts;
  std::vector<std::uint16_t> pixels;
};

int QuietLog() {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

}  // namespace

struct Film {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1, audioIndex = -1;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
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

void FreeCodecs(Film* f) {
  if (f->video) avcodec_free_context(&f->video);
  if (f->audio) avcodec_free_context(&f->audio);
  if (f->sws) sws_freeContext(f->sws);
  f->sws = nullptr;
  if (f->swr) swr_free(&f->swr);
  if (f->frame) av_frame_free(&f->frame);
  if (f->packet) av_packet_free(&f->packet);
  if (f->fmt) avformat_close_input(&f->fmt);
  if (f->ring) ReleaseAudioBuffer(f->ring);
  f->ring = nullptr;
}

AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "codec_whitelist", kCodecs, 0);
  av_dict_set(&opts, "threads", "1", 0);
  if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, &opts) < 0) {
    av_dict_free(&opts);
    avcodec_free_context(&c);
    return nullptr;
  }
  av_dict_free(&opts);
  return c;
}

bool OpenStreams(Film* f, const char* path) {
  struct stat st {};
  if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  static const int quiet = QuietLog();
  (void)quiet;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  av_dict_set(&opts, "format_whitelist", kFormats, 0);
  av_dict_set(&opts, "codec_whitelist", kCodecs, 0);
  // The "file:" prefix keeps a name with a colon from naming another protocol.
  const std::string url = std::string("file:") + path;
  const int r = avformat_open_input(&f->fmt, url.c_str(), nullptr, &opts);
  av_dict_free(&opts);
  if (r < 0) return false;
  if (avformat_find_stream_info(f->fmt, nullptr) < 0) return false;
  f->videoIndex = av_find_best_stream(f->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  f->audioIndex = av_find_best_stream(f->fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (f->videoIndex >= 0) {
    AVStream* s = f->fmt->streams[f->videoIndex];
    f->video = OpenDecoder(s);
    if (f->video &&
        (f->video->width <= 0 || f->video->height <= 0 || f->video->width > kMaxSide || f->video->height > kMaxSide))
      avcodec_free_context(&f->video);
    if (f->video) {
      const AVRational rate = av_guess_frame_rate(f->fmt, s, nullptr);
      if (rate.num > 0 && rate.den > 0) f->frameSeconds = av_q2d(av_inv_q(rate));
      f->frameSeconds = std::clamp(f->frameSeconds, 0.001, 1.0);
    }
  }
  if (f->audioIndex >= 0) {
    f->audio = OpenDecoder(f->fmt->streams[f->audioIndex]);
    if (f->audio) {
      AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
      AVChannelLayout in{};
      if (av_channel_layout_copy(&in, &f->audio->ch_layout) < 0 || in.nb_channels <= 0)
        av_channel_layout_default(&in, 2);
      if (f->audio->sample_rate <= 0 ||
          swr_alloc_set_opts2(&f->swr, &out, AV_SAMPLE_FMT_S16, kOutRate, &in, f->audio->sample_fmt,
                              f->audio->sample_rate, 0, nullptr) < 0 ||
          swr_init(f->swr) < 0) {
        if (f->swr) swr_free(&f->swr);
        avcodec_free_context(&f->audio);
      }
      av_channel_layout_uninit(&in);
    }
  }
  if (!f->video) f->videoIndex = -1;
  if (!f->audio) f->audioIndex = -1;
  // A file without a stream we can play is no film.
  if (!f->video && !f->audio) return false;
  f->frame = av_frame_alloc();
  f->packet = av_packet_alloc();
  if (!f->frame || !f->packet) return false;
  f->videoEnded = !f->video;
  f->audioEnded = !f->audio;
  f->info.hasVideo = f->video != nullptr;
  f->info.hasAudio = f->audio != nullptr;
  if (f->video) {
    f->info.width = f->video->width;
    f->info.height = f->video->height;
  }
  if (f->fmt->duration > 0) f->info.seconds = f->fmt->duration / static_cast<double>(AV_TIME_BASE);
  return true;
}

double FrameSeconds(const Film* f, const AVFrame* fr, int index) {
  const std::int64_t ts = fr->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) return f->lastPictureEnd;
  return ts * av_q2d(f->fmt->streams[index]->time_base);
}

void TakePicture(Film* f) {
  AVFrame* fr = f->frame;
  if (fr->width <= 0 || fr->height <= 0 || fr->width > kMaxSide || fr->height > kMaxSide) return;
  f->sws = sws_getCachedContext(f->sws, fr->width, fr->height, static_cast<AVPixelFormat>(fr->format), fr->width,
                                fr->height, AV_PIX_FMT_RGB565LE, SWS_POINT, nullptr, nullptr, nullptr);
  if (!f->sws) return;
  Picture p;
  p.pts = std::max(FrameSeconds(f, fr, f->videoIndex), 0.0);
  p.pixels.resize(std::size_t(fr->width) * fr->height);
  std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(p.pixels.data()), nullptr, nullptr, nullptr};
  int dstStride[4] = {fr->width * 2, 0, 0, 0};
  if (sws_scale(f->sws, fr->data, fr->linesize, 0, fr->height, dst, dstStride) != fr->height) return;
  f->info.width = fr->width;
  f->info.height = fr->height;
  f->lastPictureEnd = std::max(f->lastPictureEnd, p.pts + f->frameSeconds);
  f->queue.push_back(std::move(p));
}

void TakeSound(Film* f) {
  AVFrame* fr = f->frame;
  const int room = swr_get_out_samples(f->swr, fr->nb_samples);
  if (room <= 0) return;
  const std::size_t at = f->pending.size();
  f->pending.resize(at + std::size_t(room) * 2);
  std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(f->pending.data() + at)};
  const int got = swr_convert(f->swr, out, room, const_cast<const std::uint8_t**>(fr->extended_data), fr->nb_samples);
  f->pending.resize(at + std::size_t(std::max(got, 0)) * 2);
  if (got > 0) f->samplesDecoded += got;
}

// Drains the frames a decoder has ready; false once it reports its end.
bool Receive(Film* f, AVCodecContext* c, bool video) {
  for (;;) {
    const int r = avcodec_receive_frame(c, f->frame);
    if (r == AVERROR(EAGAIN)) return true;
    if (r < 0) return false;
    if (video)
      TakePicture(f);
    else
      TakeSound(f);
    av_frame_unref(f->frame);
  }
}

// One packet of the file into its decoder; false once the file is read to its end.
bool ReadOne(Film* f) {
  if (f->demuxEnded) return false;
  const int r = av_read_frame(f->fmt, f->packet);
  if (r < 0) {
    f->demuxEnded = true;
    if (f->video) avcodec_send_packet(f->video, nullptr);
    if (f->audio) avcodec_send_packet(f->audio, nullptr);
  } else {
    AVCodecContext* c = nullptr;
    if (f->packet->stream_index == f->videoIndex) c = f->video;
    if (f->packet->stream_index == f->audioIndex) c = f->audio;
    // A damaged packet is dropped; the decoder goes on with the next.
    if (c) avcodec_send_packet(c, f->packet);
    av_packet_unref(f->packet);
  }
  if (f->video && !f->videoEnded) f->videoEnded = !Receive(f, f->video, true);
  if (f->audio && !f->audioEnded) f->audioEnded = !Receive(f, f->audio, false);
  if (f->demuxEnded) {
    // After the flush every frame is out.
    f->videoEnded = f->audioEnded = true;
  }
  return true;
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
  if (!f->audio || f->ring) return;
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

}  // namespace

Film* OpenFilm(const char* path, FilmInfo* info) {
  if (info) *info = FilmInfo{};
  auto* f = new Film;
  if (!OpenStreams(f, path)) {
    FreeCodecs(f);
    delete f;
    return nullptr;
  }
  if (info) *info = f->info;
  return f;
}

void CloseFilm(Film* film) {
  if (!film) return;
  FreeCodecs(film);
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
          film->video && !film->videoEnded && (film->queue.empty() || film->queue.back().pts <= now);
      const bool needSound = film->audio && !film->audioEnded && film->pending.size() * 2 < kAheadBytes &&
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
  const bool ok = OpenStreams(&f, path);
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
  FreeCodecs(&f);
  return ok;
}

}  // namespace os

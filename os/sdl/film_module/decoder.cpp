// The film module's decoder over FFmpeg: local files only, a short list of
// containers and codecs, pictures converted to RGB565 and the sound resampled to
// 44,100 Hz stereo, each handed to the film service as it is decoded.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os/sdl/film_module.h"
#include "os/sdl/film_module/writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace os::film_module {

namespace {

// What we open: the containers our own writer makes and the common local ones;
// nothing that opens other paths (playlists, concatenation, image sequences).
constexpr const char* kFormats = "avi,matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,mpeg,ogg";
// This list goes both to the container's options and to each decoder that OpenCodec opens. A
// stream whose codec is not named here fails to open there and is then treated as absent.
constexpr const char* kCodecs =
    "mpeg4,h264,hevc,mpeg1video,mpeg2video,mjpeg,vp8,vp9,theora,ffv1,rawvideo,msmpeg4v2,msmpeg4v3,"
    "pcm_s16le,pcm_u8,pcm_s24le,pcm_f32le,mp2,mp3,aac,vorbis,opus,flac,ac3";
constexpr int kOutRate = 44100;
constexpr int kMaxSide = 4096;

// Sets the log level for the whole process. The int result exists only so that a static local can
// be initialised from the call, which makes it run once.
int QuietLog() {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

}  // namespace

// All the state of one open film. It owns every pointer in it, and a half-filled one can be
// deleted at any stage of opening.
struct Decoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  // After OpenStreams succeeds, an index is -1 exactly when its codec context is null.
  int videoIndex = -1, audioIndex = -1;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  Streams streams;
  // End of the latest converted picture in seconds. It stands in for the time of a picture without
  // a timestamp, and it never moves back.
  double lastPictureEnd = 0.0;
  bool demuxEnded = false, videoEnded = false, audioEnded = false;
  // Reused from picture to picture, as samples is from sound to sound. The sink gets a pointer
  // into it, so what it wants to keep must be copied before its callback returns.
  std::vector<std::uint16_t> pixels;
  std::vector<std::int16_t> samples;

  ~Decoder() {
    if (video) avcodec_free_context(&video);
    if (audio) avcodec_free_context(&audio);
    if (sws) sws_freeContext(sws);
    if (swr) swr_free(&swr);
    if (frame) av_frame_free(&frame);
    if (packet) av_packet_free(&packet);
    if (fmt) avformat_close_input(&fmt);
  }
};

namespace {

// Returns a context the caller must free, or null when there is no decoder, the codec is not on
// the list or opening fails.
AVCodecContext* OpenCodec(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  AVDictionary* opts = nullptr;
  // The options given to the container do not reach this separate context, so the list is set
  // again.
  av_dict_set(&opts, "codec_whitelist", kCodecs, 0);
  av_dict_set(&opts, "threads", "1", 0);
  if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, &opts) < 0) {
    av_dict_free(&opts);
    avcodec_free_context(&c);
    return nullptr;
  }
  // Opening leaves the entries it did not use in the dictionary, so it is freed after success as
  // well as after failure.
  av_dict_free(&opts);
  return c;
}

// On false the decoder may be partly filled; Open deletes it, and the destructor releases whatever
// was made.
bool OpenStreams(Decoder* d, const char* path) {
  struct stat st {};
  // Directories, pipes and devices are turned away before FFmpeg sees the path. stat follows
  // links, so a link to a regular file passes.
  if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  static const int quiet = QuietLog();
  (void)quiet;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  av_dict_set(&opts, "format_whitelist", kFormats, 0);
  av_dict_set(&opts, "codec_whitelist", kCodecs, 0);
  // The "file:" prefix keeps a name with a colon from naming another protocol.
  const std::string url = std::string("file:") + path;
  const int r = avformat_open_input(&d->fmt, url.c_str(), nullptr, &opts);
  av_dict_free(&opts);
  if (r < 0) return false;
  if (avformat_find_stream_info(d->fmt, nullptr) < 0) return false;
  d->videoIndex = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  d->audioIndex = av_find_best_stream(d->fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (d->videoIndex >= 0) {
    AVStream* s = d->fmt->streams[d->videoIndex];
    d->video = OpenCodec(s);
    // A picture size out of range drops only the video. Freeing the context also nulls the
    // pointer, so the block below is skipped and the sound can still play.
    if (d->video &&
        (d->video->width <= 0 || d->video->height <= 0 || d->video->width > kMaxSide || d->video->height > kMaxSide))
      avcodec_free_context(&d->video);
    if (d->video) {
      // The frame time is the inverse of the rate: 25/1 gives 0.04 seconds. With no usable rate
      // the value already in streams stays, and the clamp holds either one between a millisecond
      // and a second.
      const AVRational rate = av_guess_frame_rate(d->fmt, s, nullptr);
      if (rate.num > 0 && rate.den > 0) d->streams.frameSeconds = av_q2d(av_inv_q(rate));
      d->streams.frameSeconds = std::clamp(d->streams.frameSeconds, 0.001, 1.0);
    }
  }
  if (d->audioIndex >= 0) {
    d->audio = OpenCodec(d->fmt->streams[d->audioIndex]);
    if (d->audio) {
      AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
      AVChannelLayout in{};
      // A stream that does not tell its channels is taken as stereo.
      if (av_channel_layout_copy(&in, &d->audio->ch_layout) < 0 || in.nb_channels <= 0)
        av_channel_layout_default(&in, 2);
      // If the resampler cannot be set up, the sound is given up and the film goes on with its
      // pictures alone.
      if (d->audio->sample_rate <= 0 ||
          swr_alloc_set_opts2(&d->swr, &out, AV_SAMPLE_FMT_S16, kOutRate, &in, d->audio->sample_fmt,
                              d->audio->sample_rate, 0, nullptr) < 0 ||
          swr_init(d->swr) < 0) {
        if (d->swr) swr_free(&d->swr);
        avcodec_free_context(&d->audio);
      }
      av_channel_layout_uninit(&in);
    }
  }
  // Packets never carry a negative stream index, so -1 keeps ReadOne from matching a stream that
  // has no decoder.
  if (!d->video) d->videoIndex = -1;
  if (!d->audio) d->audioIndex = -1;
  // A file without a stream we can play is no film.
  if (!d->video && !d->audio) return false;
  d->frame = av_frame_alloc();
  d->packet = av_packet_alloc();
  if (!d->frame || !d->packet) return false;
  // A missing stream counts as ended from the start, so its end is reported with the first read.
  d->videoEnded = !d->video;
  d->audioEnded = !d->audio;
  d->streams.hasVideo = d->video != nullptr;
  d->streams.hasAudio = d->audio != nullptr;
  if (d->video) {
    d->streams.width = d->video->width;
    d->streams.height = d->video->height;
  }
  // The duration is in millionths of a second: 2,500,000 becomes 2.5. An unknown one is negative
  // and leaves the field as it was.
  if (d->fmt->duration > 0) d->streams.seconds = d->fmt->duration / static_cast<double>(AV_TIME_BASE);
  return true;
}

// Timestamps count in the stream's time base: 50 ticks of 1/25 are 2.0 seconds.
double FrameSeconds(const Decoder* d, const AVFrame* fr, int index) {
  const std::int64_t ts = fr->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) return d->lastPictureEnd;
  return ts * av_q2d(d->fmt->streams[index]->time_base);
}

void TakePicture(Decoder* d, const Sink* sink) {
  AVFrame* fr = d->frame;
  // The size is tested again for each frame, since a stream can change it after opening.
  if (fr->width <= 0 || fr->height <= 0 || fr->width > kMaxSide || fr->height > kMaxSide) return;
  // Keeps the converter while size and format stay the same and replaces it when they change.
  // Source and target sizes are equal, so only the pixel format is converted.
  d->sws = sws_getCachedContext(d->sws, fr->width, fr->height, static_cast<AVPixelFormat>(fr->format), fr->width,
                                fr->height, AV_PIX_FMT_RGB565LE, SWS_POINT, nullptr, nullptr, nullptr);
  if (!d->sws) return;
  const double pts = std::max(FrameSeconds(d, fr, d->videoIndex), 0.0);
  d->pixels.resize(std::size_t(fr->width) * fr->height);
  std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(d->pixels.data()), nullptr, nullptr, nullptr};
  // The stride is in bytes, two a pixel with no padding: a row 320 wide takes 640.
  int dstStride[4] = {fr->width * 2, 0, 0, 0};
  // An incomplete picture is dropped before lastPictureEnd moves.
  if (sws_scale(d->sws, fr->data, fr->linesize, 0, fr->height, dst, dstStride) != fr->height) return;
  d->lastPictureEnd = std::max(d->lastPictureEnd, pts + d->streams.frameSeconds);
  if (sink->picture) sink->picture(sink->user, pts, d->pixels.data(), fr->width, fr->height);
}

void TakeSound(Decoder* d, const Sink* sink) {
  AVFrame* fr = d->frame;
  // An upper bound that also counts samples still held in the resampler from earlier calls, so the
  // buffer is large enough for this frame's output.
  const int room = swr_get_out_samples(d->swr, fr->nb_samples);
  if (room <= 0) return;
  d->samples.resize(std::size_t(room) * 2);
  std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(d->samples.data())};
  // Both counts are per channel: a result of 941 means 1882 values in samples. What lies beyond
  // them in the buffer is not sound.
  const int got = swr_convert(d->swr, out, room, const_cast<const std::uint8_t**>(fr->extended_data), fr->nb_samples);
  if (got > 0 && sink->sound) sink->sound(sink->user, d->samples.data(), got);
}

// Drains the frames a decoder has ready; false once it reports its end.
bool Receive(Decoder* d, AVCodecContext* c, bool video, const Sink* sink) {
  for (;;) {
    const int r = avcodec_receive_frame(c, d->frame);
    // The decoder wants another packet before it can give more; that is not its end.
    if (r == AVERROR(EAGAIN)) return true;
    if (r < 0) return false;
    if (video)
      TakePicture(d, sink);
    else
      TakeSound(d, sink);
    av_frame_unref(d->frame);
  }
}

// Takes one packet and hands on whatever frames come of it, which may be none or several. The call
// that meets the end still returns true, because it can deliver the last frames; the next one
// returns false.
bool ReadOne(Decoder* d, const Sink* sink) {
  if (d->demuxEnded) return false;
  const int r = av_read_frame(d->fmt, d->packet);
  if (r < 0) {
    d->demuxEnded = true;
    // A null packet tells the decoder that no more input comes, so the Receive calls below also
    // get the frames it was holding back for reordering.
    if (d->video) avcodec_send_packet(d->video, nullptr);
    if (d->audio) avcodec_send_packet(d->audio, nullptr);
  } else {
    AVCodecContext* c = nullptr;
    if (d->packet->stream_index == d->videoIndex) c = d->video;
    if (d->packet->stream_index == d->audioIndex) c = d->audio;
    // A damaged packet is dropped; the decoder goes on with the next.
    if (c) avcodec_send_packet(c, d->packet);
    av_packet_unref(d->packet);
  }
  if (d->video && !d->videoEnded) d->videoEnded = !Receive(d, d->video, true, sink);
  if (d->audio && !d->audioEnded) d->audioEnded = !Receive(d, d->audio, false, sink);
  if (d->demuxEnded) {
    // After the flush every frame is out.
    d->videoEnded = d->audioEnded = true;
  }
  return true;
}

// The caller owns the result and gives it back through Close. On failure streams is left reset,
// not half filled.
Decoder* Open(const char* path, Streams* streams) {
  if (streams) *streams = Streams{};
  auto* d = new Decoder;
  if (!OpenStreams(d, path)) {
    delete d;
    return nullptr;
  }
  if (streams) *streams = d->streams;
  return d;
}

int Read(Decoder* d, const Sink* sink, std::uint32_t* ended) {
  static const Sink kNowhere;
  if (!d) return 0;
  // The read must come before the flags are put together, since it is what changes them.
  const bool read = ReadOne(d, sink ? sink : &kNowhere);
  if (ended)
    *ended = (d->demuxEnded ? kFileEnded : 0) | (d->videoEnded ? kVideoEnded : 0) | (d->audioEnded ? kAudioEnded : 0);
  return read ? 1 : 0;
}

void Close(Decoder* d) { delete d; }

int Write(const char* path, const FilmWriteParams* params) { return params && WriteWholeFilm(path, *params) ? 1 : 0; }

// The entries are matched by position, so their order must follow the members of Table.
constexpr Table kTable{kVersion, Open, Read, Close, Write};

}  // namespace

}  // namespace os::film_module

// C linkage and default visibility keep the symbol findable under this plain name. A host built
// for another table version gets null instead of a table it would misread.
extern "C" __attribute__((visibility("default"))) const os::film_module::Table* TrxFilmModuleTable(
    std::uint32_t version) {
  return version == os::film_module::kVersion ? &os::film_module::kTable : nullptr;
}

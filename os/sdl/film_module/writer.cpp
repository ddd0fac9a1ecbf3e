// The film module's writer over FFmpeg: generated pictures as MPEG-4 part 2 and a
// 16-bit stereo sound track in an AVI file, the form the exit film is made in.
#include <algorithm>
#include <vector>

#include "os/sdl/film_module/writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace os::film_module {

namespace {

constexpr int kSoundRate = 44100;
// The most sample frames put in one packet, about 23 milliseconds at 44,100 Hz.
constexpr int kSoundChunk = 1024;

// Owns what one film needs while it is written, so any early return cleans up. The two streams
// belong to fmt and are freed with it.
struct Writer {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  ~Writer() {
    if (video) avcodec_free_context(&video);
    if (audio) avcodec_free_context(&audio);
    if (frame) av_frame_free(&frame);
    if (packet) av_packet_free(&packet);
    if (sws) sws_freeContext(sws);
    if (fmt) {
      // The file handle is stored inside fmt, so it must be closed before fmt is freed.
      if (fmt->pb) avio_closep(&fmt->pb);
      avformat_free_context(fmt);
    }
  }
};

// Writes out each packet the encoder has ready. Wanting more input and having reached the end both
// count as success.
bool Drain(Writer& w, AVCodecContext* c, AVStream* s) {
  for (;;) {
    const int r = avcodec_receive_packet(c, w.packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // The encoder counts in its own time base, and writing the header may have given the stream
    // another.
    av_packet_rescale_ts(w.packet, c->time_base, s->time_base);
    w.packet->stream_index = s->index;
    // This call takes over the packet's data and leaves the packet blank, ready for the next
    // round.
    if (av_interleaved_write_frame(w.fmt, w.packet) < 0) return false;
  }
}

// A null frame starts the flush. Draining after each frame keeps the encoder able to accept the
// next one.
bool Send(Writer& w, AVCodecContext* c, AVStream* s, AVFrame* f) {
  return avcodec_send_frame(c, f) >= 0 && Drain(w, c, s);
}

bool AddVideo(Writer& w, const FilmWriteParams& params) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  w.videoStream = avformat_new_stream(w.fmt, nullptr);
  w.video = avcodec_alloc_context3(codec);
  if (!w.videoStream || !w.video) return false;
  w.video->width = params.width;
  w.video->height = params.height;
  // One tick is one picture, so a picture's index serves directly as its timestamp.
  w.video->time_base = AVRational{1, params.fps};
  w.video->framerate = AVRational{params.fps, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  w.video->gop_size = 12;
  // Encodes at a fixed quantiser of 3 instead of a bit rate, so the file's size follows the
  // content. global_quality takes it in lambda units, hence the factor.
  w.video->flags |= AV_CODEC_FLAG_QSCALE;
  w.video->global_quality = FF_QP2LAMBDA * 3;
  // Must be set before the encoder is opened, because opening decides where the codec headers go.
  if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.video, codec, nullptr) < 0) return false;
  w.videoStream->time_base = w.video->time_base;
  // Copied only after opening, when the encoder has filled in its headers.
  return avcodec_parameters_from_context(w.videoStream->codecpar, w.video) >= 0;
}

bool AddAudio(Writer& w) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!codec) return false;
  w.audioStream = avformat_new_stream(w.fmt, nullptr);
  w.audio = avcodec_alloc_context3(codec);
  if (!w.audioStream || !w.audio) return false;
  w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
  w.audio->sample_rate = kSoundRate;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (av_channel_layout_copy(&w.audio->ch_layout, &stereo) < 0) return false;
  // One tick is one sample frame, so WriteSound can use its starting position as the timestamp.
  w.audio->time_base = AVRational{1, kSoundRate};
  if (avcodec_open2(w.audio, codec, nullptr) < 0) return false;
  w.audioStream->time_base = w.audio->time_base;
  return avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) >= 0;
}

// Has the callback fill rgb with packed 24-bit rows, then converts and encodes them. The buffer is
// shared by all pictures and is not cleared between them.
bool WritePicture(Writer& w, const FilmWriteParams& params, std::int32_t index, std::vector<std::uint8_t>& rgb) {
  params.picture(index, rgb.data(), params.width, params.height, params.user);
  AVFrame* f = w.frame;
  // Pictures and sound share this one frame. Unreferencing resets its fields and drops our hold on
  // the old buffer, which the encoder may still be using; a new one is allocated below.
  av_frame_unref(f);
  f->format = AV_PIX_FMT_YUV420P;
  f->width = params.width;
  f->height = params.height;
  if (av_frame_get_buffer(f, 0) < 0) return false;
  w.sws = sws_getCachedContext(w.sws, params.width, params.height, AV_PIX_FMT_RGB24, params.width, params.height,
                               AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!w.sws) return false;
  const std::uint8_t* src[4] = {rgb.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {params.width * 3, 0, 0, 0};
  sws_scale(w.sws, src, srcStride, 0, params.height, f->data, f->linesize);
  f->pts = index;
  return Send(w, w.video, w.videoStream, f);
}

// first and count are in sample frames. The callback writes straight into the frame's buffer,
// count times two interleaved 16-bit values.
bool WriteSound(Writer& w, const FilmWriteParams& params, std::int64_t first, std::int32_t count) {
  AVFrame* f = w.frame;
  av_frame_unref(f);
  f->format = AV_SAMPLE_FMT_S16;
  f->sample_rate = kSoundRate;
  f->nb_samples = count;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (av_channel_layout_copy(&f->ch_layout, &stereo) < 0 || av_frame_get_buffer(f, 0) < 0) return false;
  params.sound(first, reinterpret_cast<std::int16_t*>(f->data[0]), count, params.user);
  f->pts = first;
  return Send(w, w.audio, w.audioStream, f);
}

}  // namespace

// Writes the whole film in one call, with pictures, sound or both. Once the file has been opened,
// a false result can leave an incomplete one at path.
bool WriteWholeFilm(const char* path, const FilmWriteParams& params) {
  if (!path || (!params.picture && !params.sound)) return false;
  // The sides must be even because the 4:2:0 format stores colour at half the width and height.
  // These limits hold only when there are pictures.
  if (params.picture && (params.width < 16 || params.height < 16 || params.width % 2 || params.height % 2 ||
                         params.fps < 1 || params.fps > 120 || params.frames < 1))
    return false;
  Writer w;
  // The container is named outright, so the path's extension does not choose it.
  if (avformat_alloc_output_context2(&w.fmt, nullptr, "avi", path) < 0 || !w.fmt) return false;
  if (params.picture && !AddVideo(w, params)) return false;
  if (params.sound && (params.soundFrames < 1 || !AddAudio(w))) return false;
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return false;
  if (avio_open(&w.fmt->pb, path, AVIO_FLAG_WRITE) < 0) return false;
  // Both streams must be in place by now, since the header describes them.
  if (avformat_write_header(w.fmt, nullptr) < 0) return false;
  // With sound alone the sizes are unchecked; raising them to at least 1 keeps a negative one from
  // becoming a huge allocation.
  std::vector<std::uint8_t> rgb(std::size_t(std::max(params.width, 1)) * std::max(params.height, 1) * 3);
  const std::int32_t pictures = params.picture ? params.frames : 0;
  const std::int64_t samples = params.sound ? params.soundFrames : 0;
  std::int64_t written = 0;
  // Sound up to the end of each picture, so the two interleave closely.
  for (std::int32_t i = 0; i <= pictures; ++i) {
    // The loop makes one pass more than there are pictures. That pass writes the sound left after
    // the last picture, and for a film without pictures it is the only one.
    if (i < pictures && !WritePicture(w, params, i, rgb)) return false;
    // Counted from the film's start, so rounding does not add up: at 24 pictures a second the
    // first ends at sample 1837 and the second at 3675. Sound shorter than the pictures simply
    // stops early.
    const std::int64_t until =
        i < pictures ? std::min<std::int64_t>(samples, (i + 1) * std::int64_t{kSoundRate} / params.fps) : samples;
    while (written < until) {
      // At 25 pictures a second each has 1764 sample frames, written as chunks of 1024 and 740.
      const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(kSoundChunk, until - written));
      if (!WriteSound(w, params, written, n)) return false;
      written += n;
    }
  }
  // Both encoders are flushed before the trailer, as no packet may follow it.
  if (params.picture && !Send(w, w.video, w.videoStream, nullptr)) return false;
  if (params.sound && !Send(w, w.audio, w.audioStream, nullptr)) return false;
  return av_write_trailer(w.fmt) >= 0;
}

}  // namespace os::film_module

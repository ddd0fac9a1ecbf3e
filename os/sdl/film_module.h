// The film module's interface: the decoding and writing half of the film service,
// built apart on FFmpeg and loaded only when a film is opened or written, so that
// the program does not map FFmpeg's libraries for a film it plays once at its end.
#pragma once
#include <cstdint>

#include "os/film.h"

namespace os::film_module {

// The module's file name, beside the program.
constexpr const char* kFileName = "trandolux_film.so";
// Raised whenever the table below changes, so that a stale module is refused.
constexpr std::uint32_t kVersion = 1;

struct Decoder;

struct Streams {
  std::int32_t width = 0, height = 0;  // 0 without a picture
  std::int32_t hasVideo = 0, hasAudio = 0;
  double seconds = 0.0;        // 0 when the file does not say
  double frameSeconds = 0.04;  // one picture's time
};

// Where decoded pictures (RGB565, top-down, a pitch of width) and sound (44,100 Hz
// interleaved stereo) go; both are the decoder's until the call returns.
struct Sink {
  void (*picture)(void* user, double seconds, const std::uint16_t* pixels, std::int32_t width,
                  std::int32_t height) = nullptr;
  void (*sound)(void* user, const std::int16_t* stereo, std::int32_t frames) = nullptr;
  void* user = nullptr;
};

// What has come to its end, after a read.
constexpr std::uint32_t kFileEnded = 1, kVideoEnded = 2, kAudioEnded = 4;

struct Table {
  std::uint32_t version;
  // Null when the file cannot be played (see os::OpenFilm).
  Decoder* (*open)(const char* path, Streams* streams);
  // One packet of the file into its decoder and what it has ready out to the sink;
  // 0 once the file had been read to its end, else 1. `ended` takes the flags above.
  int (*read)(Decoder* decoder, const Sink* sink, std::uint32_t* ended);
  void (*close)(Decoder* decoder);
  // os::WriteFilm.
  int (*write)(const char* path, const FilmWriteParams* params);
};

}  // namespace os::film_module

// The module's one exported symbol: its table when it speaks `version`, else null.
#define TRX_FILM_MODULE_ENTRY "TrxFilmModuleTable"
extern "C" const os::film_module::Table* TrxFilmModuleTable(std::uint32_t version);

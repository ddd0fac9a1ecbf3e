// The film service: a local media file decoded into RGB565 frames on the game's
// clock, its sound resampled to 44,100 Hz stereo and mixed as one more stream of
// the os sound device, its end posted to the main thread as a message.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

struct Film;

struct FilmInfo {
  std::int32_t width = 0, height = 0;  // 0 without a picture
  bool hasVideo = false;
  bool hasAudio = false;
  double seconds = 0.0;  // 0 when the file does not say
};

// The decoder is a module of the game's own, loaded when the first film is opened
// or written, from the program's own folder; without it no film opens. A program
// that does not lie beside it (the tests and tools of the build) names it here,
// by a path fixed when it was built, before its first film.
void UseFilmModule(const char* path);

// The User message param posted once when a film has played to its end.
constexpr std::int32_t kFilmEndedMessage = 0x464D;

// Only plain local files are opened, only in the containers and with the codecs of
// the service's own list. Null when the file cannot be played: missing, no streams,
// or a format or codec outside the list. The film starts paused at its beginning.
Film* OpenFilm(const char* path, FilmInfo* info);
void CloseFilm(Film* film);
void SetFilmPaused(Film* film, bool paused);
// Hundredths of a decibel, 0 full and -10,000 silent.
void SetFilmVolume(Film* film, std::int32_t hundredths);
// Decodes what the film clock has reached; false once the film has ended (every
// stream drained), and then the end message has been posted.
[[nodiscard]] bool PumpFilm(Film* film);
// The newest picture, width x height RGB565 pixels top-down with a pitch of width;
// null before the first. `serial` counts the pictures shown.
const std::uint16_t* FilmFrame(const Film* film, std::int32_t* width, std::int32_t* height,
                               std::uint64_t* serial = nullptr);

// The whole file decoded as fast as it goes, without a clock or the sound device
// (tests and the fuzz target): pictures and sample frames at 44,100 Hz. False when
// it would not open.
struct FilmDecodeCounts {
  std::int32_t pictures = 0;
  std::int64_t sampleFrames = 0;
  std::uint16_t firstPixel = 0;  // the top-left pixel of the first picture
  std::uint16_t lastPixel = 0;   // of the last one
  std::int64_t sampleSum = 0;    // the absolute left samples added up
};
[[nodiscard]] bool DecodeWholeFilm(const char* path, FilmDecodeCounts* counts);

// A film made from generated pictures (RGB24, top row first) and generated sound
// (44,100 Hz interleaved stereo): MPEG-4 pictures and 16-bit sound in an AVI
// file. Either part may be left out (null). False when it could not be written.
struct FilmWriteParams {
  std::int32_t width = 320, height = 240;  // even, at least 16
  std::int32_t fps = 25;
  std::int32_t frames = 0;
  void (*picture)(std::int32_t index, std::uint8_t* rgb, std::int32_t width, std::int32_t height, void* user) = nullptr;
  std::int64_t soundFrames = 0;
  void (*sound)(std::int64_t first, std::int16_t* stereo, std::int32_t count, void* user) = nullptr;
  void* user = nullptr;
};
[[nodiscard]] bool WriteFilm(const char* path, const FilmWriteParams& params);

}  // namespace os

// The fake backend has no film decoder: every film reports "no film".
#include "os/film.h"

namespace os {

// Each film call fails or does nothing at once, and the outputs a caller passes are reset to
// defaults, so no stale size or count is mistaken for a film's.
void UseFilmModule(const char*) {}
Film* OpenFilm(const char*, FilmInfo* info) {
  if (info) *info = FilmInfo{};
  return nullptr;
}
void CloseFilm(Film*) {}
void SetFilmPaused(Film*, bool) {}
void SetFilmVolume(Film*, std::int32_t) {}
bool PumpFilm(Film*) { return false; }
// Each output may be null; the null frame goes with a size of 0 by 0.
const std::uint16_t* FilmFrame(const Film*, std::int32_t* width, std::int32_t* height, std::uint64_t* serial) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (serial) *serial = 0;
  return nullptr;
}
bool DecodeWholeFilm(const char*, FilmDecodeCounts* counts) {
  if (counts) *counts = FilmDecodeCounts{};
  return false;
}

bool WriteFilm(const char*, const FilmWriteParams&) { return false; }

}  // namespace os

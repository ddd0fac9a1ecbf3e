// The film opener on small inputs: whatever the bytes, it refuses or decodes to
// the end without reading past them or hanging.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "os/film.h"

// The decoder is the build's film module, loaded before the first input so that
// its coverage counts from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  os::UseFilmModule(TRX_FILM_MODULE);
  (void)os::DecodeWholeFilm("", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  static const std::string path = fuzz_files::Path("FUZZ.DAT");
  if (!fuzz_files::WriteBytes(path, data, size)) return 0;
  os::FilmDecodeCounts counts;
  (void)os::DecodeWholeFilm(path.c_str(), &counts);
  if (os::Film* film = os::OpenFilm(path.c_str(), nullptr)) os::CloseFilm(film);
  return 0;
}

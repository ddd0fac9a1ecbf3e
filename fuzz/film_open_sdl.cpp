// The film opener on small inputs: whatever the bytes, it refuses or decodes to
// the end without reading past them or hanging.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "os/film.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  static const std::string path = "/tmp/trx_fuzz_film_" + std::to_string(::getpid()) + ".dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  os::FilmDecodeCounts counts;
  os::DecodeWholeFilm(path.c_str(), &counts);
  if (os::Film* film = os::OpenFilm(path.c_str(), nullptr)) os::CloseFilm(film);
  std::remove(path.c_str());
  return 0;
}

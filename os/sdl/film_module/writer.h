// Inside the film module: the writer behind its table's write.
#pragma once
#include "os/film.h"

namespace os::film_module {

bool WriteWholeFilm(const char* path, const FilmWriteParams& params);

}  // namespace os::film_module

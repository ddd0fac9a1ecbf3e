// The exit film over the os film service.
#include "shell/ui/exit_film.h"

#include <cmath>

#include "graphics/display_manager.h"
#include "os/window.h"
#include "platform/app_hooks.h"
#include "world/play/state.h"

// Plays one film at a time and keeps its handle, volume and state in Movie. PlayMovie stores the
// volume and calls OpenMovie, which starts the film; StopMovie closes it and leaves the state at
// kMovieFinished. DrawMovieFrame copies the newest picture to the draw target and sets
// PictureDrawn, which MovieStateForDisplay uses up to let that picture out. OpenMovie overwrites
// the handle, so a film still open has to be stopped before another is played.
MovieRecord Movie;

namespace ui {

void RenewExitFilm() {
  if (Movie.film) os::CloseFilm(Movie.film);
  Movie = MovieRecord{};
}

// The factor 0.007874 is about 1/127. Level 127 gives 0, level 64 gives -1096 and level 1 gives
// -7750, still above kMovieSilent. Zero must be caught first, because its logarithm is minus
// infinity and cannot be converted to an integer.
std::int32_t MovieVolumeFor(std::int32_t volume) {
  if (volume <= 0) return kMovieSilent;
  if (volume > 127) volume = 127;
  return static_cast<std::int32_t>(std::trunc(1600.0 * std::log(volume * 0.007874)));
}

int OpenMovie(const char* file) {
  Movie.film = os::OpenFilm(file, &Movie.info);
  if (!Movie.film) return -1;
  FitMovieWindow();
  os::RaiseAppWindow(AppWin);
  // Taken from Movie, where PlayMovie has put it, and applied before the film is set running.
  os::SetFilmVolume(Movie.film, Movie.MovieVolume);
  os::SetFilmPaused(Movie.film, false);
  Movie.MovieState = kMovieRunning;
  return 0;
}

int PlayMovie(const char* file, std::int32_t volume) {
  Movie.MovieVolume = MovieVolumeFor(volume);
  Movie.MovieState = kMovieIdle;
  if (OpenMovie(file) != 0) {
    StopMovie();
    return -1;
  }
  return 0;
}

// The picture is letterboxed into the view; the window keeps its size.
int FitMovieWindow() { return 0; }

// Clearing the handle makes a second call harmless; MovieState is left to the caller.
void ReleaseMovieGraph() {
  if (Movie.film) os::CloseFilm(Movie.film);
  Movie.film = nullptr;
  Movie.info = os::FilmInfo{};
}

// Works without an open film too, which is how PlayMovie turns a failed open into the finished
// state.
void StopMovie() {
  if (Movie.film) os::SetFilmPaused(Movie.film, true);
  Movie.MovieVolume = 0;
  Movie.MovieState = 0;
  ReleaseMovieGraph();
  Movie.MovieState = kMovieFinished;
}

void PumpMovieEvents() {
  if (Movie.film && !os::PumpFilm(Movie.film)) StopMovie();
}

void ToggleMoviePause() {
  if (!Movie.film) return;
  // An idle film is treated like a paused one, so the toggle sets it running.
  if (Movie.MovieState == kMovieIdle || Movie.MovieState == kMoviePaused) {
    os::SetFilmPaused(Movie.film, false);
    Movie.MovieState = kMovieRunning;
  } else {
    os::SetFilmPaused(Movie.film, true);
    Movie.MovieState = kMoviePaused;
  }
}

// The high word is ignored. The toggle is called only when the film's state disagrees with the
// message, so two deactivations in a row pause once and do not resume the film.
void OnMovieActivate(std::uint32_t state) {
  const std::uint32_t low = state & 0xFFFF;
  if (low == 0 && !IsMoviePaused())
    ToggleMoviePause();
  else if ((low == 1 || low == 2) && IsMoviePaused())
    ToggleMoviePause();
}

std::uint32_t GetMovieState() { return Movie.MovieState; }

int MovieStateForDisplay() {
  if (Movie.PictureDrawn) {
    Movie.PictureDrawn = 0;
    return 0;
  }
  const std::uint32_t s = Movie.MovieState;
  return s == kMoviePaused || s == kMovieRunning ? static_cast<int>(s) : 0;
}
bool IsMoviePaused() { return Movie.MovieState == kMoviePaused; }

void DrawMovieFrame() {
  if (!Movie.film) return;
  // Only decoding here: the end comes as the film's message to the window procedure.
  (void)os::PumpFilm(Movie.film);
  // The film has been pumped by now, so decoding goes on even when there is nothing to draw into.
  if (!DisplayManager.DrawTargetPixels) return;
  std::int32_t w = 0, h = 0;
  const std::uint16_t* frame = os::FilmFrame(Movie.film, &w, &h);
  const std::int32_t vw = SpriteObjectSettings.ScreenWidth, vh = SpriteObjectSettings.ScreenHeight;
  if (vw > DisplayManager.DrawTargetLockWidth - DisplayManager.ViewOriginX ||
      vh > DisplayManager.DrawTargetLockHeight - DisplayManager.ViewOriginY)
    return;
  // Scaled to the view by the nearest pixel, keeping the picture's shape.
  std::int32_t dw = vw, dh = vh;
  if (frame && w > 0 && h > 0) {
    // Cross-multiplying compares the two shapes without fractions, in 64 bits against overflow. A
    // 640 x 360 picture in an 800 x 600 view gives 384000 > 288000, so dh = 360 * 800 / 640 = 450
    // and y0 = 75.
    if (std::int64_t{w} * vh > std::int64_t{h} * vw)
      dh = static_cast<std::int32_t>(std::int64_t{h} * vw / w);
    else
      dw = static_cast<std::int32_t>(std::int64_t{w} * vh / h);
  }
  const std::int32_t x0 = (vw - dw) / 2, y0 = (vh - dh) / 2;
  // Every pixel of the view is written, with 0 outside the picture, so nothing of an earlier frame
  // remains in the bars. Without a decoded frame the whole view becomes 0 and still counts as
  // drawn.
  for (std::int32_t y = 0; y < vh; ++y) {
    std::uint16_t* row = DisplayManager.DrawTargetPixels +
                         std::size_t(DisplayManager.ViewOriginY + y) * DisplayManager.DrawTargetPitch +
                         DisplayManager.ViewOriginX;
    const bool inside = frame && y >= y0 && y < y0 + dh;
    // Rounds down, so the index stays below h: with h = 360 and dh = 450 the last row, 449, reads
    // source row 359.
    const std::uint16_t* src = inside ? frame + std::size_t((y - y0) * std::int64_t{h} / dh) * w : nullptr;
    for (std::int32_t x = 0; x < vw; ++x)
      row[x] = (inside && x >= x0 && x < x0 + dw) ? src[(x - x0) * std::int64_t{w} / dw] : 0;
  }
  Movie.PictureDrawn = 1;
}

}  // namespace ui

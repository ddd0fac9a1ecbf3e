// The exit film: "FILM.DAT" played inside the game window through the os film
// service, its state, the volume law and pause on deactivation.
// The film's pictures go through the normal frame: the display's MovieStateHook
// (MovieStateForDisplay) lets each new picture out once and holds back every
// other present while the film runs or is paused.
#pragma once
#include <cstdint>

#include "os/film.h"

constexpr const char* kFilmFileName = "FILM.DAT";
constexpr std::int32_t kMovieSilent = -10000;

// MovieState values.
enum : std::uint32_t { kMovieIdle = 0, kMoviePaused = 1, kMovieRunning = 2, kMovieFinished = 3 };

struct MovieRecord {
  std::uint32_t MovieState = kMovieIdle;
  std::int32_t MovieVolume = 0;
  os::Film* film = nullptr;
  os::FilmInfo info{};
  std::uint8_t PictureDrawn = 0;  // the draw target holds a film picture not yet presented
};
extern MovieRecord Movie;

namespace ui {

// Closes any film and forgets it (tests).
void RenewExitFilm();

// The game's 0..127 level in hundredths of a decibel: trunc(1600 ln(v / 127)), with
// larger levels as 127 and 0 or less silent.
std::int32_t MovieVolumeFor(std::int32_t volume);

// 0, or -1 (the film then counts as finished) when the file cannot be played.
[[nodiscard]] int PlayMovie(const char* file, std::int32_t volume);
[[nodiscard]] int OpenMovie(const char* file);
int FitMovieWindow();
void StopMovie();
void ReleaseMovieGraph();
// The window procedure's answer to the film's end message: a film that has ended
// is stopped, so the film state sees it finished.
void PumpMovieEvents();
// The low word of the activation state: 0 deactivated, 1 or 2 activated.
void OnMovieActivate(std::uint32_t state);
void ToggleMoviePause();
std::uint32_t GetMovieState();
// The display's view of the film: 1 paused or 2 running (nothing is presented),
// else 0; a film picture just drawn reads 0 once, so that it is shown.
int MovieStateForDisplay();
bool IsMoviePaused();
// Decodes what the film clock has reached and draws the newest picture, scaled
// and letterboxed, into the view.
void DrawMovieFrame();

}  // namespace ui

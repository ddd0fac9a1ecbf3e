// film_maker_sdl OUT [SECONDS]: writes the demo exit film: drawn pictures (a sky
// that darkens, a sun that sets, the title bar) and a falling tone, generated here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "os/film.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kFps = 25;

struct Plan {
  int frames;
};

void Picture(std::int32_t index, std::uint8_t* rgb, std::int32_t w, std::int32_t h, void* user) {
  const auto* plan = static_cast<const Plan*>(user);
  const double t = plan->frames > 1 ? index / double(plan->frames - 1) : 0.0;
  const int sunY = static_cast<int>(60 + t * 140), sunX = w / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = rgb + (std::size_t(y) * w + x) * 3;
      const double dim = 1.0 - 0.7 * t;
      p[0] = static_cast<std::uint8_t>((200 - y / 3) * dim);
      p[1] = static_cast<std::uint8_t>((120 - y / 4) * dim);
      p[2] = static_cast<std::uint8_t>((60 + y / 3) * dim);
      const int dx = x - sunX, dy = y - sunY;
      if (dx * dx + dy * dy < 30 * 30) p[0] = 250, p[1] = 200, p[2] = 40;
      if (y > 200) p[0] = 30, p[1] = 60, p[2] = 30;  // the ground hides the sun
      if (y < 16) p[0] = p[1] = p[2] = 0;
    }
}

void Sound(std::int64_t first, std::int16_t* stereo, std::int32_t count, void*) {
  for (std::int32_t i = 0; i < count; ++i) {
    const double s = (first + i) / 44100.0;
    const double hz = 440.0 * std::pow(0.5, s / 3.0);
    const auto v = static_cast<std::int16_t>(6000.0 * std::sin(2.0 * M_PI * hz * s));
    stereo[2 * i] = stereo[2 * i + 1] = v;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: film_maker_sdl OUT [SECONDS]\n");
    return 2;
  }
  // A fraction of a second makes a film small enough to seed the film opener's fuzz target.
  const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
  if (!(seconds >= 0.1 && seconds <= 60)) {
    std::fprintf(stderr, "film_maker_sdl: SECONDS must be 0.1..60\n");
    return 2;
  }
  Plan plan{std::max(1, static_cast<int>(std::lround(seconds * kFps)))};
  // The tool lies beside the build's film module, not in the game folder with it.
  os::UseFilmModule(TRX_FILM_MODULE);
  os::FilmWriteParams params;
  params.width = kWidth;
  params.height = kHeight;
  params.fps = kFps;
  params.frames = plan.frames;
  params.picture = Picture;
  params.soundFrames = std::llround(seconds * 44100);
  params.sound = Sound;
  params.user = &plan;
  if (!os::WriteFilm(argv[1], params)) {
    std::fprintf(stderr, "film_maker_sdl: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

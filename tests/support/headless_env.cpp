// Every test program runs headless, whoever starts it: SDL's dummy drivers, a
// scratch folder and the project's own fonts only, unless the environment
// already names others.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "os/film.h"

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TRX_TEST_TMP", TRX_TEST_TMP_DEFAULT, 0);
    // The settings store is never the user's own, and test processes running side
    // by side never share one.
    char config[4096];
    const char* tmp = std::getenv("TRX_TEST_TMP");
    // A fresh build has no scratch folder yet, and a test may be the first to write there.
    if (tmp && tmp[0] == '/') mkdir(tmp, 0700);
    if (tmp && tmp[0] == '/' &&
        std::snprintf(config, sizeof config, "%s/config-%ld", tmp, long(getpid())) < int(sizeof config))
      setenv("XDG_CONFIG_HOME", config, 1);
    else
      setenv("XDG_CONFIG_HOME", "/nonexistent/trandolux-test-config", 1);
    if (tmp && tmp[0] == '/') UseOnlyTheProjectsFonts(tmp);
#ifdef TRX_FILM_MODULE
    // The test programs do not lie beside the film module, as the game does.
    os::UseFilmModule(TRX_FILM_MODULE);
#endif
  }

  // Which faces a name finds then does not hang on what else the machine has
  // installed: a test that wants those sets FONTCONFIG_FILE back itself.
  static void UseOnlyTheProjectsFonts(const char* tmp) {
    if (std::getenv("FONTCONFIG_FILE")) return;
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s/fonts-%ld.conf", tmp, long(getpid())) >= int(sizeof path)) return;
    FILE* f = std::fopen(path, "w");
    if (!f) return;
    static const char* const kFiles[] = {"DejaVuSans.ttf",          "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                         "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf"};
    std::fprintf(f, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
    std::fprintf(f, "  <dir>%s</dir>\n  <cachedir>%s/fontconfig-cache</cachedir>\n", kFontDir, tmp);
    std::fprintf(f, "  <selectfont>\n    <acceptfont>\n");
    for (const char* file : kFiles) std::fprintf(f, "      <glob>%s/%s</glob>\n", kFontDir, file);
    std::fprintf(f, "    </acceptfont>\n    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n");
    for (const char* generic : {"sans-serif", "serif", "monospace"})
      std::fprintf(f, "  <alias><family>%s</family><prefer><family>%s</family></prefer></alias>\n", generic,
                   std::strcmp(generic, "serif") == 0       ? "DejaVu Serif"
                   : std::strcmp(generic, "monospace") == 0 ? "DejaVu Sans Mono"
                                                            : "DejaVu Sans");
    std::fprintf(f, "</fontconfig>\n");
    if (std::fclose(f) != 0) return;
    setenv("FONTCONFIG_FILE", path, 1);
    setenv("TRX_TEST_FONTS_CONF", path, 1);
  }
  static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";
} const g_headless_environment;
}  // namespace

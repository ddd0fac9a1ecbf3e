// Every test program runs headless, whoever starts it: SDL's dummy drivers and a
// scratch folder, unless the environment already names others.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
  }
} const g_headless_environment;
}  // namespace

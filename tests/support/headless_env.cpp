// Every test program runs headless, whoever starts it: SDL's dummy drivers and a
// scratch folder, unless the environment already names others.
#include <cstdlib>

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TRX_TEST_TMP", TRX_TEST_TMP_DEFAULT, 0);
  }
} const g_headless_environment;
}  // namespace

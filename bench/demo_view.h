// What the demo-level benchmarks share: the demo set's folder opened on the real
// backend with SDL's dummy drivers.
#pragma once
#include <unistd.h>

#include <cstdlib>

#include "os/window.h"
#include "tools/level_session.h"

namespace demo_view {

// The window, the view and the game's archives in the demo folder; false when any is missing.
inline bool Open(const char* folder) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (::chdir(folder) != 0) return false;
  DisplayExitOnFailure = 0;
  os::WindowDesc wd;
  os::Window* w = os::CreateAppWindow(wd);
  return w && level_session::OpenView(w) && level_session::OpenGame();
}

}  // namespace demo_view

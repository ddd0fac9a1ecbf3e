// The real backend's test controls: the display connection's lock held.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <thread>

#include "os/sdl/sdl_test_hooks.h"
#include "os/sdl/sdl_window.h"

namespace os::sdl {

bool HoldDisplayLockForTest(const Window* window) {
  SDL_Window* w = SdlWindowOf(window);
  if (!w) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL loads the X library itself: its lock call is taken from there.
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return false;
  using LockFn = int (*)(void*);
  auto lock = reinterpret_cast<LockFn>(::dlsym(x11, "XLockDisplay"));
  if (!lock) return false;
  void* display = info.info.x11.display;
  static std::atomic<bool> held{false};
  std::thread([lock, display] {
    lock(display);
    held = true;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }).detach();
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

}  // namespace os::sdl

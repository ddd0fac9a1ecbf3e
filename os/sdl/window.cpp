// The real window on SDL2, and the translation of SDL's events into our input events.
#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/clock.h"
#include "os/common/window_backend.h"
#include "os/instance.h"
#include "os/process.h"
#include "os/sdl/sdl_dialogs.h"
#include "os/sdl/sdl_test_hooks.h"
#include "os/sdl/sdl_window.h"
#include "os/window.h"

namespace os {

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureW = 0, textureH = 0;
  bool textureWide = false;  // 32-bit pixels: the view is widened as it is uploaded
  SDL_Rect windowed{};       // the place and size before full screen laid it over the display
  bool haveWindowed = false;
};

namespace {
Window* g_window = nullptr;
std::atomic<Uint32> g_wake_event{0};
bool g_cursor = true;

// The pointer in view coordinates as last reported, and the place it is to keep
// across a switch of the display: a window laid anew under a pointer that did not
// move would otherwise put the cross-hair elsewhere, or outside.
struct Pointer {
  int x = 0, y = 0;
  bool inside = false;
};
Pointer g_pointer;
Pointer g_held;

bool Is(const Window* w) { return w && w == g_window && w->window; }

// Every motion counts, also one that a dialog takes.
void NotePointer(const SDL_Event& ev) {
  if (ev.type == SDL_MOUSEMOTION)
    g_pointer = {ev.motion.x, ev.motion.y, true};
  else if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_LEAVE)
    g_pointer.inside = false;
}

void Translate(const SDL_Event& ev) {
  InputEvent e;
  e.time = ev.common.timestamp;
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = InputEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = InputEventKind::FocusLost; break;
        case SDL_WINDOWEVENT_MINIMIZED: e.kind = InputEventKind::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED: e.kind = InputEventKind::Restored; break;
        case SDL_WINDOWEVENT_LEAVE: e.kind = InputEventKind::PointerLeft; break;
        case SDL_WINDOWEVENT_ENTER: e.kind = InputEventKind::PointerEntered; break;
        case SDL_WINDOWEVENT_CLOSE: e.kind = InputEventKind::CloseRequested; break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: e.kind = InputEventKind::DisplayChanged; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MOVED: e.kind = InputEventKind::Exposed; break;
        default: return;
      }
      break;
    case SDL_DISPLAYEVENT: e.kind = InputEventKind::DisplayChanged; break;
    case SDL_MOUSEMOTION:
      e.kind = InputEventKind::MouseMotion;
      e.x = ev.motion.x;
      e.y = ev.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.kind = InputEventKind::MouseButton;
      e.x = ev.button.x;
      e.y = ev.button.y;
      e.down = ev.type == SDL_MOUSEBUTTONDOWN;
      switch (ev.button.button) {
        case SDL_BUTTON_LEFT: e.button = 1; break;
        case SDL_BUTTON_MIDDLE: e.button = 2; break;
        case SDL_BUTTON_RIGHT: e.button = 3; break;
        case SDL_BUTTON_X1: e.button = 4; break;
        case SDL_BUTTON_X2: e.button = 5; break;
        default: return;
      }
      break;
    case SDL_MOUSEWHEEL:
      e.kind = InputEventKind::MouseWheel;
      e.wheelY = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.kind = InputEventKind::Key;
      e.down = ev.type == SDL_KEYDOWN;
      e.repeat = ev.key.repeat != 0;
      e.scancode = ev.key.keysym.scancode;
      e.keycode = ev.key.keysym.sym;
      break;
    case SDL_QUIT: e.kind = InputEventKind::Quit; break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (g_window) sdl::DropRenderer(g_window);
      return;
    default: return;
  }
  FeedInputEvent(e);
}
}  // namespace

namespace sdl {
void NoSdlSignalHandlers() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchTerminationSignals();
}
}  // namespace sdl

namespace detail {
void BackendPumpEvents() {
  if (!g_window) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == g_wake_event.load() && ev.type != 0) continue;
    NotePointer(ev);
    if (sdl::TakeDialogEvent(ev)) continue;
    Translate(ev);
  }
}
void BackendWaitEvents(std::uint32_t timeoutMs) {
  if (!g_window) {
    WaitForPostedMessage(timeoutMs);
    return;
  }
  // In slices, so a termination signal is seen soon.
  SDL_WaitEventTimeout(nullptr, int(std::min<std::uint32_t>(timeoutMs, 20)));
}
void BackendWaitUntil(std::uint64_t dueTsc, std::uint64_t tscPerSecond) {
  const std::uint64_t now = ReadTsc();
  if (dueTsc <= now) return;
  // Whole milliseconds, rounded up: waking early would only spin until the due time.
  const unsigned __int128 ms = (static_cast<unsigned __int128>(dueTsc - now) * 1000 + tscPerSecond - 1) / tscPerSecond;
  const std::uint32_t wait = ms > 1000 ? 1000u : static_cast<std::uint32_t>(ms);
  if (!g_window) {
    WaitForPostedMessage(wait);
    return;
  }
  SDL_WaitEventTimeout(nullptr, int(std::min<std::uint32_t>(wait, 20)));
}
void BackendWakeWaiter() {
  const Uint32 type = g_wake_event.load();
  if (type == 0) return;
  SDL_Event ev{};
  ev.type = type;
  SDL_PushEvent(&ev);
}
}  // namespace detail

namespace sdl {
SDL_Window* SdlWindowOf(const Window* window) { return Is(window) ? window->window : nullptr; }

namespace {
// OpenGL drawn by the processor (a plain X server, Xvfb) costs more than a copy
// into the window's own surface, and keeps a rasteriser's threads and library.
bool SoftwareGl(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
  return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software"));
}

std::atomic<unsigned> g_probe_delay_ms{0};
std::atomic<unsigned> g_probe_limit_ms{5000};

// Asked of a child process before this one starts its video, so that a software
// rasteriser never comes into this one. A renderer or driver the user named, and
// the headless drivers, are taken as they come. Only a child that answers that
// the renderer is accelerated brings the accelerated path: one that fails, or is
// too slow to answer on a loaded machine, leaves the software path, which costs
// least where the answer is not known.
bool OnlySoftwareGl() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) ||
      (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) ||
      SDL_WasInit(SDL_INIT_VIDEO))
    return false;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return true;
  if (child == 0) {
    // Never outlive the game, and never hold its single-instance lock: a probe
    // left behind would keep the next start out.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(2);
    detail::CloseInstanceLockInChild();
    if (const unsigned ms = g_probe_delay_ms.load()) SDL_Delay(ms);
    int code = 2;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
      SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      if (r) code = SoftwareGl(r) ? 1 : 0;
    }
    _exit(code);
  }
  int status = 0;
  const unsigned slices = std::max(1u, g_probe_limit_ms.load() / 10);
  for (unsigned i = 0; i < slices; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SDL_Delay(10);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return true;
}
bool g_surface_present = false;  // the window's own surface shows the view
}  // namespace

void SlowRendererProbeForTest(unsigned delayMs, unsigned limitMs) {
  g_probe_delay_ms.store(delayMs);
  g_probe_limit_ms.store(limitMs);
}

SDL_Renderer* RendererOf(Window* w) {
  if (!Is(w)) return nullptr;
  if (!w->renderer) {
    if (!g_surface_present) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
  }
  return w->renderer;
}

SDL_Texture* ViewTextureOf(Window* w, int width, int height) {
  SDL_Renderer* r = RendererOf(w);
  if (!r) return nullptr;
  if (w->texture && (w->textureW != width || w->textureH != height)) {
    SDL_DestroyTexture(w->texture);
    w->texture = nullptr;
  }
  if (!w->texture) {
    // In the window's own format where the view can be widened into it, so that
    // neither the renderer nor the driver converts it again.
    const Uint32 wanted = SDL_GetWindowPixelFormat(w->window);
    const bool wide = wanted == SDL_PIXELFORMAT_RGB888 || wanted == SDL_PIXELFORMAT_ARGB8888;
    w->texture = SDL_CreateTexture(r, wide ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565,
                                   SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!w->texture) return nullptr;
    w->textureWide = wide;
    w->textureW = width;
    w->textureH = height;
    // Letterboxed, whole view, nearest pixel.
    SDL_RenderSetLogicalSize(r, width, height);
  }
  return w->texture;
}

void DropRenderer(Window* w) {
  if (!w) return;
  ForgetDialogTextures();
  if (w->texture) SDL_DestroyTexture(w->texture);
  if (w->renderer) SDL_DestroyRenderer(w->renderer);
  w->texture = nullptr;
  w->renderer = nullptr;
  w->textureW = w->textureH = 0;
  w->textureWide = false;
}

bool ViewTextureWide(const Window* w) { return Is(w) && w->texture && w->textureWide; }

SDL_Surface* DirectWindowSurface(Window* w) {
  if (!g_surface_present || !Is(w) || !w->renderer) return nullptr;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(w->renderer, &outW, &outH) != 0) return nullptr;
  SDL_Surface* s = SDL_GetWindowSurface(w->window);
  if (!s || s->w != outW || s->h != outH || !s->format) return nullptr;
  const Uint32 f = s->format->format;
  return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888 ? s : nullptr;
}

bool EnterDesktopFullScreen(Window* w) {
  if (!Is(w)) return false;
  SDL_Window* sw = w->window;
  if (!(SDL_GetWindowFlags(sw) & SDL_WINDOW_FULLSCREEN)) {
    SDL_GetWindowPosition(sw, &w->windowed.x, &w->windowed.y);
    SDL_GetWindowSize(sw, &w->windowed.w, &w->windowed.h);
    w->haveWindowed = true;
  }
  // Without a window manager nobody answers the request for full screen: the
  // window would keep its size while SDL takes it for the display's, and only its
  // corner would show the enlarged view. So it is laid over the display first.
  SDL_Rect bounds{};
  const int index = SDL_GetWindowDisplayIndex(sw);
  if (index >= 0 && SDL_GetDisplayBounds(index, &bounds) == 0) {
    SDL_SetWindowPosition(sw, bounds.x, bounds.y);
    SDL_SetWindowSize(sw, bounds.w, bounds.h);
  }
  return SDL_SetWindowFullscreen(sw, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool LeaveDesktopFullScreen(Window* w) {
  if (!Is(w)) return true;
  if (SDL_SetWindowFullscreen(w->window, 0) != 0) return false;
  if (w->haveWindowed) {
    SDL_SetWindowSize(w->window, w->windowed.w, w->windowed.h);
    SDL_SetWindowPosition(w->window, w->windowed.x, w->windowed.y);
    w->haveWindowed = false;
  }
  return true;
}

void HoldPointerForSwitch(Window* w) {
  // A pointer away from the window stays where it is.
  g_held = Is(w) && g_pointer.inside && SDL_GetMouseFocus() == w->window ? g_pointer : Pointer{};
}

void PlacePointerAfterSwitch(Window* w, const ViewPlace& place) {
  if (!g_held.inside || !Is(w)) return;
  const Pointer held = g_held;
  g_held = {};
  if (place.w <= 0 || place.h <= 0 || place.scale <= 0) return;
  // The first window pixel whose position maps back to the held one.
  const auto along = [&](int v, int origin, int size) {
    return origin + std::clamp(int(std::ceil(float(v) * place.scale)), 0, size - 1);
  };
  SDL_WarpMouseInWindow(w->window, along(held.x, place.x, place.w), along(held.y, place.y, place.h));
}
}  // namespace sdl

namespace {
char g_window_failure[256] = "";

void SetWindowFailure(const char* text) { std::snprintf(g_window_failure, sizeof g_window_failure, "%s", text); }

// Without a display SDL falls back to a driver that draws nowhere, and the game
// would wait for a window nobody sees; a driver the user chose is taken as asked.
bool DisplayReachable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}
}  // namespace

const char* WindowFailure() { return g_window_failure; }

Window* CreateAppWindow(const WindowDesc& desc) {
  if (g_window) {
    SetWindowFailure("the game window already exists");
    return nullptr;
  }
  if (!DisplayReachable()) {
    SetWindowFailure("no display was found: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  sdl::NoSdlSignalHandlers();
  static const bool softwareOnly = sdl::OnlySoftwareGl();
  if (softwareOnly) {
    // The software renderer draws into the window's surface, which SDL would
    // otherwise show through an OpenGL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl::g_surface_present = true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SetWindowFailure(SDL_GetError());
    return nullptr;
  }
  Uint32 flags = desc.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* sw = SDL_CreateWindow(desc.title ? desc.title : "", desc.x, desc.y, desc.width > 0 ? desc.width : 640,
                                    desc.height > 0 ? desc.height : 480, flags);
  if (!sw) {
    SetWindowFailure(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  g_window = new Window;
  g_window->window = sw;
  // Making the renderer may make the window anew; do it before anyone places it.
  sdl::RendererOf(g_window);
  if (g_wake_event.load() == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    if (type != Uint32(-1)) g_wake_event.store(type);
  }
  SDL_ShowCursor(g_cursor ? SDL_ENABLE : SDL_DISABLE);
  detail::DropQueuedMessages();
  return g_window;
}

void DestroyAppWindow(Window* window) {
  if (!Is(window)) return;
  sdl::DropRenderer(window);
  SDL_DestroyWindow(window->window);
  g_window = nullptr;
  g_pointer = g_held = {};
  delete window;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ShowAppWindow(Window* window, bool visible) {
  if (!Is(window)) return;
  if (visible)
    SDL_ShowWindow(window->window);
  else
    SDL_HideWindow(window->window);
}
void SetWindowTitle(Window* window, const char* title) {
  if (Is(window)) SDL_SetWindowTitle(window->window, title ? title : "");
}
void SetWindowClientSize(Window* window, std::int32_t width, std::int32_t height) {
  if (Is(window) && width > 0 && height > 0) SDL_SetWindowSize(window->window, width, height);
}
void SetWindowPosition(Window* window, std::int32_t x, std::int32_t y) {
  if (Is(window)) SDL_SetWindowPosition(window->window, x, y);
}
void SetWindowBorderless(Window* window, bool borderless) {
  if (Is(window)) SDL_SetWindowBordered(window->window, borderless ? SDL_FALSE : SDL_TRUE);
}
bool GetWindowClientRect(const Window* window, Rect* out) {
  if (!Is(window) || !out) return false;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window->window, &x, &y);
  SDL_GetWindowSize(window->window, &w, &h);
  *out = {x, y, x + w, y + h};
  return true;
}
bool IsWindowMinimized(const Window* window) {
  return Is(window) && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED) != 0;
}
bool IsWindowFocused(const Window* window) {
  return Is(window) && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}
void ShowCursor(bool visible) {
  g_cursor = visible;
  if (g_window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void RaiseAppWindow(Window* window) {
  if (Is(window)) SDL_RaiseWindow(window->window);
}

}  // namespace os

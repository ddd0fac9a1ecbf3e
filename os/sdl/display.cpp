// The real display backend on SDL2: the desktop reported as 16-bit RGB565 with the
// game's two modes, full screen as desktop full screen, the view shown through a
// streaming RGB565 texture.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "os/clock.h"
#include "os/common/display_backend.h"
#include "os/sdl/sdl_dialogs.h"
#include "os/sdl/sdl_window.h"
#include "os/sdl/view_scale.h"
#include "os/text.h"
#include "os/window.h"

namespace os::detail {
namespace {
constexpr int kMaxDevices = 4;
}  // namespace

bool BackendStartVideo() {
  sdl::NoSdlSignalHandlers();
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
void BackendStopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

int BackendDeviceCount() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  return std::clamp(SDL_GetNumVideoDisplays(), 0, kMaxDevices);
}

bool BackendGetDevice(int index, BackendDevice* out) {
  if (index < 0 || index >= BackendDeviceCount()) return false;
  *out = {};
  out->primary = index == 0;
  out->id.number = static_cast<std::uint32_t>(index + 1);
  CopyText(out->description, sizeof out->description, SDL_GetDisplayName(index));
  CopyText(out->driverName, sizeof out->driverName, SDL_GetCurrentVideoDriver());
  CopyText(out->adapterDescription, sizeof out->adapterDescription, SDL_GetDisplayName(index));
  out->hardware = {0, 0, 0};
  out->emulation = {0, 0, 0};
  return true;
}

std::uint32_t BackendRefreshRate(int index) {
  if (index < 0 || index >= BackendDeviceCount()) return 60;
  SDL_DisplayMode m{};
  if (SDL_GetDesktopDisplayMode(index, &m) != 0 || m.refresh_rate <= 0) return 60;
  return std::uint32_t(m.refresh_rate);
}

int BackendGetModes(int index, DisplayModeDesc* out, int cap) {
  if (index < 0 || index >= BackendDeviceCount() || cap < 2) return 0;
  const std::uint32_t hz = BackendRefreshRate(index);
  out[0] = {640, 480, 16, hz, kMasks565};
  out[1] = {800, 600, 16, hz, kMasks565};
  return 2;
}

DesktopMetrics BackendDesktop() {
  SDL_DisplayMode m{};
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &m) != 0) return {16, 0, 0};
  // Always 16 bits: the view is converted to whatever the desktop really is.
  return {16, m.w, m.h};
}

std::uint32_t BackendNativePixel(std::uint32_t c) {
  const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

DisplayResult BackendScripted(DisplayCall) { return DisplayResult::Ok; }
std::int32_t BackendPitchPadding() { return 0; }

DisplayResult BackendSetCooperativeLevel(Display*, Window* window, CooperativeLevel) {
  return sdl::SdlWindowOf(window) ? DisplayResult::Ok : DisplayResult::InvalidParams;
}

DisplayResult BackendSetMode(Display* display, std::uint32_t, std::uint32_t) {
  Window* win = StateOf(display)->window;
  if (!sdl::SdlWindowOf(win)) return DisplayResult::InvalidObject;
  sdl::HoldPointerForSwitch(win);
  return sdl::EnterDesktopFullScreen(win) ? DisplayResult::Ok : DisplayResult::Unsupported;
}

DisplayResult BackendRestoreMode(Display* display) {
  Window* win = StateOf(display)->window;
  if (!sdl::SdlWindowOf(win)) return DisplayResult::Ok;
  sdl::HoldPointerForSwitch(win);
  return sdl::LeaveDesktopFullScreen(win) ? DisplayResult::Ok : DisplayResult::Generic;
}

DisplayResult BackendTestCooperativeLevel(Display* display) {
  const DisplayState* s = StateOf(display);
  if (s->level != CooperativeLevel::FullScreenExclusive || !s->fullScreen) return DisplayResult::Ok;
  if (IsWindowMinimized(s->window) || !IsWindowFocused(s->window)) return DisplayResult::NoExclusiveMode;
  return DisplayResult::Ok;
}

DisplayResult BackendShow(Display* display, const std::uint16_t* pixels, std::int32_t pitch, std::int32_t w,
                          std::int32_t h, const Rect*) {
  Window* win = StateOf(display)->window;
  SDL_Renderer* r = sdl::RendererOf(win);
  SDL_Texture* t = sdl::ViewTextureOf(win, w, h);
  if (!r || !t) return DisplayResult::Generic;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(r, &outW, &outH) != 0) return DisplayResult::Generic;
  const sdl::ViewPlace place = sdl::PlaceView(outW, outH, w, h);
  sdl::PlacePointerAfterSwitch(win, place);
  if (SDL_Surface* screen = sdl::DirectWindowSurface(win)) {
    // The view widened (and enlarged) straight into the window's surface: no
    // texture, no second pass.
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return DisplayResult::Generic;
    static sdl::ViewScaler scaler;
    scaler.Show(static_cast<std::uint8_t*>(screen->pixels), screen->pitch, outW, outH, place, pixels, pitch, w, h);
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    sdl::DrawDialogs(r, w, h);
    SDL_RenderPresent(r);
    return DisplayResult::Ok;
  }
  if (sdl::ViewTextureWide(win)) {
    void* out = nullptr;
    int outPitch = 0;
    if (SDL_LockTexture(t, nullptr, &out, &outPitch) != 0) return DisplayResult::Generic;
    for (std::int32_t y = 0; y < h; ++y)
      sdl::WidenRow(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out) + std::size_t(y) * outPitch),
                    pixels + std::size_t(y) * pitch, w);
    SDL_UnlockTexture(t);
  } else if (SDL_UpdateTexture(t, nullptr, pixels, pitch * 2) != 0) {
    return DisplayResult::Generic;
  }
  // Only a letterboxed view leaves bars to clear.
  if (outW != w || outH != h) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
  }
  if (SDL_RenderCopy(r, t, nullptr, nullptr) != 0) return DisplayResult::Generic;
  sdl::DrawDialogs(r, w, h);
  SDL_RenderPresent(r);
  return DisplayResult::Ok;
}

// The blank is emulated on the clock, so a wait for its change sleeps until it.
void BackendAfterBlankPoll(std::uint64_t nextChange) {
  // To the change itself: a wake a little late still falls inside the blank,
  // where one a little early would poll in a loop until it came.
  const std::uint64_t now = PerformanceCounter();
  if (nextChange > now) std::this_thread::sleep_for(std::chrono::nanoseconds(nextChange - now));
}
void BackendReleaseDisplay(Display*) {}

}  // namespace os::detail

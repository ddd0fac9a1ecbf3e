// The surface wrapper and the pool of 1,536 surfaces.
#include "graphics/surface_pool.h"

#include "graphics/display_state.h"
#include "os/message_box.h"
#include "platform/app_hooks.h"

// Creates, locks, blits and releases off-screen surfaces. A Surface is either locked, with pixels
// pointing at its memory for direct access, or unlocked and ready to blit; the blit methods end a
// lock themselves. Blits run through one retrying helper, to or from DisplayManager.DrawTarget. A
// pool slot is free while its surface pointer is null.
Surface SurfacePool[kSurfacePoolSize];
Surface BackgroundSurface;
std::uint8_t VideoMemorySurfaces = 1;

namespace {
// A busy blitter is waited out, but not forever.
constexpr int kBusyRetries = 1000;
// A surface was asked for in video memory and made in system memory after that
// failed, a few tries at most. Every surface lives in one memory here: the first
// try and the retries are the same creation.
constexpr int kSystemRetries = 3;

int Blt(os::DisplaySurface* dst, int x, int y, os::DisplaySurface* src, const os::Rect& r, os::BlitKey key) {
  // Only WasStillDrawing earns another try; any other failure returns at once.
  for (int i = 0; i < kBusyRetries; ++i) {
    const os::DisplayResult res = os::BlitFast(dst, x, y, src, &r, key);
    if (res == os::DisplayResult::Ok) return 0;
    if (res != os::DisplayResult::WasStillDrawing) return -1;
  }
  return -1;
}
}  // namespace

Surface::~Surface() { ReleaseSurface(); }

void Surface::ReleaseSurface() {
  if (!surface) return;
  if (pixels) (void)os::UnlockSurface(surface);
  os::ReleaseSurface(surface);
  surface = nullptr;
  pixels = nullptr;
}

int Surface::CreateSurface(int width, int height, [[maybe_unused]] bool videoMemory) {
  os::Display* d = CurrentDisplay();
  os::SurfaceDesc desc;
  desc.kind = os::SurfaceKind::Offscreen;
  desc.width = width;
  desc.height = height;
  // Tested before the old surface is released: past this point a failure leaves the object without
  // one.
  if (!d || os::TestCooperativeLevel(d) != os::DisplayResult::Ok) return -1;
  ReleaseSurface();
  os::DisplayResult r = os::CreateSurface(d, desc, &surface);
  // Three retries on top of the first try make four creations at most.
  for (int i = 0; r != os::DisplayResult::Ok && i < kSystemRetries; ++i) r = os::CreateSurface(d, desc, &surface);
  if (r != os::DisplayResult::Ok) {
    surface = nullptr;
    return -1;
  }
  (void)os::SetSourceColorKey(surface, 0, 0);
  ClearSurface(surface);
  // Only LockSurface sets pitch, so this short lock makes it known before the first real use.
  if (LockSurface() == 0) (void)UnlockSurface();
  return 0;
}

int Surface::LockSurface() {
  if (!surface || pixels) return -1;
  os::SurfaceLock lk;
  if (os::LockSurface(surface, &lk) != os::DisplayResult::Ok) {
    pixels = nullptr;
    pitch = 0;
    return -1;
  }
  pixels = lk.pixels;
  // The display reports the pitch in bytes, kept here in 16-bit pixels: 1280 bytes become 640.
  pitch = static_cast<std::uint16_t>(lk.pitchBytes / 2);
  return 0;
}

int Surface::UnlockSurface() {
  if (!surface) return -1;
  const os::DisplayResult r = os::UnlockSurface(surface);
  pixels = nullptr;
  return r == os::DisplayResult::Ok ? 0 : -1;
}

int Surface::BltSurfaceKeyed(int x, int y, int left, int top, int right, int bottom) {
  if (!CurrentDisplay() || !surface) return -1;
  // This clears pixels, so a pointer a caller copied earlier must be fetched again with a new
  // lock.
  if (pixels) (void)UnlockSurface();
  return Blt(DisplayManager.DrawTarget, x, y, surface, {left, top, right, bottom}, os::BlitKey::Source);
}

int Surface::BltSurfaceOpaque(int x, int y, int left, int top, int right, int bottom) {
  if (!CurrentDisplay() || !surface) return -1;
  if (pixels) (void)UnlockSurface();
  return Blt(DisplayManager.DrawTarget, x, y, surface, {left, top, right, bottom}, os::BlitKey::None);
}

int Surface::GrabDrawTarget(int x, int y, int left, int top, int right, int bottom) {
  if (!CurrentDisplay() || !surface) return -1;
  if (pixels) (void)UnlockSurface();
  return Blt(surface, x, y, DisplayManager.DrawTarget, {left, top, right, bottom}, os::BlitKey::None);
}

std::int32_t ClearSurface(os::DisplaySurface* surface) { return os::ResultCode(os::FillSurface(surface, nullptr, 0)); }

int AllocSurfaceSlot() {
  // The scan reserves nothing: two calls without a successful CreateSurface on the slot in between
  // return the same number.
  for (int i = 0; i < kSurfacePoolSize; ++i)
    if (!SurfacePool[i].surface) return i;
  os::BoxStyle style;
  style.owner = AppWin;
  os::MessageBox("ADD SURFACES !", "Message", style);
  return -1;
}

void ReleasePoolSurfaces() {
  BackgroundSurface.ReleaseSurface();
  for (Surface& s : SurfacePool) s.ReleaseSurface();
}

void RenewSurfacePool() {
  ReleasePoolSurfaces();
  VideoMemorySurfaces = 1;
}

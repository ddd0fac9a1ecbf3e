// Off-screen surfaces: a Surface wraps one display surface with its pixel pointer
// while locked; the SurfacePool holds 1,536 of them by slot number for the level's
// pre-decoded graphics, drawn into the DrawTarget with the colour key 0.
#pragma once
#include <cstdint>

#include "os/display.h"

constexpr int kSurfacePoolSize = 1536;

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  virtual ~Surface();

  // (Re)creates a cleared surface with colour key 0; 0, or -1 while the display is
  // not usable (the old surface then stays as it was) or creation fails.
  [[nodiscard]] int CreateSurface(int width, int height, bool videoMemory);
  // Unlocks and releases the display surface; the object stays usable.
  void ReleaseSurface();
  // -1 when already locked or without a surface; else publishes pixels and pitch.
  [[nodiscard]] int LockSurface();
  [[nodiscard]] int UnlockSurface();
  // Copy the source rectangle to (x, y) of the DrawTarget, with and without the colour
  // key; the surface is unlocked first. 0, or -1 when the blit was refused.
  int BltSurfaceKeyed(int x, int y, int left, int top, int right, int bottom);
  int BltSurfaceOpaque(int x, int y, int left, int top, int right, int bottom);
  // The DrawTarget's rectangle to (x, y) of this surface.
  int GrabDrawTarget(int x, int y, int left, int top, int right, int bottom);

  os::DisplaySurface* surface = nullptr;  // null while the slot is free
  std::uint16_t* pixels = nullptr;        // while locked
  std::uint16_t pitch = 0;                // pixels per row
};

extern Surface SurfacePool[kSurfacePoolSize];
// The shell's full-view background surface; the display drops it with the pool.
extern Surface BackgroundSurface;
// Cleared by the "sys" switch and the start logo's Shift: new surfaces asked for in
// system memory rather than video memory. Every surface lives in one memory, so
// the flag changes no creation and no surface code reads it.
extern std::uint8_t VideoMemorySurfaces;

// Fills a whole raw surface with colour 0; the display result.
std::int32_t ClearSurface(os::DisplaySurface* surface);
// The lowest free slot; when none is free the box "ADD SURFACES !" and -1.
int AllocSurfaceSlot();
// Releases the display surfaces of the pool and of BackgroundSurface.
void ReleasePoolSurfaces();
// Back to the start-up state: every slot free, new surfaces in video memory.
void RenewSurfacePool();

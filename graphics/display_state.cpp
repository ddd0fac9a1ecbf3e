// The display manager's named values and the open display with its screen surface.
#include "graphics/display_state.h"

// Keeps the display's shared state and turns locking of the screen into integer result codes,
// refusing both calls while no screen surface is open.
DisplayManagerValues DisplayManager;
DisplayScreenValues DisplayScreen;

int NoMovieState() { return 0; }
bool AppAlwaysActive() { return true; }
void DefaultFrameCallback() {}

os::Display* CurrentDisplay() { return DisplayScreen.display; }
os::DisplaySurface* PrimarySurface() { return DisplayScreen.primary; }

int LockPrimary() {
  if (!DisplayScreen.primary) return os::ResultCode(os::DisplayResult::NoDisplay);
  // The lock's details end with this call; the caller gets only the result code.
  os::SurfaceLock lk;
  return os::ResultCode(os::LockSurface(DisplayScreen.primary, &lk));
}

int UnlockPrimary() {
  if (!DisplayScreen.primary) return os::ResultCode(os::DisplayResult::NoDisplay);
  return os::ResultCode(os::UnlockSurface(DisplayScreen.primary));
}

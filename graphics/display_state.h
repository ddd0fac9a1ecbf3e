// The display manager's named values and the open display with its screen surface,
// which the pacer's measurement and the surfaces read below the manager itself.
#pragma once
#include <cstdint>

#include "os/display.h"

// DisplayFlags bits.
constexpr std::uint32_t kDisplayWindowed = 0x001;
constexpr std::uint32_t kDisplayFullScreen = 0x002;
constexpr std::uint32_t kDisplayPageFlip = 0x004;
constexpr std::uint32_t kDisplayAutomatic = 0x100;

constexpr int kMaxDisplayDevices = 4;
constexpr int kMaxDisplayModes = 64;

struct DisplayModeInfo {
  std::uint32_t width, height, bitsPerPixel, refreshRate;
  os::DisplayModeDesc desc;
};

// A device's capabilities as the device list keeps them, with the record size the
// game's list has always shown (380); nothing here reads the size.
struct DisplayDeviceCaps {
  std::uint32_t size;
  os::DisplayCaps caps;
};
constexpr std::uint32_t kDisplayCapsRecordSize = 380;

struct DisplayDevice {
  std::uint8_t guid[16];  // all zero for the primary display
  char driverName[128];
  char driverDescription[128];
  char adapterDescription[128];
  DisplayDeviceCaps hardwareCaps;
  DisplayDeviceCaps emulationCaps;
  std::int32_t modeCount;
  DisplayModeInfo modes[kMaxDisplayModes];
};

using DisplayCallback = void (*)();

void DefaultFrameCallback();
// The defaults of the hooks the display asks of the shell: no film, the application active.
int NoMovieState();
bool AppAlwaysActive();

// The manager's named values: start-up state and reset in one definition.
struct DisplayManagerValues {
  std::uint32_t DisplayFlags = 0;  // what the display was last opened with; 0 while closed
  os::DisplaySurface* DrawTarget = nullptr;
  std::uint16_t* DrawTargetPixels = nullptr;  // null while unlocked
  std::int32_t DrawTargetPitch = 0;           // pixels per row
  // The locked target's size, which the primitives clip to.
  std::int32_t DrawTargetLockWidth = 0, DrawTargetLockHeight = 0;
  std::int32_t ViewOriginX = 0, ViewOriginY = 0;
  std::uint32_t DisplayOpenCount = 0;
  std::uint32_t PixelFormat555 = 0;
  std::uint32_t PresentBusy = 0;
  DisplayCallback FrameCallback = DefaultFrameCallback;
  DisplayCallback SurfaceRestoreCallback = nullptr;
  // The saved open arguments (DisplayWidth is the width of the open display mode).
  std::int32_t DisplayWidth = 0, DisplayHeight = 0, DisplayDepth = 0;
  std::int32_t DrawTargetWidth = 0, DrawTargetHeight = 0, DisplayDeviceIndex = 0;
  // Desktop metrics and the probe result (16, 24, 15 or 8).
  std::int32_t DesktopBitsPerPixel = 0, DesktopWidth = 0, DesktopHeight = 0;
  std::uint16_t DesktopPixelDepth = 16;
  DisplayDevice DisplayDevices[kMaxDisplayDevices]{};
  std::int32_t DisplayDeviceCount = 0;
  // What the display asks of the shell; start-up installs them.
  int (*MovieStateHook)() = NoMovieState;  // 0 no film, 1 paused, 2 running
  bool (*AppActiveHook)() = AppAlwaysActive;
};
extern DisplayManagerValues DisplayManager;

// The open display and its screen surface: the manager sets them as it opens and
// releases the display, and its reset clears them.
struct DisplayScreenValues {
  os::Display* display = nullptr;
  os::DisplaySurface* primary = nullptr;
};
extern DisplayScreenValues DisplayScreen;

// The open display and its screen, for the pacer and the surfaces; null while closed.
os::Display* CurrentDisplay();
os::DisplaySurface* PrimarySurface();
[[nodiscard]] int LockPrimary();
[[nodiscard]] int UnlockPrimary();

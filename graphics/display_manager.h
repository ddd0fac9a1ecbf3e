// The display manager: device and mode choice, opening in a window or full screen,
// the 1,024 x 1,024 draw target, presenting the view, lost-surface and mode recovery,
// the window/full-screen switch and the developer text.
#pragma once
#include <cstdint>

#include "os/display.h"

namespace os {
struct Window;
}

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

// A first open that fails (and a reopen whose fallback fails) ends the program after
// its box: the game cannot run without a display. Tests clear it, and the reset
// leaves it as they set it.
extern std::uint8_t DisplayExitOnFailure;

[[nodiscard]] int InitDisplayDevices(os::Window* window, DisplayCallback restoreCallback);
int EnumDisplayDevice(const os::DisplayDeviceId* id, const char* description, const char* driverName);
int EnumDisplayMode(const os::DisplayModeDesc& mode);
std::int32_t DetectPixelFormat(std::uint32_t ignored, std::int32_t colour);
[[nodiscard]] int OpenDisplay(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth,
                              std::int32_t drawTargetWidth, std::int32_t drawTargetHeight, std::int32_t device);
[[nodiscard]] int PresentFrame(std::int32_t guard);
int ToggleDisplayMode(std::int32_t keep, std::int32_t width, std::int32_t height);
void ShutdownDisplay();
[[nodiscard]] int LockDrawTarget();
[[nodiscard]] int UnlockDrawTarget();
[[nodiscard]] int LockPrimary();
[[nodiscard]] int UnlockPrimary();
void DebugTextOut(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DebugTextOutBoxed(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text of a result in a static buffer; with show set, also in a box.
const char* DirectDrawErrorText(std::int32_t result, int show);

// The display's part of a crash: nothing is freed or waited for (the desktop mode
// never changed, so nothing needs restoring); the display only stops presenting.
// Start-up hands it to the crash reporter.
void ReleaseDisplayForCrash();

// The open display and its screen, for the pacer and the surfaces; null while closed.
os::Display* CurrentDisplay();
os::DisplaySurface* PrimarySurface();
// Closes everything and forgets the devices (tests).
void RenewDisplayManager();

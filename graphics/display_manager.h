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

extern std::uint32_t DisplayFlags;  // what the display was last opened with; 0 while closed
extern os::DisplaySurface* DrawTarget;
extern std::uint16_t* DrawTargetPixels;  // null while unlocked
extern std::int32_t DrawTargetPitch;     // pixels per row
// The locked target's size, which the primitives clip to.
extern std::int32_t DrawTargetLockWidth, DrawTargetLockHeight;
extern std::int32_t ViewOriginX, ViewOriginY;
extern std::uint32_t DisplayOpenCount;
extern std::uint32_t PixelFormat555;
extern std::uint32_t PresentBusy;
extern DisplayCallback FrameCallback;
extern DisplayCallback SurfaceRestoreCallback;

// The saved open arguments (DisplayWidth is the width of the open display mode).
extern std::int32_t DisplayWidth, DisplayHeight, DisplayDepth;
extern std::int32_t DrawTargetWidth, DrawTargetHeight, DisplayDeviceIndex;
// Desktop metrics and the probe result (16, 24, 15 or 8).
extern std::int32_t DesktopBitsPerPixel, DesktopWidth, DesktopHeight;
extern std::uint16_t DesktopPixelDepth;

extern DisplayDevice DisplayDevices[kMaxDisplayDevices];
extern std::int32_t DisplayDeviceCount;

// What the display asks of the shell; start-up installs them. The defaults: no film,
// the application active.
extern int (*MovieStateHook)();  // 0 no film, 1 paused, 2 running
extern bool (*AppActiveHook)();
// A first open that fails (and a reopen whose fallback fails) ends the program after
// its box: the game cannot run without a display. Tests clear it.
extern std::uint8_t DisplayExitOnFailure;

int InitDisplayDevices(os::Window* window, DisplayCallback restoreCallback);
int EnumDisplayDevice(const os::DisplayDeviceId* id, const char* description, const char* driverName);
int EnumDisplayMode(const os::DisplayModeDesc& mode);
std::int32_t DetectPixelFormat(std::uint32_t ignored, std::int32_t colour);
int OpenDisplay(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth,
                std::int32_t drawTargetWidth, std::int32_t drawTargetHeight, std::int32_t device);
int PresentFrame(std::int32_t guard);
int ToggleDisplayMode(std::int32_t keep, std::int32_t width, std::int32_t height);
void ShutdownDisplay();
int LockDrawTarget();
int UnlockDrawTarget();
int LockPrimary();
int UnlockPrimary();
void DefaultFrameCallback();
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
void ResetDisplayManager();

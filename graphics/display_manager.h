// The display manager: device and mode choice, opening in a window or full screen,
// the 1,024 x 1,024 draw target, presenting the view, lost-surface and mode recovery,
// the window/full-screen switch and the developer text.
#pragma once
#include <cstdint>

#include "graphics/display_state.h"
#include "os/display.h"

namespace os {
struct Window;
}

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
void DebugTextOut(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DebugTextOutBoxed(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The text of a result in a static buffer; with show set, also in a box.
const char* DirectDrawErrorText(std::int32_t result, int show);

// The display's part of a crash: nothing is freed or waited for (the desktop mode
// never changed, so nothing needs restoring); the display only stops presenting.
// Start-up hands it to the crash reporter.
void ReleaseDisplayForCrash();

// Closes everything and forgets the devices (tests).
void RenewDisplayManager();

// Test controls of the fake display: the device table, the desktop, scripted results
// of every call that can fail, the vertical blank, and every presented frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/display.h"

namespace os::null {

struct NullDevice {
  bool primary = true;
  DisplayDeviceId id{};
  std::string description = "Null display";
  std::string driverName = "display";
  std::string adapterDescription = "Null adapter";
  std::vector<DisplayModeDesc> modes;
  std::uint32_t refreshRate = 60;  // of the emulated vertical blank; 0: no blank at all
};

// The standard table: one primary device with 640 x 480 and 800 x 600 in RGB565 at 60 Hz.
NullDevice StandardDevice();
void SetDisplayDevices(std::vector<NullDevice> devices);

// How the desktop stores a pixel, which is what the screen probe reads back.
enum class DesktopFormat { Rgb565, Rgb555, Rgb24, Palette8 };
void SetDesktop(DesktopMetrics metrics, DesktopFormat format);

// The next results of a call, in order; once used up the call works again.
void ScriptDisplayResults(DisplayCall call, std::vector<DisplayResult> results);
// How often the call was made since the last reset.
int DisplayCallCount(DisplayCall call);

// Every surface of every display becomes lost until RestoreAllSurfaces.
void LoseAllSurfaces();
// Pads every new surface's rows by this many pixels.
void SetSurfacePitchPadding(std::int32_t pixels);
// Whether a blank-status poll moves the fake clock to the next change (on by default).
void SetBlankPollAdvancesClock(bool on);

struct CapturedFrame {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint16_t> pixels;  // packed
  bool hasScreenRect = false;
  Rect screenRect{};
  bool fullScreen = false;
};
// The presented frames (the newest ones, up to the capture limit) since the last take.
std::vector<CapturedFrame> TakePresentedFrames();
int PresentedFrameCount();  // all of them since the last reset
void SetFrameCaptureLimit(int frames);

// Full-screen state and the window the display presents into.
bool DisplayIsFullScreen();

// Back to the standard table and desktop, no scripts, no frames, no padding.
void RenewDisplay();

}  // namespace os::null

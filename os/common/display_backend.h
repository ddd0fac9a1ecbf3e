// What the shared display code asks of a backend (the real one or the fake).
#pragma once
#include <cstdint>

#include "os/display.h"

namespace os::detail {

struct BackendDevice {
  DisplayDeviceId id;
  bool primary;
  char description[128];
  char driverName[128];
  char adapterDescription[128];
  DisplayCaps hardware, emulation;
};

// Starts and stops the video service (counted: each start wants one stop).
bool BackendStartVideo();
void BackendStopVideo();

int BackendDeviceCount();
bool BackendGetDevice(int index, BackendDevice* out);
// Up to cap modes of the device into out; returns the number written.
int BackendGetModes(int index, DisplayModeDesc* out, int cap);
std::uint32_t BackendRefreshRate(int index);
DesktopMetrics BackendDesktop();
// The desktop pixel of a colour 0x00BBGGRR as the screen would store it.
std::uint32_t BackendNativePixel(std::uint32_t colour);

// The fake's scripted result for the call; the real backend always answers Ok.
DisplayResult BackendScripted(DisplayCall call);
// The number of pixels a surface row is padded by (the fake can pad to catch callers
// that take the width for the pitch).
std::int32_t BackendPitchPadding();

DisplayResult BackendSetCooperativeLevel(Display* display, Window* window, CooperativeLevel level);
DisplayResult BackendSetMode(Display* display, std::uint32_t width, std::uint32_t height);
DisplayResult BackendRestoreMode(Display* display);
DisplayResult BackendTestCooperativeLevel(Display* display);
// Shows w x h pixels (pitch in pixels) in the display's window.
DisplayResult BackendShow(Display* display, const std::uint16_t* pixels, std::int32_t pitch, std::int32_t w,
                          std::int32_t h, const Rect* screenRect);
// Called after each blank-status poll with the time (performance counts) of the next
// change; the fake moves its clock there, as if the poll had spun until then.
void BackendAfterBlankPoll(std::uint64_t nextChange);
// The display is going away.
void BackendReleaseDisplay(Display* display);

// Shared state of an open display, for the backends.
struct DisplayState {
  int device = 0;
  Window* window = nullptr;
  CooperativeLevel level = CooperativeLevel::Normal;
  bool fullScreen = false;
  std::uint32_t modeWidth = 0, modeHeight = 0;
  void* backend = nullptr;  // the backend's own data
};
DisplayState* StateOf(Display* display);

}  // namespace os::detail

namespace os::detail {
void MarkAllSurfacesLost();
}  // namespace os::detail

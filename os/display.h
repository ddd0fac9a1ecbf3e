// The display: devices and their modes, 16-bit surfaces in memory with locks, blits
// and fills, presenting into the game window, and an emulated vertical blank.
// Surfaces are RGB565 heap memory whose address never changes while they live.
// Blits refuse (never clip) an empty or out-of-bounds rectangle or a locked surface.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

struct Window;
struct Display;         // one opened display device
struct DisplaySurface;  // one 16-bit surface of a display

struct Rect {
  std::int32_t left, top, right, bottom;
};

// Results of display calls. Success is 0; the rest are the cases callers branch on.
enum class [[nodiscard]] DisplayResult : std::int32_t{
    Ok = 0,
    Generic = 0x201,
    InvalidObject = 0x203,
    InvalidParams = 0x204,
    InvalidRect = 0x205,
    SurfaceBusy = 0x20F,  // a locked surface was blitted, or locked again
    SurfaceLost = 0x210,
    Unsupported = 0x211,
    WasStillDrawing = 0x212,
    NoExclusiveMode = 0x220,          // another program holds the screen, or our full screen lost focus
    ExclusiveModeAlreadySet = 0x221,  // another program owns the full screen
    WrongMode = 0x222,                // the desktop mode changed under the window
    OutOfMemory = 0x223,
    OutOfVideoMemory = 0x224,
    NotLocked = 0x225,
    InvalidMode = 0x226,
    NoDisplay = 0x227,  // the display service is not running
    AlreadyInitialized = 0x228,
};

constexpr std::int32_t ResultCode(DisplayResult r) { return static_cast<std::int32_t>(r); }
// The result's name ("SurfaceLost"), or null for a value that is none of ours.
const char* DisplayResultName(DisplayResult r);

// ---- devices and modes ----

// A display other than the primary one, by its backend number (from 1).
struct DisplayDeviceId {
  std::uint32_t number;
};

struct DisplayCaps {
  std::uint32_t flags;
  std::uint64_t videoMemoryTotal;
  std::uint64_t videoMemoryFree;
};

struct PixelMasks {
  std::uint32_t red, green, blue;
};
constexpr PixelMasks kMasks565{0xF800, 0x07E0, 0x001F};
constexpr PixelMasks kMasks555{0x7C00, 0x03E0, 0x001F};

struct DisplayModeDesc {
  std::uint32_t width, height, bitsPerPixel, refreshRate;
  PixelMasks masks;
};

// Called once a device; the primary display comes first with a null id. Answer
// false to stop.
using DeviceEnumCallback = bool (*)(const DisplayDeviceId* id, const char* description, const char* driverName,
                                    void* context);
DisplayResult EnumerateDisplayDevices(DeviceEnumCallback callback, void* context);

// Opens a device (null id: the primary display).
DisplayResult CreateDisplay(const DisplayDeviceId* id, Display** out);
// Releases the device. Surfaces still alive lose it: their calls fail from then on.
void ReleaseDisplay(Display* display);

enum class CooperativeLevel { Normal, FullScreenExclusive };
DisplayResult SetCooperativeLevel(Display* display, Window* window, CooperativeLevel level);
DisplayResult GetAdapterDescription(Display* display, char* out, std::size_t cap);
DisplayResult GetDisplayCaps(Display* display, DisplayCaps* hardware, DisplayCaps* emulation);
using ModeEnumCallback = bool (*)(const DisplayModeDesc& mode, void* context);
DisplayResult EnumerateDisplayModes(Display* display, ModeEnumCallback callback, void* context);

// Full screen at this size. Never a real mode change: the desktop stays as it is and
// the view is scaled into it by whole pixels' nearest neighbour, letterboxed.
DisplayResult SetDisplayMode(Display* display, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                             std::uint32_t refreshRate);
// Back to a window (nothing to do when no full-screen mode was set).
DisplayResult RestoreDisplayMode(Display* display);
// Ok, or why the screen cannot be drawn now (NoExclusiveMode, WrongMode, ...).
DisplayResult TestCooperativeLevel(Display* display);
// The vertical blank, emulated on the performance counter at the display's refresh.
DisplayResult GetVerticalBlankStatus(Display* display, bool* inBlank);
DisplayResult GetScanLine(Display* display, std::uint32_t* line);
// Gives every lost surface of the display its memory back (the content must be redrawn).
DisplayResult RestoreAllSurfaces(Display* display);

struct DesktopMetrics {
  std::int32_t bitsPerPixel, width, height;
};
// The desktop as the game sees it: always 16 bits per pixel on the real backend.
DesktopMetrics GetDesktopMetrics();

// Writes the colour (0x00BBGGRR; skipped when negative) into the screen's top-left
// pixel, reads back the raw first 32 bits of screen memory kept to the desktop's
// bits per pixel, and puts the old pixel back.
DisplayResult ProbeScreenPixel(DisplaySurface* primary, std::int64_t colour, std::uint32_t* raw);

// ---- surfaces ----

enum class SurfaceKind {
  Primary,          // the screen: blitting into it shows the picture
  FlippingPrimary,  // the screen with one back buffer, shown by Flip
  Offscreen,
};
struct SurfaceDesc {
  SurfaceKind kind = SurfaceKind::Offscreen;
  std::int32_t width = 0, height = 0;  // offscreen only; the screen takes the desktop's or the mode's size
};

DisplayResult CreateSurface(Display* display, const SurfaceDesc& desc, DisplaySurface** out);
// The back buffer of a flipping primary; it lives as long as the primary.
DisplayResult GetBackBuffer(DisplaySurface* primary, DisplaySurface** out);
// Frees the surface (and a primary's back buffer). Null is ignored.
void ReleaseSurface(DisplaySurface* surface);

struct SurfaceLock {
  std::uint16_t* pixels;
  std::int32_t pitchBytes;
  std::int32_t width, height;
};
DisplayResult LockSurface(DisplaySurface* surface, SurfaceLock* out);
DisplayResult UnlockSurface(DisplaySurface* surface);
bool IsSurfaceLocked(const DisplaySurface* surface);
// Source colour key: source pixels from low to high are not copied by keyed blits.
DisplayResult SetSourceColorKey(DisplaySurface* surface, std::uint16_t low, std::uint16_t high);
// Fills the rectangle (null: the whole surface) with a colour.
DisplayResult FillSurface(DisplaySurface* surface, const Rect* rect, std::uint16_t colour);

enum class BlitKey { None, Source };
// Copies srcRect (null: the whole source) to (x, y) of dst, unscaled.
DisplayResult BlitFast(DisplaySurface* dst, std::int32_t x, std::int32_t y, DisplaySurface* src, const Rect* srcRect,
                       BlitKey key);
// Copies srcRect to dstRect (null: whole surfaces), scaled by nearest pixel. Into the
// primary it shows the picture in the window instead (dstRect in screen coordinates).
DisplayResult Blit(DisplaySurface* dst, const Rect* dstRect, DisplaySurface* src, const Rect* srcRect);
// Shows the back buffer of a flipping primary.
DisplayResult Flip(DisplaySurface* primary);

// ---- what a fake backend can make fail (os/null/null_display.h) ----
enum class DisplayCall {
  CreateDisplay,
  SetCooperativeLevel,
  SetDisplayMode,
  TestCooperativeLevel,
  CreateSurface,
  LockSurface,
  UnlockSurface,
  FillSurface,
  BlitFast,
  Blit,
  Flip,
  RestoreAllSurfaces,
  ProbeScreenPixel,
  GetVerticalBlankStatus,
  Count
};

}  // namespace os

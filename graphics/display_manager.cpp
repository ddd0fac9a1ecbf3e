// The display manager: devices, opening and reopening, presenting with its recovery
// paths, the window/full-screen switch, the draw-target lock and developer text.
#include "graphics/display_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/frame_rate.h"
#include "graphics/surface_pool.h"
#include "os/clock.h"
#include "os/le_bytes.h"
#include "os/message_box.h"
#include "os/process.h"
#include "os/text.h"
#include "os/window.h"
#include "platform/app_hooks.h"

// Non-zero lets a fatal open failure end the process; with zero the failure only comes back as
// OpenDisplay's result.
std::uint8_t DisplayExitOnFailure = 1;

namespace {

using R = os::DisplayResult;

// The last arguments that opened successfully, for the fallback of a failed reopen.
struct OpenArgs {
  // The flags as finally chosen, not as asked for, so a fallback does not repeat the automatic
  // choice.
  std::uint32_t flags;
  std::int32_t width, height, depth, dtWidth, dtHeight, device;
};

// Everything private to the display manager, so the start-up state and the reset are one definition.
struct DisplayState {
  // Set by InitDisplayDevices, which therefore has to run before any open.
  os::Window* window = nullptr;
  os::Display* enumDisplay = nullptr;  // the device being enumerated
  // Obtained from a flipping primary and never released by itself; null without page flipping.
  os::DisplaySurface* back = nullptr;
  // The off-screen draw target, null when the display was opened without a target size.
  os::DisplaySurface* work = nullptr;
  // Set once an open has its surfaces; ShutdownDisplay does nothing while it is false.
  bool initialised = false;
  // The part of the work surface that is shown, in its own pixels. It keeps its last value when
  // the view origin leads outside the draw target.
  os::Rect view{0, 0, 0, 0};
  int openDepth = 0;  // OpenDisplay calls in progress: a present inside one never reopens
  // Stops a fallback that fails from starting another fallback.
  bool fallingBack = false;
  OpenArgs good{};
  bool haveGood = false;
};

DisplayState g;

// A failing present path is tried again a few times, not forever.
constexpr int kPresentTries = 4;

// Without a hook the program counts as active, and MovieState below reports 0.
bool AppActive() { return !DisplayManager.AppActiveHook || DisplayManager.AppActiveHook(); }
int MovieState() { return DisplayManager.MovieStateHook ? DisplayManager.MovieStateHook() : 0; }
void Restored() {
  if (DisplayManager.SurfaceRestoreCallback) DisplayManager.SurfaceRestoreCallback();
}

// Drops all surfaces while the display that made them still exists. DrawTarget only borrows one of
// the surfaces, so it and its pixel pointer are cleared as well.
void ReleaseSurfaces() {
  ReleasePoolSurfaces();
  if (g.work) os::ReleaseSurface(g.work);
  // The back buffer belongs to the primary.
  if (DisplayScreen.primary) os::ReleaseSurface(DisplayScreen.primary);
  g.work = g.back = DisplayScreen.primary = nullptr;
  DisplayManager.DrawTarget = nullptr;
  DisplayManager.DrawTargetPixels = nullptr;
  DisplayManager.DrawTargetLockWidth = DisplayManager.DrawTargetLockHeight = 0;
}

// Can be called when nothing is open, since each release is guarded. The mode is restored first
// because that call needs the live display.
void ReleaseAll(bool restoreMode) {
  ReleaseSurfaces();
  if (DisplayScreen.display) {
    if (restoreMode) (void)os::RestoreDisplayMode(DisplayScreen.display);
    os::ReleaseDisplay(DisplayScreen.display);
  }
  DisplayScreen.display = nullptr;
}

bool Is565(const os::PixelMasks& m) { return m.red == 0xF800 && m.green == 0x07E0 && m.blue == 0x001F; }
bool Is555(const os::PixelMasks& m) { return m.red == 0x7C00 && m.green == 0x03E0 && m.blue == 0x001F; }

// The device list keeps a display's number in the first four bytes of its 16-byte
// id; all zero is the primary display.
const os::DisplayDeviceId* DeviceId(int index, os::DisplayDeviceId* buf) {
  // A null answer stands for the primary display, and an index outside the list gets it too.
  // Otherwise the result points into the caller's buffer, which must outlive its use.
  if (index < 0 || index >= DisplayManager.DisplayDeviceCount) return nullptr;
  buf->number = le::U32(DisplayManager.DisplayDevices[index].guid);
  return buf->number ? buf : nullptr;
}

// This may return, so every caller still has to hand back an error code after it.
void Fatal(int code) {
  if (DisplayExitOnFailure) os::Exit(code);
}

// The work surface was asked for in video memory and, when that failed, made in
// system memory. Every surface lives in one memory here, so the fallback is a
// second try of the same creation.
R CreateWork() {
  os::SurfaceDesc d;
  d.kind = os::SurfaceKind::Offscreen;
  // The size comes from the manager's fields, not from the arguments of the open, so these must be
  // set before Build runs.
  d.width = DisplayManager.DrawTargetWidth;
  d.height = DisplayManager.DrawTargetHeight;
  R r = os::CreateSurface(DisplayScreen.display, d, &g.work);
  if (r != R::Ok) r = os::CreateSurface(DisplayScreen.display, d, &g.work);
  return r;
}

int OpenInner(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t dtWidth,
              std::int32_t dtHeight, std::int32_t device);

// The second half of an open: the display object, its surfaces and the first present.
R Build(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth, bool hasTarget) {
  // Stored before anything can fail: PresentFrame reads the flags during the open, and the failure
  // path uses them to decide whether to restore the mode.
  DisplayManager.DisplayFlags = flags;
  os::DisplayDeviceId idbuf;
  R r = os::CreateDisplay(DeviceId(DisplayManager.DisplayDeviceIndex, &idbuf), &DisplayScreen.display);
  if (r != R::Ok) return r;
  os::SurfaceDesc pd;
  if (flags & kDisplayWindowed) {
    os::SetWindowBorderless(g.window, false);
    if ((r = os::SetCooperativeLevel(DisplayScreen.display, g.window, os::CooperativeLevel::Normal)) != R::Ok) return r;
    pd.kind = os::SurfaceKind::Primary;
    if ((r = os::CreateSurface(DisplayScreen.display, pd, &DisplayScreen.primary)) != R::Ok) return r;
    if (hasTarget && (r = CreateWork()) != R::Ok) return r;
    os::SetWindowClientSize(g.window, width, height);
    // Roughly centred on the desktop: a 640 wide window on a 1920 wide desktop lands at 959 - 320
    // = 639.
    os::SetWindowPosition(g.window, (DisplayManager.DesktopWidth / 2 - 1) - width / 2,
                          (DisplayManager.DesktopHeight / 2 - 1) - height / 2);
  } else {
    os::SetWindowBorderless(g.window, true);
    os::SetWindowPosition(g.window, 0, 0);
    os::SetWindowClientSize(g.window, width, height);
    if ((r = os::SetCooperativeLevel(DisplayScreen.display, g.window, os::CooperativeLevel::FullScreenExclusive)) !=
        R::Ok)
      return r;
    r = os::SetDisplayMode(DisplayScreen.display, width, height, depth, 60);
    // A mode refused at 60 is asked for again with 0 as the rate; only the second refusal fails
    // the open.
    if (r != R::Ok) r = os::SetDisplayMode(DisplayScreen.display, width, height, depth, 0);
    if (r != R::Ok) return r;
    pd.kind = (flags & kDisplayPageFlip) ? os::SurfaceKind::FlippingPrimary : os::SurfaceKind::Primary;
    if ((r = os::CreateSurface(DisplayScreen.display, pd, &DisplayScreen.primary)) != R::Ok) return r;
    if (flags & kDisplayPageFlip)
      if ((r = os::GetBackBuffer(DisplayScreen.primary, &g.back)) != R::Ok) return r;
    if (hasTarget) {
      if ((r = CreateWork()) != R::Ok) return r;
      if ((r = os::FillSurface(g.work, nullptr, 0)) != R::Ok) return r;
    }
  }
  // Must be raised before the presents below, because PresentFrame returns at once while the count
  // is 0.
  ++DisplayManager.DisplayOpenCount;
  g.initialised = true;
  if (!(flags & kDisplayPageFlip)) {
    // Without a target size, drawing goes straight to the primary. The guard of 20 keeps the frame
    // callback from running for this first, empty frame.
    DisplayManager.DrawTarget = hasTarget ? g.work : DisplayScreen.primary;
    if ((r = os::FillSurface(DisplayManager.DrawTarget, nullptr, 0)) != R::Ok) return r;
    (void)PresentFrame(20);
  } else {
    DisplayManager.DrawTarget = hasTarget ? g.work : g.back;
    // Done twice because a flip exchanges the buffers: the second round clears the one that was on
    // the screen during the first.
    for (int i = 0; i < 2; ++i) {
      if ((r = os::FillSurface(g.back, nullptr, 0)) != R::Ok) return r;
      (void)PresentFrame(20);
    }
  }
  return R::Ok;
}

// The mode check of an open: whether the device can show this size and depth.
bool ModeFits(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t device) {
  // Unlike DeviceId, an index outside the list is refused here and not taken as the primary.
  if (device < 0 || device >= DisplayManager.DisplayDeviceCount) return false;
  const DisplayDevice& dev = DisplayManager.DisplayDevices[device];
  // A 5-5-5 mode is only remembered, so that a 5-6-5 mode of the same size later in the list can
  // still win.
  bool met555 = false;
  for (int i = 0; i < dev.modeCount; ++i) {
    const DisplayModeInfo& m = dev.modes[i];
    if (m.width != std::uint32_t(width) || m.height != std::uint32_t(height) || m.bitsPerPixel != std::uint32_t(depth))
      continue;
    if (flags & kDisplayWindowed) {
      // A window lives with the desktop's depth, so a listed mode counts only when that depth is
      // the one asked for.
      if (DisplayManager.DesktopBitsPerPixel == depth) {
        if (DisplayManager.DesktopPixelDepth == 15) DisplayManager.PixelFormat555 = 1;
        return true;
      }
      continue;
    }
    // The channel masks matter only at 16 bits per pixel; any other depth is taken on size alone.
    if (depth != 16) return true;
    if (Is565(m.desc.masks)) {
      DisplayManager.PixelFormat555 = 0;
      return true;
    }
    if (Is555(m.desc.masks)) {
      DisplayManager.PixelFormat555 = 1;
      met555 = true;
      continue;
    }
    // A 16-bit mode with neither mask layout is accepted, and PixelFormat555 stays as it was.
    return true;
  }
  return !(flags & kDisplayWindowed) && met555;
}

// Opens or reopens the display: settles the flags, checks the mode, releases the old display and
// builds the new one. A negative width marks a reopen that keeps the desktop metrics and
// PixelFormat555 already known. The answer is 0 when opened, -2 when no mode fits and -1 when
// building failed, even if the fallback then brought the old mode back.
int OpenInner(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t dtWidth,
              std::int32_t dtHeight, std::int32_t device) {
  // Saved because the next lines and ModeFits change the value, and a refused reopen must put it
  // back.
  const std::uint32_t old555 = DisplayManager.PixelFormat555;
  if (width >= 0) {
    DisplayManager.PixelFormat555 = 0;
    const os::DesktopMetrics m = os::GetDesktopMetrics();
    DisplayManager.DesktopBitsPerPixel = m.bitsPerPixel;
    DisplayManager.DesktopWidth = m.width;
    DisplayManager.DesktopHeight = m.height;
  } else {
    width = -width;
  }
  // Only the bare automatic flag enters here; flags that already name a window or full screen keep
  // their choice.
  if (flags == kDisplayAutomatic) {
    // Depth 0 means the desktop's depth, and anything below 9 bits is raised to 16.
    if (depth == 0) depth = DisplayManager.DesktopBitsPerPixel;
    if (depth < 9) depth = 16;
    for (int d = 0; d < DisplayManager.DisplayDeviceCount; ++d) {
      bool found = false;
      for (int i = 0; i < DisplayManager.DisplayDevices[d].modeCount && !found; ++i) {
        const DisplayModeInfo& m = DisplayManager.DisplayDevices[d].modes[i];
        found = m.width == std::uint32_t(width) && m.height == std::uint32_t(height) &&
                m.bitsPerPixel == std::uint32_t(depth) && (depth != 16 || Is565(m.desc.masks));
      }
      // The first device with the mode wins and replaces the device the caller named.
      if (found) {
        device = d;
        flags = kDisplayAutomatic | kDisplayWindowed;
        DisplayManager.PixelFormat555 = 0;
        break;
      }
    }
    // A window needs a desktop of the same depth that is larger in both directions, and not a
    // 15-bit one. An 800 x 600 picture on an 800 x 600 desktop therefore goes full screen.
    if (DisplayManager.DesktopBitsPerPixel != depth || DisplayManager.DesktopWidth <= width ||
        DisplayManager.DesktopHeight <= height || DisplayManager.DesktopPixelDepth == 15)
      flags = kDisplayAutomatic | kDisplayFullScreen;
  }
  // An open count of 0 makes this a first open: it records the sizes, and a failure has nothing to
  // return to.
  const bool first = DisplayManager.DisplayOpenCount == 0;
  auto noMode = [&] {
    // Nothing was touched: a reopen keeps the display it had.
    if (!first) DisplayManager.PixelFormat555 = old555;
    DirectDrawErrorText(0, 1);
    if (first) Fatal(2);
    return -2;
  };
  // Flags can still lack both choices here, when the automatic search found no device but the
  // desktop would have allowed a window.
  if (!(flags & (kDisplayWindowed | kDisplayFullScreen)) || depth == 8) return noMode();
  // An explicit window request that the desktop cannot hold becomes full screen. The whole flag
  // word is replaced, so a page-flip bit does not survive.
  if ((flags & kDisplayWindowed) && !(flags & kDisplayAutomatic) &&
      (DisplayManager.DesktopBitsPerPixel != depth || DisplayManager.DesktopWidth <= width ||
       DisplayManager.DesktopHeight <= height))
    flags = kDisplayFullScreen;
  // The last test before anything is released, so a refusal up to here leaves the running display
  // alone.
  if (!ModeFits(flags, width, height, depth, device)) return noMode();

  // Read now, since Build overwrites DisplayFlags.
  const bool wasFullScreen = (DisplayManager.DisplayFlags & kDisplayFullScreen) != 0;
  // Only a first open stores the sizes. A reopen relies on its caller to have them in place, as
  // ToggleDisplayMode does.
  if (first) {
    DisplayManager.DisplayWidth = width;
    DisplayManager.DisplayHeight = height;
    DisplayManager.DisplayDepth = depth;
    DisplayManager.DrawTargetWidth = dtWidth;
    DisplayManager.DrawTargetHeight = dtHeight;
    DisplayManager.DisplayDeviceIndex = device;
    DisplayManager.ViewOriginX = DisplayManager.ViewOriginY = 0;
    g.view = {0, 0, width, height};
  } else {
    // Every reopen names its device: the current one, or the primary after a
    // lost mode.
    DisplayManager.DisplayDeviceIndex = device;
    ReleaseSurfaces();
    if (DisplayScreen.display) {
      // Leaving full screen for a window needs the desktop's mode back. From full screen to full
      // screen, Build sets the new mode itself.
      if (wasFullScreen && (flags & kDisplayWindowed)) (void)os::RestoreDisplayMode(DisplayScreen.display);
      os::ReleaseDisplay(DisplayScreen.display);
      DisplayScreen.display = nullptr;
    }
  }
  const bool hasTarget = dtWidth > 0 && dtHeight > 0;
  const R r = Build(flags, width, height, depth, hasTarget);
  if (r != R::Ok) {
    // Kept because the fields are cleared before ReleaseAll needs to know whether a mode was set.
    const std::uint32_t failedFlags = DisplayManager.DisplayFlags;
    DisplayManager.DisplayFlags = 0;
    DisplayManager.DisplayWidth = DisplayManager.DisplayHeight = DisplayManager.DisplayDepth =
        DisplayManager.DrawTargetWidth = DisplayManager.DrawTargetHeight = 0;
    const std::int32_t ox = DisplayManager.ViewOriginX, oy = DisplayManager.ViewOriginY;
    const std::uint32_t count = DisplayManager.DisplayOpenCount;
    DisplayManager.ViewOriginX = DisplayManager.ViewOriginY = 0;
    // With the count at 0, PresentFrame does nothing while no display exists.
    DisplayManager.DisplayOpenCount = 0;
    ReleaseAll((failedFlags & kDisplayFullScreen) != 0);
    g.initialised = false;
    DirectDrawErrorText(os::ResultCode(r), 1);
    // There is no way back on a first open, before any open has succeeded, or when this call is
    // itself the fallback.
    if (first || !g.haveGood || g.fallingBack) {
      Fatal(1);
      return -1;
    }
    // Back to the last mode that worked, as a reopen that keeps the view origin.
    g.fallingBack = true;
    DisplayManager.DisplayWidth = g.good.width;
    DisplayManager.DisplayHeight = g.good.height;
    DisplayManager.DisplayDepth = g.good.depth;
    DisplayManager.DrawTargetWidth = g.good.dtWidth;
    DisplayManager.DrawTargetHeight = g.good.dtHeight;
    DisplayManager.DisplayDeviceIndex = g.good.device;
    DisplayManager.ViewOriginX = ox;
    DisplayManager.ViewOriginY = oy;
    // Must not be 0, or the nested open would count as a first one and reset the view origin.
    DisplayManager.DisplayOpenCount = count ? count : 1;
    // The negated width keeps the desktop values measured earlier.
    const int fb = OpenInner(g.good.flags, -g.good.width, g.good.height, g.good.depth, g.good.dtWidth, g.good.dtHeight,
                             g.good.device);
    g.fallingBack = false;
    if (fb != 0) Fatal(1);
    return -1;
  }
  // Recorded only after a complete success, so the fallback never aims at a mode that failed to
  // build.
  g.good = {DisplayManager.DisplayFlags, width, height, depth, dtWidth, dtHeight, device};
  g.haveGood = true;
  MeasureRefreshRate();
  // Runs after each successful open, the first included, as the new surfaces hold nothing of the
  // old contents.
  Restored();
  return 0;
}

// copyFailed tells a failing copy into the back buffer from a failing flip.
os::DisplayResult PresentPath(bool* copyFailed) {
  *copyFailed = false;
  R r;
  if (DisplayManager.DisplayFlags & kDisplayWindowed) {
    os::Rect dest{};
    // If the client area cannot be had, the picture goes to the screen's corner at display size.
    if (!os::GetWindowClientRect(g.window, &dest))
      dest = {0, 0, DisplayManager.DisplayWidth, DisplayManager.DisplayHeight};
    // The view is drawn over the whole client area, whatever size that has. Without a work surface
    // the primary is copied onto itself.
    r = os::Blit(DisplayScreen.primary, &dest, g.work ? g.work : DisplayScreen.primary, g.work ? &g.view : &dest);
  } else if (!(DisplayManager.DisplayFlags & kDisplayPageFlip)) {
    r = os::Blit(DisplayScreen.primary, nullptr, g.work ? g.work : DisplayScreen.primary, &g.view);
  } else {
    // Without a work surface the frame was drawn into the back buffer directly, and the flip alone
    // shows it.
    if (g.work) {
      r = os::BlitFast(g.back, 0, 0, g.work, &g.view, os::BlitKey::None);
      if (r != R::Ok) {
        *copyFailed = true;
        return r;
      }
    }
    r = os::Flip(DisplayScreen.primary);
  }
  return r;
}

// Windowed present results as small numbers; results of other kinds stay themselves,
// so a failure never reads as success.
std::int32_t MapWindowed(R r) {
  switch (r) {
    case R::Ok: return 0;
    case R::Generic: return 1;
    case R::InvalidObject: return 3;
    case R::InvalidParams: return 4;
    case R::InvalidRect: return 5;
    case R::SurfaceBusy: return 15;
    case R::SurfaceLost: return 16;
    case R::Unsupported: return 17;
    case R::WasStillDrawing: return 18;
    default: return os::ResultCode(r);
  }
}

const char* ResultText(std::int32_t code) {
  switch (static_cast<R>(code)) {
    case R::Generic: return "An undefined error occurred.";
    case R::InvalidObject: return "The object given is not a valid display object.";
    case R::InvalidParams: return "One or more of the parameters passed to the method are incorrect.";
    case R::InvalidRect: return "The rectangle given lies outside the surface or is empty.";
    case R::SurfaceBusy: return "Access to the surface is refused because the surface is locked.";
    case R::SurfaceLost: return "Access to the surface is refused because its memory was lost; it must be restored.";
    case R::Unsupported: return "The operation is not supported.";
    case R::WasStillDrawing: return "The previous blit operation is not yet complete.";
    case R::NoExclusiveMode: return "The operation needs exclusive use of the screen, which the program does not have.";
    case R::ExclusiveModeAlreadySet: return "Another program already has exclusive use of the screen.";
    case R::WrongMode: return "The surface was made in another display mode and cannot be restored.";
    case R::OutOfMemory: return "There is not enough memory to perform the operation.";
    case R::OutOfVideoMemory: return "There is not enough display memory to perform the operation.";
    case R::NotLocked: return "The surface is not locked.";
    case R::InvalidMode: return "The display mode asked for is not supported.";
    case R::NoDisplay: return "The display is not available.";
    case R::AlreadyInitialized: return "The object has already been initialized.";
    default: return "Unknown Error.";
  }
}

}  // namespace

// The answer points to one static buffer, which the next call overwrites. A result of 0 gives the
// unknown-error text, which the open uses when no mode fits.
const char* DirectDrawErrorText(std::int32_t result, int show) {
  static char text[160];
  os::CopyText(text, sizeof text, result == 0 ? "Unknown Error." : ResultText(result));
  if (show) {
    os::BoxStyle style;
    style.buttons = os::BoxButtons::Ok;
    style.icon = os::BoxIcon::Information;
    style.owner = nullptr;
    style.topmost = true;
    os::MessageBox(text, "ERROR: DirectDraw", style);
  }
  return text;
}

int EnumDisplayMode(const os::DisplayModeDesc& mode) {
  // The slot at DisplayDeviceCount is the device being listed; it is counted only after its modes
  // are in. The answer is 1 even when a mode is dropped, so the enumeration goes on.
  if (DisplayManager.DisplayDeviceCount >= kMaxDisplayDevices) return 1;
  DisplayDevice& dev = DisplayManager.DisplayDevices[DisplayManager.DisplayDeviceCount];
  // Palette modes of 8 bits or less are left out, and so is whatever exceeds the table.
  if (dev.modeCount < kMaxDisplayModes && mode.bitsPerPixel > 8)
    dev.modes[dev.modeCount++] = {mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate, mode};
  return 1;
}

int EnumDisplayDevice(const os::DisplayDeviceId* id, const char* description, const char* driverName) {
  // A full table ends the enumeration with 0, while a device that cannot be opened is skipped with
  // 1.
  if (DisplayManager.DisplayDeviceCount >= kMaxDisplayDevices) return 0;
  os::Display* d = nullptr;
  if (os::CreateDisplay(id, &d) != R::Ok) return 1;
  if (os::SetCooperativeLevel(d, g.window, os::CooperativeLevel::Normal) != R::Ok) {
    os::ReleaseDisplay(d);
    return 1;
  }
  DisplayDevice& dev = DisplayManager.DisplayDevices[DisplayManager.DisplayDeviceCount];
  std::memset(&dev, 0, sizeof dev);
  // A null id leaves the bytes at zero, which DeviceId later reads as the primary display.
  if (id) le::PutU32(dev.guid, id->number);
  os::CopyText(dev.driverName, sizeof dev.driverName, driverName);
  os::CopyText(dev.driverDescription, sizeof dev.driverDescription, description);
  (void)os::GetAdapterDescription(d, dev.adapterDescription, sizeof dev.adapterDescription);
  (void)os::GetDisplayCaps(d, &dev.hardwareCaps.caps, &dev.emulationCaps.caps);
  dev.hardwareCaps.size = dev.emulationCaps.size = kDisplayCapsRecordSize;
  (void)os::EnumerateDisplayModes(
      d, [](const os::DisplayModeDesc& m, void*) { return EnumDisplayMode(m) != 0; }, nullptr);
  // The desktop's depth is probed once, on the first device. DetectPixelFormat is given this
  // temporary display through enumDisplay, as it prefers that one over the open display.
  if (DisplayManager.DisplayDeviceCount == 0) {
    g.enumDisplay = d;
    DetectPixelFormat(0, 0xFFFFFF);
    g.enumDisplay = nullptr;
  }
  ++DisplayManager.DisplayDeviceCount;
  // The display was needed only for these questions; an open creates its own.
  os::ReleaseDisplay(d);
  return 1;
}

int InitDisplayDevices(os::Window* window, DisplayCallback restoreCallback) {
  // Set before the enumeration, because EnumDisplayDevice uses the window for the cooperative
  // level.
  g.window = window;
  DisplayManager.SurfaceRestoreCallback = restoreCallback;
  std::memset(DisplayManager.DisplayDevices, 0, sizeof DisplayManager.DisplayDevices);
  DisplayManager.DisplayDeviceCount = 0;
  (void)os::EnumerateDisplayDevices([](const os::DisplayDeviceId* id, const char* desc, const char* driver,
                                       void*) { return EnumDisplayDevice(id, desc, driver) != 0; },
                                    nullptr);
  // With no usable device the frame callback is not installed, and an open would find no mode.
  if (DisplayManager.DisplayDeviceCount == 0) return -1;
  DisplayManager.FrameCallback = DefaultFrameCallback;
  return 0;
}

// Makes a short-lived primary surface, lets the colour be probed on it and answers the raw pixel
// value, or -1 on failure. The first argument is ignored.
std::int32_t DetectPixelFormat(std::uint32_t, std::int32_t colour) {
  os::Display* d = g.enumDisplay ? g.enumDisplay : DisplayScreen.display;
  if (!d) return -1;
  os::SurfaceDesc desc;
  desc.kind = os::SurfaceKind::Primary;
  os::DisplaySurface* primary = nullptr;
  if (os::CreateSurface(d, desc, &primary) != R::Ok) return -1;
  std::uint32_t raw = 0;
  // Only -1 is passed on as a negative number; other colours are widened as unsigned, so a set top
  // bit does not turn them negative.
  const R r = os::ProbeScreenPixel(primary, colour == -1 ? -1 : std::int64_t(std::uint32_t(colour)), &raw);
  os::ReleaseSurface(primary);
  if (r != R::Ok) return -1;
  // These are white as stored at 24, 15 and 8 bits. Any other value, such as 0xFFFF, leaves
  // DesktopPixelDepth unchanged.
  if (raw == 0xFFFFFF)
    DisplayManager.DesktopPixelDepth = 24;
  else if (raw == 0x7FFF)
    DisplayManager.DesktopPixelDepth = 15;
  else if (raw == 0xFF)
    DisplayManager.DesktopPixelDepth = 8;
  return std::int32_t(raw);
}

int OpenDisplay(std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t depth,
                std::int32_t drawTargetWidth, std::int32_t drawTargetHeight, std::int32_t device) {
  // While the depth is above 0, PresentFrame does not answer a wrong mode with another open, which
  // would recurse.
  ++g.openDepth;
  const int r = OpenInner(flags, width, height, depth, drawTargetWidth, drawTargetHeight, device);
  --g.openDepth;
  return r;
}

// Shows the current view of the draw target. Frames skipped because nothing is open, the screen
// belongs to someone else or a movie is running also answer 0, so 0 does not prove that a picture
// appeared.
int PresentFrame(std::int32_t guard) {
  if (DisplayManager.DisplayOpenCount == 0) {
    DisplayManager.PresentBusy = 0;
    return 0;
  }
  // The view moves only if it lies inside the draw target; otherwise the last one stays. With 640
  // shown of an 800 wide target, origin 160 is taken and 161 is not.
  if (DisplayManager.ViewOriginX + DisplayManager.DisplayWidth <= DisplayManager.DrawTargetWidth &&
      DisplayManager.ViewOriginY + DisplayManager.DisplayHeight <= DisplayManager.DrawTargetHeight)
    g.view = {DisplayManager.ViewOriginX, DisplayManager.ViewOriginY,
              DisplayManager.ViewOriginX + DisplayManager.DisplayWidth,
              DisplayManager.ViewOriginY + DisplayManager.DisplayHeight};
  R r = R::Generic;
  for (int attempt = 0; attempt < kPresentTries; ++attempt) {
    const R coop = os::TestCooperativeLevel(DisplayScreen.display);
    // Exclusive use is lost or held elsewhere: the frame is dropped, and the short sleep keeps a
    // drawing loop from spinning.
    if (coop == R::NoExclusiveMode || coop == R::ExclusiveModeAlreadySet) {
      os::SleepMs(10);
      DisplayManager.PresentBusy = 0;
      return 0;
    }
    if (coop == R::WrongMode) {
      // Not from inside an open: its own first present would reopen again. The
      // reopen goes to the primary device, whichever the mode was lost on.
      if (AppActive() && g.openDepth == 0)
        (void)OpenDisplay(DisplayManager.DisplayFlags, DisplayManager.DisplayWidth, DisplayManager.DisplayHeight,
                          DisplayManager.DisplayDepth, DisplayManager.DrawTargetWidth, DisplayManager.DrawTargetHeight,
                          0);
      os::SleepMs(10);
      DisplayManager.PresentBusy = 0;
      return 0;
    }
    const int movie = MovieState();
    // Nothing is presented in movie states 1 and 2.
    if (movie == 1 || movie == 2) {
      DisplayManager.PresentBusy = 0;
      return 0;
    }
    (void)UnlockDrawTarget();
    // The draw target has just been unlocked for the copy, so a pixel pointer taken before a
    // present is no longer valid after it.
    bool copyFailed = false;
    r = PresentPath(&copyFailed);
    if (r == R::SurfaceLost) {
      const R restore = os::RestoreAllSurfaces(DisplayScreen.display);
      // The surfaces are back but their contents are not, so the owner is told to refill them and
      // this frame is counted as shown without another try.
      if (restore == R::Ok) {
        Restored();
        r = R::Ok;
        break;
      }
      // The restore's own result is kept, so it becomes the answer if all tries fail.
      r = restore;
      continue;
    }
    // A failed copy to the back buffer is tried again; a failed flip or plain blit is reported at
    // once.
    if (copyFailed) continue;
    break;
  }
  // Callers get small numbers in a window but the raw result code in full screen; 0 means success
  // in both.
  const std::int32_t result = (DisplayManager.DisplayFlags & kDisplayWindowed) ? MapWindowed(r) : os::ResultCode(r);
  // Callers passing 10 or more, like the presents inside an open, do not trigger the frame
  // callback.
  if (result == 0 && guard < 10 && DisplayManager.FrameCallback) DisplayManager.FrameCallback();
  DisplayManager.PresentBusy = 0;
  return result;
}

// With keep equal to 1 the display stays windowed or full screen and takes the new size; otherwise
// it switches between the two at its present size.
int ToggleDisplayMode(std::int32_t keep, std::int32_t width, std::int32_t height) {
  DisplayManager.PresentBusy = 1;
  // The tests of an automatic open, except that a 15-bit desktop is allowed when the pictures are
  // already in 5-5-5 form.
  const bool windowPossible = DisplayManager.DesktopBitsPerPixel == DisplayManager.DisplayDepth &&
                              DisplayManager.DesktopWidth > DisplayManager.DisplayWidth &&
                              DisplayManager.DesktopHeight > DisplayManager.DisplayHeight &&
                              !(DisplayManager.DesktopPixelDepth == 15 && DisplayManager.PixelFormat555 == 0);
  // Other bits, such as page flipping, carry over to the new mode.
  std::uint32_t flags = DisplayManager.DisplayFlags & ~(kDisplayWindowed | kDisplayFullScreen);
  if (DisplayManager.DisplayFlags & kDisplayFullScreen) {
    if (windowPossible) {
      flags |= kDisplayWindowed;
    } else if (width == DisplayManager.DisplayWidth) {
      DisplayManager.PresentBusy = 0;
      return 0;
    } else {
      flags |= kDisplayFullScreen;
    }
  } else {
    flags |= kDisplayFullScreen;
  }
  int r;
  if (keep == 1) {
    const std::int32_t oldWidth = DisplayManager.DisplayWidth, oldHeight = DisplayManager.DisplayHeight;
    // Set ahead of the open, because a reopen does not store the size and its first present
    // already computes the view from these fields.
    DisplayManager.DisplayWidth = width;
    DisplayManager.DisplayHeight = height;
    r = OpenDisplay(DisplayManager.DisplayFlags, -width, height, DisplayManager.DisplayDepth,
                    DisplayManager.DrawTargetWidth, DisplayManager.DrawTargetHeight, DisplayManager.DisplayDeviceIndex);
    // After -1 the old size needs no repair here, since OpenInner's failure path has already set
    // the fields.
    if (r == -2) {
      // No such mode: the display stays as it was, and so does the size it shows.
      DisplayManager.DisplayWidth = oldWidth;
      DisplayManager.DisplayHeight = oldHeight;
    }
  } else {
    r = OpenDisplay(flags, -DisplayManager.DisplayWidth, DisplayManager.DisplayHeight, DisplayManager.DisplayDepth,
                    DisplayManager.DrawTargetWidth, DisplayManager.DrawTargetHeight, DisplayManager.DisplayDeviceIndex);
  }
  DisplayManager.PresentBusy = 0;
  return r;
}

void ShutdownDisplay() {
  // Makes a second call, or one before any open, harmless.
  if (!g.initialised) return;
  ReleaseAll((DisplayManager.DisplayFlags & kDisplayFullScreen) != 0);
  g.initialised = false;
  DisplayManager.DisplayOpenCount = 0;
}

// Makes no system call: it only makes PresentFrame and the debug text return early and drops the
// pixel pointer. The surfaces and the display are not released.
void ReleaseDisplayForCrash() {
  DisplayManager.DisplayOpenCount = 0;
  DisplayManager.DrawTargetPixels = nullptr;
}

// On success the pixel pointer, pitch and size describe the target until UnlockDrawTarget or a
// present clears the pointer. On failure the pointer is null, and that is what users of the target
// must test.
int LockDrawTarget() {
  os::SurfaceLock lk;
  if (!DisplayManager.DrawTarget || os::LockSurface(DisplayManager.DrawTarget, &lk) != R::Ok) {
    DisplayManager.DrawTargetPixels = nullptr;
    DisplayManager.DrawTargetPitch = 0;
    return -1;
  }
  DisplayManager.DrawTargetPixels = lk.pixels;
  // The pitch is turned from bytes into 16-bit pixels: 1600 bytes are 800.
  DisplayManager.DrawTargetPitch = lk.pitchBytes / 2;
  DisplayManager.DrawTargetLockWidth = lk.width;
  DisplayManager.DrawTargetLockHeight = lk.height;
  if ((DisplayManager.DisplayFlags & kDisplayWindowed) && DisplayManager.DrawTarget == DisplayScreen.primary) {
    // Drawing straight into the screen: start at the window's client area.
    os::Rect client{};
    if (os::GetWindowClientRect(g.window, &client)) {
      // A window partly off the left or top would give a negative offset; the clamp keeps the
      // start inside the locked surface and the remaining size at 0 or more.
      const int cx = std::clamp(client.left, 0, lk.width), cy = std::clamp(client.top, 0, lk.height);
      DisplayManager.DrawTargetPixels += std::ptrdiff_t(cy) * DisplayManager.DrawTargetPitch + cx;
      DisplayManager.DrawTargetLockWidth -= cx;
      DisplayManager.DrawTargetLockHeight -= cy;
    }
  }
  return 0;
}

int UnlockDrawTarget() {
  if (!DisplayManager.DrawTarget) {
    DisplayManager.DrawTargetPixels = nullptr;
    return -1;
  }
  const R r = os::UnlockSurface(DisplayManager.DrawTarget);
  // Cleared even when the unlock fails, so a stale address is never drawn through.
  DisplayManager.DrawTargetPixels = nullptr;
  return r == R::Ok ? 0 : -1;
}

namespace {
// Developer text: a 3 x 5 font drawn at twice its size, 8 pixels a character.
struct Glyph {
  char c;
  // A '1' is a lit cell. The digit 7, 111 001 001 001 001, is a top bar with a stroke down the
  // right side.
  const char* rows;  // 5 rows of 3, left to right
};
constexpr Glyph kGlyphs[] = {
    {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"}, {'3', "111001111001111"},
    {'4', "101101111001001"}, {'5', "111100111001111"}, {'6', "111100111101111"}, {'7', "111001001001001"},
    {'8', "111101111101111"}, {'9', "111101111001111"}, {'A', "010101111101101"}, {'B', "110101110101110"},
    {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"}, {'F', "111100110100100"},
    {'G', "011100101101011"}, {'H', "101101111101101"}, {'I', "111010010010111"}, {'J', "001001001101010"},
    {'K', "101101110101101"}, {'L', "100100100100111"}, {'M', "101111111101101"}, {'N', "110101101101101"},
    {'O', "010101101101010"}, {'P', "110101110100100"}, {'Q', "010101101110011"}, {'R', "110101110101101"},
    {'S', "011100010001110"}, {'T', "111010010010010"}, {'U', "101101101101111"}, {'V', "101101101101010"},
    {'W', "101101111111101"}, {'X', "101101010101101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"},
    {':', "000010000010000"}, {'.', "000000000000010"}, {'-', "000000111000000"}, {'+', "000010111010000"},
    {'=', "000111000111000"}, {'/', "001001010100100"}, {'%', "101001010100101"}, {'(', "010100100100010"},
    {')', "010001001001010"}, {',', "000000000010100"}, {'_', "000000000000111"}, {'?', "111001010000010"},
};

const char* GlyphRows(char c) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // A space has no rows: the caller draws nothing but still moves on by one character.
  if (c == ' ') return nullptr;
  for (const Glyph& glyph : kGlyphs)
    if (glyph.c == c) return glyph.rows;
  // Unknown characters get the shape of the question mark.
  return "111001010000010";
}

void DrawDebugString(std::uint16_t* pixels, int pitch, int width, int height, int x, int y, const char* text,
                     std::uint16_t colour) {
  for (; *text; ++text, x += 8) {
    const char* rows = GlyphRows(*text);
    if (!rows) continue;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 6; ++c) {
        // Halving both counters doubles the font: pixel row 5, column 3 reads cell row 2, column
        // 1, which is character 7 of the string.
        if (rows[(r / 2) * 3 + c / 2] != '1') continue;
        const int px = x + c, py = y + r;
        // Clipping is done for each pixel, so text may start or end outside the target.
        if (px >= 0 && py >= 0 && px < width && py < height) pixels[std::ptrdiff_t(py) * pitch + px] = colour;
      }
  }
}

void DebugText(bool boxed, int x, int y, const char* format, va_list args) {
  if (!DisplayManager.DisplayOpenCount || !DisplayManager.DrawTarget || !format) return;
  char text[256];
  // Longer text is cut to 255 characters and still ends in a zero.
  std::vsnprintf(text, sizeof text, format, args);
  // Positions are given relative to the visible view, so the origin is added to reach the draw
  // target.
  x += DisplayManager.ViewOriginX;
  y += DisplayManager.ViewOriginY;
  // An x above 10000, origin included, loses 10000: 10025 becomes 25, while 10000 itself stays.
  if (x > 10000) x -= 10000;
  // A non-null pixel pointer is the sign that the caller holds the lock.
  const bool wasLocked = DisplayManager.DrawTargetPixels != nullptr;
  const int len = int(std::strlen(text));
  if (boxed) {
    if (wasLocked) (void)UnlockDrawTarget();
    // Locked for a moment only to learn the full size of the surface, by which the box is cut.
    os::SurfaceLock probe;
    if (os::LockSurface(DisplayManager.DrawTarget, &probe) == R::Ok) {
      (void)os::UnlockSurface(DisplayManager.DrawTarget);
      // The box takes 10 pixels a character though the font advances by 8: five characters get 50
      // x 15, and their text covers 38 x 10 from one pixel in and two down.
      os::Rect box{std::max(0, x), std::max(0, y), std::min(probe.width, x + 10 * len), std::min(probe.height, y + 15)};
      if (box.left < box.right && box.top < box.bottom) (void)os::FillSurface(DisplayManager.DrawTarget, &box, 0);
    }
  }
  // The box's fill needed the target unlocked; a caller's lock is taken again.
  if ((boxed || !wasLocked) && LockDrawTarget() != 0) return;
  // Colour 0xFFE0 has red and green full and blue empty, which is yellow in RGB565.
  if (DisplayManager.DrawTargetPixels)
    DrawDebugString(DisplayManager.DrawTargetPixels, DisplayManager.DrawTargetPitch, DisplayManager.DrawTargetLockWidth,
                    DisplayManager.DrawTargetLockHeight, x + 1, y + 2, text, 0xFFE0);
  // Leave the lock as it was found.
  if (!wasLocked) (void)UnlockDrawTarget();
}
}  // namespace

// The format and its arguments must match as for printf. A call without an open display draws
// nothing.
void DebugTextOut(int x, int y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugText(false, x, y, format, args);
  va_end(args);
}

void DebugTextOutBoxed(int x, int y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugText(true, x, y, format, args);
  va_end(args);
}

void RenewDisplayManager() {
  // Must come first: it needs the current flags, and the assignments below forget every pointer.
  // The window goes too, so InitDisplayDevices has to run again before the next open.
  ReleaseAll((DisplayManager.DisplayFlags & kDisplayFullScreen) != 0);
  g = DisplayState{};
  DisplayScreen = DisplayScreenValues{};
  DisplayManager = DisplayManagerValues{};
}

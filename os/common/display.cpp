// The display calls shared by both backends: devices, memory surfaces, locks, blits,
// fills and the emulated vertical blank. Backends only show pixels and answer
// device questions (display_backend.h).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "os/clock.h"
#include "os/common/display_backend.h"
#include "os/display.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace os {

// The surface list does not own its entries: ReleaseDisplay detaches them, and the caller still
// has to free each one with ReleaseSurface. Back buffers are in the list too, so losing and
// restoring surfaces reaches them.
struct Display {
  detail::DisplayState state;
  std::vector<DisplaySurface*> surfaces;
  DisplaySurface* primary = nullptr;
};

// A surface can outlive its display. The display pointer is then null, and the calls that draw or
// lock refuse it, but ReleaseSurface still works.
struct DisplaySurface {
  Display* display = nullptr;
  SurfaceKind kind = SurfaceKind::Offscreen;
  std::int32_t width = 0, height = 0, pitch = 0;  // pitch in pixels
  std::unique_ptr<std::uint16_t[]> memory;
  bool locked = false;
  bool lost = false;
  bool keyed = false;
  // Both ends belong to the key range, and the values count only once keyed is set.
  std::uint16_t keyLow = 0, keyHigh = 0;
  DisplaySurface* backBuffer = nullptr;  // of a flipping primary
  DisplaySurface* owner = nullptr;       // the primary of a back buffer
};

namespace {
// Holds each display from CreateDisplay until ReleaseDisplay. The static sits inside the function,
// so it is built on first use.
std::vector<Display*>& LiveDisplays() {
  static std::vector<Display*> v;
  return v;
}
}  // namespace

namespace detail {
DisplayState* StateOf(Display* display) { return display ? &display->state : nullptr; }

// Marks every surface of every display lost (the fake's test control).
void MarkAllSurfacesLost() {
  for (Display* d : LiveDisplays())
    for (DisplaySurface* s : d->surfaces) s->lost = true;
}
}  // namespace detail

namespace {

// Tells whether the surface is still attached to a display and has pixels. Lost and locked are not
// looked at; callers that care must test them.
bool Usable(const DisplaySurface* s) { return s && s->display && s->memory; }

// Right and bottom are exclusive. On a 640 by 480 surface {0, 0, 640, 480} passes, while {10, 10,
// 10, 20} fails because it is empty. Callers rely on this for positive widths and heights before
// they do pointer arithmetic.
bool RectInside(const Rect& r, std::int32_t w, std::int32_t h) {
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right && r.top < r.bottom;
}

Rect Whole(const DisplaySurface* s) { return {0, 0, s->width, s->height}; }

void AllocateMemory(DisplaySurface* s) {
  // With a width of 640 and a padding of 8, rows start 648 pixels apart. Code that steps by rows
  // must therefore use the pitch, never the width.
  s->pitch = s->width + detail::BackendPitchPadding();
  const std::size_t n = std::size_t(s->pitch) * std::size_t(s->height);
  s->memory.reset(new std::uint16_t[n ? n : 1]);
  // The array from new is uninitialised, so this is what makes a fresh surface start at zero,
  // padding included.
  std::memset(s->memory.get(), 0, n * 2);
}

// Registers the surface with its display, so that the display can detach it later. The raw pointer
// is freed through ReleaseSurface.
DisplaySurface* NewSurface(Display* d, SurfaceKind kind, std::int32_t w, std::int32_t h) {
  auto* s = new DisplaySurface;
  s->display = d;
  s->kind = kind;
  s->width = w;
  s->height = h;
  AllocateMemory(s);
  d->surfaces.push_back(s);
  return s;
}

void Unregister(DisplaySurface* s) {
  // After ReleaseDisplay there is no list left to leave, and the surface can simply be deleted.
  if (!s->display) return;
  auto& v = s->display->surfaces;
  v.erase(std::remove(v.begin(), v.end(), s), v.end());
  // Clearing the pointer lets CreateSurface make a new primary; otherwise it would keep answering
  // AlreadyInitialized.
  if (s->display->primary == s) s->display->primary = nullptr;
}

// Copies n pixels leaving those from low to high; one key (low == high) is the
// common case and goes eight pixels at a time.
void KeyedRow(std::uint16_t* d, const std::uint16_t* s, std::int32_t n, std::uint16_t low, std::uint16_t high) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  if (low == high) {
    const __m128i key = _mm_set1_epi16(static_cast<short>(low));
    for (; i + 8 <= n; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i m = _mm_cmpeq_epi16(v, key);
      // The mask is all ones where the source equals the key. Those pixels take the old
      // destination value, the rest take the source value, so the whole block can be stored
      // without a branch.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(m, o), _mm_andnot_si128(m, v)));
    }
  }
#endif
  // Finishes what the vector loop left, or does the whole row when the key is a real range. For 19
  // pixels and a single key, 16 go in two blocks and 3 come here.
  for (; i < n; ++i) {
    const std::uint16_t p = s[i];
    if (p < low || p > high) d[i] = p;
  }
}

void FillRow(std::uint16_t* d, std::int32_t n, std::uint16_t c) {
  // Zero has two equal bytes, so memset can write it; other colours need a fill by 16-bit units.
  if (c == 0) {
    std::memset(d, 0, std::size_t(n) * 2);
    return;
  }
  std::fill_n(d, n, c);
}

// Blank width as a share of the frame: the emulated blank is the first 5 %.
constexpr std::uint64_t kBlankShare = 20;

}  // namespace

const char* DisplayResultName(DisplayResult r) {
  switch (r) {
    case DisplayResult::Ok: return "Ok";
    case DisplayResult::Generic: return "Generic";
    case DisplayResult::InvalidObject: return "InvalidObject";
    case DisplayResult::InvalidParams: return "InvalidParams";
    case DisplayResult::InvalidRect: return "InvalidRect";
    case DisplayResult::SurfaceBusy: return "SurfaceBusy";
    case DisplayResult::SurfaceLost: return "SurfaceLost";
    case DisplayResult::Unsupported: return "Unsupported";
    case DisplayResult::WasStillDrawing: return "WasStillDrawing";
    case DisplayResult::NoExclusiveMode: return "NoExclusiveMode";
    case DisplayResult::ExclusiveModeAlreadySet: return "ExclusiveModeAlreadySet";
    case DisplayResult::WrongMode: return "WrongMode";
    case DisplayResult::OutOfMemory: return "OutOfMemory";
    case DisplayResult::OutOfVideoMemory: return "OutOfVideoMemory";
    case DisplayResult::NotLocked: return "NotLocked";
    case DisplayResult::InvalidMode: return "InvalidMode";
    case DisplayResult::NoDisplay: return "NoDisplay";
    case DisplayResult::AlreadyInitialized: return "AlreadyInitialized";
  }
  // Reached only for a value outside the listed results, so a caller printing the name must be
  // ready for null.
  return nullptr;
}

// ---- devices ----

DisplayResult EnumerateDisplayDevices(DeviceEnumCallback callback, void* context) {
  if (!callback) return DisplayResult::InvalidParams;
  // The start is matched by the stop after the loop. Ending the enumeration early breaks out of
  // the loop instead of returning, which keeps the count even.
  if (!detail::BackendStartVideo()) return DisplayResult::NoDisplay;
  const int n = detail::BackendDeviceCount();
  for (int i = 0; i < n; ++i) {
    detail::BackendDevice dev{};
    if (!detail::BackendGetDevice(i, &dev)) continue;
    // The primary device is reported with a null id, the same value that makes CreateDisplay pick
    // the primary. A callback returning false ends the enumeration.
    if (!callback(dev.primary ? nullptr : &dev.id, dev.description, dev.driverName, context)) break;
  }
  detail::BackendStopVideo();
  return DisplayResult::Ok;
}

DisplayResult CreateDisplay(const DisplayDeviceId* id, Display** out) {
  if (!out) return DisplayResult::InvalidParams;
  *out = nullptr;
  // Asked before the video service starts, so a scripted failure has no start to undo.
  if (DisplayResult r = detail::BackendScripted(DisplayCall::CreateDisplay); r != DisplayResult::Ok) return r;
  if (!detail::BackendStartVideo()) return DisplayResult::NoDisplay;
  const int n = detail::BackendDeviceCount();
  int found = -1;
  for (int i = 0; i < n && found < 0; ++i) {
    detail::BackendDevice dev{};
    if (!detail::BackendGetDevice(i, &dev)) continue;
    // A null id matches the primary device only, and a given id matches only the others. Passing
    // the primary's own id number therefore finds nothing and ends in InvalidParams.
    if (id ? (!dev.primary && dev.id.number == id->number) : dev.primary) found = i;
  }
  if (found < 0) {
    // On failure the start is undone here. On success it stays in force for the life of the
    // display and is undone by ReleaseDisplay.
    detail::BackendStopVideo();
    return DisplayResult::InvalidParams;
  }
  auto* d = new Display;
  d->state.device = found;
  LiveDisplays().push_back(d);
  *out = d;
  return DisplayResult::Ok;
}

void ReleaseDisplay(Display* display) {
  if (!display) return;
  // The backend goes first, while the display's state and surfaces are still whole.
  detail::BackendReleaseDisplay(display);
  // Surfaces the caller still holds must not keep a pointer to the deleted display. With null
  // here, later calls on them answer NoDisplay or InvalidObject.
  for (DisplaySurface* s : display->surfaces) s->display = nullptr;
  auto& live = LiveDisplays();
  live.erase(std::remove(live.begin(), live.end(), display), live.end());
  delete display;
  // Pairs with the start made in CreateDisplay.
  detail::BackendStopVideo();
}

DisplayResult SetCooperativeLevel(Display* display, Window* window, CooperativeLevel level) {
  if (!display) return DisplayResult::NoDisplay;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::SetCooperativeLevel); r != DisplayResult::Ok) return r;
  DisplayResult r = detail::BackendSetCooperativeLevel(display, window, level);
  if (r != DisplayResult::Ok) return r;
  // Recorded only after the backend has agreed, so a refused change leaves the old window and
  // level in place. SetDisplayMode reads this level.
  display->state.window = window;
  display->state.level = level;
  return DisplayResult::Ok;
}

DisplayResult GetAdapterDescription(Display* display, char* out, std::size_t cap) {
  if (!display) return DisplayResult::NoDisplay;
  if (!out || cap == 0) return DisplayResult::InvalidParams;
  detail::BackendDevice dev{};
  if (!detail::BackendGetDevice(display->state.device, &dev)) return DisplayResult::Generic;
  // The length is bounded by the array, so a description that fills it without a terminator is not
  // read past its end.
  const std::size_t n = strnlen(dev.adapterDescription, sizeof dev.adapterDescription);
  // One byte is kept for the terminator: ten characters into a cap of 8 give seven characters and
  // a zero.
  const std::size_t k = std::min(n, cap - 1);
  std::memcpy(out, dev.adapterDescription, k);
  out[k] = 0;
  return DisplayResult::Ok;
}

DisplayResult GetDisplayCaps(Display* display, DisplayCaps* hardware, DisplayCaps* emulation) {
  if (!display) return DisplayResult::NoDisplay;
  detail::BackendDevice dev{};
  if (!detail::BackendGetDevice(display->state.device, &dev)) return DisplayResult::Generic;
  // Either pointer may be null when the caller wants only the other set.
  if (hardware) *hardware = dev.hardware;
  if (emulation) *emulation = dev.emulation;
  return DisplayResult::Ok;
}

DisplayResult EnumerateDisplayModes(Display* display, ModeEnumCallback callback, void* context) {
  if (!display) return DisplayResult::NoDisplay;
  if (!callback) return DisplayResult::InvalidParams;
  DisplayModeDesc modes[256];
  const int n = detail::BackendGetModes(display->state.device, modes, 256);
  for (int i = 0; i < n; ++i)
    if (!callback(modes[i], context)) break;
  return DisplayResult::Ok;
}

DisplayResult SetDisplayMode(Display* display, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                             std::uint32_t refreshRate) {
  if (!display) return DisplayResult::NoDisplay;
  // Exclusive level has to be set through SetCooperativeLevel first. This is tested before the
  // backend is asked anything.
  if (display->state.level != CooperativeLevel::FullScreenExclusive) return DisplayResult::NoExclusiveMode;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::SetDisplayMode); r != DisplayResult::Ok) return r;
  // Only the modes the device lists can be set.
  DisplayModeDesc modes[256];
  const int n = detail::BackendGetModes(display->state.device, modes, 256);
  bool listed = false;
  // Size and depth must match exactly. A refresh rate of 0 on either side matches any rate: a
  // request for 75 is refused by a mode listed at 60 but accepted by one listed at 0.
  for (int i = 0; i < n && !listed; ++i)
    listed = modes[i].width == width && modes[i].height == height && modes[i].bitsPerPixel == bitsPerPixel &&
             (refreshRate == 0 || modes[i].refreshRate == 0 || modes[i].refreshRate == refreshRate);
  if (!listed) return DisplayResult::InvalidMode;
  DisplayResult r = detail::BackendSetMode(display, width, height);
  if (r != DisplayResult::Ok) return r;
  // From here on CreateSurface sizes a primary from this mode and GetScanLine counts its lines.
  // Surfaces that already exist keep their size.
  display->state.fullScreen = true;
  display->state.modeWidth = width;
  display->state.modeHeight = height;
  return DisplayResult::Ok;
}

DisplayResult RestoreDisplayMode(Display* display) {
  if (!display) return DisplayResult::NoDisplay;
  // Nothing was changed, so there is nothing to undo, and calling this twice does no harm.
  if (!display->state.fullScreen) return DisplayResult::Ok;
  DisplayResult r = detail::BackendRestoreMode(display);
  // The mode is forgotten whatever the backend answered; its result is still returned to the
  // caller.
  display->state.fullScreen = false;
  display->state.modeWidth = display->state.modeHeight = 0;
  return r;
}

DisplayResult TestCooperativeLevel(Display* display) {
  if (!display) return DisplayResult::NoDisplay;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::TestCooperativeLevel); r != DisplayResult::Ok) return r;
  return detail::BackendTestCooperativeLevel(display);
}

DisplayResult GetVerticalBlankStatus(Display* display, bool* inBlank) {
  if (!display) return DisplayResult::NoDisplay;
  if (!inBlank) return DisplayResult::InvalidParams;
  *inBlank = false;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::GetVerticalBlankStatus); r != DisplayResult::Ok) return r;
  const std::uint32_t hz = detail::BackendRefreshRate(display->state.device);
  const std::uint64_t freq = PerformanceFrequency();
  const std::uint64_t now = PerformanceCounter();
  // Also guards the divisions below against a zero rate or frequency.
  if (hz == 0 || freq == 0) {
    // No blank to see: the poll still costs a moment.
    detail::BackendAfterBlankPoll(now + freq / 1000);
    return DisplayResult::Unsupported;
  }
  // With 10,000,000 counts a second and 60 Hz the period is 166,666 counts and the blank is 8,333
  // of them.
  const std::uint64_t period = freq / hz;
  // A period shorter than 20 counts would divide down to no blank at all, and a caller waiting for
  // one would never see it.
  const std::uint64_t blank = std::max<std::uint64_t>(1, period / kBlankShare);
  // Frames are counted from zero on the performance counter, with no stored start time.
  // GetScanLine uses the same sums, so both calls agree on where the frame is.
  const std::uint64_t phase = now % period;
  *inBlank = phase < blank;
  // The start of this frame plus the blank length is the end of the blank; plus a full period it
  // is the start of the next one. The backend gets whichever comes next.
  detail::BackendAfterBlankPoll(now - phase + (*inBlank ? blank : period));
  return DisplayResult::Ok;
}

DisplayResult GetScanLine(Display* display, std::uint32_t* line) {
  if (!display) return DisplayResult::NoDisplay;
  if (!line) return DisplayResult::InvalidParams;
  const std::uint32_t hz = detail::BackendRefreshRate(display->state.device);
  const std::uint64_t freq = PerformanceFrequency();
  if (hz == 0 || freq == 0) return DisplayResult::Unsupported;
  const std::uint64_t period = freq / hz;
  const std::uint64_t blank = std::max<std::uint64_t>(1, period / kBlankShare);
  const std::uint64_t phase = PerformanceCounter() % period;
  if (phase < blank) return DisplayResult::Unsupported;  // in the blank there is no scan line
  // Without a mode set by SetDisplayMode the frame is taken to have 480 lines.
  const std::uint32_t lines = display->state.modeHeight ? display->state.modeHeight : 480;
  *line = static_cast<std::uint32_t>((phase - blank) * lines / (period - blank));
  return DisplayResult::Ok;
}

DisplayResult RestoreAllSurfaces(Display* display) {
  if (!display) return DisplayResult::NoDisplay;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::RestoreAllSurfaces); r != DisplayResult::Ok) return r;
  // Only the marks are cleared. The pixel memory is not touched.
  for (DisplaySurface* s : display->surfaces) s->lost = false;
  return DisplayResult::Ok;
}

DesktopMetrics GetDesktopMetrics() {
  if (!detail::BackendStartVideo()) return {16, 0, 0};
  DesktopMetrics m = detail::BackendDesktop();
  detail::BackendStopVideo();
  return m;
}

DisplayResult ProbeScreenPixel(DisplaySurface* primary, std::int64_t colour, std::uint32_t* raw) {
  if (!Usable(primary)) return DisplayResult::InvalidObject;
  if (!raw) return DisplayResult::InvalidParams;
  if (primary->kind == SurfaceKind::Offscreen) return DisplayResult::InvalidParams;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::ProbeScreenPixel); r != DisplayResult::Ok) return r;
  const std::int32_t bpp = detail::BackendDesktop().bitsPerPixel;
  // A negative colour means only reading: the word then comes from the surface's pixels instead of
  // from this value.
  const std::uint32_t value = colour < 0 ? 0u : detail::BackendNativePixel(static_cast<std::uint32_t>(colour));
  // Screen memory is modelled by the first two pixels of the primary.
  std::uint16_t* p = primary->memory.get();
  const std::uint16_t saved0 = p[0], saved1 = primary->width > 1 ? p[1] : 0;
  // The first pixel makes the low half: 0x1234 followed by 0x5678 reads as 0x56781234. A surface
  // one pixel wide leaves the high half zero.
  std::uint32_t word = std::uint32_t(p[0]) | (primary->width > 1 ? std::uint32_t(p[1]) << 16 : 0u);
  if (colour >= 0) word = value;
  // Keeps as many low bits as the desktop has, so at 16 bits 0x56781234 becomes 0x1234. The test
  // also avoids a shift by 32, which is undefined for a 32-bit value.
  if (bpp < 32) word &= (1u << bpp) - 1u;
  *raw = word;
  p[0] = saved0;
  if (primary->width > 1) p[1] = saved1;
  return DisplayResult::Ok;
}

// ---- surfaces ----

DisplayResult CreateSurface(Display* display, const SurfaceDesc& desc, DisplaySurface** out) {
  if (!out) return DisplayResult::InvalidParams;
  *out = nullptr;
  if (!display) return DisplayResult::NoDisplay;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::CreateSurface); r != DisplayResult::Ok) return r;
  if (desc.kind == SurfaceKind::Offscreen) {
    // The upper limit keeps the largest surface at 268,435,456 pixels before padding.
    if (desc.width <= 0 || desc.height <= 0 || desc.width > 16384 || desc.height > 16384)
      return DisplayResult::InvalidParams;
    *out = NewSurface(display, SurfaceKind::Offscreen, desc.width, desc.height);
    return DisplayResult::Ok;
  }
  // One primary per display; the old one must be released before another is made.
  if (display->primary) return DisplayResult::AlreadyInitialized;
  std::int32_t w, h;
  // The size of a primary comes from the mode or the desktop, and the width and height in the
  // description are ignored.
  if (display->state.fullScreen) {
    w = std::int32_t(display->state.modeWidth);
    h = std::int32_t(display->state.modeHeight);
  } else {
    // Exclusive level alone is not enough here: a flipping primary needs a mode set by
    // SetDisplayMode.
    if (desc.kind == SurfaceKind::FlippingPrimary) return DisplayResult::NoExclusiveMode;
    const DesktopMetrics m = detail::BackendDesktop();
    // At least one pixel each way, even when the desktop reports a size of zero.
    w = std::max(1, m.width);
    h = std::max(1, m.height);
  }
  DisplaySurface* p = NewSurface(display, desc.kind, w, h);
  display->primary = p;
  if (desc.kind == SurfaceKind::FlippingPrimary) {
    // Made at the primary's size and owned by it. GetBackBuffer hands out this pointer without
    // giving up ownership.
    p->backBuffer = NewSurface(display, SurfaceKind::Offscreen, w, h);
    p->backBuffer->owner = p;
  }
  *out = p;
  return DisplayResult::Ok;
}

DisplayResult GetBackBuffer(DisplaySurface* primary, DisplaySurface** out) {
  if (!out) return DisplayResult::InvalidParams;
  *out = nullptr;
  if (!Usable(primary)) return DisplayResult::InvalidObject;
  if (!primary->backBuffer) return DisplayResult::InvalidParams;
  *out = primary->backBuffer;
  return DisplayResult::Ok;
}

void ReleaseSurface(DisplaySurface* surface) {
  if (!surface) return;
  if (surface->owner) return;  // a back buffer goes with its primary
  // The back buffer goes first, while the primary that points to it still exists. Any pointer
  // obtained from GetBackBuffer is dead after this.
  if (DisplaySurface* b = surface->backBuffer) {
    Unregister(b);
    delete b;
  }
  Unregister(surface);
  delete surface;
}

DisplayResult LockSurface(DisplaySurface* surface, SurfaceLock* out) {
  if (!out) return DisplayResult::InvalidParams;
  *out = {};
  if (!surface) return DisplayResult::InvalidObject;
  if (!surface->display) return DisplayResult::NoDisplay;
  if (surface->lost) return DisplayResult::SurfaceLost;
  if (surface->locked) return DisplayResult::SurfaceBusy;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::LockSurface); r != DisplayResult::Ok) return r;
  // Set only once nothing can fail any more, so a refused lock needs no unlock. The pitch handed
  // out is doubled because callers get it in bytes.
  surface->locked = true;
  *out = {surface->memory.get(), surface->pitch * 2, surface->width, surface->height};
  return DisplayResult::Ok;
}

DisplayResult UnlockSurface(DisplaySurface* surface) {
  if (!surface) return DisplayResult::InvalidObject;
  if (!surface->locked) return DisplayResult::NotLocked;
  // Released before the script is asked, so a scripted failure still leaves the surface unlocked.
  surface->locked = false;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::UnlockSurface); r != DisplayResult::Ok) return r;
  return DisplayResult::Ok;
}

bool IsSurfaceLocked(const DisplaySurface* surface) { return surface && surface->locked; }

DisplayResult SetSourceColorKey(DisplaySurface* surface, std::uint16_t low, std::uint16_t high) {
  if (!Usable(surface)) return DisplayResult::InvalidObject;
  // Equal ends are allowed and mean a single key colour, which KeyedRow handles fastest.
  if (low > high) return DisplayResult::InvalidParams;
  surface->keyed = true;
  surface->keyLow = low;
  surface->keyHigh = high;
  return DisplayResult::Ok;
}

DisplayResult FillSurface(DisplaySurface* surface, const Rect* rect, std::uint16_t colour) {
  if (!surface) return DisplayResult::InvalidObject;
  if (!surface->display) return DisplayResult::NoDisplay;
  if (surface->lost) return DisplayResult::SurfaceLost;
  if (surface->locked) return DisplayResult::SurfaceBusy;
  const Rect r = rect ? *rect : Whole(surface);
  if (!RectInside(r, surface->width, surface->height)) return DisplayResult::InvalidRect;
  if (DisplayResult res = detail::BackendScripted(DisplayCall::FillSurface); res != DisplayResult::Ok) return res;
  const std::int32_t w = r.right - r.left;
  // Rows are found by the pitch: with a pitch of 648, top 2 and left 5 start at pixel 1301.
  std::uint16_t* row = surface->memory.get() + std::size_t(r.top) * surface->pitch + r.left;
  // Clearing everything to zero goes in one block, padding included. The row loop below leaves the
  // padding alone.
  if (!rect && colour == 0) {
    std::memset(surface->memory.get(), 0, std::size_t(surface->pitch) * surface->height * 2);
    return DisplayResult::Ok;
  }
  for (std::int32_t y = r.top; y < r.bottom; ++y, row += surface->pitch) FillRow(row, w, colour);
  return DisplayResult::Ok;
}

namespace {
// The checks shared by BlitFast and Blit. Passing one surface as both ends is allowed, and a
// surface both lost and locked is reported as lost.
DisplayResult CheckPair(DisplaySurface* dst, DisplaySurface* src) {
  if (!dst || !src) return DisplayResult::InvalidObject;
  if (!dst->display || !src->display) return DisplayResult::NoDisplay;
  if (dst->lost || src->lost) return DisplayResult::SurfaceLost;
  if (dst->locked || src->locked) return DisplayResult::SurfaceBusy;
  return DisplayResult::Ok;
}
}  // namespace

DisplayResult BlitFast(DisplaySurface* dst, std::int32_t x, std::int32_t y, DisplaySurface* src, const Rect* srcRect,
                       BlitKey key) {
  if (DisplayResult r = CheckPair(dst, src); r != DisplayResult::Ok) return r;
  const Rect s = srcRect ? *srcRect : Whole(src);
  if (!RectInside(s, src->width, src->height)) return DisplayResult::InvalidRect;
  // There is no scaling here, so the source size is also the size of the destination area.
  const std::int32_t w = s.right - s.left, h = s.bottom - s.top;
  // Far-off positions must not overflow on the way to being refused.
  if (x < 0 || y < 0 || std::int64_t(x) + w > dst->width || std::int64_t(y) + h > dst->height)
    return DisplayResult::InvalidRect;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::BlitFast); r != DisplayResult::Ok) return r;
  const std::uint16_t* sp = src->memory.get() + std::size_t(s.top) * src->pitch + s.left;
  std::uint16_t* dp = dst->memory.get() + std::size_t(y) * dst->pitch + x;
  // Both the caller's request and a key set on the source are needed; otherwise every pixel is
  // copied.
  const bool keyed = key == BlitKey::Source && src->keyed;
  if (dst == src) {
    // Overlapping rows: go the safe way round.
    std::vector<std::uint16_t> tmp(std::size_t(w) * h);
    // The whole source is saved before any row is written. Moving rows 0 to 9 down by one in place
    // would read row 1 after row 0 had overwritten it, and repeat row 0 all the way down.
    for (std::int32_t r = 0; r < h; ++r) std::memcpy(&tmp[std::size_t(r) * w], sp + std::size_t(r) * src->pitch, w * 2);
    for (std::int32_t r = 0; r < h; ++r) {
      if (keyed)
        KeyedRow(dp + std::size_t(r) * dst->pitch, &tmp[std::size_t(r) * w], w, src->keyLow, src->keyHigh);
      else
        std::memcpy(dp + std::size_t(r) * dst->pitch, &tmp[std::size_t(r) * w], w * 2);
    }
    return DisplayResult::Ok;
  }
  if (keyed) {
    for (std::int32_t r = 0; r < h; ++r, sp += src->pitch, dp += dst->pitch)
      KeyedRow(dp, sp, w, src->keyLow, src->keyHigh);
  } else {
    for (std::int32_t r = 0; r < h; ++r, sp += src->pitch, dp += dst->pitch) std::memcpy(dp, sp, std::size_t(w) * 2);
  }
  return DisplayResult::Ok;
}

DisplayResult Blit(DisplaySurface* dst, const Rect* dstRect, DisplaySurface* src, const Rect* srcRect) {
  if (DisplayResult r = CheckPair(dst, src); r != DisplayResult::Ok) return r;
  const Rect s = srcRect ? *srcRect : Whole(src);
  if (!RectInside(s, src->width, src->height)) return DisplayResult::InvalidRect;
  if (dst->kind != SurfaceKind::Offscreen) {
    // Into the screen: show the picture. The rectangle may lie anywhere on the
    // desktop (a window partly off screen) but must not be empty.
    if (dstRect && (dstRect->left >= dstRect->right || dstRect->top >= dstRect->bottom))
      return DisplayResult::InvalidRect;
    if (DisplayResult r = detail::BackendScripted(DisplayCall::Blit); r != DisplayResult::Ok) return r;
    const std::uint16_t* sp = src->memory.get() + std::size_t(s.top) * src->pitch + s.left;
    // The pixels go straight to the backend. The primary's own memory is not written, so a later
    // lock of it does not show this picture.
    return detail::BackendShow(dst->display, sp, src->pitch, s.right - s.left, s.bottom - s.top, dstRect);
  }
  const Rect d = dstRect ? *dstRect : Whole(dst);
  if (!RectInside(d, dst->width, dst->height)) return DisplayResult::InvalidRect;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::Blit); r != DisplayResult::Ok) return r;
  const std::int32_t sw = s.right - s.left, sh = s.bottom - s.top;
  const std::int32_t dw = d.right - d.left, dh = d.bottom - d.top;
  std::vector<std::uint16_t> tmp;
  const std::uint16_t* base = src->memory.get();
  std::int32_t pitch = src->pitch;
  Rect from = s;
  // Within one surface the source is copied out first, so writes cannot change pixels still to be
  // read. The copy has no padding and starts at its own origin, which is why base, pitch and
  // rectangle are all replaced together.
  if (dst == src) {
    tmp.resize(std::size_t(sw) * sh);
    for (std::int32_t r = 0; r < sh; ++r)
      std::memcpy(&tmp[std::size_t(r) * sw], base + std::size_t(s.top + r) * pitch + s.left, sw * 2);
    base = tmp.data();
    pitch = sw;
    from = {0, 0, sw, sh};
  }
  for (std::int32_t r = 0; r < dh; ++r) {
    // Picks the nearest earlier source row. From 100 rows to 200, destination row 5 reads source
    // row 2. The product is taken in 64 bits to avoid overflow, and the result stays below the
    // source height because r stays below dh.
    const std::int32_t sy = from.top + std::int32_t(std::int64_t(r) * sh / dh);
    const std::uint16_t* sp = base + std::size_t(sy) * pitch + from.left;
    std::uint16_t* dp = dst->memory.get() + std::size_t(d.top + r) * dst->pitch + d.left;
    // Only the widths matter here: with equal widths whole rows can be copied even when the height
    // is scaled.
    if (sw == dw) {
      std::memcpy(dp, sp, std::size_t(dw) * 2);
    } else {
      // Columns scale the same way as rows: 4 pixels into 2 take columns 0 and 2. The colour key
      // is not consulted.
      for (std::int32_t c = 0; c < dw; ++c) dp[c] = sp[std::int64_t(c) * sw / dw];
    }
  }
  return DisplayResult::Ok;
}

DisplayResult Flip(DisplaySurface* primary) {
  if (!primary) return DisplayResult::InvalidObject;
  if (!primary->display) return DisplayResult::NoDisplay;
  if (!primary->backBuffer) return DisplayResult::InvalidParams;
  DisplaySurface* b = primary->backBuffer;
  if (primary->lost || b->lost) return DisplayResult::SurfaceLost;
  if (primary->locked || b->locked) return DisplayResult::SurfaceBusy;
  if (DisplayResult r = detail::BackendScripted(DisplayCall::Flip); r != DisplayResult::Ok) return r;
  // The back buffer is shown and nothing is swapped. Its pointer and its contents stay as they
  // were, so the next frame is drawn over the last one.
  return detail::BackendShow(primary->display, b->memory.get(), b->pitch, b->width, b->height, nullptr);
}

}  // namespace os

// The fake display backend: a scripted device table and desktop, scripted failures,
// a vertical blank on the fake clock and every presented frame kept for tests.
#include <algorithm>
#include <cstring>
#include <deque>

#include "os/clock.h"
#include "os/common/display_backend.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "os/null/null_window_backend.h"
#include "os/text.h"
#include "os/window.h"

namespace os {
namespace {

// One shared object stands for the whole fake machine: the device table, the desktop, the queued
// results of each call and the frames shown. The detail functions answer the display code from it,
// while the null functions let a test fill it beforehand and read it afterwards. BackendShow
// copies frames into a bounded queue that TakePresentedFrames empties. The object has no lock, so
// its users must take turns.
struct Fake {
  std::vector<null::NullDevice> devices;
  DesktopMetrics desktop{16, 1280, 1024};
  null::DesktopFormat format = null::DesktopFormat::Rgb565;
  std::deque<DisplayResult> scripts[int(DisplayCall::Count)];
  int counts[int(DisplayCall::Count)] = {};
  std::int32_t padding = 0;
  bool pollAdvances = true;
  std::deque<null::CapturedFrame> frames;
  int frameCount = 0;
  int captureLimit = 64;
  bool fullScreen = false;
  int started = 0;
};

// Built on first use with the standard device in its table, so a test that configures nothing
// still finds a display.
Fake& F() {
  static Fake f = [] {
    Fake x;
    x.devices.push_back(null::StandardDevice());
    return x;
  }();
  return f;
}

}  // namespace

namespace detail {
bool BackendStartVideo() {
  ++F().started;
  return true;
}
void BackendStopVideo() {
  // A stop without a start leaves the count at 0 instead of driving it negative.
  if (F().started > 0) --F().started;
}
int BackendDeviceCount() { return int(F().devices.size()); }
bool BackendGetDevice(int index, BackendDevice* out) {
  if (index < 0 || index >= BackendDeviceCount()) return false;
  const null::NullDevice& d = F().devices[std::size_t(index)];
  *out = {};
  out->id = d.id;
  out->primary = d.primary;
  CopyText(out->description, sizeof out->description, d.description);
  CopyText(out->driverName, sizeof out->driverName, d.driverName);
  CopyText(out->adapterDescription, sizeof out->adapterDescription, d.adapterDescription);
  out->hardware = {0, 64u << 20, 64u << 20};
  out->emulation = {0, 0, 0};
  return true;
}
int BackendGetModes(int index, DisplayModeDesc* out, int cap) {
  if (index < 0 || index >= BackendDeviceCount()) return 0;
  const auto& modes = F().devices[std::size_t(index)].modes;
  // A table longer than cap is cut to its first cap modes, and the return value is the number
  // written, not the table's length.
  const int n = std::min<int>(cap, int(modes.size()));
  std::copy_n(modes.begin(), n, out);
  return n;
}
std::uint32_t BackendRefreshRate(int index) {
  if (index < 0 || index >= BackendDeviceCount()) return 0;
  return F().devices[std::size_t(index)].refreshRate;
}
DesktopMetrics BackendDesktop() { return F().desktop; }
// Red sits in the low byte of c. Pure red, 0x0000FF, becomes 0xF800 in Rgb565, 0x7C00 in Rgb555
// and 0xFF0000 in Rgb24; Palette8 gives 0xFF whatever the colour.
std::uint32_t BackendNativePixel(std::uint32_t c) {
  const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  switch (F().format) {
    case null::DesktopFormat::Rgb565: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case null::DesktopFormat::Rgb555: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case null::DesktopFormat::Rgb24: return r << 16 | g << 8 | b;
    case null::DesktopFormat::Palette8: return 0xFF;
  }
  return 0;
}
DisplayResult BackendScripted(DisplayCall call) {
  Fake& f = F();
  const int i = int(call);
  // Counted before the script is consulted, so calls that fail by script count too.
  ++f.counts[i];
  if (f.scripts[i].empty()) return DisplayResult::Ok;
  const DisplayResult r = f.scripts[i].front();
  f.scripts[i].pop_front();
  return r;
}
std::int32_t BackendPitchPadding() { return F().padding; }

DisplayResult BackendSetCooperativeLevel(Display*, Window*, CooperativeLevel) { return DisplayResult::Ok; }
DisplayResult BackendSetMode(Display*, std::uint32_t, std::uint32_t) {
  F().fullScreen = true;
  return DisplayResult::Ok;
}
DisplayResult BackendRestoreMode(Display*) {
  F().fullScreen = false;
  return DisplayResult::Ok;
}
DisplayResult BackendTestCooperativeLevel(Display* display) {
  const DisplayState* s = StateOf(display);
  // Losing focus or being minimised matters only at the exclusive full-screen level; a window that
  // is not the open one also leaves the answer at Ok.
  if (s->level != CooperativeLevel::FullScreenExclusive) return DisplayResult::Ok;
  bool minimized = false, focused = true;
  if (NullWindowExposed(s->window, &minimized, &focused) && (minimized || !focused))
    return DisplayResult::NoExclusiveMode;
  return DisplayResult::Ok;
}
DisplayResult BackendShow(Display* display, const std::uint16_t* pixels, std::int32_t pitch, std::int32_t w,
                          std::int32_t h, const Rect* screenRect) {
  Fake& f = F();
  // Counted before the capture limit is checked, so the total keeps growing with capture off.
  ++f.frameCount;
  if (f.captureLimit <= 0) return DisplayResult::Ok;
  // A full capture ring recycles its oldest frame: loaders present thousands of frames.
  null::CapturedFrame frame;
  if (int(f.frames.size()) >= f.captureLimit) {
    // Moving the frame out keeps its pixel buffer, so the resize below need not allocate when the
    // size is unchanged. Each field is then overwritten, so nothing of the old frame shows
    // through.
    frame = std::move(f.frames.front());
    f.frames.pop_front();
  }
  frame.width = w;
  frame.height = h;
  frame.pixels.resize(std::size_t(w) * h);
  // Pitch counts pixels, not bytes, and the copy drops the padding: with w 640 and pitch 656, row
  // 1 is read from pixel 656 and stored at pixel 640.
  for (std::int32_t y = 0; y < h; ++y)
    std::memcpy(&frame.pixels[std::size_t(y) * w], pixels + std::size_t(y) * pitch, std::size_t(w) * 2);
  frame.hasScreenRect = screenRect != nullptr;
  frame.screenRect = screenRect ? *screenRect : Rect{};
  frame.fullScreen = StateOf(display)->fullScreen;
  f.frames.push_back(std::move(frame));
  while (int(f.frames.size()) > f.captureLimit) f.frames.pop_front();
  return DisplayResult::Ok;
}
// Jumps the fake clock to the next change, so a loop polling for the blank ends without real
// waiting. The counter runs in fake nanoseconds, so the difference is the advance itself, and the
// clock's hook runs as for any other advance.
void BackendAfterBlankPoll(std::uint64_t nextChange) {
  if (!F().pollAdvances) return;
  const std::uint64_t now = PerformanceCounter();
  // The comparison guards the unsigned subtraction: a change already past would wrap to a huge
  // advance.
  if (nextChange > now) null::AdvanceFakeTimeNs(nextChange - now);
}
void BackendReleaseDisplay(Display*) {}
}  // namespace detail

namespace null {
NullDevice StandardDevice() {
  NullDevice d;
  d.modes = {{640, 480, 16, 60, kMasks565}, {800, 600, 16, 60, kMasks565}};
  return d;
}
void SetDisplayDevices(std::vector<NullDevice> devices) { F().devices = std::move(devices); }
void SetDesktop(DesktopMetrics metrics, DesktopFormat format) {
  F().desktop = metrics;
  F().format = format;
}
void ScriptDisplayResults(DisplayCall call, std::vector<DisplayResult> results) {
  auto& q = F().scripts[int(call)];
  // Replaces whatever was left of an earlier script for this call rather than adding to it.
  q.assign(results.begin(), results.end());
}
int DisplayCallCount(DisplayCall call) { return F().counts[int(call)]; }
void LoseAllSurfaces() { detail::MarkAllSurfacesLost(); }
void SetSurfacePitchPadding(std::int32_t pixels) { F().padding = std::max(0, pixels); }
void SetBlankPollAdvancesClock(bool on) { F().pollAdvances = on; }
std::vector<CapturedFrame> TakePresentedFrames() {
  std::vector<CapturedFrame> v(std::make_move_iterator(F().frames.begin()), std::make_move_iterator(F().frames.end()));
  // The moved-from frames still sit in the queue until this clears them; the running frame count
  // is not touched.
  F().frames.clear();
  return v;
}
int PresentedFrameCount() { return F().frameCount; }
// A lower limit takes effect at the next presented frame, which drops the oldest ones beyond it.
// At 0 or less capturing stops, but frames already kept stay until taken.
void SetFrameCaptureLimit(int frames) { F().captureLimit = frames; }
bool DisplayIsFullScreen() { return F().fullScreen; }
void RenewDisplay() {
  Fake& f = F();
  // Carried over the reset so that a later BackendStopVideo still matches the start made before
  // it.
  const int started = f.started;
  f = Fake{};
  // A fresh Fake has an empty table; only F's first use adds the standard device by itself.
  f.devices.push_back(StandardDevice());
  f.started = started;
}
}  // namespace null

}  // namespace os

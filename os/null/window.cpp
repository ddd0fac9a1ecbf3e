// The fake window: remembers what was asked of it; its events come from tests.
#include <mutex>

#include "os/clock.h"
#include "os/common/window_backend.h"
#include "os/null/null_clock.h"
#include "os/null/null_window.h"
#include "os/null/null_window_backend.h"
#include "os/window.h"

namespace os {

// Stands in for the one game window: the calls write what was asked into a shared record, which
// tests read back as a copy. The handle is the address of a single static object, so it counts
// only while the record says the window exists. Focus and minimize changes come from tests or from
// RaiseAppWindow and go out as input events. Waiting for a due time moves the scripted clock
// instead of blocking.
struct Window {
  int unused = 0;
};

namespace {
Window g_window;
null::NullWindowState g_state;
// Kept apart from g_state because creating or destroying a window resets that record; the next
// window takes the cursor setting from here.
bool g_cursor = true;

bool Is(const Window* w) { return w == &g_window && g_state.exists; }
}  // namespace

namespace detail {
void BackendPumpEvents() {}
void BackendWaitEvents(std::uint32_t timeoutMs) { WaitForPostedMessage(timeoutMs); }
// The scripted clock stands still unless moved: the wait is the move.
void BackendWaitUntil(std::uint64_t dueTsc, std::uint64_t tscPerSecond) {
  const std::uint64_t now = ReadTsc();
  // A due time already past must leave here, as the unsigned subtraction below would wrap to a
  // huge wait.
  if (dueTsc <= now) return;
  // The product of two 64-bit numbers can need 128 bits, so it is formed in that width before the
  // division.
  const unsigned __int128 ns = static_cast<unsigned __int128>(dueTsc - now) * null::kFakeTscHz / tscPerSecond;
  null::AdvanceFakeTimeNs(static_cast<std::uint64_t>(ns));
}
void BackendWakeWaiter() {}
bool NullWindowExposed(const Window* w, bool* minimized, bool* focused) {
  if (!Is(w)) return false;
  *minimized = g_state.minimized;
  *focused = g_state.focused;
  return true;
}
}  // namespace detail

const char* WindowFailure() { return "the game window already exists"; }

Window* CreateAppWindow(const WindowDesc& desc) {
  if (g_state.exists) return nullptr;
  g_state = {};
  g_state.exists = true;
  g_state.title = desc.title ? desc.title : "";
  g_state.x = desc.x;
  g_state.y = desc.y;
  g_state.width = desc.width;
  g_state.height = desc.height;
  g_state.visible = desc.visible;
  g_state.cursorVisible = g_cursor;
  // Messages still queued from before this window must not reach it.
  detail::DropQueuedMessages();
  return &g_window;
}

void DestroyAppWindow(Window* window) {
  if (Is(window)) g_state = {};
}
void ShowAppWindow(Window* window, bool visible) {
  if (Is(window)) g_state.visible = visible;
}
void SetWindowTitle(Window* window, const char* title) {
  if (Is(window)) g_state.title = title ? title : "";
}
void SetWindowClientSize(Window* window, std::int32_t width, std::int32_t height) {
  // A size that is not positive leaves both old values standing.
  if (!Is(window) || width <= 0 || height <= 0) return;
  g_state.width = width;
  g_state.height = height;
}
void SetWindowPosition(Window* window, std::int32_t x, std::int32_t y) {
  if (!Is(window)) return;
  g_state.x = x;
  g_state.y = y;
}
void SetWindowBorderless(Window* window, bool borderless) {
  if (Is(window)) g_state.borderless = borderless;
}
bool GetWindowClientRect(const Window* window, Rect* out) {
  if (!Is(window) || !out) return false;
  *out = {g_state.x, g_state.y, g_state.x + g_state.width, g_state.y + g_state.height};
  return true;
}
bool IsWindowMinimized(const Window* window) { return Is(window) && g_state.minimized; }
bool IsWindowFocused(const Window* window) { return Is(window) && g_state.focused; }
void ShowCursor(bool visible) {
  g_cursor = visible;
  g_state.cursorVisible = visible;
}

void RaiseAppWindow(Window* window) {
  if (!Is(window)) return;
  // Counts every raise of the live window, while the focus event below goes out only if it was not
  // focused yet.
  ++g_state.raised;
  null::SetWindowFocused(true);
}

namespace null {
NullWindowState WindowState() { return g_state; }
void SetWindowFocused(bool focused) {
  // Only a real change feeds an event, so setting the same state twice gives one.
  if (!g_state.exists || g_state.focused == focused) return;
  g_state.focused = focused;
  InputEvent e;
  e.kind = focused ? InputEventKind::FocusGained : InputEventKind::FocusLost;
  FeedInputEvent(e);
}
void SetWindowMinimized(bool minimized) {
  if (!g_state.exists || g_state.minimized == minimized) return;
  g_state.minimized = minimized;
  InputEvent e;
  e.kind = minimized ? InputEventKind::Minimized : InputEventKind::Restored;
  FeedInputEvent(e);
}
}  // namespace null

}  // namespace os

// The game window and its message queue. The windowing system's events are turned
// into small message records of our own; the shell's window procedure reads them
// with peek, take and wait, and anyone may post one.
#pragma once
#include <cstdint>

#include "os/display.h"

namespace os {

struct Window;

struct WindowDesc {
  const char* title = "";
  std::int32_t x = 0, y = 0;               // client area's top-left corner on the desktop
  std::int32_t width = 640, height = 480;  // client area
  bool visible = false;
};

// One window at a time; null when the windowing system cannot be started.
Window* CreateAppWindow(const WindowDesc& desc);
// Why the last CreateAppWindow answered null, as a sentence without its stop.
const char* WindowFailure();
void DestroyAppWindow(Window* window);
void ShowAppWindow(Window* window, bool visible);
void SetWindowTitle(Window* window, const char* title);
void SetWindowClientSize(Window* window, std::int32_t width, std::int32_t height);
void SetWindowPosition(Window* window, std::int32_t x, std::int32_t y);
// A frameless window (the full-screen form) or a normal, fixed-size one.
void SetWindowBorderless(Window* window, bool borderless);
// The client area in desktop coordinates; false without a window.
[[nodiscard]] bool GetWindowClientRect(const Window* window, Rect* out);
bool IsWindowMinimized(const Window* window);
bool IsWindowFocused(const Window* window);
void ShowCursor(bool visible);
// Brings the window to the front with the keyboard focus (the exit film takes the screen).
void RaiseAppWindow(Window* window);

// ---- messages ----

enum class MessageKind : std::uint16_t {
  None,
  Activate,  // param 1: the window became active, 0: it lost activation
  Minimize,
  Restore,
  MouseMove,  // x, y, buttons
  MouseDown,  // x, y, buttons, button
  MouseUp,
  MouseWheel,  // param: wheel steps, positive away from the user
  MouseLeave,  // the pointer left the window
  MouseEnter,  // the pointer came back into the window
  KeyDown,     // param: scan code, param2: key word, keycode, usage; repeats flagged
  KeyUp,
  Close,          // the user asked to close the window
  DisplayChange,  // the desktop or the window's display changed
  Expose,         // the window was uncovered or moved: its content wants a redraw
  Quit,           // param: exit code (PostQuitMessage)
  User,           // param, param2: free
};

// Mouse button mask bits.
constexpr std::uint32_t kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4, kMouseFourth = 8;

struct Message {
  MessageKind kind = MessageKind::None;
  std::int32_t x = 0, y = 0;  // mouse position in view pixels
  std::uint32_t buttons = 0;  // buttons held after the event
  std::uint32_t button = 0;   // the button that changed
  std::int32_t param = 0;
  std::int32_t param2 = 0;
  bool repeat = false;  // a key's auto-repeat
  // Keys: param is the keyboard's scan code (0x80 marks an extended key, 0 an unknown
  // key), param2 the key word (scan code in bits 16 to 23, the extended flag in bit 24,
  // a repeat count of 1), keycode the symbol under the current layout and usage the
  // physical key's USB usage.
  std::int32_t keycode = 0;
  std::int32_t usage = 0;
  std::uint32_t time = 0;  // milliseconds of the event
};

// True when a message waits; it stays in the queue.
[[nodiscard]] bool PeekMessage(Message* out);
// Takes the oldest message; false when none waits.
[[nodiscard]] bool TakeMessage(Message* out);
// Waits until a message is there or the time is out; true when one waits.
[[nodiscard]] bool WaitMessage(std::uint32_t timeoutMs);
// Waits until a message is there or the time-stamp counter (ReadTsc, counting
// tscPerSecond a second) reaches dueTsc; true when a message waits. The fake
// backend moves its clock to the due time instead of waiting.
[[nodiscard]] bool WaitMessageUntil(std::uint64_t dueTsc, std::uint64_t tscPerSecond);
// Queues a message; any thread. False when the queue is full.
[[nodiscard]] bool PostMessage(const Message& message);
void PostQuitMessage(std::int32_t code);
// Empties the queue and forgets a termination request (tests).
void ClearMessages();

// ---- the windowing system's events in a neutral form ----
// The real backend fills these from its events; tests feed them directly.

enum class InputEventKind {
  None,
  FocusGained,
  FocusLost,
  Minimized,
  Restored,
  MouseMotion,
  MouseButton,
  MouseWheel,
  PointerLeft,
  PointerEntered,
  Key,
  CloseRequested,
  DisplayChanged,
  Exposed,
  Quit,
};

// Button numbers of InputEvent: 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
struct InputEvent {
  InputEventKind kind = InputEventKind::None;
  std::int32_t x = 0, y = 0;
  std::int32_t button = 0;  // MouseButton
  bool down = false;        // MouseButton, Key
  std::int32_t wheelY = 0;
  std::int32_t scancode = 0, keycode = 0;
  bool repeat = false;
  std::uint32_t time = 0;
};

// Translates one event and queues the message it makes. A key goes to the keyboard
// service first (auto-repeats excepted), so a reader inside the message finds it.
// Returns the number of messages queued.
int FeedInputEvent(const InputEvent& event);

}  // namespace os

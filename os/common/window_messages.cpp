// The message queue shared by both backends, and the translation of the windowing
// system's events into our messages (keys go to the keyboard service first).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "os/common/process_backend.h"
#include "os/common/window_backend.h"
#include "os/keyboard.h"
#include "os/process.h"
#include "os/window.h"

namespace os {
namespace {

constexpr int kQueueSize = 512;

struct Queue {
  std::mutex mutex;
  std::condition_variable posted;
  Message items[kQueueSize];
  int head = 0, count = 0;
  // A quit request never waits for room: it is kept apart and seen once the
  // queued messages are taken.
  bool quit = false;
  std::int32_t quitCode = 0;
  bool terminating = false;  // the termination signal's Quit was taken
};
Queue& TheQueue() {
  static Queue q;
  return q;
}

std::uint32_t g_buttons = 0;  // main thread: the buttons held, as the events told

bool Push(const Message& m) {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    if (q.count == kQueueSize) return false;
    q.items[(q.head + q.count) % kQueueSize] = m;
    ++q.count;
  }
  q.posted.notify_all();
  return true;
}

bool Front(Message* out, bool take) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  // A termination signal asks for the shutdown before anything queued.
  if (const int sig = TerminationSignal(); sig != 0 && !q.terminating) {
    if (out) {
      *out = Message{};
      out->kind = MessageKind::Quit;
      out->param = 128 + sig;
    }
    if (take) q.terminating = true;
    return true;
  }
  if (q.count == 0) {
    if (!q.quit) return false;
    if (out) {
      *out = Message{};
      out->kind = MessageKind::Quit;
      out->param = q.quitCode;
    }
    if (take) q.quit = false;
    return true;
  }
  if (out) *out = q.items[q.head];
  if (take) {
    q.head = (q.head + 1) % kQueueSize;
    --q.count;
  }
  return true;
}

std::uint32_t ButtonBit(std::int32_t button) {
  switch (button) {
    case 1: return kMouseLeft;
    case 2: return kMouseMiddle;
    case 3: return kMouseRight;
    case 4: return kMouseFourth;
    default: return 0;  // the fifth button has no bit of its own
  }
}

}  // namespace

namespace detail {
// Waits until a message is posted or the time is out (the fake backend's wait).
void WaitForPostedMessage(std::uint32_t timeoutMs) {
  Queue& q = TheQueue();
  std::unique_lock lock(q.mutex);
  // In slices: a signal handler cannot notify the condition.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!(q.count > 0 || q.quit || (TerminationSignal() != 0 && !q.terminating))) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    q.posted.wait_for(lock,
                      std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20)));
  }
}
}  // namespace detail

bool PeekMessage(Message* out) {
  detail::BackendPumpEvents();
  return Front(out, false);
}

bool TakeMessage(Message* out) {
  detail::BackendPumpEvents();
  return Front(out, true);
}

bool WaitMessage(std::uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    detail::BackendPumpEvents();
    if (Front(nullptr, false)) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    detail::BackendWaitEvents(static_cast<std::uint32_t>(left < 1 ? 1 : left));
  }
}

bool WaitMessageUntil(std::uint64_t dueTsc, std::uint64_t tscPerSecond) {
  detail::BackendPumpEvents();
  if (Front(nullptr, false)) return true;
  detail::BackendWaitUntil(dueTsc, tscPerSecond ? tscPerSecond : 1);
  detail::BackendPumpEvents();
  return Front(nullptr, false);
}

bool PostMessage(const Message& message) {
  if (!Push(message)) return false;
  detail::BackendWakeWaiter();
  return true;
}

void PostQuitMessage(std::int32_t code) {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    q.quit = true;
    q.quitCode = code;
  }
  q.posted.notify_all();
  detail::BackendWakeWaiter();
}

namespace detail {
void DropQueuedMessages() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.head = q.count = 0;
  q.quit = false;
  q.quitCode = 0;
  g_buttons = 0;
}
}  // namespace detail

void ClearMessages() {
  detail::DropQueuedMessages();
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.terminating = false;
  detail::ClearTerminationSignal();
}

int FeedInputEvent(const InputEvent& e) {
  Message m;
  m.time = e.time;
  m.x = e.x;
  m.y = e.y;
  switch (e.kind) {
    case InputEventKind::FocusGained:
      m.kind = MessageKind::Activate;
      m.param = 1;
      break;
    case InputEventKind::FocusLost:
      m.kind = MessageKind::Activate;
      m.param = 0;
      // Buttons released while the window was away would stay held otherwise.
      g_buttons = 0;
      break;
    case InputEventKind::Minimized: m.kind = MessageKind::Minimize; break;
    case InputEventKind::Restored: m.kind = MessageKind::Restore; break;
    case InputEventKind::MouseMotion:
      m.kind = MessageKind::MouseMove;
      m.buttons = g_buttons;
      break;
    case InputEventKind::MouseButton: {
      const std::uint32_t bit = ButtonBit(e.button);
      if (!bit) return 0;
      if (e.down)
        g_buttons |= bit;
      else
        g_buttons &= ~bit;
      m.kind = e.down ? MessageKind::MouseDown : MessageKind::MouseUp;
      m.button = bit;
      m.buttons = g_buttons;
      break;
    }
    case InputEventKind::MouseWheel:
      if (e.wheelY == 0) return 0;
      m.kind = MessageKind::MouseWheel;
      m.param = e.wheelY;
      m.buttons = g_buttons;
      break;
    case InputEventKind::PointerLeft: m.kind = MessageKind::MouseLeave; break;
    case InputEventKind::PointerEntered: m.kind = MessageKind::MouseEnter; break;
    case InputEventKind::Key: {
      const std::uint8_t scan = e.scancode > 0 && e.scancode < 0x10000 ? ScanFromUsage(std::uint16_t(e.scancode)) : 0;
      if (!e.repeat) PushKeyEvent(scan, e.down);
      m.kind = e.down ? MessageKind::KeyDown : MessageKind::KeyUp;
      m.param = scan;
      m.param2 = (scan & 0x7F) << 16 | ((scan & 0x80) ? 1 << 24 : 0) | 1;
      m.keycode = e.keycode;
      m.usage = e.scancode;
      m.repeat = e.repeat;
      m.x = m.y = 0;
      break;
    }
    // A request to end the program is the same request as closing the window: the
    // shell decides when it is allowed.
    case InputEventKind::CloseRequested:
    case InputEventKind::Quit: m.kind = MessageKind::Close; break;
    case InputEventKind::DisplayChanged: m.kind = MessageKind::DisplayChange; break;
    case InputEventKind::Exposed: m.kind = MessageKind::Expose; break;
    case InputEventKind::None: return 0;
  }
  return Push(m) ? 1 : 0;
}

}  // namespace os

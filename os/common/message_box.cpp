// Message boxes: the test hook, the main-thread rule and the headless form.
#include "os/message_box.h"

#include <atomic>
#include <cstdio>

#include "os/common/process_backend.h"
#include "os/crash.h"
#include "os/process.h"

namespace os {
namespace {
std::atomic<MessageBoxHook> g_box_hook{nullptr};
thread_local bool t_on_stderr = false;  // the text is on standard error already
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_box_hook.store(hook); }

namespace {
BoxAnswer ShowBox(const char* text, const char* caption, const BoxStyle& style) {
  if (MessageBoxHook hook = g_box_hook.load()) return hook(text, caption, style);
  // Off the main thread, or in a shutdown the system asked for (a logout, a kill):
  // nobody may be there to answer, and the game must still end.
  if (!IsMainThread() || TerminationSignal() != 0) return detail::HeadlessBox(text, caption, style);
  detail::BoxShown(true);
  const BoxAnswer answer = detail::ShowBackendBox(text, caption, style);
  detail::BoxShown(false);
  return answer;
}
}  // namespace

// A player at a terminal or over a remote shell sees no box on the desktop: the
// text goes to standard error as well, once.
BoxAnswer MessageBox(const char* text, const char* caption, const BoxStyle& style) {
  if (!text) text = "";
  if (!caption) caption = "";
  if (t_on_stderr) return ShowBox(text, caption, style);
  std::fprintf(stderr, "[%s]\n%s\n", caption, text);
  std::fflush(stderr);
  t_on_stderr = true;
  const BoxAnswer answer = ShowBox(text, caption, style);
  t_on_stderr = false;
  return answer;
}

BoxAnswer MessageBoxAndStderr(const char* text, const char* caption, const BoxStyle& style) {
  return MessageBox(text, caption, style);
}

void ShowCrashBox(const char* text, const char* caption) {
  if (!text) text = "";
  if (!caption) caption = "";
  const BoxStyle style{BoxButtons::Ok, BoxIcon::Exclamation, nullptr, true};
  if (MessageBoxHook hook = g_box_hook.load()) {
    hook(text, caption, style);
    return;
  }
  detail::ShowCrashBackendBox(text, caption);
}

namespace detail {
BoxAnswer HeadlessBox(const char* text, const char* caption, const BoxStyle& style) {
  if (!t_on_stderr) {
    std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
  }
  return GiveUpAnswer(style.buttons);
}
}  // namespace detail

}  // namespace os

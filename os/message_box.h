// The OK and OK/Cancel message boxes. Without a display the text goes to standard
// error and the box answers as if the user gave up (OK for an OK box, Cancel otherwise).
#pragma once

namespace os {

struct Window;  // the game window; owner of a box, may be null

enum class BoxButtons { Ok, OkCancel };
enum class BoxIcon { None, Information, Exclamation, Error };
enum class BoxAnswer { Ok, Cancel };

struct BoxStyle {
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
  const Window* owner = nullptr;
  bool topmost = false;  // system-modal, foreground, above the full-screen view
};

// Shows a box and waits for the answer, with its caption and text on standard
// error as well. Off the main thread no box is shown: the text goes to standard
// error and the give-up answer comes back at once.
BoxAnswer MessageBox(const char* text, const char* caption, const BoxStyle& style);

// The same (the text is on standard error once, even when no box can show).
BoxAnswer MessageBoxAndStderr(const char* text, const char* caption, const BoxStyle& style);

// The answer a user who gives up would choose.
constexpr BoxAnswer GiveUpAnswer(BoxButtons b) { return b == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel; }

// Tests replace the backend's box; null restores it.
using MessageBoxHook = BoxAnswer (*)(const char* text, const char* caption, const BoxStyle& style);
void SetMessageBoxHook(MessageBoxHook hook);

namespace detail {
// Implemented by each backend.
BoxAnswer ShowBackendBox(const char* text, const char* caption, const BoxStyle& style);
// The crash report's box (os::ShowCrashBox); called inside a signal handler.
void ShowCrashBackendBox(const char* text, const char* caption);
// The headless form: text on standard error, the give-up answer.
BoxAnswer HeadlessBox(const char* text, const char* caption, const BoxStyle& style);
}  // namespace detail

}  // namespace os

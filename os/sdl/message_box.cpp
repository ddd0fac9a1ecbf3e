// Message boxes through SDL; headless when no display is there to show them.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os/crash.h"
#include "os/message_box.h"
#include "os/sdl/sdl_window.h"

extern char** environ;

namespace os::detail {
namespace {
// getenv only reads the environment: safe inside the crash handler too.
bool HaveDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// SDL may show a box from a process of its own. A game ended by a signal while
// its box is up must take the box along: left behind, it would speak for a game
// that is gone and wait for an answer nobody reads.
std::atomic<pid_t> g_box_owner{0};

void BoxProcessEndsWithTheGame() {
  const pid_t owner = g_box_owner.load();
  if (owner == 0) return;
  (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != owner) ::_exit(0);  // the game ended before the line above
}

struct BoxShowing {
  BoxShowing() {
    static std::once_flag once;
    std::call_once(once, [] { (void)::pthread_atfork(nullptr, nullptr, BoxProcessEndsWithTheGame); });
    g_box_owner.store(::getpid());
  }
  ~BoxShowing() { g_box_owner.store(0); }
  BoxShowing(const BoxShowing&) = delete;
  BoxShowing& operator=(const BoxShowing&) = delete;
};

// How a crashed run hands its report to the fresh start that shows it.
constexpr char kTextVar[] = "TRX_CRASH_BOX_TEXT=";
constexpr char kCaptionVar[] = "TRX_CRASH_BOX_CAPTION=";
constexpr int kMaxEnvironment = 1024;

char g_text_entry[sizeof kTextVar + 2048];
char g_caption_entry[sizeof kCaptionVar + 128];
char* g_environment[kMaxEnvironment + 3];

void Join(char* out, std::size_t cap, const char* a, const char* b) {
  std::size_t n = 0;
  for (; *a && n + 1 < cap; ++a) out[n++] = *a;
  for (; *b && n + 1 < cap; ++b) out[n++] = *b;
  out[n] = 0;
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

void StderrBox(const char* text, const char* caption) {
  CrashWriteStderr("[");
  CrashWriteStderr(caption);
  CrashWriteStderr("]\n");
  CrashWriteStderr(text);
  CrashWriteStderr("\n");
}

// The fresh start's side, before main and before anything of the game runs: a
// start that carries a report shows it and ends.
__attribute__((constructor)) void ShowHandedOverCrashBox() {
  const char* text = std::getenv("TRX_CRASH_BOX_TEXT");
  if (!text) return;
  const char* caption = std::getenv("TRX_CRASH_BOX_CAPTION");
  ShowBackendBox(text, caption ? caption : "", BoxStyle{BoxButtons::Ok, BoxIcon::Exclamation, nullptr, true});
  ::_exit(0);
}
}  // namespace

void ShowCrashBackendBox(const char* text, const char* caption) {
  if (!HaveDisplay()) {
    StderrBox(text, caption);
    return;
  }
  Join(g_text_entry, sizeof g_text_entry, kTextVar, text);
  Join(g_caption_entry, sizeof g_caption_entry, kCaptionVar, caption);
  int n = 0;
  for (char** e = environ; e && *e && n < kMaxEnvironment; ++e)
    if (!StartsWith(*e, "TRX_CRASH_BOX_")) g_environment[n++] = *e;
  g_environment[n++] = g_text_entry;
  g_environment[n++] = g_caption_entry;
  g_environment[n] = nullptr;
  static char program[4096];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  int failed[2];
  if (length <= 0 || ::pipe2(failed, O_CLOEXEC) != 0) {
    StderrBox(text, caption);
    return;
  }
  program[length] = 0;
  static char* argv[] = {program, nullptr};
  // A plain copy of the process made by the system call itself: no fork handlers
  // run (the allocator's among them, whose locks the crash may hold), and the
  // child only replaces itself. A byte on the pipe says the replacing failed; the
  // pipe closes by itself when it worked.
  const long child = ::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr);
  if (child == 0) {
    ::execve(program, argv, g_environment);
    const char byte = 1;
    (void)!::write(failed[1], &byte, 1);
    ::_exit(127);
  }
  ::close(failed[1]);
  char byte = 0;
  ssize_t got;
  do { got = ::read(failed[0], &byte, 1); } while (got < 0 && errno == EINTR);
  ::close(failed[0]);
  if (child < 0 || got > 0) StderrBox(text, caption);
}

BoxAnswer ShowBackendBox(const char* text, const char* caption, const BoxStyle& style) {
  if (!HaveDisplay()) return HeadlessBox(text, caption, style);
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (style.icon == BoxIcon::Exclamation) flags = SDL_MESSAGEBOX_WARNING;
  if (style.icon == BoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  const bool ok_cancel = style.buttons == BoxButtons::OkCancel;
  if (!ok_cancel) buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  // A box of a full-screen game must come up over the game's window.
  SDL_MessageBoxData data{flags, sdl::SdlWindowOf(style.owner), caption, text, ok_cancel ? 2 : 1, buttons, nullptr};
  int pressed = -1;
  int shown;
  {
    const BoxShowing showing;
    shown = SDL_ShowMessageBox(&data, &pressed);
  }
  if (shown != 0) return HeadlessBox(text, caption, style);
  if (pressed < 0) return GiveUpAnswer(style.buttons);
  return pressed == 1 ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

}  // namespace os::detail

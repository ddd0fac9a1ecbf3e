// A program that fails on request, for the tests of the crash reporter and of
// the single-instance guard. Usage: crash_probe <mode>.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "os/sdl/sdl_test_hooks.h"
#include "os/timer.h"
#include "os/window.h"
#include "platform/crash.h"
#include "platform/tasks.h"

namespace {
volatile int g_zero = 0;
volatile int g_sink;
}  // namespace

// Extern, so the crash map names them as written.
int CrashProbeDivide(int a, int b);
void CrashProbeWriteNull();
int CrashProbeRecurse(int depth);

// Kept out of line and free of the sanitizer's own check, so the processor
// itself raises the fault inside this function.
__attribute__((noinline, no_sanitize("undefined"))) int CrashProbeDivide(int a, int b) { return a / b; }

__attribute__((noinline, no_sanitize("undefined", "address"))) void CrashProbeWriteNull() {
  volatile int* volatile p = nullptr;  // neither the pointer nor the store can be optimised away
  *p = 1;
}

__attribute__((noinline)) int CrashProbeRecurse(int depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(depth);
  if (depth < 0) return 0;  // never: the stack runs out first
  return CrashProbeRecurse(depth + 1) + pad[0];
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* mode = argv[1];
  if (std::strcmp(mode, "instance") == 0) {
    // 1 when another copy holds the guard, as the game's entry does; else hold
    // it until standard input closes.
    if (CreateInstanceMutex()) return 1;
    std::puts("ready");
    std::fflush(stdout);
    char buf[16];
    while (std::fgets(buf, sizeof buf, stdin)) {}
    ReleaseInstanceMutex();
    return 0;
  }
  InstallCrashHandler();
  if (std::strcmp(mode, "divide") == 0) {
    g_sink = CrashProbeDivide(7, g_zero);
  } else if (std::strcmp(mode, "write0") == 0) {
    CrashProbeWriteNull();
  } else if (std::strcmp(mode, "abort") == 0) {
    std::abort();
  } else if (std::strcmp(mode, "raise") == 0) {
    // A signal the program sends itself: nothing faulted, no address was touched.
    (void)std::raise(SIGSEGV);
  } else if (std::strcmp(mode, "stack") == 0) {
    g_sink = CrashProbeRecurse(0);
  } else if (std::strcmp(mode, "xlocked") == 0) {
    // A window on X whose display lock another thread holds, then a fault.
    os::WindowDesc desc;
    desc.title = "crash probe";
    desc.width = desc.height = 200;
    desc.visible = true;
    os::Window* w = os::CreateAppWindow(desc);
    if (!w || !os::sdl::HoldDisplayLockForTest(w)) return 4;
    std::puts("locked");
    std::fflush(stdout);
    g_sink = CrashProbeDivide(5, g_zero);
  } else if (std::strcmp(mode, "timer") == 0) {
    (void)os::StartPeriodicTimer(
        5, [](std::uint32_t) { g_sink = CrashProbeDivide(9, g_zero); }, 0);
    for (;;) ::pause();
  } else if (std::strcmp(mode, "wait") == 0) {
    // Until another process sends a signal.
    std::puts("ready");
    std::fflush(stdout);
    for (;;) ::pause();
  } else if (std::strcmp(mode, "thread") == 0) {
    (void)InitTasks();
    std::thread t([] { g_sink = CrashProbeDivide(3, g_zero); });
    t.join();
  }
  return 3;
}

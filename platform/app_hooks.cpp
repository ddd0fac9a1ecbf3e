// The shell's globals that the platform layer reads.
#include "platform/app_hooks.h"

// AppWin stays a variable of its own: its address anchors the crash map lookup.
os::Window* AppWin = nullptr;
void (*BeforeExitHook)() = nullptr;

void RenewAppHooks() {
  AppWin = nullptr;
  BeforeExitHook = nullptr;
}

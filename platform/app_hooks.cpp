// The shell's globals that the platform layer reads.
#include "platform/app_hooks.h"

os::Window* AppWin = nullptr;
void (*BeforeExitHook)() = nullptr;

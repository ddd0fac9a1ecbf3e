// What the engine layers need of the game shell: the main window and the
// shell's loader pump. Start-up sets them; until then they hold defaults.
#pragma once
#include <cstdint>

namespace os {
struct Window;
}

// The main window; null until it exists. Owner of the I/O and crash boxes; the
// crash reporter's map lookup uses this variable's address as its anchor.
extern os::Window* AppWin;

// Called by the paths that end the program on their own (the I/O box's Cancel):
// start-up points it at the code that stops the task threads first. May be null.
extern void (*BeforeExitHook)();

// Back to the start-up values (no window, no hook).
void RenewAppHooks();

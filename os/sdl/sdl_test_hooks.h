// Controls of the real backend for the tests that need its insides.
#pragma once

namespace os {
struct Window;
}

namespace os::sdl {

// Takes the lock of the window's X display connection on a thread of its own and
// keeps it, as a present interrupted inside an X call keeps it. False when the
// window is not on X or the lock cannot be had.
bool HoldDisplayLockForTest(const Window* window);

// The renderer probe's child waits delayMs before it asks, and the window waits
// at most limitMs for its answer.
void SlowRendererProbeForTest(unsigned delayMs, unsigned limitMs);

}  // namespace os::sdl

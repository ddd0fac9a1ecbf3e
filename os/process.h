// Process exit and the debug output channel.
#pragma once

namespace os {

// Ends the process with the code (cut to 8 bits by Linux); runs the atexit handlers.
[[noreturn]] void Exit(int code);
// The debugger output: one text, written to standard error as it stands.
void DebugOutput(const char* text);

}  // namespace os

namespace os {
// True on the thread that ran static initialisation (the program's main thread).
bool IsMainThread();
}  // namespace os

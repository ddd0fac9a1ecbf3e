// Process exit and the debug output channel.
#pragma once

namespace os {

// Ends the process with the code (cut to 8 bits by Linux); runs the atexit handlers.
[[noreturn]] void Exit(int code);
// The debugger output: one text, written to standard error as it stands.
void DebugOutput(const char* text);

// SIGTERM, SIGINT and SIGHUP end the program: the message queue answers a Quit (param
// 128 + the signal) so the normal shutdown runs; while a message box blocks
// the main thread, or at a second signal, the process ends at once.
void CatchTerminationSignals();
// The termination signal caught, or 0.
int TerminationSignal();

}  // namespace os

namespace os {
// True on the thread that ran static initialisation (the program's main thread).
bool IsMainThread();
}  // namespace os

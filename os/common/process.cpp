// Process exit and debug output on POSIX.
#include "os/process.h"

#include <cstdio>
#include <cstdlib>

namespace os {

void Exit(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

void DebugOutput(const char* text) {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace os

#include <thread>

namespace os {
namespace {
const std::thread::id g_main_thread = std::this_thread::get_id();
}
bool IsMainThread() { return std::this_thread::get_id() == g_main_thread; }
}  // namespace os

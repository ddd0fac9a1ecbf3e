// DebugTrace and the windowless Info Box with its log file.
#include "platform/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "os/files.h"
#include "os/process.h"

namespace {

std::mutex g_mutex;
std::atomic<bool> g_open{false};
std::uint32_t g_flags;
std::FILE* g_log;
int g_line_index;
std::deque<std::string> g_lines;

void AddLineLocked(const char* text) {
  if (!g_open.load()) return;
  g_lines.emplace_back(text);
  if (g_lines.size() > kInfoBoxKeptLines) g_lines.pop_front();
  g_line_index = static_cast<int>(g_lines.size()) - 1;
  if ((g_flags & kInfoBoxToFile) && g_log) {
    std::fprintf(g_log, "%s\n", text);
    // Unbuffered in effect, so a crash loses no line.
    std::fflush(g_log);
  }
}

}  // namespace

void DebugTrace(const char* format, ...) {
  char text[kDebugTraceMax + 1];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(text, sizeof text, format ? format : "", ap);
  va_end(ap);
  if (n < 0) text[0] = 0;
  // One write for the whole line, so lines of two threads never mix.
  char line[sizeof text + 8];
  std::snprintf(line, sizeof line, "INFO: %s\n", text);
  os::DebugOutput(line);
}

void OpenInfoBox(void*, void*, std::uint32_t flags, int, int) {
  std::lock_guard lock(g_mutex);
  if (g_open.load()) return;
  g_flags = flags;
  g_lines.clear();
  g_line_index = 0;
  if (flags & kInfoBoxToFile) {
    g_log = os::OpenStream(kInfoBoxLogName, "w");
    if (g_log) std::fprintf(g_log, "Trandolux Info Box log\n\n");
  }
  g_open.store(true);
}

void InfoBoxPrintf(const char* format, ...) {
  if (!g_open.load()) return;
  char text[kInfoBoxLineMax + 1];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(text, sizeof text, format ? format : "", ap);
  va_end(ap);
  if (n < 0) text[0] = 0;
  InfoBoxAddLine(text);
}

void InfoBoxAddLine(const char* text) {
  if (!text || !g_open.load()) return;
  std::lock_guard lock(g_mutex);
  AddLineLocked(text);
}

void InfoBoxCloseRequest() {
  std::lock_guard lock(g_mutex);
  if (!g_open.load()) return;
  char dashes[106];
  std::memset(dashes, '-', 105);
  dashes[105] = 0;
  AddLineLocked(" ");
  AddLineLocked(dashes);
  AddLineLocked(" ");
  g_lines.clear();
  g_line_index = 0;
}

void CloseInfoBox() {
  std::lock_guard lock(g_mutex);
  if (!g_open.load()) return;
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
  g_lines.clear();
  g_open.store(false);
}

bool InfoBoxIsOpen() { return g_open.load(); }

std::vector<std::string> InfoBoxLines() {
  std::lock_guard lock(g_mutex);
  return {g_lines.begin(), g_lines.end()};
}

void HaltInfoBox() {
  // Every line is already flushed; the process ending closes the file.
  g_open.store(false);
}

// DebugTrace and the windowless Info Box with its log file.
#include "platform/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "os/clock.h"
#include "os/files.h"
#include "os/process.h"

namespace {

// The box's state; the lock and the open flag (read without the lock) stay apart.
struct InfoBoxState {
  std::uint32_t flags = 0;
  std::FILE* log = nullptr;
  int lineIndex = 0;
  std::deque<std::string> lines;
};
std::mutex g_mutex;
std::atomic<bool> g_open{false};
InfoBoxState g;

void AddLineLocked(const char* text) {
  if (!g_open.load()) return;
  g.lines.emplace_back(text);
  if (g.lines.size() > kInfoBoxKeptLines) g.lines.pop_front();
  g.lineIndex = static_cast<int>(g.lines.size()) - 1;
  if ((g.flags & kInfoBoxToFile) && g.log) {
    std::fprintf(g.log, "%s\n", text);
    // Unbuffered in effect, so a crash loses no line.
    std::fflush(g.log);
  }
}

// A null format gives an empty line; a failed format gives an empty line too.
void FormatLine(char* out, std::size_t size, const char* format, va_list ap) {
  out[0] = 0;
  if (format && std::vsnprintf(out, size, format, ap) < 0) out[0] = 0;
}

}  // namespace

void DebugTrace(const char* format, ...) {
  char text[kDebugTraceMax + 1];
  va_list ap;
  va_start(ap, format);
  FormatLine(text, sizeof text, format, ap);
  va_end(ap);
  // One write for the whole line, so lines of two threads never mix.
  char line[sizeof text + 8];
  std::snprintf(line, sizeof line, "INFO: %s\n", text);
  os::DebugOutput(line);
}

void LimitedTrace(TraceLimit& limit, const char* format, ...) {
  // The network threads and the main thread share a limit.
  static std::mutex limits;
  std::uint32_t held = 0;
  bool tell = false;
  {
    std::lock_guard lock(limits);
    const std::uint32_t now = os::MilliTime() / 1000;
    if (now != limit.second) {
      held = limit.held;
      limit.held = 0;
      if (now - limit.second > 1) limit.told = 0;
      limit.second = now;
    }
    tell = limit.told < kTraceBurst;
    if (tell)
      ++limit.told;
    else
      ++limit.held;
  }
  if (held) DebugTrace("%u more lines of \"%s\" held back", held, limit.kind);
  if (!tell) return;
  char text[kDebugTraceMax + 1];
  va_list ap;
  va_start(ap, format);
  FormatLine(text, sizeof text, format, ap);
  va_end(ap);
  DebugTrace("%s", text);
}

void OpenInfoBox(void*, void*, std::uint32_t flags, int, int) {
  std::lock_guard lock(g_mutex);
  if (g_open.load()) return;
  g.flags = flags;
  g.lines.clear();
  g.lineIndex = 0;
  if (flags & kInfoBoxToFile) {
    g.log = os::OpenStream(kInfoBoxLogName, "w");
    if (g.log) std::fprintf(g.log, "Trandolux Info Box log\n\n");
  }
  g_open.store(true);
}

void InfoBoxPrintf(const char* format, ...) {
  if (!g_open.load()) return;
  char text[kInfoBoxLineMax + 1];
  va_list ap;
  va_start(ap, format);
  FormatLine(text, sizeof text, format, ap);
  va_end(ap);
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
  g.lines.clear();
  g.lineIndex = 0;
}

void CloseInfoBox() {
  std::lock_guard lock(g_mutex);
  if (!g_open.load()) return;
  if (g.log) std::fclose(g.log);
  g.log = nullptr;
  g.lines.clear();
  g_open.store(false);
}

bool InfoBoxIsOpen() { return g_open.load(); }

std::vector<std::string> InfoBoxLines() {
  std::lock_guard lock(g_mutex);
  return {g.lines.begin(), g.lines.end()};
}

void HaltInfoBox() {
  // Every line is already flushed; the process ending closes the file.
  g_open.store(false);
}

void RenewTrace() {
  std::lock_guard lock(g_mutex);
  if (g.log) std::fclose(g.log);
  g = InfoBoxState{};
  g_open.store(false);
}

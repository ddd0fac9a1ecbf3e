// Developer aids: DebugTrace lines on the debug output, and the Info Box log:
// lines kept in memory and, when asked, copied to "INFO_BOX.LOG". Both are
// safe to call from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kDebugTraceMax = 127;      // characters of one trace text
constexpr std::size_t kInfoBoxLineMax = 511;     // characters of one Info Box line
constexpr std::size_t kInfoBoxKeptLines = 1000;  // older lines leave the list
constexpr std::uint32_t kInfoBoxToFile = 1;      // OpenInfoBox flag: also write the log file
constexpr const char* kInfoBoxLogName = "INFO_BOX.LOG";

// "INFO: ", the formatted text (cut to 127 characters) and a line end.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A kind of line that a flood could repeat (a refused packet): the first
// kTraceBurst lines of a burst go out, then one line a second counts those held
// back. A second without any starts a new burst.
constexpr std::uint32_t kTraceBurst = 10;
struct TraceLimit {
  const char* kind;  // names the lines in the count line
  std::uint32_t told = 0;
  std::uint32_t held = 0;
  std::uint32_t second = 0;  // MilliTime / 1000 of the last line of the kind
};
void LimitedTrace(TraceLimit& limit, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The Info Box is its list of lines, not a window, so x and y place nothing and
// are ignored.
void OpenInfoBox(void* instance, void* unused, std::uint32_t flags, int x, int y);
void InfoBoxPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InfoBoxAddLine(const char* text);
// What closing the box by its system menu does: a separator goes to the log and
// the list empties; the box stays open.
void InfoBoxCloseRequest();
void CloseInfoBox();
bool InfoBoxIsOpen();
std::vector<std::string> InfoBoxLines();
// The crash reporter's form of CloseInfoBox: no locks waited for, no I/O.
void HaltInfoBox();
// Back to the start-up state: the box closed, its lines gone, the log file closed.
void RenewTrace();

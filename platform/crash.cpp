// The crash report, the map-file lookup and the crash filter. Everything here
// may run inside a signal handler: no allocation, no stdio, fixed static buffers.
#include "platform/crash.h"

#include <signal.h>

#include <cstring>

#include "os/crash.h"
#include "os/text.h"
#include "platform/app_hooks.h"
#include "platform/input.h"
#include "platform/shared_value.h"
#include "platform/tasks.h"
#include "platform/trace.h"

namespace {

// Turns a fault into a text report and shows it, naming the exception and, when a map file can be
// read, the source, function and line. CrashFilter drives the work: a one-time flag admits the
// first crash, the map lookup returns a text, the formatter joins it with the crash record in a
// static buffer, and that buffer goes to disk before hooks run and the box opens. Lookup tables
// and the lookup text are static and shared, so a later lookup overwrites an earlier result.
// Handler installation and hook registration are separate steps, and a crash without hooks still
// produces its report.
struct ExceptionNameRow {
  std::uint32_t code;
  const char* name;
};

// ExceptionName stops at the row with code 0, so that row must stay last; a row added after it
// would never be reached.
constexpr ExceptionNameRow kExceptionNames[] = {
    {0xC0000005, "ACCESS VIOLATION"},
    {0x80000002, "DATATYPE MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE STEP"},
    {0xC000008C, "ARRAY BOUNDS EXCEEDED"},
    {0xC000008D, "FLOAT DENORMAL OPERAND"},
    {0xC000008E, "FLOAT DIVIDE BY ZERO"},
    {0xC000008F, "FLOAT INEXACT RESULT"},
    {0xC0000090, "FLOAT INVALID OPERATION"},
    {0xC0000091, "FLOAT OVERFLOW"},
    {0xC0000092, "FLOAT STACK CHECK"},
    {0xC0000093, "FLOAT UNDERFLOW"},
    {0xC0000094, "INTEGER DIVIDE BY ZERO"},
    {0xC0000095, "INTEGER OVERFLOW"},
    {0xC0000096, "PRIVILEGED INSTRUCTION"},
    {0xC0000006, "IN PAGE ERROR"},
    {0xC000001D, "ILLEGAL INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE EXCEPTION"},
    {0xC00000FD, "STACK OVERFLOW"},
    {0xC0000026, "INVALID DISPOSITION"},
    {0x80000001, "GUARD PAGE VIOLATION"},
    {0xC0000008, "INVALID HANDLE"},
    {0, "UNKNOWN EXCEPTION"},
};

// Kept in one object so that RenewCrashReporter can reset flag, hooks and report with a single
// assignment.
struct CrashState {
  SharedValue<bool> once = false;  // the first crash reports; any later one only returns
  SharedValue<CrashReleaseFn> releaseSound = nullptr;
  SharedValue<CrashReleaseFn> releaseDisplay = nullptr;
  char report[kCrashReportSize] = {};
};

CrashState g;

// A bounded text builder with the few formats the report needs.
struct Text {
  char* out;
  std::size_t cap;
  std::size_t len = 0;

  // With a capacity of zero nothing is written, here or in Char, so even a null buffer is
  // acceptable then.
  Text(char* o, std::size_t c) : out(o), cap(c) {
    if (cap) out[0] = 0;
  }
  void Char(char c) {
    // Keeps one byte for the terminator: a capacity of 4 holds three characters, and further ones
    // are dropped silently. The text is terminated after each character, so it can be used at any
    // moment.
    if (len + 1 < cap) {
      out[len++] = c;
      out[len] = 0;
    }
  }
  void Str(const char* s) {
    // A null string adds nothing.
    for (; s && *s; ++s) Char(*s);
  }
  // Upper-case hexadecimal, at least eight digits.
  void Hex(std::uint64_t v) {
    char digits[16];
    int n = 0;
    // Digits come out lowest first and are printed backwards. The do loop gives zero its one
    // digit, and the padding then turns 1A2B into 00001A2B; a longer value keeps all its digits,
    // up to 16.
    do {
      digits[n++] = "0123456789ABCDEF"[v & 15];
      v >>= 4;
    } while (v);
    for (int i = n; i < 8; ++i) Char('0');
    while (n) Char(digits[--n]);
  }
  void Dec(long v) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic keeps the most negative long from overflowing.
    unsigned long u = negative ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (negative) Char('-');
    while (n) Char(digits[--n]);
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// --- The map file, read word by word from a descriptor into fixed buffers.

constexpr std::size_t kWordSize = 256;

// Peek refills the buffer when it runs dry and Next takes characters one at a time through it, so
// a word may straddle two reads.
struct WordReader {
  int fd = -1;
  char buffer[16384];
  std::size_t pos = 0;
  std::size_t len = 0;
  // Set by an end of file or a read error alike; no further read is tried until Reset.
  bool end = false;

  void Reset(int f) {
    fd = f;
    pos = len = 0;
    end = false;
  }

  // Returns the next character without consuming it; the caller advances pos. The unsigned
  // conversion keeps a byte of 0xFF distinct from the -1 that marks the end.
  int Peek() {
    if (pos == len) {
      if (end) return -1;
      const long n = os::CrashRead(fd, buffer, sizeof buffer);
      if (n <= 0) {
        end = true;
        return -1;
      }
      pos = 0;
      len = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buffer[pos]);
  }
  static bool Blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // The next blank-delimited word, cut to fit; false at the end of the file.
  bool Next(char (&word)[kWordSize], std::size_t* length = nullptr) {
    int c;
    while ((c = Peek()) >= 0 && Blank(c)) ++pos;
    if (c < 0) {
      word[0] = 0;
      if (length) *length = 0;
      return false;
    }
    std::size_t n = 0, total = 0;
    while ((c = Peek()) >= 0 && !Blank(c)) {
      // The tail of an overlong word is consumed but not stored, otherwise it would be taken for
      // the next word and shift the columns. A word of 300 characters stores 255 and reports 300.
      if (n + 1 < kWordSize) word[n++] = static_cast<char>(c);
      ++total;
      ++pos;
    }
    word[n] = 0;
    if (length) *length = total;
    return true;
  }
};

struct MapPublic {
  std::uint32_t segment;
  std::uint32_t offset;
  std::uint32_t address;
  char name[kMapNameSize];
};

// The lookup's scratch, filled afresh by every lookup: no state to reset.
MapPublic g_publics[kMapMaxPublics];
// Also receives the mapped file's name when the fault lies outside the program.
char g_block_source[kMapSourceSize];
char g_first_source[kMapSourceSize];
char g_best_source[kMapSourceSize];
char g_lookup_text[1024];

// "ssss:oooooooo": false when the word has not that shape.
bool ParseSegmentOffset(const char* word, std::size_t length, std::uint32_t* segment, std::uint32_t* offset) {
  // The shortest accepted form has four digits, the colon and one more digit. "0001:00000010"
  // gives segment 1 and offset 16. Only the colon and the length are checked: characters that are
  // not hexadecimal make their half 0 and do not cause a refusal.
  if (length < 6 || word[4] != ':') return false;
  *segment = ParseHexNumberN(word, 4);
  const std::size_t rest = length - 5 < 8 ? length - 5 : 8;
  *offset = ParseHexNumberN(word + 5, rest);
  return true;
}

// The decorated form "?Name@@..." shows as " Name".
void StoreName(char (&dst)[kMapNameSize], const char* word) {
  // A word "?AppWin@@3" is stored as " AppWin", with the leading blank that Lookup compares
  // against.
  std::size_t n = 0;
  for (; word[n] && n + 1 < kMapNameSize; ++n) dst[n] = word[n];
  dst[n] = 0;
  if (dst[0] == '?') dst[0] = ' ';
  if (char* at = std::strchr(dst, '@')) *at = 0;
}

// Walks the map once, front to back: header, public symbols, then line blocks. The publics yield
// the function name and a base address for each segment, which the line blocks need because they
// give only segment and offset. An empty result means the text did not look like a usable map.
const char* Lookup(WordReader& in, std::uintptr_t fault) {
  char w[kWordSize];
  std::size_t wl = 0;

  // The word limit stops the search early when the file is not a map at all.
  int words = 0;
  for (;; ++words) {
    if (words >= kMapMaxHeaderWords || !in.Next(w)) return "";
    if (std::strcmp(w, "Class") == 0) break;
  }
  // Each row here has four words: the one just tested and three skipped. The word "Address" in
  // first place ends the table.
  for (int rows = 0;; ++rows) {
    if (rows >= kMapMaxHeaderWords || !in.Next(w)) return "";
    if (std::strcmp(w, "Address") == 0) break;
    for (int i = 0; i < 3; ++i) in.Next(w);
  }
  // Skips the rest of the heading, so that the next word starts the first public's row.
  for (int i = 0; i < 5; ++i) in.Next(w);

  bool have_base[5] = {};
  std::uintptr_t base[5] = {};
  // Stays 0 unless AppWin is found; the map's addresses are then compared with the fault as they
  // stand.
  std::uintptr_t delta = 0;
  bool relocated = false;  // the map has " AppWin": its addresses are this run's
  int count = 0;
  bool more = false;  // a "Line" word ended the publics
  for (;;) {
    if (!in.Next(w, &wl)) break;  // a map without line numbers
    if (std::strcmp(w, "Line") == 0) {
      more = true;
      break;
    }
    // A table cut short could name the wrong function, so too many publics give up the whole
    // lookup.
    if (count >= kMapMaxPublics) return "";
    MapPublic& p = g_publics[count];
    // The marker fails the segment test below, so such a row sets no base; its name and address
    // still take part in the function search.
    if (!ParseSegmentOffset(w, wl, &p.segment, &p.offset)) p.segment = p.offset = 0xFFFFFFFFu;
    in.Next(w);
    StoreName(p.name, w);
    in.Next(w, &wl);
    p.address = ParseHexNumberN(w, wl < 8 ? wl : 8);
    // Up to two one-letter flag columns, then the object column.
    in.Next(w, &wl);
    if (wl == 1) {
      in.Next(w, &wl);
      if (wl == 1) in.Next(w, &wl);
    }
    if (p.segment <= 4) {
      // Address 00401020 at offset 20 gives base 00401000. The last public of a segment decides
      // its base.
      base[p.segment] = std::uintptr_t{p.address} - p.offset;
      have_base[p.segment] = true;
    }
    if (std::strcmp(p.name, " AppWin") == 0) {
      // The distance from the map's address to the real one. Unsigned wraparound makes it work in
      // both directions, as every use adds it back to a map address.
      delta = reinterpret_cast<std::uintptr_t>(&AppWin) - std::uintptr_t{p.address};
      relocated = true;
    }
    ++count;
  }

  // A map placed on this run describes the program's image only: a fault outside
  // it (in a library, say) names no function of ours, only where it lies.
  if (relocated && !os::AddressInProgram(fault)) {
    Text t(g_lookup_text, sizeof g_lookup_text);
    t.Str("At: ");
    t.Str(os::MappedFileAt(fault, g_block_source, sizeof g_block_source) ? g_block_source : "no file");
    t.Str("\nIn Function:  outside the program,  Line: 0");
    return g_lookup_text;
  }

  const char* function = "";
  if (count > 0) {
    int best = -1;
    std::uintptr_t best_address = 0;
    // Finds the highest public at or below the fault; the table need not be sorted, and of equal
    // addresses the first wins. When all lie above the fault, the first public is named.
    for (int i = 0; i < count; ++i) {
      const std::uintptr_t a = g_publics[i].address + delta;
      if (a <= fault && (best < 0 || a > best_address)) {
        best = i;
        best_address = a;
      }
    }
    function = g_publics[best < 0 ? 0 : best].name;
  }

  g_first_source[0] = g_best_source[0] = 0;
  long best_line = 0;
  bool have_best = false;
  std::uintptr_t best_line_address = 0;
  for (int block = 0; more && block < kMapMaxLineBlocks; ++block) {
    // Must be cleared here: only another "Line" word sets it again, and without one the loop ends.
    more = false;
    // The third word is taken as the source name, and the two words after it are skipped to reach
    // the pairs of line number and address.
    in.Next(w);
    in.Next(w);
    in.Next(w);
    os::CopyText(g_block_source, sizeof g_block_source, w);
    if (block == 0) os::CopyText(g_first_source, sizeof g_first_source, g_block_source);
    in.Next(w);
    in.Next(w);
    for (;;) {
      if (!in.Next(w)) break;
      if (std::strcmp(w, "Line") == 0) {
        more = true;
        break;
      }
      long line = 0;
      // The bound is tested before multiplying, so the number stays below 1000000000 and fits a
      // 32-bit long.
      for (const char* c = w; *c >= '0' && *c <= '9' && line < 100000000; ++c) line = line * 10 + (*c - '0');
      if (!in.Next(w, &wl)) break;
      std::uint32_t segment, offset;
      // A pair whose segment has no known base cannot be placed and is passed over.
      if (!ParseSegmentOffset(w, wl, &segment, &offset) || segment > 4 || !have_base[segment]) continue;
      const std::uintptr_t a = base[segment] + offset + delta;
      if (a <= fault && (!have_best || a > best_line_address)) {
        have_best = true;
        best_line_address = a;
        best_line = line;
        // Copied at once, because the next block overwrites g_block_source.
        os::CopyText(g_best_source, sizeof g_best_source, g_block_source);
      }
    }
  }

  Text t(g_lookup_text, sizeof g_lookup_text);
  t.Str("At: ");
  t.Str(have_best ? g_best_source : g_first_source);
  t.Str("\nIn Function:  ");
  t.Str(function);
  t.Str(",  Line: ");
  t.Dec(have_best ? best_line : 0);
  return g_lookup_text;
}

void OnCrashSignal(const os::CrashRecord& record) { CrashFilter(record); }

}  // namespace

const char* ExceptionName(std::uint32_t code) {
  for (const ExceptionNameRow& row : kExceptionNames)
    if (row.code == code || row.code == 0) return row.name;
  return "UNKNOWN EXCEPTION";
}

std::size_t FormatCrashReport(std::uint32_t code, std::uintptr_t address, const std::uintptr_t* params, int paramCount,
                              const char* map_text, char* out, std::size_t cap) {
  // The length returned is that of the text stored, so a cut report gives the cut length.
  if (!out || cap == 0) return 0;
  Text t(out, cap);
  t.Str("Exception at EIP=$");
  t.Hex(address);
  t.Str(": * ");
  t.Str(ExceptionName(code));
  t.Str(" *\n");
  t.Str(map_text ? map_text : "");
  t.Char(' ');
  // Needs both parameters: the first is zero for a read and nonzero for a write, the second is the
  // address accessed.
  if (code == os::kCrashAccessViolation && params && paramCount >= 2) {
    t.Str("while attempting to ");
    t.Str(params[0] ? "write" : "read");
    t.Str(" memory at $");
    t.Hex(params[1]);
    t.Char('\n');
  }
  return t.len;
}

namespace {
const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGTRAP: return "SIGTRAP (trap)";
    default: return "of another kind";
  }
}
}  // namespace

std::size_t FormatCrashReport(const os::CrashRecord& record, const char* map_text, char* out, std::size_t cap) {
  const std::size_t length =
      FormatCrashReport(record.code, record.address, record.params, record.paramCount, map_text, out, cap);
  if (!out || cap == 0) return 0;
  // The first part already fills the buffer, leaving no room to append.
  if (length + 1 >= cap) return length;
  // Starts on the first part's terminator and overwrites it, joining the two texts.
  Text t(out + length, cap - length);
  // Without the access line the first part ends in a blank, so the signal would otherwise continue
  // on the same line.
  if (length > 0 && out[length - 1] != '\n') t.Char('\n');
  t.Str("Signal ");
  t.Str(SignalName(record.signal));
  if (record.senderPid > 0) {
    t.Str(" sent by process ");
    t.Dec(record.senderPid);
  }
  t.Str(", in the ");
  t.Str(record.thread[0] ? record.thread : "unnamed");
  t.Str(" thread\n");
  return length + t.len;
}

std::uint32_t ParseHexNumberN(const char* text, std::size_t length) {
  // Eight digits fill the 32-bit result; a longer text is refused, not truncated. "1F" gives 31,
  // while one bad character makes the whole value 0, so callers cannot tell a bad text from a true
  // zero.
  if (!text || length < 1 || length > 8) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) return 0;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return v;
}

std::uint32_t ParseHexNumber(const char* text) {
  if (!text) return 0;
  return ParseHexNumberN(text, std::strlen(text));
}

const char* MapFileLookup(std::uintptr_t address) { return MapFileLookupAt(kCrashMapName, address); }

const char* MapFileLookupAt(const char* mapPath, std::uintptr_t address) {
  g_lookup_text[0] = 0;
  const int fd = os::CrashOpenRead(mapPath);
  if (fd < 0) return "";
  // Large buffers stay off the (alternate) stack.
  static WordReader reader;
  // The reader is static and still holds the last lookup's position and end mark.
  reader.Reset(fd);
  const char* text = Lookup(reader, address);
  os::CrashClose(fd);
  return text;
}

void InstallCrashHandler() { (void)os::InstallCrashSignals(OnCrashSignal); }

void SetCrashShutdownHooks(CrashReleaseFn sound, CrashReleaseFn display) {
  g.releaseSound.store(sound);
  g.releaseDisplay.store(display);
}

int CrashFilter(const os::CrashRecord& record) {
  // The exchange also stops recursion: a second fault, for instance inside a hook below, returns
  // here at once.
  if (g.once.exchange(true)) return 1;
  const char* map_text = MapFileLookup(record.address);
  const std::size_t length = FormatCrashReport(record, map_text, g.report, sizeof g.report);
  // The report first: whatever fails later, the file is there.
  if (!os::CrashWriteFile(kCrashLogName, g.report, length)) os::CrashWriteStderr("txerror.log: cannot be written\n");
  // The sound hook runs before the tasks are halted and the display hook after them; the box comes
  // last, with the report already on disk.
  HaltInfoBox();
  if (CrashReleaseFn f = g.releaseSound.load()) f();
  HaltInput();
  HaltTasks();
  if (CrashReleaseFn f = g.releaseDisplay.load()) f();
  // Archives and files are left to the process's end: closing them frees memory,
  // which a handler must not do.
  os::ShowCrashBox(g.report, kCrashCaption);
  return 1;
}

void RenewCrashReporter() { g = CrashState{}; }

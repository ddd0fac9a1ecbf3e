// Crash signals: handlers on an alternate stack turn a fault into a crash record
// with an exception code of our own, call the reporter once, then let the
// signal's default action end the process, so its exit status tells the crash.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

// Exception codes of a crash record.
enum CrashCode : std::uint32_t {
  kCrashAccessViolation = 0xC0000005,
  kCrashMisalignment = 0x80000002,
  kCrashBreakpoint = 0x80000003,
  kCrashSingleStep = 0x80000004,
  kCrashArrayBounds = 0xC000008C,
  kCrashFloatDenormal = 0xC000008D,
  kCrashFloatDivide = 0xC000008E,
  kCrashFloatInexact = 0xC000008F,
  kCrashFloatInvalid = 0xC0000090,
  kCrashFloatOverflow = 0xC0000091,
  kCrashFloatStack = 0xC0000092,
  kCrashFloatUnderflow = 0xC0000093,
  kCrashIntegerDivide = 0xC0000094,
  kCrashIntegerOverflow = 0xC0000095,
  kCrashPrivileged = 0xC0000096,
  kCrashInPage = 0xC0000006,
  kCrashIllegalInstruction = 0xC000001D,
  kCrashNoncontinuable = 0xC0000025,
  kCrashStackOverflow = 0xC00000FD,
  kCrashInvalidDisposition = 0xC0000026,
  kCrashGuardPage = 0x80000001,
  kCrashInvalidHandle = 0xC0000008,
};

struct CrashRecord {
  std::uint32_t code;
  std::uintptr_t address;  // the faulting instruction
  // An access violation: [0] 1 for a write, 0 for a read; [1] the address touched.
  std::uintptr_t params[2];
  int paramCount;
  int signal;
  bool mainThread;  // the fault happened on the main thread
  int senderPid;    // another process that sent the signal, or 0
  char thread[16];  // "main", "timer", "sound", "task", or the thread's own name
};

// The names of the game's own threads, given by each as it starts.
constexpr const char* kTimerThreadName = "trx timer";
constexpr const char* kTaskThreadName = "trx task";
// Names the calling thread (at most 15 characters are kept).
void NameThisThread(const char* name);

// The reporter. It runs inside a signal handler: only calls that are safe there
// are sure to work.
using CrashHandlerFn = void (*)(const CrashRecord& record);

// Installs the handlers (segmentation fault, bus error, floating-point error,
// illegal instruction, abort, trap) and an alternate stack for this thread.
// The handler runs at most once per process; a second faulting thread waits
// for the first report to end the process. Returns false when it failed.
[[nodiscard]] bool InstallCrashSignals(CrashHandlerFn handler);
// Puts the default actions back (tests).
void RemoveCrashSignals();
// Gives the calling thread an alternate stack so a stack overflow there is
// still reported; each thread of ours calls it once at its start.
void PrepareThreadForCrashes();

// The crash record's code for a signal and its si_code (and the fault's
// distance from the stack pointer for a segmentation fault).
std::uint32_t CrashCodeForSignal(int signal, int si_code, bool near_stack_pointer);

// Calls that are safe in a signal handler, for the report: a whole file
// written, and a file read in pieces (descriptor, or -1).
[[nodiscard]] bool CrashWriteFile(const char* name, const char* data, std::size_t size);
int CrashOpenRead(const char* name);
long CrashRead(int fd, void* dst, std::size_t size);
void CrashClose(int fd);
// Text on standard error.
void CrashWriteStderr(const char* text);

// The report's box, shown by a fresh start of this program that shares no
// display connection and no lock with this one (a box shown from inside the
// crash waits for ever on a display lock the interrupted code holds); this
// process does not wait for it. Without a display, or when no process can be
// started, the text goes to standard error. Safe in a signal handler.
void ShowCrashBox(const char* text, const char* caption);

// Whether the address lies in the program's own image (its code and data).
bool AddressInProgram(std::uintptr_t address);
// The file mapped at the address (a shared library, say), read from the
// process's map; false when no file is mapped there. Safe in a signal handler.
bool MappedFileAt(std::uintptr_t address, char* out, std::size_t cap);

}  // namespace os

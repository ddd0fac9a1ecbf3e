// Crash signal handlers on an alternate stack, with async-signal-safe file calls.
#include "os/crash.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "os/files.h"
#include "os/process.h"

namespace os {

void NameThisThread(const char* name) { (void)::prctl(PR_SET_NAME, name ? name : "", 0, 0, 0); }

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
// Room for the report, a message box and a map lookup, beyond a blown stack.
constexpr std::size_t kAltStackSize = 256 * 1024;
// A fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t kStackSlack = 64 * 1024;

std::atomic<CrashHandlerFn> g_handler{nullptr};
std::atomic<long> g_reporting_thread{0};
thread_local bool t_has_alt_stack = false;

long ThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

void Default(int sig) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

void Reraise(int sig) {
  Default(sig);
  ::raise(sig);
  // Pending while the handler runs; unblocked, the default action ends the process here.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// A signal sent with kill() or sigqueue() carries its sender in place of a
// faulting address; abort() sends one to its own process.
bool SentByAnotherProcess(const siginfo_t* info) { return info->si_code <= 0 && info->si_pid != ::getpid(); }

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

void FillThread(CrashRecord& r) {
  char name[17] = {};
  (void)::prctl(PR_GET_NAME, name, 0, 0, 0);
  const char* role = r.mainThread                         ? "main"
                     : StartsWith(name, kTimerThreadName) ? "timer"
                     : StartsWith(name, "SDLAudio")       ? "sound"
                     : StartsWith(name, kTaskThreadName)  ? "task"
                                                          : name;
  std::size_t n = 0;
  for (; role[n] && n + 1 < sizeof r.thread; ++n) r.thread[n] = role[n];
  r.thread[n] = 0;
}

void FillFromContext(CrashRecord& r, const siginfo_t* info, void* context) {
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
  std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(info->si_addr);
  std::uintptr_t sp = 0;
  bool write = false;
#if defined(__x86_64__)
  if (uc) {
    pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
  }
#elif defined(__aarch64__)
  if (uc) {
    pc = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
    sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
  }
#else
  (void)uc;
#endif
  const bool sent = SentByAnotherProcess(info);
  if (sent) r.senderPid = static_cast<int>(info->si_pid);
  const std::uintptr_t touched = sent ? 0 : reinterpret_cast<std::uintptr_t>(info->si_addr);
  bool near_sp = false;
  if (r.signal == SIGSEGV && sp != 0 && !sent) {
    const std::uintptr_t d = touched > sp ? touched - sp : sp - touched;
    near_sp = d < kStackSlack;
  }
  r.code = CrashCodeForSignal(r.signal, info->si_code, near_sp);
  r.address = pc;
  // Only a fault the processor raised (si_code > 0) has an address it touched.
  if (r.code == kCrashAccessViolation && info->si_code > 0) {
    r.params[0] = write ? 1 : 0;
    r.params[1] = touched;
    r.paramCount = 2;
  }
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  const long self = ThreadId();
  long expected = 0;
  if (!g_reporting_thread.compare_exchange_strong(expected, self)) {
    if (expected == self) {
      // A fault inside the report itself: give up on it.
      Reraise(sig);
      return;
    }
    // Another thread is reporting; it ends the process.
    for (;;) ::pause();
  }
  CrashRecord r{};
  r.signal = sig;
  r.mainThread = IsMainThread();
  FillThread(r);
  FillFromContext(r, info, context);
  if (CrashHandlerFn h = g_handler.load()) h(r);
  Reraise(sig);
}

bool InstallAltStack() {
  if (t_has_alt_stack) return true;
  void* mem = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return false;
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = mem;
  ss.ss_size = kAltStackSize;
  if (::sigaltstack(&ss, nullptr) != 0) {
    ::munmap(mem, kAltStackSize);
    return false;
  }
  // The stack outlives the thread by design: a thread's exit does not unmap it,
  // and one stack per thread of ours is a small, bounded cost.
  t_has_alt_stack = true;
  return true;
}

}  // namespace

// A signal without a fault of its own (raised or sent: si_code <= 0), or with a code
// not known here, gets the general name of its kind; the report's signal line tells
// which signal it was.
std::uint32_t CrashCodeForSignal(int signal, int si_code, bool near_stack_pointer) {
  switch (signal) {
    case SIGSEGV: return near_stack_pointer ? kCrashStackOverflow : kCrashAccessViolation;
    case SIGBUS:
      return si_code <= 0 ? kCrashAccessViolation : si_code == BUS_ADRALN ? kCrashMisalignment : kCrashInPage;
    case SIGFPE:
      switch (si_code) {
        case FPE_INTDIV: return kCrashIntegerDivide;
        case FPE_INTOVF: return kCrashIntegerOverflow;
        case FPE_FLTDIV: return kCrashFloatDivide;
        case FPE_FLTOVF: return kCrashFloatOverflow;
        case FPE_FLTUND: return kCrashFloatUnderflow;
        case FPE_FLTRES: return kCrashFloatInexact;
        case FPE_FLTINV: return kCrashFloatInvalid;
        case FPE_FLTSUB: return kCrashArrayBounds;
        default: return kCrashFloatInvalid;
      }
    case SIGILL: return (si_code == ILL_PRVOPC || si_code == ILL_PRVREG) ? kCrashPrivileged : kCrashIllegalInstruction;
    case SIGTRAP: return si_code == TRAP_TRACE ? kCrashSingleStep : kCrashBreakpoint;
    case SIGABRT: return kCrashNoncontinuable;  // the program stopped itself: it cannot go on
    default: return 0;
  }
}

bool InstallCrashSignals(CrashHandlerFn handler) {
  if (!handler) return false;
  g_handler.store(handler);
  bool ok = InstallAltStack();
  for (int sig : kSignals) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    // Other crash signals wait while a report is written.
    for (int other : kSignals)
      if (other != sig) sigaddset(&sa.sa_mask, other);
    if (::sigaction(sig, &sa, nullptr) != 0) ok = false;
  }
  return ok;
}

void RemoveCrashSignals() {
  for (int sig : kSignals) Default(sig);
  g_handler.store(nullptr);
  g_reporting_thread.store(0);
}

void PrepareThreadForCrashes() { InstallAltStack(); }

bool CrashWriteFile(const char* name, const char* data, std::size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

int CrashOpenRead(const char* name) { return OpenRegularFile(name, O_RDONLY); }

long CrashRead(int fd, void* dst, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, dst, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

void CrashClose(int fd) {
  if (fd >= 0) ::close(fd);
}

// The linker's marks of the program's own image, its first byte and its end.
extern "C" char __executable_start;
extern "C" char _end;

bool AddressInProgram(std::uintptr_t address) {
  return address >= reinterpret_cast<std::uintptr_t>(&__executable_start) &&
         address < reinterpret_cast<std::uintptr_t>(&_end);
}

bool MappedFileAt(std::uintptr_t address, char* out, std::size_t cap) {
  if (!out || cap == 0) return false;
  out[0] = 0;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Line by line, "start-end perms offset device inode path", in fixed buffers.
  static char chunk[4096];
  static char line[1024];
  std::size_t used = 0;
  bool found = false;
  auto parse = [&]() {
    line[used] = 0;
    char* p = line;
    auto hex = [&p]() {
      std::uintptr_t v = 0;
      for (;; ++p) {
        const char c = *p;
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return v;
        v = v << 4 | static_cast<std::uintptr_t>(d);
      }
    };
    const std::uintptr_t start = hex();
    if (*p != '-') return;
    ++p;
    const std::uintptr_t end = hex();
    if (address < start || address >= end) return;
    for (int field = 0; field < 4 && *p; ++field) {  // perms, offset, device, inode
      while (*p == ' ') ++p;
      while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    if (*p != '/') return;
    std::size_t n = 0;
    for (; p[n] && p[n] != '\n' && n + 1 < cap; ++n) out[n] = p[n];
    out[n] = 0;
    found = true;
  };
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got && !found; ++i) {
      if (chunk[i] == '\n') {
        parse();
        used = 0;
      } else if (used + 1 < sizeof line) {
        line[used++] = chunk[i];
      }
    }
    if (found) break;
  }
  if (!found && used) parse();
  ::close(fd);
  return found;
}

void CrashWriteStderr(const char* text) {
  if (!text) return;
  std::size_t len = std::strlen(text);
  while (len > 0) {
    const ssize_t n = ::write(2, text, len);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    len -= static_cast<std::size_t>(n);
  }
}

}  // namespace os

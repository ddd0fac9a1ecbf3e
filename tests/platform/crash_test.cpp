// The crash report's text, the map-file lookup, the filter, and real crashes in a child.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "os/crash.h"
#include "os/null/null_message_box.h"
#include "platform/app_hooks.h"
#include "platform/crash.h"
#include "platform/input.h"
#include "platform/tasks.h"
#include "probe_process.h"
#include "support/xvfb_screen.h"

namespace {

// Checks crash reporting from its smallest parts up to whole processes. The first tests feed fixed
// codes, signals and hand-written map files to the formatter and the lookup, and one calls the
// filter directly with a made-up record. The child tests then start a probe program that really
// crashes, or is sent a signal, and read the log it leaves in its own directory as well as how it
// ended. The map file joins the two halves: the lookup finds it in the current directory, so the
// fixture changes directory and the child tests copy the map or go without one.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The parameters are put in a two-element array, but only count says how many of them are valid.
// The returned length is checked against the text on each call, so the table below need not list
// lengths.
std::string Format(std::uint32_t code, std::uintptr_t address, std::uintptr_t p0, std::uintptr_t p1, int count,
                   const char* map) {
  const std::uintptr_t params[2] = {p0, p1};
  char out[kCrashReportSize];
  const std::size_t n = FormatCrashReport(code, address, params, count, map, out, sizeof out);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

// For an access violation with two parameters, p0 chooses the verb (1 is write, 0 is read) and p1
// is the address touched. The report's own address is padded to eight hex digits, but a longer one
// such as 7F0012345678 is printed in full.
TEST(CrashReport, TextByExceptionAndAccess) {
  const struct {
    std::uint32_t code;
    std::uintptr_t address, p0, p1;
    int count;
    const char* map;
    std::string expected;
  } cases[] = {
      {0xC0000094, 0x401234, 0, 0, 0, "", "Exception at EIP=$00401234: * INTEGER DIVIDE BY ZERO *\n "},
      {0x12345678, 0x10, 0, 0, 0, "", "Exception at EIP=$00000010: * UNKNOWN EXCEPTION *\n "},
      {os::kCrashNoncontinuable, 0x10, 0, 0, 0, "", "Exception at EIP=$00000010: * NONCONTINUABLE EXCEPTION *\n "},
      {0xC0000005, 0x401000, 1, 0, 2, "",
       "Exception at EIP=$00401000: * ACCESS VIOLATION *\n while attempting to write memory at $00000000\n"},
      {0xC0000005, 0x401000, 0, 0x1C, 2, "",
       "Exception at EIP=$00401000: * ACCESS VIOLATION *\n while attempting to read memory at $0000001C\n"},
      {0xC00000FD, 0x7F0012345678, 0, 0, 0, "At: a.cpp\nIn Function:   F,  Line: 3",
       "Exception at EIP=$7F0012345678: * STACK OVERFLOW *\nAt: a.cpp\nIn Function:   F,  Line: 3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.code, c.address, c.p0, c.p1, c.count, c.map), c.expected);
  // Twenty bytes leave room for 19 characters and the terminator, which ends the text just after
  // the first digit of the address. The returned length is that of the cut text. The parameters
  // may be null here because the count is 0.
  char small[20];
  EXPECT_EQ(FormatCrashReport(0xC0000094, 0, nullptr, 0, "", small, sizeof small), 19u);
  EXPECT_STREQ(small, "Exception at EIP=$0");
}

TEST(CrashReport, ExceptionNames) {
  const struct {
    std::uint32_t code;
    const char* name;
  } cases[] = {
      {0xC0000005, "ACCESS VIOLATION"},
      {0x80000002, "DATATYPE MISALIGNMENT"},
      {0x80000003, "BREAKPOINT"},
      {0xC000008E, "FLOAT DIVIDE BY ZERO"},
      {0xC0000094, "INTEGER DIVIDE BY ZERO"},
      {0xC00000FD, "STACK OVERFLOW"},
      {0xC0000008, "INVALID HANDLE"},
      {0, "UNKNOWN EXCEPTION"},
      {0xFFFFFFFF, "UNKNOWN EXCEPTION"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ExceptionName(c.code), c.name) << std::hex << c.code;
}

TEST(CrashReport, SignalsMapToExceptionCodes) {
  const struct {
    int signal, code;
    // SIGSEGV with SEGV_MAPERR is an access violation when this is false and a stack overflow when
    // it is true, so the signal and its code alone do not settle that case.
    bool near_sp;
    std::uint32_t expected;
  } cases[] = {
      {SIGFPE, FPE_INTDIV, false, os::kCrashIntegerDivide},
      {SIGFPE, FPE_FLTDIV, false, os::kCrashFloatDivide},
      {SIGFPE, FPE_INTOVF, false, os::kCrashIntegerOverflow},
      {SIGSEGV, SEGV_MAPERR, false, os::kCrashAccessViolation},
      {SIGSEGV, SEGV_MAPERR, true, os::kCrashStackOverflow},
      {SIGBUS, BUS_ADRALN, false, os::kCrashMisalignment},
      {SIGILL, ILL_ILLOPC, false, os::kCrashIllegalInstruction},
      {SIGILL, ILL_PRVOPC, false, os::kCrashPrivileged},
      {SIGTRAP, TRAP_BRKPT, false, os::kCrashBreakpoint},
      {SIGTRAP, TRAP_TRACE, false, os::kCrashSingleStep},
      // Raised or sent, not faulted: the general name of the signal's kind.
      {SIGABRT, SI_TKILL, false, os::kCrashNoncontinuable},
      {SIGABRT, SI_USER, false, os::kCrashNoncontinuable},
      {SIGFPE, SI_USER, false, os::kCrashFloatInvalid},
      {SIGBUS, SI_USER, false, os::kCrashAccessViolation},
      {SIGBUS, BUS_ADRERR, false, os::kCrashInPage},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::CrashCodeForSignal(c.signal, c.code, c.near_sp), c.expected) << c.signal << "/" << c.code;
}

// Zero is also the answer for text that is not a number: the empty string, a foreign character as
// in 12x4, and more than eight digits, even when the digits themselves are only 000000001. Letters
// are accepted in either case.
TEST(CrashReport, ParseHexNumber) {
  const struct {
    const char* text;
    std::uint32_t value;
  } cases[] = {{"0001", 1}, {"0000001f", 31},  {"0000001F", 31}, {"000000001", 0},
               {"", 0},     {"FFFFFFFF", ~0u}, {"a", 10},        {"12x4", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseHexNumber(c.text), c.value) << c.text;
}

class MapLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = probe::FreshDir("maplookup");
    // Saved before the directory changes, because TearDown needs it to return.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The process leaves the directory before it is removed; otherwise later tests would run with
    // a current directory that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // Opening the stream truncates the file, so a second call replaces the map. The temporary stream
  // is closed at the end of the statement, which puts the whole text in the file before a lookup
  // reads it.
  static void WriteMap(const std::string& text) { std::ofstream(kCrashMapName) << text; }
  std::filesystem::path dir_, old_;
};

// The lookup finds its way by words in this text: it needs Class from the section table, and then
// Address from the heading of the publics, before it reads any names. The publics must therefore
// follow directly after this header.
const char* kHeader =
    " Test\n\n Timestamp is 3a1b2c3d (Mon Jan 01 00:00:00 2001)\n\n Preferred load address is 00400000\n\n"
    " Start         Length     Name                   Class\n"
    " 0001:00000000 00001000H .text                   CODE\n"
    " 0003:00000000 00000100H .data                   DATA\n\n"
    "  Address         Publics by Value              Rva+Base       Lib:Object\n\n";

// The third column holds the absolute address that lookups compare with. The rows differ on
// purpose: the f and i flags may be present or absent, and _plain has no decoration to strip.
const char* kPublics =
    " 0001:00000000       ?First@@YAXXZ              00401000 f   a.obj\n"
    " 0001:00000100       ?Second@@YAXH@Z            00401100 f i b.obj\n"
    " 0001:00000200       _plain                     00401200     c.obj\n";

const char* kLines =
    "\n Line numbers for .\\a.obj(a.cpp) segment .text\n\n"
    "    10 0001:00000000    11 0001:00000010\n"
    "\n Line numbers for .\\b.obj(b.cpp) segment .text\n\n"
    "    20 0001:00000100    25 0001:00000180\n";

TEST_F(MapLookup, NamesFunctionAndLine) {
  WriteMap(std::string(kHeader) + kPublics + kLines);
  const struct {
    std::uintptr_t address;
    const char* expected;
  } cases[] = {
      {0x401185, "At: .\\b.obj(b.cpp)\nIn Function:   Second,  Line: 25"},
      {0x401005, "At: .\\a.obj(a.cpp)\nIn Function:   First,  Line: 10"},
      {0x401100, "At: .\\b.obj(b.cpp)\nIn Function:   Second,  Line: 20"},
      {0x401250, "At: .\\b.obj(b.cpp)\nIn Function:  _plain,  Line: 25"},
      // Below every public: the first public, no line, the first block's source.
      {0x400000, "At: .\\a.obj(a.cpp)\nIn Function:   First,  Line: 0"},
  };
  for (const auto& c : cases) EXPECT_STREQ(MapFileLookup(c.address), c.expected) << std::hex << c.address;
}

TEST_F(MapLookup, RelocatesThroughTheMainWindowVariable) {
  const std::string anchor = " 0003:00000010       ?AppWin@@3PAUHWND__@@A     00403010     main.obj\n";
  WriteMap(std::string(kHeader) + kPublics + anchor + kLines);
  const std::uintptr_t delta = reinterpret_cast<std::uintptr_t>(&AppWin) - 0x403010;
  EXPECT_STREQ(MapFileLookup(0x401104 + delta), "At: .\\b.obj(b.cpp)\nIn Function:   Second,  Line: 20");
  EXPECT_STREQ(MapFileLookup(0x401012 + delta), "At: .\\a.obj(a.cpp)\nIn Function:   First,  Line: 11");
}

TEST_F(MapLookup, MissingOrMalformedMapsGiveNothing) {
  EXPECT_STREQ(MapFileLookup(0x401000), "") << "no map";
  // Three hundred words without Class: the search gives up after 200, so a file that is no map
  // cannot hold up a crash report for long.
  std::string words;
  for (int i = 0; i < 300; ++i) words += "word ";
  WriteMap(words);
  EXPECT_STREQ(MapFileLookup(0x401000), "") << "no Class within 200 words";
  // Class is present here, so the first search succeeds and the limit on section rows is the one
  // reached.
  std::string rows = " Start Length Name Class\n";
  for (int i = 0; i < 201; ++i) rows += " 0001:00000000 00001000H .text CODE\n";
  WriteMap(rows);
  EXPECT_STREQ(MapFileLookup(0x401000), "") << "no Address within 200 rows";
  WriteMap("");
  EXPECT_STREQ(MapFileLookup(0x401000), "");
}

TEST_F(MapLookup, NamesAreCutAndAMapMayLackLineNumbers) {
  const std::string long_name(100, 'n');
  WriteMap(std::string(kHeader) + " 0001:00000000 ?" + long_name + "@@Z 00401000 f x.obj\n" +
           " 0001:00000010 ?Short@Tail 00401010 f x.obj\n");
  // The 100-letter name is cut to 62 characters, and a name ends at its first @, so Short@Tail
  // becomes Short. Without line blocks the source stays empty and the line is 0, but the function
  // is still named.
  EXPECT_EQ(std::string(MapFileLookup(0x401001)), "At: \nIn Function:   " + std::string(62, 'n') + ",  Line: 0");
  EXPECT_STREQ(MapFileLookup(0x401011), "At: \nIn Function:   Short,  Line: 0");
}

// Counters at namespace scope, so that the hooks can be lambdas without captures.
int g_sound_releases, g_display_releases;

TEST_F(MapLookup, TheFilterWritesTheLogShowsTheBoxOnceAndStopsTheTasks) {
  // The filter also stops the tasks, so the task layer must be running first for the ready and
  // paused checks below to mean something.
  ASSERT_EQ(InitTasks(), 0);
  g_sound_releases = g_display_releases = 0;
  SetCrashShutdownHooks([] { ++g_sound_releases; }, [] { ++g_display_releases; });
  os::null::RenewMessageBoxes();
  os::CrashRecord r{};
  r.code = os::kCrashAccessViolation;
  r.address = 0x401005;
  // The first parameter means a write and the second is the address, which gives the "write memory
  // at $00000000" part of the expected text.
  r.params[0] = 1;
  r.params[1] = 0;
  r.paramCount = 2;
  r.signal = SIGSEGV;
  r.mainThread = true;
  std::strcpy(r.thread, "main");
  WriteMap(std::string(kHeader) + kPublics + kLines);
  EXPECT_EQ(CrashFilter(r), 1);
  const std::string expected =
      "Exception at EIP=$00401005: * ACCESS VIOLATION *\nAt: .\\a.obj(a.cpp)\nIn Function:   First,  Line: 10 "
      "while attempting to write memory at $00000000\nSignal SIGSEGV (segmentation fault), in the main thread\n";
  EXPECT_EQ(ReadFile(kCrashLogName), expected);
  const auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "TRANDOLUX Error");
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].style.icon, os::BoxIcon::Exclamation);
  EXPECT_TRUE(boxes[0].style.topmost);
  EXPECT_EQ(g_sound_releases, 1);
  EXPECT_EQ(g_display_releases, 1);
  EXPECT_EQ(TaskLayer.TasksReady.load(), 0u);
  EXPECT_EQ(TaskLayer.TasksPaused.load(), 1u);
  // Once per process: a second fault gets no second report.
  std::filesystem::remove(kCrashLogName);
  // The old log has been removed and the recorded boxes taken, so any log or box found now could
  // only come from this second call. The return value is still 1.
  EXPECT_EQ(CrashFilter(r), 1);
  EXPECT_FALSE(std::filesystem::exists(kCrashLogName));
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
  // The one-report limit and the stopped tasks last as long as the process, so they are reset for
  // tests that run after this one.
  RenewCrashReporter();
  RenewTasks();
  RenewInput();
}

// The 1-based line of the crash probe's source that holds the text, 0 when none does.
int ProbeSourceLine(const std::string& text) {
  const auto source = std::filesystem::path(TRX_TEST_SOURCE_DIR) / "crash_probe" / "crash_probe.cpp";
  std::ifstream f(source);
  std::string line;
  // The first line containing the text wins, so a search text must not appear earlier in the
  // probe's source than on the line that faults.
  for (int n = 1; std::getline(f, line); ++n)
    if (line.find(text) != std::string::npos) return n;
  return 0;
}

TEST(CrashInChild, ReportsNamesAndEndsWithTheSignal) {
  ASSERT_FALSE(probe::ProbePath().empty());
  const std::filesystem::path map = std::filesystem::path(probe::ProbePath()).parent_path() / kCrashMapName;
  ASSERT_TRUE(std::filesystem::exists(map)) << "the build writes the probe's map";
  const struct {
    const char* mode;
    int signal;
    const char* name;
    const char* function;  // "" when the fault is not in a function of ours
    // Text the log must contain. When it is empty, the search for it succeeds trivially, and the
    // log is instead checked for having no "while attempting" part.
    const char* extra;
    const char* line;  // the probe's source text of the faulting line, "" to skip
    const char* signalLine;
  } cases[] = {
      {"divide", SIGFPE, "INTEGER DIVIDE BY ZERO", " CrashProbeDivide,", "", "return a / b;",
       "Signal SIGFPE (arithmetic error), in the main thread\n"},
      {"write0", SIGSEGV, "ACCESS VIOLATION", " CrashProbeWriteNull,",
       "while attempting to write memory at $00000000\n", "*p = 1;",
       "Signal SIGSEGV (segmentation fault), in the main thread\n"},
      {"stack", SIGSEGV, "STACK OVERFLOW", " CrashProbeRecurse,", "", "", "in the main thread\n"},
      {"abort", SIGABRT, "NONCONTINUABLE EXCEPTION", "", "", "", "Signal SIGABRT (abort), in the main thread\n"},
      {"raise", SIGSEGV, "ACCESS VIOLATION", "", "", "", "Signal SIGSEGV (segmentation fault), in the main thread\n"},
      {"thread", SIGFPE, "INTEGER DIVIDE BY ZERO", " CrashProbeDivide,", "", "return a / b;", "Signal SIGFPE"},
      {"timer", SIGFPE, "INTEGER DIVIDE BY ZERO", " CrashProbeDivide,", "", "", "in the timer thread\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto dir = probe::FreshDir(std::string("crash_") + c.mode);
    // The lookup opens the map by its bare name, so the probe's own map has to lie in the
    // directory it runs in, next to where its log is written.
    std::filesystem::copy_file(map, dir / kCrashMapName);
    probe::Child child = probe::Start(c.mode, dir, false);
    ASSERT_GT(child.pid, 0);
    std::string err;
    const int status = probe::Wait(child, nullptr, &err);
    // The child has to die from the signal itself. An ordinary exit with an error status would
    // hide the crash from whoever started the program.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << err;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    const std::string log = ReadFile(dir / kCrashLogName);
    EXPECT_EQ(log.rfind("Exception at EIP=$", 0), 0u) << log;
    EXPECT_NE(log.find(std::string("* ") + c.name + " *\n"), std::string::npos) << log;
    // The function texts begin with a space because a decorated name is printed with one more
    // space than a plain one. With an empty function only the label is required.
    EXPECT_NE(log.find(std::string("In Function:  ") + c.function), std::string::npos) << log;
    EXPECT_NE(log.find(c.extra), std::string::npos) << log;
    // Only a fault names the address it touched.
    if (!*c.extra) { EXPECT_EQ(log.find("while attempting"), std::string::npos) << log; }
    EXPECT_NE(log.find(c.signalLine), std::string::npos) << log;
    // In these cases the signal comes from the process itself, including abort and raise, so no
    // sender may be named.
    EXPECT_EQ(log.find("sent by process"), std::string::npos) << log;
    if (*c.line) {
      // The line of the faulting instruction itself, not where its function starts.
      EXPECT_NE(log.find("crash_probe.cpp)\n"), std::string::npos) << log;
      EXPECT_NE(log.find(",  Line: " + std::to_string(ProbeSourceLine(c.line)) + " "), std::string::npos) << log;
    }
    // No display here: the box's text goes to standard error.
    EXPECT_NE(err.find("TRANDOLUX Error"), std::string::npos) << err;
    EXPECT_NE(err.find(log), std::string::npos) << err;
    std::filesystem::remove_all(dir);
  }
}

// A signal another process sends names that process, not an address it never
// touched, and still ends the program with that signal.
TEST(CrashInChild, ASignalSentByAnotherProcessNamesItsSender) {
  ASSERT_FALSE(probe::ProbePath().empty());
  const struct {
    int signal;
    const char* name;  // the closest the report knows: nothing faulted
    const char* line;
  } cases[] = {
      {SIGSEGV, "ACCESS VIOLATION", "Signal SIGSEGV (segmentation fault) sent by process "},
      {SIGBUS, "ACCESS VIOLATION", "Signal SIGBUS (bus error) sent by process "},
      {SIGFPE, "FLOAT INVALID OPERATION", "Signal SIGFPE (arithmetic error) sent by process "},
      {SIGABRT, "NONCONTINUABLE EXCEPTION", "Signal SIGABRT (abort) sent by process "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto dir = probe::FreshDir("crash_sent");
    probe::Child child = probe::Start("wait", dir, false);
    ASSERT_GT(child.pid, 0);
    char ready[8] = {};
    // Blocks until the probe writes to its standard output, so the signal is not sent before the
    // probe has got that far. A probe that ends early gives 0 bytes and fails here.
    ASSERT_GT(::read(child.stdout_fd, ready, 6), 0);
    ::kill(child.pid, c.signal);
    std::string err;
    const int status = probe::Wait(child, nullptr, &err);
    ASSERT_TRUE(WIFSIGNALED(status)) << err;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    const std::string log = ReadFile(dir / kCrashLogName);
    EXPECT_EQ(log.rfind("Exception at EIP=$", 0), 0u) << log;
    EXPECT_NE(log.find(std::string("* ") + c.name + " *\n"), std::string::npos) << log;
    // This test process sends the signal, so its own process id must be the one in the report.
    EXPECT_NE(log.find(std::string(c.line) + std::to_string(::getpid()) + ", in the main thread\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("while attempting"), std::string::npos) << log;
    std::filesystem::remove_all(dir);
  }
}

// With a map placed on this run, an address in a library names no function of
// ours but the library it lies in; one in the program still names its function.
TEST_F(MapLookup, AnAddressOutsideTheProgramNamesTheLibraryItLiesIn) {
  // AppWin is the only public in this map, so a plain search for the nearest name would answer
  // AppWin for any address. The library address below must therefore be recognised as lying
  // outside the program before names are compared.
  WriteMap(std::string(kHeader) + " 0002:00000000       ?AppWin@@3PAUHWND__@@A 00403000     a.obj\n" + kLines);
  void* libc = dlsym(RTLD_DEFAULT, "gnu_get_libc_version");
  ASSERT_NE(libc, nullptr);
  const std::string outside = MapFileLookup(reinterpret_cast<std::uintptr_t>(libc));
  EXPECT_EQ(outside.rfind("At: /", 0), 0u) << outside;
  EXPECT_NE(outside.find("libc.so"), std::string::npos) << outside;
  EXPECT_NE(outside.find("\nIn Function:  outside the program,  Line: 0"), std::string::npos) << outside;
  EXPECT_EQ(outside.find("AppWin"), std::string::npos) << outside;
  // Nowhere mapped at all.
  const std::string nowhere = MapFileLookup(0x10);
  EXPECT_EQ(nowhere, "At: no file\nIn Function:  outside the program,  Line: 0");
  // Inside the image the nearest public below still answers.
  const std::string inside = MapFileLookup(reinterpret_cast<std::uintptr_t>(&AppWin));
  EXPECT_NE(inside.find("In Function:   AppWin,"), std::string::npos) << inside;
}

// The processes started to show a crash box for a run in `dir`.
std::vector<pid_t> CrashBoxesIn(const std::filesystem::path& dir) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* e = readdir(proc)) {
    // Entries that are not process numbers, such as "self", convert to 0 and are skipped.
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::error_code ec;
    const std::string proc_dir = std::string("/proc/") + e->d_name;
    // A process may end during the walk or belong to another user. Reading its link then sets ec
    // instead of throwing, and the process is passed over.
    if (std::filesystem::read_symlink(proc_dir + "/cwd", ec) != dir || ec) continue;
    // The kernel shows the environment a process was started with, so this finds programs started
    // with the report's text in that variable.
    if (ReadFile(proc_dir + "/environ").find("TRX_CRASH_BOX_TEXT=Exception at") != std::string::npos)
      found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// A fault while another thread holds the display's lock: a box shown from inside
// the crash would wait for that lock for ever. The report is written, the box
// comes up from a fresh start of the program, and the crashed one ends.
TEST(CrashInChild, ADisplayLockHeldElsewhereStopsNeitherTheReportNorTheEnd) {
  if (!test_support::PathExists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
  test_support::XvfbScreen x;
  // The display number, from 500 to 899, depends on the process id, so that test runs side by side
  // are unlikely to ask for the same one.
  ASSERT_TRUE(x.Start(500 + int(::getpid() % 400))) << "the X server did not start";
  const auto dir = probe::FreshDir("crash_xlocked");
  probe::Child child = probe::Start("xlocked", dir, false);
  ASSERT_GT(child.pid, 0);
  int status = 0;
  bool ended = false;
  // Polls without blocking for about 30 seconds (300 times 100 ms), so that a process stuck on the
  // display's lock becomes a failed test and not a test that never ends.
  for (int i = 0; i < 300 && !ended; ++i) {
    if (::waitpid(child.pid, &status, WNOHANG) == child.pid)
      ended = true;
    else
      ::usleep(100 * 1000);
  }
  // A stuck child is killed and reaped, but ended stays false, so the assertion further down still
  // reports the hang.
  if (!ended) {
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
  }
  std::vector<pid_t> boxes;
  // The box belongs to a separate process that may still be starting when the crashed one is gone,
  // so it is given up to about five seconds to appear.
  for (int i = 0; i < 50 && boxes.empty(); ++i) {
    boxes = CrashBoxesIn(dir);
    if (boxes.empty()) ::usleep(100 * 1000);
  }
  // Nobody will answer the box, so its process is ended here.
  for (pid_t pid : boxes) ::kill(pid, SIGKILL);
  ::close(child.stdout_fd);
  ::close(child.stderr_fd);
  // The server is stopped before the assertions, because a failing ASSERT returns from the test at
  // once and would skip cleanup placed after it.
  x.Stop();
  ASSERT_TRUE(ended) << "the crashed process hung";
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGFPE);
  EXPECT_NE(ReadFile(dir / kCrashLogName).find("* INTEGER DIVIDE BY ZERO *"), std::string::npos);
  EXPECT_FALSE(boxes.empty()) << "no fresh start shows the box";
  std::filesystem::remove_all(dir);
}

}  // namespace

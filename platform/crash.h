// The crash reporter: on a fault it writes "txerror.log" with the exception's
// name and, from the map file "xelmap.map" when one lies in the working
// directory, the source, function and line of the faulting address; then it
// stops what can be stopped safely and shows the report in a box.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {
struct CrashRecord;
}

constexpr const char* kCrashLogName = "txerror.log";
constexpr const char* kCrashMapName = "xelmap.map";
constexpr const char* kCrashCaption = "TRANDOLUX Error";
constexpr std::size_t kCrashReportSize = 1536;
constexpr int kMapMaxPublics = 5000;
constexpr int kMapMaxLineBlocks = 256;
constexpr int kMapMaxHeaderWords = 200;
constexpr std::size_t kMapNameSize = 64;     // 63 characters kept
constexpr std::size_t kMapSourceSize = 128;  // 127 characters kept

// Sets the crash signals' handler to CrashFilter; start-up calls it once the
// main window exists.
void InstallCrashHandler();
// The report; runs at most once per process (later calls return 1 at once).
int CrashFilter(const os::CrashRecord& record);

// The releases of the layers above this one, run inside a crash: they must not
// wait for locks, allocate or join threads. Null leaves a release out.
using CrashReleaseFn = void (*)();
void SetCrashShutdownHooks(CrashReleaseFn sound, CrashReleaseFn display);

// The name of an exception code; "UNKNOWN EXCEPTION" for a code not in the table.
const char* ExceptionName(std::uint32_t code);
// The report text: "Exception at EIP=$..: * name *\n<map text> " and, for an
// access violation, the access line. Always terminated; returns its length.
std::size_t FormatCrashReport(std::uint32_t code, std::uintptr_t address, const std::uintptr_t* params, int paramCount,
                              const char* map_text, char* out, std::size_t cap);
// The report of a crash record: the text above, then a line naming the signal,
// the process that sent it (when another did) and the thread it struck.
std::size_t FormatCrashReport(const os::CrashRecord& record, const char* map_text, char* out, std::size_t cap);
// The description of an address from "xelmap.map", or "" without a usable map.
// The text lives in a static buffer until the next call.
const char* MapFileLookup(std::uintptr_t address);
// The same from a map file elsewhere (the fuzz target's private folder).
const char* MapFileLookupAt(const char* mapPath, std::uintptr_t address);
// The value of 1 to 8 hexadecimal digits; any other text gives 0.
std::uint32_t ParseHexNumber(const char* text);
// As above for the first `length` characters of text.
std::uint32_t ParseHexNumberN(const char* text, std::size_t length);

// Lets CrashFilter run again and drops the hooks (tests).
void RenewCrashReporter();

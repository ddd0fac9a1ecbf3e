// The file layer: ten file slots over loose files, whole-file loads with
// progress, and the system-wide I/O error policy (one error hook, one progress hook).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Error codes reported to IoErrorHook and returned by failing operations.
enum IoError : int {
  kIoReadError = -1,
  kIoSeekError = -2,
  kIoOpenError = -3,
  kIoOpenPakError = -4,
  kIoCloseError = -5,
  kIoHandleError = -6,
  kIoEofError = -7,
  kIoWriteError = -8,
  kIoFormatError = -9,
};

// Answer nonzero to try the failed step again.
using IoErrorHookFn = std::uint8_t (*)(std::int8_t code, const char* text);
// Answer below zero to abort the load.
using IoProgressHookFn = std::int8_t (*)(const char* name, std::uint32_t done, std::uint32_t total);

void SetIoErrorHook(IoErrorHookFn hook);        // null restores IoErrorBox
void SetIoProgressHook(IoProgressHookFn hook);  // null restores DefaultIoProgress
std::uint8_t IoErrorBox(std::int8_t code, const char* text);
std::int8_t DefaultIoProgress(const char* name, std::uint32_t done, std::uint32_t total);

constexpr std::size_t kIoErrorTextSize = 256;  // the box text has room for 255 characters
// The default box's text for a code and name; a long name is cut to fit.
void FormatIoErrorText(std::int8_t code, const char* name, char (&out)[kIoErrorTextSize]);
constexpr const char* kIoErrorCaption = "TRANDOLUX 2 - I/O Error";

constexpr int kFileSlotCount = 10;
constexpr std::size_t kFileNameSize = 264;
constexpr std::uint32_t kLoadChunk = 65536;

struct FileSlot {
  std::FILE* stream;
  int descriptor;
  std::uint32_t mode;  // 0 free, 1 stdio stream, 2 whole file in memory
  char name[kFileNameSize];
  std::uint32_t size;
  std::uint32_t position;  // mode 2: read position; mode 1 during LoadFile: bytes still to read
  std::uint8_t* buffer;    // mode 2: owned text; mode 1: sticky ReadFile destination
};

// The layer's slots and hooks: start-up state and reset in one definition.
struct FileLayerState {
  FileSlot FileSlots[kFileSlotCount]{};
  IoErrorHookFn IoErrorHook = IoErrorBox;               // never null
  IoProgressHookFn IoProgressHook = DefaultIoProgress;  // never null
  // The archive layer above sets this when it opens an archive, so that the
  // box's Cancel closes archives too before the program ends. May be null.
  void (*CloseArchivesHook)() = nullptr;
};
extern FileLayerState FileLayer;

[[nodiscard]] int OpenFile(const char* name, const char* mode);
[[nodiscard]] int CloseFile(int handle);
void CloseAllFiles();
[[nodiscard]] int ReadFile(int handle, void* dst, std::uint32_t count, bool partial);
[[nodiscard]] int WriteText(int handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[nodiscard]] int WriteFile(int handle, const void* src, std::uint32_t count);
int FileLength(const char* name);
int FileExists(const char* name);
int SeekFile(int handle, std::int32_t offset, int origin);
int EoFile(int handle, std::int8_t unit);
// The chunked load that loose files and archive members share. A source reads
// into a destination (bytes 0 primes it: the destination is taken, nothing read),
// reads on with a null destination, and closes.
struct ChunkedSource {
  int (*read)(int handle, void* dst, std::uint32_t bytes);
  int (*close)(int handle);
};
// With `handle` open: primes it with dst, reports progress under `name`, then
// either keeps it open with `*remaining` = total (keep_open: the Chk form reads
// on) or reads total bytes in 64 KiB chunks and closes. The bytes read, the
// handle kept open, or the I/O error code.
[[nodiscard]] int LoadChunked(const ChunkedSource& source, int handle, const char* name, void* dst, std::uint32_t total,
                              bool keep_open, std::uint32_t* remaining);
// One step of the Chk form: up to `chunk` (0: 64 KiB) more bytes; closes when none remain.
[[nodiscard]] int LoadChunkStep(const ChunkedSource& source, int handle, std::uint32_t chunk, std::uint32_t* remaining);

// Reads the file, or its first `maximum` bytes (0 = all), into dst in 64 KiB chunks.
[[nodiscard]] int LoadFile(const char* name, void* dst, std::uint32_t maximum, bool keep_open);
int ChkLoadFile(int handle, std::uint32_t chunk);
[[nodiscard]] int SaveFile(const char* name, const void* src, std::uint32_t count);

// Clears the table and restores both hooks (tests, start-up).
void RenewFileLayer();

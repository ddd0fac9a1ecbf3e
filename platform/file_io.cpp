// The file layer: ten slots over loose files and the retry-or-quit error policy.
#include "platform/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os/files.h"
#include "os/message_box.h"
#include "os/process.h"
#include "os/text.h"
#include "platform/app_hooks.h"

// Opens, reads, writes, seeks and closes files through integer handles that index a fixed table of
// slots, each open slot holding a stdio stream or a whole file in memory. OpenFile claims a slot
// and publishes its mode only when the other fields are filled; closing returns it. I/O errors are
// put to a replaceable hook, whose nonzero answer asks for another try where the operation can be
// repeated. Loading first sets a destination that the slot remembers, then reads chunk by chunk
// with a null destination, through a pair of functions that lets other sources share the loop. The
// mutex covers the claiming and freeing of slots, not reads or seeks on an open handle.
FileLayerState FileLayer;

namespace {

// Freeing a slot assigns a default FileSlot, which relies on this being its default mode.
constexpr std::uint32_t kModeFree = 0;
constexpr std::uint32_t kModeStream = 1;
constexpr std::uint32_t kModeMemory = 2;
constexpr std::uint32_t kModeOpening = 3;  // taken by an OpenFile still in progress

// Guards taking and freeing slots only: the sound thread closes music slots
// while the main thread opens others. Never held across a hook call, since
// hooks pump frames and may end the program.
std::mutex g_slot_mutex;

// The slot is marked under the same lock that found it free, so two threads cannot claim the same
// one.
int TakeFreeSlot() {
  std::lock_guard lock(g_slot_mutex);
  for (int i = 0; i < kFileSlotCount; ++i) {
    if (FileLayer.FileSlots[i].mode == kModeFree) {
      FileLayer.FileSlots[i] = FileSlot{};
      FileLayer.FileSlots[i].mode = kModeOpening;
      return i;
    }
  }
  return -1;
}

// Only a snapshot: another thread may take the slot once the lock is released, so callers must
// still handle a failing TakeFreeSlot.
bool AnyFreeSlot() {
  std::lock_guard lock(g_slot_mutex);
  for (const FileSlot& s : FileLayer.FileSlots)
    if (s.mode == kModeFree) return true;
  return false;
}

void FreeSlot(int h) {
  std::lock_guard lock(g_slot_mutex);
  FileLayer.FileSlots[h] = FileSlot{};
}

// True means try again, false means give up. Callers that cannot repeat their step ignore the
// answer.
bool Report(int code, const char* text) {
  return FileLayer.IoErrorHook(static_cast<std::int8_t>(code), text ? text : "") != 0;
}

bool ValidHandle(int h) { return h >= 0 && h < kFileSlotCount; }
bool IsStream(int h) { return ValidHandle(h) && FileLayer.FileSlots[h].mode == kModeStream; }
// A slot still being opened counts as not open, so its handle is refused until the mode is set.
bool IsOpen(int h) {
  return ValidHandle(h) && (FileLayer.FileSlots[h].mode == kModeStream || FileLayer.FileSlots[h].mode == kModeMemory);
}

// A negative length, as from a failed query, becomes 0, and a larger one is capped so that it
// still fits an int result.
std::uint32_t ClampLength(std::int64_t n) {
  return n < 0 ? 0u : static_cast<std::uint32_t>(std::min<std::int64_t>(n, 0x7FFFFFFF));
}

// Ordered by error code: code -1 uses the first entry and -9 the last, so the order must follow
// the codes.
const char* const kIoErrorHeads[] = {
    "    >> > Read Error!  < <<    \n\n    File: ",        "    >> > Seek Error!  < <<    \n\n    File: ",
    "    >> > Open File Error!  < <<    \n\n    File: ",   "    >> > Open Pak Error!  < <<    \n\n    File: ",
    "    >> > Close Error!  < <<    \n\n    File: ",       "    >> > Handle Error!  < <<    \n\n    Fn: ",
    "    >> > EOF Error!  < <<    \n\n    File: ",         "    >> > Write Error!  < <<    \n\n    File: ",
    "    >> > Format Data Error!  < <<    \n\n    File: ",
};

}  // namespace

void FormatIoErrorText(std::int8_t code, const char* name, char (&out)[kIoErrorTextSize]) {
  // Code -3 gives index 2, the open file head; codes outside -9 to -1 get the general one.
  const char* head =
      (code <= -1 && code >= -9) ? kIoErrorHeads[-code - 1] : "    >> > I/O Error!  < <<    \n\n    File: ";
  // A damaged name shows as what it holds, never as raw bytes.
  char shown[kIoErrorTextSize];
  os::EscapeUnprintable(name, shown, sizeof shown);
  const std::size_t n = strnlen(head, sizeof out - 1);
  std::memcpy(out, head, n);
  os::CopyText(out + n, sizeof out - n, shown);
}

// Answers 1 to retry. On the main thread any other choice ends the program, so only calls from
// other threads see 0.
std::uint8_t IoErrorBox(std::int8_t code, const char* text) {
  // A box off the main thread could end the program under the main loop's
  // feet; there the failed step simply gives up.
  if (!os::IsMainThread()) return 0;
  char formatted[kIoErrorTextSize];
  FormatIoErrorText(code, text, formatted);
  // An archive not found beside the program: a start from another folder. Say
  // where it was looked for and where the game is.
  char message[kIoErrorTextSize + 2 * 4096 + 128];
  os::CopyText(message, sizeof message, formatted);
  // The extra hint is for a relative archive name that does not exist; an archive that is there
  // but failed to open keeps the plain message.
  if (code == kIoOpenPakError && text && text[0] != '/' && ::access(text, F_OK) != 0) {
    char here[4096] = "", program[4096] = "";
    if (!::getcwd(here, sizeof here)) std::snprintf(here, sizeof here, "?");
    // readlink does not terminate its result, hence the spared byte and the explicit zero. A
    // failure gives an empty program path.
    const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
    program[n > 0 ? n : 0] = 0;
    if (char* slash = std::strrchr(program, '/')) *slash = 0;
    // Both paths are resolved so that a symbolic link does not make one folder look like two.
    // realpath allocates its result here, so both are freed below; freeing null is harmless.
    char* realHere = ::realpath(here, nullptr);
    char* realProgram = program[0] ? ::realpath(program, nullptr) : nullptr;
    const bool inItsFolder = realHere && realProgram && std::strcmp(realHere, realProgram) == 0;
    std::free(realHere);
    std::free(realProgram);
    if (inItsFolder)
      std::snprintf(message, sizeof message, "%s\n\n    Looked for in: %s", formatted, here);
    else
      std::snprintf(message, sizeof message,
                    "%s\n\n    Looked for in: %s\n    The game runs from its own folder%s%s: start it there.",
                    formatted, here, program[0] ? ", " : "", program);
  }
  const os::BoxStyle style{os::BoxButtons::OkCancel, os::BoxIcon::Exclamation, AppWin, true};
  if (os::MessageBox(message, kIoErrorCaption, style) == os::BoxAnswer::Ok) return 1;
  // The task threads stop first: the sound thread may be reading a stream.
  if (BeforeExitHook) BeforeExitHook();
  // Archives are closed before the slots are swept.
  if (FileLayer.CloseArchivesHook) FileLayer.CloseArchivesHook();
  CloseAllFiles();
  os::Exit(1);
}

// Zero lets a load go on; a negative answer would abort it.
std::int8_t DefaultIoProgress(const char*, std::uint32_t, std::uint32_t) { return 0; }

// Null restores the default, so Report can call the hook without a check.
void SetIoErrorHook(IoErrorHookFn hook) { FileLayer.IoErrorHook = hook ? hook : IoErrorBox; }
void SetIoProgressHook(IoProgressHookFn hook) { FileLayer.IoProgressHook = hook ? hook : DefaultIoProgress; }

int OpenFile(const char* name, const char* mode) {
  if (!name || !mode) return kIoOpenError;
  // The slot stores the name with its terminator, so an overlong name is refused, not cut. Another
  // try could not help, so the answer is ignored.
  if (std::strlen(name) >= kFileNameSize) {
    Report(kIoOpenError, name);
    return kIoOpenError;
  }
  // A mode starting with 't' loads the whole file into memory; the rest of the mode is not looked
  // at.
  if (mode[0] == 't') {
    // LoadFile below needs a slot for itself and gives it back before this function claims one, so
    // a single free slot is enough. Claiming it here already would demand two.
    while (!AnyFreeSlot())
      if (!Report(kIoOpenError, name)) return kIoOpenError;
    const int length = FileLength(name);
    // Covers error codes as well as empty files, which cannot be opened in memory mode.
    if (length < 1) return kIoOpenError;
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length)));
    if (!buffer) return kIoOpenError;
    // The length is the maximum: a file that grew since cannot overrun the buffer.
    const int got = LoadFile(name, buffer, static_cast<std::uint32_t>(length), false);
    if (got < 0) {
      std::free(buffer);
      return kIoOpenError;
    }
    int h;
    while ((h = TakeFreeSlot()) < 0) {
      if (!Report(kIoOpenError, name)) {
        std::free(buffer);
        return kIoOpenError;
      }
    }
    FileSlot& s = FileLayer.FileSlots[h];
    s.buffer = buffer;
    // The bytes really loaded, which may be fewer than the length measured earlier if the file
    // shrank.
    s.size = static_cast<std::uint32_t>(got);
    s.position = 0;
    s.descriptor = -1;
    os::CopyText(s.name, sizeof s.name, name);
    // Set last: until then the handle is refused and CloseAllFiles leaves the slot alone. From
    // here on the slot owns the buffer, and closing frees it.
    s.mode = kModeMemory;
    return h;
  }
  int h;
  while ((h = TakeFreeSlot()) < 0)
    if (!Report(kIoOpenError, name)) return kIoOpenError;
  std::FILE* f;
  while (!(f = os::OpenStream(name, mode))) {
    if (!Report(kIoOpenError, name)) {
      // The slot was claimed before the stream was opened, so giving up must return it.
      FreeSlot(h);
      return kIoOpenError;
    }
  }
  FileSlot& s = FileLayer.FileSlots[h];
  s.stream = f;
  s.descriptor = ::fileno(f);
  // Measured once at opening; later writes do not update it.
  s.size = ClampLength(os::DescriptorLength(s.descriptor));
  s.position = 0;
  s.buffer = nullptr;  // a fresh slot has no sticky destination
  os::CopyText(s.name, sizeof s.name, name);
  s.mode = kModeStream;
  return h;
}

int CloseFile(int h) {
  if (!IsOpen(h)) {
    Report(kIoHandleError, "CloseFile");
    return kIoHandleError;
  }
  FileSlot& s = FileLayer.FileSlots[h];
  if (s.mode == kModeMemory) {
    if (!s.buffer) return kIoHandleError;
    std::free(s.buffer);
    FreeSlot(h);
    return 0;
  }
  // fclose releases the stream even when it fails, so it is never tried twice:
  // the failure is reported once and the slot is freed.
  const int rc = std::fclose(s.stream);
  s.stream = nullptr;
  if (rc != 0) {
    char name[kFileNameSize];
    // The name is copied because FreeSlot wipes it, and the slot is freed before reporting because
    // the hook may run other code or not return.
    std::memcpy(name, s.name, sizeof name);
    FreeSlot(h);
    Report(kIoCloseError, name);
    return kIoCloseError;
  }
  FreeSlot(h);
  return 0;
}

void CloseAllFiles() {
  std::lock_guard lock(g_slot_mutex);
  for (FileSlot& s : FileLayer.FileSlots) {
    if (s.mode == kModeStream && s.stream) std::fclose(s.stream);
    if (s.mode == kModeMemory) std::free(s.buffer);
    // A slot being opened belongs to the OpenFile that claimed it; clearing it would let another
    // call take the same slot.
    if (s.mode != kModeOpening) s = FileSlot{};
  }
}

// Works on streams only; a memory slot is refused as a bad handle. A full read answers 0 on
// success, not the count, while a partial read answers the bytes it got, which may be 0.
int ReadFile(int h, void* dst, std::uint32_t count, bool partial) {
  if (!IsStream(h)) {
    Report(kIoHandleError, "ReadFile");
    return kIoHandleError;
  }
  FileSlot& s = FileLayer.FileSlots[h];
  // The destination is kept in the slot: a later call with null continues where the last
  // successful read stopped.
  if (dst) s.buffer = static_cast<std::uint8_t*>(dst);
  if (!s.buffer) {
    Report(kIoHandleError, "ReadFile");
    return kIoReadError;
  }
  // A call with count 0 is how LoadChunked sets the destination without reading.
  if (count == 0) return 0;
  for (;;) {
    const std::size_t got = std::fread(s.buffer, 1, count, s.stream);
    if (got == count || partial) {
      s.buffer += got;
      return partial ? static_cast<int>(got) : 0;
    }
    if (!Report(kIoReadError, s.name)) return kIoReadError;
    std::clearerr(s.stream);
    // Steps back over the short read so that the retry fetches the whole block again: with 300 of
    // 1000 bytes read it moves back 300. The buffer pointer has not moved yet, so the data lands
    // in the same place.
    if (got > 0 && std::fseek(s.stream, -static_cast<long>(got), SEEK_CUR) != 0) return kIoSeekError;
  }
}

int WriteText(int h, const char* format, ...) {
  if (!IsStream(h) || !format) {
    Report(kIoHandleError, "WriteText");
    return kIoHandleError;
  }
  FileSlot& s = FileLayer.FileSlots[h];
  for (;;) {
    va_list args;
    // Restarted on each try, because vfprintf uses up the argument list.
    va_start(args, format);
    const int rc = std::vfprintf(s.stream, format, args);
    va_end(args);
    if (rc >= 0) return 0;
    if (!Report(kIoWriteError, s.name)) return kIoWriteError;
    std::clearerr(s.stream);
  }
}

int WriteFile(int h, const void* src, std::uint32_t count) {
  // A null source is accepted when there is nothing to write.
  if (!IsStream(h) || (!src && count)) {
    Report(kIoHandleError, "WriteFile");
    return kIoHandleError;
  }
  FileSlot& s = FileLayer.FileSlots[h];
  for (;;) {
    const std::size_t put = count ? std::fwrite(src, 1, count, s.stream) : 0;
    if (put == count) return 0;
    if (!Report(kIoWriteError, s.name)) return kIoWriteError;
    std::clearerr(s.stream);
    // Returns to the start of the block, since the retry writes all of it again.
    if (put > 0) std::fseek(s.stream, -static_cast<long>(put), SEEK_CUR);
  }
}

// Uses a stream of its own and takes no slot, so it works even when the table is full.
int FileLength(const char* name) {
  std::FILE* f;
  while (!(f = os::OpenStream(name, "rb")))
    if (!Report(kIoOpenError, name)) return kIoOpenError;
  const std::int64_t length = os::DescriptorLength(::fileno(f));
  if (std::fclose(f) != 0) {
    Report(kIoCloseError, name);
    return kIoCloseError;
  }
  return static_cast<int>(ClampLength(length));
}

int FileExists(const char* name) { return name && os::IsReadableFile(name) ? 1 : 0; }

int SeekFile(int h, std::int32_t offset, int origin) {
  if (!ValidHandle(h)) {
    Report(kIoHandleError, "SeekFile");
    return kIoHandleError;
  }
  if (!IsOpen(h)) {
    Report(kIoHandleError, "SeekFile File not open");
    return kIoHandleError;
  }
  FileSlot& s = FileLayer.FileSlots[h];
  if (s.mode == kModeStream) {
    // Any origin other than 1 or 2 counts from the start.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    while (std::fseek(s.stream, offset, whence) != 0)
      if (!Report(kIoSeekError, s.name)) return kIoSeekError;
    return 0;
  }
  // Origin 2 counts from the end, as for a stream.
  const std::int64_t base = origin == 1 ? s.position : origin == 2 ? s.size : 0;
  // Computed in 64 bits so that the sum cannot overflow. Position 100 with offset -150 gives -50
  // and is refused; a target equal to the size is allowed.
  const std::int64_t target = base + offset;
  if (target < 0 || target > s.size) {
    Report(kIoSeekError, s.name);
    // A refused seek in memory rewinds to the start and does not keep the old position.
    s.position = 0;
    return kIoSeekError;
  }
  s.position = static_cast<std::uint32_t>(target);
  return 0;
}

int EoFile(int h, std::int8_t unit) {
  if (!ValidHandle(h)) {
    Report(kIoHandleError, "End Of File");
    return kIoHandleError;
  }
  if (!IsOpen(h)) {
    Report(kIoHandleError, "EoFile File not open");
    return kIoHandleError;
  }
  // A unit of zero or less counts as 1, which also prevents a division by zero.
  const std::uint32_t u = unit <= 0 ? 1u : static_cast<std::uint32_t>(unit);
  const FileSlot& s = FileLayer.FileSlots[h];
  if (s.mode == kModeMemory) return s.position >= s.size / u ? 1 : 0;
  const long at = std::ftell(s.stream);
  return at >= 0 && static_cast<std::uint64_t>(at) >= s.size / u ? 1 : 0;
}

int LoadChunked(const ChunkedSource& source, int h, const char* name, void* dst, std::uint32_t total, bool keep_open,
                std::uint32_t* remaining) {
  // Reads nothing; it hands over the destination that the later null reads continue from.
  if (source.read(h, dst, 0) < 0) {
    source.close(h);
    return kIoReadError;
  }
  // An aborted load frees its slot: ten slots are too few to leak one.
  if (FileLayer.IoProgressHook(name, 0, total) < 0) {
    source.close(h);
    return kIoFormatError;
  }
  // Nothing is loaded yet: the caller gets the handle and fetches the data with LoadChunkStep,
  // which counts *remaining down.
  if (keep_open) {
    *remaining = total;
    return h;
  }
  std::uint32_t done = 0;
  while (done < total) {
    const std::uint32_t chunk = std::min(kLoadChunk, total - done);
    if (source.read(h, nullptr, chunk) < 0) {
      source.close(h);
      return kIoReadError;
    }
    done += chunk;
    // The hook is asked after each chunk, so an abort leaves the chunks read so far in the
    // destination.
    if (FileLayer.IoProgressHook(name, done, total) < 0) {
      source.close(h);
      return kIoFormatError;
    }
  }
  if (source.close(h) < 0) return kIoCloseError;
  return static_cast<int>(done);
}

// Meant to be called until it returns 0. With 250 bytes remaining and chunks of 100 it returns
// 100, 100 and 50; the fourth call closes the handle and returns 0, after which the handle must
// not be used.
int LoadChunkStep(const ChunkedSource& source, int h, std::uint32_t chunk, std::uint32_t* remaining) {
  if (*remaining == 0) return source.close(h) < 0 ? kIoCloseError : 0;
  const std::uint32_t n = std::min(chunk ? chunk : kLoadChunk, *remaining);
  // A failed read leaves the handle open and the remaining count unchanged, so closing is up to
  // the caller.
  if (source.read(h, nullptr, n) < 0) return kIoReadError;
  *remaining -= n;
  return static_cast<int>(n);
}

namespace {
// Asks for full reads, so a file that ends early is an error and not a shorter load.
int ReadLooseFile(int h, void* dst, std::uint32_t bytes) { return ReadFile(h, dst, bytes, false); }
constexpr ChunkedSource kLooseFiles = {ReadLooseFile, CloseFile};
}  // namespace

int LoadFile(const char* name, void* dst, std::uint32_t maximum, bool keep_open) {
  const int h = OpenFile(name, "rb");
  if (h < 0) return kIoOpenError;
  FileSlot& s = FileLayer.FileSlots[h];
  // A maximum of 0 means no limit. A file of 5000 bytes with maximum 2000 loads 2000; dst must
  // have room for that total.
  const std::uint32_t total = (maximum && maximum < s.size) ? maximum : s.size;
  // A stream keeps its own file position, so the slot's position field is free to hold the bytes
  // still to load, which ChkLoadFile passes on.
  return LoadChunked(kLooseFiles, h, name, dst, total, keep_open, &s.position);
}

int ChkLoadFile(int h, std::uint32_t chunk) {
  if (!IsStream(h)) {
    Report(kIoHandleError, "ChkLoadFile");
    return kIoHandleError;
  }
  return LoadChunkStep(kLooseFiles, h, chunk, &FileLayer.FileSlots[h].position);
}

int SaveFile(const char* name, const void* src, std::uint32_t count) {
  for (;;) {
    // Each try opens the file anew with "wb", which empties it, so a partial write needs no seek
    // back.
    const int h = OpenFile(name, "wb");
    if (h < 0) return kIoOpenError;
    const std::size_t put = count ? std::fwrite(src, 1, count, FileLayer.FileSlots[h].stream) : 0;
    // Closing flushes what stdio still buffers, so a full write can still fail here and is then
    // reported as a close error.
    if (put == count) return CloseFile(h) < 0 ? kIoCloseError : 0;
    (void)CloseFile(h);
    if (!Report(kIoWriteError, name)) return kIoWriteError;
  }
}

void RenewFileLayer() {
  CloseAllFiles();
  {
    // Locked only after CloseAllFiles has returned, because that function takes the same mutex and
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(g_slot_mutex);
    FileLayer = FileLayerState{};
  }
}

// PAK archives: ten archives, forty members, lookup, stream and text forms.
#include "platform/pak.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/files.h"
#include "os/le_bytes.h"
#include "os/text.h"
#include "platform/file_io.h"
#include "platform/pak_scramble.h"

// Opens archives, finds members by name and reads them through handles that index two fixed
// tables, one of archives and one of open members. An archive is backed either by a file
// descriptor with a separately allocated directory or by one buffer that holds everything, and
// ReadPakFile picks the source accordingly. Stream members are read piece by piece; text members
// are loaded whole, unscrambled and owned by their record. Whole-member loads go through the
// shared chunked loader, which calls back into ReadPakFile and ClosePakFile. Failures go to the
// I/O error hook, whose answer can repeat the step in many places.
PakTables Paks;

namespace {

constexpr std::uint8_t kMagic[4] = {'P', 'A', 'K', 0};
constexpr std::uint32_t kModeFree = 0;
constexpr std::uint32_t kModeStream = 1;
constexpr std::uint32_t kModeText = 2;

bool Report(int code, const char* text) {
  return FileLayer.IoErrorHook(static_cast<std::int8_t>(code), text ? text : "") != 0;
}

bool HasMagic(const std::uint8_t* header) { return std::memcmp(header, kMagic, 4) == 0; }
// The magic in the record's header copy doubles as the in-use mark, so a record counts as open
// only once its header is filled in, and zeroing the header frees it.
bool PakInUse(int pak) { return pak >= 0 && pak < kPakArchiveCount && HasMagic(Paks.PakArchives[pak].header); }
bool ValidMember(int h) { return h >= 0 && h < kPakFileCount; }

std::uint32_t MemberCount(const PakArchive& a) { return le::U32(a.header + 4); }

int FreeArchiveRecord() {
  for (int i = 0; i < kPakArchiveCount; ++i)
    if (!HasMagic(Paks.PakArchives[i].header)) return i;
  return -1;
}
int FreeMemberRecord() {
  for (int i = 0; i < kPakFileCount; ++i)
    if (Paks.PakFiles[i].mode == kModeFree) return i;
  return -1;
}

// The directory must lie inside the file; each member is checked when opened.
bool DirectoryFits(std::uint32_t count, std::uint64_t file_size) {
  // The sum is made in 64 bits, so a huge count from a damaged header cannot wrap round and pass.
  return kPakHeaderSize + std::uint64_t(count) * kPakDirEntrySize <= file_size;
}

// Overwrites the pointers and the descriptor without releasing them, so it may only be used on a
// record that owns nothing. Each retry of an open starts here again.
void ResetRecord(PakArchive& a, const char* name, std::int32_t flags) {
  // Set here so that the error box's Cancel can close archives from the first open onwards.
  FileLayer.CloseArchivesHook = CloseAllPaks;
  std::memset(a.header, 0, sizeof a.header);
  a.cacheRecord = PakFile{};
  a.cacheText[0] = 0;
  os::CopyText(a.name, sizeof a.name, name);
  a.descriptor = -1;
  a.filePosition = -1;
  a.openFlags = static_cast<std::uint32_t>(flags);
  a.fromArchive = 0;
  a.directory = nullptr;
  a.wholeBuffer = nullptr;
  a.lastHit = -1;
  a.fileSize = 0;
}

bool IsWholeArchive(const std::uint8_t* buffer, std::uint32_t size) {
  // The size test has to come first: it keeps the magic and the count from being read beyond a
  // short buffer.
  return size >= kPakHeaderSize && HasMagic(buffer) && DirectoryFits(le::U32(buffer + 4), size);
}

// Opens an archive whose bytes are all in `buffer` (owned by the record from now on).
int AdoptWholeBuffer(int pak, std::uint8_t* buffer, std::uint32_t size) {
  PakArchive& a = Paks.PakArchives[pak];
  a.wholeBuffer = buffer;
  // The directory points into the buffer and is no allocation of its own, so ClosePak frees only
  // wholeBuffer in this form. The caller must have run ResetRecord before.
  a.directory = reinterpret_cast<PakDirEntry*>(buffer + kPakHeaderSize);
  a.fileSize = size;
  std::memcpy(a.header, buffer, kPakHeaderSize);
  return pak;
}

// Upper-cases a request and, for the stream form, collapses each "//" to "/".
// Returns the length, or -1 when the result cannot be a stored name.
int NormaliseRequest(const char* name, bool collapse, char (&out)[kPakNameSize]) {
  std::size_t n = 0;
  for (const char* p = name; *p; ++p) {
    // Slashes are taken in pairs: "a//b" becomes "A/B", while "a///b" becomes "A//B".
    if (collapse && p[0] == '/' && p[1] == '/') ++p;
    if (n + 1 >= kPakNameSize) return -1;
    out[n++] = os::AsciiUpper(*p);
  }
  out[n] = 0;
  return static_cast<int>(n);
}

// Compares a stored name (which may lack its terminator) with a request.
bool EntryMatches(const PakDirEntry& e, const char* request, std::size_t length) {
  ++Paks.PakNameComparisons;
  // An entry with offset 0 never matches. The final zero test rejects longer names that merely
  // begin with the request, and stays inside the stored name because NormaliseRequest limits the
  // length to kPakNameSize - 1.
  return e.offset != 0 && std::memcmp(e.name, request, length) == 0 && e.name[length] == 0;
}

// Tries the last hit and the entry after it before scanning from the start, so opening members in
// directory order costs at most two comparisons for most of them. The bound n - 1 keeps lastHit +
// 1 inside the directory; a last hit on the final entry goes straight to the scan.
int LookUp(PakArchive& a, const char* request, std::size_t length) {
  const std::int32_t n = static_cast<std::int32_t>(MemberCount(a));
  if (a.lastHit >= 0 && a.lastHit < n - 1) {
    for (std::int32_t i = a.lastHit; i <= a.lastHit + 1; ++i)
      if (EntryMatches(a.directory[i], request, length)) return a.lastHit = i;
  }
  for (std::int32_t i = 0; i < n; ++i)
    if (EntryMatches(a.directory[i], request, length)) return a.lastHit = i;
  return -1;
}

// Opening reads no data, it only fills a member record from the directory entry. A retry looks for
// a free record and searches again, since the hook may have changed the tables.
int OpenStreamMember(int pak, const char* name, bool probe) {
  PakArchive& a = Paks.PakArchives[pak];
  char request[kPakNameSize];
  const int length = NormaliseRequest(name, true, request);
  for (;;) {
    const int h = FreeMemberRecord();
    if (h < 0) {
      Report(kIoHandleError, name);
      return kIoOpenError;
    }
    // A length of -1 must not reach LookUp, where the cast would turn it into a huge size.
    const int index = length < 0 ? -1 : LookUp(a, request, static_cast<std::size_t>(length));
    if (index >= 0) {
      const PakDirEntry& e = a.directory[index];
      if (std::uint64_t(e.offset) + e.size > a.fileSize) {
        if (!probe) Report(kIoReadError, name);  // a probe never reports
        return kIoOpenError;
      }
      PakFile& f = Paks.PakFiles[h];
      f = PakFile{};
      f.offset = e.offset;
      f.size = e.size;
      // The stored name may fill its field without a terminator, so the last byte is forced to
      // zero.
      std::memcpy(f.name, e.name, kPakNameSize);
      f.name[kPakNameSize - 1] = 0;
      f.archive = pak;
      f.mode = kModeStream;
      return h;
    }
    if (probe) return kIoOpenError;
    // A name that can never be stored is not worth asking about again.
    if (!Report(kIoOpenError, name) || length < 0) return kIoOpenError;
  }
}

// Gives each handle its own unscrambled copy of the text. A member smaller than kPakCacheSize is
// also kept in the archive's single cache entry, so opening the same name again needs no read; the
// next small text member replaces it.
int OpenTextMember(int pak, const char* name) {
  PakArchive& a = Paks.PakArchives[pak];
  char upper[kPakNameSize];
  if (NormaliseRequest(name, false, upper) < 0) {
    Report(kIoOpenError, name);
    return kIoOpenError;
  }
  if (a.cacheRecord.mode == kModeText && std::strcmp(a.cacheRecord.name, upper) == 0) {
    const int h = FreeMemberRecord();
    if (h < 0) {
      Report(kIoHandleError, name);
      return kIoOpenError;
    }
    auto* text = static_cast<std::uint8_t*>(std::malloc(a.cacheRecord.size));
    if (!text) {
      Report(kIoOpenError, upper);
      return kIoOpenError;
    }
    // The cached text is already unscrambled, so this path must not unscramble it a second time.
    std::memcpy(text, a.cacheText, a.cacheRecord.size);
    Paks.PakFiles[h] = a.cacheRecord;
    Paks.PakFiles[h].archive = pak;
    Paks.PakFiles[h].buffer = text;
    Paks.PakFiles[h].memoryPosition = 0;
    return h;
  }
  const int size = PakFileSize(pak, name);
  if (size < 1) {
    Report(kIoOpenError, upper);
    return kIoOpenError;
  }
  for (;;) {
    auto* text = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    const int got = text ? LoadPakFile(pak, name, text, 0, false, static_cast<std::uint32_t>(size)) : -1;
    if (got != size) {
      std::free(text);
      if (!Report(kIoOpenError, upper)) return kIoOpenError;
      continue;
    }
    // The load used a member record of its own and has closed it by now, so the record is chosen
    // only after the load.
    const int h = FreeMemberRecord();
    if (h < 0) {
      std::free(text);
      Report(kIoHandleError, name);
      return kIoOpenError;
    }
    pak_scramble::Unscramble(text, static_cast<std::size_t>(size));
    PakFile& f = Paks.PakFiles[h];
    f = PakFile{};
    f.size = static_cast<std::uint32_t>(size);
    std::memcpy(f.name, upper, sizeof upper);
    f.archive = pak;
    f.buffer = text;
    f.mode = kModeText;
    if (f.size < kPakCacheSize) {
      a.cacheRecord = f;
      // The cache entry must not keep the pointer: the buffer belongs to the handle and is freed
      // when that is closed.
      a.cacheRecord.buffer = nullptr;
      std::memcpy(a.cacheText, text, f.size);
    }
    return h;
  }
}

}  // namespace

// Returns the archive index, or a negative value on failure, which is kIoOpenPakError or -1
// depending on the step. Callers should test for below zero and not for one code.
int OpenPak(const char* name, std::int32_t flags) {
  if (!name) return kIoOpenPakError;
  int pak;
  while ((pak = FreeArchiveRecord()) < 0)
    if (!Report(kIoOpenPakError, name)) return kIoOpenPakError;
  if (std::strlen(name) >= kPakArchiveNameSize) {
    Report(kIoOpenPakError, name);
    return kIoOpenPakError;
  }
  PakArchive& a = Paks.PakArchives[pak];
  if (flags == kPakInMemory) {
    for (;;) {
      ResetRecord(a, name, flags);
      const int size = FileLength(name);
      if (size < 1) {
        if (Report(kIoOpenPakError, name)) continue;
        return kIoOpenPakError;
      }
      auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
      if (!buffer) {
        Report(kIoOpenPakError, name);
        return kIoOpenPakError;
      }
      if (LoadFile(name, buffer, static_cast<std::uint32_t>(size), false) != size) {
        std::free(buffer);
        if (Report(kIoOpenPakError, name)) continue;
        return kIoOpenPakError;
      }
      if (!IsWholeArchive(buffer, static_cast<std::uint32_t>(size))) {
        std::free(buffer);
        if (Report(kIoOpenPakError, name)) continue;
        return -1;
      }
      return AdoptWholeBuffer(pak, buffer, static_cast<std::uint32_t>(size));
    }
  }
  for (;;) {
    ResetRecord(a, name, flags);
    const int fd = os::OpenReadDescriptor(name);
    if (fd < 0) {
      if (Report(kIoOpenPakError, name)) continue;
      return kIoOpenPakError;
    }
    const std::int64_t file_size = os::DescriptorLength(fd);
    std::uint8_t header[kPakHeaderSize];
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    // Offsets and sizes in the directory are 32 bits wide, so a longer file is refused. The same
    // limit, with DirectoryFits, keeps count + 1 below from wrapping.
    if (got != static_cast<ssize_t>(sizeof header) || !HasMagic(header) || file_size > 0xFFFFFFFFll ||
        !DirectoryFits(le::U32(header + 4), static_cast<std::uint64_t>(file_size))) {
      ::close(fd);
      if (Report(kIoOpenPakError, name)) continue;
      return -1;
    }
    const std::uint32_t count = le::U32(header + 4);
    // One spare entry keeps an empty directory a real allocation.
    auto* dir = static_cast<PakDirEntry*>(std::calloc(count + 1, sizeof(PakDirEntry)));
    if (!dir) {
      ::close(fd);
      if (Report(kIoOpenPakError, name)) continue;
      return -1;
    }
    const std::size_t dir_bytes = std::size_t(count) * kPakDirEntrySize;
    if (dir_bytes && ::pread(fd, dir, dir_bytes, kPakHeaderSize) != static_cast<ssize_t>(dir_bytes)) {
      std::free(dir);
      ::close(fd);
      if (Report(kIoReadError, name)) continue;
      return -1;
    }
    a.descriptor = fd;
    a.filePosition = static_cast<std::int32_t>(kPakHeaderSize + dir_bytes);
    a.directory = dir;
    a.fileSize = static_cast<std::uint32_t>(file_size);
    // Copied last, because the magic is what marks the record as in use; a failure before this
    // point leaves it free.
    std::memcpy(a.header, header, sizeof header);
    return pak;
  }
}

// The inner archive gets its own copy of the member's bytes, so the outer one may be closed while
// the inner stays open.
int OpenPakFromPak(int pak, const char* member) {
  if (!PakInUse(pak) || !member) {
    Report(kIoOpenPakError, member);
    return kIoOpenPakError;
  }
  const int inner = FreeArchiveRecord();
  if (inner < 0) {
    Report(kIoOpenPakError, member);
    return kIoOpenPakError;
  }
  for (;;) {
    const int size = PakFileSize(pak, member);
    if (size < 1) {
      if (Report(kIoOpenPakError, member)) continue;
      return kIoOpenPakError;
    }
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (!buffer) {
      Report(kIoOpenPakError, member);
      return kIoOpenPakError;
    }
    if (LoadPakFile(pak, member, buffer, 0, false, static_cast<std::uint32_t>(size)) != size) {
      std::free(buffer);
      if (Report(kIoOpenPakError, member)) continue;
      return kIoOpenPakError;
    }
    if (!IsWholeArchive(buffer, static_cast<std::uint32_t>(size))) {
      std::free(buffer);
      if (Report(kIoOpenPakError, member)) continue;
      return kIoOpenPakError;
    }
    ResetRecord(Paks.PakArchives[inner], member, kPakInMemory);
    // Has to follow ResetRecord, which clears the flag.
    Paks.PakArchives[inner].fromArchive = 1;
    return AdoptWholeBuffer(inner, buffer, static_cast<std::uint32_t>(size));
  }
}

int ClosePak(int pak) {
  if (!PakInUse(pak)) {
    Report(kIoHandleError, "in ClosePak");
    return kIoHandleError;
  }
  PakArchive& a = Paks.PakArchives[pak];
  // Members go first, as they refer to this archive by index and would otherwise attach to
  // whichever archive takes the record next. Only text buffers are freed; a stream member's buffer
  // is the caller's memory.
  for (PakFile& f : Paks.PakFiles) {
    if (f.mode != kModeFree && f.archive == pak) {
      if (f.mode == kModeText) std::free(f.buffer);
      f = PakFile{};
    }
  }
  int rc = 0;
  if (a.wholeBuffer) {
    std::free(a.wholeBuffer);
  } else {
    std::free(a.directory);
    if (a.descriptor >= 0 && ::close(a.descriptor) != 0) rc = kIoCloseError;
  }
  std::memset(&a, 0, sizeof a);
  a.descriptor = -1;
  a.lastHit = -1;
  return rc;
}

void CloseAllPaks() {
  for (int i = 0; i < kPakArchiveCount; ++i)
    if (PakInUse(i)) (void)ClosePak(i);
  for (PakFile& f : Paks.PakFiles) {
    if (f.mode == kModeText) std::free(f.buffer);
    f = PakFile{};
  }
}

// A mode beginning with 't' selects the text form, exactly "*" is the silent probe, and anything
// else opens a stream.
int OpenPakFile(int pak, const char* name, const char* mode) {
  if (!name) name = "";
  if (!mode) mode = "";
  if (!PakInUse(pak) || FreeMemberRecord() < 0) {
    Report(kIoHandleError, name);
    return kIoOpenError;
  }
  if (mode[0] == 't') return OpenTextMember(pak, name);
  return OpenStreamMember(pak, name, std::strcmp(mode, "*") == 0);
}

int ClosePakFile(int h) {
  if (!ValidMember(h)) {
    Report(kIoHandleError, "ClosePakFile");
    return kIoHandleError;
  }
  if (Paks.PakFiles[h].mode == kModeText) std::free(Paks.PakFiles[h].buffer);
  Paks.PakFiles[h] = PakFile{};
  return 0;
}

int SeekPakFile(int h, std::int32_t offset, int origin) {
  if (!ValidMember(h) || Paks.PakFiles[h].mode == kModeFree || Paks.PakFiles[h].size == 0) {
    Report(kIoHandleError, "SeekPakFile");
    return kIoHandleError;
  }
  PakFile& f = Paks.PakFiles[h];
  std::uint32_t& position = f.mode == kModeText ? f.memoryPosition : f.streamPosition;
  // Origin 2 counts from the end of the member.
  const std::int64_t base = origin == 1 ? position : origin == 2 ? f.size : 0;
  const std::int64_t target = base + offset;
  // The end itself is a valid position. With size 100 and origin 2, offset -10 gives 90, 0 gives
  // 100, and 1 is refused. A refused seek leaves a stream where it was but rewinds a text member.
  if (target < 0 || target > f.size) {
    Report(kIoSeekError, PakInUse(f.archive) ? Paks.PakArchives[f.archive].name : f.name);
    if (f.mode == kModeText) position = 0;
    return kIoSeekError;
  }
  position = static_cast<std::uint32_t>(target);
  return 0;
}

// The destination is remembered and moves on with each read: a call with dst and count 0 sets it,
// then two calls with null and 10 fill dst + 0 and dst + 10. Seeking does not move it. The end
// test comes first, so even a zero count at the end returns kIoEofError.
int ReadPakFile(int h, void* dst, std::uint32_t count) {
  if (!ValidMember(h) || Paks.PakFiles[h].mode != kModeStream || !PakInUse(Paks.PakFiles[h].archive)) {
    Report(kIoHandleError, "ReadPakFile");
    return kIoHandleError;
  }
  PakFile& f = Paks.PakFiles[h];
  PakArchive& a = Paks.PakArchives[f.archive];
  if (f.streamPosition >= f.size) {
    Report(kIoEofError, f.name);
    return kIoEofError;
  }
  if (dst) f.buffer = static_cast<std::uint8_t*>(dst);
  if (count == 0) return 0;
  if (!f.buffer) {
    Report(kIoFormatError, "READ ADRESS ERROR");
    return kIoFormatError;
  }
  // A read past the member would run into the next one, or past a buffer.
  if (count > f.size - f.streamPosition) {
    Report(kIoReadError, f.name);
    return kIoReadError;
  }
  const std::uint32_t at = f.offset + f.streamPosition;
  if (a.wholeBuffer) {
    std::memcpy(f.buffer, a.wholeBuffer + at, count);
  } else {
    for (;;) {
      // Reads at an absolute offset, so members sharing the descriptor do not disturb each other.
      // A short read is repeated in full, as the position and buffer advance only on success.
      const ssize_t got = ::pread(a.descriptor, f.buffer, count, at);
      if (got == static_cast<ssize_t>(count)) break;
      a.filePosition = -1;
      const int code = got < 0 ? kIoSeekError : kIoReadError;
      if (!Report(code, f.name)) return code;
    }
  }
  a.filePosition = static_cast<std::int32_t>(at + count);
  f.streamPosition += count;
  f.buffer += count;
  return 0;
}

// A bad handle or an empty member returns a negative code, which is also nonzero, so callers must
// compare with 1.
int EofPakFile(int h, std::int8_t unit) {
  if (!ValidMember(h) || Paks.PakFiles[h].mode == kModeFree || Paks.PakFiles[h].size == 0) {
    Report(kIoHandleError, "EofPakFile");
    return kIoHandleError;
  }
  const PakFile& f = Paks.PakFiles[h];
  const std::uint32_t u = unit <= 0 ? 1u : static_cast<std::uint32_t>(unit);
  const std::uint32_t position = f.mode == kModeText ? f.memoryPosition : f.streamPosition;
  return position >= f.size / u ? 1 : 0;
}

int PakFileSize(int pak, const char* name) {
  const int h = OpenPakFile(pak, name, "");
  if (h < 0) return kIoOpenPakError;
  // Capped so that a very large member cannot come out negative and look like an error.
  const int size = static_cast<int>(std::min<std::uint32_t>(Paks.PakFiles[h].size, 0x7FFFFFFF));
  (void)ClosePakFile(h);
  return size;
}

int PakFileExists(int pak, const char* name) {
  // Tested here because OpenPakFile would report both cases through the error hook, and an
  // existence check should stay silent.
  if (!PakInUse(pak) || FreeMemberRecord() < 0) return 0;
  const int h = OpenPakFile(pak, name, "*");
  if (h < 0) return 0;
  (void)ClosePakFile(h);
  return 1;
}

namespace {
constexpr ChunkedSource kMembers = {ReadPakFile, ClosePakFile};
}  // namespace

int LoadPakFile(int pak, const char* name, void* dst, std::uint32_t maximum, bool keep_open, std::uint32_t capacity) {
  const int h = OpenPakFile(pak, name, "");
  if (h < 0) return kIoOpenError;
  PakFile& f = Paks.PakFiles[h];
  // The capacity is held against what will be loaded, not the member's full size: 1000 bytes with
  // maximum 100 fit a capacity of 200.
  const std::uint32_t total = (maximum && maximum < f.size) ? maximum : f.size;
  if (total > capacity) {
    Report(kIoFormatError, f.name);
    (void)ClosePakFile(h);
    return kIoFormatError;
  }
  // The record's name, kept: closing the member clears it.
  char member[kPakNameSize];
  std::memcpy(member, f.name, sizeof member);
  // A stream keeps its place in streamPosition, so memoryPosition is free to count the bytes still
  // to load; ChkLoadPakFile carries on from it.
  return LoadChunked(kMembers, h, member, dst, total, keep_open, &f.memoryPosition);
}

int ChkLoadPakFile(int h, std::uint32_t chunk) {
  if (!ValidMember(h) || Paks.PakFiles[h].mode != kModeStream) {
    Report(kIoHandleError, "ChkLoadPakFile");
    return kIoHandleError;
  }
  return LoadChunkStep(kMembers, h, chunk, &Paks.PakFiles[h].memoryPosition);
}

void RenewPaks() {
  // Closing comes before the reset, which would otherwise lose the buffers and descriptors still
  // held.
  CloseAllPaks();
  // Closed records keep -1 marks; the start-up records are all zero.
  Paks = PakTables{};
}

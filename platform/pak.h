// PAK archives: ten open archives, forty open members, lookup by name, the
// stream and text forms of a member, whole-member loads with progress.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPakArchiveCount = 10;
constexpr int kPakFileCount = 40;
constexpr std::size_t kPakNameSize = 24;  // 23 characters and the terminator
constexpr std::size_t kPakArchiveNameSize = 260;
constexpr std::size_t kPakCacheSize = 16384;  // text members below this are cached
constexpr std::size_t kPakHeaderSize = 16;
constexpr std::size_t kPakDirEntrySize = 32;
constexpr std::int32_t kPakStreamFlags = 0x8020;  // binary, sequential, read-only
constexpr std::int32_t kPakInMemory = -1;

struct PakDirEntry {
  std::uint32_t offset;  // from the start of the archive file
  std::uint32_t size;
  char name[kPakNameSize];  // upper case; may lack its terminator in a bad archive
};
static_assert(sizeof(PakDirEntry) == kPakDirEntrySize);

// Plain data: a reader may copy an open text member's record aside and back.
struct PakFile {
  std::uint32_t offset;
  std::uint32_t size;
  char name[kPakNameSize];
  std::uint32_t streamPosition;
  std::int32_t archive;
  std::uint32_t memoryPosition;  // text: the token reader's cursor; stream during a load: bytes left
  std::uint8_t* buffer;          // text: owned text; stream: sticky ReadPakFile destination
  std::uint32_t mode;            // 0 free, 1 stream, 2 text
};

struct PakArchive {
  std::uint8_t header[kPakHeaderSize];  // in use when it begins with the magic
  int descriptor;
  std::int32_t filePosition;  // -1 forces a seek
  char name[kPakArchiveNameSize];
  std::uint32_t openFlags;
  std::uint32_t fromArchive;
  PakDirEntry* directory;
  std::uint8_t* wholeBuffer;  // memory form: the whole archive
  std::int32_t lastHit;
  std::uint32_t fileSize;  // to check every entry against the file
  PakFile cacheRecord;
  std::uint8_t cacheText[kPakCacheSize];
};

// The layer's tables and handles: start-up state and reset in one definition.
struct PakTables {
  PakArchive PakArchives[kPakArchiveCount]{};
  PakFile PakFiles[kPakFileCount]{};
  // The shared archive handles, -1 until set.
  std::int32_t GlobalPak = -1, SpritePak = -1, SoundPak = -1, LanguagePak = -1, LevelPak = -1;
  // Directory name comparisons made by lookups (to observe the fast path).
  std::uint32_t PakNameComparisons = 0;
};
extern PakTables Paks;

[[nodiscard]] int OpenPak(const char* name, std::int32_t flags);
[[nodiscard]] int OpenPakFromPak(int pak, const char* member);
[[nodiscard]] int ClosePak(int pak);
void CloseAllPaks();
// mode "t…": text form; "*": silent probe; anything else: stream form.
[[nodiscard]] int OpenPakFile(int pak, const char* name, const char* mode);
[[nodiscard]] int ClosePakFile(int handle);
int SeekPakFile(int handle, std::int32_t offset, int origin);
[[nodiscard]] int ReadPakFile(int handle, void* dst, std::uint32_t count);
int EofPakFile(int handle, std::int8_t unit);
int PakFileSize(int pak, const char* name);
int PakFileExists(int pak, const char* name);
// Loads the member (or its first `maximum` bytes, 0 = all) into dst, which holds
// `capacity` bytes; what would not fit fails with -9 before anything is read.
[[nodiscard]] int LoadPakFile(int pak, const char* name, void* dst, std::uint32_t maximum, bool keep_open,
                              std::uint32_t capacity);
int ChkLoadPakFile(int handle, std::uint32_t chunk);

// Clears both tables and the shared handles (tests, start-up).
void RenewPaks();

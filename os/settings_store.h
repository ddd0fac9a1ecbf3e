// The settings store: the game's one key of typed values (text, 32-bit number,
// bytes) kept in a per-user file under $XDG_CONFIG_HOME/trandolux/ (default
// ~/.config/trandolux/). Opening never creates the file: the installer's part
// does (CreateSettingsStore). Every commit writes the whole file to a temporary
// and renames it over the old one, mode 0600, so a crash never leaves half a file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

enum class StoreType : std::uint8_t { Text = 1, Binary = 3, Dword = 4 };

constexpr std::size_t kStoreNameMax = 63;
constexpr std::size_t kStoreValueMax = 65536;
constexpr int kStoreValueCount = 64;

// A record the game writes. Every store holds the records of group 0; a store
// holding one record of another group holds all of that group. A known record of
// another type or size, or whose bytes the check refuses, is damage.
struct StoreRecord {
  const char* name;
  StoreType type;
  std::size_t size;  // the bytes of a number or binary value; the most bytes of a text
  int group;
  bool (*valid)(const std::uint8_t* bytes, std::size_t size);  // null: any bytes
};
// The game's records (the table must outlive the store). Commits write them in
// the table's order after any others, so a store cut short at a record's end
// always lacks one the table ends with.
void SetStoreRecords(const StoreRecord* records, std::size_t count);

// The file the store uses: the path set for tests, else the per-user default.
// A symbolic link there is followed to a regular file of this user; to anything
// else the store is refused.
// False when no home or config directory is known or the name does not fit.
[[nodiscard]] bool SettingsStorePath(char* out, std::size_t cap);
// Tests point the store at their own file; null goes back to the default.
void SetSettingsStorePath(const char* path);

// Writes a new store holding "Directory" and "Server" (the installer's part),
// creating its folder. False when it cannot be written.
[[nodiscard]] bool CreateSettingsStore(const char* directory, const char* server);

// Opens the store and reads its values; false when the file does not exist or
// cannot be read. A damaged file keeps the values before the damage.
[[nodiscard]] bool OpenSettingsStore();
bool SettingsStoreOpen();
// The file opened last was damaged: empty, not a store, cut short, garbage after
// its values, larger than any store, or a known record missing, of the wrong
// type or size, or out of its range. The values before the damage are kept.
bool SettingsStoreDamaged();
// Moves the store's file aside to a fresh name beside it ("settings.damaged",
// then "settings.damaged-2", ...), written into kept. False when it stays where it was.
[[nodiscard]] bool SetAsideSettingsStore(char* kept, std::size_t cap);
// Copies a value into dst (size bytes). Binary and number values must have
// exactly that length; a text may be shorter, is zero-filled and always ends in
// a terminator. False (dst untouched) when missing, of another type or size.
[[nodiscard]] bool ReadStoreValue(const char* name, StoreType type, void* dst, std::size_t size);
// Sets a value in the open store (false when not open or too large).
[[nodiscard]] bool WriteStoreValue(const char* name, StoreType type, const void* data, std::size_t size);
// Removes a value (tests: a store with a value missing).
[[nodiscard]] bool DeleteStoreValue(const char* name);
// Writes the open store to its file atomically; false on any failure.
[[nodiscard]] bool CommitSettingsStore();
// Why the last open or commit failed (the system's words), or "".
const char* SettingsStoreError();
void CloseSettingsStore();

}  // namespace os

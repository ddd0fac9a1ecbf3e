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

// The file the store uses: the path set for tests, else the per-user default.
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
// its values, or larger than any store. The values before the damage are kept.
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
void CloseSettingsStore();

}  // namespace os

// The settings and high-score store: the Config, ConfigI and Config2 blobs, the
// windowed flag and the server address, kept in the os settings store, and the
// local and server high-score tables inside them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/level/rules.h"  // LevelStageTable

constexpr const char* kSettingsCaption = "TRANDOLUX Settings";  // the caption of the store's boxes
constexpr std::size_t kConfigBlobBytes = 996;
constexpr std::size_t kConfigIBlobBytes = 616;
constexpr std::size_t kDirectoryBytes = 256;
constexpr std::size_t kServerAddressBytes = 32;
constexpr std::size_t kFormTextBytes = 32;
constexpr std::size_t kStoredNameBytes = 20;
constexpr int kHighScoreEntries = 10;
constexpr std::size_t kHighScoreEntryBytes = 24;
constexpr std::size_t kHighScoreTableBytes = kHighScoreEntries * kHighScoreEntryBytes;
constexpr std::size_t kHighScoreNameBytes = 16;

struct SettingsStoreImage {
  std::uint8_t config[kConfigBlobBytes];
  std::uint8_t configI[kConfigIBlobBytes];
  std::uint8_t config2[176];
  std::uint32_t inWindow;
  char directory[kDirectoryBytes];
};

// The store's image and the texts read from it: start-up state and reset in one definition.
struct SettingsValues {
  SettingsStoreImage SettingsStore{};
  char ServerAddress[kServerAddressBytes] = {};
  // The submission form's edit buffers, the last high-score name and network name.
  char FormName[kFormTextBytes] = {}, FormAddress[kFormTextBytes] = {}, FormEmail[kFormTextBytes] = {};
  char HighScoreName[kStoredNameBytes] = {};
  char PlayerName[kStoredNameBytes] = {};
};
extern SettingsValues Settings;

namespace shell {

// The local tables of game modes 0 and 1 (hidden in memory) and the server
// tables (plain): ten 24-byte entries each.
std::uint8_t* LocalHighScoreTable(int mode);
std::uint8_t* ServerHighScoreTable(int mode);

// 0, or -1 no store, -2 Directory or Server, -3 InWindow, -4 Config or ConfigI,
// -5 Config2 missing (the first failure). Each value is taken only when whole.
[[nodiscard]] int LoadRegistrySettings();
// Tells the store which records the game writes, so that a store lacking one or
// holding one out of its range reads as damaged.
void InstallStoreRecords();
// 0, or -1 when there is no store (nothing written); a store that cannot be
// written is said once a run, on standard error and in a box.
[[nodiscard]] int SaveRegistrySettings();
[[nodiscard]] int LoadSettings();
void SaveSettings();
void ResetSettings();
// The name a record was given, offered at the next name entry (also after a restart).
void RememberHighScoreName(const char* name);
void ApplyFirstRunDefaults();

void InsertHighScore(int index, const char* name, std::uint16_t value, std::int32_t score, std::uint8_t* table);
void SortHighScores(int first, int last, std::uint8_t* table);

// The byte map of the file (its own inverse, 0 stays 0) and the hidden entries.
std::uint8_t ScrambleByte(std::uint8_t b);
void ScrambleHighScoreTable(std::uint8_t* table);
void UnscrambleHighScoreTable(std::uint8_t* table);
void ScrambleHighScoreEntry(std::uint8_t* table, int index);
void UnscrambleHighScoreEntry(std::uint8_t* table, int index);
void ScrambleSettingsBlobs();
void UnscrambleSettingsBlobs();
void ScrambleName(char* text, std::size_t cap);

}  // namespace shell

// The plain fields of an entry of a plain table.
struct HighScoreEntry {
  std::int32_t score;
  std::uint16_t value;
  char name[kHighScoreNameBytes];
  std::uint8_t submitted;
};

namespace shell {

HighScoreEntry ReadHighScoreEntry(const std::uint8_t* table, int index);
void WriteHighScoreEntry(std::uint8_t* table, int index, const HighScoreEntry& e);

std::int32_t GetLowestHighScore0();
std::int32_t GetLowestHighScore1();
std::int32_t GetTopHighScore0();
std::int32_t GetTopHighScore1();

void FillBoardFromList1();
void FillBoardFromList2();
void FillBoardFromCopy1();
void FillBoardFromCopy2();

// The default detail option by the processor's clock: 0 below 600 MHz, 1 below 1,600 MHz, else 2.
std::int32_t DetailForClock(std::int32_t mhz);
std::int32_t ProbeProcessorMhz();

void RenewSettingsState();

}  // namespace shell

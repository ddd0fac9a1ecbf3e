// Loading and saving the settings, the first-run defaults and the high-score tables.
#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "os/le_bytes.h"
#include "os/message_box.h"
#include "os/settings_store.h"
#include "os/text.h"
#include "platform/app_hooks.h"
#include "shell/ui/high_score_board.h"
#include "shell/ui/option_pages.h"

// Keeps the settings in memory and carries them to and from the settings store. LoadSettings reads
// the raw values and unpacks options and names from them; SaveSettings packs them again and
// writes. In the store the two large blobs have the halves of each byte swapped, while in memory
// they are plain except for the local high-score tables, which stay hidden until a save, a sort or
// the board needs them. Hiding and unhiding must therefore alternate. The first byte of config
// marks whether the defaults were ever set, and ApplyFirstRunDefaults acts on it.
SettingsValues Settings;

namespace shell {

namespace {
// Added to hide and subtracted to show, in unsigned arithmetic, so a sum that wraps round comes
// back exactly.
constexpr std::uint32_t kScoreOffset = 0x5A17C3E9u;
constexpr std::uint16_t kValueOffset = 0x3C5A;
// The offsets leave 240 bytes for each table, in both blobs. Moving one would shift the fields
// behind it and make stored settings unreadable.
constexpr std::size_t kLocalTable0 = 20, kLocalTable1 = 260;
constexpr std::size_t kServerTable0 = 0, kServerTable1 = 240;
constexpr std::size_t kFormName = 480, kFormAddress = 512, kFormEmail = 544;
constexpr std::size_t kStoredHighScoreName = 576, kStoredPlayerName = 596;

const char* const kDefaultNames[2][kHighScoreEntries] = {
    {"ROSA", "BRAM", "ILKA", "TAVO", "NELL", "ODIN", "PIA", "QUIL", "RENA", "SOLT"},
    {"ARDO", "BELA", "CARO", "DUNE", "EMMI", "FINN", "GERD", "HALA", "IVO", "JULE"}};

struct State {
  // Tells LoadSettings that the options came from the store. It stays set after a later load that
  // fails to read them.
  bool config2Read = false;
  bool saveFailureSaid = false;
};
State g;

// A text field as the game writes it: printable bytes up to its terminator.
bool SaneText(const std::uint8_t* p, std::size_t cap) {
  // A field with no terminator passes if all its bytes are acceptable, and bytes from 0x80 up are
  // accepted, so names need not be plain ASCII.
  for (std::size_t i = 0; i < cap && p[i]; ++i)
    if (p[i] < 0x20 || p[i] == 0x7F) return false;
  return true;
}

bool SaneTable(const std::uint8_t* table, bool local) {
  for (int i = 0; i < kHighScoreEntries; ++i) {
    const std::uint8_t* e = table + kHighScoreEntryBytes * std::size_t(i);
    // A score with its top bit set reads as negative and is refused. The last name byte is not
    // tested, because it is where the terminator is forced.
    if (static_cast<std::int32_t>(le::U32(e)) < 0 || !SaneText(e + 6, kHighScoreNameBytes - 1)) return false;
    // Byte 22 is the submitted flag, which can be 0 or 1; it is checked in the local tables alone.
    if (local && e[22] > 1) return false;
  }
  return true;
}

// The blobs as stored: Config and ConfigI byte-mapped, their tables plain.
// Before the first run's defaults (the marker 0) the local tables were never
// filled: a run ended then stores them as unhiding zeros gives, and the next
// start replaces them with the defaults.
bool SaneConfig(const std::uint8_t* bytes, std::size_t size) {
  // The size is checked before the copy, which goes into a buffer of exactly that size.
  if (size != kConfigBlobBytes) return false;
  std::uint8_t c[kConfigBlobBytes];
  std::memcpy(c, bytes, size);
  // The bytes are swapped back in a copy, so the record being checked stays as it was stored.
  for (std::uint8_t& b : c) b = ScrambleByte(b);
  if (c[0] == 0) return true;
  return c[0] == 1 && SaneTable(c + kLocalTable0, true) && SaneTable(c + kLocalTable1, true);
}

bool SaneConfigI(const std::uint8_t* bytes, std::size_t size) {
  if (size != kConfigIBlobBytes) return false;
  std::uint8_t c[kConfigIBlobBytes];
  std::memcpy(c, bytes, size);
  for (std::uint8_t& b : c) b = ScrambleByte(b);
  return SaneTable(c + kServerTable0, false) && SaneTable(c + kServerTable1, false) &&
         SaneText(c + kFormName, kFormTextBytes) && SaneText(c + kFormAddress, kFormTextBytes) &&
         SaneText(c + kFormEmail, kFormTextBytes) && SaneText(c + kStoredHighScoreName, kStoredNameBytes) &&
         SaneText(c + kStoredPlayerName, kStoredNameBytes);
}

// Every option in its range: reading the block changes nothing but the fixed key.
bool SaneConfig2(const std::uint8_t* bytes, std::size_t size) {
  if (size != kGameOptionsBytes) return false;
  GameOptionsBlock o;
  ui::UnpackGameOptions(bytes, o);
  std::uint8_t back[kGameOptionsBytes];
  // Unpacking and packing again shows any value that was forced into its range, because its bytes
  // then differ. The dismiss key is copied over first, as a difference there is allowed.
  ui::PackGameOptions(o, back);
  back[72 + option_key::kDismiss] = bytes[72 + option_key::kDismiss];
  return std::memcmp(back, bytes, kGameOptionsBytes) == 0;
}

bool SaneWindowFlag(const std::uint8_t* bytes, std::size_t size) { return size == 4 && le::U32(bytes) <= 1; }

// What the game writes. The installer's values come first, so that a damaged
// store still gives them; the window flag, written by the installer's part and
// by every save, comes last, so that a store cut short at a record's end lacks it.
constexpr os::StoreRecord kStoreRecords[] = {
    {"Directory", os::StoreType::Text, kDirectoryBytes, 0, nullptr},
    {"Server", os::StoreType::Text, kServerAddressBytes, 0, nullptr},
    {"Config", os::StoreType::Binary, kConfigBlobBytes, 1, SaneConfig},
    {"Config2", os::StoreType::Binary, kGameOptionsBytes, 1, SaneConfig2},
    {"ConfigI", os::StoreType::Binary, kConfigIBlobBytes, 1, SaneConfigI},
    {"InWindow", os::StoreType::Dword, 4, 0, SaneWindowFlag},
};

// Once a run, where the player and a terminal see it.
void SayStoreCannotBeKept() {
  // Set before the box is shown, so further failed saves in the same run stay silent.
  if (g.saveFailureSaid) return;
  g.saveFailureSaid = true;
  char path[4096] = "";
  (void)os::SettingsStorePath(path, sizeof path);
  char text[4096 + 512];
  std::snprintf(text, sizeof text,
                "The settings cannot be kept: %s could not be written (%s).\nChanged options and new high scores "
                "are lost when the game ends.",
                path, os::SettingsStoreError());
  const os::BoxStyle style{os::BoxButtons::Ok, os::BoxIcon::Exclamation, AppWin, true};
  os::MessageBoxAndStderr(text, kSettingsCaption, style);
}

std::uint8_t* Entry(std::uint8_t* table, int i) { return table + kHighScoreEntryBytes * std::size_t(i); }

void TransformBytes(std::uint8_t* p, std::size_t n) {
  // Swapping is its own inverse, so the same loop serves both loading and saving.
  for (std::size_t i = 0; i < n; ++i) p[i] = ScrambleByte(p[i]);
}

// A name field read back from anywhere keeps a terminator inside its field.
void TerminateName(std::uint8_t* e) { e[6 + kHighScoreNameBytes - 1] = 0; }

// A stored text field: terminated, or as long as its field.
std::string_view StoredText(const std::uint8_t* src, std::size_t srcCap) {
  const char* p = reinterpret_cast<const char*>(src);
  // The length is bounded by the field, so a text that fills it without a terminator is not read
  // past its end.
  return {p, strnlen(p, srcCap)};
}

void StoreText(std::uint8_t* dst, std::size_t cap, const char* src) {
  // Clearing the field first leaves nothing of a longer old text behind the new one, and copying
  // at most cap - 1 bytes keeps a zero at the end.
  std::memset(dst, 0, cap);
  const std::size_t n = strnlen(src, cap - 1);
  std::memcpy(dst, src, n);
}

void HideLocalTables() {
  // Must run on plain tables: hiding twice would add the offsets twice and swap the names back to
  // readable.
  ScrambleHighScoreTable(LocalHighScoreTable(0));
  ScrambleHighScoreTable(LocalHighScoreTable(1));
}
void UnhideLocalTables() {
  UnscrambleHighScoreTable(LocalHighScoreTable(0));
  UnscrambleHighScoreTable(LocalHighScoreTable(1));
}

std::int32_t PlainScore(int mode, int index) {
  // Takes the offset off one score without touching the table. Index 0 is the top and 9 the lowest
  // only because the tables are kept sorted from high to low.
  const std::uint32_t hidden = le::U32(Entry(LocalHighScoreTable(mode), index));
  return static_cast<std::int32_t>(hidden - kScoreOffset);
}

void FillFrom(std::uint8_t* table, bool hidden) {
  // Rows are read in plain form, so a hidden table is opened for the loop and closed again after
  // it. The server tables are held plain and skip both steps.
  if (hidden) UnscrambleHighScoreTable(table);
  for (int i = 0; i < kHighScoreEntries; ++i) {
    const HighScoreEntry e = ReadHighScoreEntry(table, i);
    ui::SetHighScoreRow(i, e.name, e.value, e.score);
  }
  if (hidden) ScrambleHighScoreTable(table);
}
}  // namespace

std::uint8_t* LocalHighScoreTable(int mode) {
  return Settings.SettingsStore.config + (mode ? kLocalTable1 : kLocalTable0);
}
std::uint8_t* ServerHighScoreTable(int mode) {
  return Settings.SettingsStore.configI + (mode ? kServerTable1 : kServerTable0);
}

// Swaps the two halves of a byte: 0x41 becomes 0x14 and a second call gives 0x41 again. Zero stays
// zero, and no other byte becomes zero.
std::uint8_t ScrambleByte(std::uint8_t b) { return std::uint8_t(b << 4 | b >> 4); }

void ScrambleName(char* text, std::size_t cap) {
  // Since a swapped byte is zero only if it was zero before, the name keeps its length and a
  // second pass covers the same bytes.
  for (std::size_t i = 0; i < cap && text[i]; ++i)
    text[i] = static_cast<char>(ScrambleByte(static_cast<std::uint8_t>(text[i])));
}

void ScrambleHighScoreEntry(std::uint8_t* table, int index) {
  std::uint8_t* e = Entry(table, index);
  // A score of 300, 0x12C, is held as 0x5A17C515, and a value of 1 as 0x3C5B.
  le::PutU32(e, le::U32(e) + kScoreOffset);
  le::PutU16(e + 4, std::uint16_t(le::U16(e + 4) + kValueOffset));
  // The terminator is forced before the swap, which would otherwise run to the end of an
  // unterminated field.
  TerminateName(e);
  ScrambleName(reinterpret_cast<char*>(e + 6), kHighScoreNameBytes);
}

void UnscrambleHighScoreEntry(std::uint8_t* table, int index) {
  std::uint8_t* e = Entry(table, index);
  le::PutU32(e, le::U32(e) - kScoreOffset);
  le::PutU16(e + 4, std::uint16_t(le::U16(e + 4) - kValueOffset));
  TerminateName(e);
  ScrambleName(reinterpret_cast<char*>(e + 6), kHighScoreNameBytes);
}

void ScrambleHighScoreTable(std::uint8_t* table) {
  for (int i = 0; i < kHighScoreEntries; ++i) ScrambleHighScoreEntry(table, i);
}
void UnscrambleHighScoreTable(std::uint8_t* table) {
  for (int i = 0; i < kHighScoreEntries; ++i) UnscrambleHighScoreEntry(table, i);
}

void ScrambleSettingsBlobs() {
  TransformBytes(Settings.SettingsStore.config, kConfigBlobBytes);
  TransformBytes(Settings.SettingsStore.configI, kConfigIBlobBytes);
}
// The swap undoes itself, so both directions are the same call.
void UnscrambleSettingsBlobs() { ScrambleSettingsBlobs(); }

HighScoreEntry ReadHighScoreEntry(const std::uint8_t* table, int index) {
  const std::uint8_t* e = table + kHighScoreEntryBytes * std::size_t(index);
  HighScoreEntry r{};
  // Reads the bytes as they stand, so a local table must be unhidden first or the score and name
  // come out in hidden form.
  r.score = static_cast<std::int32_t>(le::U32(e));
  r.value = le::U16(e + 4);
  os::CopyText(r.name, sizeof r.name, StoredText(e + 6, kHighScoreNameBytes));
  r.submitted = e[22];
  return r;
}

void WriteHighScoreEntry(std::uint8_t* table, int index, const HighScoreEntry& e) {
  std::uint8_t* p = Entry(table, index);
  // Writes plain values. Into a local table that is otherwise hidden, the entry has to be hidden
  // afterwards, as InsertHighScore does.
  le::PutU32(p, static_cast<std::uint32_t>(e.score));
  le::PutU16(p + 4, e.value);
  StoreText(p + 6, kHighScoreNameBytes, e.name);
  p[22] = e.submitted;
}

int LoadRegistrySettings() {
  if (!os::OpenSettingsStore()) return -1;
  int code = 0;
  auto fail = [&code](int c) {
    // The first failure is kept: with Server and InWindow both missing the result is -2, although
    // the later values are still read.
    if (code == 0) code = c;
  };
  // Each value goes through scratch and is taken only when it was read whole, so a
  // missing one leaves that value alone and never stops the others.
  static char directory[kDirectoryBytes];
  static char server[kServerAddressBytes];
  if (os::ReadStoreValue("Directory", os::StoreType::Text, directory, sizeof directory))
    std::memcpy(Settings.SettingsStore.directory, directory, sizeof directory);
  else
    fail(-2);
  if (os::ReadStoreValue("Server", os::StoreType::Text, server, sizeof server))
    std::memcpy(Settings.ServerAddress, server, sizeof server);
  else
    fail(-2);
  std::uint8_t window[4];
  if (os::ReadStoreValue("InWindow", os::StoreType::Dword, window, sizeof window))
    Settings.SettingsStore.inWindow = le::U32(window);
  else
    fail(-3);
  static std::uint8_t config[kConfigBlobBytes];
  static std::uint8_t configI[kConfigIBlobBytes];
  if (os::ReadStoreValue("Config", os::StoreType::Binary, config, sizeof config)) {
    TransformBytes(config, sizeof config);
    std::memcpy(Settings.SettingsStore.config, config, sizeof config);
    // The stored tables are plain once the bytes are swapped back, so they are hidden right after
    // the copy. Without a stored Config they are left as they are.
    HideLocalTables();
  } else {
    fail(-4);
  }
  if (os::ReadStoreValue("ConfigI", os::StoreType::Binary, configI, sizeof configI)) {
    TransformBytes(configI, sizeof configI);
    std::memcpy(Settings.SettingsStore.configI, configI, sizeof configI);
    // The server names get their terminators here because these tables are not hidden; for the
    // local ones hiding does it.
    for (int mode = 0; mode < 2; ++mode)
      for (int i = 0; i < kHighScoreEntries; ++i) TerminateName(Entry(ServerHighScoreTable(mode), i));
  } else {
    fail(-4);
  }
  std::uint8_t config2[176];
  if (os::ReadStoreValue("Config2", os::StoreType::Binary, config2, sizeof config2)) {
    std::memcpy(Settings.SettingsStore.config2, config2, sizeof config2);
    g.config2Read = true;
  } else
    fail(-5);
  os::CloseSettingsStore();
  return code;
}

void InstallStoreRecords() { os::SetStoreRecords(kStoreRecords, std::size(kStoreRecords)); }

int SaveRegistrySettings() {
  if (!os::OpenSettingsStore()) {
    SayStoreCannotBeKept();
    return -1;
  }
  // The order matters: the tables are opened while the blob still has its bytes in memory order,
  // and only then is the whole blob swapped. The offsets could not be taken off correctly the
  // other way round.
  UnhideLocalTables();
  ScrambleSettingsBlobs();
  std::uint8_t window[4];
  le::PutU32(window, Settings.SettingsStore.inWindow);
  // The commit below reports the store as a whole.
  (void)os::WriteStoreValue("Config", os::StoreType::Binary, Settings.SettingsStore.config, kConfigBlobBytes);
  (void)os::WriteStoreValue("Config2", os::StoreType::Binary, Settings.SettingsStore.config2,
                            sizeof Settings.SettingsStore.config2);
  (void)os::WriteStoreValue("ConfigI", os::StoreType::Binary, Settings.SettingsStore.configI, kConfigIBlobBytes);
  (void)os::WriteStoreValue("InWindow", os::StoreType::Dword, window, sizeof window);
  // The same two steps in reverse bring memory back to its working form. Without them the next
  // score lookup or save would work on swapped bytes.
  UnscrambleSettingsBlobs();
  HideLocalTables();
  if (!os::CommitSettingsStore()) SayStoreCannotBeKept();
  os::CloseSettingsStore();
  return 0;
}

int LoadSettings() {
  const int code = LoadRegistrySettings();
  // Without a stored Config2 the options are the defaults, never a zero block.
  static const std::uint8_t kZero[176] = {};
  // Both conditions are needed. On the second load made by ApplyFirstRunDefaults the block already
  // holds packed defaults, which a store without Config2 must not disturb.
  if (!g.config2Read && std::memcmp(kZero, Settings.SettingsStore.config2, sizeof kZero) == 0) {
    play::SetDefaultGameOptions(WorldOptions.GameOptions, DetailForClock(ProbeProcessorMhz()));
    ui::PackGameOptions(WorldOptions.GameOptions, Settings.SettingsStore.config2);
  }
  // Options are taken from the packed block in either case, so stored and default values go
  // through the same unpacking.
  ui::UnpackGameOptions(Settings.SettingsStore.config2, WorldOptions.GameOptions);
  ui::ApplyGameOptionGlobals();
  ui::ForgetPushedMenuPages();
  os::CopyText(Settings.FormName, sizeof Settings.FormName,
               StoredText(Settings.SettingsStore.configI + kFormName, kFormTextBytes));
  os::CopyText(Settings.FormAddress, sizeof Settings.FormAddress,
               StoredText(Settings.SettingsStore.configI + kFormAddress, kFormTextBytes));
  os::CopyText(Settings.FormEmail, sizeof Settings.FormEmail,
               StoredText(Settings.SettingsStore.configI + kFormEmail, kFormTextBytes));
  // A field that held zeros when it was stored reads back as an empty name.
  std::uint8_t* stored = Settings.SettingsStore.configI + kStoredHighScoreName;
  // A swapped zero is zero, so this catches an empty name and clears whatever stands behind its
  // terminator.
  if (stored[0] == ScrambleByte(0)) std::memset(stored, 0, kStoredNameBytes);
  os::CopyText(Settings.HighScoreName, sizeof Settings.HighScoreName, StoredText(stored, kStoredNameBytes));
  std::uint8_t* player = Settings.SettingsStore.configI + kStoredPlayerName;
  if (player[0] == ScrambleByte(0)) std::memset(player, 0, kStoredNameBytes);
  os::CopyText(Settings.PlayerName, sizeof Settings.PlayerName, StoredText(player, kStoredNameBytes));
  // Set after the unpacking, which would otherwise put the stored key back; this key is fixed
  // whatever the store holds.
  WorldOptions.GameOptions.scanCodes[option_key::kDismiss] = 0x01;
  return code;
}

void SaveSettings() {
  // Pages that were opened are read back before packing, or changes made on them would miss this
  // save.
  for (int page : {1, 3, 5, 2, 4})
    if (ui::MenuPagePushed(page)) ui::PullSettingsFromMenuPage(page);
  ui::PackGameOptions(WorldOptions.GameOptions, Settings.SettingsStore.config2);
  // The high-score name needs no copy here, because RememberHighScoreName has already put it into
  // the blob.
  StoreText(Settings.SettingsStore.configI + kStoredPlayerName, kStoredNameBytes, Settings.PlayerName);
  (void)SaveRegistrySettings();
}

void RememberHighScoreName(const char* name) {
  os::CopyText(Settings.HighScoreName, sizeof Settings.HighScoreName, name);
  // Copied from the shortened text rather than the argument, so both places hold the same name. It
  // reaches the store with the next save.
  StoreText(Settings.SettingsStore.configI + kStoredHighScoreName, kStoredNameBytes, Settings.HighScoreName);
}

void ResetSettings() {
  for (int mode = 0; mode < 2; ++mode) {
    for (int i = 0; i < kHighScoreEntries; ++i) {
      HighScoreEntry e{};
      // Runs from 3000 at the top down to 300 in steps of 300, so the tables start out sorted.
      e.score = (10 - i) * 300;
      e.value = 1;
      os::CopyText(e.name, sizeof e.name, kDefaultNames[mode][i]);
      WriteHighScoreEntry(LocalHighScoreTable(mode), i, e);
      e.value = 3;
      WriteHighScoreEntry(ServerHighScoreTable(mode), i, e);
    }
    // The local table is hidden once it is complete; the server table stays plain, as its readers
    // expect.
    ScrambleHighScoreTable(LocalHighScoreTable(mode));
    // Hiding does not touch byte 22, so the flag can be set on the hidden table.
    Entry(LocalHighScoreTable(mode), 0)[22] = 1;  // the default top entries are never sent
  }
  Settings.FormName[0] = Settings.FormAddress[0] = Settings.FormEmail[0] = 0;
  StoreText(Settings.SettingsStore.configI + kFormName, kFormTextBytes, Settings.FormName);
  StoreText(Settings.SettingsStore.configI + kFormAddress, kFormTextBytes, Settings.FormAddress);
  StoreText(Settings.SettingsStore.configI + kFormEmail, kFormTextBytes, Settings.FormEmail);
  Settings.HighScoreName[0] = Settings.PlayerName[0] = 0;
  // The two name fields lie side by side, so one clear covers both.
  std::memset(Settings.SettingsStore.configI + kStoredHighScoreName, 0, 2 * kStoredNameBytes);
  play::SetDefaultGameOptions(WorldOptions.GameOptions, DetailForClock(ProbeProcessorMhz()));
  ui::CopyKeyBindings();
  ui::CopyKeyBindingsWithDefaults();
  ui::ApplyGameOptionGlobals();
  // Packed after the key bindings are copied, so that the block is made from the finished options.
  ui::PackGameOptions(WorldOptions.GameOptions, Settings.SettingsStore.config2);
  // Set before the save, so that the next start finds the marker and keeps the player's settings.
  Settings.SettingsStore.config[0] = 1;
  (void)SaveRegistrySettings();
}

void ApplyFirstRunDefaults() {
  // A zero is left when no Config was read or when the stored one was never filled, since swapping
  // a zero byte changes nothing.
  if (Settings.SettingsStore.config[0] != 0) return;
  ResetSettings();
  // What the store lacks keeps the defaults just set.
  (void)LoadSettings();
}

void SortHighScores(int first, int last, std::uint8_t* table) {
  // Ranges of one entry or none end the recursion, and indexes outside the table are refused.
  if (first < 0 || last >= kHighScoreEntries || first >= last) return;
  int i = first, j = last;
  // Sorts from high to low and needs plain scores. With 300, 900, 600 the pivot is 900: the first
  // pass gives 900, 300, 600, and the call on the last two gives 900, 600, 300. Equal scores may
  // change places.
  const std::int32_t pivot = ReadHighScoreEntry(table, (first + last) / 2).score;
  auto score = [table](int k) { return static_cast<std::int32_t>(le::U32(Entry(table, k))); };
  do {
    while (score(i) > pivot) ++i;
    while (pivot > score(j)) --j;
    // Both scans stop at a score equal to the pivot, which keeps them inside the range. Moving
    // both marks after a swap makes sure the loop ends.
    if (i <= j) {
      std::uint8_t* a = Entry(table, i);
      std::uint8_t* b = Entry(table, j);
      std::uint8_t t[23];
      std::memcpy(t, a, 23);  // score, value, name and flag; the pad stays
      std::memcpy(a, b, 23);
      std::memcpy(b, t, 23);
      ++i;
      --j;
    }
  } while (i < j);
  if (first < j) SortHighScores(first, j, table);
  if (i < last) SortHighScores(i, last, table);
}

void InsertHighScore(int index, const char* name, std::uint16_t value, std::int32_t score, std::uint8_t* table) {
  if (index < 0 || index >= kHighScoreEntries || !table) return;
  // Expects a table in hidden form. The entry read here just supplies a record whose fields are
  // all replaced below.
  HighScoreEntry e = ReadHighScoreEntry(table, index);
  e.score = score;
  e.value = value;
  e.submitted = 0;  // a new record was never sent, whatever the entry it replaces was
  os::CopyText(e.name, sizeof e.name, name);
  WriteHighScoreEntry(table, index, e);
  // Hides the new entry so that the whole table is in one form again before it is opened for the
  // sort.
  ScrambleHighScoreEntry(table, index);
  UnscrambleHighScoreTable(table);
  // The entry at the index is lost and the new one moves to its place. In the default table, 1000
  // put at index 9 replaces 300 and ends at index 7, between 1200 and 900.
  SortHighScores(0, kHighScoreEntries - 1, table);
  ScrambleHighScoreTable(table);
}

std::int32_t GetLowestHighScore0() { return PlainScore(0, 9); }
std::int32_t GetLowestHighScore1() { return PlainScore(1, 9); }
std::int32_t GetTopHighScore0() { return PlainScore(0, 0); }
std::int32_t GetTopHighScore1() { return PlainScore(1, 0); }

void FillBoardFromList1() { FillFrom(LocalHighScoreTable(0), true); }
void FillBoardFromList2() { FillFrom(LocalHighScoreTable(1), true); }
void FillBoardFromCopy1() { FillFrom(ServerHighScoreTable(0), false); }
void FillBoardFromCopy2() { FillFrom(ServerHighScoreTable(1), false); }

// 599 gives 0, 600 gives 1 and 1600 gives 2, so the 2000 assumed for an unknown clock means the
// highest detail.
std::int32_t DetailForClock(std::int32_t mhz) { return mhz < 600 ? 0 : mhz < 1600 ? 1 : 2; }

std::int32_t ProbeProcessorMhz() {
  std::FILE* f = std::fopen("/proc/cpuinfo", "r");
  // Systems without this file are treated like those that report no clock.
  if (!f) return 2000;
  char line[256];
  std::int32_t mhz = 0;
  while (std::fgets(line, sizeof line, f)) {
    // The first processor listed decides. A line longer than the buffer arrives in pieces, which
    // this test passes over.
    if (std::strncmp(line, "cpu MHz", 7) != 0) continue;
    const char* colon = std::strchr(line, ':');
    if (colon) mhz = static_cast<std::int32_t>(std::atof(colon + 1));
    break;
  }
  std::fclose(f);
  // Machines that report no clock are modern ones.
  return mhz > 0 ? mhz : 2000;
}

void RenewSettingsState() {
  g = State{};
  // The zeroed local tables are not in hidden form, so their scores mean nothing until a load or
  // ResetSettings fills them.
  Settings = SettingsValues{};
}

}  // namespace shell

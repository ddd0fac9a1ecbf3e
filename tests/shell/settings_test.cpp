// The settings store: round trips, first runs, missing and short values, the
// byte map, the high-score insertion and the option pages.
#include "shell/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os/settings_store.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "sound/game_sound.h"

namespace {

// Runs the settings store through whole program lives: create it, load, apply the defaults, change
// something, save, then restart and compare. The state under test is global (Settings,
// WorldOptions, OptionPages, MenuModule), so it is renewed before and after each fixture test, and
// Restart renews part of it midway to make sure that values come from disk. The store lies in a
// temporary directory of the test's own. Tests that need one must call Install first; some leave
// it out on purpose.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("trx_settings_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    path_ = (dir_ / "trandolux" / "settings").string();
    os::SetSettingsStorePath(path_.c_str());
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    ui::RenewMenuSystem();
  }
  void TearDown() override {
    // The store is closed before its path is dropped and its directory deleted.
    os::CloseSettingsStore();
    os::SetSettingsStorePath(nullptr);
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    ui::RenewMenuSystem();
    std::filesystem::remove_all(dir_);
  }
  // ASSERT_TRUE returns only from this helper, so a failed creation is reported but the calling
  // test goes on.
  void Install() { ASSERT_TRUE(os::CreateSettingsStore("/opt/game", "chat.example:2300")); }
  // A fresh start: the program's memory gone, the marker cleared, then the load.
  int Restart() {
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    // Byte 0 of config is the first-run marker. With it cleared, a marker found set after the load
    // must have come from the store.
    Settings.SettingsStore.config[0] = 0;
    return shell::LoadSettings();
  }
  // Reads a blob's bytes as they lie in the store, without the decoding that LoadSettings does.
  static std::vector<std::uint8_t> Stored(const char* name, std::size_t size) {
    std::vector<std::uint8_t> v(size);
    EXPECT_TRUE(os::OpenSettingsStore());
    EXPECT_TRUE(os::ReadStoreValue(name, os::StoreType::Binary, v.data(), size)) << name;
    os::CloseSettingsStore();
    return v;
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST(SettingsByteMap, IsItsOwnInverseAndKeepsZero) {
  EXPECT_EQ(shell::ScrambleByte(0), 0);
  // The counter is an int because a std::uint8_t would wrap at 255 and the loop would not end.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(shell::ScrambleByte(shell::ScrambleByte(std::uint8_t(b))), b);
}

TEST_F(SettingsTest, FirstRunWritesTheDefaultsAndTheNextStartKeepsThem) {
  Install();
  EXPECT_EQ(shell::LoadSettings(), -3);  // the installer wrote only Directory and Server
  EXPECT_STREQ(Settings.ServerAddress, "chat.example:2300");
  shell::ApplyFirstRunDefaults();
  EXPECT_EQ(Settings.SettingsStore.config[0], 1);
  for (int mode = 0; mode < 2; ++mode) {
    std::uint8_t plain[kHighScoreTableBytes];
    // Local tables stay scrambled in memory, so a copy is unscrambled and the live table is left
    // as it was.
    std::memcpy(plain, shell::LocalHighScoreTable(mode), sizeof plain);
    shell::UnscrambleHighScoreTable(plain);
    for (int i = 0; i < kHighScoreEntries; ++i) {
      // The default scores run from 3000 down to 300 in steps of 300.
      EXPECT_EQ(shell::ReadHighScoreEntry(plain, i).score, (10 - i) * 300);
      EXPECT_EQ(shell::ReadHighScoreEntry(plain, i).value, 1);
      EXPECT_EQ(shell::ReadHighScoreEntry(shell::ServerHighScoreTable(mode), i).value, 3);
    }
    EXPECT_EQ(shell::ReadHighScoreEntry(plain, 0).submitted, 1);
  }
  shell::InsertHighScore(9, "NEW", 2, 5000, shell::LocalHighScoreTable(0));
  shell::SaveSettings();
  EXPECT_EQ(Restart(), 0);
  shell::ApplyFirstRunDefaults();  // the marker is set: nothing is reset
  EXPECT_EQ(shell::GetTopHighScore0(), 5000);
  // The new 5000 took the top and pushed out the 300, which leaves 600 as the lowest.
  EXPECT_EQ(shell::GetLowestHighScore0(), 600);
}

TEST_F(SettingsTest, SavedAndLoadedAgainIsEqualByteForByte) {
  Install();
  shell::ApplyFirstRunDefaults();
  shell::InsertHighScore(9, "ZED", 4, 1234, shell::LocalHighScoreTable(1));
  std::strcpy(Settings.PlayerName, "NETTY");
  WorldOptions.GameOptions.bindings[option_key::kFire] = 0x001E1E01;
  Settings.SettingsStore.inWindow = 1;
  shell::SaveSettings();
  // Copied before Restart, which wipes the live image.
  SettingsStoreImage before = Settings.SettingsStore;
  Restart();
  // Byte 0, the marker, is left out of this comparison; the check against the disk below includes
  // it.
  EXPECT_EQ(std::memcmp(before.config + 1, Settings.SettingsStore.config + 1, kConfigBlobBytes - 1), 0);
  EXPECT_EQ(std::memcmp(before.configI, Settings.SettingsStore.configI, kConfigIBlobBytes), 0);
  EXPECT_EQ(std::memcmp(before.config2, Settings.SettingsStore.config2, sizeof before.config2), 0);
  EXPECT_EQ(Settings.SettingsStore.inWindow, 1u);
  EXPECT_STREQ(Settings.PlayerName, "NETTY");
  // On disk each blob is the byte map of its plain form.
  std::vector<std::uint8_t> plain(before.config, before.config + kConfigBlobBytes);
  // The two local tables, at 20 and 260, are already scrambled in memory. They are undone here so
  // that the whole blob can be compared with a single pass of the byte map.
  shell::UnscrambleHighScoreTable(plain.data() + 20);
  shell::UnscrambleHighScoreTable(plain.data() + 260);
  const auto disk = Stored("Config", kConfigBlobBytes);
  for (std::size_t i = 0; i < kConfigBlobBytes; ++i) ASSERT_EQ(disk[i], shell::ScrambleByte(plain[i])) << i;
  // The struct keyword is needed because a function named stat hides the type.
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsTest, AMissingOrShortValueLeavesOnlyThatValueAtItsDefault) {
  Install();
  shell::ApplyFirstRunDefaults();
  shell::InsertHighScore(9, "KEEP", 2, 9999, shell::LocalHighScoreTable(0));
  WorldOptions.GameOptions.difficulty = 2;
  shell::SaveSettings();
  // Each value has its own return code, the same whether it is missing or short. The 615 bytes for
  // ConfigI stop one short of 616, where its 40-byte field at 576 ends.
  struct Case {
    const char* name;
    std::size_t shortSize;  // 0: removed
    int code;
  } cases[] = {{"InWindow", 0, -3}, {"Config2", 0, -5}, {"Config2", 100, -5}, {"ConfigI", 615, -4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case saves a whole store again, so the damage done by the case before does not carry
    // over.
    Install();
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    shell::ApplyFirstRunDefaults();
    shell::InsertHighScore(9, "KEEP", 2, 9999, shell::LocalHighScoreTable(0));
    WorldOptions.GameOptions.difficulty = 2;
    shell::SaveSettings();
    ASSERT_TRUE(os::OpenSettingsStore());
    if (c.shortSize) {
      // The junk has the right type and differs in length and content.
      std::vector<std::uint8_t> junk(c.shortSize, 0xAB);
      (void)os::WriteStoreValue(c.name, os::StoreType::Binary, junk.data(), junk.size());
    } else {
      (void)os::DeleteStoreValue(c.name);
    }
    ASSERT_TRUE(os::CommitSettingsStore());
    os::CloseSettingsStore();
    EXPECT_EQ(Restart(), c.code);
    EXPECT_EQ(shell::GetTopHighScore0(), 9999);  // Config was whole and is kept
    // The game options are stored in Config2. Losing it brings difficulty back to the default 1,
    // while damage to the other values leaves the saved 2.
    const bool optionsKept = std::strcmp(c.name, "Config2") != 0;
    EXPECT_EQ(WorldOptions.GameOptions.difficulty, optionsKept ? 2 : 1);
    EXPECT_EQ(WorldOptions.GameOptions.soundVolume, 75);
  }
}

TEST_F(SettingsTest, WithoutAStoreNothingIsWritten) {
  EXPECT_EQ(shell::LoadSettings(), -1);
  shell::ApplyFirstRunDefaults();
  // Saving without a store fails and must not create one, yet the defaults above still work in
  // memory.
  EXPECT_EQ(shell::SaveRegistrySettings(), -1);
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(shell::GetTopHighScore1(), 3000);
  EXPECT_EQ(WorldOptions.GameOptions.musicVolume, 64);
}

TEST_F(SettingsTest, ZeroNamesReadBackEmptyAndLongOnesAreCut) {
  Install();
  shell::ApplyFirstRunDefaults();
  // Edits the raw image rather than the named fields, to store contents that the normal path might
  // not produce. Zero bytes survive the byte map unchanged.
  std::memset(Settings.SettingsStore.configI + 576, 0, 40);
  std::memset(Settings.SettingsStore.configI + 480, 'x', 32);  // no terminator
  (void)shell::SaveRegistrySettings();
  Restart();
  EXPECT_STREQ(Settings.HighScoreName, "");
  EXPECT_STREQ(Settings.PlayerName, "");
  // The 32 unterminated bytes must be cut to leave room for the terminator.
  EXPECT_EQ(std::strlen(Settings.FormName), kFormTextBytes - 1);
}

TEST_F(SettingsTest, InsertionKeepsTheTableSorted) {
  shell::ApplyFirstRunDefaults();
  EXPECT_EQ(shell::GetLowestHighScore0(), 300);  // a final 300 earns no entry (the caller's rule)
  shell::InsertHighScore(9, "ONE", 1, 301, shell::LocalHighScoreTable(0));
  EXPECT_EQ(shell::GetLowestHighScore0(), 301);
  // 2850 belongs between 3000 and 2700, hence index 1 below.
  shell::InsertHighScore(9, "HIGH", 1, 2850, shell::LocalHighScoreTable(0));
  std::uint8_t plain[kHighScoreTableBytes];
  std::memcpy(plain, shell::LocalHighScoreTable(0), sizeof plain);
  shell::UnscrambleHighScoreTable(plain);
  EXPECT_STREQ(shell::ReadHighScoreEntry(plain, 1).name, "HIGH");
  EXPECT_EQ(shell::ReadHighScoreEntry(plain, 1).score, 2850);
  for (int i = 1; i < kHighScoreEntries; ++i)
    EXPECT_GE(shell::ReadHighScoreEntry(plain, i - 1).score, shell::ReadHighScoreEntry(plain, i).score);
  EXPECT_EQ(shell::ReadHighScoreEntry(plain, 9).score, 600);  // 301 and 300 were pushed out
  shell::InsertHighScore(9, "A VERY LONG NAME INDEED", 1, 5000, shell::LocalHighScoreTable(0));
  // The earlier copy does not follow the live table, so it is taken again after the insertion.
  std::memcpy(plain, shell::LocalHighScoreTable(0), sizeof plain);
  shell::UnscrambleHighScoreTable(plain);
  EXPECT_EQ(std::strlen(shell::ReadHighScoreEntry(plain, 0).name), kHighScoreNameBytes - 1);
}

TEST_F(SettingsTest, BindingsAndLevelsThroughTheOptionPages) {
  play::SetDefaultGameOptions(WorldOptions.GameOptions, 1);
  ui::PushSettingsToMenuPage(2);
  ui::SetItemValue(MenuModule.Menu, 2, 0, 0x001E1E01, 0);  // fire on A
  // The pull carries the page's value into the options and derives the scan code and FireIsKey
  // from it. A mouse button gives its own number as scan code and clears FireIsKey.
  ui::PullSettingsFromMenuPage(2);
  EXPECT_EQ(WorldOptions.GameOptions.scanCodes[option_key::kFire], 0x1E);
  EXPECT_EQ(OptionPages.FireIsKey, 1);
  ui::SetItemValue(MenuModule.Menu, 2, 0, 2, 0);  // back to the right button
  ui::PullSettingsFromMenuPage(2);
  EXPECT_EQ(WorldOptions.GameOptions.bindings[option_key::kFire], 2u);
  EXPECT_EQ(WorldOptions.GameOptions.scanCodes[option_key::kFire], 2);
  EXPECT_EQ(OptionPages.FireIsKey, 0);

  WorldOptions.GameOptions.highestStage = 3;
  ui::ClampMenuOption();
  // The limit is one less than the highest stage, 3 giving 2, and only its low 16 bits are
  // compared.
  EXPECT_EQ(MenuModule.Menu.pageValues[4][5].limit & 0xFFFF, 2u);

  struct Case {
    std::int32_t volume, percent;
  } music[] = {{127, 99}, {64, 50}, {0, 0}};
  // Full volume 127 shows as 99, not 100, and each percentage must convert back to the volume it
  // came from.
  for (const auto& c : music) {
    EXPECT_EQ(ui::MusicPercentFromVolume(c.volume), c.percent);
    EXPECT_EQ(ui::MusicVolumeFromPercent(c.percent), c.volume);
  }
}

TEST_F(SettingsTest, TheInGamePageWinsAtSave) {
  Install();
  shell::ApplyFirstRunDefaults();
  // Both pages hold a copy of the sound volume, so the save has to choose between them.
  ui::PushSettingsToMenuPage(3);
  ui::PushSettingsToMenuPage(5);
  ui::SetItemValue(MenuModule.Menu, 3, 4, 20, 0);  // main page: sound 20
  ui::SetItemValue(MenuModule.Menu, 5, 1, 90, 0);  // in-game page: sound 90
  shell::SaveSettings();
  EXPECT_EQ(SoundSettings.SoundVolume, 90);
  Restart();
  EXPECT_EQ(WorldOptions.GameOptions.soundVolume, 90);
}

TEST_F(SettingsTest, StoredValuesOutOfRangeFallBackToDefaults) {
  std::uint8_t image[kGameOptionsBytes];
  play::SetDefaultGameOptions(WorldOptions.GameOptions, 1);
  WorldOptions.GameOptions.difficulty = 7;
  WorldOptions.GameOptions.musicChoice = -1;
  WorldOptions.GameOptions.highestStage = 40;
  WorldOptions.GameOptions.bindings[0] = 0x12345678;
  ui::PackGameOptions(WorldOptions.GameOptions, image);
  // Starts zeroed, so the defaults checked below are put there by the unpacking. A value out of
  // range is replaced, not clamped: stage 40 becomes 1, not the highest allowed.
  GameOptionsBlock o{};
  ui::UnpackGameOptions(image, o);
  EXPECT_EQ(o.difficulty, 1);
  EXPECT_EQ(o.musicChoice, 0);
  EXPECT_EQ(o.highestStage, 1);
  EXPECT_EQ(o.bindings[0], 0x014BCB01u);
  EXPECT_EQ(o.scanCodes[option_key::kDismiss], 1);
}

}  // namespace

namespace {

TEST_F(SettingsTest, AnEmptyDirectoryAndServerReadBackEmpty) {
  ASSERT_TRUE(os::CreateSettingsStore("", ""));
  ASSERT_TRUE(os::OpenSettingsStore());
  // Filled beforehand so that a read which reports success without writing to the buffer fails the
  // comparison.
  char text[16] = "untouched";
  EXPECT_TRUE(os::ReadStoreValue("Directory", os::StoreType::Text, text, sizeof text));
  EXPECT_STREQ(text, "");
  os::CloseSettingsStore();
  (void)shell::LoadRegistrySettings();
  EXPECT_STREQ(Settings.SettingsStore.directory, "");
}

}  // namespace

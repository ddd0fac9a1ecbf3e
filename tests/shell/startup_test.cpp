// The program entry: the command-line switch, the language names, the view
// origin, the order of start-up and shutdown on the fake services, a second
// copy refused, and a font too large for its buffer refused.
#include "shell/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "os/dialogs.h"
#include "os/null/null_message_box.h"
#include "os/null/null_window.h"
#include "os/settings_store.h"
#include "platform/app_hooks.h"
#include "platform/crash.h"
#include "platform/input.h"
#include "platform/tasks.h"
#include "shell/frame_driver.h"
#include "shell/game_config.h"
#include "shell/game_state.h"
#include "shell/netui/dialog_model.h"
#include "shell/settings.h"
#include "shell/timer_tick.h"
#include "shell/ui/exit_film.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "shell/ui/overlay_screens.h"
#include "shell/ui/overlays.h"
#include "shell/ui/weapon_board.h"
#include "shell/weapon_glue.h"
#include "shell/window_proc.h"
#include "sound/game_sound.h"
#include "sound/sound_engine.h"
#include "support/io_fixture.h"
#include "tools/content/font_writer.h"
#include "world/behaviour/state.h"
#include "world/play/mascot.h"
#include "world/play/state.h"
#include "world/scoring/points.h"
#include "world/shared_resources.h"
#include "world/shooting/weapons.h"

namespace {

TEST(Startup, ContainsTextIsACaseSensitiveSubstringTest) {
  const struct {
    const char* text;
    bool match;
  } rows[] = {{"sys", true}, {"-system", true}, {"xsysx", true}, {"SYS", false}, {"", false}, {"sy s", false}};
  for (const auto& r : rows) EXPECT_EQ(shell::ContainsText(r.text, "sys"), r.match) << r.text;
  EXPECT_FALSE(shell::ContainsText(nullptr, "sys"));
}

TEST(Startup, LanguageNames) {
  const struct {
    int number;
    const char* name;
  } rows[] = {{19, "POLISH"},        {2, "PORTUGUESE"},     {20, "PORTUGUESE"},    {29, "CHINESE-TRADITIONAL"},
              {0, "INTERNATIONAL"},  {4, "INTERNATIONAL"},  {8, "INTERNATIONAL"},  {13, "INTERNATIONAL"},
              {23, "INTERNATIONAL"}, {25, "INTERNATIONAL"}, {31, "INTERNATIONAL"}, {-1, "INTERNATIONAL"}};
  for (const auto& r : rows) {
    char out[32];
    shell::LanguageNameFor(r.number, out, sizeof out);
    EXPECT_STREQ(out, r.name) << r.number;
  }
  char small[4];
  shell::LanguageNameFor(19, small, sizeof small);
  EXPECT_STREQ(small, "POL");
}

TEST(Startup, ViewOrigin) {
  EXPECT_EQ(shell::ViewOriginFor(640), 192);
  EXPECT_EQ(shell::ViewOriginFor(480), 272);
  EXPECT_EQ(shell::ViewOriginFor(800), 112);
  EXPECT_EQ(shell::ViewOriginFor(600), 212);
}

class StartupRun : public testio::IoTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    // Every test process keeps its own guard; the folder goes with the test, so
    // the variables are put back for the tests after it.
    SaveEnv("XDG_RUNTIME_DIR", savedRuntime_);
    SaveEnv("TMPDIR", savedTmp_);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("TMPDIR", dir_.c_str(), 1);
    // The settings store of a first run lives in the test's folder.
    store_ = (dir_ / "settings").string();
    os::SetSettingsStorePath(store_.c_str());
    DisplayExitOnFailure = 0;
    ResetAll();
  }
  void TearDown() override {
    ResetAll();
    os::SetSettingsStorePath(nullptr);
    RestoreEnv("XDG_RUNTIME_DIR", savedRuntime_);
    RestoreEnv("TMPDIR", savedTmp_);
    IoTest::TearDown();
  }
  struct SavedEnv {
    bool set = false;
    std::string value;
  };
  static void SaveEnv(const char* name, SavedEnv& saved) {
    const char* v = std::getenv(name);
    saved.set = v != nullptr;
    saved.value = v ? v : "";
  }
  static void RestoreEnv(const char* name, const SavedEnv& saved) {
    if (saved.set)
      setenv(name, saved.value.c_str(), 1);
    else
      unsetenv(name);
  }
  SavedEnv savedRuntime_, savedTmp_;
  static void ResetAll() {
    RenewTasks();
    shell::RenewShellState();
    play::RenewTimerShared();
    shell::RenewTuning();
    play::RenewMascot();
    shooting::RenewWeapons();
    shell::RenewInputState();
    shell::RenewStartupValues();
    play::RenewPlayState();
    RenewDisplayManager();
    RenewFramePacer();
    RenewSoundEngine();
    ResetGameSound();
    RenewInput();
    RenewCrashReporter();
    FreeIdPictures();
    ReleaseInstanceMutex();
    os::ClearMessages();
    BeforeExitHook = nullptr;
    AppWin = nullptr;
    DisplayExitOnFailure = 0;
  }
  // The archives start-up opens, with the fonts written by the font writer.
  static void WriteGameData(std::size_t globalFontPad = 0, const char* gameConfig = "FRANKPOWER = 150\nEOF\n") {
    std::array<content::FontEntry, 256> entries{};
    entries['A'].advance = 5;
    content::Bytes font = content::WriteGlyphFont(entries);
    ASSERT_FALSE(font.empty());
    content::PakWriter language, global;
    ASSERT_TRUE(language.Add("strings.txt", std::string_view("0\n")));
    for (int i = 0; i < kIdPictureFiles; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "PIC\\id%03d.pic", i);
      ASSERT_TRUE(language.Add(name, font, false));
    }
    ASSERT_TRUE(global.Add("GAME.CFG", std::string_view(gameConfig)));
    for (int i = 1; i <= 9; ++i) {
      ASSERT_TRUE(language.Add("A" + std::to_string(i) + ".FNT", font, false));
      content::Bytes big = font;
      if (i == 9) big.resize(big.size() + globalFontPad);
      ASSERT_TRUE(global.Add("L" + std::to_string(i) + ".FNT", big, false));
    }
    ASSERT_TRUE(language.Write("language.pak"));
    ASSERT_TRUE(global.Write("global.pak"));
  }
  std::string store_;
};

TEST_F(StartupRun, ServicesStartAndStopInTheirOrder) {
  WriteGameData();
  ASSERT_EQ(shell::StartGameServices("game.exe -system"), 0);
  const std::vector<std::string> started = {"instance", "window",       "crash handler", "tasks",
                                            "input",    "language.pak", "timer",         "sound",
                                            "display",  "global.pak",   "GAME.CFG",      "fonts"};
  EXPECT_EQ(shell::ServiceLog(), started);
  EXPECT_EQ(Startup.VideoMemoryAllowed, 0);
  EXPECT_NE(AppWin, nullptr);
  EXPECT_EQ(os::null::WindowState().title, "Trandolux Nivora Edition");
  EXPECT_EQ(InstanceMutex.load(), 1);
  EXPECT_NE(DisplayManager.DisplayOpenCount, 0u);
  EXPECT_EQ(SpriteObjectSettings.ScreenWidth, 640);
  EXPECT_EQ(DisplayManager.ViewOriginX, 192);
  EXPECT_EQ(DisplayManager.ViewOriginY, 272);
  EXPECT_EQ(FramePacer.TickCallback, &shell::UpdateFrame);
  EXPECT_EQ(DisplayManager.FrameCallback, &shell::RenderFrame);
  EXPECT_EQ(DisplayManager.MovieStateHook, &ui::MovieStateForDisplay);
  EXPECT_EQ(Shell.GameState, kStateLogo);
  EXPECT_EQ(PlayState.CurrentLevel, -1);
  EXPECT_EQ(GameTuning.FrankFullPower, 150);
  EXPECT_GT(Startup.GlobalFontBytes[8], 0);
  EXPECT_EQ(Input.AppActive, 0u);  // until the window is activated
  EXPECT_EQ(Paks.SpritePak, Paks.GlobalPak);
  EXPECT_EQ(Paks.SoundPak, Paks.GlobalPak);
  // A first run seeds the store with a window; the identity pictures are in.
  EXPECT_EQ(Settings.SettingsStore.inWindow, 1u);
  EXPECT_EQ(access(store_.c_str(), F_OK), 0);
  EXPECT_NE(IdPictures[109], nullptr);

  shell::ClearServiceLog();
  shell::RunShutdownSteps();
  const std::vector<std::string> stopped = {"sound stopped",   "instance released", "menu file closed",
                                            "archives closed", "input stopped",     "tasks stopped",
                                            "display stopped", "window destroyed"};
  EXPECT_EQ(shell::ServiceLog(), stopped);
  EXPECT_EQ(InstanceMutex.load(), 0);
  EXPECT_EQ(DisplayManager.DisplayOpenCount, 0u);
  EXPECT_EQ(AppWin, nullptr);
  EXPECT_EQ(TaskLayer.TaskSlots[kTimerTaskSlot].id.load(), kTaskFree);
}

// The tuning file's full power and upgrade levels are what the mascot's meter
// and the weapons use from the start on.
TEST_F(StartupRun, TheTuningFileSetsTheMetersFullPowerAndTheWeaponsUpgrades) {
  WriteGameData(0,
                "FRANKPOWER = 150\nPISTOL_UPGR = 12 24\nSHOTGUN_SPLASH = 20 30 40\nFLAMER_GUN_UPGR = 40 20 10\nEOF\n");
  ASSERT_EQ(shell::StartGameServices("game.exe -system"), 0);
  EXPECT_EQ(Mascot.FrankPowerFull, 150);
  EXPECT_EQ(BehaviourValues.FrankPower, 150);
  const std::int16_t pistol[kUpgradeLevels] = {5, 12, 24}, shotgun[kUpgradeLevels] = {20, 30, 40},
                     flamer[kUpgradeLevels] = {-40, -20, -10};
  for (int l = 0; l < kUpgradeLevels; ++l) {
    EXPECT_EQ(ClipUpgradeTable[1][l], pistol[l]) << l;
    EXPECT_EQ(SplashUpgradeTable[2][l], shotgun[l]) << l;
    EXPECT_EQ(SplashUpgradeTable[6][l], flamer[l]) << l;
  }
  EXPECT_EQ(ClipUpgradeTable[2][1], 8) << "a weapon the file leaves out keeps its sizes";
  EXPECT_EQ(WeaponSplash[2], 20) << "a new game's spread is the file's level 0";
  EXPECT_EQ(WeaponSplashHalf[2], 10);
  // A clip upgrade takes the file's size.
  shooting::UpgradeWeaponClip(1, 2);
  EXPECT_TRUE(shooting::HasClipUpgrade(1, 2));
  EXPECT_EQ(ui::GetPendingClipSize(1), 24);
  shell::RunShutdownSteps();
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void PutFileBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A damaged store is kept beside a whole fresh one, the player is told once, and
// the installer's values read whole before the damage live on.
TEST_F(StartupRun, ADamagedSettingsStoreIsKeptAsideAndRebuiltWhole) {
  WriteGameData();
  // Written as the game orders its records: the window flag last.
  shell::InstallStoreRecords();
  // A store as a played game leaves it, with a server the installer set.
  ASSERT_TRUE(os::CreateSettingsStore("/games/trandolux", "127.0.0.1:4000"));
  ASSERT_TRUE(os::OpenSettingsStore());
  const std::uint8_t full[4] = {0, 0, 0, 0};
  (void)os::WriteStoreValue("InWindow", os::StoreType::Dword, full, 4);
  std::vector<std::uint8_t> blob(996, 0x33);
  (void)os::WriteStoreValue("Config", os::StoreType::Binary, blob.data(), blob.size());
  ASSERT_TRUE(os::CommitSettingsStore());
  os::CloseSettingsStore();
  const std::vector<char> good = FileBytes(store_);
  std::vector<char> random(3000);
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  std::vector<char> huge = good;
  huge.resize(5 << 20, char(0xFF));
  const struct {
    const char* what;
    std::vector<char> bytes;
    const char* server;  // what the fresh store keeps
    std::uint32_t inWindow;
  } cases[] = {
      // The cut takes the window flag, stored last, with Config's end.
      {"truncated", std::vector<char>(good.begin(), good.end() - 200), "127.0.0.1:4000", 1},
      {"random", random, "", 1},
      {"empty", {}, "", 1},
      {"huge", huge, "127.0.0.1:4000", 0},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(store_ + ".damaged");
    PutFileBytes(store_, c.bytes);
    os::null::TakeRecordedBoxes();
    testing::internal::CaptureStderr();
    ASSERT_EQ(shell::StartGameServices(""), 0) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    const auto boxes = os::null::TakeRecordedBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].caption, kSettingsCaption);
    EXPECT_NE(boxes[0].text.find(store_ + ".damaged"), std::string::npos) << boxes[0].text;
    EXPECT_NE(err.find(boxes[0].text), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(FileBytes(store_ + ".damaged"), c.bytes) << c.what;
    // The fresh store is whole: the installer's values and every value the game writes.
    ASSERT_TRUE(os::OpenSettingsStore()) << c.what;
    EXPECT_FALSE(os::SettingsStoreDamaged()) << c.what;
    char server[32] = "?", directory[256];
    std::uint8_t window[4], config2[176];
    std::vector<std::uint8_t> config(996), configI(616);
    EXPECT_TRUE(os::ReadStoreValue("Server", os::StoreType::Text, server, sizeof server)) << c.what;
    EXPECT_STREQ(server, c.server) << c.what;
    EXPECT_TRUE(os::ReadStoreValue("Directory", os::StoreType::Text, directory, sizeof directory)) << c.what;
    EXPECT_TRUE(os::ReadStoreValue("InWindow", os::StoreType::Dword, window, 4)) << c.what;
    EXPECT_EQ(window[0], c.inWindow) << c.what;
    EXPECT_TRUE(os::ReadStoreValue("Config", os::StoreType::Binary, config.data(), config.size())) << c.what;
    EXPECT_TRUE(os::ReadStoreValue("ConfigI", os::StoreType::Binary, configI.data(), configI.size())) << c.what;
    EXPECT_TRUE(os::ReadStoreValue("Config2", os::StoreType::Binary, config2, sizeof config2)) << c.what;
    os::CloseSettingsStore();
    EXPECT_EQ(Settings.SettingsStore.config[0], 1) << "the defaults are stored";
    shell::RunShutdownSteps();
    ResetAll();
    // The next start finds a good store and says nothing.
    testing::internal::CaptureStderr();
    ASSERT_EQ(shell::StartGameServices(""), 0) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos) << c.what;
    EXPECT_TRUE(os::null::TakeRecordedBoxes().empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(store_ + ".damaged-2")) << c.what;
    shell::RunShutdownSteps();
    ResetAll();
  }
}

// The records of a store file: where each one ends, and where its bytes start.
struct StoreRecordSpan {
  std::string name;
  std::size_t bytes, end;
};
std::vector<StoreRecordSpan> StoreRecordSpans(const std::vector<char>& file) {
  std::vector<StoreRecordSpan> out;
  std::size_t p = 8;
  while (p < file.size()) {
    const std::size_t n = std::uint8_t(file[p]);
    std::string name(file.data() + p + 1, n);
    p += 1 + n + 1;
    const std::size_t len = std::uint8_t(file[p]) | std::uint8_t(file[p + 1]) << 8 | std::uint8_t(file[p + 2]) << 16 |
                            std::size_t(std::uint8_t(file[p + 3])) << 24;
    p += 4;
    out.push_back({name, p, p + len});
    p += len;
  }
  return out;
}

// A store as the game leaves it, damaged in a record's name, cut at a record's
// end or holding a value out of its range, is kept aside and said, never taken
// as a first run's store that silently loses the scores.
TEST_F(StartupRun, AStoreMissingARecordOrOutOfRangeIsKeptAsideAndSaid) {
  WriteGameData();
  ASSERT_EQ(shell::StartGameServices(""), 0);
  shell::ApplyFirstRunDefaults();
  shell::RunShutdownSteps();
  ResetAll();
  const std::vector<char> good = FileBytes(store_);
  const auto spans = StoreRecordSpans(good);
  ASSERT_EQ(spans.size(), 6u);
  auto span = [&](const char* name) {
    for (const auto& r : spans)
      if (r.name == name) return r;
    ADD_FAILURE() << name;
    return spans[0];
  };
  struct Case {
    std::string what;
    std::vector<char> bytes;
  };
  std::vector<Case> cases;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i)
    cases.push_back({"cut after " + spans[i].name, std::vector<char>(good.begin(), good.begin() + long(spans[i].end))});
  auto changed = [&](const std::string& what, std::size_t at, char to) {
    std::vector<char> b = good;
    b[at] = to;
    cases.push_back({what, b});
  };
  changed("Config renamed", span("Config").bytes - 6 - 6 + 1, 'X');
  changed("difficulty 7", span("Config2").bytes, 7);
  changed("sound volume 101", span("Config2").bytes + 16, 101);
  changed("in window 5", span("InWindow").bytes, 5);
  // Config's bytes are stored with their nibbles swapped: 0x10 is the control byte 0x01.
  changed("a control byte in a local name", span("Config").bytes + 20 + 6, 0x10);
  changed("a negative local score", span("Config").bytes + 20 + 3, char(0x08));
  changed("a control byte in the player's name", span("ConfigI").bytes + 596, 0x70);
  for (const auto& c : cases) {
    std::filesystem::remove(store_ + ".damaged");
    PutFileBytes(store_, c.bytes);
    os::null::TakeRecordedBoxes();
    testing::internal::CaptureStderr();
    ASSERT_EQ(shell::StartGameServices(""), 0) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    const auto boxes = os::null::TakeRecordedBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_NE(boxes[0].text.find(store_ + ".damaged"), std::string::npos) << c.what << ": " << boxes[0].text;
    EXPECT_NE(err.find(boxes[0].text), std::string::npos) << c.what;
    EXPECT_EQ(FileBytes(store_ + ".damaged"), c.bytes) << c.what;
    shell::RunShutdownSteps();
    ResetAll();
  }
  // The whole store says nothing.
  PutFileBytes(store_, good);
  ASSERT_EQ(shell::StartGameServices(""), 0);
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
  shell::RunShutdownSteps();
}

// The store as the game itself leaves it reads whole at the next start: a first
// run ended before its logo was over (a termination request, the window closed),
// a run ended after it, and options at the ends of their items.
TEST_F(StartupRun, TheStoreTheGameWroteReadsWholeAtTheNextStart) {
  WriteGameData();
  const struct {
    const char* what;
    bool logoDone;
    int page, item;  // an option item the player set, page 0 for none
    std::uint32_t value;
  } cases[] = {
      {"ended during a first run's logo", false, 0, 0, 0}, {"ended after the logo", true, 0, 0, 0},
      {"music at 100 percent", true, 3, 3, 100},           {"in-game music at 100 percent", true, 5, 0, 100},
      {"network speed at 0 percent", true, 4, 3, 0},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(store_);
    std::filesystem::remove(store_ + ".damaged");
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    ui::RenewMenuSystem();
    ASSERT_EQ(shell::StartGameServices(""), 0) << c.what;
    if (c.logoDone) shell::ApplyFirstRunDefaults();
    if (c.page) {
      ui::PushSettingsToMenuPage(c.page);
      ui::SetItemValue(MenuModule.Menu, c.page, c.item, c.value, 0);
    }
    // How ShutdownGame ends a run.
    shell::SaveSettings();
    const GameOptionsBlock saved = WorldOptions.GameOptions;
    shell::RunShutdownSteps();
    ResetAll();
    shell::RenewSettingsState();
    ui::RenewOptionPages();
    os::null::TakeRecordedBoxes();
    testing::internal::CaptureStderr();
    ASSERT_EQ(shell::StartGameServices(""), 0) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("damaged"), std::string::npos) << c.what << ": " << err;
    EXPECT_TRUE(os::null::TakeRecordedBoxes().empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(store_ + ".damaged")) << c.what;
    EXPECT_EQ(WorldOptions.GameOptions.musicVolume, saved.musicVolume) << c.what;
    EXPECT_EQ(WorldOptions.GameOptions.netSpeed, saved.netSpeed) << c.what;
    if (c.page) {
      ui::PushSettingsToMenuPage(c.page);
      EXPECT_EQ(ui::GetItemValue(MenuModule.Menu, c.page, c.item), c.value) << c.what;
    }
    // A first run's defaults still come at the end of the logo.
    EXPECT_EQ(Settings.SettingsStore.config[0], c.logoDone ? 1 : 0) << c.what;
    shell::ApplyFirstRunDefaults();
    EXPECT_EQ(shell::GetTopHighScore0(), 3000) << c.what;
    EXPECT_EQ(shell::GetLowestHighScore1(), 300) << c.what;
    shell::RunShutdownSteps();
    ResetAll();
  }
}

// The name typed for a record is offered at the next record's entry, also after
// the game ended and started again; a cancelled entry keeps the name it offered,
// and one cancelled with no name given names the record "...".
TEST_F(StartupRun, TheNameTypedForARecordIsOfferedAgainAfterTheNextStart) {
  WriteGameData();
  const struct {
    const char* offered;  // the dialog's text when the entry opens
    const char* typed;    // nullptr: nothing typed
    std::int32_t key;
    const char* recorded;
  } runs[] = {
      {"", nullptr, os::kDialogKeyEscape, "..."},    {"", "ZED", os::kDialogKeyEnter, "ZED"},
      {"ZED", nullptr, os::kDialogKeyEscape, "ZED"}, {"ZED", "AMY", os::kDialogKeyEnter, "AMY"},
      {"AMY", nullptr, os::kDialogKeyEscape, "AMY"},
  };
  std::int32_t score = 10000;
  for (const auto& r : runs) {
    shell::RenewSettingsState();
    netui::RenewNetDialogs();
    ASSERT_EQ(shell::StartGameServices(""), 0) << r.offered;
    EXPECT_FALSE(std::filesystem::exists(store_ + ".damaged")) << r.offered;
    shell::ApplyFirstRunDefaults();
    // A record in the mode against the clock, as its round over leads to the entry.
    PlayState.GameMode = kGameModeAgainstClock;
    PlayState.CurrentLevel = 7;
    Points.Score = ++score;
    Shell.GameState = kStateOverlay;
    ui::OpenNameEntryOverlay();
    ASSERT_TRUE(netui::DialogSlotOpen(kSlotNameEntry)) << r.offered;
    EXPECT_STREQ(netui::DialogControlText(kSlotNameEntry, kIdNameEntryEdit), r.offered);
    if (r.typed) netui::DialogSetText(kSlotNameEntry, kIdNameEntryEdit, r.typed);
    netui::DialogKey(kSlotNameEntry, r.key);
    ui::UpdateFrontEndFrame();
    EXPECT_EQ(Overlay.NameEntryShown, 0) << r.offered;
    std::uint8_t table[kHighScoreTableBytes];
    std::memcpy(table, shell::LocalHighScoreTable(kGameModeAgainstClock), sizeof table);
    shell::UnscrambleHighScoreTable(table);
    EXPECT_EQ(shell::ReadHighScoreEntry(table, 0).score, score) << r.offered;
    EXPECT_STREQ(shell::ReadHighScoreEntry(table, 0).name, r.recorded) << r.offered;
    // How ShutdownGame ends a run.
    shell::SaveSettings();
    shell::RunShutdownSteps();
    ResetAll();
  }
  netui::RenewNetDialogs();
}

// A store that cannot be written is said once, on standard error and in a box,
// with its path; a store that is a link to the player's own file stays a link.
TEST_F(StartupRun, AStoreThatCannotBeWrittenIsSaidOnceAndALinkIsFollowed) {
  WriteGameData();
  std::filesystem::create_directories(store_);
  os::null::TakeRecordedBoxes();
  testing::internal::CaptureStderr();
  ASSERT_EQ(shell::StartGameServices(""), 0);
  shell::SaveSettings();
  shell::SaveSettings();
  const std::string err = testing::internal::GetCapturedStderr();
  auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, kSettingsCaption);
  EXPECT_NE(boxes[0].text.find("cannot be kept"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(store_), std::string::npos) << boxes[0].text;
  EXPECT_NE(err.find(boxes[0].text), std::string::npos) << err;
  shell::RunShutdownSteps();
  ResetAll();
  shell::RenewSettingsState();
  std::filesystem::remove_all(store_);

  const std::string real = (dir_ / "my-settings").string();
  ASSERT_TRUE(os::CreateSettingsStore("/games/trandolux", "127.0.0.1:4000"));
  ASSERT_TRUE(os::OpenSettingsStore());
  const std::uint8_t window[4] = {1, 0, 0, 0};
  ASSERT_TRUE(os::WriteStoreValue("InWindow", os::StoreType::Dword, window, 4));
  ASSERT_TRUE(os::CommitSettingsStore());
  os::CloseSettingsStore();
  std::filesystem::rename(store_, real);
  std::filesystem::create_symlink(real, store_);
  ASSERT_EQ(shell::StartGameServices(""), 0);
  shell::ApplyFirstRunDefaults();
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
  shell::RunShutdownSteps();
  EXPECT_TRUE(std::filesystem::is_symlink(store_));
  ASSERT_TRUE(os::OpenSettingsStore());
  char server[32] = "";
  EXPECT_TRUE(os::ReadStoreValue("Server", os::StoreType::Text, server, sizeof server));
  EXPECT_STREQ(server, "127.0.0.1:4000");
  std::vector<std::uint8_t> config(996);
  EXPECT_TRUE(os::ReadStoreValue("Config", os::StoreType::Binary, config.data(), config.size()))
      << "the game's values went into the linked file";
  os::CloseSettingsStore();
}

TEST_F(StartupRun, ASecondCopyIsRefusedBeforeAnythingStarts) {
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first copy: holds the guard until told to go.
    const char held = CreateInstanceMutex() ? 'n' : 'y';
    (void)!write(to_parent[1], &held, 1);
    char go;
    (void)!read(to_child[0], &go, 1);
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(to_parent[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  testing::internal::CaptureStderr();
  EXPECT_EQ(shell::StartGameServices(""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Trandolux: a copy of the game is already running for this user.\n");
  EXPECT_EQ(shell::ServiceLog(), std::vector<std::string>{"instance refused"});
  EXPECT_EQ(AppWin, nullptr);
  EXPECT_FALSE(os::null::WindowState().exists);
  (void)!write(to_child[1], "g", 1);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
}

TEST_F(StartupRun, AFontLargerThanItsBufferIsRefused) {
  WriteGameData(kGlobalFontSize);
  ASSERT_EQ(shell::StartGameServices(""), 0);
  bool refused = false;
  for (const auto& e : testio::Recorder::errors) refused |= e.code == -9 && e.text == "L9.FNT";
  EXPECT_TRUE(refused);
  EXPECT_EQ(Startup.GlobalFontBytes[8], 0);
  EXPECT_GT(Startup.GlobalFontBytes[7], 0);
  shell::RunShutdownSteps();
}

// A global archive without the HUD's sprites says so in one line, not one a sprite.
TEST_F(StartupRun, MissingHudSpritesTakeOneLine) {
  WriteGameData();
  ASSERT_EQ(shell::StartGameServices(""), 0);
  testing::internal::CaptureStderr();
  shell::LoadHudSprites();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("INFO: HUD sprites: "), std::string::npos) << err;
  EXPECT_NE(err.find(" missing from the archives"), std::string::npos) << err;
  shell::FreeHudSprites();
  shell::RunShutdownSteps();
}

}  // namespace

// The [COMBO] and [BKG_RND_SFX] readers.
#include "world/level/combo_def.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/io_fixture.h"
#include "world/level/script.h"
#include "world/level/section.h"
#include "world/level/section_links.h"
#include "world/play/game_options.h"
#include "world/spawning/element.h"

namespace {

// These tests write a small level script into an archive, run the combination and background sound
// readers over it, and compare the filled tables. Links to elements, layers and sounds are
// replaced by the static functions of Level, which answer from short lists and record what was
// asked. A content error is recorded and then thrown as an int, so a bad script ends its load at
// the first error and the test can look at the message. SetUp must empty the recorded lists and
// install the links before a script is loaded.
struct Fatal {
  std::string text, caption;
  int code;
};

// Stands in for the elements, layers and sounds of a loaded level.
struct Level {
  // Static because the links are called without an object; the lists are therefore shared by all
  // tests and SetUp refills them.
  static inline std::vector<std::string> elements;
  // Runs parallel to elements: the combination each one was marked with, -1 for none.
  static inline std::vector<std::int16_t> combo_of;
  static inline std::vector<std::pair<std::int32_t, std::string>> sounds;
  static inline std::vector<Fatal> fatals;

  // The comparison is exact, so a lower-case name in a script is found only because the reader
  // upper-cases it first.
  static std::int32_t Find(const char* name) {
    for (std::size_t i = 0; i < elements.size(); ++i)
      if (elements[i] == name) return static_cast<std::int32_t>(i);
    return -1;
  }
  static void SetCombo(std::int32_t element, std::int16_t combo) { combo_of.at(element) = combo; }
  // The id is taken after the push, so the first sound gets 101 and no sound gets 0, the value
  // that stands for none.
  static std::uint16_t Sound(std::int32_t pak, const char* name) {
    sounds.push_back({pak, name});
    return static_cast<std::uint16_t>(100 + sounds.size());
  }
  static std::int32_t MainLayer() { return 4; }
  // Any name but TREES goes to the fatal hook; with Record installed the call leaves by its throw
  // and no index comes back.
  static std::int32_t Layer(const char* name) {
    if (std::strcmp(name, "TREES") == 0) return 1;
    level::FatalContentError("Zla nazwa layera", name, 1005);
  }
  // The message is stored before the throw, since the throw is what stops the reader from going on
  // past the error.
  static void Record(const char* t, const char* c, int k) {
    fatals.push_back({t, c, k});
    throw 0;
  }
};

class ComboTest : public testio::IoTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    play::ResetGameOptions();
    level::RenewComboDefs();
    Level::elements = {"KURA1", "KURA2", "PLANE"};
    Level::combo_of.assign(3, -1);
    Level::sounds.clear();
    Level::fatals.clear();
    level::SetFatalErrorHook(Level::Record);
    // Starts from the links in force and replaces five of them, so the rest keep working as they
    // were.
    LevelSectionHooks links = level::GetLevelSectionHooks();
    links.findElement = Level::Find;
    links.setElementCombo = Level::SetCombo;
    links.loadSound = Level::Sound;
    links.mainLayer = Level::MainLayer;
    links.findLayer = Level::Layer;
    level::SetLevelSectionHooks(&links);
  }
  // The hooks and options are global; passing null puts the default links back for the tests that
  // follow.
  void TearDown() override {
    level::SetFatalErrorHook(nullptr);
    level::SetLevelSectionHooks(nullptr);
    play::ResetGameOptions();
    IoTest::TearDown();
  }

  // Packs the script as LEVEL05.CFG, opens it and runs both readers on the same handle,
  // combinations first. Either section may be absent from the script. The tables are not cleared
  // here, which leaves that to the readers.
  void Load(const std::string& script) {
    RenewPaks();
    WritePak("level05.pak", {{"LEVEL05.CFG", script}});
    Paks.LevelPak = OpenPak("LEVEL05.PAK", kPakStreamFlags);
    // A number of its own lets the recorded sounds show which archive each was asked from.
    Paks.GlobalPak = 7;  // only handed to the sound registry here
    const int h = OpenPakFile(Paks.LevelPak, "LEVEL05.CFG", "t");
    ASSERT_GE(h, 0);
    level::LoadComboSection(h);
    level::LoadBackgroundSfxSection(h);
    (void)ClosePakFile(h);
  }
};

TEST_F(ComboTest, EntriesFillTheirRecordsAndMarkTheirMembers) {
  Load(
      "[LEVEL]\nEND\n[COMBO]\nNAME = pair\n OBJECTS = KURA1 kura2 END\n DISTANCE = LAYER3\n POSITION = 320 200\n"
      " POINTS = 100\n SOUND = BONUS07.WAV 100 300\n; a comment NAME = no\nNAME = ONE\n OBJECTS = PLANE END\n"
      " DISTANCE = LAYER trees\nEND\n[BKG_RND_SFX]\nwind.wav 80 1000 300\n; note\nBIRD.WAV 50 -20 100\nEND\nEOF\n");
  // Two entries, not three: the NAME inside the comment line opens no record.
  ASSERT_EQ(ComboDefTables.ComboCount, 2);
  const ComboDef& a = ComboDefTables.ComboDefs[0];
  EXPECT_STREQ(a.Name, "PAIR");
  EXPECT_EQ(a.MemberCount, 2);
  EXPECT_EQ(a.Members[0], 0);
  EXPECT_EQ(a.Members[1], 1);
  EXPECT_EQ(a.LayerIndex, 4);
  EXPECT_EQ(a.PosX, 320);
  EXPECT_EQ(a.PosY, 200);
  EXPECT_EQ(a.Points, 100);
  // Ids count up in load order: the combination's sound is the first, 101, and the two background
  // sounds follow as 102 and 103.
  EXPECT_EQ(a.SoundId, 101);
  EXPECT_EQ(a.SoundParam1, 100);
  EXPECT_EQ(a.SoundParam2, 300);
  const ComboDef& b = ComboDefTables.ComboDefs[1];
  EXPECT_EQ(b.MemberCount, 1);
  EXPECT_EQ(b.Members[0], 2) << "the second record's members start at its first slot";
  EXPECT_EQ(b.LayerIndex, 1);
  EXPECT_EQ(b.SoundId, 0) << "no SOUND line: no sound, never the slot's older one";
  // Each element holds the index of its combination: both KURA belong to 0, PLANE to 1.
  EXPECT_EQ(Level::combo_of, (std::vector<std::int16_t>{0, 0, 1}));
  ASSERT_EQ(ComboDefTables.BackgroundSfxCount, 2);
  EXPECT_EQ(ComboDefTables.BackgroundSfx[0].SoundId, 102);
  EXPECT_EQ(ComboDefTables.BackgroundSfx[0].Volume, 80);
  EXPECT_EQ(ComboDefTables.BackgroundSfx[0].PosX, 1000);
  EXPECT_EQ(ComboDefTables.BackgroundSfx[0].Width, 300);
  EXPECT_EQ(ComboDefTables.BackgroundSfx[1].PosX, -20);
  const std::vector<std::pair<std::int32_t, std::string>> sounds = {
      {7, "BONUS07.WAV"}, {Paks.LevelPak, "WIND.WAV"}, {Paks.LevelPak, "BIRD.WAV"}};
  EXPECT_EQ(Level::sounds, sounds) << "combo sounds from the global archive, background sounds from the level's";

  // The next level without the sections has none.
  Load("[LEVEL]\nEND\nEOF\n");
  // Nothing renewed the tables between the two loads, so the readers themselves must set the
  // counts to 0 when a section is absent.
  EXPECT_EQ(ComboDefTables.ComboCount, 0);
  EXPECT_EQ(ComboDefTables.BackgroundSfxCount, 0);
}

TEST_F(ComboTest, PointsAreScaledAndRounded) {
  // Difficulty 0, 1 and 2 scale 100 to 75, 100 and 125. A small value is rounded to a step of 5,
  // so 3 becomes 5. In the last row only the part above 10000 is scaled: 100 x 1.25 = 125, stored
  // as 10125.
  const struct {
    std::int32_t difficulty, points, stored;
  } rows[] = {{0, 100, 75}, {1, 100, 100}, {2, 100, 125}, {1, 3, 5}, {2, 10100, 10125}};
  for (const auto& r : rows) {
    WorldOptions.Difficulty = r.difficulty;
    Load("[COMBO]\nNAME = A\nPOINTS = " + std::to_string(r.points) + "\nEND\n");
    EXPECT_EQ(ComboDefTables.ComboDefs[0].Points, r.stored) << r.points << " at " << r.difficulty;
  }
}

TEST_F(ComboTest, TheEndOfBackgroundSoundsIsCaseSensitive) {
  // The end mark is compared before the name is upper-cased, so "end 4 5 6" becomes a second sound
  // with volume 4, position 5 and width 6.
  Load("[BKG_RND_SFX]\nA.WAV 1 2 3\nend 4 5 6\nEND\n");
  ASSERT_EQ(ComboDefTables.BackgroundSfxCount, 2);
  EXPECT_EQ(Level::sounds.back().second, "END") << "a lower-case end names a sound";
  EXPECT_EQ(ComboDefTables.BackgroundSfx[1].Width, 6);
}

TEST_F(ComboTest, BadNamesAndFullTablesEndTheLoad) {
  std::string many_combos = "[COMBO]\n", many_members = "[COMBO]\nNAME = A\nOBJECTS =", many_sounds = "[BKG_RND_SFX]\n";
  // The <= writes one entry more than the table holds, here and in the two loops below. The first
  // ten names, C0 to C9, fit and C10 is the one reported.
  for (int i = 0; i <= kComboDefCount; ++i) many_combos += "NAME = C" + std::to_string(i) + "\n";
  for (int i = 0; i <= kComboMembers; ++i) many_members += " KURA1";
  for (int i = 0; i <= kBackgroundSfxCount; ++i) many_sounds += "S.WAV 1 2 3\n";
  // The expected text is the offending word and the caption the complaint, except for the unknown
  // layer, where the layer link passes them the other way round.
  const struct {
    std::string script;
    Fatal expected;
  } rows[] = {
      {"[COMBO]\nNAME = A\nOBJECTS = KURA1 KURA9 END\nEND\n", {"KURA9", "BAD NAME OF OBJECT IN COMBO", 1006}},
      {"[COMBO]\nNAME = A\nDISTANCE = LAYER SEA\nEND\n", {"Zla nazwa layera", "SEA", 1005}},
      {"[COMBO]\nPOINTS = 5\nNAME = A\nEND\n", {"POINTS", "COMBO line before NAME", 1010}},
      {many_combos + "END\n", {"C10", "Too many COMBO entries", 1010}},
      {many_members + " END\nEND\n", {"KURA1", "Too many objects in COMBO", 1010}},
      {many_sounds + "END\n", {"S.WAV", "Too many background sounds", 1010}},
  };
  for (const auto& r : rows) {
    // The list is shared by all rows, so it is emptied for each; the throw then limits a row to
    // exactly one error.
    Level::fatals.clear();
    EXPECT_THROW(Load(r.script), int) << r.script;
    ASSERT_EQ(Level::fatals.size(), 1u) << r.script;
    EXPECT_EQ(Level::fatals[0].text, r.expected.text);
    EXPECT_EQ(Level::fatals[0].caption, r.expected.caption);
    EXPECT_EQ(Level::fatals[0].code, r.expected.code);
  }
}

// Every section and the OBJECTS list end with END: the end of the script, EOF or
// the next header first is a content error naming where the section began.
TEST_F(ComboTest, SectionsWithoutTheirEndAreContentErrors) {
  const struct {
    const char* script;
    const char* text;
    const char* caption;
  } rows[] = {
      {"[COMBO]\nNAME = A\nOBJECTS = KURA1\n", "Brak END po OBJECTS z linii 3", "[COMBO]"},
      {"[COMBO]\nNAME = A\nOBJECTS = KURA1 END\n", "Brak END po [COMBO] z linii 1", "[COMBO]"},
      {"\n[COMBO]\nNAME = A\nOBJECTS = KURA1 END\n[BKG_RND_SFX]\nEND\n", "Brak END po [COMBO] z linii 2", "[COMBO]"},
      {"[COMBO]\nNAME = A\nEOF\n", "Brak END po [COMBO] z linii 1", "[COMBO]"},
      {"[BKG_RND_SFX]\nA.WAV 1 2 3\n", "Brak END po [BKG_RND_SFX] z linii 1", "[BKG_RND_SFX]"},
      {"[BKG_RND_SFX]\nA.WAV 1 2 3\n[COMBO]\nEND\n", "Brak END po [BKG_RND_SFX] z linii 1", "[BKG_RND_SFX]"},
  };
  for (const auto& r : rows) {
    Level::fatals.clear();
    EXPECT_THROW(Load(r.script), int) << r.script;
    ASSERT_EQ(Level::fatals.size(), 1u) << r.script;
    EXPECT_EQ(Level::fatals[0].text, r.text) << r.script;
    EXPECT_EQ(Level::fatals[0].caption, r.caption) << r.script;
    EXPECT_EQ(Level::fatals[0].code, kMissingEndCode) << r.script;
  }
}

// The records hold u16 (and the background sounds i16) values: one that does
// not fit names its keyword, where it used to wrap.
TEST_F(ComboTest, NumbersThatDoNotFitTheirFieldNameTheKeyword) {
  // Combination fields take 0 to 65535, so -5, -1, 65536 and 70000 fail; background fields take
  // -32768 to 32767, so 40000 fails. A background line has no keyword, and its upper-cased sound
  // name is reported instead.
  const struct {
    const char* script;
    const char* keyword;
  } rows[] = {
      {"[COMBO]\nNAME = A\nPOSITION = -5 200\nEND\n", "POSITION"},
      {"[COMBO]\nNAME = A\nPOSITION = 5 65536\nEND\n", "POSITION"},
      {"[COMBO]\nNAME = A\nPOINTS = 70000\nEND\n", "POINTS"},
      {"[COMBO]\nNAME = A\nSOUND = X.WAV 1 -1\nEND\n", "SOUND"},
      {"[BKG_RND_SFX]\nwind.wav 40000 1 1\nEND\n", "WIND.WAV"},
      {"[BKG_RND_SFX]\nwind.wav 1 1 99999999999\nEND\n", "WIND.WAV"},
  };
  for (const auto& r : rows) {
    Level::fatals.clear();
    EXPECT_THROW(Load(r.script), int) << r.script;
    ASSERT_EQ(Level::fatals.size(), 1u) << r.script;
    EXPECT_EQ(Level::fatals[0].text, r.keyword) << r.script;
    EXPECT_EQ(Level::fatals[0].code, kNumberRangeCode) << r.script;
  }
  Level::fatals.clear();
  // The limits themselves are accepted: 0 and 65535 for a position, -32768 and 32767 for a
  // background sound.
  Load("[COMBO]\nNAME = A\nPOSITION = 0 65535\nEND\n[BKG_RND_SFX]\nwind.wav -32768 32767 0\nEND\n");
  EXPECT_TRUE(Level::fatals.empty());
}

// With the default links the members are found in, and marked on, the element table.
TEST_F(ComboTest, MembersComeFromTheElementTable) {
  level::SetLevelSectionHooks(nullptr);
  // An empty table makes the three names land in slots 0, 1 and 2, which the checks below rely on.
  spawning::FreeAllElements();
  const char* names[] = {"HEN", "hen", "DUCK"};
  for (const char* n : names) {
    const std::int32_t slot = spawning::AllocElement();
    ASSERT_GE(slot, 0);
    std::snprintf(ElementTable[slot].Name, sizeof ElementTable[slot].Name, "%s", n);
    ElementTable[slot].ComboIndex = -1;
    // Marks the slot as used, so that the next AllocElement gives a new one.
    ElementTable[slot].ActorDefIndex = 0;  // taken
  }
  Load("[COMBO]\nNAME = A\nOBJECTS = DUCK hen END\nEND\n");
  ASSERT_EQ(ComboDefTables.ComboDefs[0].MemberCount, 2);
  // Members keep the order of the script, not of the table: DUCK in slot 2 comes first. The slot
  // named in lower case can never match an upper-cased name, so slot 1 stays unmarked.
  EXPECT_EQ(ComboDefTables.ComboDefs[0].Members[0], 2);
  EXPECT_EQ(ComboDefTables.ComboDefs[0].Members[1], 0) << "names are upper-cased, then compared exactly";
  EXPECT_EQ(ElementTable[0].ComboIndex, 0);
  EXPECT_EQ(ElementTable[1].ComboIndex, -1);
  EXPECT_EQ(ElementTable[2].ComboIndex, 0);
  spawning::FreeAllElements();
}

}  // namespace

// The built demo set read through the game's own readers: a broken script fails here with its loader's message.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "os/null/null_message_box.h"
#include "shell/game_config.h"
#include "shell/startup.h"
#include "world/combo_def.h"
#include "world/level_object.h"
#include "world/level_section.h"

#ifdef TRX_DEMO_DIR

namespace {

using testlevel::Fatal;
using testlevel::FatalRecord;

// Combos name objects; until a level load makes elements of them, the object
// records stand in for the element table.
std::int32_t ObjectByName(const char* name) {
  // The first match wins when names repeat, and the comparison is case-sensitive; -1 means no such
  // object.
  for (int i = 0; i < LevelObjectCount; ++i)
    if (std::strcmp(LevelObjectDefs[i].Name, name) == 0) return i;
  return -1;
}
// The combo reader reports which element a combo belongs to; with no elements here there is
// nothing to store it in.
void NoCombo(std::int32_t, std::int16_t) {}

// Works on copies of the demo archives in the test's own directory. LoadShared reads what the
// start-up needs, LoadLevelScript then reads one level's sections; both turn a thrown content
// error into a return value, so a test compares it with an empty Fatal.
class DemoContentTest : public testlevel::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // Only archives are copied. The tunes stay in TRX_DEMO_DIR, where their test looks for them
    // directly.
    for (const auto& e : std::filesystem::directory_iterator(TRX_DEMO_DIR))
      if (e.path().extension() == ".pak" || e.path().extension() == ".PAK")
        std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
    // Sounds and sprites come from the global archive too, so the three handles are one and the
    // same; closing one closes them all.
    GlobalPak = SoundPak = SpritePak = OpenPak("global.pak", kPakStreamFlags);
    LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(GlobalPak, 0);
    ASSERT_GE(LanguagePak, 0);
    ResetLevelObjects();
    ResetLevelSection();
    ResetComboDefs();
  }
  // The links set by LoadLevelScript lead to ObjectByName and NoCombo above and must not outlive
  // the test, so they go first; the base class is torn down last.
  void TearDown() override {
    SetLevelSectionLinks(nullptr);
    ResetComboDefs();
    ResetLevelSection();
    ResetLevelObjects();
    LevelTest::TearDown();
  }

  // The start-up share: identity pictures, shared sounds and frames.
  static Fatal LoadShared() {
    // The hook that LevelTest::SetUp installs throws a Fatal in place of ending the program, which
    // is what makes this catch work.
    try {
      LoadIdPictures();
      LoadSharedResources();
    } catch (const Fatal& f) { return f; }
    return {};
  }

  // A level's script, section by section, in the order a level load reads them.
  static Fatal LoadLevelScript(const char* stem, int number) {
    CurrentLevel = number;
    std::snprintf(LevelPakName, 16, "%s.PAK", stem);
    LevelPak = OpenPak(LevelPakName, kPakStreamFlags);
    // The two early returns use texts of their own with code 0, so a missing archive or script
    // shows as such and still differs from the empty Fatal of success.
    if (LevelPak < 0) return {"no archive", stem, 0};
    const int h = OpenPakFile(LevelPak, (std::string(stem) + ".CFG").c_str(), "t");
    if (h < 0) return {"no script", stem, 0};
    try {
      LoadLayersSection(h);
      LoadActorsSection(h);
      ResetLevelParameters();
      PrepareLevelSectionLoad();
      LoadLevelSection(h);
      // Takes the current links and changes just two of them, so the others stay as they were.
      // This has to stand between the two readers: ObjectByName searches the records
      // LoadLevelSection filled, and LoadComboSection looks names up.
      LevelSectionLinks links = GetLevelSectionLinks();
      links.find_element = ObjectByName;
      links.set_element_combo = NoCombo;
      SetLevelSectionLinks(&links);
      LoadComboSection(h);
      LoadBackgroundSfxSection(h);
      LoadLayerPictures();
    } catch (const Fatal& f) {
      // The script is closed on both ways out. The archive stays open in LevelPak, and the caller
      // closes it after a good load.
      ClosePakFile(h);
      return f;
    }
    ClosePakFile(h);
    return {};
  }
};

TEST_F(DemoContentTest, StartUpFindsEverySharedPictureSoundAndFrame) {
  ASSERT_EQ(LoadShared(), Fatal{});
  for (int i = 0; i < kIdPictureFiles; ++i) EXPECT_GT(IdPictureBytes[i], 0u) << i;
  EXPECT_GT(RicochetVoices[2], 0);
  EXPECT_GT(MenuItemVoices[1], 0);
  EXPECT_GT(EggVoices[4], 0);
  for (const char* name : {"LOGOTT.B16", "LOGO.B16", "MENUSCR640.SPR", "MENUSCR800.SPR"})
    EXPECT_GT(PakFileSize(GlobalPak, name), 0) << name;
  for (const char* name : {"strings.txt", "MENU.CFG", "CREDITS.CFG", "LOGO.SPR"})
    EXPECT_GT(PakFileSize(LanguagePak, name), 0) << name;
  // Digit fonts come in pairs, A1.FNT to A9.FNT from the language archive and L1.FNT to L9.FNT
  // from the global one. The upper bounds matter as much as presence: a font larger than its size
  // constant fails here.
  for (int n = 1; n <= 9; ++n) {
    const std::string a = "A" + std::to_string(n) + ".FNT", l = "L" + std::to_string(n) + ".FNT";
    EXPECT_GT(PakFileSize(LanguagePak, a.c_str()), 0) << a;
    EXPECT_LE(PakFileSize(LanguagePak, a.c_str()), kLanguageFontSize) << a;
    EXPECT_GT(PakFileSize(GlobalPak, l.c_str()), 0) << l;
    EXPECT_LE(PakFileSize(GlobalPak, l.c_str()), kGlobalFontSize) << l;
  }
}

TEST_F(DemoContentTest, EveryTuneTheMenuAndTheLevelsPlayIsThere) {
  // LOADING has only its plain tune, the levels have three each, such as level12.MUZ, level12C.MUZ
  // and level12B.MUZ: seven files in all. file_size throws for a missing file, which also fails
  // the test.
  for (const char* stem : {"LOADING", "level12", "LEVEL05", "LEVEL21"})
    for (const char* kind : {"", "C", "B"}) {
      if (std::string(stem) == "LOADING" && *kind) continue;
      const std::string name = std::string(stem) + kind + ".MUZ";
      EXPECT_GT(std::filesystem::file_size(std::filesystem::path(TRX_DEMO_DIR) / name), 0u) << name;
    }
}

TEST_F(DemoContentTest, TheTuningFileReadsToItsEndWithoutAComplaint) {
  // Asserted first, because an absent tuning file must not pass for one read without a complaint.
  ASSERT_GT(PakFileSize(GlobalPak, kGameConfigName), 0);
  ReadGameConfig();
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
}

TEST_F(DemoContentTest, EveryLevelIsARealRound) {
  const struct {
    const char* stem;
    int number;
    std::vector<std::string> needed;  // objects the rules of the number look up
  } levels[] = {
      {"level12", 12, {"FRANK"}},
      {"LEVEL05", 5, {}},
      {"LEVEL21", 21, {"SO_END"}},
  };
  // The shared resources are loaded once, before the loop, and the unloading at its end is
  // followed by the next level without loading them again.
  ASSERT_EQ(LoadShared(), Fatal{});
  for (const auto& l : levels) {
    SCOPED_TRACE(l.stem);
    ASSERT_EQ(LoadLevelScript(l.stem, l.number), Fatal{});
    EXPECT_GE(LayerCount, 3);
    EXPECT_TRUE(std::any_of(LayerTable, LayerTable + LayerCount, [](const Layer& x) { return x.Sky == 1; }));
    EXPECT_TRUE(std::any_of(LayerTable, LayerTable + LayerCount,
                            [](const Layer& x) { return x.CollisionKind == kLayerToShoot; }));
    for (int i = 0; i < LayerCount; ++i) EXPECT_GT(LayerPictureBytes[i], 0u) << LayerPictureNames[i];
    EXPECT_GE(ActorDefCount, 4);
    EXPECT_GE(LevelObjectCount, 2) << "the menu cursor takes its frame from the second element";
    for (int i = 0; i < LevelObjectCount; ++i) {
      // Objects name their actor by text, so a misspelt name in the script shows here as a
      // negative index.
      EXPECT_GE(FindActorDef(LevelObjectDefs[i].ActorName), 0)
          << LevelObjectDefs[i].Name << " plays " << LevelObjectDefs[i].ActorName;
    }
    for (const auto& name : l.needed) EXPECT_GE(ObjectByName(name.c_str()), 0) << name;
    EXPECT_GE(ComboCount, 1);
    EXPECT_GE(BackgroundSfxCount, 1);
    // Most checks above are minimums, which records left from one level could satisfy for the
    // next, so everything the level filled is emptied and its archive closed before the loop goes
    // on.
    UnloadLayers();
    UnloadLevelResources();
    ResetLevelSection();
    ResetLevelObjects();
    ResetComboDefs();
    ClosePak(LevelPak);
    LevelPak = -1;
  }
}

}  // namespace

#endif  // TRX_DEMO_DIR

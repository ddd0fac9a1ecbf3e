// The built demo set read through the game's own readers: a broken script fails here with its loader's message.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/bmp_picture.h"
#include "graphics/image16.h"
#include "os/null/null_message_box.h"
#include "shell/game_config.h"
#include "shell/startup.h"
#include "support/demo_levels.h"
#include "world/actors/reader.h"
#include "world/level/combo_def.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/level/section.h"
#include "world/level/section_links.h"
#include "world/level_fixture.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

using testlevel::Fatal;
using testlevel::FatalRecord;

// Combos name objects; until a level load makes elements of them, the object
// records stand in for the element table.
std::int32_t ObjectByName(const char* name) {
  // A linear search that gives the first match, so of two records with one name the lower index
  // wins. The result indexes LevelObjectDefs, and -1 means no such object. It serves both as the
  // findElement hook and in the check of the objects a level needs.
  for (int i = 0; i < LevelObjects.LevelObjectCount; ++i)
    if (std::strcmp(LevelObjects.LevelObjectDefs[i].Name, name) == 0) return i;
  return -1;
}
// Fills the setElementCombo hook while no elements exist to receive a combo; the two arguments are
// dropped.
void NoCombo(std::int32_t, std::int16_t) {}

// Each test gets its own copy of the demo archives, opened as the game's global and language
// archives, and freshly renewed object, section and combo tables. Those tables are globals, so
// they are renewed on the way in and again on the way out. LoadShared and LoadLevelScript turn a
// loader's thrown Fatal into a return value that a test can compare with Fatal{}.
class DemoContentTest : public testlevel::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The extension compare is case-sensitive, hence both spellings. Only archives are copied; the
    // .MUZ and .PIC files are read straight from TRX_DEMO_DIR by the tests that need them.
    for (const auto& e : std::filesystem::directory_iterator(TRX_DEMO_DIR))
      if (e.path().extension() == ".pak" || e.path().extension() == ".PAK")
        std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
    // One handle stands for three roles: global.pak also answers for sounds and sprites.
    Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("global.pak", kPakStreamFlags);
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    // A fatal failure here keeps the test body from running, so no test reads through a negative
    // handle.
    ASSERT_GE(Paks.GlobalPak, 0);
    ASSERT_GE(Paks.LanguagePak, 0);
    level::RenewLevelObjects();
    level::RenewLevelSection();
    level::RenewComboDefs();
  }
  void TearDown() override {
    // LoadLevelScript put ObjectByName and NoCombo into the hooks; they are taken out before the
    // records they search are renewed.
    level::SetLevelSectionHooks(nullptr);
    level::RenewComboDefs();
    level::RenewLevelSection();
    level::RenewLevelObjects();
    LevelTest::TearDown();
  }

  // The start-up share: identity pictures, shared sounds and frames.
  static Fatal LoadShared() {
    // Reaching the end returns an empty Fatal, which means success; any other value carries the
    // loader's message into the ASSERT_EQ output.
    try {
      LoadIdPictures();
      LoadSharedResources();
    } catch (const Fatal& f) { return f; }
    return {};
  }

  // A level's script, section by section, in the order a level load reads them.
  static Fatal LoadLevelScript(const char* stem, int number) {
    PlayState.CurrentLevel = number;
    // The 16-byte name holds 15 characters and the terminator, so with ".PAK" a stem may have up
    // to 11 characters. LEVEL05.PAK takes 11 of the 15.
    std::snprintf(LevelLoad.LevelPakName, 16, "%s.PAK", stem);
    Paks.LevelPak = OpenPak(LevelLoad.LevelPakName, kPakStreamFlags);
    if (Paks.LevelPak < 0) return {"no archive", stem, 0};
    // The script carries its archive's stem: LEVEL05.PAK is searched for LEVEL05.CFG.
    const int h = OpenPakFile(Paks.LevelPak, (std::string(stem) + ".CFG").c_str(), "t");
    if (h < 0) return {"no script", stem, 0};
    try {
      level::LoadLayersSection(h);
      actors::LoadActorsSection(h);
      level::ResetLevelParameters();
      level::PrepareLevelSectionLoad();
      level::LoadLevelSection(h);
      // Starts from the hooks in force and replaces just two, so the others stay as they were.
      // This has to come after LoadLevelSection, whose object records ObjectByName searches, and
      // before LoadComboSection, which looks the names up.
      LevelSectionHooks links = level::GetLevelSectionHooks();
      links.findElement = ObjectByName;
      links.setElementCombo = NoCombo;
      level::SetLevelSectionHooks(&links);
      level::LoadComboSection(h);
      level::LoadBackgroundSfxSection(h);
      level::LoadLayerPictures();
    } catch (const Fatal& f) {
      (void)ClosePakFile(h);
      // The script handle is closed on both ways out of the load. Paks.LevelPak stays open, and
      // the calling test closes it after its checks.
      return f;
    }
    (void)ClosePakFile(h);
    return {};
  }
};

TEST_F(DemoContentTest, StartUpFindsEverySharedPictureSoundAndFrame) {
  ASSERT_EQ(LoadShared(), Fatal{});
  for (int i = 0; i < kIdPictureFiles; ++i) EXPECT_GT(SharedResources.IdPictureBytes[i], 0u) << i;
  // One slot from each voice table is sampled here; the rest are covered only by LoadShared having
  // raised no Fatal.
  EXPECT_GT(RicochetVoices[2], 0);
  EXPECT_GT(MenuItemVoices[1], 0);
  EXPECT_GT(SharedResources.EggVoices[4], 0);
  for (const char* name : {"LOGOTT.B16", "LOGO.B16", "MENUSCR640.SPR", "MENUSCR800.SPR"})
    EXPECT_GT(PakFileSize(Paks.GlobalPak, name), 0) << name;
  for (const char* name : {"strings.txt", "MENU.CFG", "CREDITS.CFG", "LOGO.SPR"})
    EXPECT_GT(PakFileSize(Paks.LanguagePak, name), 0) << name;
  for (int n = 1; n <= 9; ++n) {
    const std::string a = "A" + std::to_string(n) + ".FNT", l = "L" + std::to_string(n) + ".FNT";
    EXPECT_GT(PakFileSize(Paks.LanguagePak, a.c_str()), 0) << a;
    // The lower bound proves the font is there, the upper one that it fits the size the game sets
    // aside for a font of its archive. The A fonts and the L fonts have different limits.
    EXPECT_LE(PakFileSize(Paks.LanguagePak, a.c_str()), kLanguageFontSize) << a;
    EXPECT_GT(PakFileSize(Paks.GlobalPak, l.c_str()), 0) << l;
    EXPECT_LE(PakFileSize(Paks.GlobalPak, l.c_str()), kGlobalFontSize) << l;
  }
}

TEST_F(DemoContentTest, EveryTuneTheMenuAndTheLevelsPlayIsThere) {
  std::vector<std::string> names;
  for (const char* screen : {"LOADING", "ENTRY", "HIDISP", "HIENTRY", "HIFIRST", "INTMUS2", "STATS"})
    names.push_back(std::string(screen) + ".MUZ");
  // Three tunes a level: LEVEL05 asks for LEVEL05.MUZ, LEVEL05C.MUZ and LEVEL05B.MUZ.
  for (const auto& level : demo_levels::All())
    for (const char* kind : {"", "C", "B"}) names.push_back(level.stem + kind + ".MUZ");
  // This file_size overload throws for a missing file, so the first absent tune ends the test with
  // an exception that names the path, while an empty one is a plain failed expectation.
  for (const auto& name : names)
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(TRX_DEMO_DIR) / name), 0u) << name;
}

// The names the HUD loader asks the global archive for, by sprite number range.
std::vector<std::string> HudSpriteNames() {
  std::vector<std::string> names;
  // Both ends of the range are included. With %02d, 1 to 16 gives PISTOLET0001.SPR to
  // PISTOLET0016.SPR, sixteen names.
  const auto add = [&](const char* format, int first, int last) {
    for (int n = first; n <= last; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, format, n);
      names.push_back(name);
    }
  };
  for (const char* gun : {"PISTOLET", "SHOTGUN", "UZI", "KARABIN", "LASER", "MIOTACZ"}) {
    names.push_back(std::string("GUNS\\") + gun + ".SPR");
    names.push_back(std::string("GUNS\\") + gun + "1.SPR");
  }
  add("CYFRY\\%d.SPR", 0, 9);
  add("BLT\\P\\PISTOLET00%02d.SPR", 1, 16);
  add("BLT\\SG\\shell00%02d.SPR", 1, 16);
  add("BLT\\SMG\\UZI00%02d.SPR", 1, 16);
  add("BLT\\MG\\CHAIN00%02d.SPR", 1, 16);
  add("BLT\\LASER\\%d.SPR", 1, 16);
  add("BLT\\FLAMER\\%d.SPR", 1, 16);
  add("BUDZIK\\budzik%d.SPR", 1, 12);
  add("BUDZIK\\dzwoni%d.SPR", 1, 12);
  add("TERM\\TERMOMETR%d.SPR", 0, 9);
  add("TERM\\TERM_DYMI%d.SPR", 0, 7);
  add("FRANK\\D07300%02d.SPR", 1, 16);
  add("KURA\\TRO20I%02d.SPR", 1, 12);
  // The zero is part of the format, so the range must stay within one digit: 2 to 9 gives
  // TRO20I02.SPR to TRO20I09.SPR.
  add("KURAS\\TRO20I0%d.SPR", 2, 9);
  add("JAJKO\\JAJKO%d.SPR", 0, 9);
  names.push_back("DECHA.SPR");
  return names;
}

TEST_F(DemoContentTest, EveryHudSpriteIsThereAndFitsTheWidgetSprite) {
  // Picture widgets draw through one sprite object of 321 x 146 pixels.
  const auto names = HudSpriteNames();
  // The sum is 12 gun pictures, 10 digits, 96 under BLT, 24 under BUDZIK, 18 under TERM, 16, 12
  // and 8 for FRANK, KURA and KURAS, 10 under JAJKO and DECHA.SPR. A changed range above must
  // change this number too.
  EXPECT_EQ(names.size(), 207u);  // the table less LOGO.SPR, which comes from the language archive
  std::vector<std::uint8_t> buffer(200000);
  for (const auto& name : names) {
    const int n = LoadPakFile(Paks.GlobalPak, name.c_str(), buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                              false, static_cast<std::uint32_t>(buffer.size()));
    // Width and height sit in bytes 32 to 35. The buffer is reused, so a shorter read would leave
    // the previous sprite's size there to be checked again.
    ASSERT_GE(n, 36) << name;
    // Both are 16-bit values with the low byte first: 0x41, 0x01 reads as 65 + 256 = 321, the
    // widest allowed.
    const int w = buffer[32] | buffer[33] << 8, h = buffer[34] | buffer[35] << 8;
    EXPECT_GT(w, 0) << name;
    EXPECT_LE(w, 321) << name;
    EXPECT_GT(h, 0) << name;
    EXPECT_LE(h, 146) << name;
  }
  EXPECT_GT(PakFileSize(Paks.LanguagePak, "LOGO.SPR"), 0);
}

TEST_F(DemoContentTest, TheSlidesAndTheBossPictureDecodeAtBothScreenSizes) {
  for (const int w : {640, 800}) {
    // Both screens are 4:3, so 640 gives 480 and 800 gives 600.
    const int h = w * 3 / 4;
    // One block sized for the header and pixels of a full screen, reused by the three pictures of
    // that size. Its length goes to the loader as the limit.
    std::vector<std::uint8_t> room(Image16::BytesFor(w, h));
    auto* image = reinterpret_cast<Image16*>(room.data());
    for (const char* stem : {"SPL_A", "SPL_B", "BOSS"}) {
      const std::string name = std::string(TRX_DEMO_DIR) + "/" + stem + std::to_string(w) + ".PIC";
      ASSERT_EQ(LoadBmpPicture(name.c_str(), image, room.size()), 0) << name;
      EXPECT_EQ(image->width, w) << name;
      EXPECT_EQ(image->height, h) << name;
    }
  }
}

TEST_F(DemoContentTest, TheTuningFileReadsToItsEndWithoutAComplaint) {
  ASSERT_GT(PakFileSize(Paks.GlobalPak, kGameConfigName), 0);
  shell::ReadGameConfig();
  // The null message box keeps what would have been shown, so an empty record means the reader
  // raised no complaint.
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
}

TEST_F(DemoContentTest, EveryLevelIsARealRound) {
  // The objects the rules of a level number look up.
  const std::map<int, std::vector<std::string>> needs = {
      {12, {"FRANK"}},
      {21, {"SO_END"}},
      {10,
       {"MK0", "PALW1E", "PALW2E", "PALW3E", "PALW4E", "PALW5E", "PALW1PR", "PALW2PR", "PALW3PR", "PALW4PR", "PALW5PR",
        "JAJOFIELD", "JAJO", "MAMA"}},
  };
  ASSERT_EQ(LoadShared(), Fatal{});
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_FALSE(demo_levels::All().empty());
  for (const auto& l : demo_levels::All()) {
    SCOPED_TRACE(l.stem);
    ASSERT_EQ(LoadLevelScript(l.stem.c_str(), l.number), Fatal{});
    EXPECT_GE(Layers.LayerCount, 3);
    EXPECT_TRUE(std::any_of(LayerTable, LayerTable + Layers.LayerCount, [](const Layer& x) { return x.Sky == 1; }));
    EXPECT_TRUE(std::any_of(LayerTable, LayerTable + Layers.LayerCount,
                            [](const Layer& x) { return x.CollisionKind == kLayerToShoot; }));
    for (int i = 0; i < Layers.LayerCount; ++i)
      EXPECT_GT(Layers.LayerPictureBytes[i], 0u) << Layers.LayerPictureNames[i];
    EXPECT_GE(ActorDefs.ActorDefCount, 4);
    EXPECT_GE(LevelObjects.LevelObjectCount, 2) << "the menu cursor takes its frame from the second element";
    for (int i = 0; i < LevelObjects.LevelObjectCount; ++i) {
      EXPECT_GE(actors::FindActorDef(LevelObjects.LevelObjectDefs[i].ActorName), 0)
          << LevelObjects.LevelObjectDefs[i].Name << " plays " << LevelObjects.LevelObjectDefs[i].ActorName;
    }
    if (const auto it = needs.find(l.number); it != needs.end()) {
      for (const auto& name : it->second) EXPECT_GE(ObjectByName(name.c_str()), 0) << name;
    }
    EXPECT_GE(ComboDefTables.ComboCount, 1);
    EXPECT_GE(ComboDefTables.BackgroundSfxCount, 1);
    // Level 12 is held only to the general checks above and to its FRANK object.
    if (l.number != 12) {
      // A round worth playing: a dozen kinds to shoot, combos, background sounds and a clock.
      std::set<std::string> kinds;
      for (int i = 0; i < LevelObjects.LevelObjectCount; ++i) {
        const LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
        // Sights, interface objects and objects with flag bit 16 are not counted. The set holds
        // actor names, so ten objects playing one actor are one kind.
        if (o.Action != kActionSight && o.Action != kActionSightMask && o.Action != kActionInterface && !(o.Flags & 16))
          kinds.insert(o.ActorName);
      }
      EXPECT_GE(kinds.size(), 12u);
      EXPECT_GE(ComboDefTables.ComboCount, 2);
      EXPECT_GE(ComboDefTables.BackgroundSfxCount, 2);
      EXPECT_GT(LevelObjects.Params.Clock, 0);
    }
    // The tables are emptied and the archive closed before the next stem, so no level passes on
    // what an earlier one left behind.
    level::UnloadLayers();
    level::UnloadLevelResources();
    level::RenewLevelSection();
    level::RenewLevelObjects();
    level::RenewComboDefs();
    (void)ClosePak(Paks.LevelPak);
    Paks.LevelPak = -1;
  }
}

// A death recipe keeps no step points, so POINTS there would be read and lost: a flyer's points are its POWER.
TEST_F(DemoContentTest, NoDeathRecipeCarriesPoints) {
  for (const auto& level : demo_levels::All()) {
    const std::string& stem = level.stem;
    SCOPED_TRACE(stem);
    const int pak = OpenPak((stem + ".PAK").c_str(), kPakStreamFlags);
    ASSERT_GE(pak, 0);
    const int h = OpenPakFile(pak, (stem + ".CFG").c_str(), "t");
    ASSERT_GE(h, 0);
    std::string actor, previous;
    bool nameNext = false, inDeath = false;
    int deaths = 0;
    {
      // The inner block ends the reader's life before its file handle is closed.
      ScriptReader r(h);
      for (char w[kScriptTokenSize]; r.Keyword(w); previous = w) {
        // Tested before the NAME check below, so NAME itself is not taken for the name. In NAME =
        // X the "=" is passed over and X becomes the actor shown in a failure.
        if (nameNext && std::strcmp(w, "=") != 0) {
          actor = w;
          nameNext = false;
        }
        if (std::strcmp(w, "NAME") == 0) nameNext = true;
        // Only DED straight after RECIPE opens a death recipe; the next END closes it. POINTS in
        // other recipes passes.
        if (previous == "RECIPE" && std::strcmp(w, "DED") == 0) {
          inDeath = true;
          ++deaths;
        }
        if (inDeath && std::strcmp(w, "POINTS") == 0) ADD_FAILURE() << actor << ": POINTS in a death recipe";
        if (std::strcmp(w, "END") == 0) inDeath = false;
      }
    }
    (void)ClosePakFile(h);
    (void)ClosePak(pak);
    // Proves that the scan recognised death recipes at all; without it a change in the script's
    // wording could make the test pass on nothing.
    if (level.number != 12) { EXPECT_GT(deaths, 0); }
  }
}

// The list is the one the generator builds from: a script beside it that it leaves out is never built or tested.
TEST(DemoLevelList, NamesEveryLevelScriptOnce) {
  // The scripts lie in the same directory as the level list.
  const std::filesystem::path dir = std::filesystem::path(TRX_DEMO_LEVELS).parent_path();
  std::set<std::string> listed, numbers;
  for (const auto& l : demo_levels::All()) {
    EXPECT_TRUE(listed.insert(l.stem + ".CFG").second) << l.stem << " twice";
    EXPECT_TRUE(numbers.insert(std::to_string(l.number)).second) << "level " << l.number << " twice";
  }
  std::set<std::string> scripts;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".CFG" || e.path().extension() == ".cfg") scripts.insert(e.path().filename().string());
  // Fails both ways: for a listed level without a script and for a script not listed. Listed names
  // end in ".CFG", so a script file ending in ".cfg" is found but does not match.
  EXPECT_EQ(listed, scripts);
  EXPECT_GE(scripts.size(), 8u);
}

}  // namespace

#endif

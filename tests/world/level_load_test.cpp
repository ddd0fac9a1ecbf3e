// Loading levels end to end, element creation, TAKEONLY and the level surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "graphics/display_manager.h"
#include "graphics/frame_pacer.h"
#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "level_fixture.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "os/window.h"
#include "platform/tasks.h"
#include "world/level/combo_def.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/resources.h"
#include "world/level/section.h"
#include "world/level/surfaces.h"
#include "world/play/round_prep.h"
#include "world/spawning/element.h"
#include "world/spawning/element_spawn.h"

namespace {

using testlevel::Fatal;
using testlevel::Members;
using testlevel::Text;

// A layer picture of 2 x 2 tiles of the game's 256 x 256 cells, the top right tile empty.
content::Bytes LayerPicture() {
  // One colour everywhere, then the quarter with x from 256 to 511 and y from 0 to 255 set to 0.
  // That leaves three tiles with pixels, the number the surface counts in the tests below are
  // built on.
  std::vector<std::uint16_t> px(512 * 512, 0x07E0);
  for (int y = 0; y < 256; ++y)
    for (int x = 256; x < 512; ++x) px[y * 512 + x] = 0;
  return content::WriteTiledPicture(0, 512, 512, px, 256, 256, {});
}

// A 6 x 4 run-length sprite of a single colour; the two frames of KURA differ in nothing else.
content::Bytes Frame(std::uint16_t colour) {
  std::vector<std::uint16_t> px(6 * 4, colour);
  return content::WriteSpriteFile(3, content::EncodeRle16Image(6, 4, px), {}, 0x10);
}

// Builds a whole script around the given object lines. The closing END is appended directly, so
// the objects must end in a newline. Without layers the [LAYERS] section is left out entirely, and
// a caller can put its own in front.
std::string Script(const std::string& objects, bool layers = true) {
  std::string s;
  if (layers) s += "[LAYERS]\n0 20 10\nSKY.TPC 16 16 0 TOP NO NO_COLLISION\n";
  s += "[ACTORS]\nNAME = KURA\nFRAMES = K1.SPR K2.SPR END\nRECIPE FLY NORMAL = 0 1 END\nEND\n";
  s += "[LEVEL]\n" + objects + "END\nEOF\n";
  return s;
}

// Three cases in one level: a plain object, one whose PERIOD makes it wait for a respawn, and a
// second A, which shows how a name used twice is resolved.
const char* kThreeObjects =
    "OBJECT A\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\n"
    "OBJECT B\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nPERIOD = 5\n"
    "OBJECT A\nACTOR = KURA\nACTION = NOTHING\nPOSITION = ACTOR_POS\n";

int g_frames = 0;

// The loader posts its spawn and surface jobs as requests, and this serves them from inside a
// frame. The way here is the I/O progress hook, PresentingPump, PresentFrame and then the
// display's frame callback.
void RenderFrame() {
  ++g_frames;
  level::ServeLevelLoadRequests();
}

// Runs the complete LoadLevel on a headless display, where the base class's Load reads only two
// sections. Tests write a level archive, open the global one, load, and then look at the element,
// surface and sprite tables.
class LevelLoadTest : public testlevel::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // Starts from empty tables whatever ran before. It must precede OpenLoadDisplay, since
    // ResetAll removes the progress hook that OpenLoadDisplay installs.
    ResetAll();
    window_ = testlevel::OpenLoadDisplay(RenderFrame);
    ASSERT_NE(window_, nullptr);
    g_frames = 0;
    // The base class's Clear sets the level number to -1, so a level to load needs a real one.
    PlayState.CurrentLevel = 5;
  }
  void TearDown() override {
    // The level is reset while its display is still open; CloseLoadDisplay shuts that down next.
    ResetAll();
    testlevel::CloseLoadDisplay(window_);
    LevelTest::TearDown();
  }
  static void ResetAll() {
    // Level loads leave the decal slots alone, so a decal a test put there is deleted here, before
    // the sprite object state is renewed.
    for (int i = kFirstDecalSpriteObject; i < kFirstDecalSpriteObject + kDecalSpriteObjectCount; ++i) {
      delete SpriteObjectTable[i];
      SpriteObjectTable[i] = nullptr;
    }
    testlevel::ResetLoadedLevel();
    // Only SetUp puts the frame pump back. After a ResetAll in the middle of a test, the later
    // loads of that test run without PresentingPump as the hook.
    SetIoProgressHook(nullptr);
  }
  void WriteLevel(const std::string& stem, const std::string& script, Members level = {}) {
    // These four members overwrite any of the same name in the argument, so a test that needs a
    // damaged picture or frame has to write its archive itself.
    level[stem + ".CFG"] = Text(script);
    level["SKY.TPC"] = LayerPicture();
    level["K1.SPR"] = Frame(0xF800);
    level["K2.SPR"] = Frame(0x001F);
    WriteArchive(stem + ".pak", level);
  }
  void OpenGlobal() {
    // The dummy member keeps the archive from being empty. As in the base fixture, one handle
    // serves for the global, sound and sprite archives.
    WriteArchive("global.pak", {{"DUMMY.BIN", {0}}});
    Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("GLOBAL.PAK", kPakStreamFlags);
  }
  // The load; the content error it ended with, if any.
  Fatal Load(const char* stem) {
    // Hides the base class's Load, which takes a script handle. After an error the throw has left
    // LoadLevel halfway, so the tables may be partly filled.
    try {
      level::LoadLevel(stem);
    } catch (const Fatal& f) { return f; }
    return {};
  }
  os::Window* window_ = nullptr;
};

TEST_F(LevelLoadTest, ALevelLoadsThroughTheFrameCallbackAndASecondOneReplacesIt) {
  OpenGlobal();
  WriteLevel("LEVEL05", Script(kThreeObjects));
  // Stands for a decal of the running game: neither load may delete it or give its slot to an
  // element, which the pointer comparisons below check.
  auto* decal = new SpriteObject(0);
  SpriteObjectTable[kFirstDecalSpriteObject] = decal;
  // The second round loads over the first without any reset between, so equal slot numbers and
  // counts show that nothing of the first load is left behind.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Load("level05"), Fatal{}) << round;
    EXPECT_GT(g_frames, 0);
    // Both requests back at 0 mean the jobs were served and not just posted.
    EXPECT_EQ(LevelLoad.SpawnRequest, 0);
    EXPECT_EQ(LevelLoad.SurfaceRebuildRequest, 0);
    EXPECT_EQ(LevelLoad.LevelReady, 1);
    EXPECT_EQ(LevelLoad.LevelObjectsSpawned, 1);
    EXPECT_EQ(Paks.LevelPak, -1);
    ASSERT_EQ(Elements.ElementCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ElementTable[i].ObjectIndex, i);
    EXPECT_EQ(spawning::FindElementByName("A"), 0) << "duplicate names: the lower slot";
    EXPECT_EQ(LevelLoad.RespawnQueuedAtSpawn, 1);
    // Object B has a PERIOD, so it starts idle at height 10000 with its respawn queued, although
    // its script says FLY.
    EXPECT_EQ(ElementTable[1].Action, kActionNothing);
    EXPECT_EQ(ElementTable[1].Y, 10000.0f);
    // Element sprite objects skip the decals, and take pool slots 0..2; the three
    // tiles that are not empty follow.
    EXPECT_EQ(ElementTable[0].SpriteObjectSlot, 0);
    EXPECT_EQ(ElementTable[2].SpriteObjectSlot, kFirstDecalSpriteObject + kDecalSpriteObjectCount);
    EXPECT_EQ(LevelSurfaces.SpriteSurfaceCount, 3);
    // Three element sprites and three tiles with pixels make six. The tiles take slots 3, 4 and 5
    // row by row, and the empty one takes none, so the bottom right tile ends at 5.
    EXPECT_EQ(LevelSurfaces.LevelSurfaceCount, 6);
    EXPECT_EQ(LayerTable[0].Tiles[0][1].empty, 1);
    EXPECT_EQ(LayerTable[0].Tiles[1][1].poolSlot, 5);
    EXPECT_NE(SurfacePool[5].surface, nullptr);
    EXPECT_EQ(SpriteObjectTable[kFirstDecalSpriteObject], decal);
    // A lost display gives every surface back in the same slot.
    ReleasePoolSurfaces();
    level::RestoreLevelSurfaces();
    EXPECT_NE(SurfacePool[0].surface, nullptr);
    EXPECT_NE(SurfacePool[5].surface, nullptr);
    EXPECT_EQ(LevelSurfaces.LevelSurfaceCount, 6);
  }
  // A smaller level after a larger one: with one element left, the slot past the decals that the
  // third element used must be empty again.
  WriteLevel("LEVEL06", Script("OBJECT Z\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\n"));
  PlayState.CurrentLevel = 6;
  ASSERT_EQ(Load("LEVEL06"), Fatal{});
  EXPECT_EQ(Elements.ElementCount, 1);
  EXPECT_EQ(SpriteObjectTable[kFirstDecalSpriteObject + kDecalSpriteObjectCount], nullptr);
  EXPECT_EQ(SpriteObjectTable[kFirstDecalSpriteObject], decal);
}

TEST_F(LevelLoadTest, ALevelWithoutLayersOrCombosStillFinishesBothHandShakes) {
  OpenGlobal();
  WriteLevel("LEVEL07", Script("OBJECT A\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\n", false));
  ASSERT_EQ(Load("LEVEL07"), Fatal{});
  EXPECT_EQ(::Layers.LayerCount, 0);
  EXPECT_EQ(Elements.ElementCount, 1);
  EXPECT_EQ(LevelLoad.LevelReady, 1);
  // The single surface is the element's sprite; without layers no tile adds to it.
  EXPECT_EQ(LevelSurfaces.LevelSurfaceCount, 1);
}

TEST_F(LevelLoadTest, WithoutAFrameCallbackTheLoaderServesTheJobsItself) {
  OpenGlobal();
  // SetUp installed the callback, so it is taken out again here. Frames are still presented but no
  // longer reach ServeLevelLoadRequests, and the load must finish all the same.
  DisplayManager.FrameCallback = nullptr;
  WriteLevel("LEVEL05", Script(kThreeObjects));
  ASSERT_EQ(Load("LEVEL05"), Fatal{});
  EXPECT_EQ(Elements.ElementCount, 3);
  EXPECT_EQ(LevelLoad.LevelReady, 1);
}

TEST_F(LevelLoadTest, ALevelWithoutLevelSectionSpawnsNothingOfTheLastLevel) {
  OpenGlobal();
  WriteLevel("LEVEL05", Script(kThreeObjects));
  ASSERT_EQ(Load("LEVEL05"), Fatal{});
  // This script has no [LEVEL], so nothing in it replaces the three object records of the level
  // before; the load itself has to drop them.
  WriteLevel("LEVEL08", "[ACTORS]\nEND\nEOF\n");
  ASSERT_EQ(Load("LEVEL08"), Fatal{});
  EXPECT_EQ(Elements.ElementCount, 0);
}

TEST_F(LevelLoadTest, ObjectErrorsEndWithTheirMessages) {
  OpenGlobal();
  std::string many;
  // 20 of the 800 sprite objects are the decals'.
  for (int i = 0; i < 781; ++i) many += "OBJECT O" + std::to_string(i) + "\nACTOR = KURA\nACTION = NOTHING\n";
  // The first row shows that an object needs neither ACTION nor POSITION. The name in the last row
  // is 33 characters long.
  const struct {
    std::string objects;
    Fatal fatal;
  } rows[] = {
      {"OBJECT A\nACTOR = KURA\n", {}},
      {many, {"Za duzo spritow?", "O kurde", -1}},
      {"OBJECT ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\nACTOR = KURA\n",
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", kNameTooLongCaption, kNameTooLongCode}},
  };
  for (const auto& r : rows) {
    WriteLevel("LEVEL05", Script(r.objects, false));
    // Just the start of the objects is printed, because the row with 781 of them would flood the
    // output.
    EXPECT_EQ(Load("LEVEL05"), r.fatal) << r.objects.substr(0, 30);
    RenewPaks();
    OpenGlobal();
  }
}

// A member shorter than its head says, or a layer cut into tiles other than the
// game's cells, used to load with its tiles or sound blank and no word.
TEST_F(LevelLoadTest, CutMembersAndTilesOutsideTheirCellsAreContentErrors) {
  const content::Bytes picture = LayerPicture();
  const auto cut = [](content::Bytes b, std::size_t keep) {
    b.resize(keep);
    return b;
  };
  std::vector<std::uint16_t> px(512 * 512, 0x07E0);
  // A well-formed picture of 4 x 4 tiles: nothing is missing from it, and only the tile size
  // differs from the game's 256 x 256 cells.
  const content::Bytes smallTiles = content::WriteTiledPicture(0, 512, 512, px, 128, 128, {});
  // 64 samples are 128 bytes of sound, so the cut of 10 bytes falls within the samples and leaves
  // the head whole.
  const std::int16_t samples[64] = {};
  const content::Bytes wav = content::BuildWav16(samples, 1, 22050);
  const Fatal badPicture{"SKY.TPC", kBadLayerPictureCaption, kBadLayerPictureCode};
  const Fatal badFrame{"K1.SPR", kBadSpriteFileCaption, kBadSpriteFileCode};
  const Fatal badWav{"HIT.WAV", kCutSoundFileCaption, kCutSoundFileCode};
  const struct {
    const char* what;
    const char* member;
    content::Bytes bytes;
    bool inGlobal;
    Fatal fatal;
  } rows[] = {
      {"whole", "SKY.TPC", picture, false, {}},
      {"picture cut in half", "SKY.TPC", cut(picture, picture.size() / 2), false, badPicture},
      {"picture short of its last byte", "SKY.TPC", cut(picture, picture.size() - 1), false, badPicture},
      {"picture of 128-pixel tiles", "SKY.TPC", smallTiles, false, badPicture},
      {"frame cut", "K1.SPR", cut(Frame(0xF800), 40), false, badFrame},
      {"sound cut", "HIT.WAV", cut(wav, wav.size() - 10), true, badWav},
      {"sound whole", "HIT.WAV", wav, true, {}},
  };
  for (const auto& r : rows) {
    // Starts from good members for each row and then replaces one of them, so an error can come
    // only from that member.
    Members level{{"SKY.TPC", picture}, {"K1.SPR", Frame(0xF800)}, {"K2.SPR", Frame(0x001F)}};
    Members global{{"HIT.WAV", wav}};
    (r.inGlobal ? global : level)[r.member] = r.bytes;
    // Own [LAYERS] lines go in front of a script built without them, because the layer must name
    // HIT.WAV for the sound to be read at all.
    level["LEVEL05.CFG"] =
        Text("[LAYERS]\n0 20 10\nSKY.TPC 16 16 0 TOP NO TO_SHOOT_L HIT.WAV\n" + Script(kThreeObjects, false));
    WriteArchive("LEVEL05.pak", level);
    WriteArchive("global.pak", global);
    Paks.GlobalPak = Paks.SoundPak = Paks.SpritePak = OpenPak("GLOBAL.PAK", kPakStreamFlags);
    EXPECT_EQ(Load("LEVEL05"), r.fatal) << r.what;
    // A refused load stops halfway, so the tables and archives are cleared before the next row
    // writes its files.
    ResetAll();
    RenewPaks();
  }
}

// A block read on (not skipped) whose end word never comes, and a sound cut inside
// its head, used to load without a word: the level ran with the block open to its
// end, or the sound silent. The box names the word that opened the block and its
// line; stderr's place names the member and the section being read.
TEST_F(LevelLoadTest, BlocksLeftOpenAndASoundCutInItsHeadAreContentErrors) {
  OpenGlobal();
  const std::string actors = "[ACTORS]\nNAME = KURA\nFRAMES = K1.SPR K2.SPR END\nRECIPE FLY NORMAL = 0 1 END\nEND\n";
  const std::string a = "OBJECT A\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\n";
  // Stands in the script of each row, so the sound is read even where the row is about a block;
  // those rows therefore carry a whole sound.
  const std::string sfx = "[BKG_RND_SFX]\nHIT.WAV 100 0 640\nEND\n";
  const content::Bytes wav = testlevel::Wav();
  // The RIFF head takes 12 bytes and the chunk head 8, so the format data runs from byte 20 to 36
  // and a file of 30 bytes ends in the middle of it.
  const content::Bytes wavCut(wav.begin(), wav.begin() + 30);  // inside the format chunk
  // Builds the expected message, for example "Brak SINGLEEND po SINGLEBEGIN z linii 7": the
  // missing end word, the word that opened the block and its line.
  const auto open = [](const char* end, const char* opener, int line) {
    return Fatal{std::string("Brak ") + end + " po " + opener + " z linii " + std::to_string(line), "[LEVEL]",
                 kMissingEndCode};
  };
  // The header stands on line 6: an opener before `a` on line 7, one after it on line 11.
  const struct {
    const char* what;
    bool network;
    std::string level;
    content::Bytes sound;
    Fatal fatal;
    const char* section;  // of the place on stderr
  } rows[] = {
      {"single block closed", false, "SINGLEBEGIN\n" + a + "SINGLEEND\n", wav, {}, ""},
      {"single block open", false, "SINGLEBEGIN\n" + a, wav, open("SINGLEEND", "SINGLEBEGIN", 7), "[LEVEL]"},
      {"network block closed", true, "NETBEGIN\n" + a + "NETEND\n", wav, {}, ""},
      {"network block open", true, "NETBEGIN\n" + a, wav, open("NETEND", "NETBEGIN", 7), "[LEVEL]"},
      {"team block closed", false, "TEAMBEGIN\n" + a + "TEAMEND\n", wav, {}, ""},
      {"team block open", false, "TEAMBEGIN\n" + a, wav, open("TEAMEND", "TEAMBEGIN", 7), "[LEVEL]"},
      // The grid closes its team block too.
      {"layout closed", false, a + "LAYOUT 1 1 10 5\n* X *\nLAYOUTEND\nTEAMEND\n", wav, {}, ""},
      {"layout open", false, a + "LAYOUT 1 1 10 5\n* X *\nTEAMEND\n", wav, open("LAYOUTEND", "LAYOUT", 11), "[LEVEL]"},
      {"density block closed", false, "{\n" + a + "}\n", wav, {}, ""},
      {"density block open", false, "{\n" + a, wav, open("}", "{", 7), "[LEVEL]"},
      {"sound cut in its head",
       false,
       a,
       wavCut,
       {"HIT.WAV", kCutSoundFileCaption, kCutSoundFileCode},
       "[BKG_RND_SFX]"},
  };
  // Static because the hook is a plain function pointer: its lambda can capture nothing, but it
  // can reach this.
  static std::string place;
  level::SetFatalErrorHook([](const char* t, const char* c, int k) {
    // Taken before Hook throws, while the reader still stands at the place of the error.
    place = level::ContentPlace();
    testlevel::FatalRecord::Hook(t, c, k);
  });
  for (const auto& r : rows) {
    // Without this a row whose hook never ran would be checked against the place of an earlier
    // row.
    place.clear();
    // A network block is read only in a network game; in a single-player one it would be skipped,
    // and its missing end is not what is tested.
    WorldOptions.SinglePlayer = r.network ? 0 : 1;
    // The END after the row's lines closes [LEVEL]. In the open rows it arrives while the block
    // still waits for its own end word.
    WriteLevel("LEVEL05", actors + "[LEVEL]\n" + r.level + "END\n" + sfx + "EOF\n", {{"HIT.WAV", r.sound}});
    EXPECT_EQ(Load("LEVEL05"), r.fatal) << r.what;
    if (*r.section) {
      // rfind with position 0 matches only at the start, so the place must begin with the member's
      // name and a line.
      EXPECT_EQ(place.rfind("LEVEL05.CFG line ", 0), 0u) << r.what << ": " << place;
      EXPECT_NE(place.find(r.section), std::string::npos) << r.what << ": " << place;
    }
    ResetAll();
    RenewPaks();
    OpenGlobal();
  }
  WorldOptions.SinglePlayer = 1;
}

// A script with no section the load reads is a content error naming it, not an
// empty level that counts as won.
TEST_F(LevelLoadTest, AScriptWithoutAnySectionIsAContentError) {
  std::string random;
  // The bytes run from 0x21 to 0x7A, with no space or line break, and are the same on every run. A
  // "[" is always followed by "&" here (offset 58 plus 37 is 95, and 95 % 90 is 5), so no section
  // header can arise by chance.
  for (int i = 0; i < 300; ++i) random += char(0x21 + (i * 37) % 90);
  const Fatal none{"LEVEL05.CFG", kNoSectionCaption, kNoSectionCode};
  // The third row has a header, but after EOF, where it must not count. The last one is a control
  // that loads.
  const struct {
    const char* what;
    std::string script;
    Fatal fatal;
  } rows[] = {
      {"random bytes", random, none},
      {"words and no header", "NAME = KURA\nEND\nEOF\n", none},
      {"a header after EOF", "EOF\n[LEVEL]\n", none},
      {"a level", Script(kThreeObjects), {}},
  };
  for (const auto& r : rows) {
    OpenGlobal();
    WriteLevel("LEVEL05", r.script);
    EXPECT_EQ(Load("LEVEL05"), r.fatal) << r.what;
    ResetAll();
    RenewPaks();
  }
}

// The unload walks only the slots a load filled; none stays filled, so the next
// level's frames start at slot 0 again.
TEST_F(LevelLoadTest, TheUnloadLeavesEverySpriteSlotEmpty) {
  OpenGlobal();
  WriteLevel("LEVEL05", Script(kThreeObjects));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Load("LEVEL05"), Fatal{}) << round;
    ASSERT_GE(LevelResources.SpriteSlotHighWater, 2) << "both frames of KURA";
    // Frames are handed out from slot 0 upwards, so a 0 in the second round too shows that the
    // unload gave the first slots back.
    EXPECT_EQ(LevelResources.FrameSlotMap[0], 0u) << round;
    // Puts a value in the last filled slot, so that an unload which stops one short, or forgets
    // the offsets, is seen below.
    LevelResources.SpriteSlotCutOffsetY[LevelResources.SpriteSlotHighWater - 1] = 5;
    level::UnloadLevel();
    EXPECT_EQ(LevelResources.SpriteSlotHighWater, 0);
    int filled = 0;
    // Looks at the whole table and not just up to the high-water mark, which the unload has
    // already set back to 0.
    for (int i = 0; i < kSpriteSlotCount; ++i)
      filled += SpriteSlotTable[i] || LevelResources.SpriteSlotBytes[i] || LevelResources.SpriteSlotOwned[i] ||
                LevelResources.SpriteSlotCutOffsetX[i] || LevelResources.SpriteSlotCutOffsetY[i];
    EXPECT_EQ(filled, 0) << round;
    spawning::FreeAllElements();
  }
}

// --- Element creation from records ---------------------------------------------

class ElementSpawnTest : public LevelLoadTest {
 protected:
  void SetUp() override {
    LevelLoadTest::SetUp();
    spawning::FreeAllElements();
    ActorDefTable[0] = ActorDef{};
    std::strcpy(ActorDefTable[0].name, "KURA");
    ActorDefTable[0].distance = 40;
    // The 7 reappears as the power of an element whose object says kPowerFromActor.
    ActorDefTable[0].power = 7;
    ActorDefs.ActorDefCount = 1;
  }
  // Starts each record from its defaults and raises the count to cover it. The count is never
  // lowered, so records must be filled from 0 without gaps.
  LevelObjectDef& Object(int i, const char* name) {
    LevelObjectDef& o = LevelObjects.LevelObjectDefs[i];
    o = LevelObjectDef{};
    std::strcpy(o.Name, name);
    std::strcpy(o.ActorName, "KURA");
    LevelObjects.LevelObjectCount = std::max(LevelObjects.LevelObjectCount, i + 1);
    return o;
  }
  Fatal Spawn() {
    try {
      spawning::SpawnLevelObjects();
    } catch (const Fatal& f) { return f; }
    return {};
  }
};

// One object for each rule, checked by index. The names are given in lower case and stored in
// upper case, and only the object with a Period queues a respawn.
TEST_F(ElementSpawnTest, ObjectValuesDecideStartState) {
  Object(0, "fly").Action = kActionFly;
  LevelObjectDef& periodic = Object(1, "periodic");
  periodic.Action = kActionFly;
  periodic.Period = 3;
  LevelObjectDef& high = Object(2, "high");
  high.FlyY = 120;
  high.PositionKind = kPositionActor;
  LevelObjectDef& up = Object(3, "up");
  up.ObjUp = 1;
  up.Flags = 0x08 | 0x20;
  LevelObjectDef& zeroLevel = Object(4, "zero");
  zeroLevel.FlyLevel = 0;  // the random height would divide by zero
  zeroLevel.FdSens = 0.0f;
  Object(5, "powered").Power = kPowerFromActor;
  ASSERT_EQ(Spawn(), Fatal{});
  EXPECT_STREQ(ElementTable[0].Name, "FLY");
  EXPECT_EQ(LevelLoad.RespawnQueuedAtSpawn, 1);
  EXPECT_EQ(ElementTable[1].Action, kActionNothing);
  EXPECT_EQ(ElementTable[1].Y, 10000.0f);
  EXPECT_EQ(ElementTable[2].Y, 120.0f);
  EXPECT_EQ(ElementTable[2].StartY, 120.0f);
  EXPECT_EQ(ElementTable[3].LayerBits, 0x20u);
  EXPECT_EQ(ElementTable[3].Active, 0) << "0x20 keeps it out of a single-player game";
  EXPECT_EQ(ElementTable[4].Y, -800.0f);
  EXPECT_EQ(ElementTable[5].Power, 7);
  // No display surface: the pool slots stay recorded for the next rebuild.
  EXPECT_EQ(LevelSurfaces.NextSurfaceSlot, 6);
  EXPECT_EQ(LevelSurfaces.SpriteSurfaceTable[5].spriteObject, ElementTable[5].SpriteObjectSlot);
}

TEST_F(ElementSpawnTest, AMissingActorIsFatal) {
  std::strcpy(Object(0, "x").ActorName, "NOBODY");
  EXPECT_EQ(Spawn(), (Fatal{"NOBODY", "Bad name of actor!", -1}));
}

// Five objects share the take name BOX and First is 2, so two stay active and three are switched
// off. In a network game they must be the first two; in a single-player game the test checks only
// the number.
TEST_F(ElementSpawnTest, TakeOnlyKeepsKOfN) {
  struct Case {
    std::uint8_t single;
  } cases[] = {{1}, {0}};
  for (const Case& c : cases) {
    WorldOptions.SinglePlayer = c.single;
    // Object writes the records afresh, so the second case does not start from the Active flags
    // the first one left.
    for (int i = 0; i < 5; ++i) std::strcpy(Object(i, "o").TakeName, "BOX");
    LevelObjects.TakeOnlyCount = 1;
    LevelObjects.TakeOnlyList[0] = TakeOnlyEntry{};
    std::strcpy(LevelObjects.TakeOnlyList[0].Name, "BOX");
    LevelObjects.TakeOnlyList[0].First = 2;
    spawning::ApplyTakeOnly();
    int active = 0;
    for (int i = 0; i < 5; ++i) active += LevelObjects.LevelObjectDefs[i].Active;
    EXPECT_EQ(active, 2);
    if (!c.single) { EXPECT_TRUE(LevelObjects.LevelObjectDefs[0].Active && LevelObjects.LevelObjectDefs[1].Active); }
  }
  WorldOptions.SinglePlayer = 1;
}

// --- Surface numbering -----------------------------------------------------------

class SurfaceNumberTest : public LevelLoadTest {
 protected:
  // The method's name hides the global Layers, hence the :: in this class. All n layers share the
  // one picture, which the fixture's picture_ owns and which must stay alive as long as the table
  // points to it.
  void Layers(int n) {
    picture_ = LayerPicture();
    ::Layers.LayerCount = n;
    for (int i = 0; i < n; ++i) {
      ::Layers.LayerPictures[i] = picture_.data();
      ::Layers.LayerPictureBytes[i] = std::uint32_t(picture_.size());
    }
  }
  void TearDown() override {
    // The pictures belong to vectors, so the pointers are removed before the base class resets the
    // layers.
    for (auto& p : ::Layers.LayerPictures) p = nullptr;
    ::Layers.LayerCount = 0;
    // The counts here were set by hand and some builds ended in an error, so the release is made
    // to cover the whole pool.
    LevelSurfaces.LevelSurfaceCount = kSurfacePoolSize;  // release whatever the test built
    LevelSurfaceTest();
    LevelLoadTest::TearDown();
  }
  static void LevelSurfaceTest() { level::ReleaseLevelSurfaces(); }
  content::Bytes picture_;
};

TEST_F(SurfaceNumberTest, TilesSkipTheSlotsFrom250To259) {
  struct Case {
    int sprites, first, second;
  } cases[] = {{0, 0, 1}, {249, 249, 260}, {250, 250, 260}};
  Layers(1);
  for (const Case& c : cases) {
    LevelSurfaces.SpriteSurfaceCount = c.sprites;
    level::BuildLevelSurfaces(1);
    EXPECT_EQ(LayerTable[0].Tiles[0][0].poolSlot, c.first) << c.sprites;
    EXPECT_EQ(LayerTable[0].Tiles[0][1].poolSlot, -1);
    EXPECT_EQ(LayerTable[0].Tiles[1][0].poolSlot, c.second) << c.sprites;
  }
}

TEST_F(SurfaceNumberTest, TooManySurfacesIsFatal) {
  Layers(1);
  // With the pool already full of sprites, the first tile with pixels has no slot left.
  LevelSurfaces.SpriteSurfaceCount = kSurfacePoolSize;
  try {
    level::BuildLevelSurfaces(1);
    FAIL();
  } catch (const Fatal& f) { EXPECT_EQ(f, (Fatal{"Too many surfaces", "Error", -12})); }
}

TEST_F(SurfaceNumberTest, ABadPictureIsRefused) {
  // The head is 20 bytes; the first tile's record follows: x at +8, width at +16, height at +18.
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t lo, hi;
  } cases[] = {
      {"more columns than the grid holds", 12, 31, 0},
      {"a tile of 65535 columns", 20 + 16, 0xFF, 0xFF},
      {"a tile of 65535 rows", 20 + 18, 0xFF, 0xFF},
      {"a tile reaching past the right edge", 20 + 8, 9, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, with one 16-bit field overwritten, low byte first; the rest of
    // the picture stays valid.
    content::Bytes bad = LayerPicture();
    bad[c.at] = c.lo;
    bad[c.at + 1] = c.hi;
    ::Layers.LayerCount = 1;
    // The error names the picture's file, so the table needs a name to report.
    std::strcpy(::Layers.LayerPictureNames[0], "BAD.TPC");
    ::Layers.LayerPictures[0] = bad.data();
    ::Layers.LayerPictureBytes[0] = std::uint32_t(bad.size());
    try {
      level::BuildLevelSurfaces(1);
      ADD_FAILURE() << c.what;
    } catch (const Fatal& f) {
      EXPECT_EQ(f, (Fatal{"BAD.TPC", kBadLayerPictureCaption, kBadLayerPictureCode})) << c.what;
    }
    // A refused build may have made some surfaces already, so the release runs over the whole pool
    // before the next case.
    LevelSurfaces.LevelSurfaceCount = kSurfacePoolSize;
    level::ReleaseLevelSurfaces();
  }
  ::Layers.LayerPictureNames[0][0] = 0;
}

}  // namespace

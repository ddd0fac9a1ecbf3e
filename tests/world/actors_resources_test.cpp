// The level's sprite slots and sound registry, the shared resources and their ids.
#include "level_fixture.h"

namespace {

using testlevel::Fatal;
using testlevel::Members;
using testlevel::Sprite;
using testlevel::Text;
using testlevel::Wav;

// Checks how sound ids and sprite slots are handed out, shared and reclaimed, and how bad members
// are reported. Level() fills the archives, its second list going to Paks.LevelPak and its third
// to Paks.GlobalPak; the loaders then find members by name and note results in LevelResources and
// SharedResources. Sound() turns a thrown Fatal into -2, so a failure can be compared like an id.
// Counters and known names carry over between calls, so the expected ids depend on the order of
// loads within a test.
class ResourcesTest : public testlevel::LevelTest {
 protected:
  // The sound of `name` from the global archive, or the error it ended with.
  static std::int32_t Sound(const char* name, Fatal* fatal = nullptr) {
    try {
      return level::LoadScriptSound(Paks.GlobalPak, name);
    } catch (const Fatal& f) {
      // Written only on failure: after a successful load the caller's Fatal still holds what it
      // held before.
      if (fatal) *fatal = f;
      return -2;
    }
  }
};

TEST_F(ResourcesTest, SoundNamesAreLoadedOnceAndSharedByName) {
  // 27 letters plus the 4 of ".WAV" make 31 characters, and the "B" in front makes 32. Neither
  // name is in the archive, so the error that comes back shows whether the length check or the
  // member lookup stopped it.
  const std::string name31 = std::string(27, 'A') + ".WAV";
  const std::string name32 = "B" + name31;
  Level("", {}, {{"BONUS.WAV", Wav()}, {"RAKIETA.WAV", Wav()}, {"BOMBA.WAV", Wav()}});
  const std::int32_t bonus = Sound("bonus.wav");
  EXPECT_EQ(bonus, 1);
  EXPECT_EQ(Sound("BONUS.WAV"), bonus);
  EXPECT_EQ(Sound("BONUS.WAVR"), bonus) << "the looping form of a loaded name is that name";
  EXPECT_EQ(Sound("RAKIETA.WAV"), 2);
  EXPECT_EQ(Sound("RAKIETA.WAV"), 3) << "never shared";
  EXPECT_EQ(Sound("BOMBA.WAV"), 4) << "before the shared bomb voices, a plain load";
  // From here on this name yields the fixed id in either letter case, although the same member
  // took the ordinary id 4 just before.
  std::snprintf(LevelResources.SpecialSoundName, sizeof LevelResources.SpecialSoundName, "BOMBA.WAV");
  EXPECT_EQ(Sound("bomba.wav"), kBombSoundId);
  EXPECT_EQ(Sound("XXX"), kBombSoundId);
  // Ids 1 to 4 went to BONUS.WAV, RAKIETA.WAV twice and BOMBA.WAV, so the counter must still stand
  // at 5.
  EXPECT_EQ(LevelResources.NextSoundSlot, 5) << "the bomb id loads nothing";

  Fatal f;
  EXPECT_EQ(Sound(name31.c_str(), &f), -2) << "31 characters pass the length check; the member is missing";
  EXPECT_EQ(f, (Fatal{name31, kMissingMemberCaption, kMissingMemberCode}));
  EXPECT_EQ(Sound(name32.c_str(), &f), -2);
  EXPECT_EQ(f, (Fatal{name32, "Za dluga nazwa dzwieku", 1}));
}

TEST_F(ResourcesTest, TheLastSpriteSlotIsNeverHandedOut) {
  Level("", {{"S.SPR", Sprite(3, 2)}});
  std::int32_t bytes = 0, w = 0, h = 0;
  // The 7 is an index into FrameSlotMap, where the slot is recorded; the slot itself is the first
  // free one, 0.
  const std::int32_t first = level::LoadSpriteFile(Paks.LevelPak, 7, "S.SPR", false, &bytes, &w, &h);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(LevelResources.FrameSlotMap[7], 0u);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(bytes, 12);
  // Slot 0 is taken, so this fills 1 to kSpriteSlotCount - 2. Each call gets a fresh slot though
  // file and map index repeat: sprites are not shared by name as sounds are.
  for (int i = 1; i < kSpriteSlotCount - 1; ++i)
    ASSERT_EQ(level::LoadSpriteFile(Paks.LevelPak, 0, "S.SPR", false, &bytes, &w, &h), i);
  try {
    (void)level::LoadSpriteFile(Paks.LevelPak, 0, "S.SPR", false, &bytes, &w, &h);
    ADD_FAILURE() << "slot 11999 was handed out";
  } catch (const Fatal& f) { EXPECT_EQ(f, (Fatal{"Exception 1067", "Oooo!", 1067})); }
  level::UnloadLevelResources();
  EXPECT_EQ(level::FindFreeSpriteSlot(), 0);
}

TEST_F(ResourcesTest, ShortOrMissingSpriteFilesAreContentErrors) {
  Level("", {{"TINY.SPR", Text("0123456789")}});
  const struct {
    const char* name;
    bool model;
    Fatal fatal;
  } rows[] = {
      {"TINY.SPR", false, {"TINY.SPR", kBadSpriteFileCaption, kBadSpriteFileCode}},
      {"TINY.SPR", true, {}},
      {"NONE.SPR", false, {"NONE.SPR", kMissingMemberCaption, kMissingMemberCode}},
  };
  // The ten-byte file fails as a sprite but passes with the model flag, where the untouched
  // Fatal{} is the expected result. `got` is made anew for each row so that an earlier error
  // cannot leak into that one.
  for (const auto& r : rows) {
    Fatal got;
    try {
      (void)level::LoadSpriteFile(Paks.LevelPak, 0, r.name, r.model, nullptr, nullptr, nullptr);
    } catch (const Fatal& f) { got = f; }
    EXPECT_EQ(got, r.fatal) << r.name << r.model;
  }
}

TEST_F(ResourcesTest, LoadPakEntryAllocRoundsUpAndCountsOneStep) {
  // Static because the hook's lambda captures nothing and could not reach a local; cleared because
  // it would outlive one run of the test.
  static std::vector<std::string> steps;
  steps.clear();
  level::SetLoadingProgressStepHook([](const char* n) { steps.push_back(n); });
  Level("", {}, {{"ODD.BIN", Text("abc")}});
  std::uint8_t* block = nullptr;
  EXPECT_EQ(level::LoadPakEntryAlloc(Paks.GlobalPak, "ODD.BIN", &block), 3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "abc");
  // A fourth byte exists only because the 3-byte length was rounded up, and it must be zero.
  EXPECT_EQ(block[3], 0);
  // The block belongs to the caller and is released with delete[].
  delete[] block;
  EXPECT_EQ(steps, std::vector<std::string>{"ODD.BIN"});
  EXPECT_STREQ(LevelResources.LoadingItemName, "ODD.BIN");
}

// Builds the members LoadSharedResources needs. There are 13 + 18 + 9 + 5 = 45 sounds, but
// BOMBA.WAV is loaded twice, which gives 46 ids.
Members SharedMembers() {
  Members m;
  const char* wavs[] = {"RICOCHET01.WAV", "RICOCHET02.WAV", "RICOCHET03.WAV", "UBOTBONUS.WAV", "PACZKA.WAV",
                        "BONUS07.WAV",    "PACZKAZ.WAV",    "VOLTEST.WAV",    "BUDZIK2.WAV",   "GWIZDEK.WAV",
                        "MENUITEM0.WAV",  "MENUITEM1.WAV",  "BOMBA.WAV"};
  for (const char* w : wavs) m[w] = Wav();
  for (const char* g : {"PISTOL", "SHOTGUN", "SUBMGUN", "MINIGUN", "LASER", "FLAMER"}) {
    for (const char* k : {"_SH.WAV", "_TS.WAV", "_RL.WAV"}) m[std::string("GUNSFX\\") + g + k] = Wav();
  }
  for (int i = 1; i <= 9; ++i) m["FRANK0" + std::to_string(i) + ".WAV"] = Wav();
  for (int i = 1; i <= 5; ++i) m["EGG0" + std::to_string(i) + ".WAV"] = Wav();
  const std::pair<const char*, int> hud[] = {{"SG\\CELOWNIK1B", 7}, {"SG\\SHOTGUN", 7}, {"SG\\RABINPOZIOM", 7},
                                             {"SG\\MINIGUN", 7},    {"SG\\LASER", 8},   {"SG\\MIOTACZ", 7},
                                             {"SG\\MIOTACZRUCH", 7}};
  for (const auto& [stem, n] : hud) {
    for (int f = 1; f <= n; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "%s_F%02d.SPR", stem, f);
      // Each frame file contains its own name, so a test can read a buffer and tell which file
      // landed there.
      m[name] = Text(name);
    }
  }
  for (int f = 1; f <= 10; ++f) m["STRZALM_F" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".B8"] = Text("h");
  return m;
}

TEST_F(ResourcesTest, SharedSoundsTakeTheFirstIdsAndLevelsTheRest) {
  Level("", {}, SharedMembers());
  LoadSharedResources();
  EXPECT_EQ(RicochetVoices[0], 1);
  EXPECT_EQ(WeaponSoundSet[1].shot, 4);
  // Weapons count from 1 with three sounds each, after three ricochets: 4 + 5 x 3 + 2 = 21.
  EXPECT_EQ(WeaponSoundSet[6].reload, 21);
  EXPECT_STREQ(WeaponSoundSet[4].shotName, "MINIGUN_sh.wavR");
  EXPECT_EQ(SharedResources.BonusVoice, 22);
  EXPECT_EQ(MenuItemVoices[1], 30);
  EXPECT_EQ(SharedResources.BombVoices[0], 31);
  EXPECT_EQ(SharedResources.BombVoices[1], 32) << "two voices of one name";
  EXPECT_EQ(SharedResources.EggVoices[4], kSharedSoundCount);
  EXPECT_EQ(LevelResources.FirstLevelSoundId, 47);
  EXPECT_STREQ(LevelResources.SpecialSoundName, "BOMBA.WAV");
  // The laser set (weapon 5) holds eight frames at its own stride.
  EXPECT_STREQ(reinterpret_cast<const char*>(WeaponHudFrames + 5 * kWeaponHudStride + 7 * kWeaponHudFrameBytes),
               "SG\\LASER_F08.SPR");
  EXPECT_STREQ(reinterpret_cast<const char*>(SharedResources.FlamerMoveFrames[6]), "SG\\MIOTACZRUCH_F07.SPR");
  EXPECT_EQ(SharedResources.HoleFrames[9][0], 'h');

  EXPECT_EQ(level::LoadScriptSound(Paks.GlobalPak, "RICOCHET01.WAV"), 1) << "shared while the names are known";
  // Unloading forgets the names but keeps the shared ids, so the same request that gave 1 now
  // takes 47. The bomb name still maps to its fixed id.
  level::UnloadLevelResources();
  EXPECT_EQ(level::LoadScriptSound(Paks.GlobalPak, "RICOCHET01.WAV"), 47)
      << "a level after a change loads its own copy";
  EXPECT_EQ(level::LoadScriptSound(Paks.GlobalPak, "BOMBA.WAV"), kBombSoundId);
  level::UnloadLevelResources();
  EXPECT_EQ(LevelResources.NextSoundSlot, 47);
}

TEST_F(ResourcesTest, ASharedFrameThatDoesNotFitItsSlotIsAContentError) {
  Members m = SharedMembers();
  // One byte over the slot size is the smallest file that must be refused; the other members stay
  // valid, so the error has to name this one.
  m["STRZALM_F03.B8"] = content::Bytes(kHoleFrameBytes + 1, 1);
  Level("", {}, m);
  try {
    LoadSharedResources();
    ADD_FAILURE();
  } catch (const Fatal& f) {
    EXPECT_EQ(f, (Fatal{"STRZALM_F03.B8", kSharedFrameTooBigCaption, kSharedFrameTooBigCode}));
  }
}

TEST_F(ResourcesTest, IdPicturesComeFromTheirMembersAndTheRestAreBlank) {
  Members lang;
  for (int i = 0; i < kIdPictureFiles; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "PIC\\id%03d.pic", i);
    // The text is the plain index, without the zeros of the file name, so picture 5 must read "5".
    lang[name] = Text(std::to_string(i));
  }
  WriteArchive("language.pak", lang);
  Paks.LanguagePak = OpenPak("LANGUAGE.PAK", kPakStreamFlags);
  LoadIdPictures();
  const std::pair<int, const char*> rows[] = {{5, "5"}, {42, "42"}, {100, "100"}};
  for (const auto& [i, text] : rows) {
    EXPECT_EQ(std::string(reinterpret_cast<char*>(IdPictures[i]), SharedResources.IdPictureBytes[i]), text) << i;
  }
  // Picture 131 has no member. It still gets a full blank buffer, whose byte 9999 must be readable
  // and zero.
  EXPECT_EQ(SharedResources.IdPictureBytes[131], kIdPictureBlankBytes);
  EXPECT_EQ(IdPictures[131][9999], 0);
}

}  // namespace

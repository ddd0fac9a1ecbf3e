// The [LEVEL] reader: parameters, blocks, density repeats, pick-up lists, objects and links.
#include "world/level/section.h"

#include <cstring>
#include <string>
#include <vector>

#include "os/null/null_message_box.h"
#include "os/rand.h"
#include "support/io_fixture.h"
#include "world/actors/def.h"
#include "world/level/object.h"
#include "world/level/script.h"
#include "world/level/section_links.h"
#include "world/play/game_options.h"

namespace {

struct Fatal {
  std::string text, caption;
  int code;
};

// The hook is a plain function pointer with no state of its own, so the calls go to a static list.
// It is shared by the whole program, and SetUp empties it so that one test can't see another's
// errors.
struct FatalRecorder {
  static inline std::vector<Fatal> calls;
  static void Record(const char* t, const char* c, int k) {
    calls.push_back({t, c, k});
    throw 0;  // stands in for the exit
  }
};

std::int32_t TestMainLayer() { return 3; }
// HILLS is the one name known here. Any other goes to the content-error path, where the recorder
// throws, so control never reaches the end of the function without a value.
std::int32_t TestFindLayer(const char* name) {
  if (std::strcmp(name, "HILLS") == 0) return 2;
  level::FatalContentError("Zla nazwa layera", name, 1005);
}
// The game-mode hook takes no argument, so a test picks the mode by setting this before Load.
// SetUp puts it back to 0.
std::int32_t g_game_mode = 0;
std::int32_t TestGameMode() { return g_game_mode; }

class LevelSectionTest : public testio::IoTest {
 protected:
  // The base fixture comes first, then the options and both level tables are renewed, because they
  // are globals that would carry one test's objects and settings into the next.
  void SetUp() override {
    IoTest::SetUp();
    play::ResetGameOptions();
    level::RenewLevelObjects();
    level::RenewLevelSection();
    FatalRecorder::calls.clear();
    level::SetFatalErrorHook(FatalRecorder::Record);
    g_game_mode = 0;
    // Starts from the hooks in force and replaces three of them, so the others keep their present
    // functions.
    LevelSectionHooks links = level::GetLevelSectionHooks();
    links.mainLayer = TestMainLayer;
    links.findLayer = TestFindLayer;
    links.gameMode = TestGameMode;
    level::SetLevelSectionHooks(&links);
  }
  void TearDown() override {
    level::SetFatalErrorHook(nullptr);
    level::SetLevelSectionHooks(nullptr);
    play::ResetGameOptions();
    IoTest::TearDown();
  }

  // Writes the level and global archives, opens them and reads [LEVEL] the way a
  // level load does.
  void Load(const std::string& level) {
    RenewPaks();
    // The extra level members serve one load only: they are moved out and the list is cleared,
    // since a moved-from vector has no promised content. A test that loads twice must push them
    // again, while globals_ stays for later loads.
    auto members = std::move(members_);
    members_.clear();
    members.insert(members.begin(), {"LEVEL05.CFG", level});
    WritePak("level05.pak", members);
    // A test without global members still gets an archive, holding one placeholder, so that there
    // is a GLOBAL.PAK to open below.
    WritePak("global.pak", globals_.empty() ? decltype(globals_){{"NONE.TXT", "x"}} : globals_);
    Paks.LevelPak = OpenPak("LEVEL05.PAK", kPakStreamFlags);
    Paks.GlobalPak = OpenPak("GLOBAL.PAK", kPakStreamFlags);
    // A failed ASSERT returns from Load alone; the test that called it goes on with its own
    // checks.
    ASSERT_GE(Paks.LevelPak, 0);
    ASSERT_GE(Paks.GlobalPak, 0);
    const int h = OpenPakFile(Paks.LevelPak, "LEVEL05.CFG", "t");
    ASSERT_GE(h, 0);
    level::ResetLevelParameters();
    level::PrepareLevelSectionLoad();
    // This must stand between the preparation and the read: the preparation sets up the factor
    // from the options, and the read uses it. A factor_ of 0 leaves the prepared one in force.
    if (factor_ > 0) LevelSectionState.DensityFactor = factor_;
    level::LoadLevelSection(h);
    (void)ClosePakFile(h);
  }

  // The same, expecting the content error it ends with.
  Fatal LoadFatal(const std::string& level) {
    // The int is what FatalRecorder::Record throws, so an exception of another type fails here.
    EXPECT_THROW(Load(level), int);
    // Errors of earlier rows stay in the list, so the last one belongs to this load. If none was
    // recorded, a blank Fatal makes the caller's comparisons fail instead of reading from an empty
    // list.
    return FatalRecorder::calls.empty() ? Fatal{"", "", 0} : FatalRecorder::calls.back();
  }

  static const LevelObjectDef& Obj(int i) { return LevelObjects.LevelObjectDefs[i]; }
  // Lists the names in table order. The expected lists therefore check the order of reading and
  // the number of copies, and also any renaming done by CARRY.
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < LevelObjects.LevelObjectCount; ++i) out.push_back(LevelObjects.LevelObjectDefs[i].Name);
    return out;
  }

  std::vector<std::pair<std::string, std::string>> members_, globals_;
  float factor_ = 0;  // a density factor the set-up cannot give
};

using Strings = std::vector<std::string>;

TEST_F(LevelSectionTest, ParametersTakeTheirValuesAndKeepTheirDefaultsOtherwise) {
  // Difficulty 2 takes the last of three values, so BOSSEGGSPEED = 10 20 30 gives 30 and
  // EGGSPEEDDIFF = 3 4 9 gives 9.
  WorldOptions.Difficulty = 2;
  g_game_mode = 1;
  Load(
      "[LEVEL]\n"
      "KWTMENU1 = 1 2 3 4 5 6\n GRAVITY = 9 ; a comment = 77\n FALL = 4\n BOSSEGGSPEED = 10 20 30\n"
      "CHICKEN_ON_CH = 7 8\n SANTA = 12 12 10012\n MAXCHDIST = 100 200 300\n EGGSPEEDDIFF = 3 4 9\n"
      "EGGLIMIT = 12\n CLOCK = 33\n CART = 44\n WAITSTART = 11 22\n GOCH = 2\n GOTIME = 7\n"
      "KILLERSTART = 6 60\n EGGPOINTS = 1 2 3\n EGGPOWER = 4 5 6\n FRANKPOWER = 99\n BONUSTIME = 45\n"
      "MAMAPAR = 1 2 3 4 5\n ACCURACY = 10 11 13\n EGGMINTIMEDIFF = 1.0 2.0 2.5\nEND\n");
  // The six numbers are three pairs, one for each difficulty: 1 2, 3 4 and 5 6. Difficulty 2 takes
  // the last pair.
  EXPECT_EQ(LevelObjects.Params.KwtMenu1[0], 5);
  EXPECT_EQ(LevelObjects.Params.KwtMenu1[1], 6);
  EXPECT_EQ(LevelObjects.Params.KwtMenu2[0], 75) << "untouched: the default";
  // The value ends at the semicolon; the "= 77" in the comment is not read.
  EXPECT_EQ(LevelObjects.Params.Gravity, 9);
  EXPECT_EQ(LevelObjects.Params.Fall, 4);
  EXPECT_EQ(LevelObjects.Params.BossEggSpeed, 30);
  EXPECT_EQ(LevelObjects.Params.ChickenOnCh[0], 7);
  EXPECT_EQ(LevelObjects.Params.SantaPoints[0], 15) << "12 x 5/4 = 15";
  // The 10000 is set aside, 12 is scaled to 15 like the first value, and the 10000 is added back.
  EXPECT_EQ(LevelObjects.Params.SantaPoints[2], 10015) << "a marked value keeps its mark";
  EXPECT_EQ(LevelObjects.Params.MaxChDist, 300);
  EXPECT_EQ(LevelObjects.Params.EggSpeed, 9);
  EXPECT_EQ(LevelObjects.Params.EggLimit, 12);
  EXPECT_EQ(LevelObjects.Params.Clock, 33);
  EXPECT_EQ(LevelObjects.Params.Cart, 44);
  EXPECT_EQ(LevelObjects.Params.WaitStart, 11) << "game mode 1 takes the first";
  EXPECT_EQ(LevelObjects.Params.GoCh, 2);
  EXPECT_EQ(LevelObjects.Params.GoTime, 7);
  EXPECT_EQ(LevelObjects.Params.KillerStart, 6);
  EXPECT_EQ(LevelObjects.Params.KillerStart2, 60);
  // EGGPOINTS and EGGPOWER are stored by position and not chosen by difficulty: index 2 holds the
  // third number and index 0 the first.
  EXPECT_EQ(LevelObjects.Params.EggPoints[2], 3);
  EXPECT_EQ(LevelObjects.Params.EggPower[0], 4);
  EXPECT_EQ(LevelObjects.Params.BonusTime, 45);
  EXPECT_EQ(LevelObjects.Params.MamaPar[4], 5);
  // Accuracy is written in tenths: difficulty 2 takes 13, which becomes 1.3.
  EXPECT_FLOAT_EQ(LevelObjects.Params.Accuracy, 1.3f);
  EXPECT_FLOAT_EQ(LevelObjects.Params.EggMinTime, 2.5f);
  EXPECT_EQ(LevelObjects.Params.EggSpeedUp, 5) << "no STAGEUP: the second stage keeps its default";

  // The next level without [LEVEL] starts from every default but the kept four and has no objects.
  Load("[LAYERS]\nEND\nEOF\n");
  EXPECT_EQ(LevelObjects.Params.Gravity, 15);
  // CHICKEN_ON_CH, SANTA, MAXCHDIST and MAMAPAR are the four that survive a load. A level that
  // doesn't set them plays with the values of the level read before it.
  EXPECT_EQ(LevelObjects.Params.ChickenOnCh[0], 7);
  EXPECT_EQ(LevelObjects.Params.SantaPoints[2], 10015);
  EXPECT_EQ(LevelObjects.Params.MaxChDist, 300);
  EXPECT_EQ(LevelObjects.Params.MamaPar[4], 5);
  EXPECT_EQ(LevelObjects.Params.BonusTime, 0);
  EXPECT_FLOAT_EQ(LevelObjects.Params.Accuracy, 1.2f);
  EXPECT_EQ(LevelObjects.LevelObjectCount, 0);
}

// No difficulty is set here, so the test rests on the one ResetGameOptions gives. 12 isn't scaled,
// just brought to the nearest multiple of 5, which is 10.
TEST_F(LevelSectionTest, SantaAtTheMiddleDifficultyIsRoundedOnly) {
  Load("[LEVEL]\nSANTA = 12 12 12\nEND\n");
  for (std::int16_t s : LevelObjects.Params.SantaPoints) EXPECT_EQ(s, 10);
}

// Each block holds one object, all in group 3, so the names show how often a block was read and
// the groups show in which pass.
std::string FourBlocks() {
  std::string s = "[LEVEL]\n";
  for (int i = 0; i < 4; ++i)
    s += "{\nOBJECT B" + std::to_string(i) + "\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nGROUP = 3\n}\n";
  return s + "END\n";
}

TEST_F(LevelSectionTest, DensityBlocksRepeatByTheFactorAndShiftTheirGroups) {
  // A player count of 0 multiplies by 3, as the first row's 1.5 shows, so it can't be used as an
  // index less one.
  const struct {
    std::uint32_t setting, players;  // DensityFactor = {0.5, 0.7, 1}[setting] x {2, 3, 4}[players - 1]
    Strings names;
  } rows[] = {
      {0, 0, {"B0", "B1", "B1", "B2", "B3", "B3"}},                                // 0.5 x 3 = 1.5: once, twice in turn
      {0, 3, {"B0", "B0", "B1", "B1", "B2", "B2", "B3", "B3"}},                    // 0.5 x 4 = 2: twice each
      {2, 1, {"B0", "B0", "B1", "B1", "B2", "B2", "B3", "B3"}},                    // 1 x 2 = 2
      {1, 3, {"B0", "B0", "B1", "B1", "B1", "B2", "B2", "B2", "B3", "B3", "B3"}},  // 0.7 x 4: fractions carry
  };
  // What is left after the whole passes goes to the next block. At 2.8 the sums are 2.8, 3.6, 3.4
  // and 3.2, which read B0 twice and B1, B2 and B3 three times each.
  for (const auto& r : rows) {
    WorldOptions.NetDensitySetting = r.setting;
    WorldOptions.NetPlayerCount = r.players;
    Load(FourBlocks());
    EXPECT_EQ(Names(), r.names) << r.setting << " " << r.players;
  }
  // At 2.0 the second pass of a block fills the next group.
  WorldOptions.NetDensitySetting = 0;
  WorldOptions.NetPlayerCount = 3;
  Load(FourBlocks());
  EXPECT_EQ(Obj(0).Group, 3);
  EXPECT_EQ(Obj(1).Group, 4);
  // The first pass of each of the four blocks goes to group 3 (objects 0, 2, 4 and 6), the second
  // to group 4 (1, 3, 5 and 7). Group 4 therefore begins with object 1.
  EXPECT_EQ(LevelObjects.ObjectGroups[3].MemberCount, 4);
  EXPECT_EQ(LevelObjects.ObjectGroups[4].Members[0], 1);
  EXPECT_EQ(LevelSectionState.DensityRepeat, 0) << "0 outside blocks";
}

TEST_F(LevelSectionTest, AHalfFactorReadsEverySecondBlock) {
  // The first block brings the sum to 0.5 and is skipped, the second brings it to 1 and is read
  // once. Load sets the factor again each time, so the second level below starts with a skipped
  // block too.
  factor_ = 0.5f;
  Load("[LEVEL]\n{\nOBJECT A\n}\n{\nOBJECT B\n}\n{\nOBJECT C\n}\n{\nOBJECT D\n}\nEND\n");
  EXPECT_EQ(Names(), (Strings{"B", "D"}));
  // A "}" inside a skipped block ends the skip even in a comment.
  Load("[LEVEL]\n{\nOBJECT A\n; ends here }\nOBJECT LOST\n}\nEND\n");
  // The skip stops at the brace in the comment, so OBJECT LOST is read as an ordinary line outside
  // the block, and the real closing brace after it does no harm.
  EXPECT_EQ(Names(), (Strings{"LOST"}));
}

TEST_F(LevelSectionTest, SingleAndNetBlocksSwapInANetworkGame) {
  const std::string s =
      "[LEVEL]\nSINGLEBEGIN\nOBJECT S\nSINGLEEND\nNETBEGIN\n{\nOBJECT N\n}\nNETEND\n"
      "TEAMBEGIN\nOBJECT T\nACTOR = KC_P\nTEAMEND\nOBJECT L\nEND\n";
  // A single-player game reads the SINGLE and TEAM blocks and skips the NET block, together with
  // the density block inside it.
  Load(s);
  EXPECT_EQ(Names(), (Strings{"S", "T", "L"}));
  EXPECT_EQ(Obj(1).IsPickup, 0) << "no pick-up inside a team block";

  WorldOptions.SinglePlayer = 0;
  WorldOptions.NetBlockSetting = 1;  // NetDensityFactor 2
  WorldOptions.NetPlayerCount = 0;   // DensityFactor 0.5 x 3 would read the block once
  Load(s);
  // Two copies of N show that a density block inside a NET block goes by the net factor of 2: at
  // 1.5 the first block would be read once.
  EXPECT_EQ(Names(), (Strings{"N", "N", "L"}));
  EXPECT_EQ(LevelSectionState.InNetBlock, 0);
}

TEST_F(LevelSectionTest, StageUpInsideAnIncludeEndsAtEoi) {
  // STAGEUP sends the TAKE and EGGLIMIT lines after it to the second stage's fields. EOI ends that
  // as well as the include, so the same keywords in the level file fill the first stage again.
  members_.push_back({"PART2.TXT", "OBJECT I1\nOBJECT I2\nSTAGEUP\nTAKE kcp 2\nEGGLIMIT = 40\nEOI\n"});
  Load("[LEVEL]\nOBJECT A\nINCLUDE part2.txt\nTAKE KGP 3\nEGGLIMIT = 9\nEND\n");
  EXPECT_EQ(Names(), (Strings{"A", "I1", "I2"}));
  // The range holds the indexes of the first and last object read from the include, both
  // inclusive: A is 0, I1 is 1 and I2 is 2.
  EXPECT_EQ(LevelObjects.IncludeFirstObject, 1);
  EXPECT_EQ(LevelObjects.IncludeLastObject, 2);
  ASSERT_EQ(LevelObjects.TakeCountUp, 1);
  EXPECT_STREQ(LevelObjects.TakeSetUp[0].Name, "KCP");
  ASSERT_EQ(LevelObjects.TakeCount, 1);
  EXPECT_STREQ(LevelObjects.TakeSet[0].Name, "KGP");
  EXPECT_EQ(LevelObjects.Params.EggLimitUp, 40);
  EXPECT_EQ(LevelObjects.Params.EggLimit, 9);
  // The pointer must be back on the first stage's list, or later TAKE lines and claims would work
  // on the second.
  EXPECT_EQ(LevelObjects.CurrentTakeSet, LevelObjects.TakeSet);
}

TEST_F(LevelSectionTest, TakeListConsumeLowersTheCountThenTheRemaining) {
  Load("[LEVEL]\nTAKE A 1\nTAKE B 2\nTAKE C 1\nEND\n");
  // Remaining is set apart from Count so that the checks can tell which of the two a call lowers.
  LevelObjects.TakeSet[1].Remaining = 5;
  EXPECT_EQ(level::TakeListConsume("B"), 1);
  EXPECT_EQ(LevelObjects.TakeSet[1].Count, 1);
  EXPECT_EQ(LevelObjects.TakeSet[1].Remaining, 5);
  // The first of these calls takes Count from 1 to 0. The other two find it at 0 and lower
  // Remaining from 5 to 3.
  for (int i = 0; i < 3; ++i) level::TakeListConsume("B");
  EXPECT_EQ(LevelObjects.TakeSet[1].Count, 0);
  EXPECT_EQ(LevelObjects.TakeSet[1].Remaining, 3);
  EXPECT_EQ(level::TakeListConsume("Z"), 3) << "unknown: the count";
  // The answer for an unknown name is an index one past the last entry, so a caller may look
  // there; the slot has to be blank and not left over from an earlier level.
  EXPECT_EQ(LevelObjects.TakeSet[3].Count, 0) << "and that index reads as an empty entry";
  EXPECT_STREQ(LevelObjects.TakeSet[3].Name, "");
}

TEST_F(LevelSectionTest, PickUpListsAreScaled) {
  // Difficulty 0 scales by three quarters and rounds: 8 gives 6, 5 gives 3.75 and so 4, and 3
  // gives 2.25 and so 2. TAKEONLY isn't scaled, and TAKEONLYDIFF takes the first of its three
  // numbers.
  WorldOptions.Difficulty = 0;
  Load(
      "[LEVEL]\nTAKE kcp 8\nTAKEONLYMLT Kgp 5 3\nTAKEONLYDIFF KSA 1 2 3\nTAKEONLY KST 7\nTAKEONLYMLT KRGB_UP 4 "
      "8\nEND\n");
  EXPECT_STREQ(LevelObjects.TakeSet[0].Name, "KCP") << "TAKE names are upper-cased";
  EXPECT_EQ(LevelObjects.TakeSet[0].Count, 6);
  EXPECT_EQ(LevelObjects.TakeSet[0].Remaining, 6);
  ASSERT_EQ(LevelObjects.TakeOnlyCount, 4);
  EXPECT_STREQ(LevelObjects.TakeOnlyList[0].Name, "Kgp") << "TAKEONLY names stay as written";
  EXPECT_EQ(LevelObjects.TakeOnlyList[0].First, 4);
  EXPECT_EQ(LevelObjects.TakeOnlyList[0].Second, 2);
  EXPECT_EQ(LevelObjects.TakeOnlyList[0].Spread, 0);
  EXPECT_EQ(LevelObjects.TakeOnlyList[1].First, 1);
  EXPECT_EQ(LevelObjects.TakeOnlyList[1].Spread, 32000);
  EXPECT_EQ(LevelObjects.TakeOnlyList[2].First, 7);
  // KRGB_UP is a special case: its first number, 4 scaled to 3, goes to Spread, and its second, 8
  // scaled to 6, goes to a level parameter instead of the list entry.
  EXPECT_EQ(LevelObjects.TakeOnlyList[3].Spread, 3);
  EXPECT_EQ(LevelObjects.Params.KrgbUp, 6);
}

TEST_F(LevelSectionTest, ActorNamesMapToTakeNamesAndPickUps) {
  globals_.push_back({"HEN\\OBJECT.TXT", "OBJECT KURA\nACTOR = KURA??\nPOWER = ??\nEOO\n"});
  Load(
      "[LEVEL]\nTAKE KCP 2\nTAKEGLOBALOBJECT = hen01 HEN 7\nOBJECT A\nACTOR = KC_P02\nOBJECT B\nACTOR = BOX_P\n"
      "OBJECT C\nACTOR = L_COLA\nOBJECT D\nACTOR = DYNAMIT\nOBJECT E\nACTOR = KS_P\nOBJECT F\nACTOR = BEAR_X\nTOKILL\n"
      "EXTRABEGIN\nOBJECT G\nACTOR = KC_P\nEXTRAEND\nEND\n");
  // A take_index of -1 means that the object claimed nothing. The list has one entry, so 1 is the
  // answer of TakeListConsume for an unlisted name: KS_P claims as a pick-up, and BEAR_X, which is
  // no pick-up, through TOKILL.
  const struct {
    const char *actor, *take;
    int pickup, take_index;
  } rows[] = {
      {"KURA07", "KURA", 0, -1},  {"KC_P02", "KCP", 1, 0}, {"BOX_P", "BOX", 0, -1}, {"L_COLA", "LIVE", 0, -1},
      {"DYNAMIT", "BOMB", 0, -1}, {"KS_P", "KS_P", 1, 1},  {"BEAR_X", "BEA", 0, 1}, {"KC_P", "KCP", 1, -1},
  };
  ASSERT_EQ(LevelObjects.LevelObjectCount, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(Obj(i).ActorName, rows[i].actor) << i;
    EXPECT_STREQ(Obj(i).TakeName, rows[i].take) << i;
    EXPECT_EQ(Obj(i).IsPickup, rows[i].pickup) << i;
    EXPECT_EQ(Obj(i).TakeIndex, rows[i].take_index) << i;
  }
  EXPECT_STREQ(Obj(0).Name, "HEN01") << "the template's name replaces the OBJECT word";
  EXPECT_EQ(Obj(0).Power, 5) << "?? is the template number, rounded like any power";
  EXPECT_EQ(LevelObjects.TakeSet[0].Count, 1) << "one claim by the pick-up; the extra block claims nothing";
}

TEST_F(LevelSectionTest, PowerAndPeriodsByDifficulty) {
  // -1, 0 and kNotGiven are what an object has without POWER, a period or a limit. POWER = 0 is
  // raised to 5, 20 is scaled to 15 at difficulty 0, and 102, 300 and -3 stay as written.
  // PERIODMLT = 10 gives 7 (7.5 cut down) or 15, PERIODMLTNEG turns the scaling round, and
  // PERIODNMLT scales its second number alone.
  const struct {
    std::int32_t difficulty;
    const char* line;
    std::int32_t power, period, max_n;
  } rows[] = {
      {1, "POWER = 0", 5, 0, kNotGiven},           {0, "POWER = 20", 15, 0, kNotGiven},
      {0, "POWER = 102", 102, 0, kNotGiven},       {2, "POWER = 300", 300, 0, kNotGiven},
      {2, "POWER = -3", -3, 0, kNotGiven},         {0, "PERIODMLT = 10", -1, 7, kNotGiven},
      {1, "PERIODMLT = 10", -1, 10, kNotGiven},    {2, "PERIODMLT = 10", -1, 15, kNotGiven},
      {0, "PERIODMLTNEG = 10", -1, 15, kNotGiven}, {2, "PERIODNMLT = 4 10", -1, 4, 15},
      {0, "PERIODNDIFF = 1 2 3 4", -1, 1, 2},      {2, "PERIODN = 6 9", -1, 6, 9},
  };
  for (const auto& r : rows) {
    WorldOptions.Difficulty = r.difficulty;
    Load(std::string("[LEVEL]\nOBJECT A\n") + r.line + "\nEND\n");
    EXPECT_EQ(Obj(0).Power, r.power) << r.line << " at " << r.difficulty;
    EXPECT_EQ(Obj(0).Period, r.period) << r.line << " at " << r.difficulty;
    EXPECT_EQ(Obj(0).MaxN, r.max_n) << r.line << " at " << r.difficulty;
  }
  // A network game takes PERIODNDIFF by its player count.
  WorldOptions.SinglePlayer = 0;
  WorldOptions.NetPlayerCount = 2;
  Load("[LEVEL]\nOBJECT A\nPERIODNDIFF = 1 2 3 4\nEND\n");
  // The limit and the period come from other places in the list than in the single-player row
  // above, where the same line gives a limit of 2 and a period of 1.
  EXPECT_EQ(Obj(0).MaxN, 1);
  EXPECT_EQ(Obj(0).Period, 4);
}

// Object names are upper-cased, and CURRENT and LASER are accepted in lower case, but the name
// after SYNCHRO_TO stays as written.
TEST_F(LevelSectionTest, ActionsPositionsAndAttributes) {
  Load(
      "[LEVEL]\nOBJECT a\nACTION = BURNED\nPOSITION = NEW_POS 12 -7\nDISTANCE = LAYER HILLS\nFLYY = current\n"
      "SCALE = 0.5\nFLAG = 1\nFLAG = 8\nANGEL = 3\nNOSHOW\nTRANSPARENT\nKILLER\nGUNALLOW = laser\nCARTRIDGE 4\n"
      "SETSTARTFRAME FLY 6\nSETSTARTFRAME INS 9\nFLYLEVEL = -1\nCHNR = 7\nENERGY = 1 2 3\n"
      "OBJECT B\nACTION = SYNCHRO_TO boss\nDISTANCE = LAYER3\nPOSITION = MIN_POS\nFLYLEVEL = 40\nEND\n");
  const LevelObjectDef& a = Obj(0);
  EXPECT_STREQ(a.Name, "A");
  EXPECT_EQ(a.Action, kActionBurned) << "the first BURNED wins";
  EXPECT_EQ(a.PositionKind, kPositionNew);
  EXPECT_EQ(a.NewPosSet, 1);
  EXPECT_EQ(a.NewPosX, 12);
  EXPECT_EQ(a.NewPosY, -7);
  EXPECT_EQ(a.DistanceKind, kDistanceNamedLayer);
  // The number comes from TestFindLayer's answer for HILLS. DISTANCE = LAYER3 in object B is a
  // kind of its own and carries the layer in the word.
  EXPECT_EQ(a.DistanceLayer, 2);
  EXPECT_EQ(a.FlyY, kFlyYCurrent);
  EXPECT_EQ(a.ScaleSet, 1);
  EXPECT_FLOAT_EQ(a.Scale, 0.5f);
  // FLAG lines add up: 1 and 8 give 9, where a plain assignment would leave 8.
  EXPECT_EQ(a.Flags, 9u);
  // The written number is stored eight times as large: 3 gives 24.
  EXPECT_EQ(a.Angel, 24);
  EXPECT_EQ(a.Show, 0);
  EXPECT_EQ(a.Transparency, 2);
  EXPECT_EQ(a.KillerFlag, 1);
  EXPECT_EQ(LevelObjects.KillerCount, 1);
  EXPECT_EQ(a.GunAllow, kGunLaser);
  EXPECT_EQ(a.Cartridge, 4);
  EXPECT_EQ(a.StartFrameFly, 6);
  EXPECT_EQ(a.FlyLevel, -1);
  EXPECT_EQ(a.ChNr, 7);
  EXPECT_EQ(a.Energy, 2) << "game mode 0 takes the second";
  EXPECT_EQ(a.EnergyKind, 3);
  const LevelObjectDef& b = Obj(1);
  EXPECT_EQ(b.Action, kActionSynchroTo);
  EXPECT_STREQ(b.SynchroName, "boss");
  EXPECT_EQ(b.DistanceKind, kDistanceLayer3);
  EXPECT_EQ(b.DistanceLayer, 3);
  EXPECT_EQ(b.FlyLevel, 40);
  EXPECT_EQ(b.Show, 1) << "defaults at OBJECT";
}

TEST_F(LevelSectionTest, AnObjectNeverKeepsAnEarlierLevelsFields) {
  Load("[LEVEL]\nOBJECT A\nSTARTREPEATFRAME = 4\nENERGY = 5 5 1\nJOINEDANIMA = 3 A\nPOSITION = NEW_POS 1 2\nEND\n");
  EXPECT_EQ(Obj(0).JoinedAnimaObject, 0);
  // B takes slot 0, which A filled in the load before, so a field that OBJECT doesn't reset would
  // show A's value here.
  Load("[LEVEL]\nOBJECT B\nEND\n");
  EXPECT_EQ(Obj(0).StartRepeatFrame, 0);
  EXPECT_EQ(Obj(0).Energy, 0);
  EXPECT_EQ(Obj(0).JoinedAnimaValue, 0);
  // "Not joined" has to be -1, since 0 is a valid object index; A in the first load was joined to
  // itself at 0.
  EXPECT_EQ(Obj(0).JoinedAnimaObject, -1);
  EXPECT_EQ(Obj(0).NewPosX, 0);
}

TEST_F(LevelSectionTest, LayoutGridsAddACopyPerCell) {
  globals_.push_back(
      {"GRID\\OBJECT.TXT", "OBJECT CELL\nLAYOUT 1.0 2.0 500 4\n  * X\n *\n*\nLAYOUTEND\nTEAMEND\nEOO\n"});
  // The template number 25 also sets the scale, 25 / 50 = 0.5, which goes into the cell offsets
  // and the objects' own scale.
  Load("[LEVEL]\nOBJECT A\nTAKEGLOBALOBJECT = ORYGINAL GRID 25\nOBJECT Z\nEND\n");
  EXPECT_EQ(Names(), (Strings{"A", "CELL", "CELL", "CELL", "CELL", "Z"}));
  ASSERT_EQ(LevelObjects.LayoutCount, 1);
  const LayoutDef& l = LevelObjects.LayoutDefs[0];
  // The stars are the cells and the X is the reference point, which isn't counted. The object
  // itself stands at the X and three copies follow, which makes four CELL entries.
  EXPECT_EQ(l.CellCount, 3);
  EXPECT_EQ(l.GridValue, 500);
  EXPECT_EQ(l.RefColumn, 2) << "the first line's leading blanks are gone";
  EXPECT_EQ(l.RefRow, 0);
  EXPECT_EQ(l.CellColumn[1], 1) << "later lines keep theirs";
  EXPECT_EQ(l.CellRow[2], 2);
  // (ref - column) x step x scale (25 / 50) x 50
  EXPECT_FLOAT_EQ(l.CellOffsetX[0], 50.0f);
  // The star in the last row is in column 0: (2 - 0) x 1 x 0.5 x 50 = 50. Its vertical offset is
  // (0 - 2) x 2 x 0.5 x 50 = -100.
  EXPECT_FLOAT_EQ(l.CellOffsetX[2], 50.0f);
  EXPECT_FLOAT_EQ(l.CellOffsetY[2], -100.0f);
  EXPECT_EQ(Obj(1).LayoutMaster, 1);
  EXPECT_EQ(Obj(1).Speed, 4);
  EXPECT_EQ(Obj(4).LayoutCopy, 1);
  // Copies follow their master in cell order, so objects 2, 3 and 4 hold cells 0, 1 and 2.
  EXPECT_EQ(Obj(4).LayoutCell, 2);
  EXPECT_EQ(Obj(4).LayoutMaster, 0);
  EXPECT_FLOAT_EQ(Obj(1).SetScale, 0.5f);
  EXPECT_FLOAT_EQ(Obj(1).Density, 0.7578947f) << "(50 - 25) / 38 + 0.1";
  EXPECT_FLOAT_EQ(Obj(5).SetScale, 0.5f) << "the template scale outlives EOO";
  EXPECT_FLOAT_EQ(Obj(0).Density, 1.0f);
}

TEST_F(LevelSectionTest, DuplicatesCarryLinksAndJoinedNames) {
  Load(
      "[LEVEL]\nOBJECT PLANE\nOBJECT PLANE\nOBJECT BOX\nCARRY PLANE\nDUPLICATE = 2\nCARRYPOS PLANE 5 6\n"
      "OBJECT E1\nOBJECT E2\nCARRYMULTI 2 e1 box\nOBJECT J\nJOINEDSTARTANIMA = e2\nJOINEDENDANIMA = none\nEND\n");
  // An object taken by CARRY or CARRYMULTI has its first letter changed to X, so the next search
  // for that name finds the next one. DUPLICATE = 2 adds two to the original, which makes three
  // BOX entries, and CARRYMULTI then takes the first of them.
  EXPECT_EQ(Names(), (Strings{"XLANE", "XLANE", "XOX", "BOX", "BOX", "X1", "E2", "J"}));
  EXPECT_EQ(Obj(2).CarrierIndex, 0);
  EXPECT_EQ(Obj(3).CarrierIndex, 1) << "the second PLANE: the first was renamed";
  EXPECT_EQ(Obj(4).CarrierIndex, -1) << "no third PLANE";
  EXPECT_EQ(Obj(4).SpeedUpA, 5);
  // A CARRY without a target is reported in a message box and the load goes on, whereas a missing
  // CARRYMULTI target ends it.
  const auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "PLANE");
  EXPECT_EQ(boxes[0].caption, "Brak rzeczy do 'Carry'");
  EXPECT_EQ(Obj(6).CarryMultiIndex, 0);
  EXPECT_EQ(LevelObjects.CarryMultiLists[0].Count, 2);
  // The list holds object indexes in the order written, and the lower-case names are still found:
  // E1 is 5 and the first BOX is 2.
  EXPECT_EQ(LevelObjects.CarryMultiLists[0].Objects[0], 5);
  EXPECT_EQ(LevelObjects.CarryMultiLists[0].Objects[1], 2);
  // A joined object is looked up without being renamed, so E2 keeps its name. The word "none"
  // leaves the index at -1.
  EXPECT_EQ(Obj(7).JoinedStartObject, 6);
  EXPECT_EQ(Obj(7).JoinedEndObject, -1);
}

TEST_F(LevelSectionTest, NetworkGamesTakeTheFirstAlternative) {
  globals_.push_back({"ONE\\OBJECT.TXT", "OBJECT FIRST\nEOO\n"});
  globals_.push_back({"TWO\\OBJECT.TXT", "OBJECT SECOND\nEOO\n"});
  const std::string s =
      "[LEVEL]\nTAKEGLOBALOBJECT = T RND 2 ONE 10 TWO 20\nTEAMRND 3\nTEAMNO 0\nOBJECT T0\nTEAMEND\n"
      "TEAMNO 1\nOBJECT T1\nTEAMEND\nTEAMNO 2\nOBJECT T2\nTEAMEND\nOBJECT LAST\nEND\n";
  WorldOptions.SinglePlayer = 0;
  // The generator isn't seeded between these loads, so equal results show that a network game
  // doesn't depend on its draws.
  for (int i = 0; i < 3; ++i) {
    Load(s);
    EXPECT_EQ(Names(), (Strings{"T", "T0", "T1", "T2", "LAST"})) << "an alternative reads on into the next";
    EXPECT_EQ(ActorDefs.TemplateNumber, 10);
  }
  // A single-player game draws both from the generator.
  WorldOptions.SinglePlayer = 1;
  // The order of the draws matters: the template takes the first number, 41, and TEAMRND the
  // second, 18467. A new draw before either would change both choices.
  os::SeedRand(1);
  Load(s);
  EXPECT_EQ(ActorDefs.TemplateNumber, 20) << "41 % 2";
  EXPECT_EQ(Names(), (Strings{"T", "T2", "LAST"})) << "18467 % 3";
}

TEST_F(LevelSectionTest, ContentErrorsEndTheLoadWithTheirMessage) {
  // The expected values stand in the order text, caption, code. The SEA row passes through
  // TestFindLayer, and in the last row ten TAKE entries fill the list, so the eleventh, B, is the
  // one named.
  const struct {
    std::string body;
    Fatal expected;
  } rows[] = {
      {"OBJECT A\nACTION = fly", {"fly", "No action", -1}},
      {"OBJECT A\nPOSITION = SOMEWHERE", {"SOMEWHERE", "No Position", -1}},
      {"OBJECT A\nCARRYMULTI 1 B\nOBJECT B", {"B", "Brak rzeczy do 'Carry' w Multi", 1234}},
      {"OBJECT A\nDISTANCE = LAYER SEA", {"Zla nazwa layera", "SEA", 1005}},
      {"TEAMRND 0", {"TEAMRND 0", "Zla liczba wariantow", 1010}},
      {"OBJECT A\nGROUP = 20", {"GROUP 20", "Zly numer grupy", 1010}},
      {"OBJECT A\nCHIDX = 1000", {"CHIDX 1000", "Zly numer CH", 1010}},
      {"SPEED = 3", {"SPEED", "Atrybut przed OBJECT", 1010}},
      {"OBJECT A\nACTION = SYNCHRO_TO ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKLMNOP", "Za dluga nazwa", 1010}},
      {"TAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\nTAKE A 1\n"
       "TAKE B 1",
       {"B", "Za duzo TAKE", 1010}},
  };
  for (const auto& r : rows) {
    const Fatal f = LoadFatal("[LEVEL]\n" + r.body + "\nEND\n");
    EXPECT_EQ(f.text, r.expected.text) << r.body;
    EXPECT_EQ(f.caption, r.expected.caption) << r.body;
    EXPECT_EQ(f.code, r.expected.code) << r.body;
  }
}

TEST_F(LevelSectionTest, TablesAreBoundedByAContentError) {
  std::string many = "[LEVEL]\n";
  // These objects fill the table exactly, so the one added after them is the first that doesn't
  // fit.
  for (int i = 0; i < kLevelObjectDefCount; ++i) many += "OBJECT O\n";
  EXPECT_EQ(LoadFatal(many + "OBJECT LAST\nEND\n").caption, "Za duzo obiektow");
  // DUPLICATE has to check the table as well, since one line can add more objects than there are
  // slots.
  EXPECT_EQ(LoadFatal("[LEVEL]\nOBJECT A\nDUPLICATE = 1000\nEND\n").caption, "Za duzo obiektow");
  std::string cells = "[LEVEL]\nOBJECT A\nLAYOUT 1 1 1 1\n****************\nLAYOUTEND\nTEAMEND\nEND\n";
  EXPECT_EQ(LoadFatal(cells).caption, "Za duzo komorek LAYOUT");
  std::string group = "[LEVEL]\n";
  // The loop runs once more than a group has places, so the error comes from the last GROUP line.
  for (int i = 0; i <= kObjectGroupMembers; ++i) group += "OBJECT G\nGROUP = 1\n";
  EXPECT_EQ(LoadFatal(group + "END\n").caption, "Za duzo w grupie");
}

// A block or section left open names the word that opened it and its line, not
// whatever later line the reader had eaten its way to.
TEST_F(LevelSectionTest, MissingEndWordsAreContentErrorsNamingTheOpenBlock) {
  // A block that this kind of game skips still needs its end word, which is why network is set by
  // row. The skip stops at the next section heading, so the NETEND after [COMBO] doesn't close the
  // block.
  const struct {
    const char* script;
    bool network;
    const char* text;
  } rows[] = {
      {"[LEVEL]\nOBJECT A\n", false, "Brak END po [LEVEL] z linii 1"},
      {"\n[LEVEL]\nOBJECT A\nEOF\n", false, "Brak END po [LEVEL] z linii 2"},
      {"[LEVEL]\nOBJECT A\n[COMBO]\nEND\n", false, "Brak END po [LEVEL] z linii 1"},
      {"[LEVEL]\nOBJECT A\nNETBEGIN\nOBJECT B\nEND\n[COMBO]\nNETEND\nEND\n", false,
       "Brak NETEND po NETBEGIN z linii 3"},
      {"[LEVEL]\nOBJECT A\nSINGLEBEGIN\nOBJECT B\nEND\n", true, "Brak SINGLEEND po SINGLEBEGIN z linii 3"},
      {"[LEVEL]\nOBJECT A\n\nTEAMBEGIN\nOBJECT B\nEND\n", true, "Brak TEAMEND po TEAMBEGIN z linii 4"},
      {"[LEVEL]\nOBJECT A\nTEAMRND 2\nTEAMNO 5\nOBJECT B\nEND\n", false, "Brak TEAMNO po TEAMRND 2 z linii 3"},
      {"[LEVEL]\nOBJECT A\nLAYOUTRND 3\nEND\n", false, "Brak LAYOUTNO po LAYOUTRND 3 z linii 3"},
      {"[LEVEL]\nOBJECT A\nINCLUDE NOEOI.TXT\nOBJECT C\nEND\n", false, "Brak EOI po INCLUDE z linii 3"},
      {"[LEVEL]\nOBJECT A\nTAKEGLOBALOBJECT = T DIR 10\nEND\n", false, "Brak EOO po TAKEGLOBALOBJECT z linii 3"},
  };
  for (const auto& r : rows) {
    // Pushed for each row because Load uses the members up; rows that don't include the file are
    // not affected by it.
    members_.push_back({"NOEOI.TXT", "OBJECT B\n"});
    globals_ = {{"DIR\\OBJECT.TXT", "OBJECT T\n"}};
    WorldOptions.SinglePlayer = r.network ? 0 : 1;
    // With this seed the first draw is 41, so TEAMRND 2 looks for alternative 1 and finds just
    // TEAMNO 5. LAYOUTRND 3 has no alternative at all.
    os::SeedRand(1);
    const Fatal f = LoadFatal(r.script);
    EXPECT_EQ(f.text, r.text) << r.script;
    EXPECT_EQ(f.caption, "[LEVEL]") << r.script;
    EXPECT_EQ(f.code, kMissingEndCode) << r.script;
  }
}

// One level holding every block, read as a single player and as a network client.
TEST_F(LevelSectionTest, EveryBlockInOneLevelDiffersBetweenGamesOnlyWhereTheRulesSay) {
  const std::string level =
      "[LEVEL]\nGRAVITY = 12\nKWTMENU1 = 1 2 3 4 5 6\n"
      "SINGLEBEGIN\nOBJECT SOLO\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nSINGLEEND\n"
      "NETBEGIN\nOBJECT NETONLY\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\n"
      "{\nOBJECT NETDENSE\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nGROUP = 2\n}\nNETEND\n"
      "TEAMBEGIN\nOBJECT TEAM\nACTOR = KC_P01\nACTION = WEAPON\nPOSITION = MAX_POS\nTEAMEND\n"
      "EXTRABEGIN\nOBJECT EXTRA\nACTOR = KG_P\nACTION = WEAPON\nPOSITION = MIN_POS\nEXTRAEND\n"
      "TEAMRND 2\nTEAMNO 0\nOBJECT TA\nACTOR = KURA\nACTION = STAY\nPOSITION = RND\nLAYOUT 1 1 10 2\n*X\nLAYOUTEND\n"
      "TEAMNO 1\nOBJECT TB\nACTOR = KURA\nACTION = STAY\nPOSITION = RND\nLAYOUT 1 1 10 2\n*X*\nLAYOUTEND\n"
      "TEAMEND\n"
      "LAYOUTRND 2\nLAYOUTNO 0\nOBJECT LA\nACTOR = KURA\nACTION = STAY\nPOSITION = RND\nLAYOUT 1 1 10 "
      "2\nX*\nLAYOUTEND\n"
      "LAYOUTNO 1\nOBJECT LB\nACTOR = KURA\nACTION = STAY\nPOSITION = RND\nLAYOUT 1 1 10 2\nX**\nLAYOUTEND\n"
      "TEAMEND\n"
      "TAKE KCP 4\nINCLUDE PART.TXT\n"
      "{\nOBJECT DENSE\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nGROUP = 5\n}\n"
      "TAKEGLOBALOBJECT = HEN01 RND 2 HENA 10 HENB 30\n"
      "OBJECT LAST\nACTOR = BOX_P\nACTION = STAY\nPOSITION = NEW_POS 5 6\nCARRY SOLO\nCARRY NETONLY\n"
      "JOINEDSTARTANIMA = INC\nEND\n";
  const std::string part =
      "OBJECT INC\nACTOR = KURA\nACTION = FLY\nPOSITION = RND\nSTAGEUP\nTAKE KGP 2\nEGGLIMIT = 9\nEOI\n";
  globals_ = {{"HENA\\OBJECT.TXT", "OBJECT X\nACTOR = HEN??\nACTION = FLY\nPOSITION = RND\nPOWER = ??\nEOO\n"},
              {"HENB\\OBJECT.TXT", "OBJECT X\nACTOR = HEN??\nACTION = FLY\nPOSITION = RND\nPOWER = ??\nEOO\n"}};
  WorldOptions.NetPlayerCount = 0;     // DensityFactor 0.5 x 3 = 1.5
  WorldOptions.NetDensitySetting = 1;  // 0.7 x 3 = 2.1
  WorldOptions.NetBlockSetting = 2;    // NetDensityFactor 3
  WorldOptions.Difficulty = 1;

  // 41 % 2 and 18467 % 2 are 1, which picks TB and LB; 6334 % 2 is 0, which picks HENA with the
  // number 10.
  os::SeedRand(1);  // the generator answers 41, 18467, 6334: alternatives 1, 1 and template 0
  // Given again before the second Load below, which would otherwise find no PART.TXT.
  members_.push_back({"PART.TXT", part});
  Load(level);
  const Strings single = Names();
  // A copy is needed because the second Load writes its objects into the same table.
  std::vector<LevelObjectDef> solo(LevelObjects.LevelObjectDefs,
                                   LevelObjects.LevelObjectDefs + LevelObjects.LevelObjectCount);
  // TB and LB each have two stars in their grid, so each gives three objects. DENSE is read twice
  // at 2.1.
  EXPECT_EQ(single, (Strings{"SOLO", "TEAM", "EXTRA", "TB", "TB", "TB", "LB", "LB", "LB", "INC", "DENSE", "DENSE",
                             "HEN01", "LAST"}));
  EXPECT_EQ(solo[1].IsPickup, 0) << "no pick-up in a team block";
  EXPECT_EQ(solo[2].IsPickup, 1);
  EXPECT_EQ(solo[2].TakeIndex, -1) << "an extra pick-up claims nothing";
  EXPECT_STREQ(solo[12].ActorName, "HEN10");
  // The later of two CARRY lines counts: SOLO is present but keeps its name, so it was never
  // taken.
  EXPECT_EQ(solo[13].CarrierIndex, -1) << "its carrier is a network object";
  EXPECT_EQ(solo[13].JoinedStartObject, 9);
  EXPECT_EQ(LevelObjects.IncludeFirstObject, 9);
  EXPECT_EQ(LevelObjects.IncludeLastObject, 9);
  EXPECT_EQ(LevelObjects.TakeCountUp, 1);
  EXPECT_EQ(LevelObjects.Params.EggLimitUp, 9);
  // Difficulty 1 takes the middle pair, 3 4.
  EXPECT_EQ(LevelObjects.Params.KwtMenu1[0], 3);

  WorldOptions.SinglePlayer = 0;
  os::SeedRand(1);
  members_.push_back({"PART.TXT", part});
  Load(level);
  // TA and LA have one star each and give two objects. TB and LB don't follow, unlike the plain
  // alternatives in NetworkGamesTakeTheFirstAlternative. Both games end with 14 objects, so INC,
  // HEN01 and LAST have the same index in each.
  EXPECT_EQ(Names(), (Strings{"XETONLY", "NETDENSE", "NETDENSE", "NETDENSE", "EXTRA", "TA", "TA", "LA", "LA", "INC",
                              "DENSE", "DENSE", "HEN01", "LAST"}))
      << "the network game reads NET blocks by their own factor, skips SINGLE and TEAM blocks and takes the first "
         "of every choice";
  // Each pass moves the block's group up by one: the three copies are in groups 2, 3 and 4.
  EXPECT_EQ(Obj(1).Group, 2);
  EXPECT_EQ(Obj(3).Group, 4) << "the third pass of the NET block";
  EXPECT_STREQ(Obj(12).ActorName, "HEN10");
  EXPECT_EQ(Obj(13).CarrierIndex, 0);
  EXPECT_EQ(Obj(13).JoinedStartObject, 9);
  // What both games read is the same record.
  const auto same = [](const LevelObjectDef& a, const LevelObjectDef& b) {
    return std::strcmp(a.ActorName, b.ActorName) == 0 && std::strcmp(a.TakeName, b.TakeName) == 0 &&
           a.Action == b.Action && a.Power == b.Power && a.PositionKind == b.PositionKind && a.Group == b.Group &&
           a.IsPickup == b.IsPickup && a.TakeIndex == b.TakeIndex && a.NewPosX == b.NewPosX;
  };
  EXPECT_TRUE(same(solo[2], Obj(4))) << "EXTRA";
  EXPECT_TRUE(same(solo[9], Obj(9))) << "INC";
  EXPECT_TRUE(same(solo[12], Obj(12))) << "HEN01";
  EXPECT_TRUE(same(solo[13], Obj(13))) << "LAST";
  EXPECT_EQ(LevelObjects.Params.Gravity, 12);
  EXPECT_EQ(LevelObjects.TakeCountUp, 1);
}

TEST_F(LevelSectionTest, NumbersAtTheLimitsDoNotOverflow) {
  // Difficulty 2 enlarges the values, so a period at the 32-bit limit times one and a half, or
  // ANGEL times eight, no longer fits. The checks ask that the load ends with its entries in
  // place, not for the stored numbers.
  WorldOptions.Difficulty = 2;
  Load(
      "[LEVEL]\nOBJECT A\nPERIODMLT = 2147483647\nANGEL = 2147483647\nTAKEONLYMLT X 0 20000\n"
      "OBJECT B\nPERIODMLTNEG = -2147483648\nEND\n");
  EXPECT_EQ(LevelObjects.LevelObjectCount, 2);
  EXPECT_EQ(LevelObjects.TakeOnlyCount, 1);
  // The group is refused before a pass of the block can add to it, which at this value would
  // overflow.
  EXPECT_EQ(LoadFatal("[LEVEL]\n{\nOBJECT A\nGROUP = 2147483647\n}\nEND\n").caption, "Zly numer grupy");
}

// A number its field cannot hold, or a count below 0, names its keyword; it
// used to wrap (99999999999 became 1,215,752,191) or make a negative count.
TEST_F(LevelSectionTest, NumbersThatDoNotFitTheirFieldNameTheKeyword) {
  WorldOptions.Difficulty = 2;
  // 32768 and -32769 are one step outside 16 bits, and -2147483649 one step outside 32.
  // TAKEONLYMLT with 2147483647 fits as written but not after scaling. The last row holds the
  // extremes that are still accepted, including counts of 0.
  const struct {
    const char* body;
    const char* keyword;  // null: loads
  } rows[] = {
      {"CLOCK = 99999999999", "CLOCK"},
      {"CLOCK = -2147483649", "CLOCK"},
      {"GRAVITY = 40000", "GRAVITY"},
      {"OBJECT A\nSORT = 32768", "SORT"},
      {"OBJECT A\nCARTRIDGE -32769", "CARTRIDGE"},
      {"TAKE HEN -1", "TAKE"},
      {"TAKEONLY HEN -3", "TAKEONLY"},
      {"TAKEONLYMLT HEN -1 5", "TAKEONLYMLT"},
      {"TAKEONLYDIFF HEN 1 -1 2", "TAKEONLYDIFF"},
      {"TAKEONLYMLT HEN 0 2147483647", "TAKEONLYMLT"},
      {"OBJECT A\nDUPLICATE = -1", "DUPLICATE"},
      {"GRAVITY = -32768\nCLOCK = 2147483647\nTAKE HEN 0\nTAKEONLY HEN 0\nOBJECT A\nDUPLICATE = 0", nullptr},
  };
  for (const auto& r : rows) {
    const std::string level = std::string("[LEVEL]\n") + r.body + "\nEND\n";
    // Emptied for each row, or the errors of earlier rows would fail the check that the last one
    // loads without any.
    FatalRecorder::calls.clear();
    if (!r.keyword) {
      Load(level);
      EXPECT_TRUE(FatalRecorder::calls.empty()) << r.body;
      continue;
    }
    const Fatal f = LoadFatal(level);
    EXPECT_EQ(f.text, r.keyword) << r.body;
    EXPECT_EQ(f.caption, kNumberRangeCaption) << r.body;
    EXPECT_EQ(f.code, kNumberRangeCode) << r.body;
  }
}

TEST(ObjectDensity, FromTheTemplateNumber) {
  // The density is (50 - n) / 38 + 0.1, held between 0.1 and 1: 31 gives 0.5 + 0.1 = 0.6, 12 gives
  // 1.1 and is cut to 1, and 88 comes out negative and is raised to 0.1.
  const std::pair<int, float> rows[] = {{12, 1.0f}, {50, 0.1f}, {31, 0.6f}, {88, 0.1f}, {0, 1.0f}};
  for (const auto& [n, d] : rows) {
    level::SetObjectDensity(n);
    EXPECT_FLOAT_EQ(LevelObjects.ObjectDensity, d) << n;
  }
}

}  // namespace

namespace {

// The game's own content-error path: the box keeps the system's text; its line on stderr says where the reader
// stood, and a word that is no keyword is a warning line naming its place.
TEST_F(LevelSectionTest, AContentErrorAndAnUnknownWordSayWhereTheyAre) {
  // In this style the child process runs the test binary anew up to the death check instead of
  // going on from a fork of the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The recorder would throw, and EXPECT_EXIT needs the process to end, so the game's own handler
  // is put back.
  level::SetFatalErrorHook(nullptr);
  // The load runs in the child process, so the fixture here is unchanged and the second Load below
  // starts fresh.
  EXPECT_EXIT(Load("[LEVEL]\nOBJECT A\nACTION = FLY\nOBJECT B\nACTION = FLYY\nEND\n"),
              ::testing::ExitedWithCode(kContentErrorStatus),
              "content error -1: No action / FLYY \\(exit status 100\\), at LEVEL05.CFG line 5, \\[LEVEL\\], object B");
  ::testing::internal::CaptureStderr();
  Load("[LEVEL]\nOBJECT A\nACTION = FLY\nSPEEDD = 4\nTEAMBEGIN\nTEAMEND\nEND\n");
  // The whole output is compared, so it also shows that the empty TEAMBEGIN and TEAMEND pair gives
  // no warning and that the load goes on after the unknown word.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "warning: LEVEL05.CFG line 4, [LEVEL], object A: unknown keyword SPEEDD skipped\n");
}

}  // namespace

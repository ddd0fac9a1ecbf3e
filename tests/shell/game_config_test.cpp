// The tuning file: keywords in any case, comments, the bad-command stop, a
// missing end marker, defaults, the difficulty choices and the bounded divisors.
#include "shell/game_config.h"

#include "os/null/null_message_box.h"
#include "platform/pak.h"
#include "platform/trace.h"
#include "shell/timer_tick.h"
#include "support/io_fixture.h"
#include "world/play/game_options.h"

namespace {

// Checks what ReadGameConfig makes of a GAME.CFG text: which tuning and timer values the keywords
// reach, and what becomes of unknown words and out-of-range numbers. Read packs the text into
// global.pak, opens it as Paks.GlobalPak and runs the reader; the tests then look at GameTuning,
// Timer and the message boxes recorded by the null platform layer. Those globals outlive a read,
// so the fixture renews tuning, timer and options around each test, and several tests also renew
// the tuning between texts.
class GameConfigTest : public testio::IoTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    shell::RenewTuning();
    play::RenewTimerShared();
    play::ResetGameOptions();
  }
  // The reverse of SetUp: the base fixture goes last, so its file support is still there while the
  // globals are renewed.
  void TearDown() override {
    shell::RenewTuning();
    play::RenewTimerShared();
    play::ResetGameOptions();
    IoTest::TearDown();
  }
  // Writes global.pak with the text and reads it as start-up does.
  void Read(const std::string& text) {
    WritePak("global.pak", {{"GAME.CFG", text}});
    Paks.GlobalPak = OpenPak("global.pak", kPakStreamFlags);
    // A failed ASSERT returns from Read only, before the reader runs; the calling test carries on
    // with its own checks.
    ASSERT_GE(Paks.GlobalPak, 0);
    shell::ReadGameConfig();
  }
};

TEST_F(GameConfigTest, TheDemoFileSetsItsValues) {
  Read("FRANKPOWER = 100\nCHCOMBO = 10 5\nLEVELPOINTS = 100000 100000 100000\nSTARTTIME = 180 180 180\nEOF\n");
  EXPECT_EQ(GameTuning.FrankFullPower, 100);
  EXPECT_EQ(GameTuning.KillThreshold, 10);
  // The second CHCOMBO number is stored times sixty: 5 becomes 300.
  EXPECT_EQ(GameTuning.KillPeriod, 300);
  EXPECT_EQ(GameTuning.ChCombo.load(), 60);
  // The three numbers are equal for both LEVELPOINTS and STARTTIME, so the difficulty has no
  // influence on these two checks.
  EXPECT_EQ(GameTuning.ScoreGoalFactor, 100000);
  EXPECT_EQ(Timer.LevelSeconds[3], 180);
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
}

TEST_F(GameConfigTest, KeywordsCommentsAndTheEnd) {
  const struct {
    const char* name;
    const char* text;
    std::int32_t frank;
    // The second number of SHOTGUN_UPGR, which lands in level 2 of the clip table: "9 11" gives
    // 11. A text without that line leaves the default 12.
    std::int32_t shotgun_clip2;
  } rows[] = {
      {"lower-case keyword", "frankpower = 150\nEOF\n", 150, 12},
      {"comment line between", "FRANKPOWER = 120\n; a comment line\nSHOTGUN_UPGR = 9 11\nEOF\n", 120, 11},
      {"trailing comment keeps the next line", "FRANKPOWER = 130 ; the full power\nSHOTGUN_UPGR = 7 13\nEOF\n", 130,
       13},
      {"no end marker", "FRANKPOWER = 140\nSHOTGUN_UPGR = 7 14", 140, 14},
      {"nothing after EOF is read", "FRANKPOWER = 110\nEOF\nFRANKPOWER = 999\n", 110, 12},
      {"empty file keeps the defaults", "", 100, 12},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    RenewPaks();
    // Without this the empty file would show 110 from the row before it instead of the default
    // 100.
    shell::RenewTuning();
    Read(r.text);
    EXPECT_EQ(GameTuning.FrankFullPower, r.frank);
    EXPECT_EQ(GameTuning.ClipUpgradeTable[1][2], r.shotgun_clip2);
    EXPECT_EQ(GameTuning.ClipUpgradeTable[1][0], 4);  // level 0 is never read
    EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
  }
}

TEST_F(GameConfigTest, ABadCommandKeepsTheEarlierValuesAndSkipsTheRest) {
  Read("FRANKPOWER = 150\nfrobnicate = 1\nSTARTTIME = 1 2 3\nEOF\n");
  EXPECT_EQ(GameTuning.FrankFullPower, 150);
  // STARTTIME follows the bad word, so its 2 must not arrive here; 180 is the default.
  EXPECT_EQ(GameTuning.StartTime[1], 180);
  const auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The word is reported in upper case though the file has it in lower case.
  EXPECT_EQ(boxes[0].text, "FROBNICATE");
  EXPECT_EQ(boxes[0].caption, "BAD COMMAND");
  EXPECT_EQ(boxes[0].style.buttons, os::BoxButtons::Ok);
  EXPECT_EQ(boxes[0].style.owner, nullptr);
}

TEST_F(GameConfigTest, DifficultyPicksStartTimeAndLevelPoints) {
  const struct {
    // Difficulties 0 to 2 pick the matching number. Outside that range the two choices differ: the
    // start time takes the nearest end, 300 for 7 and 100 for -4, while the level points take the
    // middle number, 2000.
    std::int32_t difficulty, seconds, points;
  } rows[] = {{0, 100, 1000}, {1, 200, 2000}, {2, 300, 3000}, {7, 300, 2000}, {-4, 100, 2000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.difficulty);
    RenewPaks();
    // Set before Read, because the choice by difficulty is made while the file is read.
    WorldOptions.Difficulty = r.difficulty;
    Read("STARTTIME = 100 200 300\nLEVELPOINTS = 1000 2000 3000\nEOF\n");
    EXPECT_EQ(Timer.LevelSeconds[3], r.seconds);
    EXPECT_EQ(GameTuning.ScoreGoalFactor, r.points);
  }
}

TEST_F(GameConfigTest, DefaultsWhenAKeywordIsAbsent) {
  Read("DEBUG = 1 2\nEOF\n");
  // A default-constructed Tuning supplies the expected tables, so the defaults are not written out
  // a second time here.
  const Tuning fresh;
  EXPECT_EQ(GameTuning.FrankFullPower, 100);
  EXPECT_EQ(GameTuning.ChCombo.load(), 60);
  for (int w = 0; w < kTunedWeapons; ++w) {
    for (int l = 0; l < kUpgradeLevels; ++l) {
      EXPECT_EQ(GameTuning.ClipUpgradeTable[w][l], fresh.ClipUpgradeTable[w][l]);
      EXPECT_EQ(GameTuning.SplashUpgradeTable[w][l], fresh.SplashUpgradeTable[w][l]);
    }
  }
  EXPECT_FLOAT_EQ(GameTuning.NetPlRatio[2], 4.0f);
}

TEST_F(GameConfigTest, SpreadsAndNegatedRates) {
  Read(
      "SHOTGUN_SPLASH = 31 41 51\nMINIGUN_GUN_UPGR = 9 7 5\nFLAMER_GUN_UPGR = 40 20 10\n"
      "NETCHRATIO = 0.25 0.5 0.75\nEOF\n");
  // The SPLASH keywords fill the table from level 0, so the third number is level 2; the clip
  // keywords start at level 1.
  EXPECT_EQ(GameTuning.SplashUpgradeTable[1][2], 51);
  // The minigun and flamer numbers are stored negated in the same table: 9 becomes -9 and 20
  // becomes -20.
  EXPECT_EQ(GameTuning.SplashUpgradeTable[3][0], -9);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[3][2], -5);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[5][1], -20);
  EXPECT_FLOAT_EQ(GameTuning.NetChRatio[0], 0.25f);
}

// Values used as divisors are raised to a safe minimum with a trace line;
// everything else stays as written.
TEST_F(GameConfigTest, DivisorsAreBounded) {
  Read(
      "FRANKPOWER = 0\nCHCOMBO = 0 -3\nPISTOL_SPLASH = 0 -5 6\nMINIGUN_GUN_UPGR = -8 -100 -2147483648\n"
      "FLAMER_GUN_UPGR = -40 0 5\nLEVELPOINTS = -1 -2 -3\nSTARTTIME = -9 -9 -9\nEOF\n");
  EXPECT_EQ(GameTuning.FrankFullPower, 1);
  EXPECT_EQ(GameTuning.KillThreshold, 1);
  EXPECT_EQ(GameTuning.ChCombo.load(), 1);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[0][0], 1);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[0][1], 1);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[0][2], 6);
  // The minigun's 8 - v stays positive.
  EXPECT_EQ(GameTuning.SplashUpgradeTable[3][0], 7);
  // Stored negated, -8 and -100 would be 8 and 100, making 8 - v zero or negative, so both are
  // held at 7. The third number, -2147483648, has no positive counterpart in 32 bits, so its
  // negation must not be done in plain 32-bit arithmetic.
  EXPECT_EQ(GameTuning.SplashUpgradeTable[3][1], 7);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[3][2], 7);
  // The flamer's range divides nothing.
  EXPECT_EQ(GameTuning.SplashUpgradeTable[5][0], 40);
  EXPECT_EQ(GameTuning.SplashUpgradeTable[5][2], -5);
  // The middle of the three level points; like the start time below, it is left negative.
  EXPECT_EQ(GameTuning.ScoreGoalFactor, -2);
  EXPECT_EQ(Timer.LevelSeconds[3], -9);
}

TEST_F(GameConfigTest, HugeValuesDoNotOverflow) {
  // The period is multiplied by sixty, which would overflow 32 bits here, so the result has to
  // stop at INT32_MAX.
  Read("CHCOMBO = 1 2147483647\nEOF\n");
  EXPECT_EQ(GameTuning.KillPeriod, INT32_MAX);
  EXPECT_EQ(GameTuning.ChCombo.load(), INT32_MAX);
}

TEST_F(GameConfigTest, ALongWordIsCutNotOverrun) {
  Read("FRANKPOWER = 120\n" + std::string(5000, 'x') + " = 1\nEOF\n");
  EXPECT_EQ(GameTuning.FrankFullPower, 120);
  const auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "BAD COMMAND");
  // The box shows a shortened word, far below the 5000 characters in the file.
  EXPECT_LT(boxes[0].text.size(), 300u);
}

// Words that are not keywords: nothing stops at an empty word, and a bad one is
// shown with what cannot be printed as escapes, never as raw bytes.
TEST_F(GameConfigTest, EmptyAndBinaryWords) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    // A std::string made with the s suffix keeps embedded NUL bytes; a plain char pointer would
    // end the text at the first one.
    std::string text;
    const char* box;  // "" for none
  } cases[] = {
      {"NUL bytes between keywords", "FRANKPOWER = 120\n\0\0\nLEVELPOINTS = 1 2 3\nEOF\n"s, ""},
      {"a NUL byte ending a line", "FRANKPOWER = 120 \0\nLEVELPOINTS = 1 2 3\nEOF\n"s, ""},
      {"control and high bytes", "FRANKPOWER = 120\n\x01\x1b[31m\xff\x7f = 1\nLEVELPOINTS = 1 2 3\nEOF\n"s,
       "\\x01\\x1B[31M\\xFF\\x7F"},
  };
  for (const auto& c : cases) {
    // Otherwise the 120 left by the case before would satisfy the check even if nothing had been
    // read.
    shell::RenewTuning();
    Read(c.text);
    EXPECT_EQ(GameTuning.FrankFullPower, 120) << c.what;
    const auto boxes = os::null::TakeRecordedBoxes();
    if (!*c.box) {
      EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes[0].text);
      // LEVELPOINTS stands after the NUL bytes, so its third number proves that reading went on
      // past them.
      EXPECT_EQ(GameTuning.LevelPoints[2], 3) << c.what;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].caption, "BAD COMMAND");
    // Printable characters stay, upper-cased with the rest of the word; each other byte becomes a
    // backslash, x and two hex digits.
    EXPECT_EQ(boxes[0].text, c.box) << c.what;
  }
}

// A number too large for its field is held at the field's limit, not wrapped.
TEST_F(GameConfigTest, ANumberPastTheFieldIsHeldAtItsLimit) {
  // 2147483648 is one past the limit, and the thirty-digit number would not fit 64 bits either.
  // The negative one ends at 1, not INT32_MIN, because this value is a divisor with a minimum of
  // 1.
  const struct {
    const char* text;
    std::int32_t power;
  } cases[] = {
      {"FRANKPOWER = 99999999999\nEOF\n", INT32_MAX}, {"FRANKPOWER = 2147483648\nEOF\n", INT32_MAX},
      {"FRANKPOWER = 2147483647\nEOF\n", INT32_MAX},  {"FRANKPOWER = 999999999999999999999999999999\nEOF\n", INT32_MAX},
      {"FRANKPOWER = -99999999999\nEOF\n", 1},        {"FRANKPOWER = 150\nEOF\n", 150},
  };
  for (const auto& c : cases) {
    shell::RenewTuning();
    Read(c.text);
    EXPECT_EQ(GameTuning.FrankFullPower, c.power) << c.text;
  }
  shell::RenewTuning();
  // Start times have no such minimum, so here the lower limit itself is visible, and the 7 after
  // the two oversized numbers is still read correctly.
  Read("STARTTIME = 99999999999 -99999999999 7\nEOF\n");
  EXPECT_EQ(GameTuning.StartTime[0], INT32_MAX);
  EXPECT_EQ(GameTuning.StartTime[1], INT32_MIN);
  EXPECT_EQ(GameTuning.StartTime[2], 7);
  EXPECT_TRUE(os::null::TakeRecordedBoxes().empty());
}

}  // namespace

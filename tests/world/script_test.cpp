// Level-script conventions: values, random ranges, sections, comments, includes, fatal errors.
#include "world/level/script.h"

#include <string>

#include "os/null/null_message_box.h"
#include "os/rand.h"
#include "platform/token_reader.h"
#include "support/io_fixture.h"
#include "world/play/game_options.h"

namespace {

// Checks the helpers that read level scripts: value scaling, point rounding, random ranges,
// section seeks, the token reader and the fatal-error path. The value tests call the level
// functions directly, with NetGame switching the global WorldOptions to a network game for one
// scope. The reader tests pack script text into a pak through ScriptTest::Script and pass the
// handle to SeekScriptSection or ScriptReader. Options, the generator and the fatal hook are
// process-wide, so the tests put back or reseed what they change.
struct NetGame {
  NetGame(std::uint32_t players, std::uint32_t density) {
    WorldOptions.SinglePlayer = 0;
    WorldOptions.NetPlayerCount = players;
    WorldOptions.NetDensitySetting = density;
  }
  // Writes fixed single-player values, not the ones found at construction, so a NetGame nested in
  // another would end the outer one's network game too.
  ~NetGame() {
    WorldOptions.SinglePlayer = 1;
    WorldOptions.NetPlayerCount = 0;
    WorldOptions.NetDensitySetting = 0;
  }
};

// A value above 10000 carries a mark: 10100 is 100 marked, and three quarters gives 75, so 10075.
// Exactly 10000 is plain and becomes 7500. Small values must still count: 1 at three quarters
// stays 1, and 2 at five quarters becomes 3.
TEST(ScriptValues, ScalersKeepTheMarkAndTruncateTowardZero) {
  const struct {
    std::int32_t (*scale)(std::int32_t);
    std::int32_t in, out;
  } rows[] = {
      {level::ScaleThreeQuarters, 10000, 7500},  {level::ScaleThreeQuarters, 10001, 10001},
      {level::ScaleThreeQuarters, 10100, 10075}, {level::ScaleFiveQuarters, 10100, 10125},
      {level::ScaleThreeQuarters, -5, -3},       {level::ScaleThreeQuarters, 1, 1},
      {level::ScaleFiveQuarters, 2, 3},          {level::ScaleFiveQuarters, 0, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(r.scale(r.in), r.out) << r.in;
}

TEST(ScriptValues, NetworkScalersActOnlyInNetworkGames) {
  EXPECT_EQ(level::ScaleByPlayerCount(100), 100);
  EXPECT_EQ(level::ScaleByNetSetting(100), 100);
  const struct {
    std::uint32_t players, density;
    std::int32_t by_players, by_setting;
  } rows[] = {{0, 1, 100, 100}, {1, 0, 125, 75}, {2, 2, 175, 225}, {3, 1, 225, 100}, {7, 5, 100, 100}};
  // Settings outside the known range leave the value alone, as 7 players and density 5 show. The
  // marked check scales just the part above 10000: density 0 turns 10100 into 10075.
  for (const auto& r : rows) {
    NetGame net(r.players, r.density);
    EXPECT_EQ(level::ScaleByPlayerCount(100), r.by_players) << r.players;
    EXPECT_EQ(level::ScaleByNetSetting(100), r.by_setting) << r.density;
    EXPECT_EQ(level::ScaleByNetSetting(10100), r.by_setting + 10000) << "marked";
  }
  WorldOptions.Difficulty = 0;
  EXPECT_EQ(level::ScaleByDifficulty(100), 75);
  WorldOptions.Difficulty = 2;
  EXPECT_EQ(level::ScaleByDifficulty(100), 125);
  // Difficulty 1 comes last because it is the neutral setting, which leaves later tests unscaled.
  WorldOptions.Difficulty = 1;
  EXPECT_EQ(level::ScaleByDifficulty(100), 100);
}

// Points go down to a multiple of 5 but not below 5: 12 gives 10, while 4, 0 and -20 give 5. A
// marked value follows the same rule above its mark, so 10003 is 3 marked and becomes 10005.
TEST(ScriptValues, NormalizePoints) {
  const std::pair<std::int32_t, std::int32_t> rows[] = {
      {7, 5}, {12, 10}, {10012, 10010}, {10003, 10005}, {10001, 10005}, {0, 5}, {-20, 5}, {4, 5}, {10000, 10000}};
  for (const auto& [in, out] : rows) EXPECT_EQ(level::NormalizePoints(in), out) << in;
}

// The order of the calls matters, since the expected numbers are successive draws from seed 1. 41
// % 5 + 3 is 4 and 18467 % 5 + 3 is 5. RandomRange(5, 5) uses up the third draw even though its
// range holds one number, which leaves 26500 for the last line.
TEST(ScriptValues, RandomRanges) {
  os::SeedRand(1);
  EXPECT_EQ(level::RandomRange(7, 3), 41 % 5 + 3) << "bounds in either order; the runtime's first value is 41";
  EXPECT_EQ(level::SingleRandomRange(3, 7), 18467 % 5 + 3);
  {
    NetGame net(1, 1);
    EXPECT_EQ(level::SingleRandomRange(7, 3), 3);
    EXPECT_EQ(level::RandomRange(5, 5), 5);
  }
  EXPECT_EQ(level::RandomRange(0, 9), 26500 % 10) << "the network range took no value from the generator";
}

class ScriptTest : public testio::IoTest {
 protected:
  // Members pushed before this call land in the same pak, so a test adds its include files first.
  // The pak handle stays in pak_ for ScriptReader::Push.
  int Script(const std::string& text, const char* name = "LEVEL05.CFG") {
    members_.push_back({name, text});
    RenewPaks();
    WritePak("level05.pak", members_);
    pak_ = OpenPak("LEVEL05.PAK", kPakStreamFlags);
    return OpenPakFile(pak_, name, "t");
  }
  std::vector<std::pair<std::string, std::string>> members_;
  int pak_ = -1;
};

TEST_F(ScriptTest, SectionSeekRestartsAtTheTopAndStopsAtEof) {
  const int h = Script("[LAYERS]\nL1 ; see [LEVEL] later\n[combo]\nEND\nEOF\n[ACTORS]\n");
  char w[32];
  EXPECT_TRUE(level::SeekScriptSection(h, "[COMBO]")) << "a lower-case header is found";
  ScanPakFile(h, "%s", w);
  EXPECT_STREQ(w, "END");
  // [LAYERS] stands before the [combo] section just read, so a seek that went on from the current
  // position would miss it.
  EXPECT_TRUE(level::SeekScriptSection(h, "[LAYERS]")) << "sections in any order";
  EXPECT_FALSE(level::SeekScriptSection(h, "[ACTORS]")) << "after EOF";
  EXPECT_TRUE(level::SeekScriptSection(h, "[LEVEL]")) << "the seek knows no comments";
  EXPECT_FALSE(level::SeekScriptSection(h, "[BKG_RND_SFX]")) << "the end of the text ends the search";
}

TEST_F(ScriptTest, CommentsSkipTheRestOfTheirOwnLineOnly) {
  const int h = Script("; a comment of words\nSPEED = 5\n;one\nNAME hen ;\nLAST\n;tail");
  ScriptReader r(h);
  char w[32];
  std::int32_t speed = 0;
  ASSERT_TRUE(r.Keyword(w));
  EXPECT_STREQ(w, "SPEED");
  // The equals sign is a word of its own here and has to be consumed before Int can read the 5.
  r.DropEquals();
  r.Int(speed);
  EXPECT_EQ(speed, 5);
  ASSERT_TRUE(r.Keyword(w)) << "a one-word comment keeps the next line";
  EXPECT_STREQ(w, "NAME");
  char name[32];
  ASSERT_TRUE(r.UpperWord(name));
  EXPECT_STREQ(name, "HEN");
  ASSERT_TRUE(r.Keyword(w));
  EXPECT_STREQ(w, "LAST") << "a comment at the end of a line";
  EXPECT_FALSE(r.Keyword(w)) << "a comment on the last line ends the text";
  EXPECT_STREQ(w, "");
  EXPECT_TRUE(r.AtEnd());
}

// Walks three nested sources: the script, an include, and a template inside the include. Each Pop
// must resume its parent exactly where reading broke off.
TEST_F(ScriptTest, IncludesReadAnotherMemberUntilPopped) {
  members_.push_back({"MORE.TXT", "OBJECT b\nEOI\n"});
  members_.push_back({"DEEP.TXT", "x"});
  const int h = Script("OBJECT a\nINCLUDE more.txt\nEND\n");
  ScriptReader r(h);
  char w[32];
  r.Keyword(w);
  r.Word(w);
  EXPECT_STREQ(w, "a");
  r.Keyword(w);
  ASSERT_STREQ(w, "INCLUDE");
  r.Word(w);
  ASSERT_TRUE(r.Push(pak_, w, ScriptReader::Source::Include));
  EXPECT_EQ(r.source(), ScriptReader::Source::Include);
  EXPECT_FALSE(r.Push(pak_, "deep.txt", ScriptReader::Source::Include)) << "no include inside an include";
  EXPECT_TRUE(r.Push(pak_, "deep.txt", ScriptReader::Source::Template)) << "a template inside an include";
  // Drops the template with its text unread; the next keyword must be the include's own OBJECT.
  r.Pop();
  r.Keyword(w);
  r.UpperWord(w);
  EXPECT_STREQ(w, "B");
  r.Keyword(w);
  ASSERT_STREQ(w, "EOI");
  // EOI arrives as an ordinary keyword, and the caller does the Pop.
  r.Pop();
  r.Keyword(w);
  EXPECT_STREQ(w, "END") << "back in the script after the INCLUDE";
}

// The hook is a plain function pointer and can carry no state, so the arguments go into statics.
// Throwing an int keeps control in the test, where EXPECT_THROW catches it.
struct FatalCall {
  static inline std::string text, caption;
  static inline int code = 0;
  static void Record(const char* t, const char* c, int k) {
    text = t;
    caption = c;
    code = k;
    throw 0;  // stands in for the exit
  }
};

TEST(ScriptFatal, TheHookGetsTextCaptionAndTheFullCode) {
  level::SetFatalErrorHook(FatalCall::Record);
  EXPECT_THROW(level::FatalContentError("Zla nazwa layera", "L9", 1005), int);
  EXPECT_EQ(FatalCall::text, "Zla nazwa layera");
  EXPECT_EQ(FatalCall::caption, "L9");
  EXPECT_EQ(FatalCall::code, 1005);
  // Removes the hook so that a later fatal error does not end up in Record.
  level::SetFatalErrorHook(nullptr);
}

TEST(ScriptFatal, TheDefaultShowsTheMessageThenExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Codes an 8-bit status would cut, or would show as a death by a signal, exit
  // with the one content-error status; the code stays on stderr.
  const struct {
    int code, status;
  } rows[] = {{763, kContentErrorStatus},
              {1009, kContentErrorStatus},
              {385, kContentErrorStatus},
              {390, kContentErrorStatus},
              {-1, kContentErrorStatus},
              {1, 1},
              {3, 3},
              {127, 127},
              {128, kContentErrorStatus}};
  // Cut to 8 bits, 763 would be 251 and 390 would be 134, which reads as a death by signal 6. The
  // expected text is matched as a regular expression against the child's stderr.
  for (const auto& r : rows) {
    const std::string shown = "content error " + std::to_string(r.code) + ": O kurde";
    EXPECT_EXIT(level::FatalContentError("Za duzo elementow?", "O kurde", r.code), ::testing::ExitedWithCode(r.status),
                shown)
        << r.code;
  }
  static_assert(kContentErrorStatus < 128);
  // Starts with an empty record, so the size of 1 counts the ShowMessage call alone.
  os::null::RenewMessageBoxes();
  level::ShowMessage("Brak rzeczy do 'Carry'", "OBJ");
  const auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "OBJ");
  EXPECT_EQ(boxes[0].style.buttons, os::BoxButtons::Ok);
  EXPECT_EQ(boxes[0].style.owner, nullptr);
}

}  // namespace

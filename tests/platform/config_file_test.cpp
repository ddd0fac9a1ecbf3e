// ConfigFile: reading a text member, value forms, lookups, bounded getters, setters and saving.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/config_file.h"
#include "support/io_fixture.h"

namespace {

// Runs ConfigFile from end to end: a text is packed into a small archive, opened through the
// shared Paks.LanguagePak handle, loaded by member name, and then queried through its line table,
// Find and the typed getters. Line positions matter, because Find answers with them and the
// expected numbers are counted from the test texts. Later tests change the loaded table, save it
// to a loose file and compare that file byte for byte. The last test covers the static text
// helpers, which need neither an archive nor a loaded config.
class Config : public testio::IoTest {
 protected:
  // A language archive holding one member; the config reads it.
  std::unique_ptr<ConfigFile> LoadText(const std::string& text, const char* member = "MENU.CFG") {
    WritePak("language.pak", {{member, text}});
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    EXPECT_GE(Paks.LanguagePak, 0);
    auto c = std::make_unique<ConfigFile>();
    // Load is given only the member's name, so Paks.LanguagePak has to be open before this call.
    // The checks here are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(c->Load(member), 0);
    return c;
  }
  // Reads in binary mode so that line ends are compared exactly as written. A file that cannot be
  // opened gives an empty string, which shows up as a mismatch in the caller.
  static std::string ReadLoose(const char* name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

// The tests below count on line positions in this text. Index 0 is Loose, 2 is the [Menu_00]
// header, 3 is Title, 15 is JustAWord and 17 is TitleColor, so a line added in the middle shifts
// the numbers they expect.
const char* kMenu =
    "Loose = 5\n"
    "; the menu pages\n"
    "[Menu_00]   ; the root page\n"
    "Title = \"Main menu\" ; said twice\n"
    "Floats = 1,2.5\n"
    "Ints = 10,-20\n"
    "Flags = Yes,No,yes\n"
    "Spaced = Yes, yes\n"
    "Bytes = #0Aff\n"
    "Letters = #4142\n"
    "Odd = #ABC\n"
    "Bare = word\n"
    "Hex = 0x1,0x2,0xFF\n"
    "Open = \"no closing quote\n"
    "Empty =\n"
    "JustAWord\n"
    "[Menu_01]\n"
    "TitleColor = 0x00FF00\n";

TEST_F(Config, ClassifiesLinesAndParsesEveryValueForm) {
  auto c = LoadText(kMenu);
  EXPECT_EQ(c->line_count(), 18);
  EXPECT_EQ(c->section_count(), 2);
  const ConfigLine& header = c->line(2);
  EXPECT_EQ(header.type, kConfigSection | kConfigHeaderComment);
  EXPECT_STREQ(header.comment, "the root page");
  EXPECT_STREQ(header.section, "Menu_00");
  EXPECT_EQ(c->line(1).type, kConfigComment);
  EXPECT_STREQ(c->line(1).comment, "the menu pages");

  const struct {
    const char* key;
    std::uint8_t type;
    int count;
  } forms[] = {
      {"Title", kConfigString, 1},   {"Floats", kConfigFloatList, 2}, {"Ints", kConfigIntList, 2},
      {"Flags", kConfigBoolList, 3}, {"Spaced", kConfigBoolList, 2},  {"Bytes", kConfigBytes, 2},
      {"Odd", kConfigBytes, 2},      {"Bare", kConfigEmpty, 0},       {"Hex", kConfigHexList, 3},
      {"Open", kConfigString, 0},    {"Empty", kConfigEmpty, 0},
  };
  for (const auto& f : forms) {
    const int i = c->Find("Menu_00", f.key);
    // Find answers with the line index plus one, and with zero or a negative number for a miss. A
    // miss must end the test here, since i - 1 would otherwise index outside the table.
    ASSERT_GT(i, 0) << f.key;
    EXPECT_EQ(c->line(i - 1).type, f.type) << f.key;
    EXPECT_EQ(c->line(i - 1).valueCount, f.count) << f.key;
  }
  EXPECT_STREQ(c->GetString("Menu_00", "Title"), "Main menu") << "the comment after the quote is dropped";
  float floats[2];
  c->GetFloatList("Menu_00", "Floats", floats, 2);
  EXPECT_EQ(floats[0], 1.0f);
  EXPECT_EQ(floats[1], 2.5f);
  std::int32_t ints[2];
  c->GetIntList("Menu_00", "Ints", ints, 2);
  EXPECT_EQ(ints[0], 10);
  EXPECT_EQ(ints[1], -20);
  std::uint8_t flags[3];
  c->GetBoolList("Menu_00", "Flags", flags, 3);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 1);
  c->GetBoolList("Menu_00", "Spaced", flags, 2);
  EXPECT_EQ(flags[1], 0) << "a space after the comma reads as No";
  std::uint8_t bytes[2];
  c->GetBytes("Menu_00", "Bytes", bytes, 2);
  EXPECT_EQ(bytes[0], 0x0A);
  EXPECT_EQ(bytes[1], 0xFF);
  c->GetBytes("Menu_00", "Letters", bytes, 2);
  EXPECT_EQ(bytes[0], 0x41);
  EXPECT_EQ(bytes[1], 0x42);
  // #ABC is read in pairs from the left: AB fills the first byte, and the C left over becomes
  // 0x0C, not 0xC0.
  c->GetBytes("Menu_00", "Odd", bytes, 2);
  EXPECT_EQ(bytes[1], 0x0C) << "a lone last digit";
  std::uint32_t hex[3];
  c->GetHexList("Menu_00", "Hex", hex, 3);
  EXPECT_EQ(hex[2], 0xFFu);
  EXPECT_STREQ(c->GetString("Menu_00", "Bare"), "");
  EXPECT_STREQ(c->GetString("Menu_00", "Open"), "no closing quote");
  EXPECT_STREQ(c->GetString("", "JustAWord"), "") << "a line without = has an empty key";
  EXPECT_GT(c->Find("Menu_00", ""), 0);
}

TEST_F(Config, FindAnswersInThreeForms) {
  auto c = LoadText(kMenu);
  EXPECT_EQ(c->Find("menu_00", "TITLE"), 4) << "line index + 1, without case";
  EXPECT_EQ(c->Find("MENU_00", ""), 3) << "the header itself";
  EXPECT_EQ(c->Find("Menu_00", "Missing"), ~15) << "the complement of the section's last line";
  EXPECT_EQ(c->Find("Menu_01", "Missing"), ~17);
  EXPECT_EQ(c->Find("NoSuchPage", "Title"), 0);
  EXPECT_EQ(c->Find("", "Loose"), 1) << "a key before any section is in the empty section";
}

TEST_F(Config, GettersCopyNoMoreThanTheCallerHasRoom) {
  auto c = LoadText(kMenu);
  // The sevens are markers: a word that still holds 7 after the call was not written.
  std::uint32_t color[2] = {7, 7};
  // Three hex values into room for one: the second word stays untouched.
  EXPECT_NE(c->GetHexList("Menu_00", "Hex", color, 1), nullptr);
  EXPECT_EQ(color[0], 1u);
  EXPECT_EQ(color[1], 7u);
  // Five bytes hold four characters and the terminator, so "Main menu" is cut to "Main".
  char small[5];
  c->GetString("Menu_00", "Title", small);
  EXPECT_STREQ(small, "Main");
  char kept[8] = "kept";
  EXPECT_STREQ(c->GetString("Menu_00", "Nothing", kept), "");
  EXPECT_STREQ(kept, "kept") << "a missing key leaves the destination alone";
  EXPECT_EQ(c->GetHexList("Menu_00", "Nothing", color, 2), nullptr);
  EXPECT_EQ(color[0], 1u);
  EXPECT_STREQ(c->GetString("Menu_00", "Ints", kept), "") << "numbers are no text";
}

TEST_F(Config, LongLinesAndFieldsAreCutAndThe257thLineIsNotRead) {
  std::string text =
      "[" + std::string(100, 'S') + "]\n" + std::string(100, 'K') + " = \"" + std::string(600, 'v') + "\"\n";
  for (int i = 0; i < 300; ++i) text += "K" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  auto c = LoadText(text);
  EXPECT_EQ(c->line_count(), kConfigMaxLines);
  const std::string section(63, 'S');
  EXPECT_STREQ(c->line(0).section, section.c_str());
  EXPECT_EQ(std::string(c->line(1).key), std::string(66, 'K'));
  EXPECT_EQ(std::string(c->GetString(section.c_str(), std::string(66, 'K').c_str())).size(), kConfigStringMax);
  EXPECT_GT(c->Find(section.c_str(), "K253"), 0);
  EXPECT_LT(c->Find(section.c_str(), "K254"), 0) << "past the 256th line";
}

TEST_F(Config, AMissingMemberGoesToTheErrorHook) {
  WritePak("language.pak", {{"OTHER.CFG", "[A]\n"}});
  Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
  ConfigFile c;
  EXPECT_EQ(c.Load("MENU.CFG"), -1);
  ASSERT_FALSE(testio::Recorder::errors.empty());
  EXPECT_EQ(testio::Recorder::errors[0].code, kIoOpenError);
  EXPECT_EQ(c.line_count(), 0);
}

TEST_F(Config, SettersAppendAndSaveWritesUnderEachSection) {
  auto c = LoadText("; top comment\n[A]   ; first\nName = \"x\"\nN = 1,2\n[B]\nF = 1.5\n");
  // The six loaded lines grow to ten: H adds one, Y adds two because section C needs a header as
  // well, and Z adds one to the existing [B], found without regard to case. Setting Name again
  // reuses its line.
  const std::uint32_t hex[] = {0x10, 0x2};
  c->SetHexList("A", "H", hex, 2);
  const std::uint8_t yes_no[] = {1, 0};
  c->SetBoolList("C", "Y", yes_no, 2);
  const std::uint8_t bytes[] = {0x0A, 0xFF, 0x41};
  c->SetBytes("b", "Z", bytes, 3);
  c->SetString("A", "Name", std::string(300, 'n').c_str());
  EXPECT_EQ(std::string(c->GetString("A", "Name")).size(), 127u);
  // Puts the short value back after the length check, since the expected file below contains it.
  c->SetString("A", "Name", "x");
  EXPECT_EQ(c->line_count(), 10);
  ASSERT_EQ(c->Save("out.cfg"), 0);
  // H was appended after the lines of [B] but is written under [A], so Save groups by section and
  // does not follow table order. The section comment comes after two tabs, and 1.5 is written with
  // three decimals.
  const std::string expected =
      "; top comment\n\n[A]\t\t;first\nName = \"x\"\nN = 1,2\nH = 0x10,0x2\n\n[B]\nF = 1.500\nZ = #0Aff41\n"
      "\n[C]\nY = Yes,No\n";
  EXPECT_EQ(ReadLoose("out.cfg"), expected);

  // What Save wrote reads back to the same values.
  WritePak("language.pak", {{"SAVED.CFG", expected}});
  (void)ClosePak(Paks.LanguagePak);
  // The archive has been rewritten under the same name, so a new handle is opened for the second
  // config to read the saved text.
  Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
  ConfigFile again;
  ASSERT_EQ(again.Load("SAVED.CFG"), 0);
  std::uint8_t got[3] = {};
  again.GetBytes("B", "Z", got, 3);
  EXPECT_EQ(got[2], 0x41);
  std::uint32_t h[2] = {};
  again.GetHexList("A", "H", h, 2);
  EXPECT_EQ(h[0], 0x10u);
  EXPECT_STREQ(again.GetString("A", "Name"), "x");
  // The name "*" stands for the name given to Load, so this writes SAVED.CFG as a loose file.
  EXPECT_EQ(again.Save("*"), 0);
  EXPECT_EQ(ReadLoose("SAVED.CFG"), expected);
  EXPECT_EQ(again.Save("no_such_dir/x.cfg"), -1);
}

TEST_F(Config, AppendsPastTheLastLineAreDropped) {
  std::string text;
  // Fills the table to its last line. A new key then has nowhere to go, while overwriting K5 needs
  // no extra line and may even turn its number into a string.
  for (int i = 0; i < kConfigMaxLines; ++i) text += "K" + std::to_string(i) + " = 1\n";
  auto c = LoadText(text);
  c->SetString("", "New", "v");
  EXPECT_EQ(c->line_count(), kConfigMaxLines);
  EXPECT_LT(c->Find("", "New"), 0);
  c->SetString("", "K5", "v");
  EXPECT_STREQ(c->GetString("", "K5"), "v") << "an existing key is overwritten";
}

int g_enumerated;
int CountAll(const char*, const char*, std::uint8_t, const void*, std::int32_t) { return ++g_enumerated, 1; }
// Returns 1 on the first call and 0 on the second. Zero tells Enumerate to stop, so the count
// stays at 2 although more entries match.
int StopAtSecond(const char*, const char*, std::uint8_t, const void*, std::int32_t) { return ++g_enumerated < 2; }

TEST_F(Config, DeleteSectionCommentAndEnumerate) {
  auto c = LoadText("[A]\nX = 1\nY = 2\n[B]\nX = 3\n; note\n");
  g_enumerated = 0;
  c->Enumerate(CountAll, "*", "*");
  // Two headers and three values make five; the "; note" line is not passed to the callback.
  EXPECT_EQ(g_enumerated, 5) << "headers and values, not comments";
  g_enumerated = 0;
  c->Enumerate(CountAll, "*", "x");
  EXPECT_EQ(g_enumerated, 2);
  g_enumerated = 0;
  c->Enumerate(StopAtSecond, "*", "*");
  EXPECT_EQ(g_enumerated, 2);

  // Deleting marks the line and keeps its place in the table, so [B] is still at index 3 below.
  // The key can still be looked up, but its first value reads as 0.
  c->Delete("A", "X");
  EXPECT_EQ(c->line(1).type, kConfigDeleted);
  EXPECT_EQ(c->GetIntList("A", "X", nullptr, 0)[0], 0) << "its values are cleared";
  c->SetSectionComment("b", "second");
  EXPECT_EQ(c->line(3).type, kConfigSection | kConfigHeaderComment);
  ASSERT_EQ(c->Save("s.cfg"), 0);
  EXPECT_EQ(ReadLoose("s.cfg"), "[A]\nY = 2\n\n\n[B]\t\t;second\nX = 3\n; note\n");
  c->Delete("A", "*");
  g_enumerated = 0;
  c->Enumerate(CountAll, "*", "*");
  // The "*" key takes the header of [A] along with its values, which leaves the [B] header and its
  // X.
  EXPECT_EQ(g_enumerated, 2);
  c->Delete("*", "*");
  g_enumerated = 0;
  c->Enumerate(CountAll, "*", "*");
  EXPECT_EQ(g_enumerated, 0);
  c->Close();
  EXPECT_TRUE(c->closed());
}

TEST(ConfigText, HelpersStayInBounds) {
  char out[6];
  ConfigFile::LeftPart(out, sizeof out, "abcdefgh", 3);
  EXPECT_STREQ(out, "abc");
  ConfigFile::LeftPart(out, sizeof out, "abcdefgh", 8);
  EXPECT_STREQ(out, "abcde");
  ConfigFile::RightPart(out, sizeof out, "abcdefgh", 3);
  EXPECT_STREQ(out, "fgh");
  char s[16] = "  a b  ";
  ConfigFile::Trim(s);
  EXPECT_STREQ(s, "a b");
  char d[16] = "abcdef";
  // Positions count from 1: three characters from position 2 remove "bcd". The next call asks for
  // ten from position 3, and the count is limited to what is left.
  ConfigFile::DeleteText(d, 2, 3);
  EXPECT_STREQ(d, "aef");
  ConfigFile::DeleteText(d, 3, 10);
  EXPECT_STREQ(d, "ae");
  char ins[8] = "abc";
  // "aXYZWbc" has seven characters and fills the eight bytes with its terminator. The following
  // insert therefore has no room for even one more, and the text is left whole instead of being
  // cut.
  ConfigFile::InsertText(ins, sizeof ins, 2, "XYZW");
  EXPECT_STREQ(ins, "aXYZWbc");
  ConfigFile::InsertText(ins, sizeof ins, 1, "Q");
  EXPECT_STREQ(ins, "aXYZWbc") << "no room: nothing inserted";
}

}  // namespace

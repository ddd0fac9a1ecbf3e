// The archive writer's rules and the pak tool's pack, list and cat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/pak.h"
#include "tools/content/pak_writer.h"

namespace fs = std::filesystem;

namespace {

// Tests the archive writer in memory first, then the pak tool as a separate process. The writer
// tests add members and compare the result and the error text, including the limits on name length
// and archive size. The tool tests write files into a scratch folder, run a command through the
// shell and compare its exit status, its output and the archive's raw bytes. One archive is laid
// out by hand, so reading is checked without relying on the writer.
TEST(PakWriter, RefusesNamesTheReaderCouldNotFind) {
  content::PakWriter w;
  EXPECT_TRUE(w.Add("dir\\Actor.txt", std::string("x")));
  // The first case collides with the member added above, as names are compared without regard to
  // case. The second has 24 letters, one more than the name accepted after the loop, and the
  // accented letter is two bytes outside ASCII.
  const struct {
    const char* name;
    const char* message;
  } refused[] = {
      {"DIR\\ACTOR.TXT", "duplicate member name \"DIR\\ACTOR.TXT\""},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "member name \"ABCDEFGHIJKLMNOPQRSTUVWX\" is longer than 23 characters"},
      {"caf\xC3\xA9.txt", "member name \"caf\xC3\xA9.txt\" is not printable ASCII"},
      {"", "empty member name"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(w.Add(r.name, std::string("y"))) << r.name;
    EXPECT_EQ(w.error(), r.message);
  }
  EXPECT_TRUE(w.Add("ABCDEFGHIJKLMNOPQRSTUVW", std::string("23 characters fit")));
  // Only the two accepted members count: a refused Add leaves nothing behind.
  EXPECT_EQ(w.size(), 2u);
  EXPECT_TRUE(content::PakWriter::IsTextByDefault("menu.cfg"));
  EXPECT_TRUE(content::PakWriter::IsTextByDefault("STRINGS.TXT"));
  EXPECT_FALSE(content::PakWriter::IsTextByDefault("A1.FNT"));
}

// Offsets and sizes are 32 bits: an archive that would pass the limit is
// refused, not written with its offsets cut.
TEST(PakWriter, RefusesAMemberThatTakesTheArchivePastItsLimit) {
  // The limit covers the header, two directory entries and 10 bytes of data, which 6 + 4 fill
  // exactly. The third member has no data, but its directory entry alone would pass the limit.
  const std::uint64_t two_members = kPakHeaderSize + 2 * kPakDirEntrySize;
  content::PakWriter w(two_members + 10);
  EXPECT_TRUE(w.Add("A.BIN", std::string(6, 'a')));
  EXPECT_TRUE(w.Add("B.BIN", std::string(4, 'b'))) << "exactly at the limit";
  EXPECT_FALSE(w.Add("C.BIN", std::string()));
  EXPECT_EQ(w.error(), "member \"C.BIN\" would take the archive past " + std::to_string(two_members + 10) +
                           " bytes, more than its 32-bit offsets can address");
  // The writer stays usable after a refusal and builds the archive of the two members it took.
  EXPECT_EQ(w.Build().size(), two_members + 10);
  EXPECT_EQ(content::kPakMaxArchiveSize, 0xFFFFFFFFu);
}

TEST(PakWriter, RefusesAnEmptyTextMember) {
  content::PakWriter w;
  // Without a value the extension decides whether a member is text; true or false overrides it. So
  // FORCED.DAT is refused when empty, and BINARY.TXT is accepted.
  const struct {
    const char* name;
    std::optional<bool> text;
    bool added;
  } cases[] = {
      {"EMPTY.TXT", std::nullopt, false}, {"EMPTY.CFG", std::nullopt, false}, {"FORCED.DAT", true, false},
      {"EMPTY.BIN", std::nullopt, true},  {"BINARY.TXT", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w.Add(c.name, std::string(), c.text), c.added) << c.name;
    if (!c.added) {
      EXPECT_EQ(w.error(),
                "text member \"" + std::string(c.name) + "\" is empty: the game cannot open an empty text member");
    }
  }
}

class PakToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. Tests within one process
    // reuse the path in turn, so it is emptied before each.
    dir_ = fs::temp_directory_path() / ("trx_paktool_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in" / "PIC");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the tool; returns its exit status and standard output.
  std::pair<int, std::string> Run(const std::string& args) {
    // Only standard output is kept, since the cat tests compare it byte for byte and a message
    // mixed in would break them.
    const fs::path out = dir_ / "stdout";
    const std::string cmd = std::string(PAK_TOOL) + " " + args + " > '" + out.string() + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return {WEXITSTATUS(status), Read(out)};
  }
  std::string P(const char* name) { return "'" + (dir_ / name).string() + "'"; }

  fs::path dir_;
};

TEST_F(PakToolTest, PackListAndCatRoundTripByteForByte) {
  std::string binary;
  // 31 is odd, so any 256 steps in a row pass through every byte value, zero and line ends
  // included.
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>(i * 31);
  // Mixed on purpose: CR LF line ends and no line end after EOF, so a tool that tidied either
  // would fail the comparison.
  const std::string text = "[LEVEL]\r\n; comment\r\nEND\r\nEOF";
  Write(dir_ / "in" / "PIC" / "id000.pic", binary);
  Write(dir_ / "in" / "level05.cfg", text);
  const std::string notes = "plain notes; kept as they are";
  Write(dir_ / "in" / "notes.dat", notes);

  EXPECT_EQ(Run("pack " + P("out.pak") + " " + P("in")).first, 0);
  const auto [list_rc, listing] = Run("list " + P("out.pak"));
  EXPECT_EQ(list_rc, 0);
  // The folder becomes part of the member name, in capitals and with a backslash: in/PIC/id000.pic
  // is listed as PIC\ID000.PIC after its size.
  EXPECT_NE(listing.find("5000 PIC\\ID000.PIC"), std::string::npos) << listing;
  EXPECT_NE(listing.find("LEVEL05.CFG"), std::string::npos);

  EXPECT_EQ(Run("cat " + P("out.pak") + " 'pic\\id000.pic'"), std::make_pair(0, binary));
  EXPECT_EQ(Run("cat " + P("out.pak") + " Level05.CFG"), std::make_pair(0, text)) << "text comes out plain";
  EXPECT_EQ(Run("cat " + P("out.pak") + " NOTES.DAT"), std::make_pair(0, notes));
  EXPECT_NE(Read(dir_ / "out.pak").find(notes), std::string::npos) << "a binary member is stored as it is";
  EXPECT_EQ(Read(dir_ / "out.pak").find("[LEVEL]"), std::string::npos) << "a text member is stored scrambled";

  // A list of files, one forced to text.
  EXPECT_EQ(Run("pack " + P("two.pak") + " --text notes.dat " + P("in/notes.dat") + " " + P("in/level05.cfg")).first,
            0);
  EXPECT_EQ(Run("cat --text " + P("two.pak") + " notes.dat"), std::make_pair(0, notes));
  EXPECT_EQ(Read(dir_ / "two.pak").find(notes), std::string::npos) << "forced to text: scrambled";
  EXPECT_EQ(Run("cat " + P("two.pak") + " missing.bin").first, 1);
}

TEST_F(PakToolTest, CatReadsAnArchiveWrittenByteByByte) {
  // Header, a directory of two entries, a binary member and a scrambled text
  // member holding "A 12\n3.5".
  const std::array<unsigned char, 16 + 64 + 3 + 8> bytes = {
      'P', 'A', 'K', 0,   2,   0, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0,    80,   0,    0,    0, 3, 0, 0, 0,
      'B', '.', 'B', 'I', 'N', 0, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,
      83,  0,   0,   0,   8,   0, 0, 0, 'T',  '.',  'T',  'X',  'T',  0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0,
      0,   0,   0,   0,   0,   0, 0, 0, 0x00, 0xFF, 0x7F, 0xbe, 0xf6, 0x58, 0x40, 0x55, 0x7e, 0x42, 0x86,
  };
  // The first directory entry gives offset 80, which is 16 bytes of header plus 64 of directory,
  // and size 3. The second gives 83, straight after it, and size 8.
  Write(dir_ / "hand.pak", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Run("cat " + P("hand.pak") + " b.bin"), std::make_pair(0, std::string("\x00\xFF\x7F", 3)));
  EXPECT_EQ(Run("cat " + P("hand.pak") + " t.txt"), std::make_pair(0, std::string("A 12\n3.5")));
  // A hostile member name is listed escaped, never sent to the terminal raw.
  std::string hostile(bytes.begin(), bytes.end());
  // Byte 24 is where the first member's name starts: 16 bytes of header, then 4 of offset and 4 of
  // size. The new name is also 5 bytes long, so nothing after it moves.
  hostile.replace(24, 5, std::string("B\x1B[J\xE9", 5));
  Write(dir_ / "hostile.pak", hostile);
  const auto [rc, listing] = Run("list " + P("hostile.pak"));
  EXPECT_EQ(rc, 0);
  EXPECT_NE(listing.find(" B\\x1B[J\\xE9\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find('\x1B'), std::string::npos);
}

TEST_F(PakToolTest, RefusedNamesFailThePack) {
  // Two separate files on a file system that tells case apart, but one name inside an archive.
  Write(dir_ / "in" / "a.bin", "1");
  Write(dir_ / "in" / "A.BIN", "2");
  EXPECT_EQ(Run("pack " + P("dup.pak") + " " + P("in")).first, 1) << "names that differ only in case";
  EXPECT_FALSE(fs::exists(dir_ / "dup.pak"));
  // With the duplicate gone, the empty text file is the only reason left for the second refusal.
  fs::remove(dir_ / "in" / "A.BIN");
  Write(dir_ / "in" / "EMPTY.TXT", "");
  EXPECT_EQ(Run("pack " + P("empty.pak") + " " + P("in")).first, 1) << "an empty text member";
  EXPECT_FALSE(fs::exists(dir_ / "empty.pak"));
}

}  // namespace

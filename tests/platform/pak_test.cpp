// Archives: the scramble, lookup, both member forms, the cache and corrupt files.
#include <array>
#include <cstring>

#include "platform/pak_scramble.h"
#include "support/io_fixture.h"

namespace {

using testio::HookCall;
using testio::Recorder;

// Checks the archive layer from the byte scramble up to whole archives. Most tests write an
// archive with WritePak, open it with OpenPak, reach members through OpenPakFile or LoadPakFile,
// and compare results, recorded hook calls and the shared Paks tables. Members opened with "t" are
// held in memory as text, while those opened with "" are read as streams; archives too can be
// streamed or held in memory, and both forms must behave alike. Damaged archives are put together
// byte by byte in RawPak, since a regular writer is no source of broken ones.
std::string Hex(const std::string& s) {
  std::string out;
  char b[3];
  // The unsigned type matters: a negative char would be widened to eight hex digits, of which the
  // three-byte buffer keeps just the first two.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// The string is taken by value and changed in place, so the caller keeps its plain text for
// comparison.
std::string Scrambled(std::string s) {
  pak_scramble::Scramble(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
  return s;
}

// Fixed results pin the stored format itself. The round-trip test below would also accept a
// different scramble, as long as its inverse matched, and existing archives would then become
// unreadable.
TEST(PakScramble, KnownVectors) {
  EXPECT_EQ(pak_scramble::InitialKey(8), 0xFF);
  EXPECT_EQ(pak_scramble::InitialKey(3), 0xE8);
  EXPECT_EQ(Hex(Scrambled("A 12\n3.5")), "bef65840557e4286");
  EXPECT_EQ(Hex(Scrambled("EOF")), "ad651a");
  EXPECT_EQ(Hex(Scrambled("[LEVEL]\r\nEND\r\n")), "dae0d420f63e00b3644a7c1fae50");
}

TEST(PakScramble, UnscrambleInvertsScrambleForEveryLength) {
  // The text starts empty and grows by one byte per round, so every length from 0 to 2000 is
  // tried.
  std::string plain;
  for (std::size_t n = 0; n <= 2000; ++n) {
    std::string s = Scrambled(plain);
    pak_scramble::Unscramble(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
    ASSERT_EQ(s, plain) << n;
    // The bytes begin 11, 48, 85. Because 37 is odd, the first 256 of them take every byte value
    // once.
    plain += static_cast<char>((n * 37 + 11) & 0xFF);
  }
}

class PakTest : public testio::IoTest {
 protected:
  // Opens in the stream form; tests that compare both forms call OpenPak with their own flags.
  int Open(const char* file = "t.pak") { return OpenPak(file, kPakStreamFlags); }
};

TEST_F(PakTest, BinaryAndTextMembersRoundTripInBothArchiveForms) {
  // 70000 bytes are more than one chunk of 65536, so the load has to join two reads correctly.
  std::string binary(70000, 0);
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  WritePak("t.pak", {{"DATA.BIN", binary}, {"Script.cfg", "[LEVEL]\r\nEND\r\n"}});
  for (std::int32_t flags : {kPakStreamFlags, kPakInMemory}) {
    const int pak = OpenPak("T.PAK", flags);
    ASSERT_GE(pak, 0) << flags;
    // The target is filled with 1 beforehand, so bytes the load failed to write would show up in
    // the comparison.
    std::string got(binary.size(), 1);
    // The fourth argument 0 asks for the whole member, and the last one states the room at the
    // destination.
    EXPECT_EQ(LoadPakFile(pak, "data.bin", got.data(), 0, false, got.size()), static_cast<int>(binary.size()));
    EXPECT_EQ(got, binary);
    const int h = OpenPakFile(pak, "script.CFG", "t");
    ASSERT_GE(h, 0);
    // The string is built from the buffer and the stored size, so the check does not depend on a
    // terminator and would notice a wrong size.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Paks.PakFiles[h].buffer), Paks.PakFiles[h].size),
              "[LEVEL]\r\nEND\r\n");
    EXPECT_STREQ(Paks.PakFiles[h].name, "SCRIPT.CFG");
    (void)ClosePakFile(h);
    EXPECT_EQ(ClosePak(pak), 0);
  }
  EXPECT_TRUE(Recorder::errors.empty());
}

// A request is folded to upper case and each pair of slashes becomes one. Thus "a///b" turns into
// "A//B", and a stored name with a double slash can be reached only by asking with three.
// Backslashes stay as they are.
TEST_F(PakTest, LookupUpperCasesAndCollapsesDoubleSlashes) {
  WritePak("t.pak", {{"A/B.TXT", "1"}, {"A//B", "2"}, {"PIC\\ID000.PIC", "3"}});
  const int pak = Open();
  const struct {
    const char* request;
    const char* found;
  } cases[] = {
      {"a//b.txt", "A/B.TXT"}, {"a/b.txt", "A/B.TXT"}, {"a///b", "A//B"}, {"Pic\\id000.pic", "PIC\\ID000.PIC"}};
  for (const auto& c : cases) {
    const int h = OpenPakFile(pak, c.request, "");
    ASSERT_GE(h, 0) << c.request;
    EXPECT_STREQ(Paks.PakFiles[h].name, c.found);
    (void)ClosePakFile(h);
  }
  EXPECT_EQ(PakFileExists(pak, "a//b"), 0) << "a//b collapses to A/B, which is not there";
  EXPECT_TRUE(Recorder::errors.empty());
}

TEST_F(PakTest, MissesAreSilentOnlyForTheProbe) {
  WritePak("t.pak", {{"ONE.BIN", "1"}, {"ONE.TXT", "1"}});
  const int pak = Open();
  // The mode "*" is the silent probe, and PakFileExists is just as quiet. The same miss with an
  // ordinary mode raises the hook, with the name as the caller wrote it.
  EXPECT_EQ(OpenPakFile(pak, "two.bin", "*"), kIoOpenError);
  EXPECT_EQ(PakFileExists(pak, "two.bin"), 0);
  EXPECT_EQ(PakFileExists(pak, "one.bin"), 1);
  EXPECT_TRUE(Recorder::errors.empty());
  EXPECT_EQ(OpenPakFile(pak, "two.bin", ""), kIoOpenError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-3, "two.bin"}}));
  Recorder::Reset();
  EXPECT_EQ(OpenPakFile(pak, "two.txt", "t"), kIoOpenError);
  // Only the first report of a failed text open is pinned; further ones are tolerated here.
  ASSERT_FALSE(Recorder::errors.empty());
  EXPECT_EQ(Recorder::errors.front(), (HookCall{-3, "two.txt"}));
  Recorder::Reset();
  EXPECT_EQ(OpenPakFile(pak, std::string(40, 'X').c_str(), ""), kIoOpenError) << "too long to be stored";
  EXPECT_EQ(Recorder::errors.size(), 1u);
}

TEST_F(PakTest, TheFastPathComparesTheLastHitAndTheEntryAfterIt) {
  WritePak("t.pak", {{"M0", "a"}, {"M1", "b"}, {"M2", "c"}, {"M3", "d"}});
  const int pak = Open();
  // Resetting the counter before each lookup makes the result the cost of that lookup alone. The
  // lookups depend on each other, because each hit is remembered as the start for the next.
  auto comparisons = [&](const char* name) {
    Paks.PakNameComparisons = 0;
    const int h = OpenPakFile(pak, name, "");
    EXPECT_GE(h, 0) << name;
    (void)ClosePakFile(h);
    return Paks.PakNameComparisons;
  };
  EXPECT_EQ(comparisons("M3"), 4u) << "first lookup after open scans (last entry)";
  EXPECT_EQ(comparisons("M3"), 4u) << "the last entry as last hit scans from 0";
  // The previous hit M3 is the last entry, so the search starts from the front and meets M0 and
  // then M1. After that the remembered entry is M1: asking for it again costs one comparison, and
  // M2 costs two, M1 first and then its successor.
  EXPECT_EQ(comparisons("M1"), 2u);
  EXPECT_EQ(comparisons("M1"), 1u) << "again: one comparison";
  EXPECT_EQ(comparisons("M2"), 2u) << "the next one: two";
  (void)ClosePak(pak);
  // Opening anew forgets the last hit, so entry 0 is tried first and M0 costs one comparison.
  const int again = Open();
  Paks.PakNameComparisons = 0;
  const int h = OpenPakFile(again, "M0", "");
  EXPECT_GE(h, 0);
  EXPECT_EQ(Paks.PakNameComparisons, 1u) << "first lookup after open finds entry 0";
}

TEST_F(PakTest, SmallTextMembersComeFromTheCache) {
  // The size equals the cache size exactly, the smallest text that must not be cached.
  const std::string big(kPakCacheSize, 'b');
  WritePak("t.pak", {{"SMALL.TXT", "small text"}, {"BIG.TXT", big}});
  const int pak = Open();
  auto loads = [&](const char* name) {
    Recorder::progress.clear();
    const int h = OpenPakFile(pak, name, "t");
    EXPECT_GE(h, 0);
    // The text is copied before the member is closed, because the buffer belongs to the open
    // member.
    const std::string text(reinterpret_cast<char*>(Paks.PakFiles[h].buffer), Paks.PakFiles[h].size);
    (void)ClosePakFile(h);
    int n = 0;
    // Each load starts with a progress report of 0 bytes done, so counting those tells how often
    // the archive was really read. A text served from the cache gives 0.
    for (const auto& p : Recorder::progress) n += p.done == 0;
    return std::make_pair(n, text);
  };
  EXPECT_EQ(loads("small.txt"), std::make_pair(1, std::string("small text")));
  EXPECT_EQ(loads("SMALL.TXT"), std::make_pair(0, std::string("small text")));
  EXPECT_EQ(loads("big.txt").first, 1);
  EXPECT_EQ(loads("big.txt"), std::make_pair(1, big)) << "16,384 bytes are not cached";
}

TEST_F(PakTest, EmptyMembersAndReadsAtTheEnd) {
  WritePak("t.pak", {{"EMPTY.BIN", ""}, {"EMPTY.TXT", ""}, {"FOUR.BIN", "abcd"}});
  const int pak = Open();
  char buf[8];
  // An empty binary member can be opened, but loading it runs into the end at once. The hook gets
  // -7 while the caller gets kIoReadError.
  EXPECT_EQ(LoadPakFile(pak, "empty.bin", buf, 0, false, sizeof buf), kIoReadError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-7, "EMPTY.BIN"}}));
  Recorder::Reset();
  Recorder::error_answers = {1, 1};
  EXPECT_EQ(OpenPakFile(pak, "empty.txt", "t"), kIoOpenError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-3, "EMPTY.TXT"}})) << "answer ignored";

  Recorder::Reset();
  const int h = OpenPakFile(pak, "four.bin", "");
  EXPECT_EQ(ReadPakFile(h, buf, 4), 0);
  // A read that starts at the end is an end-of-file error. One that starts earlier but asks for
  // too much, like the four bytes from position 1 further down, is a read error.
  EXPECT_EQ(ReadPakFile(h, buf, 1), kIoEofError);
  EXPECT_EQ(SeekPakFile(h, 1, 0), 0);
  EXPECT_EQ(ReadPakFile(h, buf, 4), kIoReadError) << "never past the member";
  // The member has four bytes, so 4 would be the last valid position. The report for this seek
  // names the archive, not the member.
  EXPECT_EQ(SeekPakFile(h, 5, 0), kIoSeekError);
  // Neither the failed read nor the failed seek moved the stream from 1. Text members differ: they
  // go back to 0 after a bad seek.
  EXPECT_EQ(Paks.PakFiles[h].streamPosition, 1u) << "the stream form keeps its position";
  // Only three bytes of room are declared for a member of four, so the load is refused instead of
  // being cut short.
  EXPECT_EQ(LoadPakFile(pak, "four.bin", buf, 0, false, 3), kIoFormatError) << "does not fit";
  EXPECT_EQ(Recorder::errors,
            (std::vector<HookCall>{{-7, "FOUR.BIN"}, {-1, "FOUR.BIN"}, {-2, "t.pak"}, {-9, "FOUR.BIN"}}));
}

TEST_F(PakTest, HandleChecks) {
  WritePak("t.pak", {{"A.TXT", "word"}, {"B.BIN", "xy"}});
  // With a bad archive handle the report carries the requested member name; the calls in the table
  // below report a function name instead.
  EXPECT_EQ(OpenPakFile(-1, "a.txt", "t"), kIoOpenError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-6, "a.txt"}}));
  const struct {
    int (*call)();
    int result;
    const char* text;
  } cases[] = {
      {[] { return ClosePakFile(40); }, -6, "ClosePakFile"},
      {[] { return ClosePakFile(-1); }, -6, "ClosePakFile"},
      {[] { return SeekPakFile(-3, 0, 0); }, -6, "SeekPakFile"},
      {[] { return ReadPakFile(7, nullptr, 1); }, -6, "ReadPakFile"},
      {[] { return EofPakFile(40, 1); }, -6, "EofPakFile"},
      {[] { return ClosePak(3); }, -6, "in ClosePak"},
      {[] { return ClosePak(-1); }, -6, "in ClosePak"},
  };
  for (const auto& c : cases) {
    Recorder::Reset();
    // A retry is offered, but a bad handle cannot improve, so one report is all that may appear.
    Recorder::error_answers = {1};
    EXPECT_EQ(c.call(), c.result) << c.text;
    EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-6, c.text}}));
  }

  Recorder::Reset();
  const int pak = Open();
  const int text = OpenPakFile(pak, "a.txt", "t");
  const int stream = OpenPakFile(pak, "b.bin", "");
  ASSERT_GE(text, 0);
  ASSERT_GE(stream, 0);
  // Closing an archive also closes its members, in memory or streamed. A handle kept by a caller
  // is then a free slot, and using it gives a handle error instead of reading from a closed
  // archive.
  EXPECT_EQ(ClosePak(pak), 0);
  EXPECT_EQ(Paks.PakFiles[text].mode, 0u);
  EXPECT_EQ(ReadPakFile(stream, nullptr, 1), kIoHandleError) << "members of a closed archive are free";
}

TEST_F(PakTest, StreamReadsNeedADestinationAndLoadsGoByChunks) {
  // 65546 bytes make one full chunk and a rest of ten, hence progress reports at 0, 65536 and
  // 65546.
  const std::string data(65536 + 10, 'q');
  WritePak("t.pak", {{"B.BIN", "xyz"}, {"BIG.BIN", data}});
  const int pak = Open();
  const int h = OpenPakFile(pak, "b.bin", "");
  ASSERT_GE(h, 0);
  Recorder::error_answers = {1};
  EXPECT_EQ(ReadPakFile(h, nullptr, 0), 0) << "a count of 0 needs no destination";
  // Unlike in the plain file layer, where this is a handle error, a missing destination is
  // reported as a format error. The misspelt text is compared literally.
  EXPECT_EQ(ReadPakFile(h, nullptr, 1), kIoFormatError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-9, "READ ADRESS ERROR"}})) << "answer ignored";
  (void)ClosePakFile(h);

  Recorder::Reset();
  std::string got(data.size(), 0);
  EXPECT_EQ(LoadPakFile(pak, "big.bin", got.data(), 0, false, got.size()), static_cast<int>(data.size()));
  const auto n = static_cast<std::uint32_t>(data.size());
  EXPECT_EQ(Recorder::progress,
            (std::vector<testio::ProgressCall>{{"BIG.BIN", 0, n}, {"BIG.BIN", 65536, n}, {"BIG.BIN", n, n}}));

  Recorder::Reset();
  // Answering the second report with -1 stops the load after the first chunk.
  Recorder::progress_answers = {0, -1};
  EXPECT_EQ(LoadPakFile(pak, "big.bin", got.data(), 0, false, got.size()), kIoFormatError);
  EXPECT_TRUE(Recorder::errors.empty()) << "an aborted load raises no box";

  char part[8] = {};
  // Kept open, the load returns a member handle that remembers the destination and its room. Three
  // bytes in steps of two arrive as 2 and 1, and then 0.
  const int kept = LoadPakFile(pak, "b.bin", part, 0, true, sizeof part);
  ASSERT_GE(kept, 0);
  EXPECT_EQ(ChkLoadPakFile(kept, 2), 2);
  EXPECT_EQ(ChkLoadPakFile(kept, 2), 1);
  EXPECT_EQ(ChkLoadPakFile(kept, 2), 0);
  EXPECT_STREQ(part, "xyz");
  EXPECT_EQ(Paks.PakFiles[kept].mode, 0u) << "complete: closed";
}

TEST_F(PakTest, TextSeeksRewindWhenOutOfRange) {
  WritePak("t.pak", {{"A.TXT", "0123456789"}});
  const int h = OpenPakFile(Open(), "a.txt", "t");
  EXPECT_EQ(SeekPakFile(h, 10, 0), 0);
  EXPECT_EQ(EofPakFile(h, 1), 1);
  // The seek to 10, the end, was allowed. Going back four gives 6, where text remains, and the
  // next step leads to 7; the refused seek to 11 then rewinds to 0.
  EXPECT_EQ(SeekPakFile(h, -4, 1), 0);
  EXPECT_EQ(EofPakFile(h, 0), 0);
  EXPECT_EQ(SeekPakFile(h, 1, 1), 0);
  EXPECT_EQ(SeekPakFile(h, 11, 0), kIoSeekError);
  EXPECT_EQ(Paks.PakFiles[h].memoryPosition, 0u);
}

TEST_F(PakTest, ArchivesInsideArchives) {
  content::PakWriter inner;
  ASSERT_TRUE(inner.Add("IN.BIN", std::string("inner")));
  const auto bytes = inner.Build();
  content::PakWriter outer;
  ASSERT_TRUE(outer.Add("INNER.PAK", std::span(bytes)));
  ASSERT_TRUE(outer.Write("t.pak"));
  // The inner archive gets an archive handle of its own, so its members are loaded in the same way
  // as those of an archive from disk.
  const int nested = OpenPakFromPak(Open(), "inner.pak");
  ASSERT_GE(nested, 0);
  char buf[5];
  EXPECT_EQ(LoadPakFile(nested, "in.bin", buf, 0, false, sizeof buf), 5);
  // The buffer has exactly five bytes and no terminator, so the length is given explicitly.
  EXPECT_EQ(std::string(buf, 5), "inner");
}

// Archives written byte by byte, each broken in one way.
std::vector<std::uint8_t> RawPak(std::uint32_t count, std::vector<std::array<std::uint32_t, 2>> entries,
                                 const char* name = "M.BIN", std::size_t pad = 8) {
  // The layout is a 16-byte header of magic, count and zeros, followed by 32-byte entries of
  // offset, size and a 24-byte name. With one entry the data starts at 16 + 32 = 48, the offset
  // used by the valid rows. The count is written as given, even if it disagrees with the entries.
  std::vector<std::uint8_t> out = {'P', 'A', 'K', 0};
  auto u32 = [&](std::uint32_t v) {
    // Numbers are stored low byte first: 0x08000000 becomes 00 00 00 08.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  u32(count);
  out.resize(16, 0);
  for (const auto& e : entries) {
    u32(e[0]);
    u32(e[1]);
    char n[24] = {};
    // At most 24 bytes are copied. Shorter names keep zeros behind them, while a name of 24 or
    // more fills the field and leaves no terminator.
    std::memcpy(n, name, std::min<std::size_t>(std::strlen(name), 24));
    out.insert(out.end(), n, n + 24);
  }
  // The padding serves as member data. With the default of eight bytes a one-entry archive is 56
  // bytes long, so offset 48 with size 4 fits.
  out.resize(out.size() + pad, 'z');
  return out;
}

TEST_F(PakTest, CorruptArchivesFailCleanly) {
  // Both count rows test the size arithmetic. At 32 bytes per entry, 0x08000000 entries take 2^32
  // bytes, which is 0 in 32 bits, and 0x80000001 entries come to 32, which would seem to fit. The
  // ten-byte file ends inside the 16-byte header.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int open_result;
    int code;
  } cases[] = {
      {"bad magic", {'P', 'A', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, -4},
      {"10-byte file", {'P', 'A', 'K', 0, 1, 0, 0, 0, 0, 0}, -1, -4},
      {"count past the end", RawPak(0x08000000, {{48, 4}}), -1, -4},
      {"count overflowing 32 bits", RawPak(0x80000001u, {{48, 4}}), -1, -4},
  };
  for (const auto& c : cases) {
    for (std::int32_t flags : {kPakStreamFlags, kPakInMemory}) {
      Recorder::Reset();
      WriteBytes("bad.pak", c.bytes);
      EXPECT_EQ(OpenPak("bad.pak", flags), c.open_result) << c.what;
      ASSERT_FALSE(Recorder::errors.empty()) << c.what;
      EXPECT_EQ(Recorder::errors.back(), (HookCall{c.code, "bad.pak"})) << c.what;
    }
  }
  // A record whose header still began with "P" would count as an open archive, so a failed open
  // must not leave one behind.
  for (int i = 0; i < kPakArchiveCount; ++i) EXPECT_NE(Paks.PakArchives[i].header[0], 'P') << "no record left in use";

  // Entries past the end of the file, and a name without its terminator.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* request;
    int code;
  } members[] = {
      {"entry past the end", RawPak(1, {{48, 100}}), "M.BIN", -1},
      {"offset past the end", RawPak(1, {{0x7FFFFFF0, 4}}), "M.BIN", -1},
      {"offset 0 is no member", RawPak(1, {{0, 4}}), "M.BIN", -3},
      {"name without terminator", RawPak(1, {{48, 4}}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTUVW", -3},
  };
  for (const auto& m : members) {
    for (std::int32_t flags : {kPakStreamFlags, kPakInMemory}) {
      // The rounds do not close their archives, so the tables are renewed to keep one case from
      // affecting the next.
      RenewPaks();
      Recorder::Reset();
      WriteBytes("bad.pak", m.bytes);
      const int pak = OpenPak("bad.pak", flags);
      ASSERT_GE(pak, 0) << m.what;
      EXPECT_EQ(PakFileExists(pak, m.request), 0) << m.what;
      EXPECT_TRUE(Recorder::errors.empty()) << m.what << ": a probe never reports";
      char buf[128];
      EXPECT_EQ(LoadPakFile(pak, m.request, buf, 0, false, sizeof buf), kIoOpenError) << m.what;
      ASSERT_FALSE(Recorder::errors.empty()) << m.what;
      // Only the first report is compared, as it names the cause; later ones are left open.
      EXPECT_EQ(Recorder::errors.front().code, m.code) << m.what;
    }
  }

  // A retry answer reads a refused archive again, in both forms.
  for (std::int32_t flags : {kPakStreamFlags, kPakInMemory}) {
    RenewPaks();
    Recorder::Reset();
    WriteBytes("bad.pak", std::string("PAX\0garbage-bytes"));
    Recorder::error_answers = {1};
    // The callback replaces the bad file with a proper archive while the error is being reported.
    // The retry can succeed only if it reads the file again from the start, and exactly one report
    // must remain.
    Recorder::on_error = [] { WritePak("bad.pak", {{"M.BIN", "m"}}); };
    EXPECT_GE(OpenPak("bad.pak", flags), 0) << flags;
    EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-4, "bad.pak"}})) << flags;
  }

  RenewPaks();
  // With a count of 0 and no padding the file is just its 16-byte header, the shortest archive
  // that is accepted.
  WriteBytes("empty.pak", RawPak(0, {}, "", 0));
  EXPECT_GE(OpenPak("empty.pak", kPakStreamFlags), 0) << "an empty directory is a valid archive";
}

// Opening the same file again gives a new record each time, numbered in order, until the table is
// full. The open after that fails with -4, and closing all of them makes handle 0 available again.
TEST_F(PakTest, ATableOfTenArchives) {
  WritePak("t.pak", {{"A.BIN", "a"}});
  for (int i = 0; i < kPakArchiveCount; ++i) ASSERT_EQ(Open(), i);
  EXPECT_EQ(Open(), kIoOpenPakError);
  EXPECT_EQ(Recorder::errors, (std::vector<HookCall>{{-4, "t.pak"}}));
  CloseAllPaks();
  EXPECT_EQ(Open(), 0);
}

}  // namespace

// The token reader over text members and memory file slots.
#include <cstring>

#include "platform/token_reader.h"
#include "support/io_fixture.h"

namespace {

// Feeds short texts to the scanner and checks three things: what it stores, whether it returns 0
// or -1, and where it leaves the read position. Each text becomes a member of a pak written on the
// spot, opened as text and read with scanf-like formats; the last test reads a memory file slot
// through the twin functions instead. The position matters because a word also consumes the
// delimiters after it, and much of the behaviour at line ends and at the end of the text follows
// from that.
class TokenTest : public testio::IoTest {
 protected:
  // Opens a text member holding exactly `text`.
  int Member(const std::string& text) {
    const std::string name = "M" + std::to_string(count_++) + ".TXT";
    members_.push_back({name, text});
    // The pak table is renewed and t.pak rewritten with every member so far, so the tests finish
    // with one handle before they ask for the next.
    RenewPaks();
    WritePak("t.pak", members_);
    const int pak = OpenPak("t.pak", kPakStreamFlags);
    EXPECT_GE(pak, 0);
    return OpenPakFile(pak, name.c_str(), "t");
  }
  std::uint32_t Pos(int h) { return Paks.PakFiles[h].memoryPosition; }

  int count_ = 0;
  std::vector<std::pair<std::string, std::string>> members_;
};

TEST_F(TokenTest, WordsAndNumbersFlowAcrossLines) {
  int h = Member("A 12\n3.5");
  char word[16];
  int n = 0;
  float f = 0;
  EXPECT_EQ(ScanPakFile(h, "%s %d %f", word, &n, &f), 0);
  EXPECT_STREQ(word, "A");
  EXPECT_EQ(n, 12);
  EXPECT_FLOAT_EQ(f, 3.5f);
  EXPECT_EQ(ScanPakFile(h, "%s", word), -1);

  h = Member("KEY\n\n  7 0x1F ff -3 12abc");
  unsigned x = 0, y = 0;
  int m = 0, k = 0;
  // Hex is read with or without its 0x prefix, and blank lines count as plain delimiters between
  // words.
  EXPECT_EQ(ScanPakFile(h, "%S%d%X%x%d%lD", word, &n, &x, &y, &m, &k), 0) << "letters in either case";
  EXPECT_STREQ(word, "KEY");
  EXPECT_EQ(n, 7);
  EXPECT_EQ(x, 0x1Fu);
  EXPECT_EQ(y, 0xFFu);
  EXPECT_EQ(m, -3);
  EXPECT_EQ(k, 12) << "a number stops where its digits do";
}

TEST_F(TokenTest, NumberWordsAreCutAt32CharactersAndBadWordsLeaveTheTarget) {
  const std::string digits40 = "1234567890123456789012345678901234567890";
  int h = Member(digits40 + " end");
  int n = 0;
  char rest[16];
  ScanPakFile(h, "%d %s", &n, rest);
  // The first word takes digits 1 to 32, so the rest starts at the 33rd, a 3.
  EXPECT_STREQ(rest, "34567890") << "the other 8 characters are the next word";

  h = Member("abc 4.5x zz");
  n = 77;
  float f = 1.0f;
  unsigned u = 5;
  // Words that hold no number still count as read: the result is 0, and n and u keep their old
  // values while 4.5x gives 4.5.
  EXPECT_EQ(ScanPakFile(h, "%d%f%x", &n, &f, &u), 0);
  EXPECT_EQ(n, 77);
  EXPECT_FLOAT_EQ(f, 4.5f);
  EXPECT_EQ(u, 5u);

  h = Member("4294967297 -2147483649");
  int a = 0, b = 0;
  ScanPakFile(h, "%d %d", &a, &b);
  // 4294967297 is 2^32 + 1 and leaves 1; -2147483649 is one below the smallest int and comes round
  // to the largest.
  EXPECT_EQ(a, 1) << "values wrap at 32 bits";
  EXPECT_EQ(b, 2147483647);
}

TEST_F(TokenTest, UnknownLettersTakeNoArgument) {
  const int h = Member("5 6");
  int a = 0, b = 0;
  EXPECT_EQ(ScanPakFile(h, "%i%5d%% %d", &a, &b), 0) << "%i, %5 and %% read nothing";
  EXPECT_EQ(a, 5) << "the first %d after them reads the first word";
  EXPECT_EQ(b, 0);
  // The 5 and the space after it are consumed, so the position is at the 6; b had no conversion
  // left to fill it.
  EXPECT_EQ(Pos(h), 2u);
}

TEST_F(TokenTest, RestOfLineKeepsSpacesAndCharactersAreTakenAsTheyCome) {
  int h = Member("  two words\r\nx");
  char line[32];
  EXPECT_EQ(ScanPakFile(h, "%ls", line), 0);
  EXPECT_STREQ(line, "  two words");
  // Eleven characters of text plus CR and LF make 13; neither line-end character is stored.
  EXPECT_EQ(Pos(h), 13u) << "at the x";

  h = Member(" \nz");
  char c1[2], c2[2], c3[2];
  ScanPakFile(h, "%c%c%c", c1, c2, c3);
  EXPECT_STREQ(c1, " ");
  EXPECT_STREQ(c2, "\n");
  EXPECT_STREQ(c3, "z");
}

TEST_F(TokenTest, OnlyDelimitersLeftGiveEmptyResultsThenTheEnd) {
  const int h = Member("w \r\n\t ");
  char a[8], b[8] = "old", c[2] = "q";
  int n = 9;
  EXPECT_EQ(ScanPakFile(h, "%s", a), 0);
  EXPECT_EQ(Pos(h), 6u);
  EXPECT_EQ(ScanPakFile(h, "%s", a), -1) << "the end was reached by the trailing skip";

  const int h2 = Member("w   ");
  // Set by hand, because reading the w would also have skipped the spaces. The scan now starts
  // with only delimiters ahead: it still returns 0, empties the strings and leaves the number
  // alone, and only the next scan reports the end.
  Paks.PakFiles[h2].memoryPosition = 1;
  EXPECT_EQ(ScanPakFile(h2, "%s%d%c", b, &n, c), 0);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(n, 9);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(ScanPakFile(h2, "%s", b), -1);
}

TEST_F(TokenTest, ALineFeedInTheFormatSkipsALine) {
  int h = Member("first\nsecond line\nthird");
  char w[16];
  ScanPakFile(h, "%s\n%s", w, w);
  EXPECT_STREQ(w, "third") << "the word ended its line, so the LF skips the whole next one";

  h = Member("first rest of line\nsecond");
  // Here a space ended the word, so the LF skips just the rest of the same line.
  ScanPakFile(h, "%s\n%s", w, w);
  EXPECT_STREQ(w, "second");
}

TEST_F(TokenTest, LongTokensAreStoredCutAndStayAligned) {
  const int h = Member("ABCDEFGHIJ 42 a-long-line-of-text\nnext");
  char small[4];
  int n = 0;
  char line[6];
  char next[8];
  // No sizes are passed, so each array's own length sets the limit, terminator included: 3
  // characters fit in small and 5 in line. The cut-off remainder is still consumed, otherwise %d
  // would meet DEFGHIJ instead of 42.
  EXPECT_EQ(ScanPakFile(h, "%s %d %ls %s", small, &n, line, next), 0);
  EXPECT_STREQ(small, "ABC");
  EXPECT_EQ(n, 42);
  EXPECT_STREQ(line, "a-lon");
  EXPECT_STREQ(next, "next");
}

TEST_F(TokenTest, WideWordsCountUnits) {
  const std::u16string text = u"ab cd";
  // The member holds the raw 16-bit units, 10 bytes for 5 characters.
  const int h = Member(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  std::uint16_t w1[8], w2[2];
  EXPECT_EQ(ScanPakFile(h, "%w %lw", w1, w2), 0);
  EXPECT_EQ(w1[0], u'a');
  EXPECT_EQ(w1[1], u'b');
  EXPECT_EQ(w1[2], 0);
  EXPECT_EQ(w2[0], u'c') << "cut to the capacity";
  EXPECT_EQ(w2[1], 0);
  EXPECT_EQ(Pos(h), 5u) << "the position counts 16-bit units";
}

TEST_F(TokenTest, WrongArgumentsAndBadHandlesStoreNothing) {
  const int h = Member("word 5");
  float f = 2.0f;
  int n = 0;
  EXPECT_EQ(ScanPakFile(h, "%d %d", &f, &n), 0) << "a float for %d is skipped, its word consumed";
  EXPECT_FLOAT_EQ(f, 2.0f);
  EXPECT_EQ(n, 5);
  char w[4] = "x";
  EXPECT_EQ(ScanPakFile(-1, "%s", w), -1);
  EXPECT_EQ(ScanPakFile(39, "%s", w), -1);
  EXPECT_STREQ(w, "x");
  EXPECT_TRUE(testio::Recorder::errors.empty());
}

TEST_F(TokenTest, CommentSkippingStopsAtItsOwnLine) {
  const int h = Member("; two words\n;one\nKEEP ;last");
  char w[16];
  bool crossed = false;
  // crossed tells whether the delimiters skipped after the token included a line end. After the
  // lone ; it is false and the rest of the line must go; after ;one it is true, and skipping again
  // would lose KEEP.
  ScanPakToken(h, w, sizeof w, 0, TokenDelims::Word, &crossed);
  EXPECT_STREQ(w, ";");
  EXPECT_FALSE(crossed);
  SkipRestOfLine(h, crossed);
  ScanPakToken(h, w, sizeof w, 0, TokenDelims::Word, &crossed);
  EXPECT_STREQ(w, ";one");
  EXPECT_TRUE(crossed);
  SkipRestOfLine(h, crossed);
  EXPECT_EQ(ScanPakFile(h, "%s", w), 0);
  EXPECT_STREQ(w, "KEEP") << "the line after a one-word comment is kept";
  ScanPakToken(h, w, sizeof w, 0, TokenDelims::Word, &crossed);
  SkipRestOfLine(h, crossed);
  EXPECT_EQ(ScanPakFile(h, "%s", w), -1) << "a comment on the last line ends the text";
}

TEST_F(TokenTest, TheFileSlotTwinReadsAMemorySlot) {
  WriteBytes("x.map", " 0001:00000010 Name 00401010\n");
  const int h = OpenFile("x.map", "t");
  ASSERT_GE(h, 0);
  char a[16], b[16];
  unsigned addr = 0;
  EXPECT_EQ(ScanFile(h, "%s %s %x", a, b, &addr), 0);
  EXPECT_STREQ(a, "0001:00000010");
  EXPECT_STREQ(b, "Name");
  EXPECT_EQ(addr, 0x401010u);
  // The skip after the address already took the final line feed, so nothing is left to read.
  EXPECT_EQ(ScanFile(h, "%s", a), -1);
  char t[8];
  ScanToken(h, t, sizeof t, 0, TokenDelims::Word);
  EXPECT_STREQ(t, "");
  (void)CloseFile(h);
}

}  // namespace

// strings.txt into the text table, the language tables and upper-casing in code pages.
#include "graphics/localised_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/gdi_text.h"
#include "os/fonts.h"
#include "os/null/null_fonts.h"
#include "os/text.h"
#include "support/io_fixture.h"

namespace {

// The text table, the language and the fake fonts are shared by the whole program. Set-up
// therefore starts from renewed defaults, and tear-down releases the fonts and renews the text
// before the base fixture closes.
class StringTable : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    // The program runs no reset between tests: the fake fonts start as found.
    os::null::SetFakeFontMissing(false);
    RenewLocalisedText();
  }
  void TearDown() override {
    FreeGdiText();
    RenewLocalisedText();
    testio::IoTest::TearDown();
  }
  // Packs the text as strings.txt and loads it the way the program does. The pak stays open in
  // Paks.LanguagePak, so a test that loads repeatedly closes it itself. A failed assertion here
  // leaves Load but does not stop the calling test.
  void Load(const std::string& text) {
    WritePak("language.pak", {{"strings.txt", text}});
    Paks.LanguagePak = OpenPak("language.pak", kPakStreamFlags);
    ASSERT_GE(Paks.LanguagePak, 0);
    LoadStringTable(Paks.LanguagePak);
  }
};

TEST_F(StringTable, TinyFiles) {
  struct Case {
    const char* file;
    int slot;
    // Texts are split after \xFE because a hex escape would swallow the digits that follow it.
    const char* text;
  } cases[] = {
      {"LANGUAGE 11\n", 150, "!!!!!"},
      {"LANGUAGE 11\n150 rest of the line\n", 150, "rest of the line"},
      {"LANGUAGE 11\n150 \"quoted\" tail\n", 150, "quoted"},
      {"LANGUAGE 11\n150 \"open\n", 150, "open"},
      {"LANGUAGE 11\n187 \"no\"\n119 \"no\"\n", 119,
       "\xFE"
       "119"},
      {"LANGUAGE 11\n186 \"last\"\n   \n", 186, "last"},
      {"LANGUAGE 11\n185 \"mine\"\n", 185,
       "\xFE"
       "026"},
      {"LANGUAGE 11\n120 \"a\"\n121 \"b\"\n", 121, "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Without this, a text from the previous case could stay in the table and satisfy the next
    // one.
    RenewLocalisedText();
    Load(c.file);
    EXPECT_STREQ(LocalisedText[c.slot], c.text);
    EXPECT_EQ(Language.LanguageNumber, 11u);
    (void)ClosePak(Paks.LanguagePak);
  }
}

TEST_F(StringTable, DefaultsAndBounds) {
  const std::string longText(300, 'x');
  Load("LANGUAGE 11\n130 \"" + longText + "\"\n");
  // One character of the slot is kept for the terminator, so the 300 characters are cut.
  EXPECT_EQ(std::strlen(LocalisedText[130]), kLocalisedTextSize - 1);
  EXPECT_STREQ(LocalisedText[97], "L");
  EXPECT_STREQ(LocalisedText[99], "M");
  EXPECT_STREQ(LocalisedText[81],
               "\xFE"
               "081");
  EXPECT_STREQ(LocalisedText[110],
               "\xFE"
               "110");
  EXPECT_STREQ(LocalisedText[186], "!!!!!");
  EXPECT_STREQ(LocalisedText[80], "");
}

TEST_F(StringTable, FontsAreSetUpEvenWhenTheHeaderIsBad) {
  Load("\n");
  std::uint8_t out[4096];
  // A fixed advance gives the fake font measurable text, so a non-empty result shows that the
  // fonts were created. It is set back to 0 because the fakes are shared between tests.
  os::null::SetFakeFontAdvance(4);
  EXPECT_GT(RenderGdiText("AB", out, sizeof out, 0), 0u);
  os::null::SetFakeFontAdvance(0);
  EXPECT_STREQ(LocalisedText[185],
               "\xFE"
               "026");
}

TEST(LanguageTables, FontsLocalesAndCodePages) {
  EXPECT_STREQ(LanguageFontOf(17).face, "Arial");
  EXPECT_EQ(LanguageFontOf(17).charset, 0x82u);
  const LanguageFont none = LanguageFontOf(0);
  EXPECT_STREQ(none.face, "Comic Sans MS");
  EXPECT_EQ(none.heights[0], 38);
  EXPECT_EQ(none.heights[2], 60);
  EXPECT_EQ(LanguageFontOf(23).charset, 0xEEu);
  EXPECT_EQ(LanguageLocaleName(0), nullptr);
  EXPECT_EQ(LanguageLocaleName(13), nullptr);
  EXPECT_STREQ(LanguageLocaleName(29), "chinese-traditional");
  EXPECT_STREQ(LanguageCodePage(22), "CP1251");
  EXPECT_STREQ(LanguageCodePage(16), "CP932");
  EXPECT_STREQ(LanguageCodePage(11), "CP1252");
}

TEST(LanguageCase, BracketsRestoreTheRulesInForce) {
  RenewLocalisedText();
  // Language 0 has no locale name, so the bracket must leave the "C" rules in force.
  Language.LanguageNumber = 0;
  SetLanguageLocale();
  EXPECT_STREQ(CurrentTextLocale(), "C");
  RestoreLocale();
  Language.LanguageNumber = 22;
  // SetLanguageLocale reads the language number, so the number is set first. RestoreLocale then
  // has to bring back "C" and not merely drop the Russian rules.
  SetLanguageLocale();
  EXPECT_STREQ(CurrentTextLocale(), "russian");
  RestoreLocale();
  EXPECT_STREQ(CurrentTextLocale(), "C");
  RenewLocalisedText();
}

TEST(LanguageCase, UpperCasesByCharacterInTheLanguagesPage) {
  struct Case {
    std::uint32_t language;
    const char* in;
    const char* out;
  } cases[] = {
      {22, "\xEF\xF0\xE8\xE2\xE5\xF2 abc", "\xCF\xD0\xC8\xC2\xC5\xD2 ABC"},  // Cyrillic in CP1251
      {12, "\xE1\xE2\xE3", "\xC1\xC2\xC3"},                                  // Greek in CP1253
      {11,
       "stra\xDF"
       "e \xE4\xF6",
       "STRA\xDF"
       "E \xC4\xD6"},  // German: sharp s stays
      // Shift-JIS: the trail byte 0x61 of a kanji must not become 0x41.
      {16,
       "\x83\x61"
       "a",
       "\x83\x61"
       "A"},
  };
  for (const auto& c : cases) {
    RenewLocalisedText();
    Language.LanguageNumber = c.language;
    // Upper-casing works in place, so each case is copied to a writable buffer, whose full size is
    // passed as the limit.
    char text[64];
    std::strcpy(text, c.in);
    // The case rules come from the locale in force, so the conversion must stand between these two
    // calls.
    SetLanguageLocale();
    UpperCaseText(text, sizeof text);
    RestoreLocale();
    EXPECT_STREQ(text, c.out) << c.language;
  }
  RenewLocalisedText();
}

}  // namespace

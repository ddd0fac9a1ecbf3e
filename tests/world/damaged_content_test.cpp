// Damaged and hostile level content: values at the limits, cut members, open blocks.
#include <cstring>
#include <string>

#include "level_fixture.h"
#include "world/level/section.h"

namespace {

using testlevel::Fatal;
using testlevel::Members;
using testlevel::Sprite;
using testlevel::Text;
using testlevel::Wav;

// The outcome of a script is one Fatal value: the three arguments of the fatal hook when a reader
// gave up, or an empty Fatal when both sections loaded.
class DamagedContentTest : public testlevel::LevelTest {
 protected:
  struct Row {
    std::string script;
    Fatal fatal;
  };
  // Clear comes before each load, so a row does not see the layers or actors of the row before it.
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, with the row's script
  // as the message.
  void Expect(const Row* rows, std::size_t n, const Members& level = {}, const Members& global = {}) {
    for (std::size_t i = 0; i < n; ++i) {
      Clear();
      EXPECT_EQ(Load(Level(rows[i].script, level, global)), rows[i].fatal) << rows[i].script;
      RenewPaks();
    }
  }
};

constexpr const char* kValue = "Zla wartosc layera";

// Each of these used to overflow 32 bits inside the loader (undefined
// behaviour) and left a layer at a depth of millions.
TEST_F(DamagedContentTest, LayerValuesAtTheLimitsAreContentErrors) {
  // 2000000000 still fits a signed 32-bit integer (the largest is 2147483647), so these rows are
  // expected to fail on the layer's value, not on reading the number. A header number out of range
  // is reported under the layer A, not under [LAYERS]. 162 and -2 lie one step outside the
  // accepted 161 and -1.
  const Row rows[] = {
      {"[LAYERS]\n0 0 0\nA 2000000000 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 0 0\nA -2000000000 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 0 0\nA 162 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 0 0\nA -2 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 0 0\nA WATERMASK W.MSK 2000000000 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 2000000000 0\nA 16 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 0 -2000000000\nA 16 16 0 TOP NO X\n", {"A", kValue, 1011}},
      {"[LAYERS]\n0 0 0\nA 16 16 0 TOP NO X\nB 16 2000000000 0 TOP NO X\n", {"B", kValue, 1011}},
      {"[LAYERS]\n1 0 0\nA 16 2000000000 0 TOP NO X\nB 16 1 0 TOP NO X\n", {"A", kValue, 1011}},
      // The ends of the depth range still load.
      {"[LAYERS]\n0 0 0\nA 161 16 0 TOP NO X\nB -1 16 0 TOP NO X\n", {}},
  };
  // Only the WATERMASK row names W.MSK; the other rows carry it unused.
  Expect(rows, std::size(rows), {{"W.MSK", Text("ww")}});
  Clear();
  // Loaded once more outside Expect because the checks below read LayerTable; ASSERT keeps them
  // from looking at a failed load.
  ASSERT_EQ(Load(Level("[LAYERS]\n0 0 0\nA 161 16 0 TOP NO X\nB -1 16 0 TOP NO X\n")), Fatal{});
  EXPECT_EQ(LayerTable[0].Depth, 0);
  EXPECT_EQ(LayerTable[1].Depth, 100);
}

TEST_F(DamagedContentTest, LayerNumbersThatDoNotFitAreContentErrors) {
  // Here the number itself does not fit: 4294967296 is 2^32, which would wrap to 0 in 32 bits, and
  // 2147483648 is one above the signed maximum. A header number is reported under [LAYERS], a
  // layer's own under its name. The last row uses both signed limits and must load.
  const Row rows[] = {
      {"[LAYERS]\n0 99999999999 0\nA 16 16 0 TOP NO X\n", {"[LAYERS]", kNumberRangeCaption, kNumberRangeCode}},
      {"[LAYERS]\n0 0 0\nA 99999999999 16 0 TOP NO X\n", {"A", kNumberRangeCaption, kNumberRangeCode}},
      {"[LAYERS]\n0 0 0\nA 16 16 -99999999999 TOP NO X\n", {"A", kNumberRangeCaption, kNumberRangeCode}},
      {"[LAYERS]\n0 0 0\nA 16 16 0 4294967296 NO X\n", {"A", kNumberRangeCaption, kNumberRangeCode}},
      {"[LAYERS]\n0 0 0\nA 16 16 0 TOP NO SKY 2147483648\n", {"A", kNumberRangeCaption, kNumberRangeCode}},
      {"[LAYERS]\n0 0 0\nA 16 16 2147483647 -2147483648 NO SKY -2147483648\n", {}},
  };
  Expect(rows, std::size(rows));
}

TEST_F(DamagedContentTest, ActorNumbersThatDoNotFitTheirFieldNameTheKeyword) {
  const std::string head = "[LAYERS]\n0 0 0\nA 16 16 0 TOP NO X\n[ACTORS]\nNAME = B\n";
  const std::string tail = "RECIPE FLY NORMAL DO 0 END\nEND\nEOF\n";
  // Positions and fly levels end at the 16-bit limits: 40000 and -40000 are refused, while -32768
  // and 32767 load in the last row. A bad number on the FRAMES line is reported under CUTFRAMES.
  // Recipe frame numbers have a message of their own, and the one of twenty digits would not fit
  // 64 bits either.
  const Row rows[] = {
      {head + "POSITION = 40000 0\nFRAMES = F.SPR END\n" + tail, {"POSITION", kNumberRangeCaption, kNumberRangeCode}},
      {head + "FLYLEVEL = -40000\nFRAMES = F.SPR END\n" + tail, {"FLYLEVEL", kNumberRangeCaption, kNumberRangeCode}},
      {head + "CUTFRAMES 2\nFRAMES = F.SPR 99999 0 END\n" + tail, {"CUTFRAMES", kNumberRangeCaption, kNumberRangeCode}},
      {head + "CUTFRAMES -1\nFRAMES = F.SPR -2147483648 0 END\n" + tail,
       {"CUTFRAMES", kNumberRangeCaption, kNumberRangeCode}},
      {head + "FRAMES = F.SPR END\nRECIPE FLY NORMAL DO 65536 END\nEND\nEOF\n",
       {"Numer klatki za duzy", "Analiza recepty", 1004}},
      {head + "FRAMES = F.SPR END\nRECIPE FLY NORMAL DO -99999999999999999999 END\nEND\nEOF\n",
       {"Numer klatki za duzy", "Analiza recepty", 1004}},
      {head + "POSITION = -32768 32767\nCUTFRAMES 2\nFRAMES = F.SPR 65534 0 END\n" + tail, {}},
  };
  Expect(rows, std::size(rows), {{"F.SPR", Sprite()}});
}

TEST_F(DamagedContentTest, LayersEndAtEofAsAtAHeader) {
  // With EOF the script has no [ACTORS] at all, yet Load still calls the actor reader, which must
  // then return without an error.
  for (const char* end : {"EOF\n", "[ACTORS]\nEND\n"}) {
    Clear();
    ASSERT_EQ(Load(Level(std::string("[LAYERS]\n0 0 0\nA 16 16 0 TOP NO X\n") + end)), Fatal{}) << end;
    EXPECT_EQ(Layers.LayerCount, 1) << end;
    RenewPaks();
  }
}

// A sprite file whose head says more than its image holds: cut short, or a
// frame of 65535 x 65535 whose size does not fit the loader's 32 bits.
TEST_F(DamagedContentTest, SpriteFramesThatTheirHeadOutgrowsAreContentErrors) {
  content::Bytes cut = Sprite(8, 8);
  // The 8 x 8 picture has 128 bytes of 16-bit pixels, so dropping the last 20 leaves the head
  // whole and still promising all of them.
  cut.resize(cut.size() - 20);
  content::Bytes huge = Sprite(2, 2);
  // Two 16-bit fields of 65535 each: 65535 x 65535 is 4294836225 pixels, and at two bytes a pixel
  // the size passes 2^32.
  huge[32] = huge[33] = huge[34] = huge[35] = 0xFF;
  content::Bytes rle =
      content::WriteSpriteFile(3, content::EncodeRle16Image(8, 8, std::vector<std::uint16_t>(64, 0x1234)), {}, 0x10);
  content::Bytes rleCut = rle;
  rleCut.resize(rleCut.size() - 2);
  content::Bytes pal = testlevel::PaletteSprite();
  content::Bytes palCut = pal;
  palCut.resize(palCut.size() - 1);
  // The whole run-length and palette files are controls: they load, so the refusal of their cut
  // copies comes from the missing bytes alone.
  const struct {
    const content::Bytes* file;
    bool loads;
  } rows[] = {{&cut, false}, {&huge, false}, {&rle, true}, {&rleCut, false}, {&pal, true}, {&palCut, false}};
  for (const auto& r : rows) {
    Clear();
    const Fatal got =
        Load(Level("[LAYERS]\n0 0 0\nA 16 16 0 TOP NO X\n[ACTORS]\nNAME = B\nFRAMES = F.SPR END\n"
                   "RECIPE FLY NORMAL DO 0 END\nEND\nEOF\n",
                   {{"F.SPR", *r.file}}));
    const Fatal bad{"F.SPR", kBadSpriteFileCaption, kBadSpriteFileCode};
    EXPECT_EQ(got, r.loads ? Fatal{} : bad) << r.file->size();
    RenewPaks();
  }
}

}  // namespace

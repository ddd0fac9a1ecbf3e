// The [LAYERS] reader: layer records, masks, world size and camera start, the lookups.
#include "level_fixture.h"

namespace {

using testlevel::Fatal;
using testlevel::Members;
using testlevel::Text;
using testlevel::Wav;

// An empty subclass, so that these tests form a suite of their own on the shared level fixture.
class LayersTest : public testlevel::LevelTest {};

// The line after [LAYERS] gives the main layer's index and the start position in grid units. Each
// layer line then has a picture, optional masks, two divisors, the x and y offsets, the shoot word
// and the kind. Lower and upper case are mixed on purpose, because names are stored in upper case.
const char* kThreeLayers =
    "; a level\n[LAYERS]\n1 20 10\n"
    "hills.tpc WATERMASK water.msk METALMASK metal.msk 8 8 0 BOTTOM NO NO_COLLISION\n"
    "FIELD.TPC 16 16 5 TOP SHOOT_SING CLOUD 7\n"
    "FENCE.TPC 24 24 0 -30 NO TO_SHOOT_L THUD.WAV\n"
    "[ACTORS]\nEND\nEOF\n";

TEST_F(LayersTest, ALevelsLayersWorldAndCameraStart) {
  const int h = Level(kThreeLayers, {{"WATER.MSK", Text("wwww")}, {"METAL.MSK", Text("mm")}}, {{"THUD.WAV", Wav()}});
  ASSERT_EQ(Load(h), Fatal{});
  ASSERT_EQ(Layers.LayerCount, 3);
  EXPECT_EQ(Layers.MainLayer, 1);
  EXPECT_STREQ(Layers.LayerPictureNames[0], "HILLS.TPC");
  EXPECT_STREQ(Layers.LayerPictureNames[2], "FENCE.TPC");

  const Layer& hills = LayerTable[0];
  EXPECT_EQ(hills.DivX, 8);
  // The depth falls from 100 by 100/160 of the divisor: 8 gives 95, 16 gives 90 and 24 gives 85.
  EXPECT_EQ(hills.Depth, 95);
  EXPECT_EQ(hills.OffsetY, kLayerOffsetBottom);
  EXPECT_EQ(hills.CollisionKind, kLayerNoCollision);
  // The start column 20 times this layer's own DivX of 8; a layer with another divisor starts
  // elsewhere.
  EXPECT_EQ(hills.ScrollX, 160.0f);
  // Ownership is asserted first because the next lines read through the mask pointers.
  ASSERT_TRUE(hills.WaterMaskOwned && hills.MetalMaskOwned);
  // The length is passed explicitly, as a mask is raw bytes and nothing here promises a
  // terminator.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(hills.WaterMask), 4), "wwww");
  EXPECT_EQ(hills.MetalMaskBytes, 2u);
  EXPECT_EQ(hills.WorldWidth, 16000);
  EXPECT_EQ(hills.WorldHeight, 6000);
  EXPECT_EQ(hills.WorldHeight480, 6000);

  const Layer& field = LayerTable[1];
  EXPECT_EQ(field.OffsetX, 5);
  EXPECT_EQ(field.OffsetY, kLayerOffsetTop);
  EXPECT_EQ(field.ShootSing, 1);
  EXPECT_EQ(field.Cloud, 1);
  EXPECT_EQ(field.CloudSkyValue, 7);
  EXPECT_EQ(field.WorldWidth, 25600);
  EXPECT_EQ(field.WorldHeight, 7200);

  const Layer& fence = LayerTable[2];
  EXPECT_EQ(fence.Depth, 85);
  EXPECT_EQ(fence.OffsetY, -30);
  EXPECT_EQ(fence.CollisionKind, kLayerToShoot);
  // The direction is in the sign: TO_SHOOT_L pushes by 30 and TO_SHOOT_R by -30.
  EXPECT_EQ(fence.Push, 30);
  // The sound is kept as an index into the level's sound names, so the number and the name in that
  // table must agree.
  EXPECT_EQ(fence.HitSound, 1);
  EXPECT_STREQ(LevelResources.SoundNameTable[1], "THUD.WAV");

  EXPECT_EQ(Layers.WorldScrollWidth, 19840);
  EXPECT_EQ(Layers.WorldScrollHeight, 2880);
  // Half a 640-wide screen minus half of the scroll range: 320 - 9600 = -9280. The vertical start
  // is 160 - 1200 = -1040.
  EXPECT_EQ(Camera.CameraX, 320 - (19840 - 640) / 2);
  EXPECT_EQ(Camera.CameraY, 160 - (2880 - 480) / 2);
  EXPECT_EQ(level::FindLayerByName("FENCE.TPC"), 2);
  EXPECT_EQ(level::FindLayerPictureName("fence.tpc", Layers.LayerCount), -1) << "names compare exactly";
}

// Every row loads the same script, so any difference in size or start comes from the archive's
// stem and the screen width. For LEVEL11 and LEVEL20 the stem can also replace the start column:
// at 640 the script's 20 becomes 16 and 45, while LEVEL05 and LEVEL12 keep 20.
TEST_F(LayersTest, TheArchiveNameChoosesTheMainWorld) {
  const struct {
    const char* stem;
    int screen;
    std::int32_t width, height;
    float scrollX;  // grid x the main layer starts at, times DivX 16
  } rows[] = {
      {"LEVEL05", 640, 25600, 7200, 20 * 16}, {"LEVEL11", 640, 8000, 22400, 16 * 16},
      {"LEVEL11", 800, 8000, 22400, 20 * 16}, {"LEVEL20", 640, 10870, 7200, 45 * 16},
      {"LEVEL20", 800, 10870, 7200, 30 * 16}, {"LEVEL12", 640, 11160, 7200, 20 * 16},
  };
  for (const auto& r : rows) {
    Clear();
    SpriteObjectSettings.ScreenWidth = r.screen;
    // Width and height are set as a pair, 640 x 480 or 800 x 600, and before the load, which reads
    // them.
    SpriteObjectSettings.ScreenHeight = r.screen == 640 ? 480 : 600;
    const int h = Level("[LAYERS]\n0 20 10\nA.TPC 16 16 0 TOP NO NO_COLLISION\n[LEVEL]\nEOF\n", {}, {}, r.stem);
    ASSERT_EQ(Load(h), Fatal{}) << r.stem;
    EXPECT_EQ(LayerTable[0].WorldWidth, r.width) << r.stem;
    EXPECT_EQ(LayerTable[0].WorldHeight, r.height) << r.stem;
    EXPECT_EQ(LayerTable[0].ScrollX, r.scrollX) << r.stem << " " << r.screen;
    RenewPaks();
  }
}

TEST_F(LayersTest, DepthOfTheDivisorAndTheKindWords) {
  // The divisors are the two ends of the depth scale, 0 for depth 100 and 160 for depth 0, with 16
  // between them. The word solid is in lower case to show that kinds match in either case.
  const int h = Level(
      "[LAYERS]\n0 0 0\n"
      "A 16 16 0 TOP NO SKY 3\nB 0 1 0 TOP NO solid\nC 160 16 0 TOP NO TO_SHOOT_R HIT.WAV\n[ACTORS]\nEND\n",
      {}, {{"HIT.WAV", Wav()}});
  ASSERT_EQ(Load(h), Fatal{});
  ASSERT_EQ(Layers.LayerCount, 3) << "the header of the next section ends the layers";
  EXPECT_EQ(LayerTable[0].Depth, 90);
  EXPECT_EQ(LayerTable[0].Sky, 1);
  EXPECT_EQ(LayerTable[0].CloudSkyValue, 3);
  EXPECT_EQ(LayerTable[1].Depth, 100);
  EXPECT_EQ(LayerTable[1].CollisionKind, kLayerSolid);
  // -1 means no hit sound; SOLID takes no file name, unlike the two shooting kinds.
  EXPECT_EQ(LayerTable[1].HitSound, -1);
  EXPECT_EQ(LayerTable[2].Depth, 0);
  EXPECT_EQ(LayerTable[2].Push, -30);
}

TEST_F(LayersTest, BadSectionsEndWithTheirMessage) {
  std::string many = "[LAYERS]\n0 0 0\n";
  // Layers L0 to L30 are 31 in all. The error names L30, so 30 layers fit and the 31st is refused.
  for (int i = 0; i < 31; ++i) many += "L" + std::to_string(i) + " 16 16 0 TOP NO NO_COLLISION\n";
  // Besides too many layers, the rows cover a main layer index of 3 with one layer present, a
  // DISTANCE that names an unknown layer, reported in upper case, and a hit sound that is in no
  // archive.
  const struct {
    std::string script;
    Fatal fatal;
  } rows[] = {
      {many + "EOF\n", {"Za duzo layerow", "L30", 1007}},
      {"[LAYERS]\n3 0 0\nA 16 16 0 TOP NO NO_COLLISION\nEOF\n", {"Zly numer glownego layera", "3", 1008}},
      {"[LAYERS]\n0 0 0\nA 16 16 0 TOP NO NO_COLLISION\n[ACTORS]\nNAME = B\nDISTANCE = LAYER b\nEND\n",
       {"Zla nazwa layera", "B", 1005}},
      {"[LAYERS]\n0 0 0\nA 16 16 0 TOP NO TO_SHOOT_L NONE.WAV\n", {"NONE.WAV", kMissingMemberCaption, 1068}},
  };
  for (const auto& r : rows) {
    Clear();
    // Only the start of the script is printed, because the first row has 31 layer lines.
    EXPECT_EQ(Load(Level(r.script)), r.fatal) << r.script.substr(0, 40);
    RenewPaks();
  }
}

TEST_F(LayersTest, AMissingSectionLeavesNoLayersAndMissingMasksAreSkipped) {
  ASSERT_EQ(Load(Level("[ACTORS]\nEND\n")), Fatal{});
  EXPECT_EQ(Layers.LayerCount, 0);
  RenewPaks();
  // The archive has a mask, but not the one named. The load goes on with a null mask, and DivX 16
  // shows that the missing name was still consumed, so the numbers after it did not shift.
  ASSERT_EQ(Load(Level("[LAYERS]\n0 0 0\nA WATERMASK NONE.MSK 16 16 0 TOP NO X\n", {{"E.MSK", {}}})), Fatal{});
  EXPECT_EQ(Layers.LayerCount, 1);
  EXPECT_EQ(LayerTable[0].WaterMask, nullptr);
  EXPECT_EQ(LayerTable[0].DivX, 16);
}

TEST_F(LayersTest, LayerPicturesLoadAndUnload) {
  const int h = Level("[LAYERS]\n0 0 0\nPIC.TPC 16 16 0 TOP NO X\n", {{"PIC.TPC", Text("abc")}});
  ASSERT_EQ(Load(h), Fatal{});
  // Reading the script only records the picture's name; this separate call, made after the load,
  // brings in the data.
  level::LoadLayerPictures();
  ASSERT_TRUE(Layers.LayerPictureOwned[0]);
  EXPECT_EQ(Layers.LayerPictureBytes[0], 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Layers.LayerPictures[0]), 3), "abc");
  // Unloading clears the names along with the pictures, so the pictures cannot simply be loaded
  // again without reading the level again.
  level::UnloadLayers();
  EXPECT_EQ(Layers.LayerPictures[0], nullptr);
  EXPECT_STREQ(Layers.LayerPictureNames[0], "");
}

// The result depends on the global SinglePlayer flag, so each half sets it before the call. A
// network game gets 0, 1, 2 without any draw.
TEST(PickDistinctRandom, NetworkGamesTakeTheIdentityAndSingleGamesDistinctNumbers) {
  std::int16_t out[5] = {};
  WorldOptions.SinglePlayer = 0;
  level::PickDistinctRandom(out, 3, 10);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 2);
  WorldOptions.SinglePlayer = 1;
  level::PickDistinctRandom(out, 5, 5);
  // Five distinct numbers out of five must be a permutation of 0 to 4; sorting makes the check
  // independent of the draw.
  std::sort(out, out + 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], i);
  level::PickDistinctRandom(out, 5, 2);  // more than the range holds: cut, and the draw ends
}

}  // namespace

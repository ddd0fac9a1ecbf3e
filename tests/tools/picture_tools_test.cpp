// Drawn art through picconv and the picture writers, read back with the game's decoders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/bmp_picture.h"
#include "graphics/frame_anim.h"
#include "graphics/glyph_font.h"
#include "graphics/image_formats.h"
#include "graphics/shade_kernels.h"
#include "os/le_bytes.h"
#include "tools/content/picture_convert.h"
#include "tools/content/picture_writers.h"
#include "tools/content/png_image.h"

namespace fs = std::filesystem;
using content::Bytes;
using content::RgbaImage;

namespace {

// Makes patterned art, converts it with the content library or the picconv tool, and decodes the
// result with the game's own picture code. Comparisons are mostly made on 16-bit 565 colours, the
// form the decoders produce, where colour 0 marks a clear pixel. The library tests work on byte
// buffers in memory; the PicconvTest ones write PNG files into a scratch folder, run the tool and
// read its output files. The generated art mixes clear, half-clear and opaque pixels, so one
// picture exercises the key colour, the soft edges and the plain runs.
RgbaImage Art(int w, int h, unsigned seed) {
  // The standard fixes this generator's sequence, so the same size and seed give the same picture
  // on any platform.
  std::mt19937 rng(seed);
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.rgba.resize(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.rgba.data() + 4 * (std::size_t(y) * w + x);
      // Blocks of 5 x 3 pixels whose band goes up by one to the right and downwards, then wraps
      // after 5: (0, 0) is band 0, (5, 0) and (0, 3) are band 1, (30, 0) is band 0 again.
      const int band = (x / 5 + y / 3) % 6;
      p[0] = std::uint8_t(band * 40);
      p[1] = std::uint8_t(255 - band * 30);
      p[2] = std::uint8_t((x * 7) & 0xFF);
      // Band 0 is clear, band 1 gets an alpha from 64 to 191 for the soft edges, and the others
      // are opaque. The seed affects band 1's alpha only.
      p[3] = band == 0 ? 0 : band == 1 ? std::uint8_t(64 + rng() % 128) : 255;
    }
  return img;
}

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Walks a tiled picture's table and draws every tile into a full picture.
// The tiles put back at their cell's corner plus their offset, as the scene draws them.
std::vector<std::uint16_t> AssembleTiled(const Bytes& file, int cell, int& w, int& h) {
  // The header's fields as read here: the table's offset at byte 4, columns and rows of tiles at
  // 12 and 14, the picture's size in pixels at 16 and 18.
  const int cols = le::U16(file.data() + 12), rows = le::U16(file.data() + 14);
  w = le::U16(file.data() + 16);
  h = le::U16(file.data() + 18);
  // Starts at 0, the clear colour, so a tile left out of the file reads as clear.
  std::vector<std::uint16_t> out(std::size_t(w) * h, 0);
  const std::size_t table = le::U32(file.data() + 4);
  for (int i = 0; i < cols * rows; ++i) {
    const std::uint8_t* rec = file.data() + table + 32 * i;
    // With 3 columns of 32-pixel cells, tile 4 is column 1 of row 1, so its corner is (32, 32),
    // and the record's own offset is added to that.
    const int tx = i % cols * cell + le::U16(rec + 8), ty = i / cols * cell + le::U16(rec + 10);
    const int tw = le::U16(rec + 16), th = le::U16(rec + 18);
    // An empty tile has no picture data to decode.
    if (tw == 0 && th == 0) continue;
    const std::size_t at = le::U32(rec);
    // The row step is the whole picture's width, not the tile's, so each decoded row lands under
    // the one before. Both lengths are what remains after the start position.
    EXPECT_EQ(DecodePicture16(file.data() + at, file.size() - at, std::uint16_t(w),
                              out.data() + std::size_t(ty) * w + tx, out.size() - std::size_t(ty) * w - tx, 0x80),
              kDecodeDone);
    (void)tw;
  }
  return out;
}

TEST(PictureConvert, KeyPaletteAndMask) {
  const RgbaImage img = Art(30, 9, 1);
  const std::vector<std::uint16_t> px = content::ToPixels565(img);
  std::vector<std::uint16_t> palette;
  std::vector<std::uint8_t> indices;
  ASSERT_TRUE(content::ToIndexed(img, 256, palette, indices));
  for (std::size_t i = 0; i < px.size(); ++i) {
    // Nothing is lost here: 30 columns by 3 bands of rows give at most 90 colours, well under 256.
    EXPECT_EQ(palette[indices[i]], px[i]);
    EXPECT_EQ(px[i] == 0, img.rgba[4 * i + 3] < content::kOpaqueAlpha);
  }
  // Many colours are reduced until they fit.
  ASSERT_TRUE(content::ToIndexed(img, 8, palette, indices));
  EXPECT_LE(palette.size(), 8u);
  // Entry 0 stays the clear colour even when the palette is cut to 8 entries.
  EXPECT_EQ(palette[0], 0);
  const auto points = content::SoftEdgesToMask(img, 32);
  for (const auto& p : points) EXPECT_LT(p.c, 32);
  EXPECT_FALSE(points.empty());
}

// The tool tells the artist what the palette cost: colours merged, largest error.
TEST(PictureConvert, TheReductionSaysWhatItMerged) {
  RgbaImage grad;
  grad.width = 256;
  grad.height = 4;
  grad.rgba.resize(std::size_t(grad.width) * grad.height * 4);
  for (int y = 0; y < grad.height; ++y)
    for (int x = 0; x < grad.width; ++x) {
      std::uint8_t* p = grad.rgba.data() + 4 * (std::size_t(y) * grad.width + x);
      // Red rises while green falls along the row, and blue is 0, 60, 120 or 180 by row, which
      // makes more colours than the palette can hold.
      p[0] = std::uint8_t(x);
      p[1] = std::uint8_t(255 - x);
      p[2] = std::uint8_t(y * 60);
      p[3] = 255;
    }
  std::vector<std::uint16_t> palette;
  std::vector<std::uint8_t> indices;
  content::ColourReduction r;
  ASSERT_TRUE(content::ToIndexed(grad, 256, palette, indices, &r));
  const std::vector<std::uint16_t> px = content::ToPixels565(grad);
  EXPECT_EQ(r.sourceColours, int(std::set<std::uint16_t>(px.begin(), px.end()).size()));
  // Entry 0 is the clear colour and is not counted as a kept one.
  EXPECT_EQ(r.keptColours, int(palette.size()) - 1);
  EXPECT_LT(r.keptColours, r.sourceColours);
  int largest = 0;
  for (std::size_t i = 0; i < px.size(); ++i) {
    // Only red is compared, with its 5-bit difference scaled to 0..255, so one step is 255 / 31 =
    // 8. The reported error may be larger because of the other channels, hence the GE below.
    const int a = px[i] >> 11, b = palette[indices[i]] >> 11;
    largest = std::max(largest, std::abs(a - b) * 255 / 31);
  }
  EXPECT_GE(r.largestError, largest);
  EXPECT_GT(r.largestError, 0);
  // Few colours: nothing merged, no error.
  ASSERT_TRUE(content::ToIndexed(Art(30, 9, 1), 256, palette, indices, &r));
  EXPECT_EQ(r.keptColours, r.sourceColours);
  EXPECT_EQ(r.largestError, 0);
}

TEST(TiledPicture, TilesRoundTripAndEmptyTilesAreLeftOut) {
  RgbaImage img = Art(70, 45, 2);
  for (int y = 0; y < 32; ++y)  // one fully transparent tile at the top left
    for (int x = 0; x < 32; ++x) img.rgba[4 * (std::size_t(y) * 70 + x) + 3] = 0;
  // Taken after the alpha is cleared, as is the mask, so both agree on the empty tile.
  const std::vector<std::uint16_t> px = content::ToPixels565(img);
  const Bytes mask = content::EncodeShadowMask(32, content::SoftEdgesToMask(img, 32));
  const Bytes file = content::WriteTiledPicture(0x10, 70, 45, px, 32, 32, mask);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(le::U16(file.data() + 8), 0x10);
  // 70 pixels need three 32-pixel columns, the last 6 wide; 45 rows need two, the last 13 high.
  EXPECT_EQ(le::U16(file.data() + 12), 3);
  EXPECT_EQ(le::U16(file.data() + 14), 2);
  const std::uint8_t* first = file.data() + le::U32(file.data() + 4);
  EXPECT_EQ(le::U16(first + 16), 0);  // the empty tile
  int w, h;
  EXPECT_EQ(AssembleTiled(file, 32, w, h), px);
  // The file's first field is the offset of the whole picture's mask, which runs to the end of the
  // file.
  const std::size_t wholeAt = le::U32(file.data());
  EXPECT_EQ(Bytes(file.begin() + wholeAt, file.end()), mask);
  // The 31 * 16 colours match a picture of 124 x 4 exactly, so it is not a short buffer that makes
  // the writer return nothing.
  EXPECT_TRUE(content::WriteTiledPicture(0, 31 * 4, 4, std::vector<std::uint16_t>(31 * 16, 1), 4, 4, {}).empty());
}

TEST(SpriteFile, SoftEdgesDrawAsTheirShadowMask) {
  const RgbaImage img = Art(20, 6, 3);
  const Bytes image = content::EncodeRle16Image(20, 6, content::ToPixels565(img));
  const auto points = content::SoftEdgesToMask(img, 32);
  // The same points are stored by rows and by columns; each form has its own drawing routine, and
  // both must pass the same check.
  for (bool columns : {false, true}) {
    const Bytes mask = columns ? content::EncodeColumnShadowMask(32, points) : content::EncodeShadowMask(32, points);
    const Bytes spr = content::WriteSpriteFile(sprite_file::kTypeRle16, image, mask,
                                               columns ? sprite_file::kMaskColumns : sprite_file::kMaskRows);
    std::vector<std::uint16_t> pic(20 * 6);
    // The picture data follows a 32-byte header. It is decoded first because the mask is then
    // blended into these pixels.
    ASSERT_EQ(DecodePicture16(spr.data() + 32, spr.size() - 32, 20, pic.data(), pic.size(), 0x80), kDecodeDone);
    // A dark grey, with red 7, green 15 and blue 7.
    std::vector<std::uint16_t> bg(20 * 6, 0x39E7);
    const std::size_t maskAt = le::U16(spr.data() + sprite_file::kMaskOffsetAt);
    ASSERT_EQ(spr[sprite_file::kMaskKindAt], columns ? 0x11 : 0x10);
    if (columns)
      DrawShadowMaskInPlace(0, 0, 20, 6, spr.data() + maskAt, spr.size() - maskAt, 0, 0, 20, 6, bg.data(), 20, 6,
                            pic.data(), 0);
    else
      DrawShadowMask(0, spr.data() + maskAt, spr.size() - maskAt, 0, 0, 20, 6, bg.data(), 20, 20, 6, pic.data(), 0, 0,
                     0);
    for (const auto& p : points) {
      const std::uint16_t got = pic[std::size_t(p.y) * 20 + p.x];
      // Each channel lies between the art's colour and the background.
      for (int shift : {0, 5, 11}) {
        // Green has 6 bits, red and blue 5. The extra 1 either way leaves room for rounding: art
        // red 20 over background red 7 may give 6 to 21.
        const int bits = shift == 5 ? 63 : 31;
        const int a = (p.colour >> shift) & bits, b = (0x39E7 >> shift) & bits, v = (got >> shift) & bits;
        EXPECT_TRUE((v >= std::min(a, b) - 1) && (v <= std::max(a, b) + 1)) << p.x << "," << p.y;
      }
    }
  }
}

#ifdef PICCONV_TOOL
// Gives each test its own folder, named after the test, and runs the tool from there on quoted
// paths. Png writes a picture and hands back its path, so it can be used inside a command line.
class PicconvTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    const char* tmp = std::getenv("TRX_TEST_TMP");
    dir =
        fs::path(tmp ? tmp : "/tmp") / ("picconv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Returns the raw status from std::system, not the exit code, so callers only compare it with 0.
  int Run(const std::string& args) {
    return std::system((std::string("'") + PICCONV_TOOL + "' " + args + " 2>/dev/null").c_str());
  }
  fs::path Png(const char* name, const RgbaImage& img) {
    const fs::path p = dir / name;
    EXPECT_TRUE(content::WritePng(p.string(), img));
    return p;
  }
};

TEST_F(PicconvTest, PicturesRoundTripThroughTheDecoders) {
  const RgbaImage img = Art(33, 17, 4);
  const std::vector<std::uint16_t> px = content::ToPixels565(img);
  const fs::path in = Png("art.png", img);
  struct Case {
    const char* format;
    const char* extra;
  } cases[] = {{"b16", ""},        {"b8", ""},          {"rle16", ""},
               {"rle8", ""},       {"spr", "--type 5"}, {"spr", "--type 3 --columns"},
               {"spr", "--type 0"}};
  for (const auto& c : cases) {
    const fs::path out = dir / "out.bin";
    ASSERT_EQ(Run(std::string(c.format) + " '" + in.string() + "' '" + out.string() + "' " + c.extra), 0) << c.format;
    const Bytes b = ReadFile(out);
    // Filled with a colour other than 0, so a decoder that skips the clear pixels instead of
    // writing 0 fails the comparison.
    std::vector<std::uint16_t> got(px.size(), 0xDEAD);
    const std::string f = c.format, extra = c.extra;
    if (f == "b16") {
      // A 4-byte head, then two bytes a pixel: 33 x 17 is 561 pixels, so 1126 bytes.
      ASSERT_EQ(b.size(), 4 + 2 * px.size());
      for (std::size_t i = 0; i < px.size(); ++i) got[i] = le::U16(b.data() + 4 + 2 * i);
    } else if (f == "b8") {
      const auto* img8 = reinterpret_cast<const Image8*>(b.data());
      for (std::size_t i = 0; i < px.size(); ++i) got[i] = img8->palette[b[Image8::kHeadBytes + i]];
    } else if (f == "rle16") {
      ASSERT_EQ(DecodePicture16(b.data(), b.size(), 33, got.data(), got.size(), 0x80), kDecodeDone);
    } else if (f == "rle8") {
      ASSERT_EQ(DecodeSprite8To16(b.data(), b.size(), 33, got.data(), got.size(), 0x80), kDecodeDone);
    } else if (extra == "--type 5") {
      ASSERT_EQ(b[3], 5);
      ASSERT_EQ(DecodeSprite8To16(b.data() + 32, b.size() - 32, 33, got.data(), got.size(), 0x80), kDecodeDone);
    } else if (extra == "--type 0") {
      ASSERT_EQ(b[3], 0);
      // The pixels start at 36: the 32-byte sprite header, then the same 4-byte head as in a b16
      // file.
      for (std::size_t i = 0; i < px.size(); ++i) got[i] = le::U16(b.data() + 36 + 2 * i);
    } else {
      ASSERT_EQ(b[3], 3);
      ASSERT_EQ(b[7], 0x11);
      ASSERT_EQ(DecodePicture16(b.data() + 32, b.size() - 32, 33, got.data(), got.size(), 0x80), kDecodeDone);
    }
    EXPECT_EQ(got, px) << c.format << " " << c.extra;
  }
}

TEST_F(PicconvTest, ScreenBitmapsLoad) {
  RgbaImage img = Art(640, 480, 5);
  // Every fourth byte from 3 is an alpha; with all of them opaque no pixel turns into colour 0 for
  // being clear.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  const fs::path in = Png("screen.png", img);
  for (const char* args : {"--bpp 24", "--bpp 8 --rle", "--bpp 8", "--bpp 4 --rle"}) {
    const fs::path out = dir / "SCREEN640.PIC";
    ASSERT_EQ(Run("bmp '" + in.string() + "' '" + out.string() + "' " + args), 0) << args;
    // Room for 800 x 600, more than the 640 x 480 picture needs.
    std::vector<std::uint8_t> buf(Image16::BytesFor(800, 600));
    ASSERT_EQ(LoadBmpPicture(out.c_str(), reinterpret_cast<Image16*>(buf.data()), buf.size()), 0) << args;
    // Leaves out the 4-bit case, which only has to load: 16 colours cannot hold this art. Six
    // bands times at most 32 blues make 192 colours, which fit in 8 bits.
    if (std::string(args) == "--bpp 24" || std::string(args).find("8") != std::string::npos) {
      // Few enough colours for 8 bits: exact.
      for (int i = 0; i < 640 * 480; i += 97) {
        const std::uint8_t* p = img.rgba.data() + 4 * i;
        EXPECT_EQ(le::U16(buf.data() + 4 + 2 * i), content::To565(p[0], p[1], p[2])) << args << " " << i;
      }
    }
  }
}

TEST_F(PicconvTest, AnimationHitMaskPictureAndFont) {
  // The first and last frames are equal, so the player must also undo what the second one changed.
  std::vector<RgbaImage> frames = {Art(16, 8, 6), Art(16, 8, 7), Art(16, 8, 6)};
  // Pixel 0 is in the clear band, so it goes from clear to opaque green and back to clear across
  // the three frames.
  frames[1].rgba[3] = 255;
  std::string list;
  for (std::size_t i = 0; i < frames.size(); ++i)
    list += " '" + Png(("f" + std::to_string(i) + ".png").c_str(), frames[i]).string() + "'";
  const fs::path anim = dir / "ANIM.ANI";
  ASSERT_EQ(Run("anim '" + anim.string() + "'" + list), 0);
  const Bytes a = ReadFile(anim);
  FrameAnimPlayer player{};
  std::vector<std::uint16_t> target(16 * 8);
  // The initialiser's return value is the size of the scratch buffer that decoding needs.
  std::vector<std::uint8_t> scratch(
      InitFrameAnimPitched(&player, 16, a.data(), a.size(), target.data(), target.size(), false));
  for (std::size_t f = 0; f < frames.size(); ++f) {
    // The target is not cleared between frames: each is decoded over the one before, so the order
    // matters.
    ASSERT_GE(DecodeFrameAnim(&player, a.data(), a.size(), 0, 0, 16, target.data(), target.size(), scratch.data(),
                              scratch.size()),
              0);
    EXPECT_EQ(target, content::ToPixels565(frames[f])) << f;
  }

  const fs::path in = Png("mask.png", frames[0]);
  ASSERT_EQ(Run("hitmask '" + in.string() + "' '" + (dir / "WATER.MSK").string() + "'"), 0);
  const Bytes m = ReadFile(dir / "WATER.MSK");
  // The 16 x 8 picture gives a mask of 4 x 2, one entry for each 4 x 4 block of pixels.
  EXPECT_EQ(le::U16(m.data()), 4);
  EXPECT_EQ(le::U16(m.data() + 2), 2);

  ASSERT_EQ(Run("pic '" + in.string() + "' '" + (dir / "ID000.PIC").string() + "'"), 0);
  const Bytes pic = ReadFile(dir / "ID000.PIC");
  EXPECT_TRUE(GlyphRecordValid(pic.data(), pic.size()));
  std::uint16_t w, h;
  GetGlyphSize(&w, &h, pic.data(), pic.size());
  // Only the low byte of the width field is compared.
  EXPECT_EQ(w & 0xFF, 16);
  EXPECT_EQ(h, 8);

  // A font sheet: 16 cells a row of 6 x 7, from the space on; '!' is a bar.
  RgbaImage sheet;
  sheet.width = 96;
  sheet.height = 14;
  sheet.rgba.assign(96 * 14 * 4, 0);
  for (int y = 0; y < 7; ++y) {
    std::uint8_t* p = sheet.rgba.data() + 4 * (std::size_t(y) * 96 + 6 + 1);  // cell 1, column 1
    p[0] = p[1] = p[2] = p[3] = 255;
  }
  ASSERT_EQ(
      Run("font '" + Png("sheet.png", sheet).string() + "' '" + (dir / "A1.FNT").string() + "' --cell 6x7 --gap 1"), 0);
  const Bytes font = ReadFile(dir / "A1.FNT");
  std::uint16_t tw, th;
  MeasureItemText(&tw, &th, font.data(), font.size(), "!!");
  EXPECT_EQ(tw, 6);  // two glyphs of ink width 2 and gap 1
  EXPECT_EQ(th, 7);
  std::vector<std::uint16_t> canvas(10 * 7, 0);
  DrawItemText(0xFFFF, 0x1234, font.data(), font.size(), 0, 0, {canvas.data(), 10, 10, 7}, " !");
  EXPECT_EQ(canvas[3 + 1], 0xFFFF);  // the space advances by 3, then column 1 of the bar
}

TEST_F(PicconvTest, BadInputFails) {
  EXPECT_NE(Run("b16 '" + (dir / "missing.png").string() + "' '" + (dir / "x").string() + "'"), 0);
  EXPECT_NE(Run("nonsense a b"), 0);
  EXPECT_NE(Run("font '" + Png("one.png", Art(4, 4, 1)).string() + "' '" + (dir / "F").string() + "'"),
            0);  // no --cell
}
// A folder of art into each format at once, then the game pictures back to PNG: the same 16-bit colours, colour 0
// clear.
TEST_F(PicconvTest, AFolderConvertsAtOnceAndComesBackAsPng) {
  // A layer picture of several tiles; frames and plain pictures are small.
  const RgbaImage wide = Art(300, 270, 7), small = Art(33, 17, 4), other = Art(20, 41, 9);
  for (const char* format : {"tiled", "spr", "b16"}) {
    SCOPED_TRACE(format);
    // Only the art folder is made here; the tool has to create the other two itself. The format's
    // name in each path keeps the three passes apart.
    const std::string f = format, art = (dir / (f + "_art")).string(), game = (dir / f).string(),
                      back = (dir / (f + "_back")).string();
    fs::create_directories(art);
    const RgbaImage& first = f == "tiled" ? wide : other;
    ASSERT_TRUE(content::WritePng(art + "/first.png", first));
    ASSERT_TRUE(content::WritePng(art + "/small.png", small));
    ASSERT_EQ(Run(f + " '" + art + "' '" + game + "'"), 0);
    ASSERT_EQ(Run("png '" + game + "' '" + back + "'"), 0);
    // Converting a folder puts the names in capitals, so first.png comes back as FIRST.png.
    for (const auto& [name, picture] : {std::pair{"FIRST", first}, std::pair{"SMALL", small}}) {
      RgbaImage got;
      std::string error;
      ASSERT_TRUE(content::ReadPng((fs::path(back) / (std::string(name) + ".png")).string(), got, &error)) << error;
      ASSERT_EQ(got.width, picture.width);
      ASSERT_EQ(got.height, picture.height);
      // Compared as 565 colours, because the low bits of each channel and the soft alphas do not
      // survive the trip.
      EXPECT_EQ(content::ToPixels565(got), content::ToPixels565(picture)) << name;
    }
  }
  EXPECT_NE(Run("png '" + (dir / "tiled_art/small.png").string() + "' '" + (dir / "x.png").string() + "'"), 0)
      << "a PNG is no game picture";
}

#endif

}  // namespace

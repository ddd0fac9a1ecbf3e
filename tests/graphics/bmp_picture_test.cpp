// Full-screen BMP pictures: our writer's files, ImageMagick's files, and broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "graphics/bmp_picture.h"
#include "os/le_bytes.h"
#include "tools/content/bmp_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using content::BmpCompression;
using content::Rgb;

// Feeds BMP files to the decoders and compares the pixels with the colours they were made from.
// The content writer or ImageMagick supplies the bytes, some tests then patch header fields or put
// in a hand-written RLE stream, and the decoder fills a buffer the test owns. DecodeBmpPicture,
// DecodeBmpPictureAnySize and LoadBmpPicture give RGB565 pixels, which To565 makes comparable with
// the source colours; DecodeBmpFile gives four bytes a pixel. Success is 0 and a refusal is -1.
std::uint16_t To565(const Rgb& c) { return std::uint16_t((c[0] & 0xF8) << 8 | (c[1] & 0xFC) << 3 | c[2] >> 3); }

// Room for one decoded picture of up to 800 x 600. The 0xEE filling tells bytes the decoder left
// alone from zeros it wrote.
struct Picture {
  std::vector<std::uint8_t> buf = std::vector<std::uint8_t>(Image16::BytesFor(800, 600), 0xEE);
  Image16* img() { return reinterpret_cast<Image16*>(buf.data()); }
  std::uint16_t At(int x, int y) const {
    // Two 16-bit sizes come before the pixels, and rows are packed at the decoded width. At width
    // 640, (5, 2) is pixel 1285 and so byte 2574. The point must lie inside the decoded picture.
    return le::U16(buf.data() + 4 + 2 * (std::size_t(y) * le::U16(buf.data()) + x));
  }
};

// An indexed 640 x 480 picture: bands of colour with noise, so both runs and literals occur.
void MakeIndexed(int bpp, std::vector<Rgb>& palette, std::vector<std::uint8_t>& indices) {
  // The depth is the seed, so each run makes the same picture and a failing pixel can be found
  // again.
  std::mt19937 rng(bpp);
  const int colours = 1 << bpp;
  palette.resize(colours);
  for (int i = 0; i < colours; ++i) palette[i] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
  indices.resize(640 * 480);
  // Bands are 37 columns by 11 rows; about one pixel in seven gets a random offset. The modulo
  // keeps the index inside the palette: (80, 25) without noise is 2 + 2 = 4, which is index 0 with
  // two colours.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      indices[y * 640 + x] = std::uint8_t(((x / 37 + y / 11) + ((rng() % 7) == 0 ? rng() : 0)) % colours);
}

TEST(BmpPicture, OurFilesInEveryDepthAndCompression) {
  struct Case {
    int bpp;
    BmpCompression compression;
  } cases[] = {{1, BmpCompression::None},
               {4, BmpCompression::None},
               {8, BmpCompression::None},
               {8, BmpCompression::Rle8},
               {4, BmpCompression::Rle4}};
  for (const auto& c : cases) {
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;
    MakeIndexed(c.bpp, palette, indices);
    const Bytes file = content::WriteBmpIndexed(640, 480, c.bpp, palette, indices, c.compression);
    Picture p;
    ASSERT_EQ(DecodeBmpPicture(file.data(), file.size(), p.img(), p.buf.size()), 0) << c.bpp;
    EXPECT_EQ(p.img()->width, 640);
    EXPECT_EQ(p.img()->height, 480);
    // A step of 7 rows still meets each band, as the bands are 11 rows high.
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; ++x)
        ASSERT_EQ(p.At(x, y), To565(palette[indices[y * 640 + x]])) << c.bpp << " " << x << "," << y;
  }
}

TEST(BmpPicture, ColoursAndRowOrder) {
  // {8, 4, 8} sets just the lowest kept bit of each channel, giving 0x0821. {1, 2, 3} lies wholly
  // in the dropped bits and must come out as 0, not rounded up.
  std::vector<Rgb> rgb(800 * 600, Rgb{8, 4, 8});
  rgb[0] = {255, 255, 255};          // top-left: the file's last row
  rgb[599 * 800 + 799] = {1, 2, 3};  // bottom-right: the file's first row
  const Bytes file = content::WriteBmp24(800, 600, rgb);
  Picture p;
  ASSERT_EQ(DecodeBmpPicture(file.data(), file.size(), p.img(), p.buf.size()), 0);
  EXPECT_EQ(p.At(0, 0), 0xFFFF);
  EXPECT_EQ(p.At(1, 0), 0x0821);
  EXPECT_EQ(p.At(799, 599), 0x0000);
}

TEST(BmpPicture, RefusesOtherSizesDepthsAndTruncation) {
  Picture p;
  const Bytes big = content::WriteBmp24(1024, 768, std::vector<Rgb>(1024 * 768));
  // Both sizes now read 0xEEEE, so the zeros expected after the refusal must have been written by
  // the decoder.
  p.buf.assign(p.buf.size(), 0xEE);
  EXPECT_EQ(DecodeBmpPicture(big.data(), big.size(), p.img(), p.buf.size()), -1);
  EXPECT_EQ(p.img()->width, 0);
  EXPECT_EQ(p.img()->height, 0);

  Bytes deep = content::WriteBmp24(640, 480, std::vector<Rgb>(640 * 480));
  // Offset 28 holds the bits per pixel. The pixel data stays 24-bit; only the header claims 32.
  le::PutU16(deep.data() + 28, 32);
  EXPECT_EQ(DecodeBmpPicture(deep.data(), deep.size(), p.img(), p.buf.size()), -1);

  std::vector<Rgb> palette;
  std::vector<std::uint8_t> indices;
  MakeIndexed(8, palette, indices);
  for (auto compression : {BmpCompression::None, BmpCompression::Rle8}) {
    const Bytes file = content::WriteBmpIndexed(640, 480, 8, palette, indices, compression);
    // The cuts fall in the headers (20), in the 1,024-byte palette (600), halfway through the file
    // and just before its end.
    for (std::size_t cut : {std::size_t(20), std::size_t(600), file.size() / 2, file.size() - 8}) {
      // The part gets a vector of its own, so the bytes after the cut are not there to be read by
      // accident.
      Bytes part(file.begin(), file.begin() + cut);
      EXPECT_EQ(DecodeBmpPicture(part.data(), part.size(), p.img(), p.buf.size()), -1) << cut;
    }
  }
  // A picture that does not fit the caller's buffer.
  const Bytes ok = content::WriteBmpIndexed(640, 480, 8, palette, indices);
  // The real buffer is larger than the size passed here, so the refusal comes from that argument
  // alone. One byte too few fails; the exact size is enough.
  EXPECT_EQ(DecodeBmpPicture(ok.data(), ok.size(), p.img(), Image16::BytesFor(640, 480) - 1), -1);
  EXPECT_EQ(DecodeBmpPicture(ok.data(), ok.size(), p.img(), Image16::BytesFor(640, 480)), 0);
}

TEST(BmpPicture, AnySizeReaderTakesASmallPictureTheScreenReaderRefuses) {
  // Five 24-bit pixels take 15 bytes, which the file pads to 16, so a reader that forgot the
  // padding would shift the later rows.
  std::vector<Rgb> rgb(5 * 3, Rgb{0, 0, 0});
  rgb[0] = {255, 255, 255};
  const Bytes file = content::WriteBmp24(5, 3, rgb);
  Picture p;
  EXPECT_EQ(DecodeBmpPicture(file.data(), file.size(), p.img(), p.buf.size()), -1);
  ASSERT_EQ(DecodeBmpPictureAnySize(file.data(), file.size(), p.img(), p.buf.size()), 0);
  EXPECT_EQ(p.img()->width, 5);
  EXPECT_EQ(p.img()->height, 3);
  EXPECT_EQ(p.At(0, 0), 0xFFFF);
  EXPECT_EQ(p.At(4, 2), 0x0000);
  EXPECT_EQ(DecodeBmpPictureAnySize(file.data(), file.size(), p.img(), Image16::BytesFor(5, 3) - 1), -1);
}

// Hand-made RLE streams: the end code, an odd absolute RLE4 run, and runs past the end.
Bytes RleFile(int bpp, const Bytes& stream) {
  std::vector<Rgb> palette(1 << bpp);
  // Red alone tells the indices apart: index 3 is red 48. The 16 colours of RLE4 are all
  // different, while with 256 the values wrap, so 17 looks like 1.
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = {std::uint8_t(i * 16), 0, 0};
  // An uncompressed file supplies the headers and palette. Its pixel data, which starts at the
  // offset stored in byte 10, is cut away and replaced by the stream.
  Bytes f = content::WriteBmpIndexed(640, 480, bpp, palette, std::vector<std::uint8_t>(640 * 480, 0));
  const std::size_t at = le::U32(f.data() + 10);
  f.resize(at);
  f.insert(f.end(), stream.begin(), stream.end());
  // Offset 30 holds the compression: 1 for RLE8, 2 for RLE4. The size fields are not patched and
  // still describe the uncompressed file.
  le::PutU32(f.data() + 30, bpp == 8 ? 1 : 2);
  return f;
}

TEST(BmpPicture, RleCodes) {
  Picture p;
  // RLE4 absolute runs of 3 pixels (two bytes) and of 5 (three bytes and a pad),
  // a delta, a run of alternating nibbles, the end.
  const Bytes odd = RleFile(4, {0, 3, 0x12, 0x30, 0, 2, 2, 0, 2, 0x45, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1});
  // The first row gets indices 1, 2, 3 at columns 0 to 2, the delta skips columns 3 and 4, and the
  // run 2, 0x45 puts 4 and 5 at columns 5 and 6. After the end of the line the five literals fill
  // the row above.
  ASSERT_EQ(DecodeBmpPicture(odd.data(), odd.size(), p.img(), p.buf.size()), 0);
  // The stream starts with the bottom row of the picture.
  const int bottom = 479;
  EXPECT_EQ(p.At(0, bottom), To565({16, 0, 0}));
  EXPECT_EQ(p.At(1, bottom), To565({32, 0, 0}));
  EXPECT_EQ(p.At(2, bottom), To565({48, 0, 0}));
  EXPECT_EQ(p.At(3, bottom), 0);  // pixels the data leaves unwritten are index 0
  EXPECT_EQ(p.At(5, bottom), To565({64, 0, 0}));
  EXPECT_EQ(p.At(6, bottom), To565({80, 0, 0}));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(p.At(x, bottom - 1), To565({std::uint8_t(16 * (x + 1)), 0, 0})) << x;
  // A run past the picture's end is refused; one that ends exactly there is not.
  Bytes fill;
  // 255 + 255 + 130 is exactly 640, so each pass fills one row. There is no end-of-line code: the
  // next run has to carry on in the next row.
  for (int r = 0; r < 480; ++r) fill.insert(fill.end(), {255, 1, 255, 1, 130, 1});
  EXPECT_EQ(DecodeBmpPicture(RleFile(8, fill).data(), RleFile(8, fill).size(), p.img(), p.buf.size()), 0);
  fill.insert(fill.end(), {5, 1});
  Bytes over = RleFile(8, fill);
  EXPECT_EQ(DecodeBmpPicture(over.data(), over.size(), p.img(), p.buf.size()),
            0);  // the position reached the end first
  // Each delta moves 255 columns and 255 rows. Two of them already reach row 510 of 480, so unlike
  // the surplus run above this stream leaves the picture without having filled it.
  Bytes pastEnd = RleFile(8, {0, 2, 255, 255, 0, 2, 255, 255, 0, 2, 255, 255, 5, 1});
  EXPECT_EQ(DecodeBmpPicture(pastEnd.data(), pastEnd.size(), p.img(), p.buf.size()), -1);
}

TEST(BmpFile, AnySizeToRgba) {
  const Bytes file =
      content::WriteBmp24(3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
  // Two 16-bit sizes and six pixels of four bytes: 28 bytes, with nothing to spare.
  std::vector<std::uint8_t> out(4 + 4 * 6);
  ASSERT_EQ(DecodeBmpFile(file.data(), file.size(), out.data(), out.size()), 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4, out.begin() + 12),
            (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(DecodeBmpFile(file.data(), file.size(), out.data(), out.size() - 1), -1);
}

// A negative height marks a file stored top row first; it reads the same.
Bytes TopDown(const Bytes& file, int height) {
  Bytes f = file;
  // The stride is worked out from the file's length, so this needs uncompressed rows with nothing
  // after them. For 3 x 2 in 24 bits it is 24 / 2 = 12: nine bytes of colour and three of padding.
  const std::size_t at = le::U32(f.data() + 10), stride = (f.size() - at) / height;
  for (int r = 0; r < height; ++r)
    std::copy(file.begin() + at + (height - 1 - r) * stride, file.begin() + at + (height - r) * stride,
              f.begin() + at + r * stride);
  // Offset 22 holds the height as a signed 32-bit number; -480 is stored as 0xFFFFFE20.
  le::PutU32(f.data() + 22, std::uint32_t(-height));
  return f;
}

TEST(BmpPicture, TopDownFilesReadAsBottomUpOnes) {
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> indices;
  MakeIndexed(8, palette, indices);
  const Bytes up = content::WriteBmpIndexed(640, 480, 8, palette, indices);
  Picture a, b;
  ASSERT_EQ(DecodeBmpPicture(up.data(), up.size(), a.img(), a.buf.size()), 0);
  const Bytes down = TopDown(up, 480);
  ASSERT_EQ(DecodeBmpPicture(down.data(), down.size(), b.img(), b.buf.size()), 0);
  // Whole buffers are compared, so the bytes behind the 640 x 480 picture must agree too; both
  // started as 0xEE.
  EXPECT_EQ(a.buf, b.buf);

  const Bytes rgb = TopDown(
      content::WriteBmp24(3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}}), 2);
  std::vector<std::uint8_t> out(4 + 4 * 6);
  ASSERT_EQ(DecodeBmpFile(rgb.data(), rgb.size(), out.data(), out.size()), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4, out.begin() + 12),
            (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}))
      << "the top row first";
  // The lowest 32-bit number has no positive counterpart, so it cannot be turned into a row count
  // and has to be refused.
  le::PutU32(const_cast<std::uint8_t*>(rgb.data()) + 22, 0x80000000u);
  EXPECT_EQ(DecodeBmpFile(rgb.data(), rgb.size(), out.data(), out.size()), -1) << "no height";
}

// A writer pads the last run of a tiny picture past its one pixel.
TEST(BmpFile, ARunPaddedPastThePictureReads) {
  // With one colour in the whole palette the index does not matter; the cases test only where a
  // run may end.
  const std::vector<Rgb> palette(256, Rgb{9, 8, 7});
  const struct {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"encoded run of 2", {2, 0, 0, 1}},
      {"absolute run of 4", {0, 4, 0, 0, 0, 0, 0, 1}},
      {"run without the end code", {2, 0}},
  };
  for (const auto& c : cases) {
    Bytes f = content::WriteBmpIndexed(1, 1, 8, palette, {0});
    f.resize(le::U32(f.data() + 10));
    f.insert(f.end(), c.stream.begin(), c.stream.end());
    le::PutU32(f.data() + 30, 1);
    // Room for the sizes and exactly one pixel, so the surplus pixels of a run must be dropped,
    // not stored.
    std::vector<std::uint8_t> out(8, 0xEE);
    ASSERT_EQ(DecodeBmpFile(f.data(), f.size(), out.data(), out.size()), 0) << c.what;
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 0, 1, 0, 9, 8, 7, 0})) << c.what;
  }
}

// ImageMagick's own files: a 24-bit and an RLE8 picture at 640 x 480.
std::string Convert() {
  // The first path that opens is used. An empty result makes the test skip itself.
  for (const char* c : {"/usr/bin/convert", "/usr/local/bin/convert"})
    if (std::FILE* f = std::fopen(c, "rb")) {
      std::fclose(f);
      return c;
    }
  return {};
}

TEST(BmpPicture, ImageMagickFiles) {
  const std::string convert = Convert();
  if (convert.empty()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const char* tmpEnv = std::getenv("TRX_TEST_TMP");
  const std::string dir = tmpEnv ? tmpEnv : "/tmp";
  std::system(("mkdir -p '" + dir + "'").c_str());
  // A picture of 7 colours in bands, written as a binary PPM by us.
  const Rgb colours[7] = {{255, 0, 0},   {0, 255, 0},    {0, 0, 255}, {255, 255, 0},
                          {0, 255, 255}, {200, 100, 50}, {8, 4, 8}};
  // The division comes before the multiplication, giving cells of 50 x 30 pixels. At (100, 100)
  // the index is (2 + 3 * 3) % 7 = 4.
  auto colourAt = [&](int x, int y) { return colours[(x / 50 + y / 30 * 3) % 7]; };
  const std::string ppm = dir + "/im_source.ppm";
  {
    std::FILE* f = std::fopen(ppm.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n640 480\n255\n");
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) std::fwrite(colourAt(x, y).data(), 1, 3, f);
    // The file must be closed before convert runs, or pixels still in the stream's buffer would be
    // missing from it.
    std::fclose(f);
  }
  struct Case {
    const char* name;
    const char* args;
  } cases[] = {
      {"im24.bmp", "-type TrueColor"},
      {"im_rle8.bmp", "-type Palette -compress RLE"},
  };
  for (const auto& c : cases) {
    const std::string out = dir + "/" + c.name;
    // The BMP3: prefix asks for the older, 40-byte information header; the larger one is tried
    // further down.
    const std::string cmd = "'" + convert + "' '" + ppm + "' " + c.args + " 'BMP3:" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Picture p;
    ASSERT_EQ(LoadBmpPicture(out.c_str(), p.img(), p.buf.size()), 0) << c.name;
    ASSERT_EQ(p.img()->width, 640);
    ASSERT_EQ(p.img()->height, 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(p.At(x, y), To565(colourAt(x, y))) << c.name << " " << x << "," << y;
    // Without this check an uncompressed result would pass as well and the RLE8 reader would go
    // untested. 34 bytes reach just past the compression field at offset 30.
    if (std::string(c.args).find("RLE") != std::string::npos) {
      std::FILE* f = std::fopen(out.c_str(), "rb");
      std::uint8_t head[34];
      ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
      std::fclose(f);
      EXPECT_EQ(le::U32(head + 30), 1u) << "ImageMagick did not compress";
      EXPECT_EQ(le::U16(head + 28), 8);
    }
  }
  // Its default (larger) information header works too: the palette follows it.
  const std::string v5 = dir + "/im_v5.bmp";
  ASSERT_EQ(
      std::system(("'" + convert + "' '" + ppm + "' -type Palette -compress RLE '" + v5 + "' 2>/dev/null").c_str()), 0);
  Picture p;
  ASSERT_EQ(LoadBmpPicture(v5.c_str(), p.img(), p.buf.size()), 0);
  EXPECT_EQ(p.At(100, 100), To565(colourAt(100, 100)));
  EXPECT_EQ(LoadBmpPicture((dir + "/missing.bmp").c_str(), p.img(), p.buf.size()), -1);
}

}  // namespace

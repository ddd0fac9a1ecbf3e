// picconv: turns PNG art into the game's picture formats, a file or a folder at once, and game pictures back to PNG.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/image_formats.h"
#include "tools/content/anim_writer.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/font_writer.h"
#include "tools/content/picture_convert.h"
#include "tools/content/picture_writers.h"
#include "tools/content/png_image.h"

using namespace content;

namespace {

// Converts between PNG art and the game's picture formats. main splits the command line into plain
// words and options, deals with animations itself because they take many inputs, and sends the
// rest to ConvertOne, directly or through ConvertFolder for each file of a folder. Towards the
// game, a picture is loaded as RGBA, encoded in memory by the format's function and written by
// Save, which takes an empty result as the encoder's refusal. Towards PNG, the file is decoded to
// 16-bit pixels first, and there pixel value 0 means transparent.
constexpr int kLayerCellPixels = 256;  // the cell the scene places each layer tile in

int Usage() {
  std::fputs(
      "usage: picconv b16 IN.png OUT              16-bit picture\n"
      "       picconv b8 IN.png OUT               8-bit picture with its palette\n"
      "       picconv rle16 IN.png OUT            run-length 16-bit picture\n"
      "       picconv rle8 IN.png OUT             run-length palettised picture\n"
      "       picconv spr IN.png OUT [--type 0|1|3|5] [--columns]\n"
      "                                           sprite frame; soft edges become its shadow mask\n"
      "       picconv tiled IN.png OUT [--tile N] [--kind K] [--mask]\n"
      "                                           layer picture of N x N tiles (default 256, the\n"
      "                                           game's cell; a level takes no other size)\n"
      "       picconv hitmask IN.png OUT          water or metal mask of the opaque pixels\n"
      "       picconv anim OUT IN.png... [--plain | --packed]\n"
      "                                           frame animation, one PNG a frame\n"
      "       picconv pic IN.png OUT              glyph picture\n"
      "       picconv font IN.png OUT --cell WxH [--first C] [--gap N] [--space N]\n"
      "                                           glyph font from a grid of cells, 16 a row\n"
      "       picconv bmp IN.png OUT [--bpp 24|8|4|1] [--rle]\n"
      "                                           full-screen bitmap picture\n"
      "       picconv png IN OUT.png              a game picture (.B16, .B8, .SPR, .TPC, by its\n"
      "                                           name) back to PNG, colour 0 transparent\n"
      "  With a folder as IN and OUT, every .png of IN (or with png, every game picture)\n"
      "  is converted into OUT under its own name and the format's extension.\n",
      stderr);
  return 2;
}

// The command line after the format, split by main. Options keep their leading dashes and their
// order, and flags hold an empty value; where an option is repeated, the first one counts.
struct Args {
  std::vector<std::string> plain;
  std::vector<std::pair<std::string, std::string>> options;
  bool Has(const char* name) const {
    for (const auto& o : options)
      if (o.first == name) return true;
    return false;
  }
  std::string Get(const char* name, const char* fallback) const {
    for (const auto& o : options)
      if (o.first == name) return o.second;
    return fallback;
  }
  // An option that is missing or has an empty value gives the fallback, but text that is no number
  // gives 0 through atoi.
  int Int(const char* name, int fallback) const {
    const std::string v = Get(name, "");
    return v.empty() ? fallback : std::atoi(v.c_str());
  }
};

// The options that take no value. A new flag must be added here, or main would swallow the word
// after it as its value: "--mask IN.png" would lose its input.
bool IsFlag(const std::string& s) {
  return s == "--columns" || s == "--mask" || s == "--plain" || s == "--packed" || s == "--rle";
}

bool Load(const std::string& path, RgbaImage& img) {
  std::string error;
  if (ReadPng(path, img, &error)) return true;
  std::fprintf(stderr, "picconv: %s: %s\n", path.c_str(), error.c_str());
  return false;
}

int Save(const std::string& path, const Bytes& bytes, const char* what) {
  // The encoders return no bytes when they cannot represent the picture. Testing this before the
  // file is opened leaves an existing output untouched.
  if (bytes.empty()) {
    std::fprintf(stderr, "picconv: the picture cannot be written as %s\n", what);
    return 1;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "picconv: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// An artist should know when the art lost colours to the palette.
void SayReduction(const content::ColourReduction& r) {
  if (r.sourceColours <= r.keptColours) return;
  std::fprintf(stderr, "picconv: %d colours merged into %d; the largest change of a channel is %d of 255\n",
               r.sourceColours, r.keptColours, r.largestError);
}

// Reduces the picture to at most 256 palette entries and reports lost colours on stderr. An empty
// result means that ToIndexed failed, which Save then reports.
Bytes Palettised(const RgbaImage& img, bool rle) {
  std::vector<std::uint16_t> palette;
  std::vector<std::uint8_t> indices;
  content::ColourReduction reduction;
  if (!ToIndexed(img, 256, palette, indices, &reduction)) return {};
  SayReduction(reduction);
  return rle ? EncodeRle8Image(img.width, img.height, palette, indices)
             : WriteImage8(img.width, img.height, palette, indices);
}

// Encodes the image in the form the type number asks for, then adds a shadow mask made from the
// half-transparent edges. Types 0 and 1 share the plain 16-bit form, 3 is run-length 16-bit, 5 is
// run-length palettised, and others give no bytes.
Bytes Sprite(const RgbaImage& img, const Args& args) {
  const int type = args.Int("--type", sprite_file::kTypeRle16);
  Bytes image;
  switch (type) {
    case 0:
    case 1: image = WriteImage16(img.width, img.height, ToPixels565(img)); break;
    case 3: image = EncodeRle16Image(img.width, img.height, ToPixels565(img)); break;
    case 5: image = Palettised(img, true); break;
    default: return {};
  }
  const bool columns = args.Has("--columns");
  const std::vector<MaskPoint> points = SoftEdgesToMask(img, 32);
  // Without soft edges the mask stays empty, and --columns then affects only the mask kind handed
  // to the writer.
  const Bytes mask = points.empty() ? Bytes{}
                     : columns      ? EncodeColumnShadowMask(32, points)
                                    : EncodeShadowMask(32, points);
  return WriteSpriteFile(std::uint8_t(type), image, mask, columns ? sprite_file::kMaskColumns : sprite_file::kMaskRows);
}

// Cuts the picture into square tiles through WriteTiledPicture, with one shadow mask for the whole
// picture when the options ask for it. Another tile size only draws a warning, and the file is
// still written.
Bytes Tiled(const RgbaImage& img, const Args& args) {
  const int tile = args.Int("--tile", kLayerCellPixels);
  if (tile != kLayerCellPixels)
    std::fprintf(stderr, "picconv: tiles of %d pixels; a level's layer loader takes only %d\n", tile, kLayerCellPixels);
  // An explicit --kind wins over the default that --mask sets. Kinds 0x10 and 0x11 bring a mask
  // even without --mask, and 0x11 is the one stored by columns.
  const int kind = args.Int("--kind", args.Has("--mask") ? 0x10 : 0);
  Bytes whole;
  if (args.Has("--mask") || kind == 0x10 || kind == 0x11) {
    const std::vector<MaskPoint> points = SoftEdgesToMask(img, 32);
    whole = kind == 0x11 ? EncodeColumnShadowMask(32, points) : EncodeShadowMask(32, points);
  }
  return WriteTiledPicture(std::uint16_t(kind), img.width, img.height, ToPixels565(img), tile, tile, whole);
}

// Reads the picture as a grid of equal cells, left to right and top to bottom, and gives each cell
// the next character code from --first on. A missing or malformed --cell gives no bytes.
Bytes Font(const RgbaImage& img, const Args& args) {
  int cw = 0, ch = 0;
  if (std::sscanf(args.Get("--cell", "").c_str(), "%dx%d", &cw, &ch) != 2 || cw <= 0 || ch <= 0) return {};
  const int first = args.Int("--first", 32), gap = args.Int("--gap", 1), space = args.Int("--space", cw / 2);
  std::array<FontEntry, 256> entries{};
  // Partial cells at the right and bottom are dropped. A picture narrower than one cell gives 0
  // cells, so the loop's division by the column count is never reached.
  const int cells = (img.width / cw) * (img.height / ch);
  for (int i = 0; i < cells && first + i < 256; ++i) {
    // With 8 x 16 cells in a picture 128 wide there are 16 columns, so cell 33 lies at (8, 32)
    // and, counting from 32, is character 65, 'A'.
    const int cx = (i % (img.width / cw)) * cw, cy = (i / (img.width / cw)) * ch;
    GlyphImage g = ToGlyph(img, cx, cy, cw, ch, true, gap);
    bool empty = g.edges.empty();
    // A cell counts as empty only if it has neither soft edges nor a nonzero pixel. It then gets
    // no glyph, just the width of a space.
    for (std::uint8_t v : g.pixels) empty = empty && v == 0;
    if (empty) {
      entries[first + i].advance = std::uint8_t(space);
      continue;
    }
    entries[first + i].glyph = g;
  }
  if (first <= ' ' && ' ' < first + cells && !entries[' '].glyph) entries[' '].advance = std::uint8_t(space);
  return WriteGlyphFont(entries);
}

// Writes true colour directly, or reduces to a palette for the lower depths. Transparency has no
// place in this format: the 24-bit path simply drops alpha.
Bytes Bitmap(const RgbaImage& img, const Args& args) {
  const int bpp = args.Int("--bpp", 24);
  if (bpp == 24) {
    std::vector<Rgb> rgb(std::size_t(img.width) * img.height);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = {img.rgba[4 * i], img.rgba[4 * i + 1], img.rgba[4 * i + 2]};
    return WriteBmp24(img.width, img.height, rgb);
  }
  // Palettised: every colour, transparent pixels as black.
  RgbaImage opaque = img;
  // Alpha is forced to opaque on a copy, so that ToIndexed gives no pixel the transparent index.
  for (std::size_t i = 0; i < opaque.rgba.size(); i += 4) opaque.rgba[i + 3] = 255;
  std::vector<std::uint16_t> palette;
  std::vector<std::uint8_t> indices;
  content::ColourReduction reduction;
  // One entry more than the depth holds, to make up for the reserved index 0: 4 bits ask for 17
  // entries, of which 16 remain.
  if (!ToIndexed(opaque, (1 << bpp) + 1, palette, indices, &reduction)) return {};
  SayReduction(reduction);
  // ToIndexed keeps index 0 for transparency; no pixel uses it here.
  std::vector<Rgb> rgb;
  for (std::size_t i = 1; i < palette.size(); ++i) {
    const std::uint16_t c = palette[i] == 0x0001 ? 0 : palette[i];  // kept visible only for the key
    rgb.push_back({std::uint8_t((c >> 11) << 3), std::uint8_t(((c >> 5) & 0x3F) << 2), std::uint8_t((c & 0x1F) << 3)});
  }
  // The palette above was copied without entry 0, so each index moves down by one to match: old
  // index 1 is now 0.
  for (auto& v : indices) v = std::uint8_t(v - 1);
  // --rle matters only here, as the 24-bit path has already returned.
  const BmpCompression compression = !args.Has("--rle") ? BmpCompression::None
                                     : bpp == 8         ? BmpCompression::Rle8
                                                        : BmpCompression::Rle4;
  return WriteBmpIndexed(img.width, img.height, bpp, rgb, indices, compression);
}

// --- Game pictures back to PNG --------------------------------------------------

RgbaImage FromPixels565(int w, int h, const std::vector<std::uint16_t>& px) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.rgba.resize(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint16_t c = px[i];
    std::uint8_t* p = &img.rgba[4 * i];
    // Scaling by 255/31 and 255/63 maps the full value to 255, which a plain shift would not: 31
    // << 3 is only 248. A value of 16 in five bits becomes 131.
    p[0] = std::uint8_t(((c >> 11) & 31) * 255 / 31);
    p[1] = std::uint8_t(((c >> 5) & 63) * 255 / 63);
    p[2] = std::uint8_t((c & 31) * 255 / 31);
    // Pixel value 0 is the transparent colour; any other value, however dark, is opaque.
    p[3] = c ? 255 : 0;
  }
  return img;
}

// Reads low byte first, so 34 12 gives 0x1234. A read that would pass the end gives 0 instead, so
// callers that must tell a short file from a stored zero check the size themselves.
std::uint16_t U16At(const Bytes& b, std::size_t at) {
  return at + 2 <= b.size() ? std::uint16_t(b[at] | b[at + 1] << 8) : 0;
}
std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return std::uint32_t(U16At(b, at)) | std::uint32_t(U16At(b, at + 2)) << 16;
}

// An image of the head's width and height at `at`: 16-bit pixels, run-length 16-bit or run-length palettised.
enum class Coding { Raw16, Palette8, Rle16, Rle8 };
// Decodes one picture whose head starts at `at` into 16-bit pixels and sets w and h from that
// head. False means the data is too short or the run-length decoder did not finish; w, h and px
// may have been changed by then, so use them only on true.
bool DecodeAt(const Bytes& b, std::size_t at, Coding coding, int& w, int& h, std::vector<std::uint16_t>& px) {
  if (at + 4 > b.size()) return false;
  w = U16At(b, at);
  h = U16At(b, at + 2);
  px.assign(std::size_t(w) * h, 0);
  const std::uint8_t* src = b.data() + at;
  const std::size_t len = b.size() - at;
  switch (coding) {
    case Coding::Raw16:
      // Four bytes of width and height come before the pixels: a 10 x 10 picture needs 204 bytes
      // from `at`.
      if (len < 4 + 2 * px.size()) return false;
      for (std::size_t i = 0; i < px.size(); ++i) px[i] = U16At(b, at + 4 + 2 * i);
      return true;
    case Coding::Palette8:
      // The head includes the palette, which starts after width and height with two bytes an
      // entry. The pixels after it are one-byte indices into it.
      if (len < Image8::kHeadBytes + px.size()) return false;
      for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = U16At(b, at + 4 + 2 * std::size_t(b[at + Image8::kHeadBytes + i]));
      return true;
    case Coding::Rle16:
      // Only a complete decode counts. The decoder gets the number of bytes left and of pixels
      // wanted, so both its input and output have a stated limit.
      return DecodePicture16(src, len, std::uint16_t(w), px.data(), px.size(), kDecodeNoHead) == kDecodeDone;
    case Coding::Rle8:
      return DecodeSprite8To16(src, len, std::uint16_t(w), px.data(), px.size(), kDecodeNoHead) == kDecodeDone;
  }
  return false;
}

// A layer picture: each cell's tile where the reader places it.
bool DecodeTiled(const Bytes& b, int& w, int& h, std::vector<std::uint16_t>& px) {
  if (b.size() < 20) return false;
  const std::uint32_t table = U32At(b, 4);
  const int cols = U16At(b, 12), rows = U16At(b, 14);
  w = U16At(b, 16);
  h = U16At(b, 18);
  // The table holds one 32-byte record for each cell, row by row, and must lie wholly within the
  // file: 3 x 2 cells take 192 bytes.
  if (std::size_t(table) + 32 * std::size_t(cols) * rows > b.size()) return false;
  px.assign(std::size_t(w) * h, 0);
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < cols; ++tx) {
      const std::size_t rec = table + 32 * (std::size_t(ty) * cols + tx);
      const std::uint32_t at = U32At(b, rec);
      const int x0 = U16At(b, rec + 8), y0 = U16At(b, rec + 10);
      // A cell with no tile is skipped and keeps the zeros set above, so it comes out transparent
      // in the PNG.
      if (at == 0 || U16At(b, rec + 16) == 0) continue;
      int tw = 0, th = 0;
      std::vector<std::uint16_t> tile;
      if (!DecodeAt(b, at, Coding::Rle16, tw, th, tile)) return false;
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
          // Cells stand 256 pixels apart whatever the tile's own size, and the record's offset
          // shifts the tile within its cell: column 1 with x0 = 10 starts at X = 266.
          const int X = tx * kLayerCellPixels + x0 + x, Y = ty * kLayerCellPixels + y0 + y;
          // Parts of a tile beyond the picture's stated size are cut off, which also keeps the
          // write inside px.
          if (X < w && Y < h) px[std::size_t(Y) * w + X] = tile[std::size_t(y) * tw + x];
        }
    }
  return true;
}

std::string UpperExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// Picks the decoder from the file name's extension, not from the content, then writes the pixels
// as PNG. Run-length .R16 and .R8 files are not among those it reads back.
int ToPng(const std::string& in, const std::string& out) {
  std::ifstream f(in, std::ios::binary);
  const Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The stream iterators read the buffer directly, so the stream's state here still tells whether
  // the file could be opened.
  if (!f.good() && !f.eof()) {
    std::fprintf(stderr, "picconv: cannot read %s\n", in.c_str());
    return 1;
  }
  const std::string ext = UpperExtension(in);
  int w = 0, h = 0;
  std::vector<std::uint16_t> px;
  bool ok = false;
  if (ext == ".TPC") {
    ok = DecodeTiled(b, w, h, px);
  } else if (ext == ".SPR" && b.size() > sprite_file::kHeadBytes) {
    // The sprite's type byte selects the coding; anything but the two run-length types is read as
    // plain 16-bit pixels. The image has its own width and height after the sprite head.
    const std::uint8_t type = b[sprite_file::kTypeAt];
    const Coding coding = type == sprite_file::kTypeRle16  ? Coding::Rle16
                          : type == sprite_file::kTypeRle8 ? Coding::Rle8
                                                           : Coding::Raw16;
    ok = DecodeAt(b, sprite_file::kHeadBytes, coding, w, h, px);
  } else if (ext == ".B16") {
    ok = DecodeAt(b, 0, Coding::Raw16, w, h, px);
  } else if (ext == ".B8") {
    ok = DecodeAt(b, 0, Coding::Palette8, w, h, px);
  } else {
    std::fprintf(stderr, "picconv: %s: a picture is read back by its name's extension: .B16, .B8, .SPR or .TPC\n",
                 in.c_str());
    return 1;
  }
  if (!ok || w == 0 || h == 0) {
    std::fprintf(stderr, "picconv: %s is no %s picture the game could read\n", in.c_str(), ext.c_str());
    return 1;
  }
  std::string error;
  if (!WritePng(out, FromPixels565(w, h, px), &error)) {
    std::fprintf(stderr, "picconv: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

// The extension a folder conversion gives each format's pictures.
const char* ExtensionOf(const std::string& format) {
  // Formats missing from this table cannot be converted by folder; ConvertFolder answers them with
  // the usage text.
  static const std::pair<const char*, const char*> kExtensions[] = {
      {"b16", ".B16"},     {"b8", ".B8"},   {"rle16", ".R16"}, {"rle8", ".R8"}, {"spr", ".SPR"}, {"tiled", ".TPC"},
      {"hitmask", ".MSK"}, {"pic", ".pic"}, {"font", ".FNT"},  {"bmp", ".PIC"}, {"png", ".png"}};
  for (const auto& [f, e] : kExtensions)
    if (format == f) return e;
  return nullptr;
}

// Declared early because ConvertFolder calls it, while its body stands after main in the same
// unnamed namespace.
int ConvertOne(const std::string& format, const std::string& in, const std::string& out, const Args& args);

// Every picture of the folder `in` into the folder `out`: PNG art for the writers, game pictures for png.
int ConvertFolder(const std::string& format, const std::string& in, const std::string& out, const Args& args) {
  const char* ext = ExtensionOf(format);
  if (!ext) return Usage();
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "picconv: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  std::vector<std::filesystem::path> inputs;
  for (const auto& e : std::filesystem::directory_iterator(in)) {
    const std::string x = UpperExtension(e.path().string());
    // The extension comes upper-cased, so hero.png and HERO.PNG are both taken.
    const bool wanted = format == "png" ? (x == ".B16" || x == ".B8" || x == ".SPR" || x == ".TPC") : x == ".PNG";
    if (e.is_regular_file() && wanted) inputs.push_back(e.path());
  }
  // Gives a fixed order of work and messages, which directory iteration does not promise.
  std::sort(inputs.begin(), inputs.end());
  int failed = 0;
  for (const auto& p : inputs) {
    // Game files get upper-case names, so hero.png becomes HERO.SPR; pictures turned back to PNG
    // keep the case of their stem.
    std::string stem = p.stem().string();
    if (format != "png")
      for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string target = (std::filesystem::path(out) / (stem + ext)).string();
    // A failed picture is counted and the rest still run. One failure, or a folder with nothing to
    // convert, makes the result 1.
    if (ConvertOne(format, p.string(), target, args) != 0) ++failed;
  }
  if (inputs.empty()) std::fprintf(stderr, "picconv: no pictures to convert in %s\n", in.c_str());
  std::fprintf(stderr, "picconv: %zu of %zu converted into %s\n", inputs.size() - failed, inputs.size(), out.c_str());
  return failed || inputs.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string format = argv[1];
  Args args;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      // A flag takes no value, and neither does an option that ends the line. Any other option
      // takes the next word, even one that starts with dashes.
      if (IsFlag(a) || i + 1 >= argc)
        args.options.push_back({a, ""});
      else
        args.options.push_back({a, argv[++i]});
    } else {
      args.plain.push_back(a);
    }
  }
  if (format == "anim") {
    // For animations the output comes first, in plain[0], and the frames follow in playing order.
    if (args.plain.size() < 2) return Usage();
    std::vector<RgbaImage> frames(args.plain.size() - 1);
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (!Load(args.plain[i + 1], frames[i])) return 1;
    // One palette for all frames: the frames side by side.
    RgbaImage strip;
    strip.width = frames[0].width;
    // The frames are stacked from top to bottom: appending whole rows joins them without
    // rearranging, which works only because all must have the same size.
    strip.height = frames[0].height * int(frames.size());
    for (const auto& f : frames) {
      if (f.width != frames[0].width || f.height != frames[0].height) {
        std::fputs("picconv: the frames differ in size\n", stderr);
        return 1;
      }
      strip.rgba.insert(strip.rgba.end(), f.rgba.begin(), f.rgba.end());
    }
    std::vector<std::uint16_t> palette;
    std::vector<std::uint8_t> indices;
    content::ColourReduction reduction;
    if (!ToIndexed(strip, 256, palette, indices, &reduction)) return 1;
    SayReduction(reduction);
    // Pixels in one frame, used to cut the shared indices apart again: at 64 x 48 that is 3072, so
    // frame 2 starts at index 6144.
    const std::size_t n = std::size_t(strip.width) * frames[0].height;
    std::vector<std::vector<std::uint8_t>> coded;
    for (std::size_t i = 0; i < frames.size(); ++i)
      coded.emplace_back(indices.begin() + i * n, indices.begin() + (i + 1) * n);
    // --plain wins if both flags are given; with neither, the writer is asked to choose.
    const AnimPacking packing = args.Has("--plain")    ? AnimPacking::Plain
                                : args.Has("--packed") ? AnimPacking::Packed
                                                       : AnimPacking::Auto;
    return Save(args.plain[0], WriteFrameAnim(strip.width, frames[0].height, palette, coded, packing), "an animation");
  }
  if (args.plain.size() != 2) return Usage();
  std::error_code ec;
  // The error code form does not throw on a missing path; it gives false, and the file is then
  // reported by ConvertOne.
  if (std::filesystem::is_directory(args.plain[0], ec))
    return ConvertFolder(format, args.plain[0], args.plain[1], args);
  return ConvertOne(format, args.plain[0], args.plain[1], args);
}

namespace {

// Converts a single file and returns an exit code. PNG output branches off before Load, since
// there the input is a game picture. An unknown format is noticed only after the input has loaded,
// so a bad input file is reported first.
int ConvertOne(const std::string& format, const std::string& in, const std::string& out, const Args& args) {
  if (format == "png") return ToPng(in, out);
  RgbaImage img;
  if (!Load(in, img)) return 1;
  if (format == "b16") return Save(out, WriteImage16(img.width, img.height, ToPixels565(img)), "a 16-bit picture");
  if (format == "b8") return Save(out, Palettised(img, false), "an 8-bit picture");
  if (format == "rle16")
    return Save(out, EncodeRle16Image(img.width, img.height, ToPixels565(img)), "a run-length picture");
  if (format == "rle8") return Save(out, Palettised(img, true), "a run-length palettised picture");
  if (format == "spr") return Save(out, Sprite(img, args), "a sprite frame");
  if (format == "tiled") return Save(out, Tiled(img, args), "a tiled picture");
  if (format == "hitmask") return Save(out, HitMaskFromPixels(img.width, img.height, OpaqueMap(img)), "a hit mask");
  if (format == "pic")
    return Save(out, EncodeGlyphRecord(ToGlyph(img, 0, 0, img.width, img.height, false, 0)), "a glyph picture");
  if (format == "font") return Save(out, Font(img, args), "a glyph font");
  if (format == "bmp") return Save(out, Bitmap(img, args), "a bitmap");
  return Usage();
}

}  // namespace

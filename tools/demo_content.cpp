// Builds the demo set from data/: draws the art, synthesises the sounds and writes the archives.
// Usage: demo_content <data dir> <game dir> [<preview dir>]: the preview dir gets each level's first view as PNG.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content/anim_writer.h"
#include "tools/content/bmp_writer.h"
#include "tools/content/font_writer.h"
#include "tools/content/level_list.h"
#include "tools/content/muz_writer.h"
#include "tools/content/pak_writer.h"
#include "tools/content/picture_convert.h"
#include "tools/content/picture_writers.h"
#include "tools/content/png_image.h"
#include "tools/content/wav_writer.h"

namespace fs = std::filesystem;
using content::Bytes;

namespace {

bool Fail(const std::string& what) {
  std::fprintf(stderr, "demo_content: %s\n", what.c_str());
  return false;
}

std::uint32_t Hash(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::uint16_t Rgb(int r, int g, int b) {
  return content::To565(static_cast<std::uint8_t>(std::clamp(r, 0, 255)),
                        static_cast<std::uint8_t>(std::clamp(g, 0, 255)),
                        static_cast<std::uint8_t>(std::clamp(b, 0, 255)));
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ReadText(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The frame number a name ends in ("HEN_F03.SPR" gives 3), 1 when none.
int FrameNumber(const std::string& name) {
  const auto dot = name.rfind('.');
  int n = 0, scale = 1;
  for (auto i = dot; i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])); --i, scale *= 10)
    n += (name[i - 1] - '0') * scale;
  return n > 0 ? n : 1;
}

// A small canvas of RGB565 pixels, colour 0 transparent.
struct Canvas {
  int w, h;
  std::vector<std::uint16_t> px;
  Canvas(int width, int height, std::uint16_t fill = 0) : w(width), h(height), px(width * height, fill) {}
  void Put(int x, int y, std::uint16_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c ? c : 1;
  }
  void Ellipse(double cx, double cy, double rx, double ry, std::uint16_t c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Put(x, y, c);
      }
  }
  void Rect(int x0, int y0, int x1, int y1, std::uint16_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, c);
  }
};

// Frame type 1: a raw picture is used in place only by software sprites; one that is copied draws through a
// pool surface as well.
Bytes Sprite16(const Canvas& c) { return content::WriteSpriteFile(1, content::WriteImage16(c.w, c.h, c.px), {}, 0x10); }

// Each weapon's cross-hair colour and the reach of its mask (pistol, shotgun, submachine gun, minigun, laser, flamer).
constexpr std::uint8_t kSightColours[6][3] = {{250, 250, 250}, {250, 210, 40}, {120, 240, 120},
                                              {250, 140, 40},  {250, 60, 60},  {250, 120, 20}};
constexpr int kSightMaskRadius[6] = {8, 17, 11, 13, 4, 15};

// A cross-hair: a ring with four arms, turned by tilt steps of about 8 degrees (tilt 0 upright).
Canvas DrawSight(int weapon, int tilt) {
  Canvas c(40, 40);
  const std::uint8_t* rgb = kSightColours[(weapon - 1) % 6];
  const std::uint16_t colour = Rgb(rgb[0], rgb[1], rgb[2]), edge = Rgb(20, 20, 20);
  for (int i = 0; i < 120; ++i) {
    const double a = i * 2 * 3.14159265 / 120;
    c.Put(20 + static_cast<int>(std::lround(11 * std::cos(a))), 20 + static_cast<int>(std::lround(11 * std::sin(a))),
          colour);
  }
  const double turn = tilt * 0.14;
  for (int arm = 0; arm < 4; ++arm) {
    const double a = turn + arm * 3.14159265 / 2;
    for (int r = 5; r <= 18; ++r) {
      const int x = 20 + static_cast<int>(std::lround(r * std::cos(a))),
                y = 20 + static_cast<int>(std::lround(r * std::sin(a)));
      c.Put(x, y, colour);
      c.Put(x + 1, y + 1, edge);
    }
  }
  c.Put(20, 20, colour);
  return c;
}

// --- Levels 9 and 10: the seaplane, the harbour pennants and the geese ------------

// A seaplane facing right on its floats, the propeller blurred by the frame; shot, it tips nose down
// with smoke at the engine.
Canvas DrawSeaplane(int f, bool dying) {
  Canvas c(72, 40);
  const std::uint16_t hull = Rgb(235, 200, 40), wing = Rgb(200, 60, 40), dark = Rgb(60, 60, 70),
                      glass = Rgb(140, 200, 240);
  const int tip = dying ? 6 + f * 3 : 0;  // the nose sinks as it falls
  const auto y = [&](int x, int v) { return v + tip * x / 72; };
  for (int x = 6; x < 64; ++x) c.Rect(x, y(x, 14), x + 1, y(x, 24), hull);
  for (int x = 0; x < 12; ++x) c.Rect(x, y(x, 6 + x / 2), x + 1, y(x, 16), wing);  // the tail fin
  for (int x = 20; x < 44; ++x) c.Rect(x, y(x, 10), x + 1, y(x, 14), wing);
  c.Rect(44, y(44, 12), 52, y(52, 17), glass);
  for (int x = 14; x < 60; ++x) c.Rect(x, y(x, 34), x + 1, y(x, 37), dark);  // the floats
  for (int x : {22, 48}) c.Rect(x, y(x, 24), x + 2, y(x, 34), dark);
  if (dying) {
    c.Ellipse(60, y(60, 10), 7, 6, Rgb(90, 90, 90));
    c.Ellipse(54, y(54, 4), 5, 4, Rgb(130, 130, 130));
  } else {
    c.Rect(64, 10 + (f % 2) * 3, 67, 28 - (f % 2) * 3, Rgb(200, 200, 210));
  }
  return c;
}

// A pennant on a mast top: a long red flag with a white band that waves with the frame; shot, it
// hangs torn from the mast.
Canvas DrawPennant(int f, bool torn) {
  Canvas c(56, 48);
  c.Rect(2, 0, 6, 48, Rgb(120, 90, 60));
  c.Ellipse(4, 2, 4, 3, Rgb(230, 200, 60));
  for (int x = 6; x < (torn ? 24 : 54); ++x) {
    const int wave = torn ? x - 6 : static_cast<int>(3 * std::sin(x / 7.0 + f * 1.3));
    const int half = (54 - x) / 6 + 1;
    c.Rect(x, 12 + wave - half, x + 1, 12 + wave + half, Rgb(220, 30, 40));
    if (x % 12 < 4) c.Rect(x, 12 + wave - 1, x + 1, 12 + wave + 1, Rgb(250, 250, 250));
  }
  return c;
}

// A grey goose in flight, neck stretched out ahead, wings beating with the frame.
Canvas DrawGoose(int f, bool dying) {
  Canvas c(56, 40);
  const std::uint16_t body = Rgb(170, 170, 160), neck = Rgb(40, 40, 40), wing = Rgb(110, 105, 100);
  if (dying) {
    c.Ellipse(28, 26 + f * 2, 18, 7, body);
    c.Rect(8, 22 + f * 2, 16, 25 + f * 2, neck);
    return c;
  }
  c.Ellipse(24, 22, 16, 7, body);
  c.Rect(38, 18, 50, 22, neck);
  c.Ellipse(50, 19, 4, 3, neck);
  c.Rect(54, 19, 56, 21, Rgb(240, 160, 30));
  c.Rect(38, 21, 42, 24, Rgb(240, 240, 235));  // the white chin strap
  const double lift = std::sin(f * 1.6) * 14;
  c.Ellipse(22, 20 - lift, 10, 6, wing);
  return c;
}

// The hen house's egg guard: a stake that tips over when shot (frames upright, tipping, flat on the ground).
Canvas DrawStake(int f) {
  Canvas c(40, 80);
  const std::uint16_t wood = Rgb(150, 105, 60), grain = Rgb(100, 70, 40);
  if (f >= 3) {
    c.Rect(0, 70, 40, 80, wood);
    c.Rect(0, 74, 40, 75, grain);
    return c;
  }
  const int lean = f == 2 ? 12 : 0;
  for (int y = 6; y < 80; ++y) {
    const int x = 14 + lean * (80 - y) / 74;
    c.Rect(x, y, x + 12, y + 1, wood);
    c.Put(x + 5, y, grain);
  }
  for (int y = 0; y < 6; ++y) c.Rect(20 + lean - y, y, 20 + lean + y, y + 1, wood);  // the point
  return c;
}

// A round shield that a stake holds up before the egg; knocked off, it tips and then lies in splinters.
Canvas DrawShield(int f) {
  Canvas c(40, 40);
  const std::uint16_t board = Rgb(190, 140, 70), rim = Rgb(110, 110, 120), boss = Rgb(200, 200, 210);
  if (f >= 3) {
    for (int i = 0; i < 5; ++i) c.Rect(4 + i * 7, 34 + i % 2 * 2, 9 + i * 7, 37 + i % 2 * 2, board);
    return c;
  }
  const double squash = f == 2 ? 0.5 : 1.0;
  c.Ellipse(20, 20, 18, 18 * squash, rim);
  c.Ellipse(20, 20, 15, 15 * squash, board);
  c.Ellipse(20, 20, 4, 4 * squash, boss);
  return c;
}

// A fence of twigs around the big egg's nest; opened, the twigs lie flat in the straw.
Canvas DrawStraw(int f) {
  Canvas c(96, 56);
  const std::uint16_t straw = Rgb(220, 190, 90), twig = Rgb(110, 75, 40);
  c.Ellipse(48, 46, 46, 9, straw);
  if (f >= 2) {
    for (int x = 6; x < 90; x += 9) c.Rect(x, 44 + x % 3, x + 8, 46 + x % 3, twig);
    return c;
  }
  for (int x = 4; x < 92; x += 8) c.Rect(x, 6 + (x * 7) % 9, x + 3, 50, twig);
  c.Rect(2, 18, 94, 21, twig);
  return c;
}

// The weathercock on the barn roof: a cock on a pin over its arrow; spun, it shows its edge; bent, it leans;
// loose, it hangs from the pin.
Canvas DrawWeathercock(int f) {
  Canvas c(48, 64);
  const std::uint16_t iron = Rgb(40, 40, 45), gold = Rgb(230, 180, 40), comb = Rgb(210, 40, 30);
  c.Rect(23, 30, 26, 64, iron);
  c.Rect(6, 44, 42, 46, iron);
  for (int i = 0; i < 4; ++i) c.Rect(38 - i, 41 + i, 39 - i, 49 - i, iron);  // the arrow's head
  if (f == 2) {
    c.Rect(22, 6, 27, 30, gold);
    return c;
  }
  const double a = f == 3 ? 0.5 : f == 4 ? 1.4 : 0.0;  // the lean of a bent or loose cock
  const auto at = [&](double x, double y, double rx, double ry, std::uint16_t colour) {
    const double dx = x - 24, dy = y - 30;
    c.Ellipse(24 + dx * std::cos(a) - dy * std::sin(a), 30 + dx * std::sin(a) + dy * std::cos(a), rx, ry, colour);
  };
  at(22, 20, 12, 8, gold);  // the body
  at(34, 11, 5, 5, gold);   // the head
  at(35, 5, 3, 2, comb);
  at(9, 12, 5, 9, gold);  // the tail
  return c;
}

// A stopwatch on a strap, the time a carrier brings: a silver case, its crown and two hands.
Canvas DrawStopwatch(int f) {
  Canvas c(32, 40);
  c.Rect(14, 0, 18, 6, Rgb(120, 80, 40));  // the strap it hangs by
  c.Rect(13, 6, 19, 10, Rgb(200, 200, 210));
  c.Ellipse(16, 24, 14, 14, Rgb(190, 190, 200));
  c.Ellipse(16, 24, 11, 11, Rgb(250, 250, 240));
  const double a = f * 1.1;
  for (int r = 0; r < 9; ++r)
    c.Put(16 + static_cast<int>(std::lround(r * std::sin(a))), 24 - static_cast<int>(std::lround(r * std::cos(a))),
          Rgb(200, 30, 30));
  c.Rect(16, 18, 17, 25, Rgb(20, 20, 20));
  return c;
}

// A red and white bell buoy on the swell: the cage with its bell over a float; it rocks between the first two
// frames, and shot (F03) it heels over with its bell swung out.
Canvas DrawBellBuoy(int f) {
  Canvas c(48, 56);
  const std::uint16_t red = Rgb(210, 40, 35), white = Rgb(245, 245, 240), iron = Rgb(50, 50, 55),
                      bell = Rgb(220, 170, 50), sea = Rgb(40, 90, 140);
  const double tilt = f == 1 ? -0.08 : f == 2 ? 0.08 : 0.6;
  const auto at = [&](double x, double y, double rx, double ry, std::uint16_t colour) {
    const double dx = x - 24, dy = y - 44;
    c.Ellipse(24 + dx * std::cos(tilt) - dy * std::sin(tilt), 44 + dx * std::sin(tilt) + dy * std::cos(tilt), rx, ry,
              colour);
  };
  for (int y = 8; y < 40; y += 2) {  // the cage, a post a side
    at(13, y, 1.5, 1.5, iron);
    at(35, y, 1.5, 1.5, iron);
  }
  at(24, 8, 12, 2, iron);
  at(24, 20 + (f == 3 ? 4 : 0), 6, 7, bell);
  at(24, 40, 18, 8, red);
  at(24, 38, 18, 3, white);
  c.Rect(0, 50, 48, 56, sea);
  for (int x = 2; x < 48; x += 8) c.Rect(x, 49, x + 4, 50, Rgb(200, 220, 240));
  return c;
}

// A supply case on its rope, olive with a painted emblem of what it holds: SHOTGUN two barrels, SMG a short gun
// with its magazine, MINIGUN a ring of barrels, AMMO a row of shells, SPLASH a burst, MAG a tall magazine.
// F02 swings a little.
Canvas DrawSupplyCase(const std::string& kind, int f) {
  Canvas c(44, 56);
  const int s = f == 2 ? 2 : 0;
  const std::uint16_t olive = Rgb(100, 115, 60), band = Rgb(60, 70, 35), paint = Rgb(245, 235, 200),
                      brass = Rgb(230, 180, 60), red = Rgb(220, 60, 40);
  c.Rect(21 + s, 0, 23 + s, 14, Rgb(90, 70, 40));
  c.Rect(4 + s, 14, 40 + s, 54, olive);
  c.Rect(4 + s, 14, 40 + s, 18, band);
  c.Rect(4 + s, 50, 40 + s, 54, band);
  if (kind == "SHOTGUN") {
    c.Rect(9 + s, 28, 36 + s, 30, paint);
    c.Rect(9 + s, 33, 36 + s, 35, paint);
    c.Rect(9 + s, 28, 15 + s, 42, Rgb(150, 100, 50));
  } else if (kind == "SMG") {
    c.Rect(10 + s, 28, 34 + s, 32, paint);
    c.Rect(18 + s, 32, 22 + s, 44, paint);
    c.Rect(28 + s, 32, 31 + s, 38, paint);
  } else if (kind == "MINIGUN") {
    for (int i = 0; i < 6; ++i)
      c.Ellipse(22 + s + 8 * std::cos(i * 1.047), 34 + 8 * std::sin(i * 1.047), 2.5, 2.5, paint);
    c.Ellipse(22 + s, 34, 2, 2, paint);
  } else if (kind == "AMMO") {
    for (int i = 0; i < 4; ++i) {
      c.Rect(9 + s + i * 7, 27, 13 + s + i * 7, 42, red);
      c.Rect(9 + s + i * 7, 40, 13 + s + i * 7, 44, brass);
    }
  } else if (kind == "SPLASH") {
    for (int i = 0; i < 8; ++i)
      for (int r = 3; r < 12; ++r)
        c.Put(22 + s + static_cast<int>(r * std::cos(i * 0.785)), 34 + static_cast<int>(r * std::sin(i * 0.785)),
              brass);
    c.Ellipse(22 + s, 34, 3, 3, paint);
  } else {
    c.Rect(17 + s, 24, 27 + s, 46, paint);
    for (int y = 27; y < 44; y += 4) c.Rect(19 + s, y, 25 + s, y + 1, brass);
  }
  return c;
}

// A hawk with its wings spread and a hooked beak: brown above, barred pale below; falling, a tumble of wings.
Canvas DrawHawk(int f, bool dying) {
  Canvas c(64, 40);
  const std::uint16_t brown = Rgb(120, 80, 45), pale = Rgb(225, 205, 170), dark = Rgb(60, 40, 25),
                      beak = Rgb(240, 190, 40);
  if (dying) {
    c.Ellipse(32, 24 + f * 2, 16, 7, brown);
    c.Ellipse(22, 18 + f * 3, 12, 4, dark);
    c.Ellipse(42, 30 - f, 10, 4, pale);
    return c;
  }
  const double lift = std::sin(f * 1.57) * 13.0;
  c.Ellipse(30, 22, 17, 6, pale);
  for (int x = 18; x < 44; x += 5) c.Rect(x, 21, x + 1, 26, brown);  // the bars
  c.Ellipse(48, 18, 6, 5, brown);
  c.Ellipse(50, 17, 1.3, 1.3, Rgb(250, 220, 40));
  c.Rect(54, 18, 57, 20, beak);
  c.Put(57, 21, beak);
  c.Rect(6, 20, 14, 24, dark);  // the tail
  for (int t = 0; t < 22; ++t) c.Rect(16 + t, static_cast<int>(19 - lift * (22 - t) / 22), 18 + t, 22, brown);
  return c;
}

// A scarecrow on its pole facing right, straw at its cuffs under a battered hat; shot, its coat flaps (F02),
// knocked, it slumps on its pole (F03).
// The mother hen's chick (BROOD): F01 sitting, F02 cheeping with its wings up, F03 ducked low under a wing,
// F04 running, one foot forward.
Canvas DrawBroodChick(int f) {
  Canvas c(32, 32);
  const std::uint16_t down = Rgb(250, 220, 70), wing = Rgb(230, 190, 40), beak = Rgb(240, 140, 30),
                      eye = Rgb(20, 20, 20);
  const int low = f == 3 ? 8 : 0;
  if (f == 4) {
    c.Rect(10, 26, 12, 31, beak);
    c.Rect(18, 24, 20, 29, beak);
  } else {
    c.Rect(12, 27, 14, 31, beak);
    c.Rect(18, 27, 20, 31, beak);
  }
  c.Ellipse(16, 20 + low / 2, 11, 8 - low / 3, down);
  c.Ellipse(f == 4 ? 8 : 10, 11 + low, 7, 7, down);
  c.Ellipse(f == 4 ? 6 : 8, 9 + low, 1.5, 1.5, eye);
  c.Rect(f == 4 ? 0 : 2, 11 + low, f == 4 ? 3 : 5, f == 2 ? 15 + low : 13 + low, beak);
  if (f == 2) {
    c.Ellipse(26, 12, 5, 7, wing);
    c.Ellipse(6, 20, 4, 6, wing);
  } else {
    c.Ellipse(20, 20 + low / 2, 6, 4, wing);
  }
  return c;
}

Canvas DrawScarecrow(int f) {
  Canvas c(56, 88);
  const std::uint16_t pole = Rgb(120, 85, 50), coat = Rgb(70, 110, 60), straw = Rgb(230, 200, 100),
                      face = Rgb(225, 205, 160), hat = Rgb(90, 60, 40);
  c.Rect(26, 20, 30, 88, pole);
  const int slump = f == 3 ? 14 : 0, flap = f == 2 ? 5 : 0;
  c.Rect(4, 30 + slump, 52, 34 + slump, pole);  // the cross-bar
  c.Rect(14 - flap, 30 + slump, 42 + flap, 62 + slump, coat);
  c.Rect(4, 32 + slump, 14 - flap, 38 + slump, coat);
  c.Rect(42 + flap, 32 + slump, 52, 38 + slump, coat);
  for (int i = 0; i < 3; ++i) {
    c.Rect(1 + i * 2, 34 + slump + i, 3 + i * 2, 40 + slump + i, straw);
    c.Rect(53 - i * 2, 34 + slump + i, 55 - i * 2, 40 + slump + i, straw);
    c.Rect(18 + i * 8, 62 + slump, 21 + i * 8, 70 + slump, straw);
  }
  c.Ellipse(30, 20 + slump, 9, 10, face);
  c.Ellipse(33, 18 + slump, 1.5, 1.5, Rgb(20, 20, 20));
  c.Rect(30, 24 + slump, 36, 25 + slump, Rgb(150, 60, 40));
  c.Rect(16, 8 + slump, 44, 11 + slump, hat);
  c.Rect(21, 0 + slump, 39, 9 + slump, hat);
  return c;
}

// A fisherman's hen coop on the quay, a ramp down from its door: the hen sits in the doorway (F01), stands up
// clucking (F02) and, an egg under her, steps aside (F03).
Canvas DrawHenCoop(int f) {
  Canvas c(72, 64);
  const std::uint16_t plank = Rgb(150, 105, 60), seam = Rgb(100, 68, 38), roof = Rgb(170, 50, 40),
                      dark = Rgb(35, 25, 20), hen = Rgb(240, 235, 220), comb = Rgb(220, 30, 30),
                      beak = Rgb(240, 170, 30);
  for (int y = 0; y < 14; ++y) c.Rect(14 - y, 12 - y + 14, 58 + y, 13 - y + 14, roof);  // the pitched roof
  c.Rect(4, 26, 68, 58, plank);
  for (int y = 30; y < 58; y += 6) c.Rect(4, y, 68, y + 1, seam);
  c.Rect(24, 34, 48, 58, dark);  // the door
  c.Rect(6, 58, 10, 64, seam);   // the stilts
  c.Rect(62, 58, 66, 64, seam);
  const int up = f == 1 ? 0 : 6, aside = f == 3 ? 7 : 0;
  c.Ellipse(36 + aside, 51 - up, 10, 7, hen);
  c.Ellipse(42 + aside, 42 - up, 5, 5, hen);
  c.Rect(40 + aside, 35 - up, 45 + aside, 38 - up, comb);
  c.Rect(47 + aside, 41 - up, 50 + aside, 43 - up, beak);
  c.Put(43 + aside, 41 - up, dark);
  if (f == 2) {  // wings up, clucking
    c.Ellipse(28, 44, 7, 4, Rgb(215, 205, 190));
    c.Ellipse(44, 44, 7, 4, Rgb(215, 205, 190));
  }
  if (f == 3) c.Ellipse(30, 54, 4, 5, Rgb(250, 245, 225));
  return c;
}

// An egg rolling along the quay: F01 nothing (in the coop), F02 to F05 the egg turning, F06 burst by a shot, F07
// and F08 its splash in the harbour.
Canvas DrawQuayEgg(int f) {
  Canvas c(28, 24);
  const std::uint16_t shell = Rgb(250, 245, 225), spot = Rgb(200, 180, 150), yolk = Rgb(250, 200, 30),
                      water = Rgb(200, 225, 245);
  if (f >= 2 && f <= 5) {
    const double a = (f - 2) * 0.785;
    c.Ellipse(14, 16, 6 + 1.5 * std::abs(std::cos(a)), 6 + 1.5 * std::abs(std::sin(a)), shell);
    c.Ellipse(14 + 3 * std::cos(a), 16 + 3 * std::sin(a), 1.5, 1.5, spot);
    c.Ellipse(12, 13, 1.5, 1.5, Rgb(255, 255, 255));
  } else if (f == 6) {
    c.Ellipse(14, 19, 11, 4, Rgb(250, 250, 240));
    c.Ellipse(14, 18, 5, 3, yolk);
    for (int k = 0; k < 4; ++k) c.Rect(2 + k * 7, 8 + (k % 2) * 4, 5 + k * 7, 10 + (k % 2) * 4, shell);
  } else if (f == 7 || f == 8) {
    const int h = f == 7 ? 12 : 6;
    for (int k = 0; k < 5; ++k) c.Rect(4 + k * 5, 22 - h + (k % 2) * 3, 6 + k * 5, 22, water);
    c.Rect(2, 21, 26, 23, water);
  }
  return c;
}

// A harbour fire beacon on its iron mast: a basket of pitch at the top. F01 cold; shot, it flares (F02) and
// showers burning pitch down along the mast (F03 to F05) before it dies back to embers (F06).
Canvas DrawBeacon(int f) {
  Canvas c(44, 400);
  const std::uint16_t iron = Rgb(55, 55, 60), pitch = Rgb(40, 30, 25), flame = Rgb(250, 150, 30),
                      bright = Rgb(255, 235, 120), ember = Rgb(200, 60, 20);
  c.Rect(20, 26, 24, 400, iron);
  c.Rect(14, 390, 30, 400, iron);
  for (int x = 6; x < 38; x += 6) c.Rect(x, 10, x + 2, 28, iron);  // the basket's bars
  c.Rect(6, 26, 38, 29, iron);
  c.Ellipse(22, 22, 13, 5, pitch);
  if (f == 1) return c;
  if (f == 6) {
    c.Ellipse(22, 21, 10, 3, ember);
    return c;
  }
  const int tall = f == 2 ? 10 : 18;
  c.Ellipse(22, 20 - tall / 2, 14, tall, flame);
  c.Ellipse(22, 22 - tall / 3, 7, tall * 2 / 3, bright);
  if (f >= 3) {  // the shower, further down each frame
    const int reach = 90 + (f - 3) * 130;
    for (int y = 32; y < 32 + reach && y < 390; y += 9)
      for (int k = 0; k < 4; ++k) {
        const int x = 4 + ((y * 7 + k * 11) % 36);
        c.Rect(x, y + k * 2, x + 2, y + k * 2 + 3, (y + k) % 3 ? flame : bright);
      }
  }
  return c;
}

// The harbour's working gear (level 9): a dark skua, the harbour master's signal hoists, the quay crane and its
// hook with a crate, a big herring gull pacing the wall, the cargo balloon with its net of crates slung below it
// and the lighters whose holds catch the net. The frame is the pose.
void Segment(Canvas& c, int x0, int y0, int x1, int y1, int thick, std::uint16_t colour) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
  for (int i = 0; i <= n; ++i) {
    const int x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
    c.Rect(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, colour);
  }
}

void DrawSlungCrate(Canvas& c, int x, int y) {
  const std::uint16_t wood = Rgb(190, 140, 70), slat = Rgb(120, 80, 40);
  c.Rect(x, y, x + 28, y + 22, wood);
  for (int k = 0; k < 3; ++k) c.Rect(x, y + k * 9, x + 28, y + k * 9 + 2, slat);
  Segment(c, x, y, x + 27, y + 21, 2, slat);
}

namespace harbour {
const std::uint16_t kInk = Rgb(20, 20, 25), kIron = Rgb(60, 62, 70), kRope = Rgb(200, 185, 140),
                    kBeak = Rgb(240, 170, 30);
}  // namespace harbour

// A pirate of the gulls: dark brown with white wing flashes, wings beating with the frame.
Canvas DrawSkua(int f, bool dying) {
  Canvas c(56, 38);
  const std::uint16_t brown = Rgb(85, 60, 40), flash = Rgb(235, 230, 220);
  if (dying) {
    c.Ellipse(28, 24 + f * 2, 17, 6, brown);
    c.Rect(16, 20 + f * 2, 24, 23 + f * 2, flash);
  } else {
    const double lift = std::sin(f * 1.57) * 13.0;
    c.Ellipse(24, 21, 16, 6, brown);
    c.Ellipse(41, 17, 6, 5, brown);
    c.Ellipse(43, 16, 1.2, 1.2, Rgb(250, 240, 120));
    c.Rect(46, 17, 52, 19, harbour::kInk);
    for (int t = 0; t < 18; ++t) c.Rect(10 + t, static_cast<int>(19 - lift * (18 - t) / 18), 12 + t, 22, brown);
    c.Rect(14, static_cast<int>(19 - lift * 0.7), 18, static_cast<int>(22 - lift * 0.5), flash);
    c.Rect(0, 20, 9, 22, brown);  // the tail spikes
  }
  return c;
}

// A white staff with a chequered signal flag that flies in three poses; shot, it topples (D01, D02).
Canvas DrawHoist(int f, bool dying) {
  Canvas c(60, 90);
  const std::uint16_t staff = Rgb(235, 235, 230), blue = Rgb(30, 60, 170), yellow = Rgb(250, 210, 30);
  if (dying) {
    const int lean = f == 1 ? 30 : 60;
    Segment(c, 6, 89, 6 + lean * 80 / 90, 89 - 80 + lean / 3, 4, staff);
    c.Rect(30, 60 + f * 8, 52, 74 + f * 8, blue);
  } else {
    c.Rect(4, 4, 8, 90, staff);
    c.Ellipse(6, 4, 4, 3, yellow);
    for (int x = 8; x < 54; ++x) {
      const int wave = static_cast<int>(3 * std::sin(x / 8.0 + f * 2.1));
      for (int y = 10; y < 34; ++y) {
        const bool check = ((x - 8) / 12 + (y - 10) / 12) % 2 == 0;
        c.Put(x, y + wave, check ? blue : yellow);
      }
    }
  }
  return c;
}

// A quay crane: a lattice tower, a jib reaching out to the right and the winch drum in the cab, whose spokes
// turn with the frame while it works.
Canvas DrawCrane(int f, bool) {
  Canvas c(220, 260);
  const std::uint16_t red = Rgb(200, 70, 40), cab = Rgb(230, 200, 60), glass = Rgb(150, 200, 230);
  c.Rect(30, 60, 38, 260, red);
  c.Rect(62, 60, 70, 260, red);
  for (int y = 70; y < 256; y += 24) {
    Segment(c, 34, y, 66, y + 24, 2, red);
    Segment(c, 66, y, 34, y + 24, 2, red);
  }
  c.Rect(20, 250, 80, 260, harbour::kIron);
  c.Rect(22, 30, 90, 62, cab);
  c.Rect(70, 36, 86, 50, glass);
  Segment(c, 40, 30, 215, 22, 5, red);             // the jib
  Segment(c, 40, 10, 215, 22, 2, harbour::kIron);  // its stay
  c.Rect(38, 4, 44, 32, harbour::kIron);
  c.Rect(0, 28, 24, 44, harbour::kIron);  // the counterweight
  c.Ellipse(44, 46, 10, 10, harbour::kIron);
  const double a = f * 0.8;
  for (int k = 0; k < 3; ++k)
    Segment(c, 44, 46, 44 + static_cast<int>(9 * std::cos(a + k * 2.09)),
            46 + static_cast<int>(9 * std::sin(a + k * 2.09)), 2, harbour::kRope);
  if (f >= 2) c.Ellipse(88, 28, 3, 3, Rgb(250, 60, 40));  // the working lamp
  return c;
}

// The hook at the jib's tip with its crate: F01 hoisted, F02 and F03 lowered further, F04 the crate set down
// on the quay with the cable slack.
Canvas DrawCraneHook(int f, bool) {
  Canvas c(40, 240);
  const int drop = f == 1 ? 20 : f == 2 ? 90 : f == 3 ? 160 : 190;
  c.Rect(19, 0, 21, drop, harbour::kIron);
  c.Rect(14, drop, 26, drop + 4, harbour::kInk);
  Segment(c, 20, drop + 4, 8, drop + 14, 1, harbour::kRope);
  Segment(c, 20, drop + 4, 32, drop + 14, 1, harbour::kRope);
  DrawSlungCrate(c, 6, std::min(drop + 14, 214));
  return c;
}

// A herring gull standing on the wall, a foot forward by the frame; D01 and D02 flapping off.
Canvas DrawBigGull(int f, bool dying) {
  Canvas c(48, 40);
  const std::uint16_t white = Rgb(245, 245, 240), grey = Rgb(140, 150, 165), leg = Rgb(230, 150, 120);
  if (dying) {
    const double lift = f == 1 ? 12 : -8;
    c.Ellipse(22, 22, 13, 7, white);
    c.Ellipse(36, 16, 6, 5, white);
    c.Rect(41, 16, 47, 18, harbour::kBeak);
    Segment(c, 14, 20, 4, static_cast<int>(20 - lift), 4, grey);
    Segment(c, 28, 20, 34, static_cast<int>(20 - lift), 4, grey);
  } else {
    c.Ellipse(20, 22, 14, 8, white);
    c.Ellipse(22, 19, 12, 4, grey);
    c.Ellipse(35, 12, 6, 6, white);
    c.Ellipse(37, 11, 1.2, 1.2, harbour::kInk);
    c.Rect(40, 12, 47, 14, harbour::kBeak);
    c.Rect(46, 13, 47, 15, Rgb(220, 40, 30));
    c.Rect(2, 20, 8, 23, harbour::kInk);  // the wing tips
    const int step = f == 1 ? 4 : -4;
    Segment(c, 18, 29, 18 - step, 39, 2, leg);
    Segment(c, 24, 29, 24 + step, 39, 2, leg);
  }
  return c;
}

// A striped gas balloon with a little gondola; its net of crates hangs under it on its own element. Shot,
// it sags and falls.
Canvas DrawCargoBalloon(int f, bool dying) {
  Canvas c(90, 100);
  const std::uint16_t red = Rgb(220, 60, 50), white = Rgb(245, 240, 230);
  const int sag = dying ? 8 + f * 6 : 0;
  for (int y = 0; y < 70; ++y) {
    const double half = 40 * std::sqrt(std::max(0.0, 1.0 - (y - 35.0) * (y - 35.0) / (36.0 * 36.0)));
    for (int x = static_cast<int>(45 - half); x < static_cast<int>(45 + half); ++x)
      c.Put(x, y + sag * (y > 35 ? 1 : 0), ((x - 5) / 10) % 2 ? red : white);
  }
  Segment(c, 22, 66 + sag, 36, 86, 1, harbour::kRope);
  Segment(c, 68, 66 + sag, 54, 86, 1, harbour::kRope);
  c.Rect(34, 86, 56, 96, Rgb(140, 95, 50));
  if (!dying && f == 2) c.Rect(40, 96, 50, 98, Rgb(250, 200, 40));
  return c;
}

// The net of crates on its sling: F01 hanging still, F02 swinging a little as it falls.
Canvas DrawCargoNet(int f, bool) {
  Canvas c(60, 60);
  const int sway = f == 2 ? 4 : 0;
  Segment(c, 30, 0, 8 + sway, 24, 1, harbour::kRope);
  Segment(c, 30, 0, 52 + sway, 24, 1, harbour::kRope);
  DrawSlungCrate(c, 2 + sway, 24);
  DrawSlungCrate(c, 30 + sway, 24);
  for (int x = 2; x < 58; x += 7) Segment(c, x + sway, 22, x + sway + 4, 46, 1, harbour::kRope);
  return c;
}

// LIGHTER: an open barge on the water whose hold takes the cargo: F01 empty, F02 and F03 rocking as the net
// lands, F03 on with crates showing over the coaming.
Canvas DrawLighter(int f, bool) {
  Canvas c(120, 50);
  const std::uint16_t hull = Rgb(50, 70, 60), rim = Rgb(200, 190, 150), water = Rgb(200, 225, 245);
  const int rock = f == 2 ? 2 : 0;
  for (int y = 14; y < 40; ++y) {
    const int in = (y - 14) / 3;
    c.Rect(2 + in, y + rock, 118 - in, y + 1 + rock, hull);
  }
  c.Rect(0, 12 + rock, 120, 15 + rock, rim);
  if (f >= 2) {
    DrawSlungCrate(c, 34, -6 + rock + 12);
    DrawSlungCrate(c, 62, -6 + rock + 12);
  }
  c.Rect(0, 44, 120, 47, water);
  return c;
}

bool DrawHarbourWorks(const std::string& name, Bytes& out) {
  static const std::map<std::string, std::function<Canvas(int, bool)>> drawers = {
      {"SKUA", DrawSkua},           {"HOIST", DrawHoist},     {"CRANE", DrawCrane},
      {"CRANEHOOK", DrawCraneHook}, {"BIGGULL", DrawBigGull}, {"CARGOBALLOON", DrawCargoBalloon},
      {"CARGONET", DrawCargoNet},   {"LIGHTER", DrawLighter},
  };
  const auto it = drawers.find(name.substr(0, name.find('_')));
  if (it == drawers.end()) return false;
  out = Sprite16(it->second(FrameNumber(name), name.find("_D") != std::string::npos));
  return true;
}

// The pictures of levels 9 and 10's own actors; false for any other stem.
bool DrawLateLevelFrame(const std::string& stem, int f, bool dying, Canvas* out) {
  static const std::map<std::string, std::function<Canvas(int, bool)>> drawers = {
      {"SEAPLANE", DrawSeaplane},
      {"PENNANT", [](int n, bool) { return DrawPennant(n, n > 2); }},
      {"GOOSE", DrawGoose},
      {"STAKE", [](int n, bool) { return DrawStake(n); }},
      {"SHIELD", [](int n, bool) { return DrawShield(n); }},
      {"STRAW", [](int n, bool) { return DrawStraw(n); }},
      {"WEATHERCOCK", [](int n, bool) { return DrawWeathercock(n); }},
      {"STOPWATCH", [](int n, bool) { return DrawStopwatch(n); }},
      {"BELLBUOY", [](int n, bool) { return DrawBellBuoy(n); }},
      {"HENCOOP", [](int n, bool) { return DrawHenCoop(n); }},
      {"QUAYEGG", [](int n, bool) { return DrawQuayEgg(n); }},
      {"BEACON", [](int n, bool) { return DrawBeacon(n); }},
      {"HAWK", DrawHawk},
      {"SCARECROW", [](int n, bool) { return DrawScarecrow(n); }},
      {"BROOD", [](int n, bool) { return DrawBroodChick(n); }},
      {"SHOTGUNCASE", [](int n, bool) { return DrawSupplyCase("SHOTGUN", n); }},
      {"SMGCASE", [](int n, bool) { return DrawSupplyCase("SMG", n); }},
      {"MINIGUNCASE", [](int n, bool) { return DrawSupplyCase("MINIGUN", n); }},
      {"AMMOCASE", [](int n, bool) { return DrawSupplyCase("AMMO", n); }},
      {"SPLASHCASE", [](int n, bool) { return DrawSupplyCase("SPLASH", n); }},
      {"MAGCASE", [](int n, bool) { return DrawSupplyCase("MAG", n); }},
  };
  const auto it = drawers.find(stem);
  if (it == drawers.end()) return false;
  *out = it->second(f, dying);
  return true;
}

// --- Flyers at the glass and thrown eggs (levels 6 to 8) ----------------------

// A bumblebee coming at the glass, bank by bank (BEE<bank>A/B.SPR, bank 0 the nearest and largest): a striped
// body and wings that beat between the two frames.
bool DrawBee(const std::string& name, Bytes& out) {
  if (name.size() != 10 || name.rfind("BEE", 0) != 0 || name.compare(6, 4, ".SPR") != 0) return false;
  const int bank = (name[3] - '0') * 10 + (name[4] - '0');
  const bool up = name[5] == 'A';
  const double s = 1.0 + (60 - std::min(bank, 60)) / 12.0;  // 1 far off, 6 at the glass
  const int w = static_cast<int>(24 * s) + 2, h = static_cast<int>(20 * s) + 2;
  Canvas c(w, h);
  const double cx = w / 2.0, cy = h * 0.6;
  const std::uint16_t wing = Rgb(200, 230, 255), amber = Rgb(250, 190, 30), black = Rgb(30, 25, 20);
  c.Ellipse(cx - 4 * s, up ? cy - 7 * s : cy - 3 * s, 5 * s, (up ? 5 : 3) * s, wing);
  c.Ellipse(cx + 4 * s, up ? cy - 7 * s : cy - 3 * s, 5 * s, (up ? 5 : 3) * s, wing);
  c.Ellipse(cx, cy, 9 * s, 6 * s, amber);
  for (int band = -1; band <= 1; ++band)
    c.Rect(static_cast<int>(cx + band * 5 * s - s), static_cast<int>(cy - 6 * s),
           static_cast<int>(cx + band * 5 * s + s), static_cast<int>(cy + 6 * s), black);
  c.Ellipse(cx, cy, 2 * s, 2 * s, amber);
  c.Ellipse(cx - 3 * s, cy + 2 * s, 1.2 * s, 1.2 * s, Rgb(250, 250, 240));
  c.Ellipse(cx + 3 * s, cy + 2 * s, 1.2 * s, 1.2 * s, Rgb(250, 250, 240));
  out = Sprite16(c);
  return true;
}

// The thrown egg's frames, TEGG_<n>.SPR: 0..191 the flight (set n / 64, size class n / 4 % 16 from the glass,
// rotation n % 4), 192..215 stuck on the glass (8 a set: the splat spreading, then the drip), 216..219 the burst.
// Set 0 white hen's eggs, set 1 speckled brown, set 2 blue duck eggs.
bool DrawThrownEgg(const std::string& name, Bytes& out) {
  if (name.rfind("TEGG_", 0) != 0) return false;
  const int n = FrameNumber(name);
  static const std::uint16_t kShell[3] = {Rgb(250, 248, 235), Rgb(190, 130, 80), Rgb(150, 210, 230)};
  const std::uint16_t yolk = Rgb(250, 200, 30), white = Rgb(255, 255, 250);
  if (n < 192) {
    const int set = n / 64, size = n / 4 % 16, turn = n % 4;
    const double r = 22.0 - size * 1.25;  // at the glass 22 pixels, far off 3
    Canvas c(static_cast<int>(2 * r) + 4, static_cast<int>(2 * r) + 4);
    const double cx = c.w / 2.0, cy = c.h / 2.0;
    const bool across = turn % 2 == 1;
    c.Ellipse(cx, cy, across ? r : r * 0.75, across ? r * 0.75 : r, kShell[set]);
    if (set == 1 && r > 5)
      for (int i = 0; i < 6; ++i)
        c.Put(static_cast<int>(cx + r * 0.5 * std::cos(i * 1.1 + turn)),
              static_cast<int>(cy + r * 0.5 * std::sin(i * 1.7 + turn)), Rgb(110, 70, 40));
    const double hx = turn < 2 ? -0.35 : 0.35;
    c.Ellipse(cx + hx * r, cy - 0.35 * r, r * 0.18 + 0.5, r * 0.18 + 0.5, white);
    out = Sprite16(c);
    return true;
  }
  Canvas c(96, 120);
  if (n < 216) {
    const int set = (n - 192) / 8, step = (n - 192) % 8;
    const double spread = 16 + std::min(step, 5) * 5.0;
    c.Ellipse(48, 40, spread, spread * 0.8, kShell[set] == kShell[0] ? Rgb(240, 240, 225) : kShell[set]);
    c.Ellipse(48, 40, spread * 0.45, spread * 0.4, yolk);
    if (step >= 5)
      for (int d = 0; d < 3; ++d) c.Ellipse(30 + d * 18, 60 + (step - 4) * 12 + d * 6, 4, 7, yolk);
  } else {
    const int step = n - 216;
    for (int i = 0; i < 8; ++i)
      c.Ellipse(48 + (10 + step * 8) * std::cos(i * 0.785), 40 + (10 + step * 8) * std::sin(i * 0.785), 5, 3,
                i % 2 ? white : yolk);
  }
  out = Sprite16(c);
  return true;
}

// The frames of the script's MODELFRAMES lists: each "??" name once with the list's number and once with the number
// of every MARGEFRAMES after it.
std::set<std::string> ModelFrameNames(const std::string& script) {
  std::set<std::string> out;
  std::istringstream in(script);
  std::string line, w, previous, number;
  std::vector<std::string> models;
  bool inList = false;
  const auto expand = [&](const std::string& n) {
    const std::string digits = n.size() < 2 ? "0" + n : n;
    for (const auto& m : models) {
      std::string f = m;
      f.replace(f.find("??"), 2, digits);
      out.insert(f);
    }
  };
  while (std::getline(in, line)) {
    if (const auto semi = line.find(';'); semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    while (words >> w) {
      w = Upper(w);
      if (previous == "MODELFRAMES") {
        models.clear();
        inList = true;
        number = w;  // expanded at the list's END
        previous = w;
        continue;
      }
      if (previous == "MARGEFRAMES") expand(w);
      if (inList && w.find("??") != std::string::npos) models.push_back(w);
      if (inList && w == "END") {
        inList = false;
        expand(number);
      }
      previous = w;
    }
  }
  return out;
}

// --- Weapon crates, smoke and snow (levels 7 and 8) ---------------------------

// A small hot-air balloon in bright gores with its basket, towing a crate; the flame under the envelope flickers
// with the frame. Shot, it sags (D01) and falls as a rag (D02).
bool DrawHotAirBalloon(const std::string& name, Bytes& out) {
  if (name.rfind("HOTAIR_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const bool dying = name.find("_D") != std::string::npos;
  Canvas c(48, 72);
  static const std::uint16_t kGores[4] = {Rgb(230, 60, 50), Rgb(250, 210, 40), Rgb(60, 140, 220), Rgb(250, 250, 240)};
  if (dying && f == 2) {
    c.Ellipse(24, 40, 18, 8, kGores[0]);
    c.Rect(18, 46, 30, 56, Rgb(140, 90, 40));
  } else {
    const double squash = dying ? 0.7 : 1.0;
    for (int y = 0; y < 44; ++y)
      for (int x = 0; x < 48; ++x) {
        const double dx = (x - 24) / 22.0, dy = (y - 22) / (22.0 * squash);
        if (dx * dx + dy * dy <= 1.0) c.Put(x, y, kGores[((x + 2) / 8) % 4]);
      }
    for (int t = 0; t < 16; ++t) {
      c.Put(14 + t / 3, 42 + t, Rgb(60, 40, 20));
      c.Put(34 - t / 3, 42 + t, Rgb(60, 40, 20));
    }
    if (!dying) c.Ellipse(24, 50, 3, 3 + f % 2, Rgb(250, 150 + 40 * (f % 2), 30));
    c.Rect(17, 58, 31, 70, Rgb(150, 100, 40));
    c.Rect(17, 58, 31, 60, Rgb(100, 60, 20));
  }
  out = Sprite16(c);
  return true;
}

// A wooden crate marked with what it holds: FLAMERBOX a flame, LASERBOX a beam, CLOCKBOX a clock face (time);
// its rope goes up to the balloon. F02 swings a little.
bool DrawWeaponCrate(const std::string& name, Bytes& out) {
  const bool flamer = name.rfind("FLAMERBOX_", 0) == 0, laser = name.rfind("LASERBOX_", 0) == 0,
             clock = name.rfind("CLOCKBOX_", 0) == 0;
  if (!flamer && !laser && !clock) return false;
  const int sway = FrameNumber(name) == 2 ? 2 : 0;
  Canvas c(40, 52);
  c.Rect(19 + sway, 0, 21 + sway, 14, Rgb(90, 70, 40));
  c.Rect(4 + sway, 14, 36 + sway, 50, Rgb(170, 120, 60));
  c.Rect(4 + sway, 14, 36 + sway, 17, Rgb(110, 70, 30));
  c.Rect(4 + sway, 47, 36 + sway, 50, Rgb(110, 70, 30));
  if (flamer) {
    c.Ellipse(20 + sway, 36, 9, 11, Rgb(240, 90, 20));
    c.Ellipse(20 + sway, 38, 5, 7, Rgb(250, 220, 60));
  } else if (laser) {
    c.Rect(8 + sway, 30, 32 + sway, 33, Rgb(250, 40, 60));
    c.Ellipse(10 + sway, 31, 4, 4, Rgb(255, 200, 210));
  } else {
    c.Ellipse(20 + sway, 32, 12, 12, Rgb(250, 250, 235));
    c.Rect(19 + sway, 23, 21 + sway, 33, Rgb(30, 30, 30));
    c.Rect(20 + sway, 31, 28 + sway, 33, Rgb(30, 30, 30));
  }
  out = Sprite16(c);
  return true;
}

// --- The mill hill's meadow folk (level 7) -------------------------------------

// A red fox facing left with a white-tipped brush, FOX_W01..W04 its trot; FOX_D01/D02 rolled on its back.
bool DrawFox(const std::string& name, Bytes& out) {
  if (name.rfind("FOX_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const std::uint16_t fur = Rgb(220, 110, 40), dark = Rgb(120, 50, 20), white = Rgb(245, 240, 230);
  Canvas c(56, 34);
  if (name.find("_D") != std::string::npos) {
    c.Ellipse(28, 22, 17, 8, fur);
    c.Ellipse(28, 25, 12, 4, white);
    for (int leg = 0; leg < 4; ++leg) c.Rect(17 + leg * 6, 8 - (f + leg) % 2 * 3, 20 + leg * 6, 16, dark);
    c.Ellipse(47, 18 + f * 2, 9, 4, fur);
    c.Ellipse(54, 18 + f * 2, 3, 3, white);
    c.Ellipse(9, 21, 6, 5, fur);
    out = Sprite16(c);
    return true;
  }
  const int swing = (f % 2 ? 4 : -4) * (f > 2 ? -1 : 1);
  c.Rect(17 + swing, 22, 20 + swing, 34, dark);
  c.Rect(34 - swing, 22, 37 - swing, 34, dark);
  c.Ellipse(28, 18, 16, 7, fur);
  c.Ellipse(28, 22, 10, 3, white);
  c.Ellipse(48, 14 - f % 2, 9, 4, fur);
  c.Ellipse(55, 13 - f % 2, 3, 3, white);
  c.Ellipse(10, 13, 7, 6, fur);
  c.Rect(1, 14, 6, 17, white);
  c.Put(1, 15, Rgb(20, 20, 20));
  for (int t = 0; t < 5; ++t) {
    c.Rect(8 + t / 2, 2 + t, 10 + t / 2, 3 + t, fur);
    c.Rect(14 - t / 2, 2 + t, 16 - t / 2, 3 + t, fur);
  }
  c.Ellipse(8, 12, 1.2, 1.2, Rgb(20, 20, 20));
  out = Sprite16(c);
  return true;
}

// A bronze bell under a little wooden frame: HILLBELL_F01 at rest, F02 and F03 swung left and right.
bool DrawBell(const std::string& name, Bytes& out) {
  if (name.rfind("HILLBELL_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const int sway = f == 2 ? -6 : f == 3 ? 6 : 0;
  Canvas c(52, 64);
  const std::uint16_t wood = Rgb(110, 70, 35), bronze = Rgb(205, 150, 50), shine = Rgb(250, 220, 120);
  c.Rect(2, 2, 50, 7, wood);
  c.Rect(4, 2, 9, 64, wood);
  c.Rect(43, 2, 48, 64, wood);
  c.Rect(25, 7, 27, 14, Rgb(60, 60, 60));
  for (int y = 14; y < 44; ++y) {
    const int half = 5 + (y - 14) * 9 / 30 + (y > 38 ? 2 : 0);
    const int x0 = 26 + sway * (y - 14) / 30;
    c.Rect(x0 - half, y, x0 + half, y + 1, bronze);
    c.Put(x0 - half + 2, y, shine);
  }
  c.Ellipse(26 + sway * 2, 46, 3, 3, Rgb(80, 55, 25));
  out = Sprite16(c);
  return true;
}

// A black cat with green eyes, sitting on the fence rail: CAT_F02 its tail up, F03 crouched; CAT_D01 tumbling.
bool DrawCat(const std::string& name, Bytes& out) {
  if (name.rfind("CAT_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const std::uint16_t coat = Rgb(35, 30, 40), eye = Rgb(120, 230, 80), pink = Rgb(230, 140, 150);
  Canvas c(40, 44);
  if (name.find("_D") != std::string::npos) {
    c.Ellipse(20, 26, 13, 8, coat);
    c.Ellipse(8, 20, 7, 6, coat);
    c.Rect(30, 12, 33, 26, coat);
    c.Rect(5, 19, 11, 20, eye);
    out = Sprite16(c);
    return true;
  }
  const int low = f == 3 ? 8 : 0;
  c.Ellipse(22, 32 + low / 2, 11, 12 - low / 2, coat);
  c.Ellipse(16, 16 + low, 8, 7, coat);
  for (int t = 0; t < 5; ++t) {
    c.Rect(9 + t / 2, 6 + low + t, 11 + t / 2, 7 + low + t, coat);
    c.Rect(21 - t / 2, 6 + low + t, 23 - t / 2, 7 + low + t, coat);
  }
  c.Ellipse(13, 15 + low, 1.5, 2, eye);
  c.Ellipse(19, 15 + low, 1.5, 2, eye);
  c.Put(16, 19 + low, pink);
  if (f == 2)
    c.Rect(31, 8, 34, 36, coat);
  else
    for (int t = 0; t < 12; ++t) c.Rect(30 + t, 40 - t / 3, 32 + t, 43 - t / 3, coat);
  out = Sprite16(c);
  return true;
}

// A tin milk churn with a red band: CHURN_F01 upright, F02 and F03 rocked left and right.
bool DrawChurn(const std::string& name, Bytes& out) {
  if (name.rfind("CHURN_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const int lean = f == 2 ? -1 : f == 3 ? 1 : 0;
  Canvas c(36, 46);
  const std::uint16_t tin = Rgb(190, 200, 210), light = Rgb(240, 245, 250), band = Rgb(200, 40, 40);
  for (int y = 0; y < 46; ++y) {
    const int x0 = 18 + lean * (45 - y) / 6;
    const int half = y < 6 ? 5 : y < 14 ? 5 + (y - 6) : 13;
    c.Rect(x0 - half, y, x0 + half, y + 1, y < 4 ? Rgb(120, 125, 135) : y >= 24 && y < 28 ? band : tin);
    if (y >= 14) c.Put(x0 - half + 3, y, light);
  }
  out = Sprite16(c);
  return true;
}

// The particles' pictures, SMOKE_F01..F21: frames 1 to 10 a near puff growing and thinning as it lives, 11 unused,
// 12 to 21 the same puff far off, at half the size.
bool DrawSmokePuff(const std::string& name, Bytes& out) {
  if (name.rfind("SMOKE_F", 0) != 0) return false;
  const int f = FrameNumber(name);
  const bool far = f > 11;
  const int age = far ? f - 12 : std::min(f - 1, 9);
  const double r = (6 + age * 1.6) * (far ? 0.5 : 1.0);
  Canvas c(static_cast<int>(2 * r) + 6, static_cast<int>(2 * r) + 6);
  const int grey = 70 + age * 16;
  const std::uint16_t puff = Rgb(grey, grey, grey + 6), light = Rgb(grey + 20, grey + 20, grey + 24);
  c.Ellipse(c.w / 2.0, c.h / 2.0, r, r * 0.85, puff);
  if (age < 8) c.Ellipse(c.w / 2.0 - r / 3, c.h / 2.0 - r / 3, r / 2, r / 2, light);
  out = Sprite16(c);
  return true;
}

// Snow flakes, FLAKE_F01..F03: one a layer, from the far small one to the near large one.
bool DrawFlake(const std::string& name, Bytes& out) {
  if (name.rfind("FLAKE_F", 0) != 0) return false;
  const int layer = FrameNumber(name) - 1;
  const int r = 1 + layer;
  Canvas c(2 * r + 3, 2 * r + 3);
  c.Ellipse(r + 1, r + 1, r + 0.5, r + 0.5, Rgb(235, 240, 255));
  if (r > 1) c.Put(r + 1, r + 1, Rgb(255, 255, 255));
  out = Sprite16(c);
  return true;
}

// --- Level 8: the orchard's night props and its grouse ---------------------------

// A thick line of dots from (x0, y0) to (x1, y1).
void Stroke(Canvas& c, double x0, double y0, double x1, double y1, double r, std::uint16_t colour) {
  const int n = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
  for (int i = 0; i <= n; ++i) c.Ellipse(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, r, r, colour);
}

// The wood grouse: F dark and feathered with a red brow, P the same bird plucked pink, D falling (D03/D04
// plucked); its loose FEATHERs tumble, turning with the frame.
bool DrawGrouse(const std::string& name, Bytes& out) {
  const bool grouse = name.rfind("GROUSE_", 0) == 0, feather = name.rfind("FEATHER_", 0) == 0;
  if (!grouse && !feather) return false;
  const int f = FrameNumber(name);
  if (feather) {
    Canvas c(16, 16);
    const double a = f * 0.8;
    Stroke(c, 8 - 6 * std::cos(a), 8 - 6 * std::sin(a), 8 + 6 * std::cos(a), 8 + 6 * std::sin(a), 1.5, Rgb(90, 70, 50));
    c.Put(8, 8, Rgb(230, 220, 200));
    out = Sprite16(c);
    return true;
  }
  const bool plucked = name.find("_P") != std::string::npos || (name.find("_D") != std::string::npos && f > 2);
  const bool dying = name.find("_D") != std::string::npos;
  const std::uint16_t body = plucked ? Rgb(240, 170, 160) : Rgb(60, 55, 50),
                      wing = plucked ? Rgb(220, 140, 130) : Rgb(100, 80, 55), brow = Rgb(220, 30, 30);
  Canvas c(60, 44);
  if (dying) {
    const int drop = (f % 2) * 4;
    c.Ellipse(30, 26 + drop, 20, 8, body);
    c.Ellipse(12, 30 + drop, 6, 5, body);
    c.Rect(28, 14 + drop, 31, 22 + drop, Rgb(200, 160, 40));
    c.Rect(36, 14 + drop, 39, 22 + drop, Rgb(200, 160, 40));
  } else {
    c.Ellipse(28, 24, 20, 10, body);
    if (!plucked)
      for (int t = 0; t < 5; ++t) Stroke(c, 8, 22, 0, 14 + t * 4, 1.5, Rgb(40, 40, 35));
    c.Ellipse(50, 16, 7, 6, body);
    c.Rect(46, 10, 53, 12, brow);
    c.Ellipse(52, 15, 1.5, 1.5, Rgb(250, 250, 240));
    c.Rect(56, 16, 60, 19, Rgb(230, 220, 180));
    const double lift = std::sin((f - 1) * 2.1) * 12;
    c.Ellipse(26, 20 - lift, 12, 5, wing);
  }
  out = Sprite16(c);
  return true;
}

// The nightjar flying off from the glass, bank by bank (JAR<bank>A/B.SPR, bank 0 the nearest and largest): a
// mottled brown bird seen from behind, its long wings with their white bars up in A and down in B.
bool DrawNightjar(const std::string& name, Bytes& out) {
  if (name.size() != 10 || name.rfind("JAR", 0) != 0 || name.compare(6, 4, ".SPR") != 0) return false;
  const int bank = std::clamp((name[3] - '0') * 10 + (name[4] - '0'), 0, 90);
  const bool up = name[5] == 'A';
  const double s = 0.6 + (90 - bank) / 18.0;  // small far off, 5.6 at the glass
  const int w = static_cast<int>(30 * s) + 2, h = static_cast<int>(18 * s) + 2;
  Canvas c(w, h);
  const double cx = w / 2.0, cy = h / 2.0;
  const std::uint16_t brown = Rgb(120, 90, 60), dark = Rgb(70, 50, 35), bar = Rgb(245, 240, 230);
  for (int side = -1; side <= 1; side += 2) {
    const double tipX = cx + side * 14 * s, tipY = up ? cy - 7 * s : cy + 5 * s;
    Stroke(c, cx, cy, tipX, tipY, 1.6 * s, brown);
    c.Ellipse(cx + side * 10 * s, cy + (tipY - cy) * 0.7, 1.2 * s, 1.2 * s, bar);
  }
  c.Ellipse(cx, cy, 3.5 * s, 6 * s, dark);
  c.Ellipse(cx, cy - 4 * s, 2.5 * s, 2.5 * s, brown);
  out = Sprite16(c);
  return true;
}

// The windmill (WMILL, its four sails turned an eighth a frame), the weathercock (CVANE, turned about its rod), the
// swing (SWING, its seat round its branch, frame 1 hanging still) and the cuckoo box (CUCKOO, door shut, ajar, bird
// out).
bool DrawSpinningProp(const std::string& name, Bytes& out) {
  const std::string stem = name.substr(0, name.find('_'));
  if (stem != "WMILL" && stem != "CVANE" && stem != "SWING" && stem != "CUCKOO") return false;
  const int f = FrameNumber(name);
  const std::uint16_t wood = Rgb(150, 105, 60), darkWood = Rgb(90, 60, 35), rope = Rgb(200, 180, 130);
  if (stem == "WMILL") {
    Canvas c(72, 96);
    for (int y = 36; y < 96; ++y) c.Rect(36 - 6 - (y - 36) / 5, y, 36 + 6 + (y - 36) / 5, y + 1, Rgb(200, 190, 170));
    c.Rect(32, 80, 40, 96, darkWood);
    const double a = (f - 1) * 3.14159265 / 8;
    for (int sail = 0; sail < 4; ++sail) {
      const double t = a + sail * 3.14159265 / 2;
      Stroke(c, 36, 32, 36 + 32 * std::cos(t), 32 + 32 * std::sin(t), 1.0, darkWood);
      const double px = -std::sin(t), py = std::cos(t);
      for (int r = 10; r <= 32; r += 2)
        Stroke(c, 36 + r * std::cos(t), 32 + r * std::sin(t), 36 + r * std::cos(t) + 7 * px,
               32 + r * std::sin(t) + 7 * py, 1.0, Rgb(235, 230, 215));
    }
    c.Ellipse(36, 32, 4, 4, Rgb(60, 40, 30));
    out = Sprite16(c);
    return true;
  }
  if (stem == "CVANE") {
    Canvas c(48, 64);
    c.Rect(23, 28, 25, 64, Rgb(60, 60, 70));
    // Seen turning: the cock narrows to its edge and widens mirrored.
    const double turn = std::cos((f - 1) * 3.14159265 / 4);
    const double half = std::max(1.5, 16 * std::fabs(turn));
    const std::uint16_t tin = turn >= 0 ? Rgb(230, 180, 50) : Rgb(170, 120, 30);
    c.Ellipse(24, 18, half, 8, tin);
    c.Ellipse(24 + half * 0.8 * (turn >= 0 ? 1 : -1), 10, std::max(1.0, half / 3), 5, tin);
    c.Ellipse(24 - half * 0.9 * (turn >= 0 ? 1 : -1), 12, std::max(1.0, half / 3), 7, tin);
    c.Rect(8, 30, 40, 32, Rgb(60, 60, 70));
    out = Sprite16(c);
    return true;
  }
  if (stem == "SWING") {
    Canvas c(80, 80);
    c.Rect(0, 2, 80, 8, darkWood);
    const double a = (f - 1) * 3.14159265 / 4;
    const double sx = 40 + 60 * std::sin(a) * 0.55, sy = 6 + 60 * std::cos(a) * 0.55 + 30;
    Stroke(c, 34, 6, sx - 6, sy, 0.6, rope);
    Stroke(c, 46, 6, sx + 6, sy, 0.6, rope);
    Stroke(c, sx - 9, sy, sx + 9, sy, 2.0, wood);
    out = Sprite16(c);
    return true;
  }
  Canvas c(40, 56);
  c.Rect(19, 44, 21, 56, darkWood);
  c.Rect(4, 12, 36, 46, wood);
  for (int x = 0; x < 20; ++x) c.Rect(20 - x, 12 - x / 2, 20 + x, 13 - x / 2, darkWood);
  c.Ellipse(20, 28, 8, 8, Rgb(30, 20, 15));
  if (f >= 2) c.Ellipse(14 + (f == 3 ? -6 : 0), 28, 3, 8, wood);
  if (f == 3) {
    c.Ellipse(24, 28, 7, 5, Rgb(130, 110, 90));
    c.Ellipse(31, 26, 4, 4, Rgb(130, 110, 90));
    c.Rect(34, 26, 39, 28, Rgb(240, 170, 30));
  }
  out = Sprite16(c);
  return true;
}

// The pumpkin, carved a cut a frame (eyes, nose, mouth) and lit in F05; the crow on the fence (F01/F02 hopping,
// F03 its throw, D tumbling); the pear; the will-o'-the-wisp, a green flame flickering.
bool DrawOrchardProp(const std::string& name, Bytes& out) {
  const std::string stem = name.substr(0, name.find('_'));
  if (stem != "PUMPKIN" && stem != "FENCECROW" && stem != "PEAR" && stem != "WISP") return false;
  const int f = FrameNumber(name);
  const bool dying = name.find("_D") != std::string::npos;
  if (stem == "PUMPKIN") {
    Canvas c(44, 40);
    const std::uint16_t skin = Rgb(240, 130, 20), rib = Rgb(190, 90, 10),
                        cut = f == 5 ? Rgb(255, 240, 120) : Rgb(60, 30, 10);
    c.Ellipse(22, 24, 20, 15, skin);
    for (int x : {12, 22, 32}) c.Rect(x, 12, x + 1, 37, rib);
    c.Rect(20, 2, 24, 10, Rgb(60, 110, 30));
    if (f >= 2) c.Ellipse(14, 20, 4, 3, cut);
    if (f >= 3) c.Ellipse(30, 20, 4, 3, cut);
    if (f >= 4) {
      c.Rect(12, 28, 32, 31, cut);
      for (int x = 14; x < 32; x += 6) c.Rect(x, 31, x + 3, 33, cut);
    }
    if (f >= 4) c.Ellipse(22, 25, 2, 2, cut);
    out = Sprite16(c);
    return true;
  }
  if (stem == "FENCECROW") {
    Canvas c(40, 36);
    const std::uint16_t black = Rgb(30, 30, 40), sheen = Rgb(70, 70, 110);
    if (dying) {
      c.Ellipse(20, 20 + f * 3, 14, 6, black);
      c.Rect(10, 10 + f * 3, 13, 18 + f * 3, Rgb(200, 160, 40));
      out = Sprite16(c);
      return true;
    }
    const int hop = f == 2 ? -3 : 0;
    c.Ellipse(18, 22 + hop, 11, 7, black);
    c.Ellipse(28, 14 + hop, 6, 5, black);
    c.Ellipse(29, 13 + hop, 1.5, 1.5, Rgb(250, 250, 240));
    c.Rect(33, 14 + hop, 39, 16 + hop, Rgb(90, 90, 90));
    c.Ellipse(16, 20 + hop, 7, 3, sheen);
    c.Rect(14, 29 + hop, 16, 36, Rgb(200, 160, 40));
    c.Rect(21, 29 + hop, 23, 36, Rgb(200, 160, 40));
    if (f == 3) c.Ellipse(37, 8, 3, 4, Rgb(245, 240, 225));
    out = Sprite16(c);
    return true;
  }
  if (stem == "PEAR") {
    Canvas c(20, 30);
    const std::uint16_t green = f == 1 ? Rgb(190, 210, 70) : Rgb(170, 200, 60);
    c.Ellipse(10, 20, 8, 8, green);
    c.Ellipse(10 + (f == 2 ? 1 : 0), 11, 5, 6, green);
    c.Rect(9, 1, 11, 6, Rgb(90, 60, 30));
    c.Ellipse(7, 18, 2, 3, Rgb(230, 240, 150));
    out = Sprite16(c);
    return true;
  }
  Canvas c(28, 40);
  const double sway = (f - 2) * 2.5;
  c.Ellipse(14, 26, 10, 12, Rgb(60, 200, 120));
  c.Ellipse(14 + sway, 16, 6, 12, Rgb(120, 240, 170));
  c.Ellipse(14 + sway / 2, 26, 5, 6, Rgb(220, 255, 230));
  out = Sprite16(c);
  return true;
}

// The orchard's night's end: the ghost owl (SPECTRE), pale and see-through blue, F01..F03 its slow wing beat,
// D01/D02 coming apart into sparks; the rooster on the fence (COCK), F01 asleep with its head tucked in, F02/F03
// awake looking about, F04/F05 crowing at the dawn, head up and wings out, the first sun behind it.
bool DrawNightsEnd(const std::string& name, Bytes& out) {
  const bool spectre = name.rfind("SPECTRE_", 0) == 0, cock = name.rfind("COCK_", 0) == 0;
  if (!spectre && !cock) return false;
  const int f = FrameNumber(name);
  if (spectre) {
    Canvas c(60, 44);
    const std::uint16_t veil = Rgb(150, 190, 230), pale = Rgb(215, 235, 250), glow = Rgb(245, 252, 255),
                        hollow = Rgb(20, 40, 90);
    if (name.find("_D") != std::string::npos) {
      // Coming apart: a thinning veil and sparks flying out.
      const int spread = f * 6;
      c.Ellipse(30, 24, 12 - f * 3, 9 - f * 2, veil);
      for (int k = 0; k < 10; ++k) {
        const double a = k * 0.63;
        c.Ellipse(30 + std::cos(a) * (8 + spread), 24 + std::sin(a) * (5 + spread / 2), 1.5, 1.5, glow);
      }
      out = Sprite16(c);
      return true;
    }
    // A wisp of a tail and a body of veils, lighter to the face.
    for (int k = 0; k < 4; ++k) Stroke(c, 8 + k * 2, 30 + (k % 2) * 3, 20, 26, 1.5, veil);
    c.Ellipse(30, 26, 13, 11, veil);
    c.Ellipse(30, 25, 10, 9, pale);
    c.Ellipse(31, 16, 9, 8, pale);
    c.Ellipse(31, 16, 7, 6, glow);
    c.Ellipse(28, 15, 2.5, 3, hollow);
    c.Ellipse(34, 15, 2.5, 3, hollow);
    c.Rect(30, 18, 32, 21, Rgb(170, 190, 210));
    const double lift = std::sin((f - 1) * 2.1) * 12;
    for (const int side : {-1, 1}) {
      c.Ellipse(30 + side * 17, 22 - lift, 12, 4, veil);
      c.Ellipse(30 + side * 19, 22 - lift, 7, 2, pale);
    }
    out = Sprite16(c);
    return true;
  }
  Canvas c(52, 56);
  const std::uint16_t red = Rgb(200, 40, 30), gold = Rgb(230, 150, 40), tail = Rgb(30, 80, 60),
                      breast = Rgb(150, 60, 30), beak = Rgb(240, 200, 60), legs = Rgb(220, 170, 50);
  const bool crowing = f >= 4;
  if (crowing) {
    // The first light behind it.
    c.Ellipse(26, 26, 25, 25, f == 5 ? Rgb(255, 220, 130) : Rgb(250, 190, 110));
    c.Ellipse(26, 26, 18, 18, Rgb(255, 235, 170));
  }
  for (int k = 0; k < 4; ++k) Stroke(c, 14, 34, 2 + k * 2, 10 + k * 6, 2, tail);
  c.Ellipse(22, 36, 13, 10, breast);
  c.Rect(19, 45, 21, 55, legs);
  c.Rect(26, 45, 28, 55, legs);
  if (f == 1) {
    // Asleep: the head tucked into its hackles, the eye shut.
    c.Ellipse(30, 30, 8, 7, gold);
    c.Rect(27, 23, 33, 26, red);
    c.Rect(28, 30, 32, 31, Rgb(60, 30, 10));
    out = Sprite16(c);
    return true;
  }
  const int hx = f == 3 ? 30 : 34, hy = crowing ? 12 : 18;
  // The hackles: a full golden neck.
  c.Ellipse(29, 25, 8, 10, gold);
  Stroke(c, 28, 32, hx, hy + 4, 5, gold);
  c.Ellipse(hx, hy, 6, 6, gold);
  for (int k = 0; k < 3; ++k) c.Ellipse(hx - 3 + k * 3, hy - 7, 2, 3, red);
  c.Ellipse(hx + 2, hy + 7, 2, 3, red);
  const int dir = f == 3 ? -1 : 1;
  c.Ellipse(hx + dir * 2, hy - 1, 1.2, 1.2, Rgb(20, 20, 20));
  c.Rect(dir > 0 ? hx + 5 : hx - 9, hy, dir > 0 ? hx + 10 : hx - 4, hy + 2, beak);
  if (crowing) {
    c.Rect(hx + 5, hy + 3, hx + 9, hy + 5, beak);  // the beak open
    c.Ellipse(12, 30 - (f == 5 ? 6 : 0), 9, 5, tail);
    c.Ellipse(34, 30 - (f == 5 ? 6 : 0), 9, 5, tail);
  } else {
    c.Ellipse(20, 35, 9, 5, tail);
  }
  out = Sprite16(c);
  return true;
}

// A gull over the lake, GULL_F01..F04 its wing beat; after its dive GULL_G01..G04 the same with a silver fish in
// its beak, a little wider; GULL_D01/D02 falling.
bool DrawGull(const std::string& name, Bytes& out) {
  if (name.rfind("GULL_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const bool fish = name.find("_G") != std::string::npos, dying = name.find("_D") != std::string::npos;
  Canvas c(fish ? 60 : 48, 36);
  const std::uint16_t white = Rgb(245, 245, 240), grey = Rgb(150, 160, 170), beak = Rgb(240, 170, 30);
  if (dying) {
    c.Ellipse(24, 22 + f * 2, 15, 6, white);
    c.Ellipse(20, 18 + f * 2, 10, 4, grey);
    out = Sprite16(c);
    return true;
  }
  const double lift = std::sin(f * 1.57) * 11.0;
  c.Ellipse(22, 20, 15, 6, white);
  c.Ellipse(38, 16, 6, 5, white);
  c.Ellipse(40, 15, 1.2, 1.2, Rgb(20, 20, 20));
  c.Rect(43, 16, 48, 18, beak);
  for (int t = 0; t < 16; ++t) c.Rect(10 + t, static_cast<int>(18 - lift * (16 - t) / 16), 12 + t, 21, grey);
  if (fish) {
    c.Ellipse(53, 19, 6, 2.5, Rgb(200, 215, 230));
    c.Rect(58, 16, 60, 23, Rgb(160, 180, 200));
  }
  out = Sprite16(c);
  return true;
}

// A line of square dots from (x0, y0) to (x1, y1), `r` pixels either side.
void StrokeLine(Canvas& c, double x0, double y0, double x1, double y1, int r, std::uint16_t colour) {
  const int steps = 1 + static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
  for (int i = 0; i <= steps; ++i) {
    const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * i / steps));
    const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * i / steps));
    c.Rect(x - r, y - r, x + r + 1, y + r + 1, colour);
  }
}

// The lake's bank and jetty (level 6), more of it: the jetty lamp swinging round its bracket (F01 hanging, each
// frame an eighth of a turn further), a paper pinwheel on its stick (each frame an eighth of a turn), an angler's
// rod with its twitching line, the bait bucket with its worms, a heron's nest with two eggs, the dead tree it sits
// in (F01 its empty fork, F02 to F04 the nest tumbling out of it into the water) and a fishing float with a bell.
bool DrawLakeBank(const std::string& name, Bytes& out) {
  const std::string stem = name.substr(0, name.find('_'));
  static const char* const kStems[] = {"JLAMP", "PINWHEEL", "ROD", "BUCKET", "HNEST", "HTREE", "FLOAT"};
  if (std::find(std::begin(kStems), std::end(kStems), stem) == std::end(kStems)) return false;
  const int f = FrameNumber(name);
  const std::uint16_t darkWood = Rgb(90, 60, 30), wood = Rgb(150, 100, 50), iron = Rgb(50, 50, 60),
                      foam = Rgb(220, 235, 250), ink = Rgb(20, 20, 20), twig = Rgb(120, 85, 45);
  const double turn = (f - 1) * 0.785398;
  if (stem == "JLAMP") {
    // The post stands in the middle of the picture, the bracket reaching right from it.
    Canvas c(144, 170);
    c.Rect(68, 30, 75, 170, darkWood);
    c.Rect(66, 26, 77, 31, wood);
    c.Rect(68, 38, 112, 42, iron);
    StrokeLine(c, 74, 56, 90, 40, 1, iron);
    const double px = 108, py = 40, lx = px + std::sin(turn) * 26, ly = py + std::cos(turn) * 26;
    StrokeLine(c, px, py, lx, ly, 0, iron);
    c.Rect(static_cast<int>(lx) - 8, static_cast<int>(ly) - 9, static_cast<int>(lx) + 9, static_cast<int>(ly) + 10,
           iron);
    c.Rect(static_cast<int>(lx) - 6, static_cast<int>(ly) - 6, static_cast<int>(lx) + 7, static_cast<int>(ly) + 7,
           Rgb(255, 220, 110));
    c.Ellipse(lx, ly, 3, 4, Rgb(255, 250, 220));
    out = Sprite16(c);
    return true;
  }
  if (stem == "PINWHEEL") {
    Canvas c(40, 120);
    c.Rect(19, 20, 22, 120, wood);
    static const std::uint16_t kVanes[4] = {Rgb(230, 50, 50), Rgb(250, 210, 40), Rgb(50, 110, 230), Rgb(60, 190, 80)};
    for (int k = 0; k < 4; ++k) {
      const double a = turn + k * 1.570796;
      for (int t = 2; t <= 18; ++t) {
        // Each vane widens towards its tip and curls back, as folded paper does.
        const double w = t * 0.45, back = a - t * 0.03;
        c.Ellipse(20 + std::cos(back) * t, 20 + std::sin(back) * t, 1 + w / 2, 1 + w / 2, kVanes[k]);
      }
    }
    c.Ellipse(20, 20, 2.5, 2.5, Rgb(240, 240, 240));
    out = Sprite16(c);
    return true;
  }
  if (stem == "ROD") {
    Canvas c(90, 72);
    const double bend = f == 2 ? 3 : f == 3 ? 5 : f == 4 ? 2 : 0;
    StrokeLine(c, 4, 68, 30, 46, 2, Rgb(200, 170, 110));
    StrokeLine(c, 30, 46, 84, 6 + bend, 1, Rgb(60, 60, 70));
    c.Ellipse(18, 60, 6, 6, Rgb(170, 170, 180));
    c.Ellipse(18, 60, 2, 2, ink);
    const double sway = f == 2 ? -2 : f == 3 ? 1 : f == 4 ? 3 : 0;
    StrokeLine(c, 84, 6 + bend, 84 + sway, 64, 0, Rgb(230, 230, 230));
    c.Ellipse(84 + sway, 66, 2, 3, Rgb(230, 60, 50));
    out = Sprite16(c);
    return true;
  }
  if (stem == "BUCKET") {
    Canvas c(32, 34);
    for (int y = 10; y < 34; ++y) c.Rect(4 + (y - 10) / 6, y, 28 - (y - 10) / 6, y + 1, Rgb(140, 150, 160));
    c.Rect(3, 9, 29, 12, Rgb(190, 200, 210));
    for (int x = 4; x < 28; ++x) c.Put(x, 9 - static_cast<int>(std::sin((x - 4) * 3.14159 / 24) * 8), iron);
    const int wig = f == 2 ? 2 : -1;
    c.Ellipse(12 + wig, 7, 2, 4, Rgb(220, 120, 130));
    c.Ellipse(20 - wig, 6, 2, 5, Rgb(210, 110, 120));
    out = Sprite16(c);
    return true;
  }
  if (stem == "HNEST") {
    Canvas c(48, 26);
    c.Ellipse(17, 10, 5, 4, Rgb(200, 225, 230));
    c.Ellipse(28, 9, 5, 4, Rgb(190, 220, 225));
    c.Ellipse(24, 17, 22, 8, twig);
    for (int k = 0; k < 7; ++k) StrokeLine(c, 4 + k * 6, 12 + (k % 2) * 3, 10 + k * 6, 22 - (k % 3) * 2, 0, darkWood);
    out = Sprite16(c);
    return true;
  }
  if (stem == "HTREE") {
    Canvas c(56, 190);
    const std::uint16_t bark = Rgb(110, 100, 90), pale = Rgb(150, 140, 125);
    c.Rect(22, 34, 32, 190, bark);
    c.Rect(24, 40, 26, 188, pale);
    StrokeLine(c, 25, 40, 6, 10, 2, bark);
    StrokeLine(c, 29, 40, 50, 4, 2, bark);
    StrokeLine(c, 40, 22, 54, 20, 1, bark);
    if (f > 1) {
      // Where the nest is on its way: tipping out of the fork, half way down, floating at the foot.
      const double nx = f == 2 ? 40 : f == 3 ? 38 : 30, ny = f == 2 ? 44 : f == 3 ? 110 : 182;
      if (f == 4) c.Ellipse(nx, ny + 4, 22, 3, foam);
      c.Ellipse(nx, ny, f == 4 ? 18 : 16, f == 4 ? 5 : 7, twig);
      StrokeLine(c, nx - 10, ny - 2, nx + 10, ny + 2, 0, darkWood);
    }
    out = Sprite16(c);
    return true;
  }
  Canvas c(24, 44);
  const int bob = f == 2 ? 2 : f == 3 ? 4 : f == 4 ? 2 : 0;
  c.Ellipse(12, 40, 11, 3, foam);
  c.Ellipse(12, 24 + bob, 6, 9, Rgb(240, 240, 240));
  c.Ellipse(12, 21 + bob, 6, 6, Rgb(230, 50, 40));
  c.Rect(11, 6 + bob, 13, 16 + bob, Rgb(230, 50, 40));
  c.Ellipse(12, 6 + bob, 3, 3, Rgb(220, 170, 40));
  c.Ellipse(12 + (f % 2 ? -1 : 1), 9 + bob, 1, 1, Rgb(110, 80, 20));
  out = Sprite16(c);
  return true;
}

// The lake's jetty and water (level 6): a brass bell on its post, fish leaping from their ripples, a green frog
// on its pad with the rings round it, a lily that opens and bursts into gold or wilts, the bell's rising notes, a
// powder keg, painted decoy ducks, a mooring post with its rowing boat and a paddle wheel. The frame is the pose.
bool DrawLakeProp(const std::string& name, Bytes& out) {
  if (DrawLakeBank(name, out)) return true;
  const std::string stem = name.substr(0, name.find('_'));
  static const char* const kStems[] = {"BELL", "FISH",  "FROG",    "RIPPLE", "LILY", "NOTE",
                                       "KEG",  "DECOY", "BOLLARD", "BOAT",   "WHEEL"};
  if (std::find(std::begin(kStems), std::end(kStems), stem) == std::end(kStems)) return false;
  const int f = FrameNumber(name);
  const bool dying = name.find("_D") != std::string::npos;
  const std::uint16_t water = Rgb(40, 90, 150), foam = Rgb(220, 235, 250), wood = Rgb(150, 100, 50),
                      darkWood = Rgb(90, 60, 30), ink = Rgb(20, 20, 20);
  if (stem == "BELL") {
    // Swinging on its beam: frame 2 to the left, 3 to the right.
    Canvas c(40, 64);
    c.Rect(18, 20, 22, 64, darkWood);
    c.Rect(4, 4, 36, 8, darkWood);
    const int swing = f == 2 ? -4 : f == 3 ? 4 : 0;
    c.Ellipse(20 + swing, 18, 10, 11, Rgb(220, 170, 40));
    c.Rect(10 + swing, 18, 31 + swing, 26, Rgb(220, 170, 40));
    c.Rect(8 + swing, 25, 33 + swing, 28, Rgb(170, 120, 20));
    c.Ellipse(20 - swing, 30, 3, 3, Rgb(110, 80, 20));
    c.Ellipse(16 + swing, 14, 2, 4, Rgb(250, 230, 150));
    out = Sprite16(c);
    return true;
  }
  if (stem == "FISH") {
    // 1 ripples, 2 to 4 the leap (up, top, down), D01 the splash, D02 its last rings.
    Canvas c(44, 64);
    const std::uint16_t scales = Rgb(200, 215, 230), fin = Rgb(230, 120, 60);
    if (f == 1 && !dying) {
      c.Ellipse(22, 58, 16, 4, foam);
      c.Ellipse(22, 58, 12, 2.5, water);
    } else if (dying) {
      c.Ellipse(22, 56, 18, 6 - f, foam);
      if (f == 1)
        for (int i = 0; i < 6; ++i) c.Ellipse(10 + i * 5, 44 - (i % 2) * 6, 2, 3, foam);
    } else {
      const int y = f == 3 ? 14 : 30, tilt = f == 2 ? -4 : f == 4 ? 4 : 0;
      c.Ellipse(22, y, 14, 6, scales);
      c.Ellipse(22, y + 2, 12, 3, Rgb(240, 240, 250));
      c.Rect(34, y - 5 + tilt, 40, y + 5 + tilt, fin);
      c.Ellipse(11, y - 1, 1.5, 1.5, ink);
      c.Ellipse(22, 58, 10, 3, foam);
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "FROG" || stem == "RIPPLE") {
    if (stem == "RIPPLE") {
      Canvas c(64, 16);
      c.Ellipse(32, 8, 18 + f * 4, 4 + f, foam);
      c.Ellipse(32, 8, 16 + f * 4, 3 + f, Rgb(70, 130, 180));
      out = Sprite16(c);
      return true;
    }
    // 1 sitting, 2 blinking, 3 and 4 croaking (the throat swells), 5 to 7 the hop.
    Canvas c(48, 56);
    const std::uint16_t green = Rgb(80, 170, 60), belly = Rgb(200, 220, 120), pad = Rgb(40, 130, 50);
    const int lift = f == 5 ? 8 : f == 6 ? 20 : f == 7 ? 12 : 0;
    c.Ellipse(24, 50, 22, 5, pad);
    c.Ellipse(24, 40 - lift, 14, 9, green);
    c.Ellipse(24, 43 - lift, 9, 5, belly);
    if (f == 3 || f == 4) c.Ellipse(24, 47 - lift, 6 + f - 3, 4 + f - 3, Rgb(230, 240, 170));
    for (int side : {-1, 1}) {
      c.Ellipse(24 + side * 7, 31 - lift, 4, 4, green);
      if (f != 2) c.Ellipse(24 + side * 7, 31 - lift, 2, 2, ink);
      if (lift > 0) c.Rect(24 + side * 12 - 2, 44 - lift, 24 + side * 12 + 2, 52 - lift / 2, green);
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "LILY") {
    // 1 and 2 the bud on its pad, 3 open, 4 and 5 bursting into gold, 6 wilted.
    Canvas c(44, 40);
    c.Ellipse(22, 34, 20, 5, Rgb(40, 130, 50));
    const std::uint16_t petal = f >= 4 && f <= 5 ? Rgb(250, 210, 40) : f == 6 ? Rgb(130, 110, 80) : Rgb(250, 200, 220);
    if (f <= 2) {
      c.Ellipse(22, 28 - f, 5, 7 + f, petal);
    } else if (f == 6) {
      c.Ellipse(26, 32, 8, 3, petal);
    } else {
      const double open = f == 3 ? 9 : 6 + f * 2;
      for (int k = 0; k < 6; ++k)
        c.Ellipse(22 + std::cos(k * 1.047) * open, 26 + std::sin(k * 1.047) * open / 2, 5, 4, petal);
      c.Ellipse(22, 26, 4, 3, Rgb(250, 240, 120));
      if (f == 5)
        for (int k = 0; k < 8; ++k)
          c.Put(22 + static_cast<int>(std::cos(k) * 19), 16 + static_cast<int>(std::sin(k) * 12), Rgb(255, 250, 200));
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "NOTE") {
    // 1 nothing to see; 2 and 3 a quaver that rocks as it rises.
    Canvas c(20, 28);
    if (f > 1) {
      const int rock = f == 2 ? 0 : 2;
      c.Ellipse(7 + rock, 22, 5, 4, Rgb(250, 230, 120));
      c.Rect(11 + rock, 3, 13 + rock, 22, Rgb(250, 230, 120));
      c.Rect(11 + rock, 3, 18 + rock, 7, Rgb(250, 230, 120));
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "KEG") {
    // Whole with its fuse; D01 the flash, D02 the smoke, D03 the staves left.
    Canvas c(48, 48);
    if (!dying) {
      c.Ellipse(24, 28, 16, 18, wood);
      for (int y : {16, 28, 40}) c.Rect(9, y, 40, y + 2, Rgb(70, 70, 80));
      c.Rect(22, 4, 25, 12, ink);
      c.Ellipse(24, 4, 3, 3, Rgb(250, 160, 40));
    } else if (f == 1) {
      c.Ellipse(24, 26, 22, 20, Rgb(250, 200, 60));
      c.Ellipse(24, 26, 12, 11, Rgb(255, 250, 220));
    } else if (f == 2) {
      c.Ellipse(24, 24, 20, 16, Rgb(110, 110, 110));
      c.Ellipse(18, 18, 9, 7, Rgb(150, 150, 150));
    } else {
      for (int k = 0; k < 4; ++k) c.Rect(6 + k * 10, 40 - (k % 2) * 3, 12 + k * 10, 46, darkWood);
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "DECOY") {
    // A painted wooden duck; frames 2 and 3 tip it over, 4 only its rings where it sank.
    Canvas c(44, 32);
    if (f == 4) {
      c.Ellipse(22, 28, 16, 3, foam);
    } else {
      const int tip = (f - 1) * 6;
      c.Ellipse(20, 20 + tip / 2, 15, 7, Rgb(160, 90, 40));
      c.Ellipse(20, 22 + tip / 2, 12, 3, Rgb(240, 240, 230));
      c.Ellipse(33 - tip / 2, 12 + tip, 6, 5, Rgb(30, 120, 60));
      c.Rect(37 - tip / 2, 12 + tip, 43 - tip / 2, 15 + tip, Rgb(240, 170, 30));
      c.Ellipse(34 - tip / 2, 11 + tip, 1.2, 1.2, ink);
      c.Ellipse(22, 28, 16, 2, water);
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "BOLLARD") {
    Canvas c(32, 56);
    c.Rect(8, 10, 24, 56, darkWood);
    c.Ellipse(16, 10, 10, 5, wood);
    for (int y = 20; y < 30; y += 3) c.Rect(6, y, 26, y + 2, Rgb(210, 190, 140));
    out = Sprite16(c);
    return true;
  }
  if (stem == "BOAT") {
    // 1 moored, 2 and 3 drifting on the swell, D01 swamped, D02 under.
    Canvas c(96, 40);
    const int bob = f == 2 ? 2 : 0;
    if (dying && f == 2) {
      c.Ellipse(48, 34, 30, 4, foam);
    } else {
      const int sink = dying ? 10 : 0;
      for (int y = 0; y < 14 - sink / 2; ++y) c.Rect(8 + y, 18 + bob + sink + y, 88 - y, 19 + bob + sink + y, wood);
      c.Rect(8, 18 + bob + sink, 88, 21 + bob + sink, Rgb(200, 60, 50));
      if (!dying) {
        c.Rect(30, 12 + bob, 34, 20 + bob, darkWood);
        c.Rect(6, 10 + bob, 60, 12 + bob, darkWood);
      }
      c.Ellipse(48, 34, 44, 3, water);
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "TURTLE") {
    // On its stone: 1 out, 2 pulled in, 3 peeping left, 4 right; D01 sliding off, D02 only the stone.
    Canvas c(52, 40);
    c.Ellipse(26, 32, 24, 8, Rgb(120, 120, 110));
    c.Ellipse(22, 30, 14, 3, Rgb(150, 150, 140));
    if (dying && f == 2) {
      c.Ellipse(40, 36, 10, 3, foam);
    } else {
      const int slide = dying ? 12 : 0;
      const std::uint16_t shell = Rgb(60, 110, 50), skin = Rgb(140, 170, 80);
      if (f != 2 || dying) {
        const int head = f == 3 ? -1 : 1;
        c.Ellipse(26 + head * 17 + slide, 20 + slide / 3, 5, 4, skin);
        c.Ellipse(26 + head * 19 + slide, 19 + slide / 3, 1.2, 1.2, ink);
      }
      c.Ellipse(26 + slide, 20 + slide / 3, 14, 9, shell);
      for (int k = -1; k <= 1; ++k) c.Ellipse(26 + k * 7 + slide, 19 + slide / 3, 3, 3, Rgb(90, 150, 70));
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "KFISHER" || stem == "MINNOW" || stem == "DRAGONFLY") {
    const double beat = std::sin(f * 2.1);
    if (stem == "KFISHER") {
      // Blue back and orange breast, a long dark beak with the minnow in it while it flies.
      Canvas c(48, 32);
      const std::uint16_t blue = Rgb(30, 140, 210), orange = Rgb(240, 130, 40);
      c.Ellipse(20, 18 + (dying ? f * 2 : 0), 12, 6, blue);
      c.Ellipse(20, 21 + (dying ? f * 2 : 0), 9, 3, orange);
      if (!dying) {
        c.Ellipse(33, 14, 5, 5, blue);
        c.Rect(37, 14, 47, 16, ink);
        c.Ellipse(44, 18, 3, 1.5, Rgb(200, 215, 230));
        for (int t = 0; t < 12; ++t) c.Rect(12 + t, static_cast<int>(16 - beat * 9 * (12 - t) / 12), 14 + t, 18, blue);
      }
      out = Sprite16(c);
      return true;
    }
    if (stem == "MINNOW") {
      Canvas c(28, 16);
      const int bend = dying ? 3 : static_cast<int>(beat * 2);
      c.Ellipse(12, 8, 10, 4, Rgb(200, 215, 230));
      c.Rect(21, 4 + bend, 27, 12 + bend, Rgb(160, 180, 200));
      c.Ellipse(5, 7, 1, 1, ink);
      out = Sprite16(c);
      return true;
    }
    // A dragonfly: a long blue-green body and two pairs of glassy wings that flicker.
    Canvas c(40, 28);
    c.Rect(4, 13 + (dying ? f * 2 : 0), 36, 16 + (dying ? f * 2 : 0), Rgb(40, 180, 160));
    c.Ellipse(34, 14 + (dying ? f * 2 : 0), 4, 4, Rgb(30, 120, 140));
    if (!dying)
      for (int k = 0; k < 2; ++k) {
        const int x = 20 + k * 8, up = f == 1 ? 8 : 3;
        c.Ellipse(x, 14 - up, 3, up, Rgb(210, 230, 250));
        c.Ellipse(x, 16 + up, 3, up, Rgb(210, 230, 250));
      }
    out = Sprite16(c);
    return true;
  }
  // The paddle wheel: four blades a quarter turn apart, a frame an eighth further round.
  Canvas c(56, 56);
  c.Ellipse(28, 28, 24, 24, darkWood);
  c.Ellipse(28, 28, 20, 20, 0);
  for (int i = 0; i < c.w * c.h; ++i)
    if (c.px[i] == 1) c.px[i] = 0;
  const double a0 = (f - 1) * 0.3927;
  for (int k = 0; k < 4; ++k) {
    const double a = a0 + k * 1.5708;
    for (int t = 0; t <= 24; ++t)
      c.Rect(28 + static_cast<int>(std::cos(a) * t) - 1, 28 + static_cast<int>(std::sin(a) * t) - 1,
             28 + static_cast<int>(std::cos(a) * t) + 2, 28 + static_cast<int>(std::sin(a) * t) + 2, wood);
  }
  c.Ellipse(28, 28, 4, 4, Rgb(200, 60, 50));
  c.Rect(0, 46, 56, 56, water);
  out = Sprite16(c);
  return true;
}

// The orchard's (level 5) gate bells, golden nest, roof hen and drainpipe, drawn from the name; false for any other.
// GATEBELL_F01 hangs still, F02 and F03 swing left and right; GOLDNEST_F01 sits in its twigs, F02 and F03 glint;
// ROOFHEN_F01 sits, F02 flaps; PIPE_F01 is the empty pipe and water butt, F02 to F05 an egg on its way down;
// TROUGH_F01 a plank trough brimful of water; FIREBOX_F01 a crate of fireworks, F02 and F03 going off, F04 burnt
// out; ROCKET_F01 a rocket on its stick, F02 and F03 climbing on its flame, F04 its star. And the fair's (level 21)
// strongman tower, STRIKER_F01 with its puck at the foot, F02 halfway up, F03 ringing the bell at the top.
bool DrawOrchardAndFairProp(const std::string& name, Bytes& out) {
  const std::string stem = name.substr(0, name.find('_'));
  if (stem != "GATEBELL" && stem != "GOLDNEST" && stem != "ROOFHEN" && stem != "PIPE" && stem != "TROUGH" &&
      stem != "STRIKER" && stem != "FIREBOX" && stem != "ROCKET" && stem != "LUCKYEGG")
    return false;
  const int f = FrameNumber(name);
  const std::uint16_t brass = Rgb(230, 180, 50), brassDark = Rgb(150, 100, 20), iron = Rgb(60, 60, 70);
  const std::uint16_t straw = Rgb(160, 120, 60), gold = Rgb(255, 215, 60), white = Rgb(250, 250, 240);
  if (stem == "GATEBELL") {
    Canvas c(32, 40);
    c.Rect(4, 0, 28, 3, iron);
    const int swing = f == 2 ? -4 : f == 3 ? 4 : 0;
    c.Rect(15, 3, 17, 9, iron);
    for (int y = 9; y < 32; ++y) {
      const int half = 5 + (y - 9) * 9 / 23;
      const int shift = swing * (y - 9) / 23;
      c.Rect(16 + shift - half, y, 16 + shift + half, y + 1, y < 29 ? brass : brassDark);
    }
    c.Ellipse(12 + swing / 2, 16, 2, 5, Rgb(255, 240, 170));
    c.Ellipse(16 + swing / 2, 34, 3, 3, iron);
    out = Sprite16(c);
    return true;
  }
  if (stem == "GOLDNEST") {
    Canvas nest(44, 32);
    nest.Ellipse(22, 22, 20, 9, straw);
    for (int t = 0; t < 40; t += 4) nest.Rect(2 + t, 18 + (t / 4) % 3, 5 + t, 19 + (t / 4) % 3, Rgb(110, 80, 40));
    nest.Ellipse(16, 14, 6, 8, gold);
    nest.Ellipse(28, 14, 6, 8, gold);
    nest.Ellipse(14, 11, 2, 3, white);
    if (f > 1) {
      const int gx = f == 2 ? 26 : 12;
      nest.Rect(gx - 5, 8, gx + 6, 9, white);
      nest.Rect(gx, 3, gx + 1, 14, white);
    }
    out = Sprite16(nest);
    return true;
  }
  if (stem == "LUCKYEGG") {
    Canvas c(40, 60);
    if (f > 1) {
      const int at = f - 2;
      c.Ellipse(8 + at * 12, 10 + at * 20, 6, 8, gold);
      c.Ellipse(6 + at * 12, 7 + at * 20, 2, 3, white);
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "STRIKER") {
    Canvas c(44, 130);
    c.Rect(18, 12, 26, 118, Rgb(240, 240, 230));
    for (int y = 20; y < 118; y += 14) c.Rect(16, y, 28, y + 7, Rgb(220, 40, 40));
    c.Ellipse(22, 10, 12, 9, f == 3 ? Rgb(255, 240, 120) : brass);
    c.Ellipse(22, 13, 12, 4, brassDark);
    if (f == 3) {
      c.Rect(0, 6, 6, 8, gold);
      c.Rect(38, 6, 44, 8, gold);
    }
    c.Rect(4, 118, 40, 130, Rgb(110, 70, 30));
    c.Rect(10, 114, 34, 118, Rgb(60, 60, 70));
    c.Ellipse(22, f == 1 ? 108 : f == 2 ? 64 : 24, 7, 5, Rgb(40, 40, 50));
    out = Sprite16(c);
    return true;
  }
  if (stem == "FIREBOX") {
    Canvas c(48, 40);
    const bool burnt = f == 4;
    c.Rect(2, 12, 46, 40, burnt ? Rgb(50, 40, 35) : Rgb(170, 40, 40));
    c.Rect(2, 12, 46, 15, burnt ? Rgb(30, 25, 20) : Rgb(110, 20, 20));
    if (!burnt) c.Rect(8, 22, 40, 26, Rgb(250, 220, 60));
    if (f == 2 || f == 3) {
      for (int k = 0; k < 6; ++k)
        c.Ellipse(8 + k * 7, 8 - (k + f) % 3 * 3, 3, 3, k % 2 ? Rgb(250, 240, 120) : Rgb(250, 120, 30));
    }
    out = Sprite16(c);
    return true;
  }
  if (stem == "ROCKET") {
    Canvas c(24, 56);
    if (f == 4) {
      for (int k = 0; k < 8; ++k)
        c.Ellipse(12 + 9 * std::cos(k * 0.785), 14 + 9 * std::sin(k * 0.785), 2, 2,
                  k % 2 ? Rgb(120, 220, 255) : Rgb(255, 120, 200));
      out = Sprite16(c);
      return true;
    }
    c.Rect(11, 16, 13, 50, Rgb(150, 110, 60));
    c.Rect(8, 4, 16, 20, Rgb(40, 120, 220));
    c.Rect(10, 0, 14, 4, Rgb(230, 230, 230));
    if (f > 1) c.Ellipse(12, 52 - (f - 2) * 2, 4, 4, Rgb(250, 180, 40));
    out = Sprite16(c);
    return true;
  }
  if (stem == "TROUGH") {
    Canvas c(72, 30);
    c.Rect(0, 6, 72, 30, Rgb(120, 80, 40));
    c.Rect(0, 14, 72, 16, Rgb(80, 50, 25));
    c.Rect(3, 4, 69, 10, Rgb(60, 120, 190));
    c.Rect(10, 5, 30, 6, Rgb(170, 210, 240));
    c.Rect(6, 26, 12, 30, Rgb(70, 45, 20));
    c.Rect(60, 26, 66, 30, Rgb(70, 45, 20));
    out = Sprite16(c);
    return true;
  }
  if (stem == "ROOFHEN") {
    Canvas c(40, 36);
    const std::uint16_t feathers = Rgb(200, 110, 50), comb = Rgb(220, 30, 30);
    c.Ellipse(20, 24, 14, 10, feathers);
    c.Ellipse(30, 12, 6, 6, feathers);
    c.Rect(28, 3, 34, 7, comb);
    c.Rect(36, 11, 40, 14, Rgb(240, 170, 30));
    c.Ellipse(32, 11, 1.5, 1.5, Rgb(20, 20, 20));
    if (f == 2) {
      c.Ellipse(12, 12, 10, 5, Rgb(170, 90, 40));
      c.Ellipse(20, 34, 4, 3, white);
    } else {
      c.Ellipse(16, 22, 8, 5, Rgb(170, 90, 40));
    }
    out = Sprite16(c);
    return true;
  }
  Canvas c(36, 110);
  const std::uint16_t tin = Rgb(120, 130, 140), tinLight = Rgb(170, 180, 190);
  c.Rect(12, 0, 22, 84, tin);
  c.Rect(14, 0, 16, 84, tinLight);
  for (int y = 12; y < 84; y += 24) c.Rect(10, y, 24, y + 3, Rgb(80, 85, 95));
  c.Rect(2, 84, 34, 110, Rgb(110, 70, 30));
  c.Rect(2, 84, 34, 87, Rgb(70, 45, 20));
  c.Rect(2, 96, 34, 98, Rgb(70, 45, 20));
  if (f > 1) c.Ellipse(17, 10 + (f - 2) * 26, 6, 8, white);
  out = Sprite16(c);
  return true;
}

// A jackdaw, JACKDAW_F01..F03 its wing beat, black with a grey nape and a pale eye, a laser cell glowing blue
// in its beak; JACKDAW_D01/D02 tumbling, the cell gone.
bool DrawJackdaw(const std::string& name, Bytes& out) {
  if (name.rfind("JACKDAW_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const std::uint16_t black = Rgb(25, 25, 32), nape = Rgb(120, 120, 130), wing = Rgb(50, 50, 65);
  Canvas c(56, 40);
  if (name.find("_D") != std::string::npos) {
    const int drop = (f % 2) * 4;
    c.Ellipse(26, 24 + drop, 17, 7, black);
    c.Ellipse(10, 28 + drop, 6, 5, nape);
    c.Rect(24, 12 + drop, 27, 19 + drop, Rgb(60, 60, 60));
    out = Sprite16(c);
    return true;
  }
  c.Ellipse(24, 22, 17, 8, black);
  for (int t = 0; t < 4; ++t) Stroke(c, 8, 21, 0, 15 + t * 4, 1.2, black);
  c.Ellipse(41, 15, 7, 6, black);
  c.Ellipse(37, 15, 3, 5, nape);
  c.Ellipse(43, 13, 1.5, 1.5, Rgb(235, 235, 250));
  c.Rect(47, 15, 51, 17, Rgb(70, 70, 70));
  // The stolen cell, lit.
  c.Rect(49, 13, 55, 20, Rgb(40, 120, 230));
  c.Rect(51, 14, 53, 19, Rgb(170, 230, 255));
  const double lift = std::sin((f - 1) * 2.1) * 11;
  c.Ellipse(22, 18 - lift, 11, 4, wing);
  out = Sprite16(c);
  return true;
}

// Thistledown: THISTLE_F01 the purple head on its stalk, THISTLE_D01..D03 the loosed seed head, a white tuft
// whose filaments spread as it rises.
bool DrawThistle(const std::string& name, Bytes& out) {
  if (name.rfind("THISTLE_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const std::uint16_t down = Rgb(250, 250, 245), stem = Rgb(80, 120, 50);
  Canvas c(36, 44);
  if (name.find("_D") == std::string::npos) {
    Stroke(c, 18, 20, 18, 44, 1.0, stem);
    c.Ellipse(18, 16, 6, 6, Rgb(90, 140, 60));
    c.Ellipse(18, 9, 7, 5, Rgb(170, 70, 170));
    out = Sprite16(c);
    return true;
  }
  const double spread = 8 + 3 * f;
  for (int k = 0; k < 7; ++k) {
    const double a = 3.14159265 * (0.15 + 0.7 * k / 6.0);
    Stroke(c, 18, 30, 18 - spread * std::cos(a), 30 - spread * 1.4 * std::sin(a), 0.5, down);
  }
  c.Ellipse(18, 31, 2, 3, Rgb(140, 110, 70));
  Stroke(c, 18, 33, 18, 40, 0.5, Rgb(200, 190, 170));
  out = Sprite16(c);
  return true;
}

// A sack of flour tied at the neck, stencilled with a blue wheat ear: SACK_F01 standing, F02 jolted by the
// wind; FLOUR_F01..F03 its burst flour, a pale cloud that swells.
bool DrawFlourSack(const std::string& name, Bytes& out) {
  const bool sack = name.rfind("SACK_", 0) == 0;
  if (!sack && name.rfind("FLOUR_", 0) != 0) return false;
  const int f = FrameNumber(name);
  Canvas c(48, 48);
  if (!sack) {
    const std::uint16_t flour = Rgb(248, 246, 236), shade = Rgb(225, 220, 205);
    const double r = 7 + 4 * f;
    for (int k = 0; k < 6; ++k) {
      const double a = k * 1.047 + f * 0.4;
      c.Ellipse(24 + std::cos(a) * r * 0.55, 26 + std::sin(a) * r * 0.45, r * 0.5, r * 0.4, k % 2 ? shade : flour);
    }
    c.Ellipse(24, 26, r * 0.55, r * 0.45, flour);
    out = Sprite16(c);
    return true;
  }
  const int lean = f == 2 ? 3 : 0;
  const std::uint16_t cloth = Rgb(225, 205, 160), seam = Rgb(170, 145, 100), cord = Rgb(120, 80, 40);
  for (int y = 12; y < 48; ++y) {
    const int half = y < 18 ? 6 + (y - 12) : y > 42 ? 12 - (y - 42) / 2 : 13;
    const int x0 = 24 + lean * (48 - y) / 36;
    c.Rect(x0 - half, y, x0 + half, y + 1, cloth);
    c.Put(x0 - half, y, seam);
    c.Put(x0 + half - 1, y, seam);
  }
  c.Rect(19 + lean, 5, 29 + lean, 12, cloth);
  c.Rect(18 + lean, 11, 30 + lean, 13, cord);
  const std::uint16_t ink = Rgb(60, 90, 170);
  c.Rect(23, 24, 25, 40, ink);
  for (int k = 0; k < 4; ++k) {
    c.Ellipse(21, 27 + k * 3, 2, 1.2, ink);
    c.Ellipse(27, 27 + k * 3, 2, 1.2, ink);
  }
  out = Sprite16(c);
  return true;
}

// The golden weathercock flying: GCOCK_F01..F03 its wing beat, G01..G03 the same with the sun glinting on it,
// D01 and D02 tumbling.
bool DrawGoldCock(const std::string& name, Bytes& out) {
  if (name.rfind("GCOCK_", 0) != 0) return false;
  const int f = FrameNumber(name);
  const bool glint = name.find("_G") != std::string::npos, dying = name.find("_D") != std::string::npos;
  const std::uint16_t gold = Rgb(230, 180, 40), deep = Rgb(170, 115, 20), comb = Rgb(210, 40, 30);
  Canvas c(60, 44);
  const int tilt = dying ? (f == 1 ? 6 : 12) : 0;
  c.Ellipse(30, 24 + tilt / 2, 14, 8, gold);
  c.Ellipse(44, 14 + tilt, 6, 6, gold);
  c.Rect(42, 5 + tilt, 48, 9 + tilt, comb);
  c.Rect(50, 13 + tilt, 54, 16 + tilt, deep);
  c.Ellipse(46, 13 + tilt, 1.2, 1.2, Rgb(20, 20, 20));
  for (int t = 0; t < 4; ++t) Stroke(c, 17, 22, 3 + t * 2, 8 + t * 5, 1.2, t % 2 ? deep : gold);
  const double lift = dying ? -6 : std::sin((f - 1) * 2.1) * 10;
  c.Ellipse(28, 20 - lift, 10, 4, deep);
  if (glint) {
    const std::uint16_t shine = Rgb(255, 250, 210);
    Stroke(c, 34 - f, 14, 34 - f, 30, 0.7, shine);
    Stroke(c, 26 - f, 22, 42 - f, 22, 0.7, shine);
    c.Ellipse(34 - f, 22, 2, 2, shine);
  }
  out = Sprite16(c);
  return true;
}

// The menu's banner hen: a hen flying right with a striped banner streaming behind her on a cord;
// frame 1 wings up, 2 wings down, and the banner ripples between them.
bool DrawHerald(const std::string& name, Bytes& out) {
  if (name.rfind("HERALD_", 0) != 0) return false;
  const int f = FrameNumber(name);
  Canvas c(168, 56);
  const std::uint16_t red = Rgb(200, 40, 50), gold = Rgb(250, 200, 60), cord = Rgb(90, 70, 50);
  const std::uint16_t feathers = Rgb(200, 120, 60), wing = Rgb(160, 90, 45), beak = Rgb(240, 170, 30);
  for (int x = 0; x < 104; ++x) {
    const int wave = static_cast<int>(4.0 * std::sin((x + f * 13) * 0.12));
    const int top = 14 + wave, bottom = 38 + wave;
    c.Rect(x, top, x + 1, bottom, red);
    if (x > 2 && x < 101) {
      c.Put(x, top + 3, gold);
      c.Put(x, bottom - 4, gold);
    }
    if ((x / 12) % 2 == 0 && x > 6 && x < 98) c.Rect(x, top + 10, x + 1, top + 14, gold);
  }
  for (int x = 104; x < 128; ++x) c.Put(x, 24 + (x - 104) / 6, cord);
  c.Ellipse(144, 30, 16, 11, feathers);
  c.Ellipse(158, 21, 7, 7, feathers);
  c.Rect(155, 12, 161, 16, red);
  c.Rect(164, 20, 168, 23, beak);
  c.Ellipse(160, 20, 1.5, 1.5, Rgb(20, 20, 20));
  if (f == 1)
    c.Ellipse(140, 16, 10, 12, wing);
  else
    c.Ellipse(140, 42, 10, 12, wing);
  c.Rect(128, 28, 132, 34, feathers);
  out = Sprite16(c);
  return true;
}

// The hen house's finale. The big egg: whole, cracked, broken open at the top; the hatchling's frame animation
// draws the broken shell at the same place in its own picture (kHatchDx, kHatchDy in), so that the two match.
constexpr int kEggSize = 40, kHatchW = 84, kHatchH = 72, kHatchDx = 4, kHatchDy = 32, kHatchSteps = 18;

// The broken shell's jagged rim, lower toward its sides.
int ShellRim(int x) { return 14 + std::abs(x - 20) / 4 + ((x / 3) % 2 ? 3 : 0); }
bool InEgg(int x, int y, double shrink = 0) {
  const double dx = (x - 20) / (15.0 - shrink), dy = (y - 22) / (17.0 - shrink);
  return dx * dx + dy * dy <= 1.0;
}

// The shell of frame f (1 whole, 2 cracked, 3 broken) through put(x, y, colour); `inside` draws only the open
// shell's back wall, `front` only the rest, so that a chick can stand between them.
template <typename Put>
void DrawEggShell(int f, bool inside, bool front, Put put) {
  const std::uint16_t shell = Rgb(245, 235, 210), speck = Rgb(165, 115, 70), crack = Rgb(95, 65, 45),
                      wall = Rgb(200, 185, 155);
  for (int y = 0; y < kEggSize; ++y)
    for (int x = 0; x < kEggSize; ++x) {
      if (!InEgg(x, y)) continue;
      if (f >= 3 && y < ShellRim(x)) {
        if (inside && InEgg(x, y, 2) && y > 8) put(x, y, wall);
        continue;
      }
      if (!front) continue;
      std::uint16_t c = (x * 7 + y * 13) % 23 == 0 ? speck : shell;
      if (f >= 3 && y < ShellRim(x) + 2) c = crack;
      put(x, y, c);
    }
  if (f == 2 && front)
    for (int x = 8; x < 33; ++x) {
      const int y = 14 + std::abs(x - 20) / 4 + ((x / 3) % 2 ? 3 : 0);
      put(x, y, crack);
      put(x, y + 1, crack);
    }
}

Canvas DrawBigEgg(int f) {
  Canvas c(kEggSize, kEggSize);
  DrawEggShell(f, true, true, [&](int x, int y, std::uint16_t v) { c.Put(x, y, v); });
  return c;
}

// A downy chick whose body's middle is (bx, by), facing right: wings up or down, beak open or shut, on its legs.
void DrawChick(Canvas& c, double bx, double by, bool wingsUp, bool cheep, bool legs) {
  const std::uint16_t down = Rgb(250, 215, 60), wing = Rgb(225, 175, 35), beak = Rgb(240, 130, 30),
                      eye = Rgb(30, 25, 20);
  if (legs) {
    c.Rect(int(bx) - 3, int(by) + 6, int(bx) - 1, int(by) + 10, beak);
    c.Rect(int(bx) + 2, int(by) + 6, int(bx) + 4, int(by) + 10, beak);
  }
  c.Ellipse(bx, by, 8, 7, down);
  c.Ellipse(bx + 5, by - 8, 5.5, 5, down);
  if (wingsUp) {
    c.Ellipse(bx - 5, by - 7, 5, 3, wing);
  } else {
    c.Ellipse(bx - 2, by + 1, 4.5, 3, wing);
  }
  c.Put(int(bx) + 7, int(by) - 9, eye);
  c.Rect(int(bx) + 10, int(by) - 9, int(bx) + 15, int(by) - 7, beak);
  if (cheep) c.Rect(int(bx) + 10, int(by) - 6, int(bx) + 14, int(by) - 4, beak);
}

// The chick breaks out of the big egg: it rises in the open shell, flaps, hops out to its right and stands
// there cheeping. The last frame is the one that stays.
Bytes DrawHatchling() {
  std::vector<std::uint16_t> palette = {0};
  std::vector<std::vector<std::uint8_t>> frames;
  for (int f = 0; f < kHatchSteps; ++f) {
    Canvas c(kHatchW, kHatchH);
    const auto shell = [&](bool inside, bool front) {
      DrawEggShell(3, inside, front, [&](int x, int y, std::uint16_t v) { c.Put(x + kHatchDx, y + kHatchDy, v); });
    };
    shell(true, false);
    double bx = 24, by = 44;
    if (f < 4) {
      by = 58 - f * 4;
    } else if (f >= 7 && f < 13) {
      const double t = (f - 7) / 5.0;
      bx = 24 + 40 * t;
      by = 44 + 17 * t - 14 * std::sin(3.14159265 * t);
    } else if (f >= 13) {
      bx = 64;
      by = 61;
    }
    DrawChick(c, bx, by, f == 4 || f == 6 || f == 9 || f == 15, f == 14 || f == 16, f >= 12);
    shell(false, true);
    std::vector<std::uint8_t> px(c.px.size(), 0);
    for (std::size_t i = 0; i < c.px.size(); ++i) {
      if (!c.px[i]) continue;
      auto at = std::find(palette.begin(), palette.end(), c.px[i]);
      if (at == palette.end()) at = palette.insert(palette.end(), c.px[i]);
      px[i] = static_cast<std::uint8_t>(at - palette.begin());
    }
    frames.push_back(std::move(px));
  }
  return content::WriteFrameAnim(kHatchW, kHatchH, palette, frames);
}

// The evening sun over the hen house, low in the sky's left: it hangs still while the yard scrolls, so its layer
// is one view wide and does not scroll.
constexpr int kSunX = 150, kSunY = 95, kSunR = 26, kGlowR = 110;
void DrawEveningSun(Canvas& c) {
  c.px.assign(c.px.size(), 0);
  c.Ellipse(kSunX, kSunY, kSunR, kSunR, Rgb(255, 222, 135));
  c.Ellipse(kSunX, kSunY, kSunR - 7, kSunR - 7, Rgb(255, 246, 210));
}

// Its glow (row form): the sky around the sun warmed toward its light, the more the nearer.
Bytes SunGlowMask() {
  constexpr std::uint16_t kWeights = 16;
  const std::uint16_t light = Rgb(255, 212, 140);
  std::vector<content::MaskPoint> points;
  for (int y = std::max(kSunY - kGlowR, 0); y <= kSunY + kGlowR; ++y)
    for (int x = kSunX - kGlowR; x <= kSunX + kGlowR; ++x) {
      const double d = std::hypot(x - kSunX, y - kSunY);
      if (d <= kSunR || d >= kGlowR) continue;
      const double s = 0.6 * std::pow(1.0 - (d - kSunR) / (kGlowR - kSunR), 2.0);
      const long keep = kWeights - 1 - std::lround(s * (kWeights - 1));
      if (keep < kWeights - 1) points.push_back({x, y, light, static_cast<std::uint16_t>(keep)});
    }
  return content::EncodeShadowMask(kWeights, points);
}

// A creature or prop, drawn from its name: the colour from the stem, the pose from the frame.
Bytes DrawFrame(const std::string& name) {
  const std::string stem = name.substr(0, name.find('_'));
  const std::uint32_t h = Hash(stem);
  const int f = FrameNumber(name);
  const bool dying = name.find("_D") != std::string::npos;
  const bool turning = name.find("_T") != std::string::npos;
  if (Bytes b; DrawBee(name, b) || DrawThrownEgg(name, b) || DrawHotAirBalloon(name, b) || DrawWeaponCrate(name, b) ||
               DrawSmokePuff(name, b) || DrawFlake(name, b) || DrawGull(name, b) || DrawLakeProp(name, b) ||
               DrawFox(name, b) || DrawBell(name, b) || DrawCat(name, b) || DrawChurn(name, b) || DrawGrouse(name, b) ||
               DrawNightjar(name, b) || DrawSpinningProp(name, b) || DrawOrchardProp(name, b) || DrawThistle(name, b) ||
               DrawJackdaw(name, b) || DrawFlourSack(name, b) || DrawGoldCock(name, b))
    return b;
  if (Bytes b; DrawOrchardAndFairProp(name, b) || DrawHerald(name, b) || DrawNightsEnd(name, b)) return b;
  if (Bytes b; DrawHarbourWorks(name, b)) return b;
  const int r = 80 + static_cast<int>(h % 160), g = 60 + static_cast<int>((h >> 8) % 160),
            b = 40 + static_cast<int>((h >> 16) % 160);
  const std::uint16_t body = Rgb(r, g, b), dark = Rgb(r / 2, g / 2, b / 2), eye = Rgb(250, 250, 240);
  if (Canvas late(1, 1); DrawLateLevelFrame(stem, f, dying, &late)) return Sprite16(late);
  if (stem == "FRANK") {
    // 1 idle, 2 and 3 the walk, 4 cheering, 5 wincing, 6 collapsed.
    Canvas c(60, 72);
    const std::uint16_t skin = Rgb(240, 200, 160), shirt = Rgb(60, 90, 170), boots = Rgb(90, 60, 30);
    if (f == 6) {
      c.Ellipse(30, 62, 26, 9, shirt);
      c.Ellipse(8, 60, 7, 7, skin);
      return Sprite16(c);
    }
    const int lean = f == 5 ? 4 : 0;
    c.Ellipse(30 + lean, 10 + lean, 8, 9, skin);
    c.Rect(16, 2, 44, 5, Rgb(200, 170, 60));
    c.Rect(20 + lean, 19, 40 + lean, 50, shirt);
    const int step = f == 2 ? 4 : f == 3 ? -4 : 0;
    c.Rect(21 + step, 50, 28 + step, 72, boots);
    c.Rect(32 - step, 50, 39 - step, 72, boots);
    if (f == 4) {
      c.Rect(12, 4, 18, 24, skin);
      c.Rect(42, 4, 48, 24, skin);
    } else {
      c.Rect(40, 20, 48, 24, skin);
    }
    return Sprite16(c);
  }
  if (stem == "SIGHT") return Sprite16(DrawSight(1, 0));
  if (stem == "SIGHTMASK") {
    // Drawn tinted over the scene: a soft patch the size of the weapon's spread.
    Canvas c(40, 40);
    const int reach = kSightMaskRadius[(f - 1) % 6];
    c.Ellipse(20, 20, reach, reach, Rgb(20, 20, 30));
    return Sprite16(c);
  }
  if (stem == "CURSOR") {
    // An arrow with its tip at the top left.
    Canvas c(20, 28);
    for (int y = 0; y < 20; ++y) c.Rect(0, y, y * 3 / 4 + 1, y + 1, y == 19 ? Rgb(20, 20, 20) : Rgb(250, 250, 250));
    for (int y = 0; y < 20; ++y) c.Put(y * 3 / 4 + 1, y, Rgb(20, 20, 20));
    c.Rect(6, 16, 10, 28, Rgb(250, 250, 250));
    return Sprite16(c);
  }
  if (stem == "METER") {
    // The power meter: a bar that empties frame by frame.
    Canvas c(104, 14, Rgb(30, 30, 30));
    c.Rect(2, 2, 102 - (f - 1) * 10, 12, Rgb(250 - f * 20, 40 + (10 - f) * 20, 40));
    return Sprite16(c);
  }
  if (stem == "PARCEL") {
    Canvas c(40, 56);
    if (!dying) {
      c.Ellipse(20, 12, 19, 11, f == 1 ? Rgb(240, 240, 240) : Rgb(230, 90, 60));
      for (int i = 0; i < 20; ++i) {
        c.Put(4 + i / 2, 14 + i, Rgb(80, 80, 80));
        c.Put(36 - i / 2, 14 + i, Rgb(80, 80, 80));
      }
    }
    c.Rect(12, 34 + (dying ? f * 4 : 0), 28, 52, Rgb(160, 110, 60));
    c.Rect(19, 34 + (dying ? f * 4 : 0), 21, 52, Rgb(200, 40, 40));
    return Sprite16(c);
  }
  if (stem == "MILL" || stem == "VANE" || stem == "SIGN" || stem == "SCARE" || stem == "LANTERN") {
    Canvas c(48, 64);
    c.Rect(22, 24, 26, 64, dark);
    const double a = f * 0.7;
    for (int t = -18; t <= 18; ++t) {
      c.Put(24 + static_cast<int>(t * std::cos(a)), 20 + static_cast<int>(t * std::sin(a)), body);
      c.Put(24 + static_cast<int>(t * std::cos(a) + 1), 20 + static_cast<int>(t * std::sin(a)), body);
      c.Put(24 - static_cast<int>(t * std::sin(a)), 20 + static_cast<int>(t * std::cos(a)), body);
    }
    c.Ellipse(24, 20, 4, 4, eye);
    return Sprite16(c);
  }
  if (stem == "TARGET" || stem == "BOTTLE" || stem == "CURTAIN") {
    Canvas c(stem == "CURTAIN" ? 96 : 32, stem == "BOTTLE" ? 48 : stem == "CURTAIN" ? 120 : 32);
    if (stem == "TARGET") {
      for (int ring = 4; ring >= 1; --ring)
        c.Ellipse(16, 16, ring * 4 - f + 1, ring * 4 - f + 1, ring % 2 ? eye : Rgb(200, 30, 30));
    } else if (stem == "BOTTLE") {
      c.Rect(12, 4, 20, 16, body);
      c.Rect(6, 16, 26, f == 2 ? 30 : 48, body);
    } else {
      for (int x = 0; x < c.w; ++x)
        c.Rect(x, 0, x + 1, c.h - (f - 1) * 40, (x / 8) % 2 ? Rgb(170, 20, 40) : Rgb(130, 10, 30));
    }
    return Sprite16(c);
  }
  if (stem == "APPLE" || stem == "BALLOON" || stem == "GOLDBAL") {
    const int s = stem == "APPLE" ? 16 : 36;
    Canvas c(s, s + s / 2);
    if (dying) {
      for (int i = 0; i < 12; ++i)
        c.Put(s / 2 + static_cast<int>((s / 2 - 1) * std::cos(i)), s / 2 + static_cast<int>((s / 2 - 1) * std::sin(i)),
              body);
    } else {
      c.Ellipse(s / 2.0, s / 2.0, s / 2.0 - 1, s / 2.0 - 1 - (f - 1), body);
      c.Ellipse(s / 3.0, s / 3.0, s / 8.0, s / 8.0, eye);
      c.Rect(s / 2, s, s / 2 + 1, s + s / 2, dark);
    }
    return Sprite16(c);
  }
  if (stem == "BIGEGG") return Sprite16(DrawBigEgg(f));
  if (stem == "BUOY" || stem == "CRATE" || stem == "POST" || stem == "GUARD" || stem == "NEST" || stem == "BIGEGG" ||
      stem == "MOTHERHEN" || stem == "MARKER") {
    // Props of the later levels: simple solid shapes in the stem's colour, a frame a little changed.
    Canvas c(stem == "MOTHERHEN" ? 96 : 40, stem == "POST" ? 80 : stem == "MOTHERHEN" ? 80 : 40);
    if (stem == "BUOY" || stem == "BIGEGG") {
      c.Ellipse(20, 22, 16 - f, 17, body);
      c.Rect(6, 18, 34, 24, eye);
    } else if (stem == "CRATE" || stem == "GUARD") {
      c.Rect(2, 4 + f * 2, 38, 40, body);
      c.Rect(2, 4 + f * 2, 38, 8 + f * 2, dark);
      c.Rect(18, 4 + f * 2, 22, 40, dark);
    } else if (stem == "POST") {
      c.Rect(12, 0 + f * 4, 28, 80, body);
      c.Rect(8, 0 + f * 4, 32, 8 + f * 4, dark);
    } else if (stem == "NEST") {
      c.Ellipse(20, 30, 19, 9, Rgb(150, 110, 50));
    } else if (stem == "MARKER") {
      c.Ellipse(20, 20, 14, 14, f == 1 ? Rgb(240, 40, 40) : eye);
    } else if (f >= 5) {
      // Flying at the glass: wings spread high, head thrust down, beak open.
      const std::uint16_t white = Rgb(240, 230, 210), grey = Rgb(200, 190, 170);
      c.Ellipse(48, 52, 34, 22, white);
      c.Ellipse(22, f == 5 ? 22 : 30, 20, 12, grey);
      c.Ellipse(74, f == 5 ? 22 : 30, 20, 12, grey);
      c.Ellipse(48, 64, 12, 12, white);
      c.Rect(44, 50, 52, 56, Rgb(220, 30, 30));
      c.Ellipse(44, 62, 2, 2, Rgb(20, 20, 20));
      c.Ellipse(52, 62, 2, 2, Rgb(20, 20, 20));
      c.Rect(45, 70, 51, 74 + (f - 5) * 4, Rgb(240, 170, 30));
    } else {
      c.Ellipse(48, 48, 40, 28, Rgb(240, 230, 210));
      c.Ellipse(78, 24, 14, 14, Rgb(240, 230, 210));
      c.Rect(74, 6, 84, 14, Rgb(220, 30, 30));
      c.Ellipse(82, 22, 2, 2 + f % 2, Rgb(20, 20, 20));
      c.Rect(88, 24, 96, 28, Rgb(240, 170, 30));
    }
    return Sprite16(c);
  }
  if (stem == "GANDER" || stem == "CRAB" || stem == "GOAT" || stem == "HOG" || stem == "RAT") {
    // A walker faces left (the game mirrors it walking right): legs that swap with the frame; fallen, on its back.
    const bool tall = stem == "GANDER" || stem == "GOAT";
    Canvas c(44, tall ? 48 : 32);
    const int ground = c.h - 1, belly = ground - (tall ? 14 : 8);
    if (dying) {
      c.Ellipse(22, belly - 2, 18, 8, body);
      for (int leg = 0; leg < 2; ++leg) c.Rect(14 + leg * 12, belly - 14 - f * 2, 17 + leg * 12, belly - 6, dark);
      return Sprite16(c);
    }
    const int swing = (f % 2 ? 4 : -4) * (f > 2 ? -1 : 1);
    c.Rect(14 + swing, belly, 18 + swing, ground, dark);
    c.Rect(26 - swing, belly, 30 - swing, ground, dark);
    c.Ellipse(24, belly - 6, 17, tall ? 9 : 7, body);
    const int headY = tall ? belly - 22 : belly - 8;
    if (tall) c.Rect(8, headY, 12, belly - 6, body);
    c.Ellipse(8, headY, 6, 5, body);
    c.Ellipse(6, headY - 1, 1.5, 1.5, eye);
    c.Rect(0, headY, 3, headY + 2, Rgb(240, 160, 30));
    return Sprite16(c);
  }
  if (stem == "SWEEP") {
    // A chimney sweep in black with a top hat and a round brush over his shoulder, facing left; J crouched,
    // I only his hat and brush above the chimney pot, D fallen on his back.
    Canvas c(44, 48);
    const std::uint16_t coat = Rgb(40, 40, 50), skin = Rgb(230, 190, 150), brush = Rgb(90, 70, 50);
    if (dying) {
      c.Ellipse(22, 40, 18, 6, coat);
      c.Ellipse(6, 38, 5, 5, skin);
      c.Rect(28, 28 - f * 3, 32, 38, coat);
      return Sprite16(c);
    }
    const bool inside = name.find("_I") != std::string::npos, crouch = name.find("_J") != std::string::npos;
    const int top = inside ? 20 : crouch ? 10 : 0;
    c.Rect(12, top, 24, top + 8, coat);
    c.Rect(9, top + 8, 27, top + 10, coat);
    c.Ellipse(36, top + 4, 7, 7, brush);
    c.Rect(34, top + 8, 36, top + 24, brush);
    if (inside) return Sprite16(c);
    c.Ellipse(17, top + 14, 5, 5, skin);
    c.Rect(10, top + 19, 26, top + 36, coat);
    const int swing = crouch ? 0 : (f % 2 ? 4 : -4) * (f > 2 ? -1 : 1);
    c.Rect(11 + swing, top + 36, 15 + swing, 48, coat);
    c.Rect(21 - swing, top + 36, 25 - swing, 48, coat);
    return Sprite16(c);
  }
  if (stem == "KOMIN") {
    // A brick chimney on the roof line; smoking, a puff rises from it.
    Canvas c(40, 64);
    c.Rect(6, 24, 34, 64, Rgb(150, 60, 40));
    for (int y = 28; y < 64; y += 8) c.Rect(6, y, 34, y + 1, Rgb(90, 40, 30));
    c.Rect(3, 20, 37, 26, Rgb(110, 50, 35));
    if (f > 1) {
      c.Ellipse(20 + (f - 2) * 4, 12, 8, 6, Rgb(200, 200, 200));
      c.Ellipse(14 - (f - 2) * 3, 4, 6, 4, Rgb(220, 220, 220));
    }
    return Sprite16(c);
  }
  if (stem == "BUNDLE") {
    // A parcel in a cloth sling, knotted at the top; it swings a little with the frame.
    Canvas c(32, 36);
    const int sway = f == 2 ? 2 : 0;
    c.Ellipse(16 + sway, 22, 13, 12, Rgb(240, 235, 220));
    c.Rect(10 + sway, 14, 22 + sway, 30, Rgb(170, 120, 60));
    c.Ellipse(16 + sway, 6, 4, 5, Rgb(220, 215, 200));
    return Sprite16(c);
  }
  if (stem == "BASKET") {
    // A wicker basket on the ground; filled, a parcel shows in it and it rocks.
    Canvas c(56, 40);
    const int tilt = f == 2 ? 2 : f == 3 ? -2 : 0;
    if (f > 1) c.Rect(18, 4 + tilt, 38, 20, Rgb(170, 120, 60));
    c.Rect(4, 14 + tilt, 52, 40 - tilt, Rgb(180, 130, 60));
    for (int x = 6; x < 52; x += 6) c.Rect(x, 14 + tilt, x + 2, 40 - tilt, Rgb(120, 80, 30));
    c.Rect(2, 12 + tilt, 54, 16 + tilt, Rgb(120, 80, 30));
    return Sprite16(c);
  }
  if (stem == "TINDUCK" || stem == "TINDUCKL") {
    // A flat tin duck on its rail stick, head the way it runs; knocked over, it lies tipped back.
    Canvas c(40, 44);
    const bool right = stem == "TINDUCK";
    const auto at = [right](double x) { return right ? x : 40 - x; };
    const std::uint16_t tin = Rgb(240, 200, 40), rim = Rgb(150, 110, 20);
    c.Rect(19, 34, 21, 44, rim);
    if (dying) {
      c.Ellipse(20, 34 - f, 16, 5, tin);
      c.Ellipse(at(6), 32 - f, 5, 4, tin);
      return Sprite16(c);
    }
    c.Ellipse(20, 24, 15, 9, tin);
    c.Ellipse(at(30), 12 + (f % 2), 6, 6, tin);
    c.Ellipse(at(32), 11 + (f % 2), 1.5, 1.5, Rgb(20, 20, 20));
    c.Rect(static_cast<int>(std::min(at(35), at(40))), 13, static_cast<int>(std::max(at(35), at(40))), 15,
           Rgb(240, 120, 30));
    c.Ellipse(at(16), 22, 7, 4, rim);
    return Sprite16(c);
  }
  if (stem == "MOLE") {
    Canvas c(40, 32);
    c.Ellipse(20, 32 - f * 8, 12, 10, body);
    c.Ellipse(15, 28 - f * 8, 2, 2, eye);
    c.Ellipse(25, 28 - f * 8, 2, 2, eye);
    c.Rect(0, 26, 40, 32, Rgb(110, 80, 40));
    return Sprite16(c);
  }
  // A flyer: a body, a head, a wing that beats with the frame.
  const int w = stem == "FARHEN" ? 32 : 48, ht = stem == "FARHEN" ? 26 : 40;
  Canvas c(w, ht);
  if (dying) {
    c.Ellipse(w / 2.0, ht / 2.0 + f * 2, w / 3.0, ht / 5.0, body);
    c.Ellipse(w / 2.0, ht / 2.0 + f * 2, w / 10.0, ht / 10.0, Rgb(220, 30, 30));
  } else {
    const bool left = turning && f == 2;
    c.Ellipse(w / 2.0, ht / 2.0, w / 3.0, ht / 4.0, body);
    c.Ellipse(left ? w / 5.0 : w * 0.8, ht / 2.5, w / 9.0, ht / 8.0, body);
    c.Ellipse(left ? w / 5.5 : w * 0.82, ht / 2.7, 1.5, 1.5, eye);
    const double lift = std::sin(f * 1.6) * ht / 3.0;
    c.Ellipse(w / 2.2, ht / 2.0 - lift, w / 6.0, ht / 5.0, dark);
  }
  return Sprite16(c);
}

// A layer line of a script's [LAYERS] section: what the picture's size depends on.
struct LayerSpec {
  std::string name;
  std::string waterMask, metalMask;  // the members of the layer's masks, when it has them
  int divX = 16, divY = 16;
  bool bottom = false;
};

struct LayerPlan {
  int main = 0, gridX = 0, gridY = 0;
  std::vector<LayerSpec> layers;
};

// The [LAYERS] lines of a script (a missing section gives no layers).
LayerPlan ReadLayerPlan(const std::string& script) {
  LayerPlan plan;
  std::istringstream in(script);
  std::string line;
  bool inside = false, header = false;
  while (std::getline(in, line)) {
    const auto semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(Upper(x));
    if (w.empty()) continue;
    if (w[0][0] == '[') {
      inside = w[0] == "[LAYERS]";
      header = inside;
      continue;
    }
    if (!inside) continue;
    if (header) {
      plan.main = std::atoi(w[0].c_str());
      if (w.size() >= 3) {
        plan.gridX = std::atoi(w[1].c_str());
        plan.gridY = std::atoi(w[2].c_str());
      }
      header = false;
      continue;
    }
    LayerSpec l;
    l.name = w[0];
    // WATERMASK and METALMASK name their members before the divisors.
    std::size_t at = 1;
    for (; at + 1 < w.size() && (w[at] == "WATERMASK" || w[at] == "METALMASK"); at += 2)
      (w[at] == "WATERMASK" ? l.waterMask : l.metalMask) = w[at + 1];
    if (w.size() < at + 4) continue;
    l.divX = std::max(1, std::atoi(w[at].c_str()));
    l.divY = std::max(1, std::atoi(w[at + 1].c_str()));
    l.bottom = w[at + 3] == "BOTTOM";
    plan.layers.push_back(l);
  }
  return plan;
}

// The size a layer's picture needs so that it covers its whole scroll range in both views: the level's
// world (tenths of a pixel, by the stem as the layer reader sets it) scaled by the layer's parallax.
void LayerPictureSize(const std::string& stem, const LayerPlan& plan, int index, int* w, int* h) {
  const bool l20 = stem.find("20") != std::string::npos, l11 = !l20 && stem.find("11") != std::string::npos,
             l12 = !l20 && !l11 && stem.find("12") != std::string::npos;
  const int worldW = l20 ? 10870 : l11 ? 8000 : l12 ? 11160 : 25600, worldH = l11 ? 22400 : 7200;
  const LayerSpec& m = plan.layers[std::clamp(plan.main, 0, static_cast<int>(plan.layers.size()) - 1)];
  const LayerSpec& l = plan.layers[index];
  *w = *h = 0;
  for (const int view : {640, 800}) {
    const int viewH = view * 3 / 4;
    const int lw = index == plan.main ? worldW : (worldW - view * 10) / m.divX * l.divX + view * 10;
    const int lh = index == plan.main ? worldH : (worldH - viewH * 10) / m.divY * l.divY + viewH * 10;
    *w = std::max(*w, lw / 10 + 1);
    *h = std::max(*h, lh / 10 + 1);
  }
}

double Noise1(std::uint32_t seed, double x) {
  // Smooth value noise from a few sines whose phases come from the seed.
  return 0.5 * std::sin(x / 97.0 + (seed % 7)) + 0.3 * std::sin(x / 41.0 + (seed >> 3) % 5) +
         0.2 * std::sin(x / 17.0 + (seed >> 6) % 3);
}

void DrawTree(Canvas& c, int x, int ground, int height, std::uint32_t seed) {
  const std::uint16_t bark = Rgb(90, 60, 35), leaf = Rgb(40 + seed % 30, 110 + seed % 40, 40),
                      leafDark = Rgb(30, 80 + seed % 30, 30), fruit = Rgb(220, 40, 30);
  c.Rect(x - 6, ground - height / 2, x + 6, ground, bark);
  c.Ellipse(x, ground - height * 0.65, height * 0.42, height * 0.35, leafDark);
  c.Ellipse(x - height * 0.1, ground - height * 0.7, height * 0.34, height * 0.28, leaf);
  for (int i = 0; i < 6; ++i)
    c.Ellipse(x + ((seed >> i) % 50) - 25, ground - height * 0.55 - ((seed >> (i + 4)) % 40), 4, 4, fruit);
}

void DrawStall(Canvas& c, int x, int ground, std::uint32_t seed) {
  const std::uint16_t a = Rgb(200 + seed % 50, 30, 40), b = Rgb(245, 235, 220), wood = Rgb(120, 80, 40);
  c.Rect(x, ground - 120, x + 150, ground, Rgb(150, 100, 60));
  c.Rect(x + 10, ground - 100, x + 140, ground - 40, Rgb(60, 40, 30));
  for (int i = 0; i < 150; i += 15) c.Rect(x + i, ground - 150, x + i + 15, ground - 120, (i / 15) % 2 ? a : b);
  c.Rect(x - 4, ground - 150, x + 4, ground, wood);
  c.Rect(x + 146, ground - 150, x + 154, ground, wood);
}

// A barn of the given width standing on the ground line: walls, a roof that narrows to its ridge, a door.
void DrawBarn(Canvas& c, int x, int ground, int width, std::uint16_t wall, std::uint16_t door) {
  const int height = width / 2, roof = width / 4;
  c.Rect(x, ground - height, x + width, ground + 5, wall);
  for (int y = 0; y < roof; ++y)
    c.Rect(x - 15 + (roof - y) * width / 2 / roof, ground - height - roof + y,
           x + width + 15 - (roof - y) * width / 2 / roof, ground - height - roof + y + 1, Rgb(100, 45, 35));
  c.Rect(x + width / 3, ground - height / 2, x + width * 2 / 3, ground + 5, door);
}

// A scenery layer of w x h pixels, drawn from its name: sky, clouds, far hills, the play ground, the front.
Canvas DrawLayer(const std::string& name, int w, int ht) {
  const std::uint32_t h = Hash(name);
  Canvas c(w, ht);
  auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
  if (starts("SKY")) {
    for (int y = 0; y < ht; ++y) {
      const double t = static_cast<double>(y) / ht;
      for (int x = 0; x < w; ++x) c.Put(x, y, Rgb(40 + 200 * t * t, 70 + 110 * t, 150 + 40 * t));
    }
    if (!starts("SKY10")) c.Ellipse(w * 0.7, ht * 0.55, 40, 40, Rgb(255, 220, 120));  // level 10's has its own layer
  } else if (starts("CLOUD")) {
    for (int i = 0; i * 150 < w; ++i) {
      const double cx = 60 + i * 150 + (h >> (i % 16)) % 60, cy = 40 + (h >> ((i + 5) % 16)) % (ht / 3 + 1);
      // A cloud the picture would cut shows a straight edge where the layer ends.
      if (cx + 25 + 32 >= w - 1 || cy + 18 >= ht - 1) continue;
      c.Ellipse(cx, cy, 60, 18, Rgb(235, 225, 230));
      c.Ellipse(cx + 25, cy - 10, 32, 16, Rgb(250, 245, 245));
    }
  } else if (starts("HILLS")) {
    for (int x = 0; x < w; ++x) {
      const int top = static_cast<int>(ht * (0.1 + 0.1 * Noise1(h, x)));
      for (int y = std::max(top, 0); y < ht; ++y) c.Put(x, y, Rgb(60 + (y - top) / 5, 90 + y / 8, 110 - y / 6));
    }
  } else if (starts("BUNTING")) {
    // Flags on a string that sags between poles, where the middle view sees it.
    for (int x = 0; x < w; ++x) {
      const int y = 200 + static_cast<int>(30 * std::abs(std::sin(x * M_PI / 300.0)));
      c.Rect(x, y, x + 1, y + 2, Rgb(70, 50, 40));
      if (x % 40 < 24)
        for (int k = 0; k < 24 - 2 * std::abs(x % 40 - 12); ++k) c.Put(x, y + 2 + k, Rgb(220, (x / 40) % 3 * 90, 60));
    }
  } else if (starts("REEDS")) {
    // Reeds along the top, the shore below them.
    for (int x = 0; x < w; ++x) {
      const int top = 70 - static_cast<int>(10 * Noise1(h, x * 3.0));
      for (int y = top; y < ht; ++y) c.Put(x, y, Rgb(60 + (y - top) / 6, 110 - (y - top) / 5, 50));
    }
    for (int x = 5; x < w; x += 9) c.Rect(x, 10 + (x * 31) % 40, x + 3, 90, Rgb(90, 130 + x % 40, 40));
  } else if (starts("FENCE")) {
    // Rails and posts along the top, grass below them.
    for (int x = 0; x < w; ++x) {
      const int top = 70 - static_cast<int>(10 * Noise1(h, x * 3.0));
      for (int y = top; y < ht; ++y) c.Put(x, y, Rgb(50 + (y - top) / 6, 120 - (y - top) / 4, 40));
    }
    c.Rect(0, 20, w, 30, Rgb(140, 95, 50));
    c.Rect(0, 55, w, 65, Rgb(140, 95, 50));
    for (int x = 20; x < w; x += 110) c.Rect(x, 0, x + 12, 100, Rgb(110, 75, 40));
  } else {
    // The play ground: grass that rises and falls, with trees, stalls or a barn by the layer's name.
    const int ground = ht * 43 / 100;
    for (int x = 0; x < w; ++x) {
      const int top = ground + static_cast<int>(12 * Noise1(h, x));
      for (int y = top; y < ht; ++y) c.Put(x, y, Rgb(70 + (y - top) / 3, 140 - (y - top) / 3, 50));
    }
    if (starts("FAIR")) {
      for (int x = 40; x + 160 < w; x += 260) DrawStall(c, x, ground + 10, h ^ x);
      for (int x = 0; x < w; ++x) c.Put(x, 30 + static_cast<int>(20 * std::abs(std::sin(x / 60.0))), Rgb(80, 60, 40));
    } else if (starts("LAKE") || starts("HARBOUR")) {
      // Water below the shore line, with piers or boats on it.
      for (int y = ground + 20; y < ht; ++y)
        for (int x = 0; x < w; ++x) c.Put(x, y, Rgb(40, 90 + (x * 7 + y * 13) % 20, 150 + (y - ground) / 4));
      for (int x = 100; x + 200 < w; x += 360) {
        if (starts("HARBOUR")) {
          c.Rect(x, ground - 10, x + 200, ground + 20, Rgb(120, 90, 60));
          c.Rect(x + 90, ground - 120, x + 96, ground - 10, Rgb(90, 70, 50));
        } else {
          for (int k = 0; k < 30; ++k)
            c.Rect(x + k * 6, ground - 40 - (k * 37) % 30, x + k * 6 + 2, ground + 20, Rgb(70, 110, 40));
        }
      }
    } else if (starts("YARD")) {
      for (int x = 200; x + 300 < w; x += 700) DrawBarn(c, x, ground, 260, Rgb(150, 110, 70), Rgb(40, 30, 20));
    } else if (starts("MEADOW")) {
      for (int x = 150; x + 100 < w; x += 420) DrawBarn(c, x, ground, 180, Rgb(170, 40, 30), Rgb(240, 230, 200));
    } else {
      for (int x = 60; x < w; x += 150 + static_cast<int>((h >> (x % 13)) % 60))
        DrawTree(c, x, ground + 8, 100 + static_cast<int>((h ^ x) % 40),
                 h ^ static_cast<std::uint32_t>(x * 2654435761u));
    }
  }
  return c;
}

// Scenery that levels 9 and 10 add to their play ground: in the yard a galvanised water tank and a
// shed with a tin roof, which ring when shot (the layer's metal mask).
void DecorateLayer(const std::string& name, Canvas& c) {
  if (name.rfind("SUN", 0) == 0) {
    DrawEveningSun(c);
    return;
  }
  if (name.rfind("JETTY", 0) == 0) {
    // The harbour's front: mooring piles along a plank deck, the water showing between them above it.
    c.px.assign(c.px.size(), 0);
    const std::uint16_t wood = Rgb(125, 90, 55), grain = Rgb(90, 62, 38), shade = Rgb(55, 40, 28);
    c.Rect(0, c.h - 80, c.w, c.h - 50, wood);
    for (int y = c.h - 74; y < c.h - 50; y += 8) c.Rect(0, y, c.w, y + 1, grain);
    c.Rect(0, c.h - 50, c.w, c.h, shade);
    for (int x = 30; x + 16 < c.w; x += 150) {
      c.Rect(x, 0, x + 16, c.h - 50, wood);
      c.Ellipse(x + 8, 2, 8, 3, grain);
      c.Rect(x + 4, 10, x + 6, c.h - 80, grain);
      for (int k = 0; k < 3; ++k) c.Rect(x - 2, 30 + k * 6, x + 18, 32 + k * 6, Rgb(200, 190, 150));  // a rope
    }
    return;
  }
  if (name.rfind("YARD", 0) != 0) return;
  const int ground = c.h * 43 / 100;
  const std::uint16_t tin = Rgb(170, 175, 180), rib = Rgb(120, 125, 130), shine = Rgb(215, 220, 225);
  // The tank on its legs, ribbed, under a flat cone.
  for (int x : {566, 640}) c.Rect(x, ground - 30, x + 4, ground + 6, Rgb(90, 70, 50));
  c.Rect(560, ground - 90, 650, ground - 30, tin);
  for (int y = ground - 84; y < ground - 30; y += 10) c.Rect(560, y, 650, y + 2, rib);
  c.Rect(572, ground - 90, 578, ground - 30, shine);
  for (int y = 0; y < 14; ++y) c.Rect(605 - y * 45 / 13, ground - 104 + y, 605 + y * 45 / 13, ground - 103 + y, tin);
  // The shed: plank walls under a ribbed tin roof.
  c.Rect(1240, ground - 70, 1470, ground + 5, Rgb(130, 90, 55));
  for (int x = 1240; x < 1470; x += 14) c.Rect(x, ground - 70, x + 2, ground + 5, Rgb(95, 65, 40));
  c.Rect(1320, ground - 45, 1370, ground + 5, Rgb(50, 35, 25));
  for (int y = 0; y < 26; ++y) c.Rect(1228 + y, ground - 96 + y, 1482 - y / 3, ground - 95 + y, y % 5 ? tin : rib);
}

// The yard's shadow mask (column form): under a sun from the upper left the barns' and the shed's eaves shade the
// tops of their walls and their far ends lie in shade; the water tank's round side falls into shade to the right
// and its cone shades it below the rim. Soft at the edges; other layers have none.
Bytes LayerShadowMask(const std::string& name, const Canvas& c) {
  if (name.rfind("SUN", 0) == 0) return SunGlowMask();
  if (name.rfind("YARD", 0) != 0) return {};
  constexpr std::uint16_t kWeights = 16;
  const int ground = c.h * 43 / 100;
  // A wall from x0 to x1 and from top to the ground: its eave's band and its far end's gradient.
  const auto wall = [&](int x, int y, int x0, int x1, int top, int eave, int end) {
    if (x < x0 || x >= x1 || y < top || y >= ground + 5) return 0.0;
    double d = y < top + eave ? 0.9 - (y - top) * 0.6 / eave : 0.0;
    if (x >= x1 - end) d = std::max(d, std::min(0.7, (x - (x1 - end)) * 0.7 / end));
    return d;
  };
  // Darkness 0..1 of a pixel of the yard's buildings.
  const auto shade = [&](int x, int y) {
    double d = wall(x, y, 1240, 1470, ground - 70, 14, 30);
    for (int bx = 200; bx + 300 < c.w; bx += 700) d = std::max(d, wall(x, y, bx, bx + 260, ground - 130, 22, 50));
    if (x >= 560 && x < 650 && y >= ground - 90 && y < ground - 30) {
      if (x >= 595) d = std::max(d, std::min(0.9, (x - 595) / 45.0));
      if (y < ground - 80) d = std::max(d, 0.4 + 0.05 * (ground - 80 - y));
    }
    return std::min(d, 1.0);
  };
  std::vector<content::MaskPoint> points;
  for (int x = 0; x < c.w; ++x)
    for (int y = std::max(ground - 130, 0); y < ground + 5 && y < c.h; ++y)
      if (const double d = shade(x, y); d > 0.05 && c.px[y * c.w + x])
        points.push_back({x, y, 0, static_cast<std::uint16_t>(kWeights - 1 - std::lround(d * 7))});
  return content::EncodeColumnShadowMask(kWeights, points);
}

// The wind pump by the yard's gate: a lattice tower under four sails, one of them red-tipped, so that a hit's one
// turn reads. A frame animation of a full turn, played once a hit.
Bytes DrawWindPump() {
  constexpr int kW = 84, kH = 120, kSteps = 24;
  const std::vector<std::uint16_t> palette = {
      0, Rgb(120, 85, 50), Rgb(80, 55, 35), Rgb(235, 228, 205), Rgb(150, 140, 120), Rgb(200, 45, 35), Rgb(60, 60, 65)};
  std::vector<std::vector<std::uint8_t>> frames;
  const double cx = 42, cy = 36;
  // One frame more than the turn's steps: the last shows the first picture again, so the sails stop where they
  // started and the next turn's first frame, drawn over it, leaves nothing behind.
  for (int f = 0; f <= kSteps; ++f) {
    std::vector<std::uint8_t> px(kW * kH, 0);
    const auto put = [&](int x, int y, std::uint8_t i) {
      if (x >= 0 && y >= 0 && x < kW && y < kH) px[y * kW + x] = i;
    };
    // The tower: two legs narrowing upward, cross braces, a platform under the hub.
    for (int y = 44; y < kH; ++y) {
      const int spread = (y - 40) / 5;
      for (int t = 0; t < 3; ++t) {
        put(static_cast<int>(cx) - 4 - spread + t, y, 2);
        put(static_cast<int>(cx) + 2 + spread + t, y, 2);
      }
      if ((y - 44) % 16 < 2)
        for (int x = static_cast<int>(cx) - 4 - spread; x < cx + 4 + spread; ++x) put(x, y, 1);
      else if ((y - 44) % 16 < 14)
        put(static_cast<int>(cx - 3 - spread + (y - 44) % 16 * (2 * spread + 6) / 16.0), y, 1);
    }
    for (int x = 30; x < 54; ++x)
      for (int y = 42; y < 45; ++y) put(x, y, 1);
    // The tail vane behind the hub.
    for (int x = 42; x < 70; ++x) put(x, 36, 6);
    for (int x = 62; x < 74; ++x)
      for (int y = 28 + (x - 62) / 3; y < 44 - (x - 62) / 3; ++y) put(x, y, 4);
    // Four sails, a full turn over the animation; the first is red-tipped.
    const double turn = 2.0 * 3.14159265 * (f % kSteps) / kSteps;
    for (int s = 0; s < 4; ++s) {
      const double a = turn + s * 3.14159265 / 2.0, ux = std::cos(a), uy = std::sin(a);
      for (double r = 4; r < 34; r += 0.5)
        for (double w = -6; w <= 6; w += 0.5) {
          const int x = static_cast<int>(std::lround(cx + ux * r - uy * w)),
                    y = static_cast<int>(std::lround(cy + uy * r + ux * w));
          const bool frame = std::abs(w) > 5 || r > 33;
          put(x, y, s == 0 && r > 26 ? 5 : frame ? 4 : 3);
        }
    }
    for (int y = -3; y <= 3; ++y)
      for (int x = -3; x <= 3; ++x)
        if (x * x + y * y <= 9) put(static_cast<int>(cx) + x, static_cast<int>(cy) + y, 6);
    frames.push_back(std::move(px));
  }
  return content::WriteFrameAnim(kW, kH, palette, frames);
}

// The level's frame animations by name.
Bytes DrawAnimation(const std::string& name) {
  if (name.rfind("HATCHLING", 0) == 0) return DrawHatchling();
  return name.rfind("WINDPUMP", 0) == 0 ? DrawWindPump() : Bytes{};
}

// What the first 640 x 480 view of a level shows of its scenery, as the scene draws the layers at the camera's
// start: each layer scrolled by its parallax, a bottom layer hung from the bottom of its own world.
content::RgbaImage PreviewScenery(const std::string& stem, const LayerPlan& plan, const std::vector<Canvas>& layers) {
  content::RgbaImage out;
  out.width = 640;
  out.height = 480;
  out.rgba.assign(640 * 480 * 4, 255);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Canvas& c = layers[i];
    const LayerSpec& l = plan.layers[i];
    int w = 0, worldH = 0;
    LayerPictureSize(stem, plan, static_cast<int>(i), &w, &worldH);
    const int lx = plan.gridX * l.divX / 10, ly = plan.gridY * l.divY / 10, oy = l.bottom ? worldH - c.h : 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const int px = x + lx, py = y + ly - oy;
        if (px < 0 || py < 0 || px >= c.w || py >= c.h || !c.px[py * c.w + px]) continue;
        const std::uint16_t v = c.px[py * c.w + px];
        std::uint8_t* d = &out.rgba[4 * (y * 640 + x)];
        d[0] = static_cast<std::uint8_t>((v >> 11) << 3);
        d[1] = static_cast<std::uint8_t>(((v >> 5) & 0x3F) << 2);
        d[2] = static_cast<std::uint8_t>((v & 0x1F) << 3);
      }
  }
  return out;
}

// A short sound from its name: a tone sweep, a noise burst or a mix.
Bytes Synth(const std::string& name, int millis = 0) {
  const std::uint32_t h = Hash(Upper(name));
  const int rate = 22050;
  const int n = rate * (millis ? millis : 120 + static_cast<int>(h % 300)) / 1000;
  const double f0 = 200 + h % 900, f1 = 150 + (h >> 10) % 1200, noise = ((h >> 20) % 100) / 100.0;
  std::vector<std::int16_t> s(n);
  std::uint32_t seed = h | 1;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    phase += 2 * M_PI * (f0 + (f1 - f0) * t) / rate;
    seed = seed * 1103515245u + 12345u;
    const double white = static_cast<double>((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
    const double env = std::min(1.0, t * 40) * (1.0 - t);
    s[i] = static_cast<std::int16_t>(9000 * env * ((1 - noise) * std::sin(phase) + noise * white));
  }
  return content::BuildWav16(s, 1, rate);
}

// A sound that loops: a steady tone under a slow tremolo with no fade, so its end runs into its start, looping
// over all of it.
Bytes SynthLoop(const std::string& name, int millis) {
  const std::uint32_t h = Hash(Upper(name));
  const int rate = 22050, n = rate * millis / 1000;
  const double f = 300 + h % 500;
  std::vector<std::int16_t> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // Whole cycles of the tone and of the tremolo in the loop, so the seam does not click.
    const double tone = std::sin(2 * M_PI * std::round(f * millis / 1000.0) * t);
    s[i] = static_cast<std::int16_t>(7000 * (0.7 + 0.3 * std::sin(2 * M_PI * 4 * t)) * tone);
  }
  return content::BuildWav16(s, 1, rate, content::WavLoop{0, static_cast<std::uint32_t>(n)});
}

// The alarm clock's bell: two strikes of a bright bell a cycle, looped as long as the alarm rings.
Bytes AlarmBell() {
  const int rate = 22050, n = rate / 3;
  std::vector<std::int16_t> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate, at = std::fmod(t, 1.0 / 6), env = std::exp(-18.0 * at);
    const double bell = std::sin(2 * M_PI * 1800 * t) + 0.5 * std::sin(2 * M_PI * 2700 * t);
    s[i] = static_cast<std::int16_t>(8000 * env * bell);
  }
  return content::BuildWav16(s, 1, rate, content::WavLoop{0, static_cast<std::uint32_t>(n)});
}

// The orchard's rooster crowing the dawn in: four calls, the third held longest and highest, each a rough tone
// with its harmonics that rises into the call and falls off it.
Bytes CockCrow() {
  const int rate = 22050;
  struct Call {
    double start, length, from, to;
  };
  const Call calls[] = {{0.0, 0.16, 520, 700}, {0.2, 0.16, 600, 760}, {0.4, 0.5, 700, 900}, {0.95, 0.35, 820, 480}};
  const int n = rate * 13 / 10;
  std::vector<std::int16_t> s(n);
  for (const Call& c : calls) {
    double phase = 0;
    const int first = static_cast<int>(c.start * rate), count = static_cast<int>(c.length * rate);
    for (int i = 0; i < count && first + i < n; ++i) {
      const double t = static_cast<double>(i) / count;
      phase += 2 * M_PI * (c.from + (c.to - c.from) * std::sin(t * M_PI / 2)) / rate;
      const double env = std::min(1.0, t * 12) * std::min(1.0, (1.0 - t) * 6);
      const double tone = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase + 0.4);
      s[first + i] = static_cast<std::int16_t>(7000 * env * tone);
    }
  }
  return content::BuildWav16(s, 1, rate);
}

// The bitmap glyphs of data/fonts: a character and seven rows of five cells.
using Glyphs = std::map<unsigned char, std::vector<std::string>>;

bool ReadGlyphs(const fs::path& path, Glyphs& out) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line.substr(1));
    std::vector<std::string> rows;
    std::string row;
    while (words >> row) rows.push_back(row);
    if (rows.size() != 7) return false;
    out[static_cast<unsigned char>(line[0])] = rows;
  }
  return !out.empty();
}

// The words of the identity pictures the screens show as text lines: the loading caption, the board's
// headings, the message lines and the statistics' labels.
const char* IdPictureWords(int id) {
  switch (id) {
    case 26: return "LOADING";
    case 83: return "HIGH SCORES";
    case 84: return "AGAINST THE CLOCK";
    case 85: return "LEVEL";
    case 86: return "GET";
    case 87: return "READY";
    case 88: return "ROUND";
    case 89: return "OVER";
    case 90: return "THIS ROUND";
    case 91: return "SHOTS";
    case 92: return "HITS";
    case 93: return "ACCURACY";
    case 94: return "SCORE";
    case 95: return "TIME LEFT";
    case 96: return "TIME";
    case 100: return "WINNER";
    case 101: return "GAME OVER";
    case 102: return "TIME UP";
    case 103: return "THE ROUND";
    case 104: return "IS OVER";
    case 105: return "SHOOT WHAT MOVES";
    case 106: return "PAUSED";
    case 107: return "ALL CLEAR";
    case 108: return "EVERY TARGET";
    case 109: return "IS DOWN";
    default: return nullptr;
  }
}

// The pixel at (x, y) of letters whose ink `on` tells: 2 ink, 1 a rim of colour 1 (all round, or with
// `shadow` only below and right), 0 none.
template <class On>
std::uint8_t LetterPixel(const On& on, int x, int y, bool shadow) {
  if (on(x, y)) return 2;
  if (shadow) return on(x - 1, y - 1) ? 1 : 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (on(x + dx, y + dy)) return 1;
  return 0;
}

// An identity picture: its words in the bitmap glyphs with a rim of colour 1 all round (the screens show
// them over a living scene of any shade), or a framed block for the pictures no screen of the demo shows.
Bytes IdPicture(int id, const Glyphs& glyphs) {
  content::GlyphImage g;
  if (const char* words = IdPictureWords(id)) {
    const int n = static_cast<int>(std::strlen(words));
    const int scale = 6 * 3 * n + 2 <= 255 ? 3 : 2;  // the advance is one byte
    g.width = 6 * scale * n + 2;
    g.height = 7 * scale + 2;
    g.advance = static_cast<std::uint8_t>(g.width);
    g.pixels.assign(g.width * g.height, 0);
    auto on = [&](int x, int y) {
      --x, --y;
      if (x < 0 || y < 0 || y >= 7 * scale || x % (6 * scale) >= 5 * scale) return false;
      const auto it = glyphs.find(static_cast<unsigned char>(words[x / (6 * scale)]));
      return it != glyphs.end() && it->second[y / scale][(x % (6 * scale)) / scale] == '#';
    };
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) g.pixels[y * g.width + x] = LetterPixel(on, x, y, false);
    return content::EncodeGlyphRecord(g);
  }
  g.width = 24 + id % 8;
  g.height = 12;
  g.advance = static_cast<std::uint8_t>(g.width);
  g.pixels.assign(g.width * g.height, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.pixels[y * g.width + x] =
          (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1) ? 2 : ((x + y + id) % 5 == 0);
  return content::EncodeGlyphRecord(g);
}

// A glyph font with every glyph scaled by `scale`, a shadow of colour 1 below and right, or with
// `outline` a rim of colour 1 all round: the menus' texts lie over a living scene of any shade, and
// the rim keeps each letter apart from it.
// top: blank rows above each glyph (the HUD places its score rows a little above the view's top edge).
Bytes GlyphFont(const Glyphs& glyphs, int scale, int top = 0, bool outline = false) {
  std::array<content::FontEntry, 256> entries{};
  for (int ch = 0; ch < 256; ++ch) {
    auto it = glyphs.find(static_cast<unsigned char>(ch));
    if (it == glyphs.end() && ch >= 'a' && ch <= 'z') it = glyphs.find(static_cast<unsigned char>(ch - 32));
    entries[ch].advance = static_cast<std::uint8_t>(6 * scale);
    if (it == glyphs.end()) continue;
    content::GlyphImage g;
    const int rim = outline ? 1 : 0;
    g.width = 5 * scale + 1 + rim;
    g.height = 7 * scale + 1 + top + rim;
    g.advance = static_cast<std::uint8_t>(6 * scale);
    g.pixels.assign(g.width * g.height, 0);
    const auto& rows = it->second;
    auto on = [&](int x, int y) {
      x -= rim;
      y -= rim;
      return x >= 0 && y >= 0 && x < 5 * scale && y < 7 * scale && rows[y / scale][x / scale] == '#';
    };
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) g.pixels[y * g.width + x] = LetterPixel(on, x, y - top, !outline);
    entries[ch].glyph = g;
  }
  return content::WriteGlyphFont(entries);
}

// A short tune: a melody over a bass line, its notes chosen by the name; looping from its start, or played once.
bool Tune(const std::string& name, int seconds, bool loops, Bytes& out) {
  const int rate = 44100, beat = rate / 4;
  const std::uint32_t h = Hash(Upper(name));
  static const double kScale[] = {261.6, 293.7, 329.6, 392.0, 440.0, 523.3, 587.3, 659.3};
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(rate) * seconds * 2);
  const int frames = rate * seconds;
  for (int i = 0; i < frames; ++i) {
    const int note = i / beat, at = i % beat;
    const double melody = kScale[(h >> ((note * 3) % 29) ^ note) % 8], bass = kScale[(note / 4 + h) % 4] / 2;
    const double env = std::exp(-3.0 * at / beat);
    const double t = static_cast<double>(i) / rate;
    const double v =
        0.45 * env * std::sin(2 * M_PI * melody * t) + 0.3 * std::sin(2 * M_PI * bass * t) * (0.6 + 0.4 * env);
    pcm[2 * i] = static_cast<std::int16_t>(7000 * v);
    pcm[2 * i + 1] = static_cast<std::int16_t>(7000 * v * 0.9);
  }
  std::vector<std::uint8_t> mpeg;
  content::Mp3FrameList list;
  std::string error;
  if (!content::EncodeMp3(pcm, 64, &mpeg, &error) || !content::SplitMp3Frames(mpeg, &list, &error))
    return Fail(name + ": " + error);
  out = content::BuildMuz(list, loops ? std::optional<std::uint32_t>(0u) : std::nullopt);
  return !out.empty() || Fail(name + ": too many frames");
}

bool BuildMusic(const fs::path& out, const std::vector<content::ListedLevel>& levels) {
  // The loading tune, the jingles and tunes of the screens, then three tunes a level.
  std::vector<std::string> names = {"LOADING", "ENTRY", "HIDISP", "HIENTRY", "HIFIRST", "INTMUS2", "STATS"};
  for (const auto& level : levels)
    for (const char* kind : {"", "C", "B"}) names.push_back(level.stem + kind);
  for (const auto& n : names) {
    Bytes muz;
    // The high-score jingles play once over the ducked music; every other tune loops until the next one.
    const bool jingle = n == "HIENTRY" || n == "HIFIRST";
    if (!Tune(n, jingle || n.rfind("HI", 0) == 0 || n == "LOADING" ? 4 : 8, !jingle, muz)) return false;
    if (!content::SaveBytes((out / (n + ".MUZ")).string(), muz)) return Fail("cannot write " + n + ".MUZ");
  }
  return true;
}

// Names the script asks for, by extension.
std::set<std::string> Named(const std::string& script, const std::string& ext) {
  std::set<std::string> out;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    const auto semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      w = Upper(w);
      if (w.size() > ext.size() && w.compare(w.size() - ext.size(), ext.size(), ext) == 0) out.insert(w);
    }
  }
  return out;
}

// The words after `keyword` on each line that it begins.
std::vector<std::vector<std::string>> Statements(const std::string& text, const std::string& keyword) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  std::string line, w;
  while (std::getline(in, line)) {
    if (const auto semi = line.find(';'); semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    if (!(words >> w) || Upper(w) != keyword) continue;
    out.emplace_back();
    while (words >> w) out.back().push_back(w);
  }
  return out;
}

// The members a script's INCLUDE lines name, read from the folder beside it, by their names in the archive.
bool ReadIncludes(const fs::path& dir, const std::string& script, std::map<std::string, std::string>& members) {
  for (const auto& words : Statements(script, "INCLUDE")) {
    if (words.empty()) return Fail("INCLUDE without a member");
    const std::string name = Upper(words[0]);
    if (members.count(name)) continue;
    if (!ReadText(dir / words[0], members[name])) return Fail("no member " + words[0]);
  }
  return true;
}

// The global archive's template folders that TAKEGLOBALOBJECT lines name ("[=] name dir n" or "[=] name RND k
// dir1 n1 ..").
std::set<std::string> TemplateDirs(const std::string& text) {
  std::set<std::string> out;
  for (auto words : Statements(text, "TAKEGLOBALOBJECT")) {
    if (!words.empty() && words[0] == "=") words.erase(words.begin());
    if (words.size() < 2) continue;
    if (Upper(words[1]) != "RND") {
      out.insert(Upper(words[1]));
      continue;
    }
    for (std::size_t i = 3; i < words.size(); i += 2) out.insert(Upper(words[i]));
  }
  return out;
}

// The sounds of the script's SOUND PERM lists: an element plays them looping while it lives.
std::set<std::string> PermSounds(const std::string& script) {
  std::set<std::string> out;
  std::istringstream in(script);
  std::string line, w, previous;
  bool inList = false;
  while (std::getline(in, line)) {
    if (const auto semi = line.find(';'); semi != std::string::npos) line.resize(semi);
    std::istringstream words(line);
    while (words >> w) {
      w = Upper(w);
      if (previous == "SOUND") inList = w == "PERM";
      if (w == "END") inList = false;
      if (inList && w.size() > 4 && w.compare(w.size() - 4, 4, ".WAV") == 0) out.insert(w);
      previous = w;
    }
  }
  return out;
}

bool Add(content::PakWriter& pak, const std::string& name, const Bytes& data) {
  if (data.empty()) return Fail(name + ": the writer made nothing of it");
  return pak.Add(name, data) || Fail(name + ": " + pak.error());
}
bool Write(content::PakWriter& pak, const fs::path& path) { return pak.Write(path.string()) || Fail(pak.error()); }

bool AddFonts(content::PakWriter& pak, const fs::path& data, char letter, int limit) {
  Glyphs glyphs;
  if (!ReadGlyphs(data / "fonts" / "glyphs5x7.txt", glyphs)) return Fail("bad glyph source");
  for (int n = 1; n <= 9; ++n) {
    const Bytes font =
        letter == 'L' ? GlyphFont(glyphs, 2 + (n - 1) / 8, 10) : GlyphFont(glyphs, 1 + (n - 1) / 2, 0, true);
    // Appended piece by piece: the optimised build warns of an overlap in the sum of temporaries.
    std::string name(1, letter);
    name += std::to_string(n) + ".FNT";
    if (static_cast<int>(font.size()) > limit) return Fail(name + " is larger than the game reads");
    if (!Add(pak, name, font)) return false;
  }
  return true;
}

// --- The HUD sprite set -------------------------------------------------------

// A gun's side view: barrel, body and grip, longer and heavier by the weapon.
Canvas DrawGun(int weapon, bool lit) {
  Canvas c(76, 40);
  const std::uint16_t metal = lit ? Rgb(200, 200, 220) : Rgb(120, 120, 135), dark = Rgb(50, 50, 60),
                      wood = Rgb(130, 80, 40), glow = Rgb(255, 220, 60);
  const int barrel = 20 + weapon * 8;
  if (lit) c.Rect(0, 0, 76, 40, glow);
  if (lit) c.Rect(2, 2, 74, 38, Rgb(40, 40, 70));
  switch (weapon) {
    case 5:  // the laser: a tube with rings
      c.Rect(8, 12, 68, 22, Rgb(60, 160, 220));
      for (int x = 14; x < 66; x += 10) c.Rect(x, 10, x + 3, 24, metal);
      c.Rect(18, 22, 26, 34, dark);
      break;
    case 6:  // the flamer: a tank under a nozzle
      c.Ellipse(26, 26, 14, 9, Rgb(200, 60, 30));
      c.Rect(10, 12, 70, 18, metal);
      c.Rect(64, 10, 72, 20, dark);
      break;
    default:
      c.Rect(70 - barrel, 12, 70, 17, metal);
      c.Rect(14, 12, 40, 22, dark);
      c.Rect(16, 22, 24, 36, weapon == 2 || weapon == 4 ? wood : dark);
      if (weapon == 2) c.Rect(2, 14, 16, 24, wood);
      if (weapon == 3) c.Rect(30, 22, 34, 34, dark);
      if (weapon == 4)
        for (int x = 44; x < 70; x += 6) c.Rect(x, 18, x + 3, 22, metal);
      break;
  }
  return c;
}

// A round of weapon 1..4 in state s (0 loaded, 1..15 the spent case flying off).
Canvas DrawRound(int weapon, int s) {
  const int w = weapon == 2 ? 14 : 12, h = weapon == 2 ? 28 : 24;
  Canvas c(w, h);
  const std::uint16_t brass = Rgb(220, 170, 60), tip = weapon == 2 ? Rgb(200, 30, 30) : Rgb(170, 110, 60);
  if (s == 0) {
    c.Rect(1, h / 3, w - 1, h, weapon == 2 ? Rgb(200, 30, 30) : brass);
    c.Ellipse(w / 2.0, h / 3.0, w / 2.0 - 1, h / 4.0, weapon == 2 ? brass : tip);
    if (weapon == 4) c.Rect(0, h - 4, w, h, Rgb(90, 90, 100));
    return c;
  }
  // The empty case rises and tips over.
  const int lift = s * (h - 6) / 16;
  c.Rect(2 + s % 3, h / 2 - lift / 2, w - 2 + s % 3 - 2, h - lift, brass);
  return c;
}

// The energy gauge of weapons 5 and 6 at level s (0 full .. 15 empty): a low bar, so
// that it stays under the thermometer as the rounds do.
Canvas DrawGauge(int weapon, int s) {
  Canvas c(60, 24, Rgb(30, 30, 30));
  const std::uint16_t fill = weapon == 5 ? Rgb(60, 180, 240) : Rgb(240, 120, 30);
  c.Rect(3, 3, 3 + (16 - s) * 54 / 16, 21, fill);
  return c;
}

// The alarm clock with its hand at position n of 12; ringing, it shakes and glows.
Canvas DrawClock(int n, bool ringing) {
  Canvas c(52, 52);
  const int dx = ringing ? (n % 2 ? 2 : -2) : 0;
  const std::uint16_t rim = ringing ? Rgb(240, 60, 40) : Rgb(200, 170, 60);
  c.Ellipse(12 + dx, 8, 8, 6, rim);
  c.Ellipse(40 + dx, 8, 8, 6, rim);
  c.Ellipse(26 + dx, 28, 22, 22, rim);
  c.Ellipse(26 + dx, 28, 18, 18, Rgb(250, 250, 240));
  const double a = n * M_PI / 6.0;
  for (int r = 0; r < 15; ++r) {
    c.Put(26 + dx + static_cast<int>(r * std::sin(a)), 28 - static_cast<int>(r * std::cos(a)), Rgb(20, 20, 20));
    c.Put(27 + dx + static_cast<int>(r * std::sin(a)), 28 - static_cast<int>(r * std::cos(a)), Rgb(20, 20, 20));
  }
  return c;
}

// The multiplier thermometer at level n of 9; smoking, puffs rise from its top. It
// ends above the weapon board's rounds; the smoking one is placed 6 pixels left of
// it and 44 above, so its thermometer sits that far in and ends level with it.
Canvas DrawThermometer(int n, int smoke) {
  const bool smoking = smoke >= 0;
  const int w = smoking ? 40 : 24, top = smoking ? 44 : 0, x = smoking ? 6 : 0;
  Canvas c(w, top + 100);
  c.Rect(x + 8, top + 8, x + 16, top + 82, Rgb(230, 230, 240));
  c.Ellipse(x + 12, top + 88, 11, 11, Rgb(220, 30, 30));
  const int level = smoking ? 9 : n;
  c.Rect(x + 10, top + 80 - level * 8, x + 14, top + 84, Rgb(220, 30, 30));
  for (int i = 0; smoking && i < 3; ++i)
    c.Ellipse(x + 12 + (i - 1) * 8 + smoke % 3, top - 2 - i * 10 - smoke * 2, 5 + i, 4 + i, Rgb(200, 200, 200));
  return c;
}

Canvas DrawEgg(int n) {
  Canvas c(18, 22);
  c.Ellipse(9, 12, 8, 10, Rgb(250, 245, 225));
  for (int i = 0; i < n; ++i) c.Put(4 + i, 8 + (i % 2) * 2, Rgb(80, 60, 40));
  return c;
}

// The HUD pictures every widget takes by number, at the names the HUD loader asks for.
bool AddHudSprites(content::PakWriter& pak) {
  const char* const guns[] = {"PISTOLET", "SHOTGUN", "UZI", "KARABIN", "LASER", "MIOTACZ"};
  bool ok = true;
  char name[64];
  for (int w = 1; w <= 6; ++w) {
    ok = ok && Add(pak, std::string("GUNS\\") + guns[w - 1] + ".SPR", Sprite16(DrawGun(w, false)));
    ok = ok && Add(pak, std::string("GUNS\\") + guns[w - 1] + "1.SPR", Sprite16(DrawGun(w, true)));
  }
  for (int d = 0; d <= 9; ++d) {
    Canvas c(18, 24);
    c.Rect(0, 0, 18, 24, Rgb(40, 30, 20));
    static const char* const kDigitRows[10][5] = {
        {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
        {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
        {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
        {"###", "#.#", "###", "..#", "###"}};
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 3; ++x)
        if (kDigitRows[d][y][x] == '#') c.Rect(3 + x * 4, 2 + y * 4, 7 + x * 4, 6 + y * 4, Rgb(255, 230, 90));
    std::snprintf(name, sizeof name, "CYFRY\\%d.SPR", d);
    ok = ok && Add(pak, name, Sprite16(c));
  }
  // Each numbered set: the member name's format, the numbers and the picture of number n.
  const struct {
    const char* format;
    int first, last;
    std::function<Bytes(int)> draw;
  } sets[] = {
      {"BLT\\P\\PISTOLET00%02d.SPR", 1, 16, [](int n) { return Sprite16(DrawRound(1, n - 1)); }},
      {"BLT\\SG\\shell00%02d.SPR", 1, 16, [](int n) { return Sprite16(DrawRound(2, n - 1)); }},
      {"BLT\\SMG\\UZI00%02d.SPR", 1, 16, [](int n) { return Sprite16(DrawRound(3, n - 1)); }},
      {"BLT\\MG\\CHAIN00%02d.SPR", 1, 16, [](int n) { return Sprite16(DrawRound(4, n - 1)); }},
      {"BLT\\LASER\\%d.SPR", 1, 16, [](int n) { return Sprite16(DrawGauge(5, n - 1)); }},
      {"BLT\\FLAMER\\%d.SPR", 1, 16, [](int n) { return Sprite16(DrawGauge(6, n - 1)); }},
      {"FRANK\\D07300%02d.SPR", 1, 16,
       [](int n) { return DrawFrame("FRANK_F0" + std::to_string(1 + (n / 4) % 4) + ".SPR"); }},
      {"BUDZIK\\budzik%d.SPR", 1, 12, [](int n) { return Sprite16(DrawClock(n % 12, false)); }},
      {"BUDZIK\\dzwoni%d.SPR", 1, 12, [](int n) { return Sprite16(DrawClock(n % 12, true)); }},
      {"KURA\\TRO20I%02d.SPR", 1, 12, [](int n) { return DrawFrame("KURA_F0" + std::to_string(1 + n % 4) + ".SPR"); }},
      {"KURAS\\TRO20I0%d.SPR", 2, 9, [](int n) { return DrawFrame("KURAS_F0" + std::to_string(1 + n % 4) + ".SPR"); }},
      {"TERM\\TERMOMETR%d.SPR", 0, 9, [](int n) { return Sprite16(DrawThermometer(n, -1)); }},
      {"TERM\\TERM_DYMI%d.SPR", 0, 7, [](int n) { return Sprite16(DrawThermometer(9, n)); }},
      {"JAJKO\\JAJKO%d.SPR", 0, 9, [](int n) { return Sprite16(DrawEgg(n)); }},
  };
  for (const auto& set : sets)
    for (int n = set.first; n <= set.last; ++n) {
      std::snprintf(name, sizeof name, set.format, n);
      ok = ok && Add(pak, name, set.draw(n));
    }
  Canvas board(110, 46, Rgb(120, 80, 40));
  board.Rect(4, 4, 106, 42, Rgb(160, 110, 60));
  for (int y = 12; y < 42; y += 10) board.Rect(4, y, 106, y + 1, Rgb(120, 80, 40));
  return ok && Add(pak, "DECHA.SPR", Sprite16(board));
}

// Text in the bitmap glyphs of data/fonts, each cell scale x scale pixels.
void DrawText(Canvas& c, const Glyphs& glyphs, int x, int y, int scale, const std::string& text, std::uint16_t colour) {
  for (char ch : text) {
    const auto it = glyphs.find(static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch))));
    if (it != glyphs.end())
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (it->second[r][k] == '#')
            c.Rect(x + k * scale, y + r * scale, x + (k + 1) * scale, y + (r + 1) * scale, colour);
    x += 6 * scale;
  }
}

Bytes Bmp24(const Canvas& c) {
  std::vector<content::Rgb> rgb(c.px.size());
  for (std::size_t i = 0; i < c.px.size(); ++i) {
    const std::uint16_t p = c.px[i];
    rgb[i] = {static_cast<std::uint8_t>((p >> 11) << 3), static_cast<std::uint8_t>(((p >> 5) & 0x3F) << 2),
              static_cast<std::uint8_t>((p & 0x1F) << 3)};
  }
  return content::WriteBmp24(c.w, c.h, rgb);
}

// A title picture: a dusk sky over hills with hens far off, an emblem with the title, a line below it. The menu
// backdrop leaves the emblem out: its pages are drawn over the middle.
Canvas TitleScreen(int w, int h, const Glyphs& glyphs, const std::string& title, const std::string& line) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Put(x, y, Rgb(20 + y * 120 / h, 30 + y * 60 / h, 90 - y * 40 / h));
  for (int x = 0; x < w; ++x) {
    const int top = h * 3 / 4 + static_cast<int>(h / 16 * Noise1(0x5eed, x * 640.0 / w));
    c.Rect(x, top, x + 1, h, Rgb(30, 50 + (x % 7), 40));
  }
  for (int i = 0; i < 7; ++i) {
    const int hx = (i * 97 + 40) % w, hy = h / 8 + (i * 53) % (h / 3);
    c.Ellipse(hx, hy, 7, 4, Rgb(15, 15, 25));
    c.Ellipse(hx + 7, hy - 3, 3, 3, Rgb(15, 15, 25));
  }
  const int s = std::max(1, w / 160);
  if (!title.empty()) {
    c.Ellipse(w / 2.0, h * 0.42, w * 0.3, h * 0.16, Rgb(240, 200, 60));
    c.Ellipse(w / 2.0, h * 0.42, w * 0.25, h * 0.12, Rgb(200, 60, 40));
    DrawText(c, glyphs, (w - static_cast<int>(title.size()) * 6 * s) / 2, static_cast<int>(h * 0.42) - 7 * s / 2, s,
             title, Rgb(255, 250, 230));
  }
  const int t = std::max(1, s / 2);
  DrawText(c, glyphs, (w - static_cast<int>(line.size()) * 6 * t) / 2, title.empty() ? h / 24 : h * 3 / 4 - 10 * t, t,
           line, Rgb(230, 230, 240));
  return c;
}

// The loose pictures of the game folder: the two farewell slides and the boss screen, at both sizes.
bool BuildScreens(const fs::path& data, const fs::path& out) {
  Glyphs glyphs;
  if (!ReadGlyphs(data / "fonts" / "glyphs5x7.txt", glyphs)) return Fail("bad glyph source");
  for (const int w : {640, 800}) {
    const int h = w * 3 / 4;
    for (const char* slide : {"A", "B"}) {
      const Canvas c = *slide == 'A' ? TitleScreen(w, h, glyphs, "TRANDOLUX", "THANK YOU FOR PLAYING")
                                     : TitleScreen(w, h, glyphs, "SEE YOU SOON", "THE HENS WILL BE BACK");
      const std::string file = std::string("SPL_") + slide + std::to_string(w) + ".PIC";
      if (!content::SaveBytes((out / file).string(), Bmp24(c))) return Fail("cannot write " + file);
    }
    // The boss screen: a dull sheet of figures.
    Canvas b(w, h, Rgb(255, 255, 255));
    b.Rect(0, 0, w, 24, Rgb(60, 90, 160));
    DrawText(b, glyphs, 8, 6, 2, "QUARTERLY FIGURES", Rgb(255, 255, 255));
    for (int y = 40; y < h; y += 20) b.Rect(0, y, w, y + 1, Rgb(200, 200, 210));
    for (int x = 60; x < w; x += 110) b.Rect(x, 24, x + 1, h, Rgb(200, 200, 210));
    for (int row = 0; 46 + row * 20 < h; ++row)
      for (int col = 0; 66 + col * 110 < w; ++col)
        DrawText(b, glyphs, 66 + col * 110, 46 + row * 20, 1,
                 std::to_string((Hash(std::to_string(row * 31 + col)) % 90000) + 1000), Rgb(30, 30, 30));
    const std::string file = "BOSS" + std::to_string(w) + ".PIC";
    if (!content::SaveBytes((out / file).string(), Bmp24(b))) return Fail("cannot write " + file);
  }
  return true;
}

bool BuildGlobal(const fs::path& data, const fs::path& out, const std::set<std::string>& levelSounds,
                 const std::set<std::string>& loopSounds, const std::set<std::string>& templates) {
  content::PakWriter pak;
  std::string text;
  if (!ReadText(data / "global" / "GAME.CFG", text)) return Fail("no GAME.CFG");
  if (!pak.Add("GAME.CFG", text)) return Fail(pak.error());
  // The object templates the levels take, each folder's OBJECT.TXT.
  for (const auto& dir : templates) {
    std::string objects;
    if (!ReadText(data / "global" / dir / "OBJECT.TXT", objects)) return Fail("no template " + dir);
    if (!pak.Add(dir + "\\OBJECT.TXT", objects)) return Fail(pak.error());
  }
  if (!AddFonts(pak, data, 'L', 22000)) return false;

  Glyphs glyphs;
  if (!ReadGlyphs(data / "fonts" / "glyphs5x7.txt", glyphs)) return Fail("bad glyph source");
  if (!Add(pak, "LOGOTT.B16",
           content::WriteImage16(640, 480, TitleScreen(640, 480, glyphs, "DEMO SET", "MADE HERE").px)) ||
      !Add(pak, "LOGO.B16",
           content::WriteImage16(640, 480, TitleScreen(640, 480, glyphs, "TRANDOLUX", "A SHOOTING GALLERY").px)))
    return false;
  for (const int w : {640, 800}) {
    const int ht = w * 3 / 4;
    const Canvas m = TitleScreen(w, ht, glyphs, "", "TRANDOLUX");
    const Bytes spr = content::WriteSpriteFile(3, content::EncodeRle16Image(w, ht, m.px), {}, 0x10);
    if (!Add(pak, "MENUSCR" + std::to_string(w) + ".SPR", spr)) return false;
  }

  // The shared sounds.
  std::vector<std::string> sounds = {"UBOTBONUS.WAV", "PACZKA.WAV",  "BONUS07.WAV",   "PACZKAZ.WAV",   "VOLTEST.WAV",
                                     "BUDZIK2.WAV",   "GWIZDEK.WAV", "MENUITEM0.WAV", "MENUITEM1.WAV", "BOMBA.WAV"};
  for (int i = 1; i <= 3; ++i) sounds.push_back("RICOCHET0" + std::to_string(i) + ".WAV");
  for (int i = 1; i <= 9; ++i) sounds.push_back("FRANK0" + std::to_string(i) + ".WAV");
  for (int i = 1; i <= 5; ++i) sounds.push_back("EGG0" + std::to_string(i) + ".WAV");
  for (const char* gun : {"PISTOL", "SHOTGUN", "SUBMGUN", "MINIGUN", "LASER", "FLAMER"})
    for (const char* kind : {"_SH", "_TS", "_RL"}) sounds.push_back(std::string("GUNSFX\\") + gun + kind + ".WAV");
  for (const auto& s : levelSounds) sounds.push_back(s);
  // The sets a round picks its hit, fall, metal and prop cries from.
  const auto numbered = [](const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return std::string(name);
  };
  for (int i = 1; i <= 32; ++i) sounds.push_back(numbered("SFXSHOT\\P%02d.WAV", i));
  for (int i = 1; i <= 25; ++i) sounds.push_back(numbered("SFXFALLD\\S%d.WAV", i));
  for (int i = 1; i <= 6; ++i) sounds.push_back(numbered("SFXSHOT\\M%02d.WAV", i));
  for (int i = 1; i <= 7; ++i) sounds.push_back(numbered("SFXSTAY\\A%d.WAV", i));
  std::set<std::string> added;  // a level may name a shared sound too
  for (const auto& s : sounds) {
    if (!added.insert(Upper(s)).second) continue;
    // The alarm rings on through its loop for the last seconds of a timed round.
    const Bytes wav = Upper(s) == "BUDZIK2.WAV"    ? AlarmBell()
                      : Upper(s) == "COCKCROW.WAV" ? CockCrow()
                      : loopSounds.count(Upper(s)) ? SynthLoop(s, 800)
                                                   : Synth(s);
    if (!Add(pak, s, wav)) return false;
  }

  if (!AddHudSprites(pak)) return false;
  // The weapon HUD frames, the flamer's moving frames and the bullet holes.
  const char* const hud[] = {"CELOWNIK1B", "SHOTGUN", "RABINPOZIOM", "LASER", "MINIGUN", "MIOTACZ"};
  // Each weapon's cross-hair, frame 1 upright and the later frames turned further (the sight tilts as the mouse
  // moves); the laser's frames count its charge and stay upright.
  for (int w = 1; w <= 6; ++w) {
    const char* stem = hud[w - 1];
    const int frames = std::string(stem) == "LASER" ? 8 : 7;
    for (int f = 1; f <= frames; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "SG\\%s_F%02d.SPR", stem, f);
      if (!Add(pak, name, Sprite16(DrawSight(w, std::string(stem) == "LASER" ? 0 : f - 1)))) return false;
    }
  }
  for (int f = 1; f <= 7; ++f) {
    Canvas c(30, 30);
    c.Ellipse(15, 15, 4 + f, 3 + f, Rgb(250, 120 + f * 15, 20));
    char name[40];
    std::snprintf(name, sizeof name, "SG\\MIOTACZRUCH_F%02d.SPR", f);
    if (!Add(pak, name, Sprite16(c))) return false;
  }
  for (int f = 1; f <= 10; ++f) {
    const int s = 12 + f;
    std::vector<std::uint16_t> pal(256, 0);
    pal[1] = Rgb(20, 20, 20);
    pal[2] = Rgb(70, 60, 50);
    std::vector<std::uint8_t> idx(s * s, 0);
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        const double d = std::hypot(x - s / 2.0, y - s / 2.0);
        idx[y * s + x] = d < s / 5.0 ? 1 : d < s / 2.5 ? 2 : 0;
      }
    char name[40];
    std::snprintf(name, sizeof name, "STRZALM_F%02d.B8", f);
    if (!Add(pak, name, content::WriteImage8(s, s, pal, idx))) return false;
  }
  return Write(pak, out / "global.pak");
}

bool BuildLanguage(const fs::path& data, const fs::path& out) {
  content::PakWriter pak;
  if (!AddFonts(pak, data, 'A', 152000)) return false;
  for (const char* name : {"strings.txt", "MENU.CFG", "CREDITS.CFG"}) {
    std::string text;
    if (!ReadText(data / "language" / name, text)) return Fail(std::string("no ") + name);
    if (!pak.Add(name, text, true)) return Fail(pak.error());
  }
  Glyphs glyphs;
  if (!ReadGlyphs(data / "fonts" / "glyphs5x7.txt", glyphs)) return Fail("bad glyph source");
  for (int i = 0; i < 110; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "PIC\\id%03d.pic", i);
    if (!Add(pak, name, IdPicture(i, glyphs))) return false;
  }
  Canvas logo(200, 80);
  logo.Ellipse(100, 40, 98, 38, Rgb(240, 200, 60));
  logo.Ellipse(100, 40, 80, 28, Rgb(200, 60, 40));
  if (!Add(pak, "LOGO.SPR", Sprite16(logo))) return false;
  return Write(pak, out / "language.pak");
}

// A layer's masks, from its picture: water is every clearly blue pixel, metal every light grey one.
bool AddMasks(content::PakWriter& pak, const LayerSpec& l, const Canvas& c) {
  const auto mask = [&](bool water) {
    std::vector<bool> on(c.px.size());
    for (std::size_t i = 0; i < c.px.size(); ++i) {
      const int r = (c.px[i] >> 11) << 3, g = ((c.px[i] >> 5) & 0x3F) << 2, b = (c.px[i] & 0x1F) << 3;
      on[i] = c.px[i] && (water ? b > 130 && b > g + 30 && b > r + 60
                                : r > 100 && std::abs(r - g) < 16 && std::abs(g - b) < 16 && std::abs(r - b) < 20);
    }
    return content::HitMaskFromPixels(c.w, c.h, on);
  };
  return (l.waterMask.empty() || Add(pak, l.waterMask, mask(true))) &&
         (l.metalMask.empty() || Add(pak, l.metalMask, mask(false)));
}

bool BuildLevel(const std::string& stem, const std::string& script, const std::map<std::string, std::string>& members,
                const fs::path& out, const fs::path& preview) {
  content::PakWriter pak;
  if (!pak.Add(Upper(stem) + ".CFG", script)) return Fail(pak.error());
  std::string all = script;  // the script with its members, for the pictures and sounds they name
  for (const auto& [name, text] : members) {
    // Stored as a text member whatever its extension: the reader opens it as one.
    if (!pak.Add(name, text, true)) return Fail(pak.error());
    all += "\n" + text;
  }
  const LayerPlan plan = ReadLayerPlan(script);
  std::vector<Canvas> layers;
  for (int i = 0; i < static_cast<int>(plan.layers.size()); ++i) {
    int w = 0, h = 0;
    LayerPictureSize(stem, plan, i, &w, &h);
    // Scenery anchored at the bottom needs only the rows it draws.
    if (plan.layers[i].name.rfind("BUNTING", 0) == 0) h = std::min(h, 260);
    // A layer that never scrolls is one view wide: its row-form mask is drawn only while all of it fits the view.
    if (plan.layers[i].name.rfind("SUN", 0) == 0) {
      w = 640;
      h = 300;
    }
    if (plan.layers[i].bottom) {
      const std::string& n = plan.layers[i].name;
      h = std::min(h, n.rfind("HILLS", 0) == 0   ? 260
                      : n.rfind("FENCE", 0) == 0 ? 280
                      : n.rfind("JETTY", 0) == 0 ? 200
                                                 : 350);
    }
    layers.push_back(DrawLayer(plan.layers[i].name, w, h));
    DecorateLayer(plan.layers[i].name, layers.back());
    const Canvas& c = layers.back();
    // A layer with a shadow mask is of a mask kind (the sun's the row form, the others the column form), the mask
    // stored as its whole image.
    const Bytes shadow = LayerShadowMask(plan.layers[i].name, c);
    const std::uint16_t kind = shadow.empty() ? 0 : plan.layers[i].name.rfind("SUN", 0) == 0 ? 0x10 : 0x11;
    if (!Add(pak, plan.layers[i].name, content::WriteTiledPicture(kind, c.w, c.h, c.px, 256, 256, shadow)))
      return false;
    if (!AddMasks(pak, plan.layers[i], c)) return false;
  }
  if (!preview.empty() && !content::WritePng((preview / (stem + ".png")).string(), PreviewScenery(stem, plan, layers)))
    return Fail("cannot write the preview of " + stem);
  std::set<std::string> frames = ModelFrameNames(all);
  for (const auto& name : Named(all, ".SPR"))
    if (name.find("??") == std::string::npos) frames.insert(name);
  for (const auto& name : frames)
    if (!Add(pak, name, DrawFrame(name))) return false;
  for (const auto& name : Named(script, ".ANX"))
    if (!Add(pak, name, DrawAnimation(name))) return false;
  // Background sounds come from the level archive; the others from the global one.
  for (const auto& name : Named(all, ".WAV"))
    if (!Add(pak, name, Upper(name) == "COCKCROW.WAV" ? CockCrow() : Synth(name, 900))) return false;
  return Write(pak, out / (stem + ".PAK"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: demo_content <data dir> <game dir> [<preview dir>]\n");
    return 2;
  }
  const fs::path data = argv[1], out = argv[2], preview = argc == 4 ? argv[3] : "";
  for (const fs::path& dir : {out, preview}) {
    std::error_code ec;
    if (!dir.empty() && !fs::create_directories(dir, ec) && ec) return Fail("cannot make " + dir.string()), 1;
  }
  const fs::path listFile = data / "levels" / "levels.txt";
  const std::vector<content::ListedLevel> levels = content::ReadLevelList(listFile.string());
  if (levels.empty()) return Fail("no level list in " + listFile.string()), 1;
  std::map<std::string, std::string> scripts;
  std::map<std::string, std::map<std::string, std::string>> members;
  std::set<std::string> sounds, loops, templates;
  for (const auto& level : levels) {
    std::string text;
    if (!ReadText(data / "levels" / (level.stem + ".CFG"), text)) return Fail("no script for " + level.stem), 1;
    if (!ReadIncludes(data / "levels", text, members[level.stem])) return 1;
    std::string all = text;
    for (const auto& [name, member] : members[level.stem]) all += "\n" + member;
    for (const auto& s : Named(all, ".WAV")) sounds.insert(s);
    for (const auto& s : PermSounds(all)) loops.insert(s);
    for (const auto& d : TemplateDirs(all)) templates.insert(d);
    scripts[level.stem] = text;
  }
  if (!BuildGlobal(data, out, sounds, loops, templates) || !BuildLanguage(data, out) || !BuildMusic(out, levels) ||
      !BuildScreens(data, out))
    return 1;
  for (const auto& [stem, text] : scripts)
    if (!BuildLevel(stem, text, members[stem], out, preview)) return 1;
  return 0;
}

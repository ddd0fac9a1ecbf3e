// Reading the game's pictures: changed pixels, moving spots and the menu's text.
#include "game_sdl/screen_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace whole_game {

namespace {

// Clouds drift and are pale: their pixels are never taken for a target.
bool Cloudy(const std::uint8_t* c) { return std::min({c[0], c[1], c[2]}) > 190; }

// The right and bottom edges lie outside, so a box from 0 to 8 holds eight columns and touching
// boxes share no pixel.
bool Inside(const Box& b, int x, int y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

constexpr int kCell = 8;
constexpr int kCellPixels = 3;  // a cell with fewer changed pixels is noise

}  // namespace

// One channel more than 24 apart is enough: 100 against 124 counts as the same, 100 against 125 as
// changed.
bool Differs(const std::uint8_t* a, const std::uint8_t* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > 24) return true;
  return false;
}

bool Lit(const Picture& p) {
  return std::any_of(p.rgb.begin(), p.rgb.end(), [](std::uint8_t v) { return v > 16; });
}

// Pictures that cannot be compared count as wholly changed, so a caller waiting for a change must
// rule out empty ones itself. The box is not clipped here and has to lie inside the picture.
double DifferingShare(const Picture& a, const Picture& b, Box box) {
  if (a.w != b.w || a.h != b.h || a.Empty()) return 1.0;
  long n = 0, all = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x, ++all) n += Differs(a.At(x, y), b.At(x, y));
  return all ? double(n) / double(all) : 0.0;
}

long WhitePixels(const Picture& p, Box box) {
  long n = 0;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, p.h); ++y)
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, p.w); ++x) {
      const std::uint8_t* c = p.At(x, y);
      n += c[0] >= 250 && c[1] >= 250 && c[2] >= 250;
    }
  return n;
}

// Flags go row by row over the clipped box, so two masks match up pixel for pixel only when box
// and picture size are the same.
std::vector<std::uint8_t> TextMask(const Picture& p, Box box) {
  std::vector<std::uint8_t> m;
  if (p.Empty()) return m;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, p.h); ++y)
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, p.w); ++x) {
      const std::uint8_t* c = p.At(x, y);
      // Low blue is what keeps white pixels out.
      m.push_back(c[0] > 180 && c[1] > 180 && c[2] < 100);
    }
  return m;
}

long MaskCount(const std::vector<std::uint8_t>& m) { return long(std::count(m.begin(), m.end(), 1)); }

double MaskLikeness(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 0.0;
  long both = 0, any = 0;
  // Masks 1100 and 0110 share one pixel of three, a likeness of about 0.33.
  for (std::size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], any += a[i] || b[i];
  return any ? double(both) / double(any) : 1.0;
}

std::vector<Spot> MovingSpots(const Picture& a, const Picture& b, const Picture& c, const std::vector<Box>& leftOut) {
  std::vector<Spot> spots;
  if (a.Empty() || b.Empty() || c.Empty() || a.w != b.w || b.w != c.w || a.h != b.h || b.h != c.h) return spots;
  // Whole cells only: a strip narrower than a cell at the right or bottom edge is not looked at.
  const int cw = b.w / kCell, ch = b.h / kCell;
  std::vector<int> count(std::size_t(cw) * ch, 0);
  std::vector<double> sx(count.size(), 0), sy(count.size(), 0);
  // Counts every change from a to b, before clouds and left-out boxes are dropped, since a pan
  // shows in those too. At 640 x 480 the limit below is 51200 pixels.
  long changed = 0;
  for (int y = 0; y < ch * kCell; ++y)
    for (int x = 0; x < cw * kCell; ++x) {
      if (!Differs(a.At(x, y), b.At(x, y))) continue;
      ++changed;
      // The place a thing left after a looks alike in b and c and drops out here, so the spot sits
      // where the thing is in b.
      if (!Differs(b.At(x, y), c.At(x, y)) || Cloudy(b.At(x, y))) continue;
      if (std::any_of(leftOut.begin(), leftOut.end(), [&](const Box& o) { return Inside(o, x, y); })) continue;
      const std::size_t i = std::size_t(y / kCell) * cw + x / kCell;
      ++count[i], sx[i] += x, sy[i] += y;
    }
  // A camera pan changes most of the picture: nothing can be aimed at then.
  if (changed > long(b.w) * b.h / 6) return spots;
  // Joins neighbouring busy cells into one spot by flood fill, diagonals included. A cell is
  // marked when pushed, so its sums are added only once.
  std::vector<std::uint8_t> seen(count.size(), 0);
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < count.size(); ++start) {
    if (count[start] < kCellPixels || seen[start]) continue;
    Spot s;
    seen[start] = 1;
    stack.assign(1, start);
    while (!stack.empty()) {
      const std::size_t j = stack.back();
      stack.pop_back();
      s.x += sx[j], s.y += sy[j], s.pixels += count[j];
      const int cx = int(j % cw), cy = int(j / cw);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
          const std::size_t k = std::size_t(ny) * cw + nx;
          if (!seen[k] && count[k] >= kCellPixels) seen[k] = 1, stack.push_back(k);
        }
    }
    // Small flickers and whole-screen changes are not targets.
    if (s.pixels < 15 || s.pixels > 3000) continue;
    // The sums become the mean position of the changed pixels; the size check above rules out
    // dividing by zero.
    s.x /= s.pixels, s.y /= s.pixels;
    spots.push_back(s);
  }
  return spots;
}

std::vector<Track> FollowSpots(const std::vector<Spot>& first, std::chrono::steady_clock::time_point t1,
                               const std::vector<Spot>& second, std::chrono::steady_clock::time_point t2,
                               double minSpeed, double maxSpeed) {
  std::vector<Track> tracks;
  const double dt = std::chrono::duration<double>(t2 - t1).count();
  // Also turns away moments given in the wrong order, and keeps the divisions by dt sound.
  if (dt <= 0.001) return tracks;
  for (const Spot& s : second) {
    const Spot* from = nullptr;
    // Starting at the farthest allowed distance enforces maxSpeed: at 400 pixels a second over 0.1
    // s, only spots nearer than 40 pixels can pair. One earlier spot may serve several later ones.
    double nearest = maxSpeed * dt;
    for (const Spot& f : first) {
      const double d = std::hypot(s.x - f.x, s.y - f.y);
      if (d < nearest) nearest = d, from = &f;
    }
    if (!from) continue;
    Track t{s.x, s.y, (s.x - from->x) / dt, (s.y - from->y) / dt, t2};
    if (std::hypot(t.vx, t.vy) < minSpeed) continue;
    tracks.push_back(t);
  }
  return tracks;
}

}  // namespace whole_game

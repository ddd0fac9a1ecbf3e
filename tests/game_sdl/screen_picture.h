// A picture of the game window as the screen shows it, and what the whole-game
// test reads from pictures: changed pixels, moving things, text colours.
#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

namespace whole_game {

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  std::chrono::steady_clock::time_point when;
  const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * w + x) * 3]; }
  bool Empty() const { return rgb.empty(); }
};

struct Box {
  int x0, y0, x1, y1;
};

// Something seen in a picture: the centre of its changed pixels and their number.
struct Spot {
  double x = 0, y = 0;
  int pixels = 0;
};

// A target followed over two spots: where it is at `when` and its speed in pixels a second.
struct Track {
  double x = 0, y = 0, vx = 0, vy = 0;
  std::chrono::steady_clock::time_point when;
};

bool Differs(const std::uint8_t* a, const std::uint8_t* b);
bool Lit(const Picture& p);
// The share of the box's pixels that differ between two pictures of one size.
double DifferingShare(const Picture& a, const Picture& b, Box box);
long WhitePixels(const Picture& p, Box box);

// The menu's text: yellow captions and values, one flag a pixel of the box.
std::vector<std::uint8_t> TextMask(const Picture& p, Box box);
// How alike two masks of one box are: shared text pixels over all text pixels (1 when both are empty).
double MaskLikeness(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
long MaskCount(const std::vector<std::uint8_t>& m);

// What moves in the middle one of three pictures taken one after another: the
// pixels that differ from both neighbours, gathered into spots, outside the
// boxes left out (the HUD, the cross-hair). None when the scene as a whole moved.
std::vector<Spot> MovingSpots(const Picture& a, const Picture& b, const Picture& c, const std::vector<Box>& leftOut);

// Pairs the spots of two moments into tracks that move at least minSpeed and at
// most maxSpeed pixels a second, the later spot's time and place.
std::vector<Track> FollowSpots(const std::vector<Spot>& first, std::chrono::steady_clock::time_point t1,
                               const std::vector<Spot>& second, std::chrono::steady_clock::time_point t2,
                               double minSpeed, double maxSpeed);

}  // namespace whole_game

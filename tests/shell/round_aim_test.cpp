// A press aims at what the player saw: the demo's LEVEL05 through the real main
// loop, with the mouse as window events. A picture waits a step between its
// drawing and its present, so a target that moves is still on screen where it was;
// a press over it there hits, in the first pass after the press, and a motion
// that follows the press in the same batch of events does not move its aim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/sprite_object.h"
#include "graphics/surface_pool.h"
#include "os/null/null_display.h"
#include "shell/firing.h"
#include "shell/round_loop_fixture.h"
#include "world/scoring/points.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_game::RoundLoopTest;

struct Point {
  std::int32_t x = -1, y = -1;
};
struct Seen {
  Point at;
  std::uint16_t colour;
};

class RoundAim : public RoundLoopTest {
 protected:
  void SetUp() override {
    RoundLoopTest::SetUp();
    os::null::SetFrameCaptureLimit(1);
  }

  // The frame presented last.
  static std::vector<std::uint16_t> Shown() {
    std::vector<os::null::CapturedFrame> frames = os::null::TakePresentedFrames();
    return frames.empty() ? std::vector<std::uint16_t>{} : std::move(frames.back().pixels);
  }
  static std::uint16_t At(const std::vector<std::uint16_t>& frame, Point p) {
    return frame[std::size_t(p.y) * SpriteObjectSettings.ScreenWidth + p.x];
  }

  // The lantern of level 5, a prop that pays 25 points a hit, made to stand `dx`
  // view pixels beside its place.
  void SetUpTarget() {
    slot_ = spawning::FindElementByName("LANTERN1");
    ASSERT_GE(slot_, 0);
    sprite_ = SpriteObjectTable[ElementTable[slot_].SpriteObjectSlot];
    ASSERT_NE(sprite_, nullptr);
    ASSERT_TRUE(sprite_->visible);
    homeX_ = ElementTable[slot_].X;
  }
  void Shift(std::int32_t dx) const {
    const float s = sprite_->parallax && sprite_->depthFactor > 0.0f ? sprite_->depthFactor : 1.0f;
    ElementTable[slot_].X = homeX_ + static_cast<float>(dx) / s;
  }

  // The lantern's own pixel at (u, v) of its frame; 0 (the key) where it has none.
  std::uint16_t SpritePixel(std::int32_t u, std::int32_t v) const {
    if (SpriteObjectSettings.SoftwareSpriteMode) {
      const Image16* b = sprite_->buffer;
      return b && u < b->width && v < b->height ? b->pixels[std::size_t(v) * b->width + u] : 0;
    }
    Surface& s = SurfacePool[sprite_->poolSlot];
    if (s.LockSurface() != 0) return 0;
    const std::uint16_t p = s.pixels && u < s.pitch ? s.pixels[std::size_t(v) * s.pitch + u] : 0;
    (void)s.UnlockSurface();
    return p;
  }

  // The lantern's points that the screen shows at home, each with its colour there:
  // those of its own pixels that change when it stands aside. With `own` only
  // where the screen shows the lantern's own colour (no cross-hair over it).
  std::vector<Seen> SeenAtHome(bool own) {
    Ticks(4);
    (void)Shown();
    Tick();
    const std::vector<std::uint16_t> home = Shown();
    const std::int32_t left = sprite_->screenX, top = sprite_->screenY;
    Shift(kAside);
    Ticks(4);
    const std::vector<std::uint16_t> aside = Shown();
    Shift(0);
    Ticks(4);
    std::vector<Seen> seen;
    if (home.empty() || aside.empty()) return seen;
    for (std::int32_t y = std::max(top, 0); y < std::min(top + sprite_->frameHeight, kViewHeight()); ++y)
      for (std::int32_t x = std::max(left, 0); x < std::min(left + sprite_->frameWidth, kViewWidth()); ++x) {
        const std::uint16_t c = SpritePixel(x - left, y - top);
        if (c != 0 && At(aside, {x, y}) != At(home, {x, y}) && (!own || At(home, {x, y}) == c))
          seen.push_back({{x, y}, At(home, {x, y})});
      }
    return seen;
  }
  // The seen point nearest the lantern's middle, the pointer on it, and what the
  // screen then shows of the lantern at home.
  Point AimAtTarget() {
    const std::vector<Seen> seen = SeenAtHome(true);
    const std::int32_t mx = sprite_->screenX + sprite_->frameWidth / 2,
                       my = sprite_->screenY + sprite_->frameHeight / 2;
    Point p;
    std::int32_t best = 1 << 30;
    for (const Seen& s : seen) {
      const std::int32_t d = std::abs(s.at.x - mx) + std::abs(s.at.y - my);
      if (d < best) best = d, p = s.at;
    }
    if (p.x < 0) return p;
    Move(p.x, p.y);
    underPointer_ = SeenAtHome(false);
    return p;
  }
  // Whether the frame on screen shows the lantern at home, as it was with the pointer on it.
  bool ShowsTargetAtHome() const {
    const std::vector<std::uint16_t> frame = Shown();
    std::size_t same = 0;
    for (const Seen& s : underPointer_) same += !frame.empty() && At(frame, s.at) == s.colour;
    return !underPointer_.empty() && 2 * same > underPointer_.size();
  }

  static std::int32_t kViewWidth() { return SpriteObjectSettings.ScreenWidth; }
  static std::int32_t kViewHeight() { return SpriteObjectSettings.ScreenHeight; }
  static constexpr std::int32_t kAside = 160;
  std::int32_t slot_ = -1;
  SpriteObject* sprite_ = nullptr;
  float homeX_ = 0.0f;
  std::vector<Seen> underPointer_;
};

// A level 5 round with the lantern on screen and a pistol that fires where it aims.
#define START_ROUND()             \
  ASSERT_TRUE(StartLevelFive(1)); \
  WeaponSplash[1] = 0;            \
  WeaponSplashHalf[1] = 0;        \
  Ticks(120);                     \
  SetUpTarget();                  \
  if (HasFatalFailure()) return;  \
  const Point p = AimAtTarget();  \
  ASSERT_GE(p.x, 0) << "the lantern is not on screen"

TEST_F(RoundAim, AMovingTargetIsHitWhereTheScreenShowedItAtThePress) {
  try {
    START_ROUND();
    // The lantern moves on; the screen still shows it under the pointer.
    Shift(kAside);
    Tick();
    ASSERT_TRUE(ShowsTargetAtHome()) << "the screen no longer shows the lantern under the pointer";
    const std::int32_t score = Points.Score, shots = Shot.Round.ShotCount;
    Button(true);
    Tick();
    EXPECT_EQ(Shot.Round.ShotCount, shots + 1) << "the press was not taken by the first pass after it";
    EXPECT_EQ(Points.Score, score + 25) << "the shot missed the lantern the player saw";
    Button(false);
    Ticks(2);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

TEST_F(RoundAim, AMotionAfterThePressInTheSameBatchLeavesItsAim) {
  try {
    START_ROUND();
    const std::int32_t score = Points.Score;
    // A quick flick: press, move away and release before the next pass.
    Button(true);
    Move(p.x > 320 ? p.x - kAside : p.x + kAside, p.y);
    Button(false);
    Ticks(2);
    EXPECT_EQ(Points.Score, score + 25) << "the shot went where the pointer moved after the press";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

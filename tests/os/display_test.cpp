// The display's memory surfaces on the fake backend: locks, refused blits, keys,
// fills, lost surfaces, scripted results, the screen probe and the vertical blank.
#include <gtest/gtest.h>

#include <vector>

#include "os/clock.h"
#include "os/display.h"
#include "os/null/null_clock.h"
#include "os/null/null_display.h"
#include "os/null/null_window.h"
#include "os/window.h"

namespace {

using R = os::DisplayResult;

// Each test gets a renewed fake backend, one window and one display at the Normal cooperative
// level. Tests draw through surfaces from Make, and compare whole images with Set and Pixels,
// which hide the row pitch. A test that needs exclusive full screen has to raise the level itself.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::null::RenewDisplay();
    os::null::SetFakeTimeNs(100'000'000'000ull);
    os::WindowDesc wd;
    window = os::CreateAppWindow(wd);
    ASSERT_EQ(os::CreateDisplay(nullptr, &display), R::Ok);
    ASSERT_EQ(os::SetCooperativeLevel(display, window, os::CooperativeLevel::Normal), R::Ok);
  }
  void TearDown() override {
    // Surfaces go before the display that created them, and the window goes last because the
    // display was tied to it in SetUp.
    for (os::DisplaySurface* s : made) os::ReleaseSurface(s);
    os::ReleaseDisplay(display);
    os::DestroyAppWindow(window);
    os::null::RenewDisplay();
  }
  // The fixture owns the result, so callers must not release it. The check is an EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value; after a failure a
  // null enters the list, which ReleaseSurface accepts.
  os::DisplaySurface* Make(int w, int h) {
    os::SurfaceDesc d;
    d.width = w;
    d.height = h;
    os::DisplaySurface* s = nullptr;
    EXPECT_EQ(os::CreateSurface(display, d, &s), R::Ok);
    made.push_back(s);
    return s;
  }
  // Returns the image packed row by row without pitch padding, so pixel (x, y) is at y * width +
  // x. It takes the lock itself, so the surface must be neither locked nor lost.
  static std::vector<std::uint16_t> Pixels(os::DisplaySurface* s) {
    os::SurfaceLock lk;
    EXPECT_EQ(os::LockSurface(s, &lk), R::Ok);
    std::vector<std::uint16_t> v;
    // The pitch is in bytes and pixels are 16 bits wide, hence the division by 2 to step rows.
    for (int y = 0; y < lk.height; ++y)
      for (int x = 0; x < lk.width; ++x) v.push_back(lk.pixels[y * (lk.pitchBytes / 2) + x]);
    (void)os::UnlockSurface(s);
    return v;
  }
  // The vector must hold at least width * height values, packed as Pixels returns them. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  static void Set(os::DisplaySurface* s, const std::vector<std::uint16_t>& v) {
    os::SurfaceLock lk;
    ASSERT_EQ(os::LockSurface(s, &lk), R::Ok);
    for (int y = 0; y < lk.height; ++y)
      for (int x = 0; x < lk.width; ++x) lk.pixels[y * (lk.pitchBytes / 2) + x] = v[std::size_t(y * lk.width + x)];
    (void)os::UnlockSurface(s);
  }
  os::Window* window = nullptr;
  os::Display* display = nullptr;
  // Every surface listed here is released once in TearDown; a test that releases one itself must
  // keep it out.
  std::vector<os::DisplaySurface*> made;
};

TEST_F(DisplayTest, LocksAreExclusiveAndKeepTheirAddress) {
  // Set before Make so that the new surface gets it. The padding counts pixels: a row of 5 plus 3
  // takes 16 bytes, not 10.
  os::null::SetSurfacePitchPadding(3);
  os::DisplaySurface* s = Make(5, 4);
  os::SurfaceLock a, b;
  ASSERT_EQ(os::LockSurface(s, &a), R::Ok);
  EXPECT_EQ(a.pitchBytes, (5 + 3) * 2);
  EXPECT_EQ(os::LockSurface(s, &b), R::SurfaceBusy);
  EXPECT_EQ(os::UnlockSurface(s), R::Ok);
  EXPECT_EQ(os::UnlockSurface(s), R::NotLocked);
  ASSERT_EQ(os::LockSurface(s, &b), R::Ok);
  EXPECT_EQ(a.pixels, b.pixels);
  // Several surfaces may be locked at once.
  os::DisplaySurface* t = Make(2, 2);
  os::SurfaceLock c;
  // The first surface is still locked through b at this point, and both stay locked until TearDown
  // releases them.
  EXPECT_EQ(os::LockSurface(t, &c), R::Ok);
}

TEST_F(DisplayTest, BlitsRefuseWhatTheyCannotDoAndWriteNothing) {
  os::DisplaySurface* src = Make(4, 4);
  os::DisplaySurface* dst = Make(8, 8);
  // A non-zero fill, so that a refused blit that wrote anyway would show against the zeros of the
  // destination.
  Set(src, std::vector<std::uint16_t>(16, 7));
  const os::Rect whole{0, 0, 4, 4};
  // Right and bottom are exclusive: {2, 2, 2, 4} has no width, and {1, 0, 5, 4} ends at 5 in a
  // source 4 wide. A 4 wide copy to x = 5 would end at 9 of 8. At 0x7FFFFFFE, adding 4 overflows a
  // 32-bit int, so a bounds check made by plain addition could not catch it.
  struct Case {
    const char* what;
    int x, y;
    os::Rect rect;
    R expected;
  } cases[] = {
      {"empty rectangle", 0, 0, {2, 2, 2, 4}, R::InvalidRect},
      {"source past its right edge", 0, 0, {1, 0, 5, 4}, R::InvalidRect},
      {"negative source", 0, 0, {-1, 0, 3, 4}, R::InvalidRect},
      {"destination past the edge", 5, 0, whole, R::InvalidRect},
      {"negative destination", -1, 2, whole, R::InvalidRect},
      {"destination far past the edge", 0x7FFFFFFE, 0x7FFFFFFE, whole, R::InvalidRect},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::BlitFast(dst, c.x, c.y, src, &c.rect, os::BlitKey::None), c.expected) << c.what;
  }
  os::SurfaceLock lk;
  (void)os::LockSurface(src, &lk);
  EXPECT_EQ(os::BlitFast(dst, 0, 0, src, &whole, os::BlitKey::None), R::SurfaceBusy);
  (void)os::UnlockSurface(src);
  // One look after all the refusals covers the six rectangles and the locked source together.
  for (std::uint16_t p : Pixels(dst)) ASSERT_EQ(p, 0);
  // The exact fit is allowed: 4 + 4 reaches the edge at 8, and the last pixel, index 63, is
  // written.
  EXPECT_EQ(os::BlitFast(dst, 4, 4, src, &whole, os::BlitKey::None), R::Ok);
  EXPECT_EQ(Pixels(dst)[7 * 8 + 7], 7);
}

TEST_F(DisplayTest, KeyedBlitLeavesTheKeyOutAndOpaqueCopiesIt) {
  os::DisplaySurface* src = Make(20, 1);  // wider than one vector step
  os::DisplaySurface* dst = Make(20, 1);
  std::vector<std::uint16_t> row(20);
  // Columns 0, 3, up to 18 hold the key value 0; the others hold 101 to 119, so none equals the
  // key or the 9 in the destination.
  for (int i = 0; i < 20; ++i) row[i] = (i % 3 == 0) ? 0 : std::uint16_t(100 + i);
  Set(src, row);
  Set(dst, std::vector<std::uint16_t>(20, 9));
  (void)os::SetSourceColorKey(src, 0, 0);
  ASSERT_EQ(os::BlitFast(dst, 0, 0, src, nullptr, os::BlitKey::Source), R::Ok);
  auto got = Pixels(dst);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(got[i], i % 3 == 0 ? 9 : 100 + i) << i;
  // The key is still set on the source; the blit's own argument decides whether it is used.
  ASSERT_EQ(os::BlitFast(dst, 0, 0, src, nullptr, os::BlitKey::None), R::Ok);
  EXPECT_EQ(Pixels(dst), row);
}

TEST_F(DisplayTest, FillAndStretch) {
  os::DisplaySurface* s = Make(4, 2);
  const os::Rect r{1, 0, 3, 2};
  ASSERT_EQ(os::FillSurface(s, &r, 0x1234), R::Ok);
  EXPECT_EQ(Pixels(s), (std::vector<std::uint16_t>{0, 0x1234, 0x1234, 0, 0, 0x1234, 0x1234, 0}));
  const os::Rect bad{3, 0, 5, 2};
  EXPECT_EQ(os::FillSurface(s, &bad, 1), R::InvalidRect);
  os::DisplaySurface* big = Make(8, 4);
  // Null rectangles mean whole surfaces, so 4x2 doubles to 8x4. Destination (2, 0) comes from
  // source column 1, (1, 0) from column 0, and (5, 3) from (2, 1).
  ASSERT_EQ(os::Blit(big, nullptr, s, nullptr), R::Ok);
  auto p = Pixels(big);
  EXPECT_EQ(p[2], 0x1234);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[3 * 8 + 5], 0x1234);
}

TEST_F(DisplayTest, LostSurfacesFailUntilRestored) {
  os::DisplaySurface* s = Make(2, 2);
  os::DisplaySurface* d = Make(2, 2);
  os::null::LoseAllSurfaces();
  os::SurfaceLock lk;
  EXPECT_EQ(os::LockSurface(s, &lk), R::SurfaceLost);
  EXPECT_EQ(os::BlitFast(d, 0, 0, s, nullptr, os::BlitKey::None), R::SurfaceLost);
  // One call on the display brings back both surfaces.
  EXPECT_EQ(os::RestoreAllSurfaces(display), R::Ok);
  EXPECT_EQ(os::BlitFast(d, 0, 0, s, nullptr, os::BlitKey::None), R::Ok);
}

TEST_F(DisplayTest, ScriptedResultsComeInOrderThenTheCallWorks) {
  os::DisplaySurface* s = Make(2, 2);
  os::DisplaySurface* d = Make(2, 2);
  // Results are queued per kind of call and used up one at a time, so the third blit really runs.
  os::null::ScriptDisplayResults(os::DisplayCall::BlitFast, {R::WasStillDrawing, R::WasStillDrawing});
  EXPECT_EQ(os::BlitFast(d, 0, 0, s, nullptr, os::BlitKey::None), R::WasStillDrawing);
  EXPECT_EQ(os::BlitFast(d, 0, 0, s, nullptr, os::BlitKey::None), R::WasStillDrawing);
  EXPECT_EQ(os::BlitFast(d, 0, 0, s, nullptr, os::BlitKey::None), R::Ok);
  os::null::ScriptDisplayResults(os::DisplayCall::CreateSurface, {R::OutOfVideoMemory});
  os::SurfaceDesc desc;
  desc.width = desc.height = 4;
  os::DisplaySurface* v = nullptr;
  EXPECT_EQ(os::CreateSurface(display, desc, &v), R::OutOfVideoMemory);
  EXPECT_EQ(os::CreateSurface(display, desc, &v), R::Ok);
  made.push_back(v);
}

TEST_F(DisplayTest, PresentingIntoThePrimaryCapturesTheFrame) {
  os::SurfaceDesc pd;
  pd.kind = os::SurfaceKind::Primary;
  os::DisplaySurface* primary = nullptr;
  ASSERT_EQ(os::CreateSurface(display, pd, &primary), R::Ok);
  made.push_back(primary);
  os::DisplaySurface* src = Make(4, 4);
  std::vector<std::uint16_t> v(16);
  for (int i = 0; i < 16; ++i) v[i] = std::uint16_t(i);
  Set(src, v);
  // Each pixel holds 4 * y + x, so columns 1 to 2 of rows 1 to 3 give 5, 6, 9, 10, 13, 14. The
  // screen rectangle is also 2x3, so nothing is scaled.
  const os::Rect view{1, 1, 3, 4};
  const os::Rect screen{50, 60, 52, 63};
  ASSERT_EQ(os::Blit(primary, &screen, src, &view), R::Ok);
  auto frames = os::null::TakePresentedFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].width, 2);
  EXPECT_EQ(frames[0].height, 3);
  EXPECT_EQ(frames[0].pixels, (std::vector<std::uint16_t>{5, 6, 9, 10, 13, 14}));
  EXPECT_EQ(frames[0].screenRect.left, 50);
}

TEST_F(DisplayTest, ProbeReadsTheDesktopFormat) {
  // White has every bit set that the format uses: 16 bits for 565, 15 for 555, 24 for true colour,
  // and the index 0xFF with a palette.
  struct Case {
    os::null::DesktopFormat format;
    int bpp;
    std::uint32_t raw;
  } cases[] = {
      {os::null::DesktopFormat::Rgb565, 16, 0xFFFF},
      {os::null::DesktopFormat::Rgb555, 16, 0x7FFF},
      {os::null::DesktopFormat::Rgb24, 24, 0xFFFFFF},
      {os::null::DesktopFormat::Palette8, 8, 0xFF},
  };
  for (const Case& c : cases) {
    os::null::SetDesktop({c.bpp, 1280, 1024}, c.format);
    os::SurfaceDesc pd;
    pd.kind = os::SurfaceKind::Primary;
    os::DisplaySurface* primary = nullptr;
    ASSERT_EQ(os::CreateSurface(display, pd, &primary), R::Ok);
    std::uint32_t raw = 0;
    EXPECT_EQ(os::ProbeScreenPixel(primary, 0xFFFFFF, &raw), R::Ok);
    EXPECT_EQ(raw, c.raw);
    // Released within the loop, so each primary is created after its own desktop format is set and
    // none outlives it.
    os::ReleaseSurface(primary);
  }
}

TEST_F(DisplayTest, VerticalBlankFollowsTheRefreshOnTheFakeClock) {
  // A poll moves the fake clock to the next change, so waiting loops end.
  bool in = false;
  int changes = 0;
  bool last = false;
  const std::uint64_t start = os::null::FakeTimeNs();
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(os::GetVerticalBlankStatus(display, &in), R::Ok);
    // The first poll has no earlier state to compare with, so 40 polls can show at most 39
    // changes.
    if (i && in != last) ++changes;
    last = in;
  }
  EXPECT_GE(changes, 30);
  // A frame at 60 Hz lasts about 16.7 ms and holds two changes, into the blank and out of it, so
  // 40 polls span about 20 frames.
  const double frames = double(os::null::FakeTimeNs() - start) / (1e9 / 60);
  EXPECT_NEAR(frames, 20, 1.5);
  // A refresh rate of 0 leaves no blank to follow: the call reports Unsupported and sets the flag
  // to false.
  os::null::SetDisplayDevices({[] {
    auto d = os::null::StandardDevice();
    d.refreshRate = 0;
    return d;
  }()});
  EXPECT_EQ(os::GetVerticalBlankStatus(display, &in), R::Unsupported);
  EXPECT_FALSE(in);
}

TEST_F(DisplayTest, FullScreenNeedsExclusiveLevelAndAListedMode) {
  // SetUp chose the Normal level, so even this mode is refused until the exclusive level is set.
  EXPECT_EQ(os::SetDisplayMode(display, 640, 480, 16, 60), R::NoExclusiveMode);
  ASSERT_EQ(os::SetCooperativeLevel(display, window, os::CooperativeLevel::FullScreenExclusive), R::Ok);
  EXPECT_EQ(os::SetDisplayMode(display, 1024, 768, 16, 60), R::InvalidMode);
  EXPECT_EQ(os::SetDisplayMode(display, 800, 600, 16, 60), R::Ok);
  EXPECT_TRUE(os::null::DisplayIsFullScreen());
  EXPECT_EQ(os::TestCooperativeLevel(display), R::Ok);
  // Losing the focus takes exclusive access away, and the test gives the focus back before it
  // restores the mode.
  os::null::SetWindowFocused(false);
  EXPECT_EQ(os::TestCooperativeLevel(display), R::NoExclusiveMode);
  os::null::SetWindowFocused(true);
  EXPECT_EQ(os::RestoreDisplayMode(display), R::Ok);
  EXPECT_FALSE(os::null::DisplayIsFullScreen());
}

// Uses no fixture, so no display is created. Display calls answer NoDisplay and surface calls
// InvalidObject, while releasing null does nothing.
TEST(DisplayService, CallsWithoutADisplayAreRefused) {
  os::SurfaceLock lk;
  bool in = true;
  EXPECT_EQ(os::TestCooperativeLevel(nullptr), R::NoDisplay);
  EXPECT_EQ(os::LockSurface(nullptr, &lk), R::InvalidObject);
  EXPECT_EQ(os::GetVerticalBlankStatus(nullptr, &in), R::NoDisplay);
  EXPECT_EQ(os::BlitFast(nullptr, 0, 0, nullptr, nullptr, os::BlitKey::None), R::InvalidObject);
  os::ReleaseSurface(nullptr);
  os::ReleaseDisplay(nullptr);
}

}  // namespace

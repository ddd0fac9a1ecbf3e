// Pool surfaces: creation, locks, the blits into the draw target, the full pool.
#include <gtest/gtest.h>

#include "display_fixture.h"

namespace {

using R = os::DisplayResult;

// Runs the pool's surfaces on the null display backend, whose scripted results, call counts and
// recorded message boxes make device failures repeatable. Each test starts with a windowed display
// open, creates surfaces in pool slots, writes their pixels under a lock, blits them into the draw
// target and reads the target back. A locked target refuses blits, so the two helpers hold its
// lock only while they touch pixels.
class SurfacePoolTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    ASSERT_EQ(Init(), 0);
    ASSERT_EQ(OpenWindowed(), 0);
  }
  void TearDown() override {
    // The pool is global, so its surfaces are released here, ahead of the base teardown, and the
    // next test finds free slots.
    ReleasePoolSurfaces();
    DisplayFixture::TearDown();
  }
  std::uint16_t TargetAt(int x, int y) {
    EXPECT_EQ(LockDrawTarget(), 0);
    // The pitch counts 16-bit pixels, not bytes, so it multiplies y without scaling. The value is
    // copied out before the unlock because the pointer is meant for use under the lock.
    const std::uint16_t v = DisplayManager.DrawTargetPixels[y * DisplayManager.DrawTargetPitch + x];
    (void)UnlockDrawTarget();
    return v;
  }
  void FillTarget(std::uint16_t c) {
    ASSERT_EQ(LockDrawTarget(), 0);
    for (int i = 0; i < 1024 * DisplayManager.DrawTargetPitch; ++i) DisplayManager.DrawTargetPixels[i] = c;
    (void)UnlockDrawTarget();
  }
};

TEST_F(SurfacePoolTest, CreateClearsAndCachesThePitch) {
  // Makes the pitch differ from the width, 10 + 5 = 15, so code that steps rows by the width shows
  // up.
  os::null::SetSurfacePitchPadding(5);
  Surface& s = SurfacePool[0];
  ASSERT_EQ(s.CreateSurface(10, 3, true), 0);
  EXPECT_EQ(s.pitch, 15);
  EXPECT_EQ(s.pixels, nullptr);
  ASSERT_EQ(s.LockSurface(), 0);
  std::uint16_t* p = s.pixels;
  // Three full rows of 15 are checked, so the clear has to reach the padding too.
  for (int i = 0; i < 3 * 15; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(s.LockSurface(), -1);  // already locked: the pointer stays
  EXPECT_EQ(s.pixels, p);
  EXPECT_EQ(s.UnlockSurface(), 0);
  EXPECT_EQ(s.pixels, nullptr);
  s.ReleaseSurface();
  EXPECT_EQ(s.surface, nullptr);
  EXPECT_EQ(s.LockSurface(), -1);
  EXPECT_EQ(s.UnlockSurface(), -1);
}

TEST_F(SurfacePoolTest, KeyedBlitUnlocksFirstAndSkipsZero) {
  // The 9 is a background that tells a skipped pixel from a copied zero.
  FillTarget(9);
  Surface& s = SurfacePool[1];
  ASSERT_EQ(s.CreateSurface(3, 1, true), 0);
  ASSERT_EQ(s.LockSurface(), 0);
  s.pixels[0] = 5;
  s.pixels[1] = 0;
  s.pixels[2] = 6;
  // Still locked: the blit unlocks it itself.
  EXPECT_EQ(s.BltSurfaceKeyed(100, 200, 0, 0, 3, 1), 0);
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(TargetAt(100, 200), 5);
  EXPECT_EQ(TargetAt(101, 200), 9);
  EXPECT_EQ(TargetAt(102, 200), 6);
  EXPECT_EQ(s.BltSurfaceOpaque(100, 200, 0, 0, 3, 1), 0);
  EXPECT_EQ(TargetAt(101, 200), 0);  // the opaque blit copies zeros
  // The reverse copy takes the target's rectangle.
  Surface& g = SurfacePool[2];
  ASSERT_EQ(g.CreateSurface(3, 1, false), 0);
  // The right and bottom edges are exclusive: 100 to 103 is three pixels, so pixel 2 of the copy
  // comes from x = 102, where the blits left 6.
  EXPECT_EQ(g.GrabDrawTarget(0, 0, 100, 200, 103, 201), 0);
  ASSERT_EQ(g.LockSurface(), 0);
  EXPECT_EQ(g.pixels[2], 6);
  (void)g.UnlockSurface();
}

TEST_F(SurfacePoolTest, BlitsRetryABusyBlitterAndRefuseBadRectangles) {
  FillTarget(9);
  Surface& s = SurfacePool[4];
  ASSERT_EQ(s.CreateSurface(4, 4, true), 0);
  const int before = os::null::DisplayCallCount(os::DisplayCall::BlitFast);
  // Three busy answers use up the script and the fourth call succeeds, which gives the count of 4
  // below.
  os::null::ScriptDisplayResults(os::DisplayCall::BlitFast,
                                 {R::WasStillDrawing, R::WasStillDrawing, R::WasStillDrawing});
  EXPECT_EQ(s.BltSurfaceOpaque(0, 0, 0, 0, 4, 4), 0);
  EXPECT_EQ(os::null::DisplayCallCount(os::DisplayCall::BlitFast) - before, 4);
  EXPECT_EQ(TargetAt(0, 0), 0);
  // 1022 + 4 = 1026 passes the 1024 pixels of a row. The blit is refused whole rather than
  // clipped, so x = 1023 keeps its 9.
  EXPECT_EQ(s.BltSurfaceKeyed(1022, 0, 0, 0, 4, 4), -1);  // past the target's edge
  EXPECT_EQ(s.BltSurfaceKeyed(0, 0, 0, 0, 5, 4), -1);     // past the surface's edge
  EXPECT_EQ(TargetAt(1023, 0), 9);
  // One scripted error is enough: a retry would find the script empty and succeed, so -1 shows
  // that this result is not retried.
  os::null::ScriptDisplayResults(os::DisplayCall::BlitFast, {R::Generic});
  EXPECT_EQ(s.BltSurfaceOpaque(8, 8, 0, 0, 4, 4), -1);
  // A locked target refuses the blit.
  ASSERT_EQ(LockDrawTarget(), 0);
  EXPECT_EQ(s.BltSurfaceOpaque(8, 8, 0, 0, 4, 4), -1);
  (void)UnlockDrawTarget();
}

TEST_F(SurfacePoolTest, CreationFallsBackAndWaitsForAUsableDisplay) {
  Surface& s = SurfacePool[5];
  ASSERT_EQ(s.CreateSurface(4, 4, true), 0);
  os::DisplaySurface* old = s.surface;
  // The display is tested before the old surface is given up, so a refusal here costs the slot
  // nothing.
  os::null::ScriptDisplayResults(os::DisplayCall::TestCooperativeLevel, {R::NoExclusiveMode});
  EXPECT_EQ(s.CreateSurface(8, 8, true), -1);
  EXPECT_EQ(s.surface, old);  // nothing released
  os::null::ScriptDisplayResults(os::DisplayCall::CreateSurface, {R::OutOfVideoMemory});
  EXPECT_EQ(s.CreateSurface(8, 8, true), 0);  // made at the retry, in system memory as it was
  EXPECT_EQ(s.pitch, 8);
  // Ten failures outlast the retries. By then the old surface is already released, so unlike the
  // refusal above this failure leaves the slot empty.
  os::null::ScriptDisplayResults(os::DisplayCall::CreateSurface, std::vector<R>(10, R::OutOfMemory));
  EXPECT_EQ(s.CreateSurface(8, 8, true), -1);  // bounded retries
  EXPECT_EQ(s.surface, nullptr);
}

TEST_F(SurfacePoolTest, AFullPoolShowsItsBox) {
  EXPECT_EQ(AllocSurfaceSlot(), 0);
  for (Surface& s : SurfacePool) ASSERT_EQ(s.CreateSurface(1, 1, true), 0);
  EXPECT_EQ(AllocSurfaceSlot(), -1);
  auto boxes = os::null::TakeRecordedBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ADD SURFACES !");
  EXPECT_EQ(boxes[0].caption, "Message");
  // Slot 700 becomes the only free one, so the search has to pass every used slot before it.
  SurfacePool[700].ReleaseSurface();
  EXPECT_EQ(AllocSurfaceSlot(), 700);
  // A reopen drops every pool surface; the restore callback rebuilds them.
  (void)BackgroundSurface.CreateSurface(640, 480, true);
  ASSERT_EQ(ToggleDisplayMode(0, 0, 0), 0);
  EXPECT_EQ(SurfacePool[0].surface, nullptr);
  EXPECT_EQ(BackgroundSurface.surface, nullptr);
}

TEST_F(SurfacePoolTest, WithoutADisplayEverythingFails) {
  ShutdownDisplay();
  Surface s;
  EXPECT_EQ(s.CreateSurface(4, 4, true), -1);
  EXPECT_EQ(s.BltSurfaceKeyed(0, 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(s.BltSurfaceOpaque(0, 0, 0, 0, 1, 1), -1);
}

}  // namespace

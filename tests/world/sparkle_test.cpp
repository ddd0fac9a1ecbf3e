// The sparkle trail: its path file with the count in the last point, a restart before any set-up, the trail that
// stalls at the path's end, stars that end and a draw clipped to its buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "level_fixture.h"
#include "platform/file_io.h"
#include "world/drawing/sparkle.h"

namespace {

using testlevel::Members;

class SparkleTest : public testlevel::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    trail = std::make_unique<StarTrail>();
  }
  // A global archive with ten 40 x 40 white star pictures (and more members).
  void Stars(Members more = {}) {
    for (int f = 1; f <= 10; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "GWIAZDKA_F%02d.B16", f);
      more[name] = content::WriteImage16(40, 40, std::vector<std::uint16_t>(1600, 0xFFFF));
    }
    Level("EOF\n", {}, more);
  }
  std::unique_ptr<StarTrail> trail;
};

TEST_F(SparkleTest, APathRoundTripsThroughItsFileWithTheCountInTheLastPoint) {
  trail->pathCount = 3;
  trail->path[0] = {10, -20};
  trail->path[1] = {300, 400};
  trail->path[2] = {-1, 0x7FFF};
  ASSERT_TRUE(trail->SavePath("PATH.BIN"));
  std::vector<std::uint8_t> file(kStarPathFileBytes + 1);
  const int n = LoadFile("PATH.BIN", file.data(), std::uint32_t(file.size()), false);
  ASSERT_EQ(n, int(kStarPathFileBytes));
  file.resize(kStarPathFileBytes);
  EXPECT_EQ(file[511 * 4], 3);
  EXPECT_EQ(file[511 * 4 + 1], 0);
  EXPECT_EQ(file[4], 0x2C);  // 300 little-endian
  EXPECT_EQ(file[5], 0x01);

  // Loaded back from the global archive; a count beyond the path's room is cut to 511.
  content::Bytes big = file;
  big[511 * 4] = 0xFF;
  big[511 * 4 + 1] = 0xFF;
  Stars({{"PATH.BIN", file}, {"BIG.BIN", big}});
  auto loaded = std::make_unique<StarTrail>();
  ASSERT_TRUE(loaded->LoadPath("PATH.BIN"));
  EXPECT_EQ(loaded->pathCount, 3);
  EXPECT_EQ(loaded->path[1].x, 300);
  EXPECT_EQ(loaded->path[2].x, -1);
  EXPECT_EQ(loaded->path[2].y, 0x7FFF);
  ASSERT_TRUE(loaded->LoadPath("BIG.BIN"));
  EXPECT_EQ(loaded->pathCount, 511);
}

TEST_F(SparkleTest, AResetBeforeAnySetUpOnlyMovesAndActivatesTheTrail) {
  trail->Reset(40, 50);
  EXPECT_EQ(trail->active, 1);
  EXPECT_EQ(trail->posX, 40);
  EXPECT_EQ(trail->posY, 50);
  std::vector<std::uint16_t> dest(64 * 64, 0x1234);
  trail->Update(1, 1, false);
  trail->Draw(64, 64, dest.data());
  for (std::uint16_t p : dest) ASSERT_EQ(p, 0x1234);
  drawing::ResetStarTrail(7, 0, 0);  // no such trail
  drawing::ResetStarTrail(4, 1, 2);
  EXPECT_EQ(StarTrails[4].posX, 1);
}

TEST_F(SparkleTest, TheTrailStallsAtThePathsEndAndItsStarsEnd) {
  Stars();
  trail->Init(20, 20, 3, 2, 0xF800, 8);
  trail->pathCount = 4;
  for (int i = 0; i < 4; ++i) trail->path[i] = {std::int16_t(10 * i), 5};
  trail->Reset(0, 0);
  for (int i = 0; i < 4; ++i) trail->Update(0, 0, false);
  const int head = trail->trailHead;
  EXPECT_EQ(trail->trail[(head + kStarTrailSize - 1) % kStarTrailSize].x, 30);
  // While the rows still follow, the last point does not enter again.
  trail->Update(0, 0, false);
  EXPECT_EQ(trail->trailHead, head);
  // Once they have caught up every row stays on the last point.
  std::vector<std::uint16_t> dest(200 * 200, 0);
  for (int i = 0; i < 60; ++i) {
    trail->Update(0, 0, false);
    trail->Draw(200, 200, dest.data());
  }
  EXPECT_EQ(trail->pathIndex, 3);
  trail->Update(0, 0, false);  // a drawn row waits on the next point, which this writes
  for (int r = 0; r < 3; ++r) EXPECT_EQ(trail->trail[trail->rowIndex[r] & 0xFF].x, 30) << r;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_NE(trail->stars[r][c].state, 0);
  for (int i = 0; i < 100; ++i) trail->Update(0, 0, false);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(trail->stars[r][c].state, 2) << r << c;
}

TEST_F(SparkleTest, RecordingStopsWhenThePathIsFull) {
  trail->Reset(0, 0);
  trail->rows = 1;
  std::vector<std::uint16_t> dest(64 * 64, 0);
  for (int i = 0; i < 600; ++i) {
    trail->Update(0, 0, true);
    trail->Draw(64, 64, dest.data());  // the row follows, so every update records a point
  }
  EXPECT_EQ(trail->pathCount, kStarPathPoints);
}

TEST_F(SparkleTest, StarsAreDrawnOnlyWhereTheyFitTheBuffer) {
  Stars();
  trail->Init(0, 0, 1, 1, 0, 0);
  trail->pathCount = 1;
  trail->path[0] = {0, 0};
  trail->Reset(0, 0);
  trail->stars[0][0].level = 21;
  trail->stars[0][0].direction = 0;
  trail->stars[0][0].xOffset = trail->stars[0][0].yOffset = 0;
  struct Case {
    int x, y;
    bool drawn;
  };
  for (const Case c : {Case{10, 10, true}, Case{0, 10, false}, Case{30, 10, false}, Case{10, 31, false}}) {
    SCOPED_TRACE(c.x * 100 + c.y);
    std::vector<std::uint16_t> dest(32 * 32 + 64, 0x0001);
    trail->DrawStar(c.x, c.y, 0, 32, 32, dest.data());
    bool changed = false;
    for (int i = 0; i < 32 * 32; ++i) changed |= dest[i] != 0x0001;
    EXPECT_EQ(changed, c.drawn);
    for (int i = 32 * 32; i < 32 * 32 + 64; ++i) ASSERT_EQ(dest[i], 0x0001);
  }
}

}  // namespace

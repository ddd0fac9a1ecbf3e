// The demo levels' cloud layers as the real level load cuts them into tiles: no
// cloud touches its picture's edge, where a scrolling view would show it end in
// a straight line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/demo_game_fixture.h"
#include "shell/frame_driver.h"
#include "shell/game_state.h"
#include "support/demo_levels.h"
#include "world/level/layers.h"
#include "world/level/load.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

class DemoScenery : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
};

TEST_F(DemoScenery, NoCloudEndsAtItsLayersEdge) {
  int clouds = 0;
  for (const auto& l : demo_levels::All()) {
    SCOPED_TRACE(l.stem);
    PlayState.CurrentLevel = l.number;
    try {
      level::LoadLevel(l.stem.c_str());
    } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
    for (int i = 0; i < Layers.LayerCount; ++i) {
      if (std::strncmp(Layers.LayerPictureNames[i], "CLOUD", 5) != 0) continue;
      const Layer& L = LayerTable[i];
      SCOPED_TRACE(Layers.LayerPictureNames[i]);
      for (int ty = 0; ty < L.TileRows; ++ty)
        for (int tx = 0; tx < L.TileColumns; ++tx) {
          const LayerTile& t = L.Tiles[ty][tx];
          if (t.empty) continue;
          ++clouds;
          // Offsets are within the tile's 256 x 256 cell.
          const int x = tx * 256 + t.x, y = ty * 256 + t.y;
          EXPECT_GT(x, 0) << "a cloud reaches the left edge";
          EXPECT_GT(y, 0) << "a cloud reaches the top";
          EXPECT_LT(x + t.width, L.PictureWidth) << "a cloud reaches the right edge";
          EXPECT_LT(y + t.height, L.PictureHeight) << "a cloud reaches the bottom";
        }
    }
  }
  EXPECT_GT(clouds, 8);
}

}  // namespace

#endif

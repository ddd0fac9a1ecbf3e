// A level of an author's own, with the demo's shared archives, at its round's start through the real level load
// and round tick: which layers the first view shows follows from the script's scroll start, and the viewer's check
// of the first view names those it does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "shell/demo_game_fixture.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "tools/content/picture_writers.h"
#include "tools/level_session.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/play/state.h"

#ifdef TRX_DEMO_DIR

namespace {

class FirstView : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }

  // A picture of one colour below `top`, clear above it.
  static std::string Picture(int w, int h, int top, std::uint16_t colour) {
    std::vector<std::uint16_t> px(std::size_t(w) * h, 0);
    for (int y = top; y < h; ++y)
      for (int x = 0; x < w; ++x) px[std::size_t(y) * w + x] = colour;
    const content::Bytes b = content::WriteTiledPicture(0, w, h, px, 256, 256, {});
    return std::string(b.begin(), b.end());
  }

  // The hills are the main layer (SHOOT_SING), the fence in front of it (PLAIN SOLID), both hung from the bottom.
  void WriteLevel(const char* start) {
    const std::string script = std::string("[LAYERS]\n") + start +
                               "\nSKY.TPC 2 2 0 TOP NO NO_COLLISION\n"
                               "HILLS.TPC 16 16 0 BOTTOM SHOOT_SING TO_SHOOT_L WOODHIT.WAV\n"
                               "FENCE.TPC 24 24 0 BOTTOM PLAIN SOLID\n"
                               "[ACTORS]\nEND\n[LEVEL]\nEND\n";
    WritePak("level07.PAK", {{"LEVEL07.CFG", script},
                             {"SKY.TPC", Picture(900, 700, 0, 0x64BF)},
                             {"HILLS.TPC", Picture(2561, 300, 100, 0x2D05)},
                             {"FENCE.TPC", Picture(3600, 200, 120, 0x9AC5)}});
  }

  // The level loaded and three passes of the round with the pointer at rest in the middle.
  static std::vector<std::string> RoundStart() {
    PlayState.CurrentLevel = 7;
    try {
      level::LoadLevel("level07");
    } catch (const demo_game::Fatal& f) { ADD_FAILURE() << f.text; }
    Shell.GameState = kStateRound;
    PlayState.MenuOverlay = 0;
    InputLayer.MouseX = 320;
    InputLayer.MouseY = 240;
    for (int pass = 0; pass < 3; ++pass) {
      ++PlayState.LogicTick;
      PlayState.ShellFlags.TickAdvanced = 1;
      shell::RunRoundTick();
      shell::FinishRoundCall();
    }
    std::vector<std::string> hidden;
    for (const auto& w : level_session::LayersOutOfFirstView()) hidden.push_back(w.substr(0, w.find(' ')));
    return hidden;
  }
};

TEST_F(FirstView, ALevelScrolledToItsTopShowsNothingHungFromTheBottom) {
  WriteLevel("1 0 0");
  EXPECT_EQ(RoundStart(), (std::vector<std::string>{"HILLS.TPC", "FENCE.TPC"}));
  EXPECT_EQ(LayerTable[1].ScrollY, 0.0f) << "the round's start moved the camera";
}

TEST_F(FirstView, AScrollStartLowerDownShowsTheHills) {
  WriteLevel("1 20 75");
  EXPECT_EQ(RoundStart(), (std::vector<std::string>{"FENCE.TPC"}));
}

}  // namespace

#endif

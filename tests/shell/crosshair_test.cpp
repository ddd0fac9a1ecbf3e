// The round's cross-hair over every demo level with a sight: the sight and its mask are centred on
// the pointer, where the shot goes.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/sprite_object.h"
#include "platform/input.h"
#include "shell/demo_game_fixture.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/round_tick.h"
#include "support/demo_levels.h"
#include "world/behaviour/state.h"
#include "world/level/load.h"
#include "world/play/state.h"

#if defined(TRX_DEMO_DIR) && defined(TRX_DEMO_LEVELS)

namespace {

struct DemoLevel {
  const char* stem;
  std::int32_t number;
};

class CrossHair : public demo_game::DemoGameTest, public ::testing::WithParamInterface<DemoLevel> {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
};

// The centre of the object's frame against the pointer.
void ExpectCentredOn(std::int32_t sprite, std::int32_t x, std::int32_t y) {
  ASSERT_TRUE(sprite >= 0 && sprite < kSpriteObjectCount && SpriteObjectTable[sprite]);
  const SpriteObject& o = *SpriteObjectTable[sprite];
  ASSERT_GT(o.frameWidth, 0);
  EXPECT_EQ(o.screenX + o.frameWidth / 2, x);
  EXPECT_EQ(o.screenY + o.frameHeight / 2, y);
}

TEST_P(CrossHair, TheSightAndItsMaskAreCentredOnThePointer) {
  PlayState.CurrentLevel = GetParam().number;
  try {
    level::LoadLevel(GetParam().stem);
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  Shell.GameState = kStateRound;
  PlayState.MenuOverlay = 0;
  // Away from the edges, where the camera would follow the pointer.
  const std::int32_t points[][2] = {{320, 240}, {200, 300}};
  for (const auto& p : points) {
    InputLayer.MouseX = p[0];
    InputLayer.MouseY = p[1];
    for (int pass = 0; pass < 3; ++pass) {
      ++PlayState.LogicTick;
      PlayState.ShellFlags.TickAdvanced = 1;
      shell::RunRoundTick();
      shell::FinishRoundCall();
    }
    SCOPED_TRACE(testing::Message() << GetParam().stem << " at " << p[0] << "," << p[1]);
    ASSERT_TRUE(BehaviourValues.SightReady);
    ExpectCentredOn(BehaviourValues.SightSprite, InputLayer.MouseX, InputLayer.MouseY);
    ExpectCentredOn(BehaviourValues.SightMaskSprite, InputLayer.MouseX, InputLayer.MouseY);
  }
}

// The played levels: the menu's backdrop shows the pointer, not the sight.
std::vector<DemoLevel> PlayedLevels() {
  static const std::vector<content::ListedLevel> played = demo_levels::Played();
  std::vector<DemoLevel> out;
  for (const auto& l : played) out.push_back({l.stem.c_str(), l.number});
  return out;
}

INSTANTIATE_TEST_SUITE_P(DemoLevels, CrossHair, ::testing::ValuesIn(PlayedLevels()));

}  // namespace

#endif

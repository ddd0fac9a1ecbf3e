// The boss gauges of the demo's level 10: round preparation binds each meter sprite's picture to
// a bar meter of the shell, which draws it full, and the scene's gauge pass redraws it by its percent.
#include <gtest/gtest.h>

#include "graphics/sprite_object.h"
#include "shell/demo_game_fixture.h"
#include "world/behaviour/state.h"
#include "world/drawing/scene_draw.h"
#include "world/level/load.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"

#ifdef TRX_DEMO_DIR

namespace {

class BossGauges : public demo_game::DemoGameTest {
 protected:
  void SetUp() override {
    IoTest::SetUp();
    OpenDemoGame(level::ServeLevelLoadRequests, false);
  }
};

// Pixels of the gauge's ramp: neither its frame (colour 1) nor its empty part (16).
int Lit(const Image16& image) {
  int n = 0;
  for (int i = 0; i < image.width * image.height; ++i) n += image.pixels[i] != 1 && image.pixels[i] != 16;
  return n;
}

TEST_F(BossGauges, EveryMeterOfLevelTenIsBoundAndDrawnFull) {
  PlayState.CurrentLevel = 10;
  try {
    level::LoadLevel("level10");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
  const struct { int width, height; } sizes[kMeterSpriteCount] = {{100, 2}, {100, 2}, {160, 4}, {100, 2}, {60, 2}};
  for (int i = 0; i < kMeterSpriteCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(RoundPrep.MeterSprites[i], nullptr);
    const SpriteObject& o = *RoundPrep.MeterSprites[i];
    ASSERT_NE(o.buffer, nullptr);
    EXPECT_EQ(o.buffer->width, sizes[i].width + 2);
    EXPECT_EQ(o.buffer->height, sizes[i].height + 2);
    EXPECT_EQ(o.surfacePitch, sizes[i].width + 2);
    EXPECT_EQ(Lit(*o.buffer), sizes[i].width * sizes[i].height) << "a full gauge";
  }
  // The boss phase's pass redraws a pending gauge by its percent.
  PlayState.Level10Phase = 4;
  BehaviourValues.EnergyGauge[0] = 50;
  drawing::DrawBossGauges();
  EXPECT_NEAR(Lit(*RoundPrep.MeterSprites[0]->buffer), 50 * 2, 2);
  EXPECT_EQ(BehaviourValues.EnergyGauge[0], 0);
}

}  // namespace

#endif

// The menu's meadow (level 12) of the demo, behind the main menu through the real main loop: as the menu opens,
// the view pans right over the farm to the meadow's edge and stops there with the farmer still in it, while the
// banner hen crosses the sky now and then.
#include <gtest/gtest.h>

#include "graphics/sprite_object.h"
#include "shell/round_loop_fixture.h"
#include "world/level/layers.h"
#include "world/play/state.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using demo_game::RoundLoopTest;

float MainScroll() { return LayerTable[Layers.MainLayer].ScrollX; }

const SpriteObject* SpriteOf(const char* name) {
  const std::int32_t slot = spawning::FindElementByName(name);
  if (slot < 0) return nullptr;
  const Element& e = ElementTable[slot];
  return e.SpriteObjectSlot >= 0 && e.SpriteObjectSlot < kSpriteObjectCount ? SpriteObjectTable[e.SpriteObjectSlot]
                                                                            : nullptr;
}

class DemoMenuMeadow : public RoundLoopTest {};

TEST_F(DemoMenuMeadow, TheViewPansRightToTheMeadowsEdgeAndTheBannerHenCrosses) {
  try {
    ASSERT_TRUE(ReachMainMenu());
    Move(320, 240);
    const float start = MainScroll();
    EXPECT_TRUE(TickUntil([] { return PlayState.ShellFlags.AutoScrollMode == 2; }, 200))
        << "nothing set the menu's pan going";
    bool heraldSeen = false;
    float last = MainScroll();
    int still = 0;
    for (int tick = 0; tick < 60 * 40 && still < 120; ++tick) {
      Tick();
      const SpriteObject* h = SpriteOf("HERALD");
      if (h && h->screenX > 0 && h->screenX < SpriteObjectSettings.ScreenWidth - 100) heraldSeen = true;
      still = MainScroll() == last ? still + 1 : 0;
      last = MainScroll();
    }
    EXPECT_GT(last, start + 100.0f) << "the meadow stood still behind the menu";
    EXPECT_EQ(still, 120) << "the pan never stopped at the meadow's edge";
    const SpriteObject* frank = SpriteOf("FRANK");
    ASSERT_NE(frank, nullptr);
    EXPECT_GT(frank->screenX, 0) << "the farmer was panned out of the view";
    EXPECT_LT(frank->screenX + 60, SpriteObjectSettings.ScreenWidth) << "the farmer was panned out of the view";
    for (int tick = 0; tick < 60 * 30 && !heraldSeen; ++tick) {
      Tick();
      const SpriteObject* h = SpriteOf("HERALD");
      heraldSeen = h && h->screenX > 0 && h->screenX < SpriteObjectSettings.ScreenWidth - 100;
    }
    EXPECT_TRUE(heraldSeen) << "the banner hen never crossed the view";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

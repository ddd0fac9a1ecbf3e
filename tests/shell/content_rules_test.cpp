// Rules that a content author's level meets and the demo's levels do not: time-bonus
// carriers, shotgun pellets on scenery, clip upgrades, kept level parameters, the
// loading progress, scaled sprites and the round's all-clear message, each through
// a level written here and played by the game's own ticks and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/localised_text.h"
#include "graphics/sprite_object.h"
#include "graphics/text_ids.h"
#include "os/null/null_display.h"
#include "shell/level_flow.h"
#include "shell/round_rules_fixture.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/weapon_board.h"
#include "shell/window_proc.h"
#include "tools/content/picture_writers.h"
#include "world/level/object.h"
#include "world/play/round_timer.h"
#include "world/play/state.h"
#include "world/shooting/shots.h"
#include "world/shooting/weapons.h"
#include "world/spawning/element.h"

#ifdef TRX_DEMO_DIR

namespace {

using round_rules::LevelExtras;
using round_rules::PacedRoundRules;
using round_rules::RoundRules;
using round_rules::WriteLevel;

using ContentRules = RoundRules;

constexpr const char* kBox = "NAME = BOX\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\nRECIPE FLY NORMAL = 0 1 END\n";
// A flyer that one shot brings down.
constexpr const char* kBird =
    "NAME = BIRD\nPOWER = 10\nFLYLEVEL = 50\nFRAMES = F1.SPR F2.SPR END\n"
    "RECIPE FLY NORMAL DO 0 1 END\nRECIPE DED FALL GRAVITY DO 0 1 END\n";

// One blast of the shotgun at an opaque wall that keeps its marks leaves a mark of
// every pellet.
TEST_F(ContentRules, EachShotgunPelletMarksTheWall) {
  const LevelExtras wall{"WALL.TPC 16 16 0 TOP SHOOT_SING WALL\n",
                         {{"WALL.TPC", content::WriteTiledPicture(
                                           0, 768, 512, std::vector<std::uint16_t>(768 * 512, 0x8410), 256, 256, {})}}};
  WriteLevel("LEVEL03", kBox, "", "", wall);
  try {
    LoadAndPlay(3);
    Frames(60);  // the scene's fade-in
    // The shotgun with its clips, as a pick-up gives them.
    ui::SetClipCount(2, 3);
    shooting::GiveWeapon(2);
    Frames(60);
    ASSERT_EQ(ui::GetCurrentWeapon(), 2);
    ASSERT_GT(ui::GetRoundsLeft(0), 0);
    // A mark is new in the tick that made it: the next frame burns its scorch.
    int marks = 0;
    for (int i = 0; i < 30; ++i) {
      PlayState.RawLeftButton = i < 2 ? 1 : 0;
      shell::TimerTick();
      shell::UpdateFrame();
      for (const SceneryDecal& d : Shots.SceneryDecals) marks += d.used && !d.burnt ? 1 : 0;
      (void)PresentFrame(0);
    }
    EXPECT_EQ(Shot.Round.ShotCount, 1) << "one blast";
    EXPECT_EQ(marks, shell::WeaponFireRow(2)[0] + 1) << "the blast and each pellet after it";
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

// A recipe's CLASSIC_OVER in a score game shows the round's all-clear lines, not
// the time-up lines of a level's start.
TEST_F(ContentRules, AClassicOverShowsTheAllClearLines) {
  WriteLevel("LEVEL03", "NAME = SIGN\nFRAMES = F1.SPR F2.SPR END\nRECIPE INS BEGIN 0 CLASSIC_OVER 1 END\n",
             "OBJECT SIGN1\nACTOR = SIGN\nACTION = BY_SHOOT_ONE\nPOSITION = NEW_POS -7200 250\nPOWER = 10\n");
  SetDefaultLocalisedTexts();  // as start-up reads them
  try {
    LoadAndPlay(3);
    ASSERT_STREQ(Info.texts[5], LocalisedText[kTextTimeUpHeading]) << "the level's start";
    ASSERT_TRUE(ShootUntil(
        spawning::FindElementByName("SIGN1"),
        [] { return std::strcmp(Info.texts[5], LocalisedText[kTextTimeUpHeading]) != 0; }, 600));
    EXPECT_STREQ(Info.texts[5], LocalisedText[kTextAllClearHeading]);
    EXPECT_STREQ(Info.texts[6], LocalisedText[kTextAllClearFirstLine]);
    EXPECT_STREQ(Info.texts[7], LocalisedText[kTextAllClearSecondLine]);
    EXPECT_STREQ(Info.texts[0], LocalisedText[kTextRoundOverLeft]) << "the other lines as they were";
    EXPECT_STREQ(Info.texts[9], "XXX");
  } catch (const demo_game::Fatal& f) { FAIL() << f.text; }
}

}  // namespace

#endif

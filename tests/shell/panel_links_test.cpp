// The panels reached through the hook tables of play, the behaviour engine, the screens and the overlays.
#include "shell/ui/panel_links.h"

#include "panel_fixture.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/overlays.h"
#include "shell/ui/state_screens.h"
#include "shell/ui/stats_panel.h"
#include "shell/ui/weapon_board.h"
#include "world/behaviour/hooks.h"
#include "world/play/hooks.h"
#include "world/play/state.h"

namespace {
using namespace panels;

// Renews the panels before installing the links, so each test starts with fresh panel state behind
// the hooks. TearDown empties the hook tables first, and later tests then find no links left over
// from here.
class PanelLinksTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewHudPanel();
    ui::RenewInfoPanel();
    ui::RenewStatsPanel();
    ui::RenewWeaponBoardState();
    ui::InstallPanelLinks();
  }
  void TearDown() override {
    play::RenewPlayHooks();
    behaviour::RenewBehaviourHooks();
    ui::SetScreenHooks(ScreenHooks{});
    ui::SetOverlayHooks(OverlayHooks{});
    ui::RenewHudPanel();
    ui::RenewInfoPanel();
    ui::RenewStatsPanel();
    ui::RenewWeaponBoardState();
    play::RenewPlayState();
    PanelTest::TearDown();
  }
};

// Calls go in through the hook tables and most results are read from the panels' own state, so a
// hook tied to the wrong panel shows up here.
TEST_F(PanelLinksTest, PlayReachesTheHudTheBoardAndThePopups) {
  ui::InitHudPanel(kW, kH, WidgetEnv.FontSetA, WidgetEnv.FontSetL, WidgetEnv.FontSetL, 1, "0:00", 100, 50, 1000, 10);
  const PlayHooks& h = play::GetPlayHooks();
  EXPECT_NE(ui::GetWidgetSpriteDraw(), nullptr);
  h.setHudScore(1234, 0, 0);
  EXPECT_EQ(HudPanelModule.Hud.scores[0], 1234);
  h.spawnScorePopup(300, 200, 150, 0);
  EXPECT_TRUE(Info.popups[0].flags & text_item::kActive);
  h.setOwnedWeapons(0b111);
  EXPECT_EQ(h.ownedWeapons(), 0b111u);
  h.setClipCount(3, 4);
  EXPECT_EQ(h.getClipCount(3), 4);
  h.setPendingClipSize(2, 12);
  EXPECT_EQ(Board.pendingClipSizes[2], 12);
  // The pending size of 12 is kept apart from the size in use, which still reads 10.
  EXPECT_EQ(h.clipSize(2), 10);
  behaviour::Hooks().triggerHudFlash();
  EXPECT_EQ(HudPanelModule.Hud.draining, 1);
  behaviour::Hooks().finishRoundHud(0);
  EXPECT_EQ(HudPanelModule.Hud.mode, kHudModeHidden);
}

TEST_F(PanelLinksTest, TheOverlaysFillTheStatisticsAndTheScreensDrawThem) {
  // The arguments below are given no screen size, so the view is set in the shared settings before
  // the panel is made.
  SpriteObjectSettings.ScreenWidth = kW;
  SpriteObjectSettings.ScreenHeight = kH;
  StatsPanelArgs args{};
  const char* texts[6] = {"STATS", "SHOTS", "HITS", "RATE", "SCORE", "TIME"};
  // The first text becomes the heading and the others move down by one, so texts[5] is labels[4].
  for (int i = 0; i < 6; ++i) args.texts[i] = texts[i];
  args.shots = 4;
  args.hits = 3;
  args.score = 700;
  args.chainPoints = 50;
  args.timeText = "0:09";
  ui::GetOverlayHooks().initStatsPanel(args);
  EXPECT_STREQ(Stats.heading, "STATS");
  EXPECT_STREQ(Stats.labels[4], "TIME");
  // 3 hits from 4 shots give 75%. The comparison skips the first two characters of the source
  // text.
  EXPECT_STREQ(Stats.rows[2].valueItem.sourceText + 2, "75%");
  EXPECT_STREQ(Stats.rows[3].valueItem.sourceText + 2, "700(50)");
  // Gives the panel 400 updates to come into view before its picture is checked for lit pixels.
  for (int i = 0; i < 400; ++i) ui::GetOverlayHooks().updateStatsPanel(0);
  ui::GetScreenHooks().drawStatsPanel();
  EXPECT_GT(LitIn(0, 0, kW, kH), 0);
}

}  // namespace

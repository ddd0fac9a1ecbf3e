// The HUD panel: score pulses, the meter, the clock's effects, rows, modes and a golden busy HUD.
#include "shell/ui/hud_panel.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "panel_fixture.h"
#include "shell/game_state.h"
#include "shell/ui/info_panel.h"
#include "tools/content/png_image.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"

namespace {
using namespace panels;

// Drives the HUD panel without a running game and checks what it keeps and what it paints. A test
// lays the panel out with Init, feeds it scores, times and states, steps its effects with
// UpdateHudPanel and, where the picture matters, paints it with DrawHudPanel. Results are read
// from the shared HudPanelModule.Hud or from the canvas and the list of drawn sprites. Effects
// advance by update and not by real time, so the number of updates decides what a test sees.
class HudPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewHudPanel();
    ui::RenewInfoPanel();
  }
  // The shell and play state are renewed too, because finishing a round writes flags in PlayState
  // and one test sets its GameMode. The base class is torn down last, the reverse of SetUp.
  void TearDown() override {
    ui::RenewHudPanel();
    shell::RenewShellState();
    play::RenewPlayState();
    PanelTest::TearDown();
  }
  // The tests lean on these defaults: a gain of 60 makes a score pulse, and each gain of 10 lifts
  // the meter one step.
  void Init(int rows, int w1 = 100, int p1 = 50, int w2 = 1000, int p2 = 10) {
    ui::InitHudPanel(kW, kH, WidgetEnv.FontSetA, WidgetEnv.FontSetL, WidgetEnv.FontSetL, rows, "0:00", w1, p1, w2, p2);
  }
};

TEST_F(HudPanelTest, AScoreDuringAPulseShowsAtTheUpdateAfterIt) {
  Init(1);
  ui::SetHudScore(60, 60, 0);  // 60 points in the window: the text pulses
  EXPECT_EQ(HudPanelModule.Hud.shownScores[0], 60);
  ui::UpdateHudPanel(0);
  ASSERT_NE(HudPanelModule.Hud.scoreTexts[0].fontStep, 0);
  ui::SetHudScore(70, 10, 0);
  EXPECT_EQ(HudPanelModule.Hud.shownScores[0], 60);
  int updates = 0;
  // The limit of 200 turns a pulse that never ends into a failure instead of a hang.
  while (HudPanelModule.Hud.scoreTexts[0].fontStep != 0 && updates < 200) {
    EXPECT_EQ(HudPanelModule.Hud.shownScores[0], 60);
    ui::UpdateHudPanel(0);
    ++updates;
  }
  ASSERT_LT(updates, 200) << "the pulse never ended";
  // The score held back is taken over only by an update that finds the pulse finished, hence one
  // more after the loop.
  ui::UpdateHudPanel(0);
  EXPECT_EQ(HudPanelModule.Hud.shownScores[0], 70);
  EXPECT_STREQ(HudPanelModule.Hud.scoreTexts[0].sourceText + 2, "70");
}

TEST_F(HudPanelTest, TheMeterRisesOneStepAWindowAndStopsAtNine) {
  Init(1);
  for (int i = 1; i <= 15; ++i) {
    ui::SetHudScore(10 * i, 10, 0);
    // Gains 1 to 9 lift the level to 9, and gains 10 to 15 leave it there. Those last six, at 10
    // points each, are the 60 checked below.
    EXPECT_EQ(HudPanelModule.Hud.MeterLevel, std::min(i, 9));
  }
  EXPECT_EQ(HudPanelModule.Hud.meterPointsGained, 60);  // at 9 the points no longer step it
  EXPECT_EQ(HudPanelModule.Hud.meterImage.sprite, gSprites[kHudMeterSprite + 9].data());
  // The run-down: one step every sixth update, then cleared.
  ui::TriggerHudFlash();
  // Nine steps of six updates each, 54 in all, take the level from 9 to 0.
  for (int i = 0; i < 6 * 9; ++i) ui::UpdateHudPanel(0);
  EXPECT_EQ(HudPanelModule.Hud.MeterLevel, 0);
  EXPECT_EQ(HudPanelModule.Hud.draining, 0);
  EXPECT_EQ(HudPanelModule.Hud.meterImage.sprite, gSprites[kHudMeterSprite].data());
}

TEST_F(HudPanelTest, TheClockAlarmsAtTenSecondsAndPulsesOnHalfMinutes) {
  struct Case {
    int seconds;
    bool alarm, pulse;
  } cases[] = {{11, false, false}, {10, true, false}, {3, true, false},  {30, false, true},
               {60, false, true},  {90, false, true}, {45, false, false}};
  for (const auto& c : cases) {
    // A new layout for each case, so that an alarm or pulse from the case before does not carry
    // over.
    Init(1);
    ui::SetHudTime("0:00", c.seconds);
    const TextItem& t = HudPanelModule.Hud.clockTextItem;
    EXPECT_EQ(HudPanelModule.Hud.clockBlink == 12, c.alarm) << c.seconds;
    // Comparing with the whole mask asks for both bits, 0x40000 and 0x100000, when an alarm is
    // due; without one, a single missing bit is enough. The pulse mask below works the same way
    // with three bits.
    EXPECT_EQ((t.flags & 0x140000) == 0x140000, c.alarm) << c.seconds;
    EXPECT_EQ((t.flags & 0x83000) == 0x83000, c.pulse) << c.seconds;
    EXPECT_EQ((t.cycleFlags & 0x80) != 0, c.pulse) << c.seconds;
  }
  // With the alarm on, the face rings on every third update.
  Init(1);
  ui::SetHudTime("0:05", 5);
  ui::UpdateHudPanel(0);
  ui::UpdateHudPanel(0);
  EXPECT_EQ(HudPanelModule.Hud.clockImage.sprite, gSprites[kHudClockSprite + 12 + 1].data());
  ui::UpdateHudPanel(0);
  EXPECT_EQ(HudPanelModule.Hud.clockImage.sprite, gSprites[kHudClockSprite + 1].data());
}

TEST_F(HudPanelTest, OneRowLaysOutAndDrawsNothingOfTheOthers) {
  Init(1);
  ui::SetHudScore(1234, 0, 0);
  for (int i = 0; i < 30; ++i) ui::UpdateHudPanel(0);
  ui::DrawHudPanel();
  for (int r = 1; r < kHudRows; ++r) {
    EXPECT_EQ(HudPanelModule.Hud.scoreTexts[r].flags, 0u) << r;
    EXPECT_EQ(HudPanelModule.Hud.nameTexts[r].flags, 0u) << r;
  }
  // With a single row even the player's own name is left out; only the score is laid out.
  EXPECT_EQ(HudPanelModule.Hud.nameTexts[0].flags, 0u);
  EXPECT_GT(LitIn(kW - 200, 0, kW, 30), 0);    // row 0's score
  EXPECT_EQ(LitIn(kW - 200, 40, kW, 220), 0);  // where rows 1..3 would stand
  EXPECT_TRUE(Drew(kHudClockSprite));
  EXPECT_TRUE(Drew(kHudMeterSprite));
  EXPECT_FALSE(Drew(kHudFlashSprite));  // only with a full meter
}

TEST_F(HudPanelTest, ModeTwoDrawsNothingButStillCounts) {
  Init(2);
  ui::SetHudMode(kHudModeHidden);
  const int before = HudPanelModule.Hud.scoreWindowCounter;
  ui::UpdateHudPanel(0);
  ui::UpdateHudPanel(0);
  EXPECT_EQ(HudPanelModule.Hud.scoreWindowCounter, before + 2);
  ui::DrawHudPanel();
  EXPECT_EQ(LitIn(0, 0, kW, kH), 0);
  EXPECT_TRUE(gDraws.empty());
}

TEST_F(HudPanelTest, FinishingTheRoundShowsScoresAndClearsThePopups) {
  Init(1);
  PlayState.GameMode = kGameModeAgainstClock;
  ui::SetInfoPanelTexts(kW, kH, WidgetEnv.FontSetA, nullptr);
  ui::SpawnScorePopup(100, 100, 50, 0);
  // Makes sure there is a pop-up to clear, or the check after FinishRoundHud would mean nothing.
  ASSERT_TRUE(Info.popups[0].flags & text_item::kActive);
  ui::FinishRoundHud(true);
  EXPECT_EQ(HudPanelModule.Hud.mode, kHudModeScoresOnly);
  EXPECT_FALSE(Info.popups[0].flags & text_item::kActive);
  EXPECT_EQ(PlayState.Round.InputBlocked, 1);
  EXPECT_EQ(PlayState.Round.ResultHudShown, 1);
  EXPECT_EQ(Combos.Round.WaveCleared, 1);
  Combos.Round.WaveCleared = 0;
  // Laying out again with false hides the panel, where finishing with true had left the scores
  // showing.
  ui::RelayoutHud(false);
  EXPECT_EQ(HudPanelModule.Hud.mode, kHudModeHidden);
}

TEST_F(HudPanelTest, PeerNamesAreCutAtTheirField) {
  Init(4);
  const std::string longName(200, 'N');
  ui::SetHudPlayerName(2, longName.c_str());
  // One place of the field stays for the terminator, so kHudNameSize - 1 letters of the 200
  // survive.
  EXPECT_EQ(std::string(HudPanelModule.Hud.names[2]), std::string(kHudNameSize - 1, 'N'));
  ui::SetHudPlayerName(7, "ignored");  // no such row
  ui::SetHudPlayerState(1, 1);
  EXPECT_EQ(HudPanelModule.Hud.rowStates[1] >> 8, 32);
}

// A network HUD in the middle of a round: four rows, a pulsing score, a full
// meter with its flash and the clock ringing. TRX_REWRITE_GOLDEN=1 rewrites the
// expected picture on purpose.
TEST_F(HudPanelTest, BusyHudMatchesItsGoldenPicture) {
  Init(4, 100, 50, 1000, 10);
  for (int r = 0; r < 4; ++r) ui::SetHudScore(1000 * (r + 1) + 7 * r, 0, r);
  ui::SetHudPlayerState(2, 2);
  // Nine gains of 10 fill the meter to its top step and leave row 0 at 5080.
  for (int i = 0; i < 9; ++i) ui::SetHudScore(5000 + 10 * i, 10, 0);
  ui::SetHudTime("0:07", 7);
  // The 13 updates here and the 4 after row 1's gain of 80 fix the phase of the flash, the clock
  // and the pulse; changing either count changes the picture.
  for (int i = 0; i < 13; ++i) ui::UpdateHudPanel(0);
  ui::SetHudScore(9999, 80, 1);
  for (int i = 0; i < 4; ++i) ui::UpdateHudPanel(0);
  ui::DrawHudPanel();

  const std::filesystem::path golden = std::filesystem::path(TRX_TEST_SOURCE_DIR) / "shell" / "golden" / "busy_hud.png";
  content::RgbaImage got;
  got.width = kW;
  got.height = kH;
  got.rgba.resize(std::size_t(kW) * kH * 4);
  for (std::size_t i = 0; i < gCanvas.size(); ++i) {
    const std::uint16_t c = gCanvas[i];
    // Widens 5-6-5 colour to 8 bits by shifting, so full red becomes 248 and full green 252. No
    // bits are lost, so equal bytes mean equal canvas pixels.
    got.rgba[4 * i + 0] = std::uint8_t((c >> 11) << 3);
    got.rgba[4 * i + 1] = std::uint8_t(((c >> 5) & 63) << 2);
    got.rgba[4 * i + 2] = std::uint8_t((c & 31) << 3);
    got.rgba[4 * i + 3] = 255;
  }
  const char* rewrite = std::getenv("TRX_REWRITE_GOLDEN");
  if (rewrite && *rewrite == '1') {
    std::filesystem::create_directories(golden.parent_path());
    ASSERT_TRUE(content::WritePng(golden.string(), got));
  }
  // A rewriting run comes through here too and reads back the file it has just written.
  content::RgbaImage want;
  std::string error;
  ASSERT_TRUE(content::ReadPng(golden.string(), want, &error)) << error << " (TRX_REWRITE_GOLDEN=1 writes it)";
  // The size has to match before the loop, which indexes the new picture by the golden one's
  // length.
  ASSERT_EQ(want.width, kW);
  ASSERT_EQ(want.height, kH);
  int differ = 0;
  for (std::size_t i = 0; i < want.rgba.size(); ++i) differ += want.rgba[i] != got.rgba[i];
  EXPECT_EQ(differ, 0) << "the busy HUD drew differently";
  // Keeps a blank canvas from passing against a blank golden picture.
  EXPECT_GT(LitIn(0, 0, kW, kH), 1000);
}

}  // namespace

// The demo set's HUD pictures where the HUD and the weapon board place them at
// 640 x 480: the multiplier thermometer stands clear of every weapon's row of
// rounds, and the full-meter flash lies over the thermometer it replaces.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/pak.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/weapon_board.h"
#include "shell/ui/widget_env.h"
#include "shell/weapon_glue.h"
#include "support/io_fixture.h"

#ifdef TRX_DEMO_DIR

namespace {

// Lays out the HUD panel and the weapon board from the demo's own global.pak, with no level
// loaded, and compares the screen rectangles of their image items. The fixture loads the sprites
// and hands them to the widgets before a test builds anything. The test lays the panel out once,
// then rebuilds the board for each weapon and holds its rounds against the same meter box.
constexpr int kW = 640, kH = 480;

struct Box {
  int x0, y0, x1, y1;
  // The far edges are exclusive, so boxes that only touch do not meet: one ending at x 100 and one
  // starting at x 100 are clear.
  bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Box BoxOf(const ImageItem& i) { return {i.x, i.y, i.x + i.width, i.y + i.height}; }

class DemoHud : public testio::IoTest {
 protected:
  void SetUp() override {
    testio::IoTest::SetUp();
    ui::RenewWidgetEnv();
    shell::RenewWeaponGlue();
    ui::RenewHudPanel();
    ui::RenewWeaponBoardState();
    std::filesystem::copy_file(std::filesystem::path(TRX_DEMO_DIR) / "global.pak", dir_ / "global.pak");
    Paks.GlobalPak = OpenPak("global.pak", kPakStreamFlags);
    ASSERT_GE(Paks.GlobalPak, 0);
    shell::LoadHudSprites();
    ui::SetHudSpriteSource(shell::HudSprite);
  }
  void TearDown() override {
    ui::RenewWeaponBoardState();
    ui::RenewHudPanel();
    shell::FreeHudSprites();
    shell::RenewWeaponGlue();
    ui::RenewWidgetEnv();
    testio::IoTest::TearDown();
  }
};

TEST_F(DemoHud, TheThermometerStandsClearOfTheRounds) {
  ui::InitHudPanel(kW, kH, WidgetEnv.FontSetA, WidgetEnv.FontSetL, WidgetEnv.FontSetL, 1, "0:00", 60, 100, 60, 100);
  for (int n = 0; n < 30; ++n) ui::UpdateHudPanel(0);
  const Box meter = BoxOf(HudPanelModule.Hud.meterImage);
  ASSERT_GT(meter.y1, meter.y0);
  const Box flash = BoxOf(HudPanelModule.Hud.flashImage);
  EXPECT_LE(flash.x0, meter.x0);
  EXPECT_GE(flash.x1, meter.x1);
  EXPECT_EQ(flash.y1, meter.y1) << "the flash ends where the meter ends";

  for (int weapon = 1; weapon <= 6; ++weapon) {
    SCOPED_TRACE(weapon);
    ui::RenewWeaponBoardState();
    ui::ResetWeaponBoard(kW, kH, nullptr);
    ui::SetOwnedWeapons(0x3F);
    // Weapon 1 gets no highlight command: the reset board must come to it by itself, which the
    // check of the current weapon confirms.
    if (weapon > 1) {
      ui::SetClipCount(weapon, 2);
      ui::WeaponBoardCommand(kBoardHighlight | static_cast<std::uint32_t>(weapon));
      // Command 0 carries no flag and no weapon, so these calls only let the board run on.
      for (int n = 0; n < 600; ++n) ui::WeaponBoardCommand(0);
      ui::WeaponBoardCommand(kBoardReloadWord | static_cast<std::uint32_t>(weapon));
    }
    for (int n = 0; n < 600; ++n) ui::WeaponBoardCommand(0);
    ASSERT_EQ(ui::GetCurrentWeapon(), weapon);
    int shown = 0;
    for (const ImageItem& round : Board.roundImages) {
      if (!(round.flags & text_item::kActive) || round.width <= 0) continue;
      ++shown;
      EXPECT_FALSE(BoxOf(round).Meets(meter))
          << "a round at " << round.x << "," << round.y << " lies under the thermometer at " << meter.x0 << ","
          << meter.y0 << "-" << meter.x1 << "," << meter.y1;
    }
    // Without this, a board whose slots were all skipped above would pass.
    EXPECT_GT(shown, 0);
  }
}

}  // namespace

#endif

// The start wait's notice on the real info panel, as the game's hooks wire it:
// shown once the wait is long, and gone when the start ends the wait, even
// when the start comes while the notice still slides in.
#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "shell/game_hooks.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/overlays.h"
#include "world/play/game_options.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"

namespace {
using namespace panels;

class StartNotice : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ui::RenewInfoPanel();
    const char* texts[kInfoTextCount] = {"ROUND", "OVER", "LEVEL", "ONE", "GO", "INFO", "A", "B", "WIN", "X", "S"};
    ui::SetInfoPanelTexts(kW, kH, WidgetEnv.FontSetA, texts);
    shell::InstallGameHooks();
    RoundPrepHooks hooks = play::GetRoundPrepHooks();
    hooks.openRoundNotice = nullptr;
    hooks.keyPressed = nullptr;
    hooks.peerSlotGone = nullptr;  // the peer stays, and is not ready
    hooks.sendStatusRequests = nullptr;
    hooks.checkStatusReplies = nullptr;
    play::SetRoundPrepHooks(hooks);
    PlayState.IsNetHost = 1;
    WorldOptions.SinglePlayer = 0;
    PeerPresent[0] = 1;
  }
  void TearDown() override {
    play::RenewRoundPrep();
    play::RenewPlayState();
    WorldOptions.SinglePlayer = 1;
    ui::RenewInfoPanel();
    PanelTest::TearDown();
  }
  // The wait's passes, each after a frame that updates the panel as the loading
  // screen's does; the start comes before pass `startAt`.
  void WaitUntilTheStart(int startAt) {
    play::BeginNetworkStartWait();
    for (int pass = 0; pass < startAt; ++pass) {
      ui::UpdateInfoPanel(kPanelUpdate);
      ASSERT_TRUE(play::NetworkStartWaitPass());
    }
    PlayState.WaitingForPeers = 0;  // what the host's send of the start does
    ui::UpdateInfoPanel(kPanelUpdate);
    EXPECT_FALSE(play::NetworkStartWaitPass());
    play::EndNetworkStartWait();
  }
};

TEST_F(StartNotice, TheNoticeLeavesWhenTheWaitEnds) {
  // The notice comes after 120 passes: a start at once after it, and one well after it settled.
  for (int startAt : {125, 400}) {
    ui::RenewInfoPanel();
    const char* texts[kInfoTextCount] = {"ROUND", "OVER", "LEVEL", "ONE", "GO", "INFO", "A", "B", "WIN", "X", "S"};
    ui::SetInfoPanelTexts(kW, kH, WidgetEnv.FontSetA, texts);
    WaitUntilTheStart(startAt);
    for (int frame = 0; frame < 600 && Info.kind != 0; ++frame) ui::UpdateInfoPanel(kPanelUpdate);
    EXPECT_EQ(Info.kind, 0) << "the notice stays over the round after a start at pass " << startAt;
    ClearCanvas();
    ui::DrawInfoPanel(0, 0);
    EXPECT_EQ(LitIn(0, 0, kW, kH), 0) << startAt;
  }
}

}  // namespace

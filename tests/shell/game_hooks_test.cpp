// Start-up's hook tables: every entry that has a real function points at it.
#include "shell/game_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "net/event_transport.h"
#include "net/session_layer.h"
#include "net/session_step.h"
#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/level_flow.h"
#include "shell/menu_commands.h"
#include "shell/netui/network_setup.h"
#include "shell/round_tick.h"
#include "shell/timer_tick.h"
#include "shell/ui/frontend_frame.h"
#include "shell/ui/hud_panel.h"
#include "shell/ui/info_panel.h"
#include "shell/ui/overlays.h"
#include "shell/ui/state_screens.h"
#include "world/actors/def.h"
#include "world/behaviour/extra.h"
#include "world/behaviour/hooks.h"
#include "world/behaviour/state.h"
#include "world/drawing/scene_draw.h"
#include "world/drawing/snow.h"
#include "world/drawing/sparkle.h"
#include "world/level/layers.h"
#include "world/level/load.h"
#include "world/level/object.h"
#include "world/level/rules.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/hooks.h"
#include "world/play/mascot.h"
#include "world/play/round_prep.h"
#include "world/play/state.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"
#include "world/spawning/element.h"

namespace {

class GameHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    level::SetLevelLoadHooks(LevelLoadHooks{});
    scoring::RenewPoints();
    play::RenewMascot();
    shell::ResetRoundState();
    shell::InstallGameHooks();
  }
  void TearDown() override {
    behaviour::RenewBehaviourHooks();
    level::SetLevelLoadHooks(LevelLoadHooks{});
    shell::RenewCampaignState();
    scoring::RenewPoints();
    play::RenewMascot();
  }
};

// The entries of a table of function pointers that are empty.
template <typename Table>
std::vector<std::size_t> EmptyEntries(const Table& table) {
  using Entry = void (*)();
  static_assert(sizeof(Table) % sizeof(Entry) == 0, "a table of function pointers only");
  std::vector<std::size_t> empty;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&table);
  for (std::size_t i = 0; i < sizeof(Table) / sizeof(Entry); ++i) {
    Entry entry = nullptr;
    std::memcpy(&entry, bytes + i * sizeof(Entry), sizeof(Entry));
    if (!entry) empty.push_back(i);
  }
  return empty;
}

// After start-up's wiring no link does nothing in silence: an empty entry is
// either a call that is never made or a dead leftover.
TEST_F(GameHooks, StartUpsWiringFillsEveryHookAndLink) {
  ui::InstallFrontEndPanels();
  using None = std::vector<std::size_t>;
  EXPECT_EQ(EmptyEntries(level::GetLevelLoadHooks()), None{}) << "level load";
  EXPECT_EQ(EmptyEntries(play::GetRoundPrepHooks()), None{}) << "round preparation";
  EXPECT_EQ(EmptyEntries(behaviour::Hooks()), None{}) << "behaviours";
  EXPECT_EQ(EmptyEntries(play::GetPlayHooks()), None{}) << "play";
  EXPECT_EQ(EmptyEntries(shell::GetShotTestHooks()), None{}) << "shots";
  EXPECT_EQ(EmptyEntries(ui::GetScreenHooks()), None{}) << "screens";
  EXPECT_EQ(EmptyEntries(ui::GetOverlayHooks()), None{}) << "overlays";
  EXPECT_EQ(EmptyEntries(ui::GetFrontEndHooks()), None{}) << "front end";
  EXPECT_EQ(EmptyEntries(shell::GetMenuCommandHooks()), None{}) << "menu commands";
  EXPECT_EQ(EmptyEntries(netui::GetNetSetupHooks()), None{}) << "network set-up and its transport";
  EXPECT_EQ(EmptyEntries(net::GetNetSessionScreens()), None{}) << "the session step's screens";
}

TEST_F(GameHooks, TheLevelLoaderCallsTheShell) {
  const LevelLoadHooks& h = level::GetLevelLoadHooks();
  EXPECT_EQ(h.prepareLevelSwitch, &shell::PrepareLevelSwitch);
  EXPECT_EQ(h.resetClocks, &shell::ResetClocks);
  EXPECT_NE(h.queueRespawn, nullptr);
}

// Score pop-ups move with the play layer, a pixel for every ten tenths of its
// offset; the name entry keeps the cursor.
TEST_F(GameHooks, TheMessagesFollowThePlayLayerAndTheNameEntryShowsTheCursor) {
  const ScreenHooks& s = ui::GetScreenHooks();
  ASSERT_NE(s.playLayerScroll, nullptr);
  ASSERT_NE(s.nameEntryWantsCursor, nullptr);
  Layers.MainLayer = 1;
  LayerTable[1].ScrollX = 2205.0f;
  EXPECT_FLOAT_EQ(s.playLayerScroll(), 220.5f);
  ui::DrawMenuMessages();
  LayerTable[1].ScrollX = 2305.0f;
  ui::DrawMenuMessages();
  EXPECT_EQ(Screens.MessageShift, -10) << "the scenery moved 10 pixels left";
  Layers.MainLayer = -1;
  EXPECT_FLOAT_EQ(s.playLayerScroll(), 0.0f);
  LayerTable[1].ScrollX = 0.0f;
  Layers.MainLayer = 0;
  for (const std::uint8_t shown : {1, 0}) {
    Overlay.NameEntryShown = shown;
    EXPECT_EQ(s.nameEntryWantsCursor(), shown != 0);
  }
}

TEST_F(GameHooks, TheMenuSceneFollowsFranksPose) {
  ASSERT_NE(ui::GetScreenHooks().menuFrankPose, nullptr);
  for (const std::uint8_t pose : {1, 0}) {
    LevelRules.MenuFrankPose = pose;
    EXPECT_EQ(ui::GetScreenHooks().menuFrankPose(), pose != 0);
  }
}

// The statistics count the round's shots and hits and settle the goal flags first.
TEST_F(GameHooks, TheStatisticsReadTheShotsAndTheGoals) {
  const OverlayHooks& o = ui::GetOverlayHooks();
  ASSERT_NE(o.shotCount, nullptr);
  ASSERT_NE(o.updateGoalFlags, nullptr);
  Shot.Round.ShotCount = 12;
  Shot.Round.HitCount = 5;
  EXPECT_EQ(o.shotCount(), 12);
  EXPECT_EQ(o.hitCount(), 5);
  shell::RenewShotState();
  PlayState.CurrentLevel = 6;
  PlayState.LevelGoalCounters[kGoalLayoutPaid] = PlayState.LevelGoalCounters[kGoalRocketStarted] = 1;
  o.updateGoalFlags();
  EXPECT_EQ(GoalFlags[kGoalFlagLayout], 1);
  PlayState.LevelGoalCounters[kGoalLayoutPaid] = PlayState.LevelGoalCounters[kGoalRocketStarted] = 0;
  GoalFlags[kGoalFlagLayout] = 0;
  PlayState.CurrentLevel = -1;
}

// A session that ends once the round-over message has opened is the round's end,
// even after the message has given way to the network result.
TEST_F(GameHooks, ASessionEndAfterTheRoundOverMessageIsNoLostConnection) {
  net::RenewEventTransport();
  PlayState.IsNetClient = 1;
  net::OnNetworkMessage(kNetEventSessionEnded, 0, nullptr, nullptr, &GameNetSession);
  EXPECT_EQ(Transport.ConnectionLost, 1) << "during the round";
  Transport.ConnectionLost = 0;
  ui::OpenRoundOverOverlay();
  EXPECT_EQ(Transport.RoundOverOpened, 1);
  Overlay.RoundOverShown = 0;  // the message has closed
  net::OnNetworkMessage(kNetEventSessionEnded, 0, nullptr, nullptr, &GameNetSession);
  EXPECT_EQ(Transport.ConnectionLost, 0);
  ui::RenewOverlays();
  net::RenewEventTransport();
}

// A behaviour's payment (a chimney's gift, paid by the walker's EXTRA) reaches
// the score, the HUD's row and a pop-up of the info panel.
TEST_F(GameHooks, TheBehavioursReachThePlayCore) {
  ui::RenewInfoPanel();
  ui::RenewHudPanel();
  // The panel as a level's start lays it out.
  SpriteObjectSettings.ScreenWidth = 640;
  behaviour::Hooks().setInfoPanelTexts();
  spawning::FreeAllElements();
  actors::RenewActorDefs();
  ActorDefs.ActorDefCount = 1;
  ActorDefTable[0].santa = 0;
  for (int i = 0; i < 2; ++i) {
    ElementTable[i] = Element{};
    ElementTable[i].ActorDefIndex = 0;
    ElementTable[i].SpriteObjectSlot = -1;
  }
  Elements.ElementCount = 2;
  std::snprintf(ElementTable[1].Name, kElementNameSize, "KOMIN1");
  ElementTable[1].ChIdx = 0;
  BehaviourValues.WalkerCh[0] = 0;
  BehaviourValues.ChGift[0] = 1;
  LevelObjects.Params.SantaPoints[0] = 150;
  Points.Score = 0;
  behaviour::RunExtraCommand(0, 3);
  EXPECT_EQ(Points.Score, 150);
  EXPECT_EQ(HudPanelModule.Hud.scores[0], 150);
  int shown = 0;
  for (const TextItem& t : Info.popups)
    if ((t.flags & text_item::kActive) && std::strstr(t.sourceText, "150")) ++shown;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(BehaviourValues.ChGift[0], 0) << "paid once";
  spawning::FreeAllElements();
  actors::RenewActorDefs();
  behaviour::ResetBehaviourState();
  ui::RenewInfoPanel();
  ui::RenewHudPanel();
}

TEST_F(GameHooks, TheBehavioursReachTheParticlesAndTheStarTrails) {
  drawing::RenewSnow();
  drawing::ClearParticles();
  drawing::AddParticle(100, 200, 40, true, 3, -4);
  const Particle& p = Snow.Particles[0];
  EXPECT_EQ(p.life, 9);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(p.vx, 3);
  drawing::ResetStarTrail(2, 50, 60);
  EXPECT_EQ(StarTrails[2].posX, 50);
  EXPECT_EQ(StarTrails[2].posY, 60);
  // A slot out of range ends its animation at once instead of looping on.
  EXPECT_TRUE(drawing::StepElementFrameAnim(-1));
  drawing::RenewSnow();
}

// The game's score outlives the round; the world's and the shell's round values do not.
TEST_F(GameHooks, RoundValuesStartEveryLevelAfresh) {
  Points.Score = 500;
  Points.Round.ScoreMultiplier = 3;
  Points.Round.TargetsLeft = 2;
  Mascot.Round.FrankState = 4;
  Combos.Round.WaveCleared = 1;
  PlayState.Round.InputBlocked = 1;
  BehaviourValues.Round.MultiplierActive = 1;
  Shot.Round.HitCount = 7;
  Round.TargetEndCalls = 9;
  play::ResetRoundValues();
  EXPECT_EQ(Points.Score, 500);
  EXPECT_EQ(Points.Round.ScoreMultiplier, 1);
  EXPECT_EQ(Points.Round.TargetsLeft, 110);
  EXPECT_EQ(Mascot.Round.FrankState, -1);
  EXPECT_EQ(Combos.Round.WaveCleared, 0);
  EXPECT_EQ(PlayState.Round.InputBlocked, 0);
  EXPECT_EQ(BehaviourValues.Round.MultiplierActive, 0);
  EXPECT_EQ(Shot.Round.HitCount, 0);
  EXPECT_EQ(Round.TargetEndCalls, 0);
}

// The start wait's status exchange runs only when due, counts the misses before
// it asks again, and drops a silent peer in the way of its mode.
TEST_F(GameHooks, RoundPreparationReachesTheInfoPanelAndTheStatusExchange) {
  const RoundPrepHooks& prep = play::GetRoundPrepHooks();
  ASSERT_NE(prep.setInfoPanelTexts, nullptr);
  ui::RenewInfoPanel();
  SpriteObjectSettings.ScreenWidth = 800;
  prep.setInfoPanelTexts();
  EXPECT_STREQ(Info.texts[9], "XXX");
  EXPECT_EQ(Info.screenWidth, 800);
  SpriteObjectSettings.ScreenWidth = 640;
  ui::RenewInfoPanel();

  net::RenewEventTransport();
  PlayState.IsNetClient = 1;
  Transport.StatusAwaited[kHostSlot] = 1;
  Transport.StatusMisses[kHostSlot] = 3;
  Transport.NetClock = 50;
  Shell.StatusCheckDue = 1;
  prep.beginStartWait();
  EXPECT_EQ(Transport.ReadyPending, 1);
  EXPECT_EQ(Transport.StatusAwaited[kHostSlot], 0);
  EXPECT_EQ(Transport.StatusMisses[kHostSlot], 0);
  EXPECT_EQ(Transport.NetClock, 0);
  EXPECT_EQ(Shell.StatusCheckDue, 0);
  PlayState.IsNetClient = 0;

  const struct {
    const char* what;
    std::uint8_t due;
    bool inRound;
    std::uint8_t active, awaitedAfter;
    std::uint32_t paused;
  } rows[] = {
      {"not due", 0, true, 1, 1, 1},
      {"due in a round", 1, true, 0, 0, 0},
      {"due in the start wait", 1, false, 0, 0, 1},
  };
  for (const auto& r : rows) {
    net::RenewEventTransport();
    play::RenewGameEvents();
    PlayState.IsNetHost = 1;
    PeerPresent[0] = 1;
    Transport.StatusAwaited[0] = 1;
    Transport.StatusMisses[0] = kStatusMissLimit;  // this check counts the fifth miss
    PlayerPaused[0] = 1;
    Shell.StatusCheckDue = r.due;
    if (r.inRound) {
      shell::CheckDueStatusReplies(1);
      shell::SendDueStatusRequests();
    } else {
      prep.checkStatusReplies(0);
      prep.sendStatusRequests();
    }
    EXPECT_EQ(PeerPresent[0], r.active) << r.what;
    EXPECT_EQ(Transport.StatusAwaited[0], r.awaitedAfter) << r.what;
    EXPECT_EQ(PlayerPaused[0], r.paused) << r.what;
    EXPECT_EQ(Shell.StatusCheckDue, 0) << r.what;
  }
  PlayState.IsNetHost = 0;
  PlayerPaused[0] = 0;
  net::RenewEventTransport();
  play::RenewGameEvents();
}

// The host's own wait ends when its batch carries the start, as a client's does
// when it applies it: the loader and the transport watch one flag.
TEST_F(GameHooks, TheHostsStartEndsTheLoadersWait) {
  net::RenewEventTransport();
  play::RenewGameEvents();
  PlayState.WaitingForPeers = 1;
  EXPECT_EQ(PlayState.WaitingForPeers, 1);
  PlayState.IsNetHost = 1;
  PeerPresent[0] = 1;
  PlayState.AllPeersReady = 1;
  Transport.StartPending = 1;
  net::SendEvents(1);
  EXPECT_EQ(PlayState.WaitingForPeers, 0);
  EXPECT_EQ(Transport.StartPending, 0);
  PlayState.IsNetHost = 0;
  PlayState.AllPeersReady = 0;
  net::RenewEventTransport();
  play::RenewGameEvents();
}

}  // namespace

// A host and an honest client in two processes on 127.0.0.1, on fixture levels
// where the client earns more than one payment a hit: a shot at a flyer of
// 3,000 that completes a combination of 3,000 under the multiplier's cap (9,000
// for each), and a rule of the level that pays every player alike, without a
// hit. The host takes each score as the client's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "shell/firing.h"
#include "shell/game_state.h"
#include "shell/ui/weapon_board.h"
#include "tests/net_sdl/game_peers.h"
#include "tests/net_sdl/setup_flow.h"
#include "tests/world/behaviour_world.h"
#include "world/actors/recipe_commands.h"
#include "world/behaviour/state.h"
#include "world/behaviour/step.h"
#include "world/level/combo_def.h"
#include "world/play/apply_events.h"
#include "world/scoring/combos.h"
#include "world/scoring/points.h"

namespace {

constexpr std::int16_t kPower = 3000;
constexpr std::int16_t kRulePoints = 400;
constexpr int kTicks = 120;  // a combination pays 21 to 50 ticks after the shot
constexpr int kShotTick = 5;

enum ClientExit { kNoGo = 16, kLost = 20, kWrongScore = 21 };

std::int32_t g_target = -1;
std::int32_t HitTarget(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* cx, std::int32_t* cy,
                       float* strength, std::int32_t* side) {
  *cx = *cy = 0;
  *strength = 1.0f;
  *side = 0;
  const std::int32_t t = g_target;
  g_target = -1;  // one element a shot
  return t;
}

class ScoreCeiling : public BehaviourWorld {
 protected:
  // A level as both sides build it, what a tick of the client's round adds, and
  // what the client has earned by its end.
  struct Round {
    std::function<void()> build;
    std::function<void(int tick)> clientTick;
    std::int32_t earned;
  };

  // The round's state common to the levels, after the level's own.
  static void StartRound() {
    PlayState.RoundSeconds = 60;
    PlayState.WaitingForPeers = 0;
    PlayState.MenuOverlay = 0;
    PlayState.CurrentWeapon = 1;
    PlayState.LogicTick = 0;
    PlayState.ShellFlags.TickAdvanced = 1;
    PlayState.ShellFlags.TickScale = 1.0f;
    Points.Score = Transport.LastSentScore = 0;
  }

  // A flyer without a death recipe (a kill sends its hit alone), the only member
  // of a combination, under the multiplier.
  std::int32_t BuildComboLevel() {
    spawning::FreeAllElements();
    actors::RenewActorDefs();
    level::RenewLevelObjects();
    const int bird = AddActor("BIRD");
    SetFly(bird, {3, 4, 5, 6});
    const int flyer = AddElement(bird, kActionFly, 300.0f, 150.0f);
    Element& e = ElementTable[flyer];
    e.Power = e.InitialPower = kPower;
    e.CreatedFlying = 1;
    e.GunAllow = -1;
    e.ComboIndex = 0;
    LevelObjects.Params.Accuracy = 1.0f;
    ComboDefTables.ComboCount = 1;
    ComboDef& c = ComboDefTables.ComboDefs[0];
    c = ComboDef{};
    c.Members[0] = std::int16_t(flyer);
    c.MemberCount = 1;
    c.Points = std::uint16_t(kPower);
    BehaviourValues.Round.MultiplierActive = 1;
    Points.Round.ScoreMultiplier = kMultiplierCap;
    StartRound();
    return flyer;
  }

  // A prop whose recipe counts it dead for a combination that another member
  // keeps open: the step pays its own points on every machine.
  void BuildRuleLevel() {
    spawning::FreeAllElements();
    actors::RenewActorDefs();
    level::RenewLevelObjects();
    const int prop = AddActor("PROP");
    std::vector<InsStep> steps(3);
    steps[0] = {0, kCmdDedForCombo};
    AddIns(prop, steps);
    const int dead = AddElement(prop, kActionByShootOne, 100.0f, 100.0f);
    ElementTable[dead].InitialPower = kRulePoints;
    ElementTable[dead].Power = 0;
    const int standing = AddElement(AddActor("POST"), kActionNothing, 200.0f, 100.0f);
    ElementTable[standing].Power = 20;
    ComboDefTables.ComboCount = 1;
    ComboDef& c = ComboDefTables.ComboDefs[0];
    c = ComboDef{};
    c.Members[0] = std::int16_t(dead);
    c.Members[1] = std::int16_t(standing);
    c.MemberCount = 2;
    c.Points = 100;
    ElementTable[dead].ComboIndex = ElementTable[standing].ComboIndex = 0;
    StartRound();
  }

  // A press of fire that finds `slot`, through the round's shot step.
  static void Shoot(std::int32_t slot) {
    ShotTestHooks tests = shell::GetShotTestHooks();
    tests.hitTestElements = HitTarget;
    shell::SetShotTestHooks(tests);
    ui::SetClipCount(1, 9);
    ui::ReloadWeapon(1);
    g_target = slot;
    InputLayer.MouseX = 320;
    InputLayer.MouseY = 240;
    Shell.FireHeld = 1;
    Shell.FireHeldLast = 0;
    Shot.AutoFireCountdown = 0;
    shell::RunShotStep();
    Shell.FireHeld = 0;
  }

  // The client's round: what its ticks add, the combination checks every 30
  // ticks, and its records sent as the round tick sends them.
  static int RunClient(std::uint16_t port, int in, const Round& round) {
    if (int r = trxtest::JoinGame(port, "Kid")) return r;
    char slot = 0;
    if (!trxtest::Await([&] { return read(in, &slot, 1) == 1; }, 20000)) return kNoGo;
    PlayState.LocalPlayerId = slot - '0';
    round.build();
    // The host closes once it has the whole score.
    for (int t = 0; t < kTicks && !Transport.ConnectionLost; ++t) {
      PlayState.LogicTick = std::uint64_t(t);
      net::NetPump();
      play::MergeRemoteEvents();
      play::ApplyEvents();
      round.clientTick(t);
      scoring::RunComboChecks(false);
      play::MergeLocalEvents();
      PlayState.ShellFlags.UpdateCallCount = std::uint64_t(t + 1);
      net::SendEvents(0);
      GameEvents.LocalEventQueue.count = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    if (Points.Score != round.earned) return Transport.ConnectionLost ? kLost : kWrongScore;
    trxtest::PumpUntil([] { return GameNetSession.connectionCount < 0; }, 10000, net::NetPump);
    return 0;
  }

  // The host's side: the level built and its first tick played before the
  // client starts, as a host runs ahead of its clients; then ticks until the
  // client's whole score has come.
  static void Play(const Round& round, const std::function<void()>& hostFirstTick) {
    const std::uint16_t port = trxtest::HostGame();
    ASSERT_NE(port, 0);
    net::SetSessionLocked(&GameNetSession, 0);
    int go = -1;
    const pid_t child = trxtest::ForkClient(false, &go, [&](int in) { return RunClient(port, in, round); });
    ASSERT_GE(child, 0);
    ASSERT_TRUE(trxtest::Await([] { return GameNetSession.connectionCount == 1; }));
    trxtest::BeGameHost();
    const std::int32_t slot = 0;
    ASSERT_TRUE(PeerPresent[slot]);
    round.build();
    hostFirstTick();
    const char slotByte = char('0' + slot);
    ASSERT_EQ(write(go, &slotByte, 1), 1);
    close(go);

    std::int32_t applied = -1;
    trxtest::HostTicks(3 * kTicks, slot, applied, [&] { return applied != round.earned; });
    EXPECT_EQ(applied, round.earned) << "the host's copy of the client's score";
    EXPECT_EQ(Transport.PointsRefused[slot], 0u);

    const int status = trxtest::CloseHostAndReapClient(child, 15);
    scoring::RenewPoints();
    spawning::FreeAllElements();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "20: the client lost its round; 21: its own score was not " << round.earned;
  }
};

TEST_F(ScoreCeiling, AShotThatCompletesACombinationUnderTheMultiplierPaysTheClientInFull) {
  std::int32_t flyer = -1;
  const Round round{[&] { flyer = BuildComboLevel(); },
                    [&](int t) {
                      if (t == kShotTick) Shoot(flyer);
                    },
                    2 * kPower * kMultiplierCap};
  Play(round, [] {});
}

TEST_F(ScoreCeiling, ARuleThatPaysEveryPlayerAlikePaysTheClientWithoutAHitOfItsOwn) {
  const Round round{[&] { BuildRuleLevel(); },
                    [](int t) {
                      if (t == 0) behaviour::UpdateAllElements();
                    },
                    kRulePoints};
  Play(round, [] {
    behaviour::UpdateAllElements();
    EXPECT_EQ(Points.Score, kRulePoints) << "the host's own rule paid it";
  });
}

}  // namespace

// The network set-up from the menu's network item to the start of play: a host
// and a client in two processes on 127.0.0.1, with the dialogs driven by each
// process, and the set-up's own rules with fakes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "graphics/localised_text.h"
#include "net/event_transport.h"
#include "net/join_host.h"
#include "net/session_step.h"
#include "platform/file_io.h"
#include "platform/pak.h"
#include "shell/netui/dialog_model.h"
#include "shell/netui/lobby.h"
#include "shell/netui/network_setup.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"
#include "shell/ui/menu_system.h"
#include "shell/ui/option_pages.h"
#include "tests/net_sdl/loopback.h"
#include "tests/net_sdl/setup_flow.h"
#include "tools/content/pak_writer.h"
#include "world/level/object.h"
#include "world/level/section.h"
#include "world/level/section_links.h"
#include "world/play/game_event.h"
#include "world/play/game_options.h"
#include "world/play/state.h"

namespace {

using trxtest::RunSetup;
using trxtest::StartSetup;
trxtest::SetupFakes& g_fakes = trxtest::SetupSeen;

// The client: searches 127.0.0.1, joins the first game, waits in the lobby and
// takes the host's settings. The exit status says where it failed.
int RunClient(std::uint16_t port) {
  StartSetup("Kid");
  bool ok = RunSetup(trxtest::ClientDialogs(port));
  if (!ok) return 10 + NetSetup.NetSetupState;
  if (!PlayState.IsNetClient || PlayState.IsNetHost || WorldOptions.SinglePlayer) return 40;
  if (PlayState.LocalPlayerId != 0 || GameSetup.PeerCount != 1 || PlayerHudRow[kHostSlot] != 1) return 41;
  if (g_fakes.level != 2 || g_fakes.time != 1) return 42;
  if (WorldOptions.Difficulty != 1 || PlayState.GameMode != kGameModeAgainstClock) return 43;
  if (std::strcmp(PeerNames[kHostSlot], "Host") != 0) return 44;
  // Stay until the host has our acknowledgement.
  trxtest::PumpUntil([] { return GameNetSession.guaranteedSendsOpen == 0; }, 5000, net::NetPump);
  net::NetShutdown();
  return 0;
}

// Reaps the client, which must have exited with 0, closes the game session in
// steps and renews what the set-up wrote.
void ReapAndRenew(pid_t child) {
  int status = trxtest::WaitForChild(child, 15, net::NetPump);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  net::NetShutdown();
  netui::RenewNetworkSetup();
  net::RenewEventTransport();
  play::RenewPlayState();
  play::RenewGameEvents();
  play::ResetGameOptions();
}

// The host's side of a game with the client of RunClient; `joiner` names whose
// hello the host waits for before Start (null: Start as soon as it may).
void HostGameWithClient(const char* joiner) {
  std::uint16_t port = trxtest::FreeGamePort(44000);
  ASSERT_NE(port, 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(RunClient(port));

  StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  WorldOptions.GameOptions.netStartLevel = 2;
  WorldOptions.GameOptions.netRoundLength = 1;
  WorldOptions.GameOptions.netSpeed = 120;
  bool ok = RunSetup(trxtest::HostDialogs(joiner));
  EXPECT_TRUE(ok) << "state " << NetSetup.NetSetupState;
  EXPECT_TRUE(PlayState.IsNetHost);
  EXPECT_EQ(PlayState.LocalPlayerId, -1);
  EXPECT_EQ(GameSetup.PeerCount, 1);
  EXPECT_EQ(Transport.SetupAcked[0], 1);
  EXPECT_STREQ(PeerNames[0], "Kid");
  EXPECT_EQ(g_fakes.level, 2);
  EXPECT_EQ(g_fakes.time, 1);
  EXPECT_EQ(GameNetSession.locked, 1) << "nobody joins a started game";

  ReapAndRenew(child);
}

// What one copy's level holds after the set-up: the values that the player
// count of the network game decides.
struct PlayerScaledLevel {
  std::uint32_t players;
  float density;
  std::int32_t period, maxN;
};

std::int32_t OnlyLayer() { return 0; }

// Reads a [LEVEL] with a PERIODNDIFF flyer as the level load does, from an
// archive of this process's own.
bool LoadPlayerScaledLevel(const char* pak, PlayerScaledLevel* out) {
  content::PakWriter w;
  if (!w.Add("LEVEL05.CFG", "[LEVEL]\nOBJECT FLYER\nPERIODNDIFF = 7 100 200 300\nEND\n") || !w.Write(pak)) return false;
  SetIoErrorHook([](std::int8_t, const char*) -> std::uint8_t { return 0; });
  LevelSectionHooks links = level::GetLevelSectionHooks();
  links.mainLayer = OnlyLayer;
  level::SetLevelSectionHooks(&links);
  RenewPaks();
  Paks.LevelPak = Paks.GlobalPak = OpenPak(pak, kPakStreamFlags);
  const int h = Paks.LevelPak < 0 ? -1 : OpenPakFile(Paks.LevelPak, "LEVEL05.CFG", "t");
  if (h < 0) return false;
  level::RenewLevelObjects();
  level::ResetLevelParameters();
  level::PrepareLevelSectionLoad();
  level::LoadLevelSection(h);
  (void)ClosePakFile(h);
  RenewPaks();
  level::SetLevelSectionHooks(nullptr);
  if (LevelObjects.LevelObjectCount != 1) return false;
  const LevelObjectDef& flyer = LevelObjects.LevelObjectDefs[0];
  *out = {WorldOptions.NetPlayerCount, LevelSectionState.DensityFactor, flyer.Period, flyer.MaxN};
  return true;
}

// Host and client load the same level by the same rules once the settings are through.
TEST(NetworkSetup, HostAndClientLoadTheLevelWithTheSamePlayerCount) {
  char folder[] = "/tmp/trx-count-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string hostPak = std::string(folder) + "/h.pak", clientPak = std::string(folder) + "/c.pak";
  std::uint16_t port = trxtest::FreeGamePort(45000);
  ASSERT_NE(port, 0);
  int fromClient = -1;
  pid_t child = trxtest::ForkClient(true, &fromClient, [&](int out) {
    StartSetup("Kid");
    if (!RunSetup(trxtest::ClientDialogs(port))) return 10 + NetSetup.NetSetupState;
    PlayerScaledLevel level{};
    if (!LoadPlayerScaledLevel(clientPak.c_str(), &level)) return 50;
    if (write(out, &level, sizeof level) != ssize_t(sizeof level)) return 51;
    trxtest::PumpUntil([] { return GameNetSession.guaranteedSendsOpen == 0; }, 5000, net::NetPump);
    net::NetShutdown();
    return 0;
  });
  ASSERT_GE(child, 0);

  StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  EXPECT_TRUE(RunSetup(trxtest::HostDialogs("Kid"))) << "state " << NetSetup.NetSetupState;
  PlayerScaledLevel host{}, client{};
  EXPECT_TRUE(LoadPlayerScaledLevel(hostPak.c_str(), &host));
  EXPECT_TRUE(trxtest::PumpUntil([&] { return read(fromClient, &client, sizeof client) == ssize_t(sizeof client); },
                                 15000, net::NetPump));
  close(fromClient);
  EXPECT_EQ(client.players, 1u) << "one peer";
  EXPECT_EQ(client.period, 200);
  EXPECT_EQ(host.players, client.players);
  EXPECT_EQ(host.period, client.period);
  EXPECT_EQ(host.maxN, client.maxN);
  EXPECT_FLOAT_EQ(host.density, client.density);

  ReapAndRenew(child);
  std::remove(hostPak.c_str());
  std::remove(clientPak.c_str());
  rmdir(folder);
}

// What a client expects of the found game's row and of the game it starts; -1: any.
struct ExpectedGame {
  const char* seats;
  int levelField, time, level;
};

// A client that reads the found game's row before it joins, then takes the
// host's settings. The exit status says where it differed.
int JoinAndCheck(std::uint16_t port, ExpectedGame want) {
  StartSetup("Kid");
  trxtest::ClientDialogs join(port);
  std::string seats, level;
  auto dialogs = [&] {
    const SearchHostDialog& d = NetDialogs.SearchHostDialogModel;
    if (d.base.open && !d.base.result && d.joinEnabled && d.list.rowCount > 0) {
      level = d.list.rows[0].cells[1];
      seats = d.list.rows[0].cells[3];
    }
    join();
  };
  if (!RunSetup(dialogs)) return 10 + NetSetup.NetSetupState;
  if (seats != want.seats) return 30;
  if (want.levelField >= 0 && std::atoi(level.c_str()) != want.levelField) return 31;
  if (want.time >= 0 && g_fakes.time != want.time) return 32;
  if (want.level >= 0 && g_fakes.level != want.level) return 33;
  trxtest::PumpUntil([] { return GameNetSession.guaranteedSendsOpen == 0; }, 5000, net::NetPump);
  net::NetShutdown();
  return 0;
}

// The host picks its game under Search Host > Options: 4 players, 5:00, the
// fourth level. The found game offers 4 seats at that level, and both copies
// start it with that round time.
TEST(NetworkSetup, TheOptionsChosenUnderTheSearchAreTheGameThatStarts) {
  std::uint16_t port = trxtest::FreeGamePort(47000);
  ASSERT_NE(port, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(JoinAndCheck(port, {"1/4", 4, 4, 3}));

  StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  const MenuSystem saved = MenuModule.Menu;
  MenuModule.Menu.pageValues[4][kOptLevel].limit = 5;  // levels 1 to 6 are open
  netui::LoadNetGameOptions();                         // as the menu's network item does
  bool asked = false, chosen = false;
  trxtest::HostDialogs host("Kid");
  auto dialogs = [&] {
    SearchHostDialog& search = NetDialogs.SearchHostDialogModel;
    if (!asked) {
      if (search.base.open && !search.base.result) search.base.result = kSearchResultOptions, asked = true;
      return;
    }
    if (!chosen) {
      if (!NetDialogs.NetOptionsDialog.open) return;
      netui::DialogSelect(kSlotNetOptions, kIdOptPlayers, 2);
      netui::DialogSelect(kSlotNetOptions, kIdOptGameTime, 4);
      netui::DialogSelect(kSlotNetOptions, kIdOptLevel, 3);
      netui::DialogCommand(kSlotNetOptions, kIdOk);
      chosen = true;
      return;
    }
    host();
  };
  EXPECT_TRUE(RunSetup(dialogs)) << "state " << NetSetup.NetSetupState;
  EXPECT_TRUE(chosen);
  EXPECT_EQ(GameNetSession.playerLimit, 4);
  EXPECT_EQ(g_fakes.time, 4);
  EXPECT_EQ(g_fakes.level, 3);
  ReapAndRenew(child);
  MenuModule.Menu = saved;
}

// Options that hold a choice past the seats ("8 players" of an older menu): the game still seats four.
TEST(NetworkSetup, AHostSeatsNoMorePlayersThanTheGameHas) {
  std::uint16_t port = trxtest::FreeGamePort(48000);
  ASSERT_NE(port, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(JoinAndCheck(port, {"1/4", -1, -1, -1}));

  StartSetup("Host");
  NetSetup.NetSetupGamePort = port;
  WorldOptions.GameOptions.netMaxPlayers = 6;
  EXPECT_TRUE(RunSetup(trxtest::HostDialogs("Kid"))) << "state " << NetSetup.NetSetupState;
  EXPECT_EQ(GameNetSession.playerLimit, 4);
  ReapAndRenew(child);
}

TEST(NetworkSetup, AHostAndAClientGoFromTheNetworkItemToTheStartOfPlay) { HostGameWithClient("Kid"); }

// The Start goes out before the client's lobby listens: the settings that follow start it.
TEST(NetworkSetup, AStartBeforeTheClientsLobbyListensStillStartsTheClient) { HostGameWithClient(nullptr); }

TEST(NetworkSetup, StartingHandsThePendingMenuInputOnBeforeTheGameAndFliesAtTheSettingsSpeed) {
  StartSetup("Host");
  GameSetup.NetGameSettings[kSettingLevel] = 3;
  GameSetup.NetGameSettings[kSettingRoundLength] = 4;
  GameSetup.NetGameSettings[kSettingSpeed] = 150;
  netui::StartNetGame();
  EXPECT_EQ(g_fakes.calls, "pg");
  EXPECT_EQ(g_fakes.level, 3);
  EXPECT_EQ(g_fakes.time, 4);
  EXPECT_EQ(WorldOptions.Difficulty, 1);
  EXPECT_EQ(PlayState.GameMode, 1);
  EXPECT_EQ(PlayState.MenuOverlay, 1);
  EXPECT_EQ(PlayState.NetSpeedPercent, 150);
  net::NetShutdown();
  netui::RenewNetworkSetup();
  play::RenewPlayState();
}

TEST(NetworkSetup, EscapeInTheHighScoreSubmissionShowsTheMenuPageAgain) {
  StartSetup("Host");
  NetSetupHooks hooks{};
  hooks.escapePressed = [] { return true; };
  hooks.showMenuPageAgain = [] { g_fakes.calls += 'm'; };
  netui::SetNetSetupHooks(hooks);
  NetSetup.NetSetupState = kSetupHighScores;
  netui::UpdateNetworkSetup();
  EXPECT_EQ(NetSetup.NetSetupState, kSetupIdle);
  EXPECT_EQ(g_fakes.calls, "m");
  net::NetShutdown();
  netui::RenewNetworkSetup();
}

TEST(NetworkSetup, CancellingTheNameReachesTheMenuAfterElevenSteps) {
  StartSetup("Host");
  g_fakes.nameAnswer = -1;
  NetSetup.NetSetupState = kSetupName;
  netui::UpdateNetworkSetup();
  EXPECT_EQ(NetSetup.NetSetupState, kSetupBackToMenu);
  for (int i = 0; i < 10; ++i) netui::UpdateNetworkSetup();
  EXPECT_EQ(NetSetup.NetSetupState, kSetupBackToMenu);
  EXPECT_EQ(g_fakes.reopened, 0);
  netui::UpdateNetworkSetup();
  EXPECT_EQ(NetSetup.NetSetupState, kSetupIdle);
  EXPECT_EQ(g_fakes.reopened, 1);
  EXPECT_EQ(WorldOptions.SinglePlayer, 1);
  net::NetShutdown();
  netui::RenewNetworkSetup();
}

TEST(NetworkSetup, AClientWithoutSettingsLeavesAfterSixPeriods) {
  StartSetup("Kid");
  PlayState.IsNetHost = 0;
  PlayState.IsNetClient = 1;
  GameNetSession.connectionCount = 1;
  NetSetup.NetSetupState = kSetupSettings;
  int steps = 0;
  while (NetSetup.NetSetupState == kSetupSettings && steps < 10000) {
    netui::UpdateNetworkSetup();
    ++steps;
  }
  EXPECT_EQ(steps, (kClientWaitPeriods + 1) * (kSettingsPeriod + 1));
  EXPECT_EQ(NetSetup.NetSetupState, kSetupCloseAfterLobby);
  for (int i = 0; i < 5 && NetSetup.NetSetupState == kSetupCloseAfterLobby; ++i) netui::UpdateNetworkSetup();
  EXPECT_EQ(NetSetup.NetSetupState, kSetupGameSession) << "back to the search";
  net::NetShutdown();
  netui::RenewNetworkSetup();
  play::RenewPlayState();
}

TEST(NetworkSetup, APeerThatNeverAcknowledgesIsDroppedAfterItsSixthSend) {
  StartSetup("Host");
  std::uint16_t port = 0;
  for (int i = 0; i < 200 && !port; ++i) {
    auto candidate = std::uint16_t(46000 + (getpid() * 7 + i) % 19000);
    if (net::DP_Create(&GameNetSession, 1, 0, 4, u"Host", 1, candidate) == 0 &&
        net::DP_Conect(&GameNetSession, u"Gallery", u"") == 0)
      port = candidate;
  }
  ASSERT_NE(port, 0);
  net::SetSessionLocked(&GameNetSession, 0);
  // A joiner that stays silent: its settings go unanswered.
  static NetSession mute;
  mute = NetSession{};
  ASSERT_EQ(net::DP_Create(&mute, 0, 0, 1, u"Mute", 1, 0), 0);
  char address[32];
  std::snprintf(address, sizeof address, "127.0.0.1:%u", port);
  ASSERT_EQ(net::DP_EnumHosts(&mute, address, 0, 0, &mute.hostList, &mute.clientOperationHandle, 10000), 0);
  ASSERT_TRUE(trxtest::PumpUntil([] { return mute.hostList != nullptr; }, 5000, net::NetPump));
  net::DP_StopAsync(&mute, &mute.clientOperationHandle, 0);
  ASSERT_EQ(net::CopyHost(mute.hostList, &mute), 0);
  ASSERT_EQ(net::DP_Conect(&mute, mute.sessionName, u""), 0);
  ASSERT_TRUE(trxtest::PumpUntil([] { return GameNetSession.connectionCount == 1; }, 5000, net::NetPump));

  PlayState.IsNetHost = 1;
  net::BuildPeerSlots();
  NetSetup.NetSetupState = kSetupSettings;
  int steps = 0;
  while (NetSetup.NetSetupState == kSetupSettings && steps < 2000) {
    netui::UpdateNetworkSetup();
    net::NetPump();
    ++steps;
  }
  EXPECT_EQ(NetSetup.SettingsSends[0], kSettingsTries + 1);
  EXPECT_EQ(GameSetup.SetupAwaited[0], 0);
  EXPECT_EQ(steps, (kSettingsTries + 1) * (kSettingsPeriod + 1));
  EXPECT_TRUE(trxtest::PumpUntil([] { return mute.connectionCount < 0; }, 5000, net::NetPump)) << "sent away";
  EXPECT_EQ(mute.endReason, kEndSessionTerminated);
  std::int32_t close = 0;
  while (!net::NetCloseStep(&mute, &close, kNetCloseTimeoutMs)) net::NetPump();
  net::NetShutdown();
  netui::RenewNetworkSetup();
  net::RenewEventTransport();
  play::RenewPlayState();
}

}  // namespace

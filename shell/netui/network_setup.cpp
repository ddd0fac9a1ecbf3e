// The network set-up's state machine, the settings exchange and the start of a
// network game.
#include "shell/netui/network_setup.h"

#include <algorithm>
#include <cstring>

#include "graphics/localised_text.h"
#include "net/session_step.h"
#include "os/text.h"
#include "platform/trace.h"
#include "shell/netui/hiscore_client.h"
#include "shell/netui/internet_chat.h"
#include "shell/netui/lobby.h"
#include "shell/netui/server_forms.h"
#include "shell/settings.h"
#include "shell/ui/option_pages.h"
#include "world/play/game_options.h"

// Each call of UpdateNetworkSetup runs one step of the state in NetSetupState; a step returns at
// once while its work is pending and otherwise writes the next state. A local game goes from the
// name to the game session, the lobby, the settings exchange and StartNetGame; an internet game
// passes the server session and the chat first, and an announcement before the lobby. Failures and
// cancels go through closing states, which finish closing a session before the machine turns back.
// The steps share the counters and inputs in g, so whoever leaves a state must reset what the next
// one starts from.
NetSetupValues NetSetup;

namespace netui {

namespace {

constexpr char kErrorCaption[] = "Trandolux Nivora Edition";

struct State {
  NetSetupHooks hooks{};
  char sessionName[kNetTextUnits] = {};
  char password[kNetTextUnits] = {};
  char option[4] = {};
  char levelText[8] = {};
  // For an internet game this decides the role: empty means host, a URL means join that game.
  char joinAddress[kJoinUrlBytes] = {};
  // Lent to the session, chat, announcement and lobby steps in turn. The lobby leaves it at -1
  // when it ends, so it must be 0 again before another step function starts on it.
  std::int32_t stepState = 0;
  std::int32_t settingsTick = 0;
  std::int32_t clientWait = 0;
  std::int32_t backCounter = 0;
  std::int32_t resumeState = 0;
  std::int32_t submitStep = 0;
};
State g;

bool Lan() { return WorldOptions.GameOptions.netConnection != 0; }

void Call(void (*fn)()) {
  if (fn) fn();
}

// Leaves joinAddress alone, because ChatStep calls this just after the chat has filled in the URL
// to join.
void ClearSessionInputs() { g.sessionName[0] = g.password[0] = g.option[0] = g.levelText[0] = 0; }

void ToState(std::int32_t state) { NetSetup.NetSetupState = state; }

void CloseThen(std::int32_t state) {
  // NetCloseStep keeps its progress here between calls, so a new close has to begin at 0.
  NetSetup.NetSetupCloseStep = 0;
  ToState(state);
}

// The network options as the settings packet carries them, by item.
void ReadNetOptions() {
  GameSetup.NetGameSettings[kSettingConnection] = std::uint32_t(WorldOptions.GameOptions.netConnection);
  GameSetup.NetGameSettings[kSettingStartValue] = std::uint32_t(WorldOptions.GameOptions.netSetting);
  GameSetup.NetGameSettings[kSettingRoundLength] = std::uint32_t(WorldOptions.GameOptions.netRoundLength);
  GameSetup.NetGameSettings[kSettingTargets] = std::uint32_t(WorldOptions.GameOptions.netTargets);
  // Clients refuse a speed outside 50..200; the stored value may hold more.
  GameSetup.NetGameSettings[kSettingSpeed] = std::uint32_t(std::clamp(WorldOptions.GameOptions.netSpeed, 50, 200));
  GameSetup.NetGameSettings[kSettingObjects] = std::uint32_t(WorldOptions.GameOptions.netObjects);
  GameSetup.NetGameSettings[kSettingLevel] = std::uint32_t(WorldOptions.GameOptions.netStartLevel);
}

bool SlotHasPlayer(int slot) { return PeerPlayerTable[slot] && PeerPlayerTable[slot]->active; }

void BackToMenuStep() {
  // The first kBackSteps calls only wait and the next one leaves. Whoever enters this state sets
  // backCounter to 0 first, or the wait is cut short.
  if (++g.backCounter <= kBackSteps) return;
  ToState(kSetupIdle);
  // The player left the network set-up: the menu level's next load stays in the menu.
  NetSetup.ReturnToLobby = 0;
  Call(g.hooks.reopenMainMenu);
  WorldOptions.SinglePlayer = 1;
  play::LeaveNetGame();
}

// The game session is connected: the lobby (local network) or the announcement.
void GameSessionStep() {
  bool lanGame = Lan();
  // A local game passes false here as well; its role is read from GameNetSession.isHost once the
  // lobby ends.
  bool host = !lanGame && !g.joinAddress[0];
  const char* address = lanGame ? "" : g.joinAddress;
  std::int32_t r = net::NetSessionStep(&GameNetSession, host, 0, -1, g.sessionName, Settings.PlayerName, g.password,
                                       g.option, g.levelText, address, lanGame ? 0 : 1, 1, lanGame ? 1 : 0,
                                       &g.stepState, NetSetup.NetSetupGamePort);
  if (r == 0) return;
  Call(g.hooks.storeNetGameOptions);
  g.stepState = 0;
  // On a local network kSetupCloseToSearch comes back to this state and kSetupCloseToMenu goes to
  // the menu. An internet game returns to the chat from either.
  if (r == 1) {
    ToState(lanGame ? kSetupLobby : kSetupAnnounce);
  } else if (r == -1 || r == -2) {
    ShowNetErrorMessage(GameNetSession.endReason,
                        GameNetSession.endReason == kEndConnectFailed ? kSetupCloseToSearch : kSetupCloseToMenu);
  } else {
    CloseThen(r == -4 ? kSetupCloseToSearch : kSetupCloseToMenu);
  }
}

void LobbyStep() {
  std::int32_t r = LocalChatStep(&GameNetSession, Settings.PlayerName, &g.stepState);
  if (r == 0) return;
  if (r == 1) {
    play::EnterNetGame(GameNetSession.isHost != 0);
    WorldOptions.SinglePlayer = 0;
    net::SetSessionLocked(&GameNetSession, 1);
    if (!Lan()) WithdrawServerGame(&ServerNetSession, &GameNetSession);
    net::SetTransportHooks(g.hooks.transport);
    // The lobby left the null callback in place, so game packets go unhandled until here. A
    // settings packet missed in that gap comes again, since the host repeats it each period until
    // the peer has acknowledged.
    net::SetNetCallback(&GameNetSession, net::OnNetworkMessage);
    g.settingsTick = g.clientWait = 0;
    Transport.SettingsReceived = 0;
    // A flag left over from an earlier game would make a client's first SettingsStep close the
    // session.
    Transport.ConnectionLost = Transport.SessionLost = 0;
    net::BuildPeerSlots();
    // Slots are reused from game to game: an old acknowledgement would keep a new peer from being
    // sent its settings, and an old send count would get it dropped early.
    for (int i = 0; i < kPeerCount; ++i)
      Transport.SetupAcked[i] = GameSetup.SetupAwaited[i] = 0, NetSetup.SettingsSends[i] = 0;
    ToState(kSetupSettings);
  } else if (r == -1 || r == -2) {
    ShowNetErrorMessage(GameNetSession.endReason, kSetupCloseAfterLobby);
  } else {
    CloseThen(kSetupCloseAfterLobby);
  }
}

// Both sides wait here for Transport.SettingsReceived. The host sets it below from the peers'
// acknowledgements; a client only watches it, and leaves on Escape, on a lost connection or when
// its wait runs out.
void SettingsStep() {
  // The block runs on every call number kSettingsPeriod + 1, as the tick restarts from 0. With a
  // period P and a client limit W, a client gives up on call (P + 1) * (W + 1).
  if (++g.settingsTick > kSettingsPeriod) {
    if (!PlayState.IsNetHost) {
      if (++g.clientWait > kClientWaitPeriods) {
        CloseThen(kSetupCloseAfterLobby);
        return;
      }
    } else {
      // Sending comes before the check and raises SettingsSends, so a silent peer is dropped in
      // the same call as its send number kSettingsTries + 1.
      SendGameSettings();
      for (int i = 0; i < kPeerCount; ++i) {
        if (!GameSetup.SetupAwaited[i] || Transport.SetupAcked[i] || NetSetup.SettingsSends[i] <= kSettingsTries)
          continue;
        // Cleared before AllAwaitedPeersAcked is asked below, so that the dropped peer no longer
        // holds up the others.
        GameSetup.SetupAwaited[i] = 0;
        DebugTrace("net: peer %d never took the settings", i);
        if (PeerPlayerTable[i])
          net::DestroyClient(&GameNetSession, PeerPlayerTable[i], std::uint32_t(kEndSessionTerminated));
      }
      Transport.SettingsReceived = net::AllAwaitedPeersAcked();
    }
    g.settingsTick = 0;
  }
  if (!PlayState.IsNetHost && g.hooks.escapePressed && g.hooks.escapePressed()) {
    CloseThen(kSetupCloseAfterLobby);
    return;
  }
  // Settings that failed their checks leave as a lost session does.
  if (!PlayState.IsNetHost && Transport.ConnectionLost) {
    CloseThen(kSetupCloseAfterLobby);
    return;
  }
  if (Transport.SettingsReceived) {
    // The state goes idle before the start, so that nothing the start does to the state is
    // overwritten afterwards.
    ToState(kSetupIdle);
    StartNetGame();
    return;
  }
  // Ends the wait both when no one is connected (0) and when the session is lost (negative).
  if (GameNetSession.connectionCount < 1) CloseThen(kSetupCloseAfterLobby);
}

// A close of the game session, then the next state by the kind of game.
void CloseGameSession(std::int32_t lanNext, std::int32_t internetNext, bool clearInputs) {
  // Called again on each update until the close is finished; the state changes only then.
  if (!net::NetCloseStep(&GameNetSession, &NetSetup.NetSetupCloseStep, kNetCloseTimeoutMs)) return;
  g.stepState = 0;
  g.backCounter = 0;
  if (Lan()) {
    // Only a local game needs this: an internet game goes back to the chat, and ChatStep clears
    // the inputs when it leaves for a game.
    if (clearInputs) ClearSessionInputs();
    ToState(lanNext);
  } else {
    ToState(internetNext);
  }
}

void ServerSessionStep() {
  std::int32_t r = net::NetSessionStep(&ServerNetSession, 0, 1, 4, "", Settings.PlayerName, "", "", "",
                                       Settings.ServerAddress, 0, 0, 0, &g.stepState, 0);
  if (r == 0) return;
  g.stepState = 0;
  if (r == 1) {
    // A URL left from an earlier visit would make the next internet game a join instead of a
    // hosted one.
    g.joinAddress[0] = 0;
    ToState(kSetupInternetChat);
    Call(g.hooks.loadNetGameOptions);
    return;
  }
  Call(g.hooks.storeNetGameOptions);
  if (r == -1 || r == -2)
    ShowNetErrorMessage(ServerNetSession.endReason, kSetupCloseServer);
  else
    CloseThen(kSetupCloseServer);
}

void ChatStep() {
  std::int32_t r = InternetChatStep(&ServerNetSession, g.joinAddress, Settings.PlayerName, &g.stepState);
  if (r == 0) return;
  g.stepState = 0;
  // Join (1) and create (2) take the same way; GameSessionStep tells them apart by whether
  // joinAddress is empty.
  if (r > 0) {
    ClearSessionInputs();
    ToState(kSetupGameSession);
  } else if (r == -1 || r == -2) {
    ShowNetErrorMessage(ServerNetSession.endReason, kSetupCloseServer);
  } else {
    CloseThen(kSetupCloseServer);
  }
  Call(g.hooks.storeNetGameOptions);
}

void AnnounceStep() {
  std::int32_t r = ServerAnnounceStep(&ServerNetSession, &GameNetSession, &g.stepState);
  if (r == 0) return;
  g.stepState = 0;
  // Despite the state's name this leads back to the chat, since an announced game is an internet
  // game: the game session is closed and the server session stays.
  if (r < 0)
    CloseThen(kSetupCloseToMenu);
  else
    ToState(kSetupLobby);
}

void LeaveHighScores() {
  ToState(kSetupIdle);
  Call(g.hooks.showMenuPageAgain);
}

void HighScoreStep() {
  // Tested before the tables are unscrambled, so this early return leaves them as they were.
  if (g.hooks.escapePressed && g.hooks.escapePressed()) {
    LeaveHighScores();
    return;
  }
  std::uint8_t* local[2] = {shell::LocalHighScoreTable(0), shell::LocalHighScoreTable(1)};
  for (std::uint8_t* t : local) shell::UnscrambleHighScoreTable(t);
  HighScoreEntry top[2] = {shell::ReadHighScoreEntry(local[0], 0), shell::ReadHighScoreEntry(local[1], 0)};
  char names[2][kHighScoreNameBytes];
  for (int i = 0; i < 2; ++i) os::CopyText(names[i], sizeof names[i], top[i].name);
  // The request is rebuilt on every call and points into this call's locals. A score already
  // submitted goes out as 0: an entry of 420 is sent as 420 until it is marked, and as 0 from then
  // on.
  HiscoreRequest request{Settings.PlayerName,
                         Settings.FormName,
                         Settings.FormAddress,
                         Settings.FormEmail,
                         names[0],
                         top[0].value,
                         top[0].submitted ? 0 : top[0].score,
                         names[1],
                         top[1].value,
                         top[1].submitted ? 0 : top[1].score,
                         shell::ServerHighScoreTable(0),
                         shell::ServerHighScoreTable(1)};
  std::int32_t r = HiscoreSubmit(&ServerNetSession, request, &g.submitStep);
  // Only success marks the entries; after a failure they stay unsubmitted and are offered again
  // next time. The marks must be written while the tables are still unscrambled.
  if (r > 0)
    for (int i = 0; i < 2; ++i) {
      top[i].submitted = 1;
      shell::WriteHighScoreEntry(local[i], 0, top[i]);
    }
  // Comes before every return below and before the save, so the tables are readable only within
  // this function.
  for (std::uint8_t* t : local) shell::ScrambleHighScoreTable(t);
  if (r == 0) return;
  if (r > 0) {
    if (g.hooks.saveSettings)
      g.hooks.saveSettings();
    else
      shell::SaveSettings();
  }
  LeaveHighScores();
}

}  // namespace

void SetNetSetupHooks(const NetSetupHooks& hooks) { g.hooks = hooks; }
// The reference is to the live table, so a later SetNetSetupHooks or RenewNetworkSetup changes
// what it shows.
const NetSetupHooks& GetNetSetupHooks() { return g.hooks; }

// Sends each connected peer that has not acknowledged a packet of its own: the shared settings,
// its id and the other peers' ids and names. The host calls it once per settings period, so a lost
// packet is repeated.
void SendGameSettings() {
  play::SetLocalPlayerId(-1);
  ReadNetOptions();
  GameSettingsMessage m{};
  m.ammunition = std::int32_t(GameSetup.NetGameSettings[kSettingObjects]);
  m.chickens = std::int32_t(GameSetup.NetGameSettings[kSettingTargets]);
  m.speed = std::int32_t(GameSetup.NetGameSettings[kSettingSpeed]);
  m.roundLength = std::int32_t(GameSetup.NetGameSettings[kSettingRoundLength]);
  m.startValue = std::int32_t(GameSetup.NetGameSettings[kSettingStartValue]);
  m.startLevel = std::int32_t(GameSetup.NetGameSettings[kSettingLevel]);
  m.connection = std::int32_t(GameSetup.NetGameSettings[kSettingConnection]);
  // Counted in a pass of its own because every packet carries the total. Peers that have
  // acknowledged count too and the host does not: a host with two clients sends 2.
  GameSetup.PeerCount = 0;
  for (int i = 0; i < kPeerCount; ++i)
    if (SlotHasPlayer(i)) {
      ++GameSetup.PeerCount;
      ++NetSetup.SettingsSends[i];
    }
  m.peerCount = GameSetup.PeerCount;
  // The clients load the level by this count: the host must load it by the same.
  WorldOptions.NetPlayerCount = std::uint32_t(GameSetup.PeerCount);
  for (int i = 0; i < kPeerCount; ++i) {
    if (!SlotHasPlayer(i)) {
      // A peer that has left must not be waited for, or the start would hang on it.
      GameSetup.SetupAwaited[i] = 0;
      continue;
    }
    if (Transport.SetupAcked[i]) continue;
    GameSetup.SetupAwaited[i] = 1;
    GameSetup.PeerRowOrder[i] = i;
    play::SetPlayerHudRow(i, i + 1);
    m.receiverId = i;
    m.otherCount = 0;
    // With peers in slots 0, 2 and 3, the packet for slot 2 lists 0 and 3, packed from index 0.
    for (int j = 0; j < kPeerCount; ++j) {
      if (j == i || !SlotHasPlayer(j)) continue;
      m.otherIds[m.otherCount] = j;
      os::CopyText(m.otherNames[m.otherCount], sizeof m.otherNames[0], PeerNames[j]);
      ++m.otherCount;
    }
    // Room for the header and, for each other peer, an id word and the name. Dividing by 4 and
    // adding 1 leaves space for the terminator: 15 characters take 4 words, 16 take 5.
    std::uint32_t words[kSettingsHeaderWords + (kPeerCount - 1) * (1 + kPeerNameMaxChars / 4 + 1)];
    std::size_t bytes = net::BuildGameSettingsMessage(m, words, sizeof words / 4);
    // With 0 bytes nothing is sent, yet the peer is still awaited and the try is counted, so the
    // wait for it stays bounded.
    if (bytes)
      net::DP_Send(&GameNetSession, std::uint32_t(bytes), words, PeerPlayerTable[i], nullptr, kNetSendFlags,
                   kNetSendTimeoutMs);
  }
}

void StartNetGame() {
  WorldOptions.Difficulty = 1;
  Call(g.hooks.passPendingMenuInput);
  play::SetGameMode(kGameModeAgainstClock);
  // Host and clients fly at the speed the settings carry, or they drift apart.
  play::SetNetSpeedPercent(std::int32_t(GameSetup.NetGameSettings[kSettingSpeed]));
  // The round's scores start at nothing here, and so do the clients' allowances.
  if (PlayState.IsNetHost) net::RestartScoreCeilings();
  // Level and round length come from the exchanged settings and not from WorldOptions, so a
  // client's own stored options have no say.
  if (g.hooks.newCustomGame)
    g.hooks.newCustomGame(std::int32_t(GameSetup.NetGameSettings[kSettingLevel]),
                          std::int32_t(GameSetup.NetGameSettings[kSettingRoundLength]));
  play::ShowMenuOverlay();
}

void ShowNetErrorMessage(std::int32_t reason, std::int32_t resume) {
  OpenMessageDialog(&ServerForms.NetMessageDialogModel, kErrorCaption,
                    LocalisedText[reason == kEndLatencyTooHigh ? kTextPeerTooSlow : kTextConnectionFailed]);
  // Kept until the dialog closes; PollNetErrorMessage then goes there through CloseThen, so a
  // closing state starts from its first step.
  g.resumeState = resume;
  ToState(kSetupErrorMessage);
}

void PollNetErrorMessage() {
  if (ServerForms.NetMessageDialogModel.base.open) return;
  CloseThen(g.resumeState);
}

void UpdateNetworkSetup() {
  if (NetSetup.NetSetupState == kSetupIdle) return;
  // Moved ahead on each update, so the idle deadline keeps its distance while the set-up is
  // active. An idle set-up has returned above and leaves it alone.
  if (g.hooks.setIdleDeadline && g.hooks.stepCounter) g.hooks.setIdleDeadline(g.hooks.stepCounter() + kSetupIdleSteps);
  switch (NetSetup.NetSetupState) {
    case kSetupName: {
      char name[kStoredNameBytes];
      os::CopyText(name, sizeof name, Settings.PlayerName);
      // Without the entry dialog the stored name stands.
      std::int32_t r = g.hooks.pollNameEntry ? g.hooks.pollNameEntry(name, sizeof name) : 1;
      // 0 means the entry is still open and a negative result that it was cancelled; the stored
      // name changes only on a positive one.
      if (r == 0) return;
      if (r < 0) {
        g.backCounter = 0;
        ToState(kSetupBackToMenu);
        return;
      }
      os::CopyText(Settings.PlayerName, kNetOwnNameMax + 1, name);
      ClearSessionInputs();
      g.joinAddress[0] = 0;
      g.stepState = 0;
      ToState(Lan() ? kSetupGameSession : kSetupServerSession);
      return;
    }
    case kSetupLobby: LobbyStep(); return;
    case kSetupGameSession: GameSessionStep(); return;
    case kSetupSettings: SettingsStep(); return;
    case kSetupCloseToMenu: CloseGameSession(kSetupBackToMenu, kSetupInternetChat, false); return;
    case kSetupCloseToSearch: CloseGameSession(kSetupGameSession, kSetupInternetChat, false); return;
    case kSetupBackToMenu: BackToMenuStep(); return;
    case kSetupCloseAfterLobby: CloseGameSession(kSetupGameSession, kSetupInternetChat, true); return;
    case kSetupErrorMessage: PollNetErrorMessage(); return;
    case kSetupServerSession: ServerSessionStep(); return;
    case kSetupInternetChat: ChatStep(); return;
    case kSetupCloseServer:
      if (!net::NetCloseStep(&ServerNetSession, &NetSetup.NetSetupCloseStep, kNetCloseTimeoutMs)) return;
      g.backCounter = 0;
      ToState(kSetupBackToMenu);
      return;
    case kSetupAnnounce: AnnounceStep(); return;
    case kSetupHighScores: HighScoreStep(); return;
    // A state with no case here ends the set-up instead of being polled for ever.
    default: ToState(kSetupIdle); return;
  }
}

void ReturnToNetworkSetup() {
  // The flag is only read here. It stays set from round to round until BackToMenuStep clears it.
  if (!NetSetup.ReturnToLobby) return;
  ClearSessionInputs();
  g.stepState = 0;
  NetSetup.NetSetupCloseStep = 0;
  const std::int32_t next = Lan() ? kSetupGameSession : kSetupInternetChat;
  ToState(next);
  if (Transport.SessionLost) {
    Transport.SessionLost = 0;
    // Replaces the state set just above: the message shows first and next is resumed once it is
    // closed. SessionLost is already cleared, so one loss gives one message.
    ShowNetErrorMessage(kEndSessionTerminated, next);
  }
}

void SetNetSetupState(std::int32_t state) { NetSetup.NetSetupState = state; }
std::int32_t GetNetSetupState() { return NetSetup.NetSetupState; }
void SetReturnToLobby(bool on) { NetSetup.ReturnToLobby = on ? 1 : 0; }
void ResetSetupCloseStep() { NetSetup.NetSetupCloseStep = 0; }
// HighScoreStep does not reset submitStep itself, so a fresh submission needs this call first.
void RenewHighScoreSubmission() {
  g.submitStep = 0;
  RenewHiscoreClient();
}

void RenewNetworkSetup() {
  // The hooks live in g as well and are dropped here, so SetNetSetupHooks has to be called again
  // before the set-up can reach the shell.
  g = State{};
  NetSetup = NetSetupValues{};
  net::RenewGameSetup();
}

}  // namespace netui

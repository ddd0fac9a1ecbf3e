// The network game set-up: from the menu's network item through name entry,
// finding or hosting a game (on the local network or through the chat server),
// the lobby and the settings exchange to the start of play; and the submission
// of the stored high scores.
#pragma once
#include <cstdint>

#include "net/event_transport.h"

// States of NetSetupState.
constexpr std::int32_t kSetupIdle = 0;
constexpr std::int32_t kSetupName = 1;
constexpr std::int32_t kSetupLobby = 2;
constexpr std::int32_t kSetupGameSession = 4;
constexpr std::int32_t kSetupSettings = 6;
constexpr std::int32_t kSetupCloseToMenu = 7;
constexpr std::int32_t kSetupCloseToSearch = 8;
constexpr std::int32_t kSetupBackToMenu = 9;
constexpr std::int32_t kSetupCloseAfterLobby = 10;
constexpr std::int32_t kSetupErrorMessage = 11;
constexpr std::int32_t kSetupServerSession = 12;
constexpr std::int32_t kSetupInternetChat = 13;
constexpr std::int32_t kSetupCloseServer = 14;
constexpr std::int32_t kSetupAnnounce = 15;
constexpr std::int32_t kSetupHighScores = 16;

constexpr std::int32_t kSettingsPeriod = 60;  // a period ends when the tick passes this
constexpr std::int32_t kSettingsTries = 5;    // more sends than this: the peer is dropped
constexpr std::int32_t kClientWaitPeriods = 5;
constexpr std::int32_t kBackSteps = 10;
constexpr std::uint64_t kSetupIdleSteps = 2700;

// The set-up's named values: start-up state and reset in one definition.
struct NetSetupValues {
  std::int32_t NetSetupState = 0;
  std::int32_t SettingsSends[kPeerCount]{};
  std::uint8_t ReturnToLobby = 0;
  // The close step of the set-up's sessions, 0 before a close begins.
  std::int32_t NetSetupCloseStep = 0;
  // The port a host of the set-up binds (0: the default game port; tests set their own).
  std::uint16_t NetSetupGamePort = 0;
};
extern NetSetupValues NetSetup;

// What the set-up asks of the shell and the dialogs. Null entries answer 0 and do nothing.
struct NetSetupHooks {
  // 0 open, 1 OK (the text written), -1 cancelled.
  std::int32_t (*pollNameEntry)(char* text, std::int32_t size);
  bool (*escapePressed)();
  std::uint64_t (*stepCounter)();
  void (*setIdleDeadline)(std::uint64_t step);
  // The main menu page again, as after a network game or a cancel.
  void (*reopenMainMenu)();
  // The current menu page again (MenuInput 8).
  void (*showMenuPageAgain)();
  // The menu input still pending, handed to the menu once more as the game starts.
  void (*passPendingMenuInput)();
  void (*loadNetGameOptions)();
  void (*storeNetGameOptions)();
  // The game itself: level choice 0..5 and round choice 0..4.
  void (*newCustomGame)(std::int32_t levelChoice, std::int32_t timeChoice);
  void (*saveSettings)();
  TransportHooks transport;  // installed when a game is set up
};

namespace netui {

void SetNetSetupHooks(const NetSetupHooks& hooks);
const NetSetupHooks& GetNetSetupHooks();

void UpdateNetworkSetup();
void StartNetGame();
void SendGameSettings();
void ShowNetErrorMessage(std::int32_t reason, std::int32_t resume);
void PollNetErrorMessage();
// The menu level loaded again after a network game: back to the search or the chat.
void ReturnToNetworkSetup();
// The links the menu dispatcher calls.
void SetNetSetupState(std::int32_t state);
std::int32_t GetNetSetupState();
void SetReturnToLobby(bool on);
void ResetSetupCloseStep();
void RenewHighScoreSubmission();
void RenewNetworkSetup();

}  // namespace netui

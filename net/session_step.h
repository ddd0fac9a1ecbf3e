// Bringing a session up in steps: create, find the host (directly or through the
// search dialog), name and password, connect, wait. The screens it opens and
// polls are the shell's, reached through a table start-up installs.
#pragma once
#include <cstdint>

#include "net/session_layer.h"

constexpr std::uint32_t kFindHostTimeoutMs = 10000;
constexpr std::uint32_t kConnectWaitMs = 10000;

// The values of NetSessionStep's step counter. Callers keep the counter as a
// plain number: 0 starts, and it reads Ended once a call has returned non-zero.
enum class SessionStep : std::int32_t {
  Ended = -1,
  Create = 0,
  FindHost = 1,        // the address asked directly, or the search dialog
  WaitForHosts = 2,    // the direct answers, under the connecting dialog
  TakeHost = 3,        // the first host that answered
  Name = 4,            // the session's name and password, given or asked
  WaitForName = 5,     // the session properties dialog
  OpenConnecting = 6,  // the connecting dialog
  Connect = 7,
  WaitForConnection = 8,
  Connected = 9,
  CloseToHost = 20,  // the search chose to create: the client closes, then hosts
};

// What the session step opens and polls of the network screens. A missing entry
// reads as a dialog that cannot open, and closes nothing.
struct NetSessionScreens {
  bool (*openConnecting)(const char* caption);
  void (*closeConnecting)();
  bool (*connectingOpen)();
  // The search dialog's step: 0 open, 1 a game was chosen and copied, 2 the user
  // chose to create, -2 the dialog cannot open, -3 the user closed it.
  std::int32_t (*searchHostStep)(NetSession* s, const char* address, std::int32_t* subStep);
  bool (*openSessionProperties)(const char* caption, const char* gameName, bool host);
  // 0 open, 1 OK (the typed name and password are given), -1 closed otherwise.
  std::int32_t (*pollSessionProperties)(const char** name, const char** password);
};

namespace net {

void SetNetSessionScreens(const NetSessionScreens& screens);
const NetSessionScreens& GetNetSessionScreens();

// 0 working, 1 the connection stands; on failure (step -1): -1 the layer failed,
// -2 no session, no host or a dialog that cannot open, -3 the user closed the
// search or connecting dialog, -4 the user cancelled the session properties.
std::int32_t NetSessionStep(NetSession* s, std::uint8_t isHost, std::int32_t gameId, std::int32_t playerLimit,
                            const char* sessionName, const char* playerName, const char* password, const char* spare,
                            const char* level, const char* address, std::uint8_t addressIsUrl,
                            std::int32_t serviceProvider, std::uint8_t noConnectingDialog, std::int32_t* step,
                            std::uint32_t port);
// The player limit of a host: -1 takes the network options' maximum-players choice + 2.
std::int32_t HostPlayerLimit(std::int32_t playerLimit);
// The step's texts and the screens back to their start-up state (tests).
void RenewSessionStep();

}  // namespace net

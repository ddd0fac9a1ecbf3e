// Bringing a session up in steps: create, find the host (directly or through the
// search dialog), name and password, connect, wait; and the search dialog's step.
#pragma once
#include <cstdint>

#include "net/session_layer.h"
#include "shell/netui/dialog_model.h"

constexpr std::uint32_t kFindHostTimeoutMs = 10000;
constexpr std::uint32_t kConnectWaitMs = 10000;

// 0 working, 1 the connection stands; on failure (step -1): -1 the layer failed,
// -2 no session, no host or a dialog that cannot open, -3 the user closed the
// search or connecting dialog, -4 the user cancelled the session properties.
std::int32_t NetSessionStep(NetSession* s, std::uint8_t isHost, std::int32_t gameId, std::int32_t playerLimit,
                            const char* sessionName, const char* playerName, const char* password, const char* spare,
                            const char* level, const char* address, std::uint8_t addressIsUrl,
                            std::int32_t serviceProvider, std::uint8_t noConnectingDialog, std::int32_t* step,
                            std::uint32_t port);
// 0 open, 1 a game was chosen and copied, 2 the user chose to create, -2 the
// dialog cannot open, -3 the user closed it.
std::int32_t SearchHostStep(NetSession* s, const char* address, std::int32_t* subStep);
void StopHostSearch(NetSession* s, SearchHostDialog* dialog);
// The player limit of a host: -1 takes the network options' maximum-players choice + 2.
std::int32_t HostPlayerLimit(std::int32_t playerLimit);
void RenewSessionStep();

// The lobby and its local chat: LobbyMessage, the lobby's receive callback and
// the step the set-up calls once per frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/server_wire.h"
#include "net/session_layer.h"
#include "shell/netui/dialog_model.h"

constexpr std::uint32_t kLobbyLatencyLimitMs = 1000;

namespace netui {

std::int32_t BroadcastUserList(NetSession* s, ChatDialog* users);
int LocalChatHandler(std::uint32_t event, std::uint32_t size, const void* data, NetPlayer* player, NetSession* session);
// 0 open, 1 the game starts, -1 session lost, -2 the dialog cannot open, -3 closed by the user.
std::int32_t LocalChatStep(NetSession* s, const char* helloField, std::int32_t* step);
void RenewLobby();

}  // namespace netui
